/*
 * Writes PCM audio into MP3, WAV or WMA files. Create picks a back end from the settings:
 * LameBackend for MP3, and FfmpegBackend with a PCM or WMA codec for the others. Open reserves a
 * temporary file beside the target and opens the back end on it; when the back end asks for a
 * different rate, channel count or sample format, a Resampler is placed between the caller and the
 * back end. Write and WriteInterleaved pass samples through that path. Finish flushes the
 * resampler and the back end, adds the ID3 tag for a tagged MP3, and renames the result onto the
 * target. Any failure goes through fail, which records the message and abandons the job together
 * with its temporary files.
 */
#include "ripping/AudioEncoder.h"

#include "platform/Helpers.h"
#include "platform/TemporaryFiles.h"
#include "ripping/FfmpegSupport.h"
#include "tagengine/Id3Module.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}
#include <lame/lame.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace songdeck::ripping {
namespace {

// ---- WMA codecs and formats -----------------------------------------------------------------

// The WMA encoders we offer, best first.
constexpr const char* WmaEncoderNames[] = {"wmav2", "wmav1"};

// kbps is the bit rate in kbit/s, sampleRate is in Hz and channels is 1 or 2. In ListWmaFormats,
// 22050 Hz shows as 22 kHz because the division is an integer one.
struct WmaFormat {
    int kbps;
    int sampleRate;
    int channels;
};
// The formats offered for each WMA codec; the first is the default.
constexpr WmaFormat WmaFormats[] = {
    {128, 44100, 2}, {192, 44100, 2}, {160, 44100, 2}, {96, 44100, 2}, {64, 44100, 2}, {48, 44100, 1}, {32, 22050, 1},
};

// Lists the encoders from WmaEncoderNames that FFmpeg has, in that order. It is empty when there
// is no ASF muxer, so no encoder is offered that could not be written. wmaCodecIndex indexes this
// list.
QList<const AVCodec*> WmaEncoders()
{
    QList<const AVCodec*> found;
    if (!av_guess_format("asf", nullptr, nullptr))
        return found;
    for (const char* name : WmaEncoderNames) {
        if (const AVCodec* codec = avcodec_find_encoder_by_name(name))
            found.append(codec);
    }
    return found;
}

// ---- file helpers --------------------------------------------------------------------------------

// Forces a file (or a folder's entries) to disk.
bool SyncToDisk(const QString& path, int extraFlags = 0)
{
    // O_CLOEXEC keeps the descriptor out of child processes. Finish passes O_DIRECTORY to open the
    // target's folder, whose fsync makes the rename itself reach the disk.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | extraFlags);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // The descriptor is closed even when fsync failed. The result is false if either call failed.
    return ::close(fd) == 0 && synced;
}

}  // namespace

bool AudioTags::IsEmpty() const
{
    // Only the seven text fields count; Options does not.
    return Album.isEmpty() && Artist.isEmpty() && Comment.isEmpty() && Genre.isEmpty() && Year.isEmpty()
           && Title.isEmpty() && Track.isEmpty();
}

QStringList ListWmaCodecs()
{
    QStringList names;
    for (const AVCodec* codec : WmaEncoders())
        names.append(QString::fromUtf8(codec->long_name ? codec->long_name : codec->name));
    return names;
}

QStringList ListWmaFormats(int codecIndex)
{
    QStringList formats;
    // Every codec gets the same format list. The index is only checked against the installed
    // encoders, so a codec index out of range gives an empty list.
    if (codecIndex < 0 || codecIndex >= WmaEncoders().size())
        return formats;
    for (const WmaFormat& f : WmaFormats) {
        formats.append(QStringLiteral("%1 kbps, %2 kHz, %3")
                           .arg(f.kbps)
                           .arg(f.sampleRate / 1000)
                           .arg(f.channels == 1 ? QStringLiteral("mono") : QStringLiteral("stereo")));
    }
    return formats;
}

bool WmaEncoderAvailable()
{
    // Only wmav2 is checked here, together with the ASF muxer.
    return avcodec_find_encoder(AV_CODEC_ID_WMAV2) && av_guess_format("asf", nullptr, nullptr);
}

