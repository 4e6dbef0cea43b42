/*
 * Turns a RipTarget into encoder settings and into a PcmSink that passes the reader's PCM to an
 * AudioEncoder. MakeEncoderSink first checks the output kind and the file name, and returns null
 * with a reason when either cannot be used. Otherwise the sink opens the encoder in Begin. Write
 * hands blocks over in slices that the encoder's int count can hold. Finish, Abort and the error
 * text go straight to the encoder.
 */
#include "ripping/EncoderSink.h"

#include <algorithm>

namespace songdeck::ripping {

namespace {

class EncoderSink final : public PcmSink {
public:
    EncoderSink(const EncoderSettings& settings, const QString& target)
        : encoder_(AudioEncoder::Create(settings)), target_(target)
    {
    }

    bool Begin(const SinkFormat& format) override
    {
        // Kept because Write must move the sample pointer by whole frames; it stays 2 until Begin
        // sets it.
        channels_ = format.Channels;
        // The encoder is always opened for interleaved signed 16-bit input, the layout Write
        // receives; the format's BitsPerSample is not passed on.
        return encoder_->Open(target_, {format.SampleRate, format.Channels, SampleFormat::S16});
    }
    bool Write(const qint16* samples, qint64 frames) override
    {
        // The reader hands over blocks of about a second; an encoder call takes an int count.
        constexpr qint64 MaxFrames = 1 << 20;
        // For 2,500,000 frames this makes calls of 1,048,576, 1,048,576 and 402,848 frames, each
        // starting done * channels_ samples in; zero frames make no call and return true.
        for (qint64 done = 0; done < frames; done += MaxFrames) {
            const int n = int(std::min(MaxFrames, frames - done));
            // The first slice that fails ends the write; the slices before it are already with the
            // encoder.
            if (!encoder_->WriteInterleaved(samples + done * channels_, n))
                return false;
        }
        return true;
    }
    bool Finish() override { return encoder_->Finish(); }
    void Abort() override { encoder_->Abandon(); }
    QString ErrorText() const override { return encoder_->ErrorText(); }

private:
    std::unique_ptr<AudioEncoder> encoder_;
    QString target_;
    int channels_ = 2;
};

}  // namespace

EncoderSettings EncoderSettingsFor(const RipTarget& t)
{
    EncoderSettings s;
    // The int is cast without a check; MakeEncoderSink turns away unknown kinds before it calls
    // this.
    s.kind = OutputKind(t.OutputKind);
    s.mp3BitrateKbps = t.Mp3Bitrate;
    s.mp3Vbr = t.Mp3Vbr;
    s.mp3VbrQuality = t.Mp3VbrQuality;
    s.mp3MaxVbrBitrateKbps = t.Mp3MaxVbrBitrate;
    s.wavSampleRate = t.WavSampleRate;
    s.wavBits = t.WavBits;
    s.wavChannels = t.WavChannels;
    s.wmaCodecIndex = t.WmaCodecIndex;
    s.wmaFormatIndex = t.WmaFormatIndex;
    return s;
}

std::unique_ptr<PcmSink> MakeEncoderSink(const RipTarget& target, QString* error)
{
    auto refuse = [error](const QString& why) -> std::unique_ptr<PcmSink> {
        if (error)
            *error = why;
        return nullptr;
    };
    switch (target.OutputKind) {
    case int(OutputKind::Mp3):
    case int(OutputKind::Wav):
        break;
    case int(OutputKind::Wma):
        // WMA passes only when the FFmpeg build in use offers a WMA encoder.
        if (!WmaEncoderAvailable())
            return refuse(QStringLiteral("WMA files cannot be written here: FFmpeg has no WMA encoder."));
        break;
    default:
        return refuse(QStringLiteral("There is no audio file kind %1.").arg(target.OutputKind));
    }
    // Checked after the kind, so an unknown kind reports its own reason even with no file named.
    if (target.OutputFile.isEmpty())
        return refuse(QStringLiteral("No file was named for the ripped track."));
    return std::make_unique<EncoderSink>(EncoderSettingsFor(target), target.OutputFile);
}

}  // namespace songdeck::ripping
