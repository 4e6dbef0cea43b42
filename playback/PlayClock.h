#pragma once
// The texts of the player panel: the play clock and the title marquee.
#include <QString>

namespace songdeck::playback {

// Minutes and seconds of a number of seconds: minutes with at least two digits, seconds always
// two ("00:00", "01:15", "100:00"). Negative counts show as "00:00".
QString FormatMinSec(qint64 Seconds);

// Seconds rounded to a whole number, a half going to the even neighbour.
qint64 WholeSeconds(double seconds);

// A track's name as the player shows it: the file-name part of the path without its last four
// characters (its extension): "/music/Song.mp3" gives "Song".
QString TrackDisplayName(const QString& path);

// The marquee text of a track that starts: 20 blanks, then its name, so that the name enters from
// the right.
QString TickerTextFor(const QString& path);

// Moves the marquee by one character to the left (the first character goes to the end).
void RotateTicker(QString& text);

// True for a path the graph plays from its own file as it is (a WAV or WMA file).
bool IsWavOrWma(const QString& path);

}  // namespace songdeck::playback