// ---- back ends ------------------------------------------------------------------------------------

class AudioEncoder::Backend {
public:
    virtual ~Backend() = default;
    // Opens the file at path for samples of format input and sets wanted to the layout that
    // encode() takes.
    virtual bool open(const QString& path, const PcmFormat& input, const AudioTags& tags, PcmFormat& wanted,
                      QString& error) = 0;
    // data holds one pointer per plane for planar formats and a single pointer for interleaved
    // ones. frames counts samples per channel.
    virtual bool encode(const uint8_t* const* data, int frames, QString& error) = 0;
    // Flushes the encoder, writes the file's end and closes it.
    virtual bool finish(QString& error) = 0;
    // Releases everything; the file is closed (not removed).
    virtual void close() = 0;
};

namespace {

// MP3 through LAME: constant or variable bitrate with the LAME/Xing header that players use
// for the length and seeking. The tag is written afterwards by the tag engine.
class LameBackend final : public AudioEncoder::Backend {
public:
    explicit LameBackend(const EncoderSettings& settings) : s_(settings) {}
    ~LameBackend() override { close(); }

    bool open(const QString& path, const PcmFormat& input, const AudioTags&, PcmFormat& wanted, QString& error) override
    {
        // LAME takes one or two channels. wanted.channels follows channels_, so a source with more
        // channels gets a resampler that mixes it down.
        channels_ = std::clamp(input.channels, 1, 2);
        gfp_ = lame_init();
        if (!gfp_) {
            error = QStringLiteral("The MP3 encoder cannot be started.");
            return false;
        }
        lame_set_num_channels(gfp_, channels_);
        lame_set_in_samplerate(gfp_, input.sampleRate);
        // LAME writes no ID3 tag itself, because writeMp3Tag writes the tag later.
        lame_set_write_id3tag_automatic(gfp_, 0);
        // LAME reserves a header frame at the start of the file, which finish fills in.
        lame_set_bWriteVbrTag(gfp_, 1);
        if (s_.mp3Vbr) {
            lame_set_VBR(gfp_, vbr_default);
            // The VBR quality runs from 0, the best, to 9.
            lame_set_VBR_q(gfp_, std::clamp(s_.mp3VbrQuality, 0, 9));
            lame_set_VBR_max_bitrate_kbps(gfp_, s_.mp3MaxVbrBitrateKbps);
        } else {
            lame_set_VBR(gfp_, vbr_off);
            lame_set_brate(gfp_, s_.mp3BitrateKbps);
        }
        // lame_init_params checks the sample rate against the bit rate. A combination LAME refuses
        // is reported with both values.
        if (lame_init_params(gfp_) < 0) {
            error = QStringLiteral("The MP3 encoder does not accept %1 Hz with %2.")
                        .arg(input.sampleRate)
                        .arg(s_.mp3Vbr ? QStringLiteral("a maximum of %1 kbit/s").arg(s_.mp3MaxVbrBitrateKbps)
                                       : QStringLiteral("%1 kbit/s").arg(s_.mp3BitrateKbps));
            return false;
        }
        file_.setFileName(path);
        // The file is truncated in case the reserved temporary already holds bytes. Unbuffered
        // sends each write to the system at once.
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            error = file_.errorString();
            return false;
        }
        // LAME is fed float planar samples at the input rate. For a source of one or two channels
        // the resampler therefore only changes the sample format.
        wanted = {input.sampleRate, channels_, SampleFormat::FloatPlanar};
        return true;
    }

    bool encode(const uint8_t* const* data, int frames, QString& error) override
    {
        // The output buffer is sized before each call, because LAME's bound for one call depends
        // on the number of frames.
        reserve(frames);
        const auto* left = reinterpret_cast<const float*>(data[0]);
        // For mono the left plane doubles as the right one, so LAME always gets two valid
        // pointers.
        const auto* right = channels_ == 2 ? reinterpret_cast<const float*>(data[1]) : left;
        const int n = lame_encode_buffer_ieee_float(gfp_, left, right, frames, buffer_.data(), int(buffer_.size()));
        return put(n, error);
    }

