/*
 * Builds ID3 frames as other taggers write them, from raw bytes. Small helpers encode 32-bit
 * big-endian numbers, syncsafe numbers and raw zlib data. The frame builders put these in front of
 * the bodies and set the compression format flags, and whole tags go through Id3v2Tag or Id3v24Tag
 * of Mp3Fixtures.
 */
#include "support/ForeignTags.h"

namespace songdeck::test {
namespace {

QByteArray Be32(quint32 v)
{
    QByteArray out(4, '\0');
    // The most significant byte comes first, so 0x01020304 becomes 01 02 03 04.
    for (int i = 0; i < 4; ++i)
        out[i] = char(v >> (24 - 8 * i));
    return out;
}

QByteArray Syncsafe(quint32 v)
{
    QByteArray out(4, '\0');
    // Each byte holds seven bits with its top bit clear, so only values below 2^28 fit; 300
    // becomes 00 00 02 2C.
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (21 - 7 * i)) & 0x7F);
    return out;
}

// zlib data alone (qCompress puts the plain length in front).
QByteArray Zlib(const QByteArray& plain)
{
    return qCompress(plain, 9).mid(4);
}

}  // namespace

QByteArray Id3v24TagOf(const QList<Id3Frame>& frames, int padding)
{
    Id3v24Shape shape;
    shape.frames = frames;
    shape.padding = padding;
    return Id3v24Tag(shape);
}

Id3Frame Compressed3Frame(const QByteArray& id, const QByteArray& plainBody)
{
    Id3Frame f = RawFrame(id, Be32(quint32(plainBody.size())) + Zlib(plainBody));
    f.flags2 = 0x80;
    return f;
}

Id3Frame Compressed4Frame(const QByteArray& id, const QByteArray& plainBody)
{
    Id3Frame f = RawFrame(id, Syncsafe(quint32(plainBody.size())) + Zlib(plainBody));
    f.flags2 = 0x09;
    return f;
}

Id3Frame HostileCompressedFrame(const QByteArray& id, quint32 statedSize, int version)
{
    // The zeros really are compressed, so statedSize bytes are held in memory while the frame is
    // built, and the frame inflates to exactly the stated size.
    const QByteArray zeros = Zlib(QByteArray(qsizetype(statedSize), '\0'));
    if (version == 4) {
        Id3Frame f = RawFrame(id, Syncsafe(statedSize) + zeros);
        f.flags2 = 0x09;
        return f;
    }
    Id3Frame f = RawFrame(id, Be32(statedSize) + zeros);
    f.flags2 = 0x80;
    return f;
}

Id3Frame TagLibMultiValueFrame(const QByteArray& id, const QStringList& values)
{
    QByteArray body(1, '\x01');
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            body.append(2, '\0');
        body += EncodeText(values[i], TextEnc::Utf16Le);
    }
    return RawFrame(id, body);
}

Id3Frame ChapFrame(const QByteArray& elementId, quint32 startMs, quint32 endMs, const QByteArray& embedded)
{
    return RawFrame("CHAP", elementId + '\0' + Be32(startMs) + Be32(endMs) + QByteArray(8, '\xFF') + embedded);
}

Id3Frame CtocFrame(const QByteArray& elementId, const QList<QByteArray>& children, const QByteArray& embedded)
{
    // The child count takes a single byte.
    QByteArray body = elementId + '\0' + char(0x03) + char(children.size());
    for (const QByteArray& child : children)
        body += child + '\0';
    return RawFrame("CTOC", body + embedded);
}

QByteArray TagWithUnknownFrame(const QByteArray& picture, const Id3Frame& unknown)
{
    // A padding of 64 zero bytes follows the frames.
    return Id3v2Tag(
        {TextFrame("TPE1", "Foreign Artist"), TextFrame("TALB", "Foreign Album"), TextFrame("TIT2", "Foreign Title"),
         unknown, TextFrame("TYER", "1990"), CommFrame("kept comment"), TextFrame("TRCK", "6"), ApicFrame(picture)},
        64);
}

}  // namespace songdeck::test
