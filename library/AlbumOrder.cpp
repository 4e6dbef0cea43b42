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

// One album's discs found step by step: each step puts more tracks on discs, and the steps share
// the tracks' working values.
class AlbumDiscs {
public:
    AlbumDiscs(const QVector<AlbumTrack>& tracks, bool foldersTell);
    // The tracks whose files name their disc are on it; a disc number whose tracks repeat a
    // track number in two folders is a disc a folder, where folders tell discs apart.
    void TakeNumberedDiscs();
    // A folder whose numbered tracks are on one disc holds its other tracks on it, unless they
    // repeat one of its numbers.
    void JoinFolderMates();
    // Whether the tracks still on none repeat a number a disc holds, or one another of them
    // holds in another folder: then their folders tell discs apart.
    bool UnplacedRepeat() const;
    // Each folder's tracks still on none are a disc, after the numbered ones.
    void UnplacedByFolder();
    // Each track still on none carries on the last numbered disc whose first number is below
    // its own; the others (numbered before every disc) stay on none, which comes first.
    void UnplacedCarryOn();
    // The discs by their places in the album and their marks; the tracks in order.
    AlbumOrder Order() const;

private:
    // The discs' marks, in the order of their places (byPlace: the discs, as indexes of discs_).
    QVector<int> marks(const QVector<int>& byPlace) const;
    // Of the tracks put into groups (group: each track's, -1 for none), whether each group's
    // tracks repeat a track number in two folders; never where folders tell no discs apart.
    QVector<bool> repeatInTwoFolders(const QVector<int>& group, qsizetype groups) const;
    // The numbers the discs hold so far, 0 (no number) aside.
    QSet<int> numbersHeld() const;

    const QVector<AlbumTrack>& tracks_;
    const bool foldersTell_;
    const qsizetype n_;
    // A track's number where it counts for the discs: 0 (a writer's "no track") and texts that
    // are no number repeat nothing.
    QVector<int> number_;
    Discs discs_;
    QVector<int> disc_;        // each track's disc (an index of discs_), -1 for none yet
    QVector<QSet<int>> held_;  // the track numbers of each disc
};

AlbumDiscs::AlbumDiscs(const QVector<AlbumTrack>& tracks, bool foldersTell)
    : tracks_(tracks), foldersTell_(foldersTell), n_(tracks.size()), number_(n_), disc_(n_, -1)
{
    for (qsizetype i = 0; i < n_; ++i)
        number_[i] = std::max(WholeTrackNumber(tracks_[i].Track), 0);
}

void AlbumDiscs::TakeNumberedDiscs()
{
    QStringList discNumbers;  // one text of each disc number
    QVector<int> numberOf(n_, -1);
    for (qsizetype i = 0; i < n_; ++i) {
        if (tracks_[i].Disc.isEmpty())
            continue;
        const auto known = std::find_if(discNumbers.cbegin(), discNumbers.cend(),
                                        [&](const QString& d) { return CompareTracks(d, tracks_[i].Disc) == 0; });
        numberOf[i] = int(known - discNumbers.cbegin());
        if (known == discNumbers.cend())
            discNumbers.append(tracks_[i].Disc);
    }
    const QVector<bool> byFolders = repeatInTwoFolders(numberOf, discNumbers.size());
    for (qsizetype i = 0; i < n_; ++i) {
        if (numberOf[i] < 0)
            continue;
        const bool split = byFolders[numberOf[i]];
        disc_[i] = discs_.Of({DiscKey::By::Number, discNumbers[numberOf[i]], split ? tracks_[i].Folder : QString()});
    }
    held_.resize(discs_.Count());
    for (qsizetype i = 0; i < n_; ++i) {
        if (disc_[i] >= 0)
            held_[disc_[i]].insert(number_[i]);
    }
}

QVector<bool> AlbumDiscs::repeatInTwoFolders(const QVector<int>& group, qsizetype groups) const
{
    QVector<bool> repeat(groups, false);
    QVector<QHash<int, QString>> folderOfNumber(groups);
    for (qsizetype i = 0; i < n_ && foldersTell_; ++i) {
        if (group[i] < 0 || number_[i] == 0)
            continue;
        QHash<int, QString>& seen = folderOfNumber[group[i]];
        const auto at = seen.constFind(number_[i]);
        if (at == seen.cend())
            seen.insert(number_[i], tracks_[i].Folder);
        else if (*at != tracks_[i].Folder)
            repeat[group[i]] = true;
    }
    return repeat;
}

void AlbumDiscs::JoinFolderMates()
{
    QHash<QString, int> folderDisc;  // -1: the folder's numbered tracks are on several discs
    for (qsizetype i = 0; i < n_; ++i) {
        if (disc_[i] < 0)
            continue;
        const auto at = folderDisc.find(tracks_[i].Folder);
        if (at == folderDisc.end())
            folderDisc.insert(tracks_[i].Folder, disc_[i]);
        else if (*at != disc_[i])
            *at = -1;
    }
    QSet<QString> repeating;
    for (qsizetype i = 0; i < n_; ++i) {
        const int d = folderDisc.value(tracks_[i].Folder, -1);
        if (disc_[i] < 0 && d >= 0 && number_[i] > 0 && held_[d].contains(number_[i]))
            repeating.insert(tracks_[i].Folder);
    }
    for (qsizetype i = 0; i < n_; ++i) {
        const int d = folderDisc.value(tracks_[i].Folder, -1);
        if (disc_[i] < 0 && d >= 0 && !repeating.contains(tracks_[i].Folder)) {
            disc_[i] = d;
            held_[d].insert(number_[i]);
        }
    }
}