    bool finish(QString& error) override
    {
        // reserve(0) still guarantees the 7200 bytes the flush and the header frame need.
        reserve(0);
        if (!put(lame_encode_flush(gfp_, buffer_.data(), int(buffer_.size())), error))
            return false;
        // The header frame LAME left empty at the start now gets the counts and the seek table.
        const size_t header = lame_get_lametag_frame(gfp_, buffer_.data(), buffer_.size());
        // A size of 0 means there is no header frame. A size larger than the buffer means it did
        // not fit, and the placeholder stays as it is.
        if (header > 0 && header <= buffer_.size()) {
            // Seeking to 0 overwrites the placeholder frame LAME wrote first.
            if (!file_.seek(0) || !writeAll(buffer_.data(), qint64(header))) {
                error = file_.errorString();
                return false;
            }
        }
        if (!file_.flush()) {
            error = file_.errorString();
            return false;
        }
        // The file is closed here, so the later close() only releases LAME.
        file_.close();
        return true;
    }

    void close() override
    {
        // close runs from finish's caller, from Abandon and from the destructor. Nulling gfp_
        // makes a second call harmless.
        if (gfp_) {
            lame_close(gfp_);
            gfp_ = nullptr;
        }
        file_.close();
    }

private:
    void reserve(int frames)
    {
        // LAME's own bound for one call's output; 7200 bytes also hold the flush and the header.
        const size_t need = size_t(1.25 * frames) + 7200;
        if (buffer_.size() < need)
            buffer_.resize(need);
    }

