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

}  // namespace songdeck::library