QSet<int> AlbumDiscs::numbersHeld() const
{
    QSet<int> numbers;
    for (const QSet<int>& h : held_)
        numbers.unite(h);
    numbers.remove(0);
    return numbers;
}

bool AlbumDiscs::UnplacedRepeat() const
{
    if (!foldersTell_)
        return false;
    const QSet<int> numbered = numbersHeld();
    QHash<int, QString> folderOf;
    for (qsizetype i = 0; i < n_; ++i) {
        if (disc_[i] >= 0 || number_[i] == 0)
            continue;
        const auto seen = folderOf.constFind(number_[i]);
        if (numbered.contains(number_[i]) || (seen != folderOf.cend() && *seen != tracks_[i].Folder))
            return true;
        if (seen == folderOf.cend())
            folderOf.insert(number_[i], tracks_[i].Folder);
    }
    return false;
}

void AlbumDiscs::UnplacedByFolder()
{
    for (qsizetype i = 0; i < n_; ++i) {
        if (disc_[i] < 0)
            disc_[i] = discs_.Of({DiscKey::By::Folder, QString(), tracks_[i].Folder});
    }
}

void AlbumDiscs::UnplacedCarryOn()
{
    const QSet<int> numbered = numbersHeld();
    QVector<int> first(discs_.Count(), 0);
    for (qsizetype i = 0; i < n_; ++i) {
        if (disc_[i] >= 0 && number_[i] > 0 && (first[disc_[i]] == 0 || number_[i] < first[disc_[i]]))
            first[disc_[i]] = number_[i];
    }
    const int numberedDiscs = discs_.Count();
    for (qsizetype i = 0; i < n_; ++i) {
        if (disc_[i] >= 0 || number_[i] == 0 || numbered.contains(number_[i]))
            continue;
        for (int d = 0; d < numberedDiscs; ++d) {
            if (first[d] > 0 && first[d] < number_[i]
                && (disc_[i] < 0 || Compare(discs_.Key(disc_[i]), discs_.Key(d)) < 0))
                disc_[i] = d;
        }
    }
    for (qsizetype i = 0; i < n_; ++i) {
        if (disc_[i] < 0)
            disc_[i] = discs_.Of({});
    }
}

AlbumOrder AlbumDiscs::Order() const
{
    QVector<int> byPlace(discs_.Count());
    std::iota(byPlace.begin(), byPlace.end(), 0);
    std::sort(byPlace.begin(), byPlace.end(), [&](int a, int b) { return Compare(discs_.Key(a), discs_.Key(b)) < 0; });
    QVector<int> place(discs_.Count());
    for (int p = 0; p < byPlace.size(); ++p)
        place[byPlace[p]] = p + 1;

    AlbumOrder album;
    album.Discs = discs_.Count();
    album.Marks = marks(byPlace);
    album.Disc.resize(n_);
    album.Order.resize(n_);
    for (qsizetype i = 0; i < n_; ++i) {
        album.Disc[i] = place[disc_[i]];
        album.Order[i] = i;
    }
    std::stable_sort(album.Order.begin(), album.Order.end(),
                     [&](qsizetype a, qsizetype b) { return AlbumTrackBefore(album, tracks_, a, b); });
    return album;
}

QVector<int> AlbumDiscs::marks(const QVector<int>& byPlace) const
{
    // A disc number tells its disc alone unless folders split it into several discs.
    QVector<int> own(byPlace.size(), 0);
    QSet<int> held;
    for (qsizetype p = 0; p < byPlace.size(); ++p) {
        const DiscKey& key = discs_.Key(byPlace[p]);
        if (key.by == DiscKey::By::Number && key.folder.isEmpty())
            own[p] = std::max(WholeTrackNumber(key.number), 0);
        if (own[p] > 0)
            held.insert(own[p]);
    }
    QVector<int> marks(byPlace.size(), 0);
    int last = 0;
    for (qsizetype p = 0; p < byPlace.size(); ++p) {
        marks[p] = own[p];
        if (marks[p] == 0) {
            marks[p] = last + 1;
            while (held.contains(marks[p]))
                ++marks[p];
        }
        // The tracks on none come first: a mark above a disc number after them would read as a
        // disc out of its place, so they go without one there.
        if (discs_.Key(byPlace[p]).by == DiscKey::By::None
            && std::any_of(held.cbegin(), held.cend(), [&](int h) { return h < marks[p]; }))
            marks[p] = 0;
        last = marks[p];
    }
    return marks;
}

}  // namespace

AlbumOrder OrderAlbum(const QVector<AlbumTrack>& tracks, bool foldersTell)
{
    AlbumDiscs discs(tracks, foldersTell);
    discs.TakeNumberedDiscs();
    discs.JoinFolderMates();
    if (discs.UnplacedRepeat())
        discs.UnplacedByFolder();
    else
        discs.UnplacedCarryOn();
    return discs.Order();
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
