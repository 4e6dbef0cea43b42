#pragma once
// Fixtures for the library tests and benchmarks: small MP3 files with an ID3v2.3 tag (and, when
// asked, a real JPEG front cover), written into folder trees made by the tests.
#include <QByteArray>
#include <QString>

namespace songdeck::test {

struct TrackSpec {
    QString artist = QStringLiteral("Artist");
    QString album = QStringLiteral("Album");
    QString title = QStringLiteral("Title");
    QString track = QStringLiteral("1");
    QString year = QStringLiteral("2001");
    QString genre = QStringLiteral("Rock");
    bool va = false;      // TPE2 "Various Artists"
    QByteArray cover;     // a JPEG picture for the front cover, none when empty
    QString comment;      // COMM, none when empty
    qint64 lengthMs = 0;  // TLEN, none when 0
    int frames = 8;       // MPEG 1 Layer III frames of the audio
    int bitrateKbps = 128;
};

// A track of these values, the rest as above.
TrackSpec Song(const QString& artist, const QString& album, const QString& track, const QString& title,
               bool va = false);

// The bytes of such a file: the tag, then the audio frames.
QByteArray TrackBytes(const TrackSpec& shape);
// Writes the file (making its folders); returns the path.
QString WriteTrack(const QString& path, const TrackSpec& shape = {});

// A real JPEG picture of size by size pixels whose colours follow seed.
QByteArray CoverJpeg(int size, int seed);

}  // namespace songdeck::test
