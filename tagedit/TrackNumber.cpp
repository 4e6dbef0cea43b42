#include "tagedit/TrackNumber.h"

#include "tagengine/ReaderCore.h"

namespace songdeck::tagedit {

using tagengine::ParseDecimal;
using tagengine::id3v2::TrimBlanks;

TrackText SplitTrack(const QString& track)
{
    const qsizetype slash = track.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {track, {}};
    TrackText t{track.left(slash), track.mid(slash)};
    // A total without a number ("/12") stays for the number a write puts before it.
    qint64 number = 0;
    if (!TrimBlanks(t.Number).isEmpty() && !ParseDecimal(t.Number, &number))
        t.Total.clear();
    return t;
}

QString WithTotal(const QString& number, const QString& total)
{
    // A total the number goes beyond counts the album's tracks no longer.
    qint64 n = 0, of = 0;
    if (number.isEmpty() || (ParseDecimal(number, &n) && ParseDecimal(total.mid(1), &of) && n > of))
        return number;
    return number + total;
}

QString TrackToWrite(const QString& box, const QString& shown, const QString& read, QString (*numberForm)(qint64))
{
    const QString typed = TrimBlanks(box);
    if (typed == shown)
        return read;
    qint64 number = 0;
    if (ParseDecimal(typed, &number))
        return WithTotal(numberForm(number), SplitTrack(read).Total);
    return typed;
}

}  // namespace songdeck::tagedit
