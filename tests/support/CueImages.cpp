/*
 * Writes a CD image for tests. The tracks lie back to back in one .bin file, and the cue sheet
 * gives each one an INDEX 01 at its first sector. Audio tracks hold bytes from a linear
 * congruential generator and data tracks hold zeros, and the returned CueImage keeps each track's
 * audio bytes to compare with what is read back.
 */
#include "support/CueImages.h"

#include "ripping/CdDisc.h"

#include <QFile>

namespace songdeck::test {

using ripping::CdSectorBytes;

namespace {

// The benchmarks use these images too, without the tests' helpers.
void Write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
}

}  // namespace

CueImage MakeCueImage(const QString& folder, const QString& name, const std::vector<ImageTrack>& tracks)
{
    CueImage image;
    QByteArray bin;
    QString cue = QStringLiteral("FILE \"%1.bin\" BINARY\n").arg(name);
    quint32 seed = 0x1234567u;
    for (size_t i = 0; i < tracks.size(); ++i) {
        // Each track starts where the bytes written so far end. After two 150-sector tracks the
        // third starts at sector 300, written 00:04:00 as minutes, seconds and frames of 75 per
        // second.
        const int start = int(bin.size() / CdSectorBytes);
        cue += QStringLiteral("  TRACK %1 %2\n    INDEX 01 %3:%4:%5\n")
                   .arg(i + 1, 2, 10, QLatin1Char('0'))
                   .arg(tracks[i].Audio ? QStringLiteral("AUDIO") : QStringLiteral("MODE1/2352"))
                   .arg(start / (60 * 75), 2, 10, QLatin1Char('0'))
                   .arg(start / 75 % 60, 2, 10, QLatin1Char('0'))
                   .arg(start % 75, 2, 10, QLatin1Char('0'));
        QByteArray pcm(qsizetype(tracks[i].Sectors) * CdSectorBytes, '\0');
        if (tracks[i].Audio) {
            // The seed runs on from track to track and is moved on per index, so tracks of equal
            // length still differ.
            seed += quint32(i) * 7919u;
            for (char& c : pcm) {
                seed = seed * 1664525u + 1013904223u;
                c = char(seed >> 24);
            }
            image.Pcm.push_back(pcm);
        } else {
            image.Pcm.emplace_back();
        }
        bin += pcm;
    }
    Write(folder + "/" + name + ".bin", bin);
    Write(folder + "/" + name + ".cue", cue.toUtf8());
    image.CuePath = folder + "/" + name + ".cue";
    return image;
}

}  // namespace songdeck::test
