#include "tagedit/AlbumModel.h"

#include "library/LibraryText.h"
#include "library/TrackOrder.h"

#include <algorithm>
#include <utility>

namespace songdeck::tagedit {

QString PositionNumber(int position)
{
    return QString::number(position + 100).right(2);
}

void AlbumModel::Load(QVector<AlbumEntry> tracks)
{
    entries_ = std::move(tracks);
    selected_ = int(entries_.size());
    QStringList discs, folders, numbers;
    bool oneAlbum = true;
    for (const AlbumEntry& e : std::as_const(entries_)) {
        discs.append(e.Disc);
        folders.append(e.Folder);
        numbers.append(e.Track);
        oneAlbum = oneAlbum && e.Album == entries_.front().Album;
    }
    // Tracks gathered from several albums are no box set: their folders tell no discs apart.
    discs = library::AlbumDiscs(discs, folders, numbers, oneAlbum);
    for (qsizetype i = 0; i < entries_.size(); ++i)
        entries_[i].Disc = discs[i];
    // Equal tracks keep the order of the list.
    std::stable_sort(entries_.begin(), entries_.end(), [](const AlbumEntry& a, const AlbumEntry& b) {
        const int disc = library::CompareDiscs(a.Disc, b.Disc);
        return disc != 0 ? disc < 0 : library::CompareTracks(a.Track, b.Track) < 0;
    });
    // A box set numbered straight through (disc 2 holds 4/6 to 6/6) carries its count on from disc
    // to disc, so that an OK that changes nothing writes its numbers as read: a disc whose lowest
    // number as read is above the highest of the disc before it carries on; one that starts again
    // (at 1, or below that highest) is counted from 1.
    carryOn_.clear();
    int before = 0;  // the highest number as read on the disc before; 0 for none
    for (qsizetype i = 0; i < entries_.size();) {
        int lowest = 0, highest = 0;
        qsizetype end = i;
        for (; end < entries_.size() && sameDisc(i, end); ++end) {
            const int n = library::WholeTrackNumber(entries_[end].Track);
            if (n > 0) {
                lowest = lowest == 0 ? n : std::min(lowest, n);
                highest = std::max(highest, n);
            }
        }
        if (i > 0 && before > 0 && lowest > before)
            carryOn_.append(entries_[i].Disc);
        before = highest;
        i = end;
    }
    renumber();
}

bool AlbumModel::sameDisc(qsizetype i, qsizetype j) const
{
    if (i == j)
        return true;
    if (i < 0 || j < 0)
        return false;
    return library::CompareDiscs(entries_[i].Disc, entries_[j].Disc) == 0;
}

void AlbumModel::renumber()
{
    // The track whose disc a position counts on: the last track so far (the first before any).
    const auto first = std::find_if(entries_.cbegin(), entries_.cend(), [](const AlbumEntry& e) { return e.Included; });
    qsizetype on = first == entries_.cend() ? -1 : first - entries_.cbegin();
    // A track of each disc met so far, and the positions of that disc.
    QVector<qsizetype> discs;
    QVector<int> counts;
    discOf_.resize(entries_.size());
    for (qsizetype p = 0; p < entries_.size(); ++p) {
        if (entries_[p].Included)
            on = p;
        qsizetype d = 0;
        while (d < discs.size() && !sameDisc(discs[d], on))
            ++d;
        if (d == discs.size()) {
            discs.append(on);
            counts.append(0);
        }
        ++counts[d];
        discOf_[p] = int(d + 1);
    }
    // The number before each disc's first: 0, or where the disc before it ends on one that
    // carries on.
    QVector<int> base(discs.size(), 0);
    for (qsizetype d = 1; d < discs.size(); ++d) {
        const bool carries = discs[d] >= 0 && std::any_of(carryOn_.cbegin(), carryOn_.cend(), [&](const QString& key) {
                                 return library::CompareDiscs(key, entries_[discs[d]].Disc) == 0;
                             });
        if (carries)
            base[d] = base[d - 1] + counts[d - 1];
    }
    for (qsizetype p = 0; p < entries_.size(); ++p)
        entries_[p].Track = PositionNumber(++base[discOf_[p] - 1]);
    if (discs.size() < 2)
        discOf_.clear();
}

void AlbumModel::SwapTrackEntries(int i, int j)
{
    std::swap(entries_[i - 1], entries_[j - 1]);
}

void AlbumModel::ExchangeEntries(int i, int j)
{
    SwapTrackEntries(i, j);
    renumber();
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
    renumber();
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
