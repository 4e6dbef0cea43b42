#include "tagedit/AlbumModel.h"

#include "library/AlbumOrder.h"
#include "library/LibraryText.h"
#include "tagedit/TrackNumber.h"

#include <algorithm>
#include <utility>

namespace songdeck::tagedit {

QString PositionNumber(int position)
{
    return QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
}

namespace {

// The number a track's text holds ("04" of "04/12", "A1"); "" for none.
QString OwnNumber(const AlbumEntry& e)
{
    return SplitTrack(e.Track).Number.trimmed();
}

}  // namespace

void AlbumModel::Load(QVector<AlbumEntry> tracks)
{
    QVector<library::AlbumTrack> album;
    bool oneAlbum = true;
    for (const AlbumEntry& e : std::as_const(tracks)) {
        album.append({e.Disc, e.Folder, e.Track, e.Title});
        oneAlbum = oneAlbum && e.Album == tracks.front().Album;
    }
    // Tracks gathered from several albums are no box set: their folders tell no discs apart.
    const library::AlbumOrder order = library::OrderAlbum(album, oneAlbum);
    entries_.clear();
    for (qsizetype i : order.Order) {
        entries_.append(std::move(tracks[i]));
        entries_.last().OnDisc = order.Disc[i];
        entries_.last().Place = int(entries_.size());
    }
    selected_ = int(entries_.size());
    discs_ = order.Discs;
    marks_ = order.Marks;
    // A box set numbered straight through (disc 2 holds 4/6 to 6/6) counts on from disc to disc
    // where the user changes a disc's order: a disc whose lowest number as read is above the
    // highest of the disc before it carries on; one that starts again (at 1, or below that
    // highest) is counted from 1.
    carryOn_.clear();
    int before = 0;  // the highest number as read on the disc before; 0 for none
    for (qsizetype i = 0; i < entries_.size();) {
        int lowest = 0, highest = 0;
        qsizetype end = i;
        for (; end < entries_.size() && entries_[end].OnDisc == entries_[i].OnDisc; ++end) {
            const int n = library::WholeTrackNumber(entries_[end].Track);
            if (n > 0) {
                lowest = lowest == 0 ? n : std::min(lowest, n);
                highest = std::max(highest, n);
            }
        }
        if (i > 0 && before > 0 && lowest > before)
            carryOn_.insert(entries_[i].OnDisc);
        before = highest;
        i = end;
    }
    number();
}

void AlbumModel::placePlaceholders()
{
    const auto first = std::find_if(entries_.cbegin(), entries_.cend(), [](const AlbumEntry& e) { return e.Included; });
    int on = first == entries_.cend() ? 1 : first->OnDisc;
    for (AlbumEntry& e : entries_) {
        if (e.Included)
            on = e.OnDisc;
        else
            e.OnDisc = on;
    }
}

bool AlbumModel::inOrderRead(qsizetype first) const
{
    // A track never leaves its disc: the disc holds its tracks as loaded while it holds no
    // placeholder and each follows the one before as it did.
    for (qsizetype i = first; i < entries_.size() && entries_[i].OnDisc == entries_[first].OnDisc; ++i) {
        if (entries_[i].Place == 0 || (i > first && entries_[i].Place != entries_[i - 1].Place + 1))
            return false;
    }
    return true;
}

bool AlbumModel::holdsNumbers(qsizetype first) const
{
    for (qsizetype i = first; i < entries_.size() && entries_[i].OnDisc == entries_[first].OnDisc; ++i) {
        if (entries_[i].Included && !OwnNumber(entries_[i]).isEmpty())
            return true;
    }
    return false;
}

void AlbumModel::number()
{
    // The positions of a disc follow one another: a track never leaves its disc, and a
    // placeholder is on the disc of the track before it.
    int disc = -1, base = 0, k = 0, highest = 0;
    bool counted = false, numbered = false;
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        AlbumEntry& e = entries_[i];
        if (e.OnDisc != disc) {
            // A disc that carries on counts on from the highest number the disc before shows.
            base = carryOn_.contains(e.OnDisc) ? highest : 0;
            disc = e.OnDisc;
            k = 0;
            highest = 0;
            counted = !inOrderRead(i);
            numbered = holdsNumbers(i);
        }
        ++k;
        const QString own = OwnNumber(e);
        // A track without a number beside numbered ones keeps none: its position's number may be
        // one that another track of its disc holds.
        e.Renumbered = e.Included && (counted || (own.isEmpty() && !numbered));
        e.Number = e.Renumbered || !e.Included ? PositionNumber(base + k) : own;
        highest = std::max(highest, library::WholeTrackNumber(e.Number));
    }
}

void AlbumModel::SwapTrackEntries(int i, int j)
{
    std::swap(entries_[i - 1], entries_[j - 1]);
}

bool AlbumModel::MayExchange(int i, int j) const
{
    const AlbumEntry& a = At(i);
    const AlbumEntry& b = At(j);
    return !a.Included || !b.Included || a.OnDisc == b.OnDisc;
}

bool AlbumModel::ExchangeEntries(int i, int j)
{
    if (!MayExchange(i, j))
        return false;
    SwapTrackEntries(i, j);
    placePlaceholders();
    number();
    return true;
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
    placePlaceholders();
    number();
}

bool AlbumModel::RemovePlaceholder()
{
    if (Placeholders() <= 0)
        return false;
    for (int p = Count(); p >= 1; --p) {
        if (!entries_[p - 1].Included) {
            entries_.remove(p - 1);
            number();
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

bool AlbumModel::differ(QString AlbumEntry::*field) const
{
    const QString* first = nullptr;
    for (const AlbumEntry& e : entries_) {
        if (!e.Included || (e.*field).isEmpty())
            continue;
        if (!first)
            first = &(e.*field);
        else if (e.*field != *first)
            return true;
    }
    return false;
}

}  // namespace songdeck::tagedit
