#include "tagengine/MpegAudio.h"

#include "common/SharedTables.h"
#include "tagengine/Id3v2Format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace songdeck::tagengine::mpeg {
namespace {

int VersionBits(const uchar* p)
{
    return (p[1] >> 3) & 3;
}
int LayerBits(const uchar* p)
{
    return (p[1] >> 1) & 3;
}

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

// Bytes of the file from offset on, with the file's size, for looking around a frame header.
struct Window {
    Bytes bytes;
    qint64 offset = 0;
    qint64 fileSize = 0;
    const uchar* at(qint64 pos) const { return bytes.data() + (pos - offset); }
    bool has(qint64 pos, qint64 n) const { return pos >= offset && pos + n <= offset + qint64(bytes.size()); }
};

// The longest frame (MPEG 1 Layer II, 384 kbit/s at 32000 Hz, padded) and its next header, and
// the end of a VBR header, all fit in this much after a candidate.
constexpr qint64 LookAhead = 4096;

bool Confirmed(const Window& w, qint64 p)
{
    const qint64 next = p + FrameLength(w.at(p));
    if (next + 4 > w.fileSize)
        return true;  // no room for another header: the last frame of the file
    if (!w.has(next, 4))
        return false;
    const uchar* q = w.at(next);
    if (next == w.fileSize - 128 && std::memcmp(q, "TAG", 3) == 0)
        return true;  // the last frame before an ID3v1 trailer
    return IsAcceptedHeader(q) && SameStream(w.at(p), q);
}

// Where a Xing or Info header stands after the frame header p: behind the side information,
// whose size the version and the channel mode give.
int XingDistance(const uchar* p)
{
    const bool mono = (p[3] >> 6) == 3;
    return VersionBits(p) == 3 ? (mono ? 21 : 36) : (mono ? 13 : 21);
}

XingHeader XingIn(const Window& w, qint64 offset)
{
    XingHeader x;
    const qint64 at = offset + XingDistance(w.at(offset));
    if (!w.has(at, 12) || std::memcmp(w.at(at), "Xing", 4) != 0)
        return x;
    x.Present = true;
    x.Flags = w.at(at)[7];
    x.Frames = id3v2::BigEndian32(w.at(at) + 8);
    return x;
}

constexpr qint64 SearchStep = 4096;
constexpr qint64 SearchChunk = 64 * SearchStep;

// The search of FindFirstFrame from start (past any tag): the first read of the file looks at
// firstWindow positions, each later one at SearchChunk.
qint64 SearchFrame(FileBytes& file, qint64 start, qint64 firstWindow, const std::stop_token& stop)
{
    const qint64 size = file.size();
    if (start >= size)
        return -1;
    // Steps go on while the next one begins no later than 24 bytes before the end (1-based
    // positions in that rule, hence the + 1).
    qint64 lastStep = start;
    if (size - 24 >= start + SearchStep + 1)
        lastStep += (size - 24 - start - 1) / SearchStep * SearchStep;
    const qint64 scanEnd = std::min(lastStep + SearchStep, size - 3);  // a header needs 4 bytes
    qint64 window = firstWindow;
    for (qint64 base = start; base < scanEnd && !stop.stop_requested();) {
        // What the last read holds is looked at before the file is read again: a walk from run
        // to run of frames reads each byte once, not a new window at every run.
        const qint64 held = file.heldFrom(base);
        const qint64 chunk = held > LookAhead ? held - LookAhead : std::exchange(window, SearchChunk);
        const Window w{file.read(base, chunk + LookAhead), base, size};
        const qint64 end = std::min({base + chunk, scanEnd, base + qint64(w.bytes.size()) - 3});
        for (qint64 p = base; p < end; ++p) {
            const void* hit = std::memchr(w.at(p), 0xFF, std::size_t(end - p));
            if (!hit)
                break;
            p = base + (static_cast<const uchar*>(hit) - w.bytes.data());
            if (!IsAcceptedHeader(w.at(p)) || !Confirmed(w, p))
                continue;
            const XingHeader xing = XingIn(w, p);
            if (xing.Present && xing.Frames >= 0x80000000u)
                return -1;  // a frame count that does not fit: no usable first frame
            return p;
        }
        base += chunk;
    }
    return -1;
}

}  // namespace

int FrameLength(const uchar* p)
{
    return Lengths().length[LengthKey(p)];
}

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

XingHeader ReadXing(FileBytes& file, qint64 offset)
{
    const Window w{file.read(offset, 64), offset, file.size()};
    return w.has(offset, 4) ? XingIn(w, offset) : XingHeader();
}

qint64 FindFirstFrame(FileBytes& file, qint64 start, const std::stop_token& stop)
{
    // An ID3v2 tag at the head of the file is never audio, whatever its version. The first frame
    // mostly stands right where the search starts: a small first window finds it there without
    // reading a quarter of a megabyte of audio.
    return SearchFrame(file,
                       std::max({start, qint64(0), id3v2::AnyVersionTagLength(file.read(0, id3v2::TagHeaderSize))}),
                       SearchStep, stop);
}

qint64 FindNextFrame(FileBytes& file, qint64 start, const std::stop_token& stop)
{
    return SearchFrame(file, std::max<qint64>(start, 0), SearchChunk, stop);
}

qint64 CountFramesFrom(FileBytes& file, qint64 offset, qint64* end, const std::stop_token& stop)
{
    constexpr qint64 Block = 1024 * 1024;
    const auto& lengths = Lengths().length;
    qint64 count = 0;
    qint64 pos = offset;
    while (pos >= 0 && pos < file.size() && !stop.stop_requested()) {
        // The rest of the last block read first, then a new block.
        const qint64 held = file.heldFrom(pos);
        const Bytes block = file.read(pos, held >= 4 ? held : Block);
        const uchar* data = block.data();
        const qint64 n = qint64(block.size());
        if (n < 4)
            break;  // a header cut off by the end of the file
        qint64 q = 0;
        for (; q + 4 <= n; ++count) {
            const int length = IsAcceptedHeader(data + q) ? lengths[LengthKey(data + q)] : 0;
            if (length <= 0) {
                if (end)
                    *end = pos + q;
                return count;
            }
            q += length;
        }
        pos += q;  // the next header, possibly across the block's end
    }
    if (end)
        *end = pos;
    return count;
}

bool HasFrameCountHeader(FileBytes& file, qint64 offset)
{
    const Window w{file.read(offset, 64), offset, file.size()};
    if (!w.has(offset, 4) || !IsAcceptedHeader(w.at(offset)))
        return false;
    // VBRI stands 32 bytes after the header whatever the channel mode.
    if (w.has(offset + 36, 4) && std::memcmp(w.at(offset + 36), "VBRI", 4) == 0)
        return true;
    const qint64 at = offset + XingDistance(w.at(offset));
    if (!w.has(at, 8))
        return false;
    const uchar* id = w.at(at);
    return (std::memcmp(id, "Xing", 4) == 0 || std::memcmp(id, "Info", 4) == 0) && (id[7] & 1) != 0;
}

qint64 AudioStartOffset(FileBytes& file)
{
    return id3v2::AnyVersionTagLength(file.read(0, id3v2::TagHeaderSize));
}

}  // namespace songdeck::tagengine::mpeg
