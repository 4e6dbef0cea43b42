#pragma once
// A track number as other taggers write it: the number, and after a "/" the number of tracks of
// the album ("3/12"). The editors show and edit the number; a write keeps the total.
#include <QString>

namespace songdeck::tagedit {

struct TrackText {
    QString Number;  // the text before the "/" (the whole text without one)
    QString Total;   // the rest from the "/" on; "" without one, or when Number is no whole number
};
TrackText SplitTrack(const QString& track);

// A number as the editors write it, followed by the total the tag held ("" for no number: no
// track frame, and the total goes with it).
QString WithTotal(const QString& number, const QString& total);

}  // namespace songdeck::tagedit