    // Every byte or false: a write cut short (a full disk) is followed by the one that fails, so
    // the file holds the system's reason.
    bool writeAll(const unsigned char* data, qint64 size)
    {
        for (qint64 done = 0; done < size;) {
            const qint64 n = file_.write(reinterpret_cast<const char*>(data) + done, size - done);
            // A zero-byte write ends the loop rather than repeating forever.
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    bool put(int bytes, QString& error)
    {
        // A negative count is a LAME error. Zero only means LAME is still holding the input back.
        if (bytes < 0) {
            // LAME's own codes: the buffer, memory, its set-up, its psychoacoustic model.
            const char* why = bytes == -1   ? "its output buffer was too small"
                              : bytes == -2 ? "it ran out of memory"
                              : bytes == -3 ? "it was not set up"
                              : bytes == -4 ? "its psychoacoustic model failed"
                                            : "an unknown error";
            error = QStringLiteral("The MP3 encoder failed: %1 (code %2).").arg(QLatin1String(why)).arg(bytes);
            return false;
        }
        if (bytes > 0 && !writeAll(buffer_.data(), bytes)) {
            error = file_.errorString();
            return false;
        }
        return true;
    }

    EncoderSettings s_;
    lame_t gfp_ = nullptr;
    // After open this is 1 or 2.
    int channels_ = 2;
    QFile file_;
    // The buffer only grows, and it is reused across calls.
    std::vector<unsigned char> buffer_;
};

// WAV (PCM) and WMA (wmav2 in ASF) through FFmpeg's encoders and file writers.
class FfmpegBackend final : public AudioEncoder::Backend {
public:
    // The names are kept as pointers, not copied. Create passes string literals or an AVCodec's
    // name. bitRate is 0 for PCM, whose rate follows from the format.
    FfmpegBackend(const char* codec, const char* muxer, int sampleRate, int channels, int bitRate)
        : codecName_(codec), muxer_(muxer), sampleRate_(sampleRate), channels_(channels), bitRate_(bitRate)
    {
    }
    ~FfmpegBackend() override { close(); }

    bool open(const QString& path, const PcmFormat&, const AudioTags& tags, PcmFormat& wanted, QString& error) override
    {
        const AVCodec* codec = avcodec_find_encoder_by_name(codecName_);
        // An encoder that lists no sample formats is refused. The first format it lists is taken
        // below.
        if (!codec || !codec->sample_fmts) {
            error = QStringLiteral("The %1 encoder is not installed.").arg(QLatin1String(codecName_));
            return false;
        }
        int ret = avformat_alloc_output_context2(&format_, nullptr, muxer_, nullptr);
        if (ret < 0 || !format_)
            return failed(ret, error);
        context_ = avcodec_alloc_context3(codec);
        if (!context_)
            return failed(AVERROR(ENOMEM), error);
        context_->sample_fmt = codec->sample_fmts[0];
        context_->sample_rate = sampleRate_;
        // The default layout for a channel count: 1 gives mono, 2 gives stereo.
        av_channel_layout_default(&context_->ch_layout, channels_);
        context_->bit_rate = bitRate_;
        // With a time base of 1/sampleRate, timestamps count samples; sendChunk relies on this
        // when it advances pts_.
        context_->time_base = AVRational{1, sampleRate_};
        // Muxers that want the codec's set-up data in the container header get it as global header
        // data.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER)
            context_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((ret = avcodec_open2(context_, codec, nullptr)) < 0)
            return failed(ret, error);
        stream_ = avformat_new_stream(format_, nullptr);
        if (!stream_)
            return failed(AVERROR(ENOMEM), error);
        if ((ret = avcodec_parameters_from_context(stream_->codecpar, context_)) < 0)
            return failed(ret, error);
        // This is only a request: writing the header may change the stream's time base, which is
        // why drain rescales every packet.
        stream_->time_base = context_->time_base;
        const std::pair<const char*, const QString*> texts[] = {
            {"title", &tags.Title}, {"artist", &tags.Artist}, {"album", &tags.Album},    {"genre", &tags.Genre},
            {"date", &tags.Year},   {"track", &tags.Track},   {"comment", &tags.Comment}};
        // Only non-empty tag fields become container metadata.
        for (const auto& [key, text] : texts) {
            if (!text->isEmpty())
                av_dict_set(&format_->metadata, key, text->toUtf8().constData(), 0);
        }
        if ((ret = avio_open(&format_->pb, ffmpeg::FileUrl(path).constData(), AVIO_FLAG_WRITE)) < 0)
            return failed(ret, error);
        if ((ret = avformat_write_header(format_, nullptr)) < 0)
            return failed(ret, error);

        // The FIFO starts with room for 4096 samples and grows when writes need more.
        fifo_ = av_audio_fifo_alloc(context_->sample_fmt, channels_, 4096);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!fifo_ || !frame_ || !packet_)
            return failed(AVERROR(ENOMEM), error);
        // A fixed-size encoder takes exactly frame_size samples per frame. Others, such as PCM,
        // get chunks of 4096.
        fixedFrameSize_ = context_->frame_size > 0 && !(codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
        // Padding is needed only when a fixed-size encoder also refuses a short final frame.
        padLastFrame_ = fixedFrameSize_ && !(codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
        chunk_ = fixedFrameSize_ ? context_->frame_size : 4096;
        wanted.sampleRate = sampleRate_;
        wanted.channels = channels_;
        // This check comes after the header is written. On failure, Abandon's close releases
        // everything and the temporary file is removed.
        if (!ffmpeg::FromAv(context_->sample_fmt, wanted.format)) {
            error = QStringLiteral("The %1 encoder takes no sample format we can give.").arg(QLatin1String(codecName_));
            return false;
        }
        return true;
    }

    bool encode(const uint8_t* const* data, int frames, QString& error) override
    {
        // FFmpeg only reads the planes; its signature is not const.
        if (av_audio_fifo_write(fifo_, reinterpret_cast<void**>(const_cast<uint8_t**>(data)), frames) < frames)
            return failed(AVERROR(ENOMEM), error);
        // Only whole chunks leave here. With chunk_ 1024 and 2500 samples queued, two frames go
        // out and 452 samples wait for the next call or for finish.
        while (av_audio_fifo_size(fifo_) >= chunk_) {
            if (!sendChunk(chunk_, error))
                return false;
        }
        return true;
    }

    bool finish(QString& error) override
    {
        // The remainder is shorter than chunk_; sendChunk pads it when the encoder needs a whole
        // frame.
        const int rest = av_audio_fifo_size(fifo_);
        if (rest > 0 && !sendChunk(rest, error))
            return false;
        // A null frame starts the encoder's flush. AVERROR_EOF means it was already flushing.
        int ret = avcodec_send_frame(context_, nullptr);
        if (ret < 0 && ret != AVERROR_EOF)
            return failed(ret, error);
        if (!drain(error))
            return false;
        if ((ret = av_write_trailer(format_)) < 0)
            return failed(ret, error);
        // Closing the output reports the last write error, and it leaves pb null for close().
        if ((ret = avio_closep(&format_->pb)) < 0)
            return failed(ret, error);
        return true;
    }

    void close() override
    {
        // After a successful finish pb is already null. After a failure the file is closed here,
        // and AudioEncoder removes it.
        if (format_ && format_->pb)
            avio_closep(&format_->pb);
        // Freeing the format context also frees its streams. Both free calls accept null.
        avformat_free_context(format_);
        format_ = nullptr;
        avcodec_free_context(&context_);
        if (fifo_) {
            av_audio_fifo_free(fifo_);
            fifo_ = nullptr;
        }
        av_frame_free(&frame_);
        av_packet_free(&packet_);
    }

private:
    static bool failed(int code, QString& error)
    {
        error = ffmpeg::ErrorText(code);
        return false;
    }

    // Moves n samples from the FIFO into one frame (padded with silence where the encoder needs
    // whole frames) and encodes it.
    bool sendChunk(int n, QString& error)
    {
        av_frame_unref(frame_);
        // With padding, the frame is always chunk_ long. For n = 452 and chunk_ = 1024, the last
        // 572 samples are silence.
        const int size = padLastFrame_ ? chunk_ : n;
        frame_->nb_samples = size;
        frame_->format = context_->sample_fmt;
        frame_->sample_rate = sampleRate_;
        int ret = av_channel_layout_copy(&frame_->ch_layout, &context_->ch_layout);
        // If the layout copy fails, ret keeps its error code; otherwise ret is replaced by
        // av_frame_get_buffer's result.
        if (ret < 0 || (ret = av_frame_get_buffer(frame_, 0)) < 0)
            return failed(ret, error);
        // Reading fewer than n samples would mean the FIFO lost samples it had counted, so it is
        // reported as an internal error.
        if (av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame_->extended_data), n) < n)
            return failed(AVERROR_BUG, error);
        if (size > n)
            av_samples_set_silence(frame_->extended_data, n, size - n, channels_, context_->sample_fmt);
        frame_->pts = pts_;
        // The padding counts toward the timestamps, so the next frame starts after the silence.
        pts_ += size;
        if ((ret = avcodec_send_frame(context_, frame_)) < 0)
            return failed(ret, error);
        // Packets are taken out after every frame, so the encoder never holds more than one
        // frame's output.
        return drain(error);
    }

    bool drain(QString& error)
    {
        for (;;) {
            int ret = avcodec_receive_packet(context_, packet_);
            // EAGAIN means the encoder needs more input. AVERROR_EOF means it is fully flushed
            // after finish's null frame.
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
                return true;
            if (ret < 0)
                return failed(ret, error);
            av_packet_rescale_ts(packet_, context_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            ret = av_write_frame(format_, packet_);
            // av_write_frame leaves the packet with the caller, so it is released here before the
            // next receive.
            av_packet_unref(packet_);
            if (ret < 0)
                return failed(ret, error);
        }
    }

    const char* codecName_;
    const char* muxer_;
    int sampleRate_;
    int channels_;
    int bitRate_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* context_ = nullptr;
    AVStream* stream_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    bool fixedFrameSize_ = false;
    bool padLastFrame_ = false;
    // chunk_ is the number of samples per frame, and pts_ is the next frame's timestamp in
    // samples.
    int chunk_ = 4096;
    int64_t pts_ = 0;
};

}  // namespace

// ---- sample conversion ----------------------------------------------------------------------------

// Converts the caller's samples into the layout the back end takes: sample rate, channels and
// sample format, through libswresample.
struct AudioEncoder::Resampler {
    // buffer holds capacity samples per channel for outChannels, with all planes in one allocation
    // at buffer[0].
    SwrContext* swr = nullptr;
    AVSampleFormat outFormat = AV_SAMPLE_FMT_NONE;
    int outChannels = 0;
    int outRate = 0;
    int inRate = 0;
    uint8_t** buffer = nullptr;
    int capacity = 0;

