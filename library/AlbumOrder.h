#pragma once
// The order of an album's tracks, the one the album dialog lists, Add/Play > Album plays and the
// album sheets print: disc by disc (a box set's discs never interleave), each disc's tracks in the
// order of tracks (library/TrackOrder.h), tracks of one number by title, and tracks alike in both
// in the order they were given.
//
// The library's rows keep no disc number: the commands read each file's (TPOS) and give it with
// the track's folder. A track's disc:
// - A track whose file names its disc is on that disc. Where tracks of one disc number repeat a
//   track number in two folders (each disc ripped on its own, both "1/1", in "CD1" and "CD2"),
//   each folder's tracks of that number are a disc of their own, where folders tell discs apart
//   (foldersTell).
// - A track without one lies in a folder: where the folder's numbered tracks are on one disc and
//   its tracks without a number repeat none of that disc's numbers, it is on that disc.
// - The tracks still on none, where they repeat a number a numbered disc holds or one another of
//   them holds in another folder, are told apart by their folders: each folder's are a disc, and
//   those discs come after the numbered ones ("Disc 1" tagged 1/2, "Disc 2" not tagged; one
//   folder whose second disc, numbered from 1 again, has no disc number). Otherwise a track
//   carries on the last numbered disc whose first number is below its own (a set numbered
//   straight through with disc numbers on its first files alone); one numbered before every disc
//   stays on none, and the tracks on none come first.
// A set whose files and folders tell its discs apart nowhere is one disc, in the order of tracks.
#include "tagengine/Id3Records.h"

#include <QString>
#include <QVector>
#include <optional>

namespace songdeck::library {

struct AlbumTrack {
    QString Disc;    // its file's disc number as read (TPOS, "2/3"); "" for none
    QString Folder;  // the folder of its file
    QString Track;   // its track text
    QString Title;
};

struct AlbumOrder {
    QVector<qsizetype> Order;  // the tracks (their indexes) in the album's order
    QVector<int> Disc;         // each track's disc, by its place among the album's: 1, 2, ...
    int Discs = 0;             // the number of discs (1 for an album of one, 0 for no tracks)
    // Each disc's mark, by place (Marks[0] for disc 1), the number a list of the album names it
    // by ("Disc 3"): the disc number its files hold where that number tells the disc alone; a disc
    // told otherwise (by its folder, one number in two folders, the tracks on none) counts on
    // from the mark before it, past the numbers other discs hold. The tracks on none, which come
    // first, have no mark (0) where that count is above a disc number after them.
    QVector<int> Marks;
};

// The order of an album's tracks. foldersTell false: tracks gathered from several albums, whose
// folders tell no discs apart (singles each tagged "1/1" are one disc).
AlbumOrder OrderAlbum(const QVector<AlbumTrack>& tracks, bool foldersTell = true);
// Whether track a (an index of tracks) stands before track b in the album's order, album being
// OrderAlbum(tracks): on an earlier disc, before it in the order of tracks, or of one track with
// a title before its own in order of character codes.
bool AlbumTrackBefore(const AlbumOrder& album, const QVector<AlbumTrack>& tracks, qsizetype a, qsizetype b);

// A track of the album as its file holds it (file: Id3Module::ReadAlbumTrack), as the album dialog,
// Add/Play > Album and the album sheets all take it: its disc, and its whole track and title from
// the tag that holds them ("Side A1" where the row keeps "Side", the trailer's number where the
// ID3v2 tag has none). Where the file holds none, or cannot be read, the row's (its "0" is none).
AlbumTrack AlbumTrackOf(const std::optional<tagengine::Tag2Reading>& file, const QString& folder,
                        const QString& rowTrack, const QString& rowTitle);

}  // namespace songdeck::library
