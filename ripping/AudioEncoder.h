#pragma once
// The audio encoders that the converter and the CD ripper share: an encoder takes blocks of PCM
// samples and writes one file of its kind, MP3 through LAME, WAV as plain PCM, WMA as wmav2 in
// an ASF file (both through FFmpeg). It converts the samples it is given to what the file needs
// (sample rate, channels, sample format) on the way.
//
// The file is written under a hidden temporary name beside the target and renamed over the
// target only once it is complete: the target's name never holds a half-written file, and an
// existing file of that name stays as it was until the new one replaces it. A file that is not
// finished (an error, a stop, an encoder dropped before Finish) is removed.
//
//     auto encoder = AudioEncoder::Create(settings);
//     if (!encoder->Open(target, {44100, 2, SampleFormat::S16}))  // CD audio
//         report(encoder->ErrorText());
//     while (...) encoder->WriteInterleaved(block, frames);
//     if (!encoder->Finish()) report(encoder->ErrorText());
//
// An encoder is used from one thread at a time; different encoders may run in parallel.
#include "common/TagOptions.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace songdeck::ripping {

// The file kinds as the ripping and converting components are told them.
enum class OutputKind { Wav = 1, Mp3 = 2, Wma = 3 };

// The layouts of samples an encoder accepts (those FFmpeg's decoders deliver).
enum class SampleFormat {
    U8,
    S16,
    S32,
    Float,
    Double,  // interleaved
    U8Planar,
    S16Planar,
    S32Planar,
    FloatPlanar,
    DoublePlanar  // one plane per channel
};

struct PcmFormat {
    int sampleRate = 44100;
    int channels = 2;
    SampleFormat format = SampleFormat::S16;
};

// What to write. Only the members of the chosen kind are read.
struct EncoderSettings {
    OutputKind kind = OutputKind::Mp3;
    int mp3BitrateKbps = 128;  // constant bitrate, used when mp3Vbr is off
    bool mp3Vbr = true;
    int mp3VbrQuality = 0;           // 0 the best .. 9 the smallest
    int mp3MaxVbrBitrateKbps = 128;  // the highest bitrate a VBR frame may take
    int wavSampleRate = 44100;
    int wavBits = 16;       // 8 or 16
    int wavChannels = 2;    // 1 or 2
    int wmaCodecIndex = 0;  // positions in ListWmaCodecs() and ListWmaFormats()
    int wmaFormatIndex = 0;
};

// Text tags for the file; empty texts are left out. An MP3 file gets an ID3v2.3 tag written by
// the tag engine (with the frame count and length of the new audio, as the tag options allow),
// a WAV file an INFO list, a WMA file its ASF descriptions.
struct AudioTags {
    QString Album, Artist, Comment, Genre, Year, Title, Track;
    TagOptionArray Options = FactoryTagOptions;  // which ID3v2.3 frames an MP3 tag carries

    bool IsEmpty() const;
};

// The WMA encoders installed, in the order of the Options dialog's codec list, and the formats
// (bitrate, sample rate, channels) offered for each. Empty when FFmpeg has no WMA encoder.
QStringList ListWmaCodecs();
QStringList ListWmaFormats(int codecIndex);
// True when a WMA file can be written: FFmpeg has the wmav2 encoder and the ASF writer.
bool WmaEncoderAvailable();

class AudioEncoder {
public:
    static std::unique_ptr<AudioEncoder> Create(const EncoderSettings& settings);
    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    // Starts the file for samples of the given format. False (with ErrorText) when the target's
    // folder cannot take the temporary file or the encoder refuses the settings.
    bool Open(const QString& target, const PcmFormat& input, const AudioTags& tags = {});
    // Encodes frames samples per channel: data holds one pointer per plane (one for
    // interleaved samples).
    bool Write(const uint8_t* const* data, int frames);
    bool WriteInterleaved(const void* data, int frames);
    // Flushes the encoder, completes the file (and its tag) and renames it over the target.
    bool Finish();
    // Drops the unfinished file; the target stays as it was.
    void Abandon();

    QString ErrorText() const { return error_; }
    const QString& Target() const { return target_; }

    // The back end that writes the file of one kind, fed in the sample layout it asks for.
    class Backend;

private:
    AudioEncoder(std::unique_ptr<Backend> backend, OutputKind kind);

    bool fail(const QString& text);
    bool convertAndEncode(const uint8_t* const* data, int frames);
    bool writeMp3Tag(QString& finished, QString& why);
    void removeTemporaryFiles();

    std::unique_ptr<Backend> backend_;
    OutputKind kind_;
    QString target_;
    QString temp_;        // the file being written
    QString taggedTemp_;  // MP3: the same audio behind its tag
    AudioTags tags_;
    struct Resampler;
    std::unique_ptr<Resampler> resampler_;
    QString error_;
    bool open_ = false;
};

}  // namespace songdeck::ripping
