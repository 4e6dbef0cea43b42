#pragma once
// Where ripped (or decoded) audio goes: the meeting point of the CD reader and the encoders.
//
// The reader calls a sink from one worker thread, in this order: Begin once, Write for each block,
// then Finish when every block is written, or Abort when the job is cancelled or fails after Begin
// (also after a Begin, Write or Finish that returned false); a sink whose Begin never came is only
// destroyed. The sink is destroyed on that worker too, before the rip's end is reported. A sink
// that writes a file makes that file complete in Finish and leaves nothing half-written behind
// after Abort.
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace songdeck::ripping {

struct SinkFormat {
    int SampleRate = 44100;
    int Channels = 2;
    int BitsPerSample = 16;
    qint64 TotalFrames = 0;  // frames (one sample per channel) that will be written, 0 if unknown
};

class PcmSink {
public:
    virtual ~PcmSink() = default;
    virtual bool Begin(const SinkFormat& format) = 0;
    // Interleaved signed 16-bit samples in the machine's byte order; frames counts samples per
    // channel.
    virtual bool Write(const qint16* samples, qint64 frames) = 0;
    virtual bool Finish() = 0;
    virtual void Abort() = 0;
    // Why the last call failed, for the user.
    virtual QString ErrorText() const = 0;
};

// The output a rip asks for: the ripping component's settings at the moment the track starts.
struct RipTarget {
    int OutputKind = 2;  // 1 WAV, 2 MP3, 3 WMA
    QString OutputFile;
    int Mp3Bitrate = 128;        // kbit/s
    int Mp3MaxVbrBitrate = 320;  // kbit/s
    bool Mp3Vbr = false;
    int Mp3VbrQuality = 0;  // 0 best .. 8 smallest
    int WavSampleRate = 44100;
    int WavBits = 16;
    int WavChannels = 2;
    bool WavFlag = true;
    int WmaCodecIndex = 0;
    int WmaFormatIndex = 0;
};

// Makes the sink for a target; null when this kind of output cannot be written (error says why).
using PcmSinkFactory = std::function<std::unique_ptr<PcmSink>(const RipTarget& target, QString* error)>;

}  // namespace songdeck::ripping
