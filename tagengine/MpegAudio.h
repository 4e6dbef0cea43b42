#pragma once
// MPEG audio frame headers: the accepted-header test, the numeric decode, the frame length, the
// search for the first frame and the frame count. Offsets here are
// 0-based; the module's operations turn them into the 1-based positions their callers use.
#include "tagengine/FileBytes.h"
#include "tagengine/Id3Records.h"

#include <QtGlobal>
#include <span>
#include <stop_token>

namespace songdeck::tagengine::mpeg {

using Bytes = std::span<const uchar>;

// Byte 2: the rest of the sync, version bits other than 1 (reserved), layer bits other than 0.
constexpr bool IsAcceptedSecondByte(uchar b)
{
    return (b & 0xE0) == 0xE0 && ((b >> 3) & 3) != 1 && ((b >> 1) & 3) != 0;
}
// Byte 3: bitrate index neither 0 (free format) nor 15, sample-rate index not 3.
constexpr bool IsAcceptedThirdByte(uchar b)
{
    return (b >> 4) != 0 && (b >> 4) != 15 && ((b >> 2) & 3) != 3;
}
constexpr bool IsAcceptedHeader(const uchar* p)
{
    return p[0] == 0xFF && IsAcceptedSecondByte(p[1]) && IsAcceptedThirdByte(p[2]);
}

// Frame length in bytes of an accepted header, padding included.
int FrameLength(const uchar* p);

// The numeric decode; Valid is false when the four bytes are not an accepted header.
MpegFrameHeader DecodeHeader(const uchar* p);

// The VBR header of the frame at offset: "Xing" at the distance its version and channel mode
// give, followed by the flags and the frame count. Present only when all 12 bytes are in the file.
struct XingHeader {
    bool Present = false;
    quint8 Flags = 0;  // last byte of the flags field
    quint32 Frames = 0;
};
XingHeader ReadXing(FileBytes& file, qint64 offset);

// Offset of the first accepted frame header at or after start, or -1. The scan never starts
// inside an ID3v2 tag (of any version) at the head of the file. It runs in 4096-byte steps from
// start and starts no step beyond 24 bytes before the end of the file. A candidate counts only
// when the bytes one frame length further on are a header of the same version, layer and sample
// rate, or when there is no room for one there (the end of the file or an ID3v1 trailer), so
// that a lone sync pattern in tag bytes or junk is not taken for audio. A first frame whose VBR
// header states 2^31 frames or more is no frame: the result is -1. A stop requested through
// stop ends the search between two blocks, with -1.
qint64 FindFirstFrame(FileBytes& file, qint64 start, const std::stop_token& stop = {});
// The same search for a walk through the file from run to run of frames, from a start at or
// after the audio start: it reads nothing before start (so the walk keeps the block it holds),
// takes first what the last read holds and reads large windows from the first.
qint64 FindNextFrame(FileBytes& file, qint64 start, const std::stop_token& stop = {});

// Frames counted from the one at offset, each length jumping to the next, until a byte that does
// not begin an accepted header (an ID3v1 trailer, junk) or the end of the file. The file is read
// in large blocks, not frame by frame, the rest of the last block read taken first. end, when
// given, receives where the count stopped: that byte's offset, or the end of the file or beyond
// it (a last frame cut short). A stop requested through stop ends the count between two blocks.
qint64 CountFramesFrom(FileBytes& file, qint64 offset, qint64* end = nullptr, const std::stop_token& stop = {});

// True when the frame at offset states the number of frames of the stream, which decoders take
// the stream's length from: a Xing or Info header with its frame count, or a VBRI header.
bool HasFrameCountHeader(FileBytes& file, qint64 offset);

// Offset just after the stated length of an ID3v2 tag of any version at the start of the file
// (AnyVersionTagLength), 0 without one.
qint64 AudioStartOffset(FileBytes& file);

// Whole seconds and milliseconds of frames of samplesPerFrame at sampleRate, exact (no floating
// point), rounded down.
inline qint64 FramesToSeconds(qint64 frames, int samplesPerFrame, int sampleRate)
{
    return sampleRate > 0 ? frames * samplesPerFrame / sampleRate : 0;
}
inline qint64 FramesToMilliseconds(qint64 frames, int samplesPerFrame, int sampleRate)
{
    return sampleRate > 0 ? frames * samplesPerFrame * 1000 / sampleRate : 0;
}

}  // namespace songdeck::tagengine::mpeg
