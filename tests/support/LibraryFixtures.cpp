/*
 * Builds small tagged MP3 files for the library tests. Song fills a TrackSpec, and TrackBytes
 * turns it into an ID3v2 tag with 64 padding bytes followed by a constant-bitrate MPEG stream from
 * Mp3Fixtures. WriteTrack puts those bytes on disk, making folders first, and returns an empty
 * path on failure. CoverJpeg paints a gradient crossed by lines and saves it as a JPEG.
 */
#include "support/LibraryFixtures.h"

#include "support/Mp3Fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace songdeck::test {

namespace {

Id3Frame text(const QByteArray& id, const QString& value)
{
    // A value with a character beyond U+00FF comes back changed from toLatin1, so it is written as
    // UTF-16 little-endian; plain ASCII stays Latin-1.
    const bool latin1 = QString::fromLatin1(value.toLatin1()) == value;
    return TextFrame(id, value, latin1 ? TextEnc::Latin1 : TextEnc::Utf16Le);
}

}  // namespace

TrackSpec Song(const QString& artist, const QString& album, const QString& track, const QString& title, bool va)
{
    TrackSpec s;
    s.artist = artist;
    s.album = album;
    s.track = track;
    s.title = title;
    s.va = va;
    return s;
}

QByteArray TrackBytes(const TrackSpec& s)
{
    // These six frames are written even when their value is empty.
    QList<Id3Frame> frames = {text("TPE1", s.artist), text("TALB", s.album), text("TIT2", s.title),
                              text("TRCK", s.track),  text("TYER", s.year),  text("TCON", s.genre)};
    if (s.va)
        frames.append(text("TPE2", QStringLiteral("Various Artists")));
    if (s.lengthMs > 0)
        frames.append(text("TLEN", QString::number(s.lengthMs)));
    if (!s.cover.isEmpty())
        frames.append(ApicFrame(s.cover));
    if (!s.comment.isEmpty())
        frames.append(CommFrame(s.comment));
    FrameSpec shape;
    // Only the bitrate comes from the spec; the other frame fields keep the FrameSpec defaults.
    shape.bitrateKbps = s.bitrateKbps;
    return Id3v2Tag(frames, 64) + CbrStream(shape, s.frames);
}

QString WriteTrack(const QString& path, const TrackSpec& shape)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    const QByteArray bytes = TrackBytes(shape);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

QByteArray CoverJpeg(int size, int seed)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, size, size);
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 37 + 150) % 360, 255, 90));
    p.fillRect(image.rect(), gradient);
    p.setPen(Qt::white);
    for (int i = 0; i < size; i += 7)  // some detail, so that the picture is not trivially small
        p.drawLine(0, (i * seed) % size, i, size - 1);
    // The painter has to finish before the image is saved.
    p.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return jpeg;
}

}  // namespace songdeck::test
