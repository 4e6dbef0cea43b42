#include "tagedit/AlbumModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace songdeck::tagedit {

QString PositionNumber(int position)
{
    return QString::number(position + 100).right(2);
}

double TrackValue(const QString& text)
{
    std::string s;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        s += c.unicode() < 0x80 ? char(c.unicode()) : '\x7F';  // nothing beyond ASCII continues a number
    }
    const auto isDigit = [](char c, int base) {
        if (base == 16)
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        if (base == 8)
            return c >= '0' && c <= '7';
        return c >= '0' && c <= '9';
    };
    if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        const int base = s[1] == 'H' || s[1] == 'h' ? 16 : 8;
        double value = 0;
        for (size_t i = 2; i < s.size() && isDigit(s[i], base); ++i)
            value = value * base + std::stoi(std::string(1, s[i]), nullptr, 16);
        return value;
    }
    size_t i = 0;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        number += s[i++];
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i], 10)) {
        number += s[i++];
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        number += s[i++];
        while (i < s.size() && isDigit(s[i], 10)) {
            number += s[i++];
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exponent += s[j++];
        const size_t start = j;
        while (j < s.size() && isDigit(s[j], 10))
            exponent += s[j++];
        if (j > start)
            number += exponent;
    }
    const double value = std::strtod(number.c_str(), nullptr);
    return std::isfinite(value) ? value : 0;
}

void AlbumModel::Load(QVector<AlbumEntry> tracks)
{
    entries_ = std::move(tracks);
    selected_ = int(entries_.size());
    // Equal track numbers keep the order of the list.
    std::stable_sort(entries_.begin(), entries_.end(), [](const AlbumEntry& a, const AlbumEntry& b) {
        return TrackValue(a.Track) < TrackValue(b.Track);
    });
    renumber();
}

void AlbumModel::renumber()
{
    for (int p = 1; p <= Count(); ++p)
        entries_[p - 1].Track = PositionNumber(p);
}

void AlbumModel::SwapTrackEntries(int i, int j)
{
    std::swap(entries_[i - 1], entries_[j - 1]);
}

void AlbumModel::ExchangeEntries(int i, int j)
{
    SwapTrackEntries(i, j);
    std::swap(entries_[i - 1].Track, entries_[j - 1].Track);
}

void AlbumModel::AddPlaceholder()
{
    AlbumEntry e;
    e.Artist = QStringLiteral("Artist");
    e.Album = QStringLiteral("Album");
    e.Title = QStringLiteral("Title");
    e.Year = QStringLiteral("Year");
    e.Genre = QStringLiteral("Genre");
    e.VA = QStringLiteral("VA");
    e.Folder = QStringLiteral("Path");
    e.FileName = QStringLiteral("FileName");
    e.Included = false;
    entries_.append(e);
    entries_.last().Track = PositionNumber(Count());
}

bool AlbumModel::RemovePlaceholder()
{
    if (Placeholders() <= 0)
        return false;
    for (int p = Count(); p >= 1; --p) {
        if (!entries_[p - 1].Included) {
            entries_.remove(p - 1);
            renumber();
            return true;
        }
    }
    return false;
}

std::optional<QString> AlbumModel::firstOf(QString AlbumEntry::*field) const
{
    for (const AlbumEntry& e : entries_) {
        if (!(e.*field).isEmpty())
            return e.*field;
    }
    return std::nullopt;
}

}  // namespace songdeck::tagedit