    ~Resampler()
    {
        swr_free(&swr);
        freeBuffer();
    }

    // buffer[0] owns the sample memory and buffer owns the pointer array, so they are freed in
    // that order.
    void freeBuffer()
    {
        if (buffer) {
            av_freep(&buffer[0]);
            av_freep(&buffer);
        }
        capacity = 0;
    }

    bool init(const PcmFormat& in, const PcmFormat& out, QString& error)
    {
        AVChannelLayout inLayout, outLayout;
        // Only channel counts are known, so default layouts stand for both sides. Six channels
        // into two are mixed down by libswresample.
        av_channel_layout_default(&inLayout, in.channels);
        av_channel_layout_default(&outLayout, out.channels);
        outFormat = ffmpeg::ToAv(out.format);
        outChannels = out.channels;
        outRate = out.sampleRate;
        inRate = in.sampleRate;
        int ret = swr_alloc_set_opts2(&swr, &outLayout, outFormat, out.sampleRate, &inLayout, ffmpeg::ToAv(in.format),
                                      in.sampleRate, 0, nullptr);
        // swr_alloc_set_opts2 copies the layouts, so they can be released at once.
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        if (ret >= 0)
            ret = swr_init(swr);
        if (ret < 0) {
            error = QStringLiteral("The samples cannot be converted: %1").arg(ffmpeg::ErrorText(ret));
            return false;
        }
        return true;
    }

