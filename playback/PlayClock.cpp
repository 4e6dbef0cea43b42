/*
 * Builds the player's clock and marquee texts from second counts and file paths.
 */
#include "playback/PlayClock.h"

#include "platform/Helpers.h"

#include <cmath>

namespace songdeck::playback {

QString FormatMinSec(qint64 Seconds)
{
    const qint64 s = std::max<qint64>(Seconds, 0);
    const qint64 m = s / 60;
    const qint64 sec = s % 60;
    // Each digit is written separately: 75 seconds gives m=1 and sec=15, so "0", "1", ":", "1",
    // "5"; m=100 gives m/10=10 and so "100:00".
    return QString::number(m / 10) + QString::number(m % 10) + QLatin1Char(':') + QString::number(sec / 10)
           + QString::number(sec % 10);
}

qint64 WholeSeconds(double seconds)
{
    return qint64(std::nearbyint(seconds));
}

QString TrackDisplayName(const QString& path)
{
    const QString name = GetFileNamePart(path);
    // A name of four characters or fewer gives an empty string rather than a negative length.
    return name.left(std::max<qsizetype>(name.size() - 4, 0));
}

QString TickerTextFor(const QString& path)
{
    return QString(20, QLatin1Char(' ')) + TrackDisplayName(path);
}

void RotateTicker(QString& text)
{
    // A text of zero or one character is left as it is.
    if (text.size() > 1)
        text = text.mid(1) + text.at(0);
}

bool IsWavOrWma(const QString& path)
{
    // Only the last three characters are compared, ignoring case.
    const QString tail = path.right(3).toLower();
    return tail == QLatin1String("wav") || tail == QLatin1String("wma");
}

}  // namespace songdeck::playback
