#include "tagengine/MpegAudio.h"

#include "frame/SharedTables.h"
#include "tagengine/Id3v2Format.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace songdeck::tagengine::mpeg {
namespace {

int VersionBits(const uchar* p) { return (p[1] >> 3) & 3; }
int LayerBits(const uchar* p) { return (p[1] >> 1) & 3; }

int SampleRate(int versionBits, int rateIndex)
{
    static constexpr int Base[3] = {11025, 12000, 8000};
    const int multiplier = versionBits == 3 ? 4 : versionBits == 2 ? 2 : 1;
    return rateIndex < 3 ? Base[rateIndex] * multiplier : 0;
}

int SamplesPerFrame(int versionBits, int layerBits)
{
    if (layerBits == 3)
        return 384;
    if (layerBits == 2 || versionBits == 3)
        return 1152;
    return 576;
}

int ComputeLength(int versionBits, int layerBits, int bitrateIndex, int rateIndex, int padding)
{
    const int bitrate = BitrateTable()[versionBits][layerBits][bitrateIndex];
    const int rate = SampleRate(versionBits, rateIndex);
    if (bitrate <= 0 || rate <= 0)
        return 0;
    if (layerBits == 3)  // Layer I: slots of 4 bytes
        return (12 * bitrate / rate + padding) * 4;
    return SamplesPerFrame(versionBits, layerBits) * bitrate / rate / 8 + padding;
}

// Frame lengths by the 11 header bits that decide them, so that counting is a table look-up.
struct LengthTable {
    std::array<int, 2048> length{};
    LengthTable()
    {
        for (int i = 0; i < 2048; ++i)
            length[i] = ComputeLength(i >> 9, (i >> 7) & 3, (i >> 3) & 15, (i >> 1) & 3, i & 1);
    }
};

int LengthKey(const uchar* p)
{
    return (VersionBits(p) << 9) | (LayerBits(p) << 7) | ((p[2] >> 4) << 3) | (((p[2] >> 2) & 3) << 1)
           | ((p[2] >> 1) & 1);
}

const LengthTable& Lengths()
{
    static const LengthTable table;
    return table;
}

// Version, layer and sample rate: the fields every frame of one stream shares.
bool SameStream(const uchar* a, const uchar* b)
{
    return (a[1] & 0x1E) == (b[1] & 0x1E) && (a[2] & 0x0C) == (b[2] & 0x0C);
}

bool Confirmed(Bytes file, qint64 p)
{
    const qint64 size = qint64(file.size());
    const qint64 next = p + FrameLength(&file[p]);
    if (next + 4 > size)
        return true;  // no room for another header: the last frame of the file
    const uchar* q = &file[next];
    if (next == size - 128 && std::memcmp(q, "TAG", 3) == 0)
        return true;  // the last frame before an ID3v1 trailer
    return IsAcceptedHeader(q) && SameStream(&file[p], q);
}

}  // namespace

int FrameLength(const uchar* p) { return Lengths().length[LengthKey(p)]; }

MpegFrameHeader DecodeHeader(const uchar* p)
{
    MpegFrameHeader h;
    if (!IsAcceptedHeader(p))
        return h;
    const int versionBits = VersionBits(p);
    const int layerBits = LayerBits(p);
    h.Version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 3;
    h.Layer = 4 - layerBits;
    h.Protected = (p[1] & 1) == 0;
    h.BitrateIndex = p[2] >> 4;
    h.Bitrate = BitrateTable()[versionBits][layerBits][h.BitrateIndex];
    h.SampleRate = SampleRate(versionBits, (p[2] >> 2) & 3);
    h.SamplesPerFrame = SamplesPerFrame(versionBits, layerBits);
    h.Padding = (p[2] >> 1) & 1;
    h.FrameSize = FrameLength(p);
    h.Private = p[2] & 1;
    h.ChannelMode = p[3] >> 6;
    h.ModeExtension = (p[3] >> 4) & 3;
    h.Copyright = (p[3] >> 3) & 1;
    h.Original = (p[3] >> 2) & 1;
    h.Emphasis = p[3] & 3;
    h.Valid = true;
    return h;
}

XingHeader ReadXing(Bytes file, qint64 offset)
{
    XingHeader x;
    const uchar* p = &file[offset];
    const bool mono = (p[3] >> 6) == 3;
    const int distance = VersionBits(p) == 3 ? (mono ? 21 : 36) : (mono ? 13 : 21);
    const qint64 at = offset + distance;
    if (at + 12 > qint64(file.size()) || std::memcmp(&file[at], "Xing", 4) != 0)
        return x;
    x.Present = true;
    x.Flags = file[at + 7];
    x.Frames = id3v2::BigEndian32(&file[at + 8]);
    return x;
}

qint64 FindFirstFrame(Bytes file, qint64 start)
{
    constexpr qint64 Block = 4096;
    const qint64 size = qint64(file.size());
    // An ID3v2 tag at the head of the file is never audio, whatever its version.
    start = std::max({start, qint64(0), id3v2::AnyVersionTagLength(file)});
    if (start >= size)
        return -1;
    // Steps go on while the next one begins no later than 24 bytes before the end (1-based
    // positions in that rule, hence the + 1).
    qint64 lastStep = start;
    while (lastStep + Block + 1 <= size - 24)
        lastStep += Block;
    const qint64 scanEnd = std::min(lastStep + Block, size - 3);  // a header needs 4 bytes
    for (qint64 p = start; p < scanEnd; ++p) {
        const void* hit = std::memchr(&file[p], 0xFF, std::size_t(scanEnd - p));
        if (!hit)
            break;
        p = static_cast<const uchar*>(hit) - file.data();
        if (!IsAcceptedHeader(&file[p]) || !Confirmed(file, p))
            continue;
        const XingHeader xing = ReadXing(file, p);
        if (xing.Present && xing.Frames >= 0x80000000u)
            return -1;  // a frame count that does not fit: no usable first frame
        return p;
    }
    return -1;
}

qint64 CountFramesFrom(Bytes file, qint64 offset)
{
    const qint64 size = qint64(file.size());
    const uchar* data = file.data();
    const auto& lengths = Lengths().length;
    qint64 count = 0;
    for (qint64 p = offset; p >= 0 && p + 4 <= size; ++count) {
        const uchar* h = data + p;
        if (!IsAcceptedHeader(h))
            break;
        p += lengths[LengthKey(h)];
    }
    return count;
}

qint64 AudioStartOffset(Bytes file)
{
    const Id3v2HeaderRecord h = id3v2::ParseTagHeader(file);
    return id3v2::IsVersion3Tag(h) ? id3v2::TagLength(h) : 0;
}

}  // namespace songdeck::tagengine::mpeg
