#pragma once
// A track number as other taggers write it: the number, and after a "/" the number of tracks of
// the album ("3/12"). The editors show and edit the number; a write keeps the total, and a write
// that leaves the number as shown keeps the tag's text as it was, whatever it holds ("A1" of a
// record's side, "3 of 12").
#include <QString>

namespace songdeck::tagedit {

struct TrackText {
    QString Number;  // the text before the "/" (the whole text without one)
    QString Total;   // the rest from the "/" on; "" without one, or when Number is text but no whole number
};
TrackText SplitTrack(const QString& track);

// A number as the editors write it, followed by the total the tag held ("" for no number: no
// track frame, and the total goes with it). A number beyond the total goes without it: no write
// puts a track 12 of 10 into a tag.
QString WithTotal(const QString& number, const QString& total);

// The track a write of an editor's Track box puts in the tag. box: the box's text (blanks around
// it do not count); shown: what the box showed of the tag's track; read: the tag's track text.
// A box left as shown keeps the tag's text as it was; a whole number typed is written in the
// editor's form (numberForm) followed by the total the tag held; an empty box writes no track;
// anything else is written as typed.
QString TrackToWrite(const QString& box, const QString& shown, const QString& read, QString (*numberForm)(qint64));

}  // namespace songdeck::tagedit
