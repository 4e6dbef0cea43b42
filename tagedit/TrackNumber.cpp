#include "tagedit/TrackNumber.h"

#include "tagengine/ReaderCore.h"

namespace songdeck::tagedit {

TrackText SplitTrack(const QString& track)
{
    const qsizetype slash = track.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {track, {}};
    TrackText t{track.left(slash), track.mid(slash)};
    qint64 number = 0;
    if (!tagengine::ParseDecimal(t.Number, &number))
        t.Total.clear();
    return t;
}

QString WithTotal(const QString& number, const QString& total)
{
    return number.isEmpty() ? number : number + total;
}

}  // namespace songdeck::tagedit
