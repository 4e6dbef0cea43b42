#pragma once
// The order of track texts. The library list's Track column sorts by it, and every album's tracks
// play, print and are numbered in it, so that an album of record sides (A1, A2, B1, B2) keeps its
// sides apart and in order everywhere.
//
// A track that is a whole number ("7", "07", "3/12") stands as its number, any other text ("A1",
// "Side C", "3 of 12") as it is, as the Track column shows them (ShownTrack); those texts compare
// as the list compares texts (NaturalCompare: letter case aside, runs of digits by their value).
// So an empty track comes first, then numbers in their order, then texts that begin with a letter:
// "", 1, 2, 10, A1, A2, B1, B2, Side C. A text that begins with a blank or a sign ("-") stands
// before the numbers, one that begins with a number ("3 of 12") beside that number.
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

namespace songdeck::library {

// Negative, 0 or positive as track a stands before, with or after track b.
int CompareTracks(QStringView a, QStringView b);

// A track's place in that order packed into a number, made without allocating: for a sort of
// many rows, which compares keys and looks at the texts only where the keys cannot tell.
using TrackKey = quint64;
TrackKey TrackKeyOf(QStringView track);
// CompareTracks(a, b) for tracks whose keys are ka and kb.
int CompareTrackKeys(TrackKey ka, QStringView a, TrackKey kb, QStringView b);

// An album of several discs (a box set, each disc numbered from 1) is ordered disc by disc, each
// disc's tracks in the order above: the discs of one album never interleave.
//
// The discs of an album's tracks, as keys for CompareDiscs: own[i] is track i's disc number as
// its file holds it (TPOS, "2/3"; "" for none), folders[i] its folder and tracks[i] its track. A
// track without one is on the disc of the first track of its folder that has one. Where the
// tracks still on none repeat a track number in two folders, or one a numbered disc holds, they
// cannot be one disc: their folders tell the discs apart (a box set without TPOS in "Disc 1" and
// "Disc 2", or with it on "Disc 1" alone); otherwise they are one disc wherever their files lie,
// and so they are when foldersTell is false (tracks gathered from several albums). Then a track
// still on none is on the last numbered disc whose first track number is below its own (a set
// numbered straight through with TPOS on its first disc alone).
QStringList AlbumDiscs(QStringList own, const QStringList& folders, const QStringList& tracks, bool foldersTell = true);
// Negative, 0 or positive as a track on disc a (a key of AlbumDiscs) stands before, on the same
// disc as or after one on disc b: the tracks on no disc first, then the numbered discs as track
// numbers compare ("2/3" as 2), then the discs folders tell apart (as the list compares texts:
// "Disc 2" before "Disc 10").
int CompareDiscs(QStringView a, QStringView b);

}  // namespace songdeck::library
