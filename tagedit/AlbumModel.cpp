#include "tagedit/AlbumModel.h"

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
    // Equal tracks keep the order of the list.
    std::stable_sort(entries_.begin(), entries_.end(), [](const AlbumEntry& a, const AlbumEntry& b) {
        return library::CompareTracks(a.Track, b.Track) < 0;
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
