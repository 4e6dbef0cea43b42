#include "library/AlbumOrder.h"

#include "library/LibraryListModel.h"
#include "library/LibraryText.h"
#include "library/TrackOrder.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <numeric>
#include <vector>

namespace songdeck::library {
namespace {

// What tells a disc: nothing (the tracks on none), a disc number, or a folder of tracks without
// one. A disc number shared by discs that repeat track numbers in two folders is told apart by
// the folder too.
struct DiscKey {
    enum class By : quint8 { None, Number, Folder };
    By by = By::None;
    QString number;  // By::Number: the disc number as read ("2/3")
    QString folder;  // By::Folder; By::Number where the number alone does not tell the disc
};

// The discs' order: the tracks on none, then the numbered discs as track numbers compare ("2/3"
// as 2, before 10), then the folders' discs as the list compares texts ("Disc 2" before
// "Disc 10"); one disc number's folders in that order too.
int Compare(const DiscKey& a, const DiscKey& b)
{
    if (a.by != b.by)
        return a.by < b.by ? -1 : 1;
    if (a.by == DiscKey::By::None)
        return 0;
    if (a.by == DiscKey::By::Number) {
        if (const int number = CompareTracks(a.number, b.number); number != 0)
            return number;
    }
    if (const int folder = NaturalCompare(a.folder, b.folder); folder != 0)
        return folder;
    return a.folder.compare(b.folder);
}

// The discs met so far; a track's disc is its index here.
class Discs {
public:
    int Of(const DiscKey& key)
    {
        for (size_t d = 0; d < keys_.size(); ++d) {
            if (Compare(keys_[d], key) == 0)
                return int(d);
        }
        keys_.push_back(key);
        return int(keys_.size() - 1);
    }
    int Count() const { return int(keys_.size()); }
    const DiscKey& Key(int d) const { return keys_[size_t(d)]; }

private:
    std::vector<DiscKey> keys_;
};

}  // namespace

AlbumOrder OrderAlbum(const QVector<AlbumTrack>& tracks, bool foldersTell)
{
    const qsizetype n = tracks.size();
    // A track's number where it counts for the discs: 0 (a writer's "no track") and texts that
    // are no number repeat nothing.
    QVector<int> number(n);
    for (qsizetype i = 0; i < n; ++i)
        number[i] = std::max(WholeTrackNumber(tracks[i].Track), 0);

    // The numbered discs; a disc number whose tracks repeat a number in two folders is a disc a
    // folder, where folders tell discs apart.
    Discs discs;
    QVector<int> disc(n, -1);
    QStringList discNumbers;  // one text of each disc number
    QVector<int> numberOf(n, -1);
    for (qsizetype i = 0; i < n; ++i) {
        if (tracks[i].Disc.isEmpty())
            continue;
        const auto known = std::find_if(discNumbers.cbegin(), discNumbers.cend(),
                                        [&](const QString& d) { return CompareTracks(d, tracks[i].Disc) == 0; });
        numberOf[i] = int(known - discNumbers.cbegin());
        if (known == discNumbers.cend())
            discNumbers.append(tracks[i].Disc);
    }
    QVector<bool> byFolders(discNumbers.size(), false);
    QVector<QHash<int, QString>> folderOfNumber(discNumbers.size());
    for (qsizetype i = 0; i < n && foldersTell; ++i) {
        if (numberOf[i] < 0 || number[i] == 0)
            continue;
        QHash<int, QString>& seen = folderOfNumber[numberOf[i]];
        const auto at = seen.constFind(number[i]);
        if (at == seen.cend())
            seen.insert(number[i], tracks[i].Folder);
        else if (*at != tracks[i].Folder)
            byFolders[numberOf[i]] = true;
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (numberOf[i] >= 0) {
            const bool split = byFolders[numberOf[i]];
            disc[i] = discs.Of({DiscKey::By::Number, discNumbers[numberOf[i]], split ? tracks[i].Folder : QString()});
        }
    }

    // A folder whose numbered tracks are on one disc holds its other tracks on it, unless they
    // repeat one of its numbers.
    QVector<QSet<int>> held(discs.Count());
    QHash<QString, int> folderDisc;  // -1: the folder's numbered tracks are on several discs
    for (qsizetype i = 0; i < n; ++i) {
        if (disc[i] < 0)
            continue;
        held[disc[i]].insert(number[i]);
        const auto at = folderDisc.find(tracks[i].Folder);
        if (at == folderDisc.end())
            folderDisc.insert(tracks[i].Folder, disc[i]);
        else if (*at != disc[i])
            *at = -1;
    }
    QSet<QString> repeating;
    for (qsizetype i = 0; i < n; ++i) {
        const int d = folderDisc.value(tracks[i].Folder, -1);
        if (disc[i] < 0 && d >= 0 && number[i] > 0 && held[d].contains(number[i]))
            repeating.insert(tracks[i].Folder);
    }
    for (qsizetype i = 0; i < n; ++i) {
        const int d = folderDisc.value(tracks[i].Folder, -1);
        if (disc[i] < 0 && d >= 0 && !repeating.contains(tracks[i].Folder)) {
            disc[i] = d;
            held[d].insert(number[i]);
        }
    }

    // The tracks still on none: their folders tell discs apart where their numbers repeat.
    QSet<int> numbered;
    for (const QSet<int>& h : std::as_const(held))
        numbered.unite(h);
    numbered.remove(0);
    bool byFolder = false;
    QHash<int, QString> folderOf;
    for (qsizetype i = 0; i < n && foldersTell; ++i) {
        if (disc[i] >= 0 || number[i] == 0)
            continue;
        const auto seen = folderOf.constFind(number[i]);
        if (numbered.contains(number[i]) || (seen != folderOf.cend() && *seen != tracks[i].Folder))
            byFolder = true;
        else if (seen == folderOf.cend())
            folderOf.insert(number[i], tracks[i].Folder);
    }
    if (byFolder) {
        for (qsizetype i = 0; i < n; ++i) {
            if (disc[i] < 0)
                disc[i] = discs.Of({DiscKey::By::Folder, QString(), tracks[i].Folder});
        }
    } else {
        // Otherwise each carries on the last numbered disc whose first number is below its own.
        QVector<int> first(discs.Count(), 0);
        for (qsizetype i = 0; i < n; ++i) {
            if (disc[i] >= 0 && number[i] > 0 && (first[disc[i]] == 0 || number[i] < first[disc[i]]))
                first[disc[i]] = number[i];
        }
        const int numberedDiscs = discs.Count();
        for (qsizetype i = 0; i < n; ++i) {
            if (disc[i] >= 0 || number[i] == 0 || numbered.contains(number[i]))
                continue;
            for (int d = 0; d < numberedDiscs; ++d) {
                if (first[d] > 0 && first[d] < number[i]
                    && (disc[i] < 0 || Compare(discs.Key(disc[i]), discs.Key(d)) < 0))
                    disc[i] = d;
            }
        }
        for (qsizetype i = 0; i < n; ++i) {
            if (disc[i] < 0)
                disc[i] = discs.Of({});
        }
    }

    // The discs by their places in the album; the tracks in order.
    QVector<int> byPlace(discs.Count());
    std::iota(byPlace.begin(), byPlace.end(), 0);
    std::sort(byPlace.begin(), byPlace.end(), [&](int a, int b) { return Compare(discs.Key(a), discs.Key(b)) < 0; });
    QVector<int> place(discs.Count());
    for (int p = 0; p < byPlace.size(); ++p)
        place[byPlace[p]] = p + 1;

    AlbumOrder album;
    album.Discs = discs.Count();
    album.Disc.resize(n);
    album.Order.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        album.Disc[i] = place[disc[i]];
        album.Order[i] = i;
    }
    std::stable_sort(album.Order.begin(), album.Order.end(),
                     [&](qsizetype a, qsizetype b) { return AlbumTrackBefore(album, tracks, a, b); });
    return album;
}

bool AlbumTrackBefore(const AlbumOrder& album, const QVector<AlbumTrack>& tracks, qsizetype a, qsizetype b)
{
    if (album.Disc[a] != album.Disc[b])
        return album.Disc[a] < album.Disc[b];
    if (const int track = CompareTracks(tracks[a].Track, tracks[b].Track); track != 0)
        return track < 0;
    return tracks[a].Title < tracks[b].Title;
}

AlbumTrack AlbumTrackOf(const std::optional<tagengine::Tag2Reading>& file, const QString& folder,
                        const QString& rowTrack, const QString& rowTitle)
{
    AlbumTrack track{QString(), folder, rowTrack, rowTitle};
    const bool holdsTrack = file && file->HoldsTrack;
    if (file) {
        track.Disc = file->Disc;
        if (holdsTrack)
            track.Track = file->Track;
        if (!file->Title.isEmpty())
            track.Title = file->Title;
    }
    // A row shows "0" for a track without a number too: that is none, where a track its file
    // numbers "0" (a hidden track) keeps it.
    if (!holdsTrack && WholeTrackNumber(track.Track) == 0)
        track.Track.clear();
    return track;
}

}  // namespace songdeck::library