    // Converts frames samples (none to flush what the resampler holds back); the result lies
    // in buffer. Negative on failure.
    int convert(const uint8_t* const* data, int frames)
    {
        // The bound covers the new frames plus what the resampler holds back. Going from 44100 to
        // 22050 Hz, 4410 input frames give room for about 2205 or slightly more.
        const int room = swr_get_out_samples(swr, frames);
        if (room < 0)
            return room;
        // The buffer only grows. A smaller conversion reuses it.
        if (room > capacity) {
            freeBuffer();
            int linesize = 0;
            const int ret = av_samples_alloc_array_and_samples(&buffer, &linesize, outChannels, room, outFormat, 0);
            if (ret < 0)
                return ret;
            capacity = room;
        }
        // The result is the number of frames written per channel. A null data pointer with 0
        // frames drains the held-back samples.
        return swr_convert(swr, buffer, capacity, const_cast<const uint8_t**>(data), frames);
    }
};

// ---- the encoder ----------------------------------------------------------------------------------

std::unique_ptr<AudioEncoder> AudioEncoder::Create(const EncoderSettings& settings)
{
    std::unique_ptr<Backend> backend;
    switch (settings.kind) {
    case OutputKind::Mp3:
        backend = std::make_unique<LameBackend>(settings);
        break;
    case OutputKind::Wav:
        // wavBits of 8 gives unsigned 8-bit samples, and any other value gives signed 16-bit
        // little-endian. A rate of 0 or less becomes 44100 Hz, and the channel count is clamped to
        // 1 or 2.
        backend = std::make_unique<FfmpegBackend>(settings.wavBits == 8 ? "pcm_u8" : "pcm_s16le", "wav",
                                                  settings.wavSampleRate > 0 ? settings.wavSampleRate : 44100,
                                                  std::clamp(settings.wavChannels, 1, 2), 0);
        break;
    case OutputKind::Wma: {
        const QList<const AVCodec*> codecs = WmaEncoders();
        // A codec index out of range falls back to 0. A format index out of range falls back to
        // the first format, 128 kbps, 44.1 kHz stereo.
        const int codec =
            settings.wmaCodecIndex >= 0 && settings.wmaCodecIndex < codecs.size() ? settings.wmaCodecIndex : 0;
        const int count = int(std::size(WmaFormats));
        const WmaFormat f =
            WmaFormats[settings.wmaFormatIndex >= 0 && settings.wmaFormatIndex < count ? settings.wmaFormatIndex : 0];
        // When no WMA encoder was found, wmav2 is still named, so open reports that the encoder is
        // not installed.
        backend = std::make_unique<FfmpegBackend>(codecs.isEmpty() ? WmaEncoderNames[0] : codecs[codec]->name, "asf",
                                                  f.sampleRate, f.channels, f.kbps * 1000);
        break;
    }
    }
    return std::unique_ptr<AudioEncoder>(new AudioEncoder(std::move(backend), settings.kind));
}

AudioEncoder::AudioEncoder(std::unique_ptr<Backend> backend, OutputKind kind)
    : backend_(std::move(backend)), kind_(kind)
{
}

AudioEncoder::~AudioEncoder()
{
    // Destroying an unfinished encoder removes its temporary files.
    Abandon();
}

bool AudioEncoder::fail(const QString& text)
{
    // Abandon does not touch error_, so the message survives for the caller.
    error_ = text;
    Abandon();
    return false;
}

void AudioEncoder::removeTemporaryFiles()
{
    // Both temporary paths are removed and cleared. Empty ones are skipped.
    for (QString* path : {&temp_, &taggedTemp_}) {
        if (!path->isEmpty())
            QFile::remove(*path);
        path->clear();
    }
}

void AudioEncoder::Abandon()
{
    // close only releases the back end. The half-written file goes with removeTemporaryFiles.
    if (backend_)
        backend_->close();
    resampler_.reset();
    removeTemporaryFiles();
    open_ = false;
}

bool AudioEncoder::Open(const QString& target, const PcmFormat& input, const AudioTags& tags)
{
    // Opening again abandons any job still in progress.
    Abandon();
    error_.clear();
    const QFileInfo info(target);
    target_ = info.absoluteFilePath();
    tags_ = tags;
    if (input.sampleRate <= 0 || input.channels <= 0)
        return fail(QStringLiteral("The source gives no audio samples (%1 Hz, %2 channels).")
                        .arg(input.sampleRate)
                        .arg(input.channels));
    QString why;
    // The temporary file lies beside the target, so the rename in Finish stays on one file system.
    temp_ = platform::ReserveTemporaryBeside(target_, &why);
    if (temp_.isEmpty())
        return fail(why);
    PcmFormat wanted;
    if (!backend_->open(temp_, input, tags_, wanted, why))
        return fail(QStringLiteral("The file %1 cannot be started: %2").arg(target_, why));
    // The resampler is used only when the rate, channels or format differ. For example, 44100 Hz
    // stereo 16-bit input to MP3 needs it just to turn the samples into float planar.
    if (wanted.sampleRate != input.sampleRate || wanted.channels != input.channels || wanted.format != input.format) {
        resampler_ = std::make_unique<Resampler>();
        if (!resampler_->init(input, wanted, why))
            return fail(why);
    }
    open_ = true;
    return true;
}

bool AudioEncoder::convertAndEncode(const uint8_t* const* data, int frames)
{
    QString why;
    if (!resampler_) {
        // An empty block is skipped rather than sent to the back end.
        if (frames > 0 && !backend_->encode(data, frames, why))
            return fail(QStringLiteral("Writing %1 failed: %2").arg(target_, why));
        return true;
    }
    const int converted = resampler_->convert(data, frames);
    if (converted < 0)
        return fail(QStringLiteral("The samples cannot be converted: %1").arg(ffmpeg::ErrorText(converted)));
    // The resampler may return no frames yet while it holds samples back.
    if (converted > 0 && !backend_->encode(resampler_->buffer, converted, why))
        return fail(QStringLiteral("Writing %1 failed: %2").arg(target_, why));
    return true;
}

bool AudioEncoder::Write(const uint8_t* const* data, int frames)
{
    // Writing after a failure or before Open returns false. The reason stays in error_.
    if (!open_)
        return false;
    if (frames <= 0)
        return true;
    return convertAndEncode(data, frames);
}

bool AudioEncoder::WriteInterleaved(const void* data, int frames)
{
    // Interleaved samples form one plane, so the address of a single pointer serves as the plane
    // array.
    const auto* plane = static_cast<const uint8_t*>(data);
    return Write(&plane, frames);
}

bool AudioEncoder::writeMp3Tag(QString& finished, QString& why)
{
    // The tag engine writes a new file instead of changing temp_ in place, so a second temporary
    // file is reserved.
    taggedTemp_ = platform::ReserveTemporaryBeside(target_, &why);
    if (taggedTemp_.isEmpty())
        return false;
    // An engine of our own: the program's shared tag record belongs to the windows, and this
    // may run on a worker thread.
    const QString noScratchFolder;
    tagengine::Id3Module engine(noScratchFolder, tags_.Options);
    tagengine::Tag2Record& t = engine.Tag2Info;
    t.Artist = tags_.Artist;
    t.Album = tags_.Album;
    t.Track = tags_.Track;
    t.Title = tags_.Title;
    t.Year = tags_.Year;
    t.Genre = tags_.Genre;
    t.Comment = tags_.Comment;
    // The length is measured on the untagged file. The counts go into the tag only when frames
    // were found.
    const tagengine::AudioLength audio = engine.MeasureAudio(temp_);
    if (audio.Frames > 0) {
        t.Frames = QString::number(audio.Frames);
        t.Milliseconds = QString::number(audio.Milliseconds);
        t.Time = tagengine::Id3Module::FormatMilliseconds(audio.Milliseconds);
    }
    if (!engine.RewriteTagV2KeepPictures(temp_, taggedTemp_)) {
        why = engine.LastWriteFailure;
        return false;
    }
    // temp_ is cleared so later cleanup does not look for the file already removed.
    QFile::remove(temp_);
    temp_.clear();
    finished = taggedTemp_;
    return true;
}

bool AudioEncoder::Finish()
{
    // Finish without a successful Open, or after a failure, reports the earlier error if there is
    // one.
    if (!open_)
        return fail(error_.isEmpty() ? QStringLiteral("The encoder was not started.") : error_);
    if (resampler_) {
        // What the resampler still holds back.
        for (int converted = -1; converted != 0;) {
            converted = resampler_->convert(nullptr, 0);
            if (converted < 0)
                return fail(QStringLiteral("The samples cannot be converted: %1").arg(ffmpeg::ErrorText(converted)));
            QString why;
            if (converted > 0 && !backend_->encode(resampler_->buffer, converted, why))
                return fail(QStringLiteral("Writing %1 failed: %2").arg(target_, why));
        }
    }
    QString why;
    if (!backend_->finish(why))
        return fail(QStringLiteral("Writing %1 failed: %2").arg(target_, why));
    // The back end already closed its file in finish; this releases the encoder itself.
    backend_->close();

    // finished is temp_, or taggedTemp_ after writeMp3Tag has moved the data there.
    QString finished = temp_;
    if (kind_ == OutputKind::Mp3 && !tags_.IsEmpty() && !writeMp3Tag(finished, why))
        return fail(QStringLiteral("The tag of %1 cannot be written: %2").arg(target_, why));

    // A file of the user's that the new one replaces must not be lost to a crash: the new
    // file's blocks reach the disk before the rename makes it the target.
    const bool replacing = QFileInfo::exists(target_);
    // The sync happens only when an existing file is replaced; a new target has nothing to lose.
    if (replacing && !SyncToDisk(finished))
        return fail(QStringLiteral("Writing %1 failed: %2").arg(target_, platform::SystemErrorText(errno)));
    if (::rename(QFile::encodeName(finished).constData(), QFile::encodeName(target_).constData()) != 0)
        return fail(QStringLiteral("%1 cannot be written: %2").arg(target_, platform::SystemErrorText(errno)));
    // The folder's fsync makes the rename itself durable.
    if (replacing)
        SyncToDisk(QFileInfo(target_).absolutePath(), O_DIRECTORY);
    // The path that is now the target is cleared so removeTemporaryFiles does not delete it. The
    // other path, if still set, is removed.
    if (finished == temp_)
        temp_.clear();
    else
        taggedTemp_.clear();
    removeTemporaryFiles();
    open_ = false;
    return true;
}

}  // namespace songdeck::ripping
