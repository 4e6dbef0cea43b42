/*
 * Converts one audio file and runs that conversion in the background for the converter window.
 * ConvertAudioFile opens the source through FFmpeg, restricted to local files and to the readers
 * its extension allows, and decodes its best audio stream. Each decoded frame goes to an
 * AudioEncoder, which is opened on the first frame and keeps that format; tag texts that are empty
 * or placeholders are filled from the source's metadata. cAudioConverter copies its public members
 * into a ConvertJob and runs ConvertAudioFile on worker_. Progress and exactly one outcome signal
 * are posted back to the object's thread, and join() must come before worker_ is reused.
 */
#include "ripping/cAudioConverter.h"

#include "platform/RegularFile.h"
#include "ripping/FfmpegSupport.h"

#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace songdeck::ripping {
namespace {

// The file readers a source may be opened with, by its extension: the file must be what its
// name says, and no reader that follows references to other files or addresses (playlists,
// concatenation lists) is ever used on a user's file.
const char* ReadersFor(const QString& path)
{
    // The extension is lowercased, so "Song.MP3" gets the "mp3" reader; any other extension (for
    // example ".ogg") gets the list of all three, so a file in another format fails to open.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("mp3"))
        return "mp3";
    if (ext == QLatin1String("wav"))
        return "wav";
    if (ext == QLatin1String("wma"))
        return "asf";
    return "mp3,wav,asf";
}

// The decoding side of one conversion; releases everything it holds.
struct Source {
    // stream stays -1 until av_find_best_stream picks the audio stream; packet and frame are
    // allocated here and checked for null by the caller before use.
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int stream = -1;

    ~Source()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
};

// A tag text for the output: the one given, unless it is empty or stands for "no value"; then
// the source file's own.
QString TagText(const QString& given, const QString& placeholder, const Source& source, const char* key)
{
    // For example, TagYear "0000" equals PlaceholderTag::Year, so the source's "date" entry is
    // used instead.
    if (!given.isEmpty() && given != placeholder)
        return given;
    // Container metadata is searched before the stream's own, and the first non-empty trimmed
    // value wins; "" when neither has one. source.stream must already be a valid index here.
    const AVDictionary* lists[] = {source.format->metadata, source.format->streams[source.stream]->metadata};
    for (const AVDictionary* list : lists) {
        if (const AVDictionaryEntry* e = av_dict_get(list, key, nullptr, 0)) {
            const QString text = QString::fromUtf8(e->value).trimmed();
            if (!text.isEmpty())
                return text;
        }
    }
    return {};
}

AudioTags OutputTags(const AudioTags& given, const Source& source)
{
    // Starts from a copy so that fields other than the seven texts, such as the tag options, pass
    // through unchanged.
    AudioTags t = given;
    t.Album = TagText(given.Album, PlaceholderTag::Album, source, "album");
    t.Artist = TagText(given.Artist, PlaceholderTag::Artist, source, "artist");
    t.Comment = TagText(given.Comment, PlaceholderTag::Comment, source, "comment");
    t.Genre = TagText(given.Genre, PlaceholderTag::Genre, source, "genre");
    t.Year = TagText(given.Year, PlaceholderTag::Year, source, "date");
    t.Title = TagText(given.Title, PlaceholderTag::Title, source, "title");
    t.Track = TagText(given.Track, PlaceholderTag::Track, source, "track");
    return t;
}

}  // namespace

ConvertResult ConvertAudioFile(const ConvertJob& job, const std::atomic<bool>& stop,
                               const std::function<void(int)>& progress)
{
    // FFmpeg's own notes (skipped samples, header oddities) stay off the terminal; what fails
    // is reported with the file's name by the result.
    static std::once_flag quiet;
    // call_once makes this a single process-wide setting, even when several workers start at once.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });

    ConvertResult result;
    // Records the failure in result and returns a copy of it, so every error path is a single
    // return statement.
    const auto failed = [&result](int number, const QString& text) {
        result.outcome = ConvertResult::Outcome::Failed;
        result.errorNumber = number;
        result.errorText = text;
        return result;
    };
    if (job.input.isEmpty() || job.output.isEmpty())
        return failed(ConvertErrorSettings, QStringLiteral("No source or target file was given."));

    // FFmpeg's file reader would wait for ever on a FIFO.
    if (QFileInfo(job.input).exists() && !platform::IsRegularFile(job.input))
        return failed(ConvertErrorSource,
                      QStringLiteral("%1 cannot be read: %2").arg(job.input, platform::NotAFileReason()));

    // Declared before any FFmpeg call, so its destructor releases whatever was obtained on every
    // return path below.
    Source source;
    if (!source.packet || !source.frame)
        return failed(ConvertErrorSource, QStringLiteral("Out of memory."));
    AVDictionary* options = nullptr;
    // Only the "file" protocol is allowed, so the source cannot open network or other protocols;
    // the reader list comes from ReadersFor.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", ReadersFor(job.input), 0);
    int ret = avformat_open_input(&source.format, ffmpeg::FileUrl(job.input).constData(), nullptr, &options);
    av_dict_free(&options);
    if (ret < 0)
        return failed(ConvertErrorSource,
                      QStringLiteral("%1 cannot be read: %2").arg(job.input, ffmpeg::ErrorText(ret)));
    if ((ret = avformat_find_stream_info(source.format, nullptr)) < 0)
        return failed(ConvertErrorSource,
                      QStringLiteral("%1 cannot be read: %2").arg(job.input, ffmpeg::ErrorText(ret)));
    const AVCodec* codec = nullptr;
    // Also sets codec to the decoder for that stream, which the next steps need.
    source.stream = av_find_best_stream(source.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (source.stream < 0 || !codec)
        return failed(ConvertErrorSource, QStringLiteral("%1 holds no audio that can be decoded.").arg(job.input));
    source.decoder = avcodec_alloc_context3(codec);
    if (!source.decoder)
        return failed(ConvertErrorDecode, QStringLiteral("Out of memory."));
    // The || short-circuits, so ret holds the code of whichever step failed.
    if ((ret = avcodec_parameters_to_context(source.decoder, source.format->streams[source.stream]->codecpar)) < 0
        || (ret = avcodec_open2(source.decoder, codec, nullptr)) < 0)
        return failed(ConvertErrorDecode,
                      QStringLiteral("The audio of %1 cannot be decoded: %2").arg(job.input, ffmpeg::ErrorText(ret)));

    const AudioTags tags = OutputTags(job.tags, source);
    const std::unique_ptr<AudioEncoder> encoder = AudioEncoder::Create(job.encoder);
    PcmFormat format;
    bool opened = false;
    // Without an I/O context, or when avio_size reports an error (a negative value), size is not
    // positive and progress reporting is skipped.
    const int64_t size = source.format->pb ? avio_size(source.format->pb) : -1;
    // -1 ensures that the first computed percentage, even 0, is reported.
    int lastPercent = -1;
    QString encodeError;

    // Hands every frame the decoder has ready to the encoder; the encoder starts with the
    // first frame, whose layout it then keeps.
    const auto takeFrames = [&]() -> bool {
        // Drains the decoder: EAGAIN (needs another packet) and EOF (fully flushed) both end the
        // loop successfully.
        for (;;) {
            const int got = avcodec_receive_frame(source.decoder, source.frame);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0) {
                encodeError =
                    QStringLiteral("The audio of %1 cannot be decoded: %2").arg(job.input, ffmpeg::ErrorText(got));
                return false;
            }
            // S16 is only an initial value; FromAv replaces it with the frame's real sample
            // format, or fails for one it cannot map.
            PcmFormat now{source.frame->sample_rate, source.frame->ch_layout.nb_channels, SampleFormat::S16};
            if (!ffmpeg::FromAv(AVSampleFormat(source.frame->format), now.format)) {
                encodeError =
                    QStringLiteral("The audio of %1 has a sample format that cannot be converted.").arg(job.input);
                return false;
            }
            // The output is opened lazily, so its rate, channel count and sample format are those
            // of the source's first frame; a later frame that differs stops the conversion.
            if (!opened) {
                if (!encoder->Open(job.output, now, tags)) {
                    encodeError = encoder->ErrorText();
                    return false;
                }
                format = now;
                opened = true;
            } else if (now.sampleRate != format.sampleRate || now.channels != format.channels
                       || now.format != format.format) {
                encodeError = QStringLiteral("The audio format changes inside %1.").arg(job.input);
                return false;
            }
            const bool written = encoder->Write(source.frame->extended_data, source.frame->nb_samples);
            // The frame is released before the write result is checked, so it is free for the next
            // receive on either path.
            av_frame_unref(source.frame);
            if (!written) {
                encodeError = encoder->ErrorText();
                return false;
            }
        }
    };
    // The error number depends only on whether the encoder was opened: a failure before the first
    // frame counts as Decode, any later one, even a decode error, as Target.
    const auto encodingFailed = [&] {
        encoder->Abandon();
        return failed(opened ? ConvertErrorTarget : ConvertErrorDecode, encodeError);
    };

    for (;;) {
        // The stop flag is polled once per packet read, so a stop takes effect within one packet.
        if (stop) {
            encoder->Abandon();
            result.outcome = ConvertResult::Outcome::Stopped;
            return result;
        }
        ret = av_read_frame(source.format, source.packet);
        // Any read error is treated like the end of the file; whatever was decoded so far is still
        // finished.
        if (ret < 0)
            break;  // the end of the file, or as far as it can be read
        // Packets of other streams, such as an attached picture, are dropped unread.
        if (source.packet->stream_index == source.stream) {
            ret = avcodec_send_packet(source.decoder, source.packet);
            // A damaged packet is skipped; the rest of the file still converts.
            if (ret < 0 && ret != AVERROR_INVALIDDATA && ret != AVERROR(EAGAIN)) {
                av_packet_unref(source.packet);
                return failed(
                    ConvertErrorDecode,
                    QStringLiteral("The audio of %1 cannot be decoded: %2").arg(job.input, ffmpeg::ErrorText(ret)));
            }
            // Frames are collected after every send, including after a damaged packet was skipped.
            if (!takeFrames()) {
                av_packet_unref(source.packet);
                return encodingFailed();
            }
        }
        av_packet_unref(source.packet);
        if (size > 0 && progress) {
            // Progress is the byte position in the source: for example, 2,500,000 of 10,000,000
            // bytes gives 25. The clamp keeps the value within 0..100.
            const int percent = int(std::clamp<int64_t>(avio_tell(source.format->pb) * 100 / size, 0, 100));
            if (percent != lastPercent) {
                lastPercent = percent;
                progress(percent);
            }
        }
    }
    // A null packet switches the decoder to draining, so takeFrames receives the frames still
    // buffered until AVERROR_EOF.
    avcodec_send_packet(source.decoder, nullptr);
    if (!takeFrames())
        return encodingFailed();
    // No frame was ever decoded, so no output was opened and there is nothing to finish.
    if (!opened)
        return failed(ConvertErrorDecode, QStringLiteral("%1 holds no audio that can be decoded.").arg(job.input));
    // Checked once more before Finish, so a stop that arrives during the final drain still ends as
    // Stopped.
    if (stop) {
        encoder->Abandon();
        result.outcome = ConvertResult::Outcome::Stopped;
        return result;
    }
    if (!encoder->Finish())
        return failed(ConvertErrorTarget, encoder->ErrorText());
    // Ensures the last report is 100 even when the last read position gave less.
    if (progress && lastPercent != 100)
        progress(100);
    result.outcome = ConvertResult::Outcome::Done;
    return result;
}

// ---- the component ------------------------------------------------------------------------

cAudioConverter::cAudioConverter(QObject* parent) : QObject(parent) {}

cAudioConverter::~cAudioConverter()
{
    // Setting stop_ first makes a running conversion end at its next poll instead of running to
    // completion before join returns.
    stop_ = true;
    join();
}

void cAudioConverter::join()
{
    // Waiting is needed only when a thread was started and not yet joined.
    if (worker_.joinable())
        worker_.join();
}

ConvertJob cAudioConverter::job() const
{
    // The job is a snapshot: member changes made after StartConvert do not affect the running
    // conversion.
    ConvertJob j;
    j.input = InputFile;
    j.output = OutputFile;
    j.tags = {TagAlbum, TagArtist, TagComment, TagGenre, TagYear, TagTitle, TagTrack, TagOptions};
    EncoderSettings& e = j.encoder;
    // The value is known to be 1..3 here, because StartConvert rejects anything else before
    // calling job().
    e.kind = static_cast<ripping::OutputKind>(OutputKind);
    e.mp3BitrateKbps = Mp3Bitrate;
    e.mp3MaxVbrBitrateKbps = Mp3MaxVbrBitrate;
    e.mp3Vbr = Mp3Vbr;
    e.mp3VbrQuality = Mp3VbrQuality;
    e.wavSampleRate = WavSampleRate;
    e.wavBits = WavBits;
    e.wavChannels = WavChannels;
    e.wmaCodecIndex = WmaCodecIndex;
    e.wmaFormatIndex = WmaFormatIndex;
    return j;
}

void cAudioConverter::StartConvert()
{
    // Even immediate refusals are queued, so Error always arrives after StartConvert returns, as
    // the worker's signals do.
    const auto report = [this](int number, const QString& text) {
        QMetaObject::invokeMethod(
            this, [this, number, text] { emit Error(number, text); }, Qt::QueuedConnection);
    };
    if (Running()) {
        report(ConvertErrorBusy, QStringLiteral("A conversion is already running."));
        return;
    }
    // Joins a finished earlier worker: assigning to a std::thread that is still joinable calls
    // std::terminate.
    join();
    if (OutputKind < 1 || OutputKind > 3) {
        report(ConvertErrorSettings, QStringLiteral("No output kind was chosen for %1.").arg(OutputFile));
        return;
    }
    // Both flags are reset before the thread exists, so Running() and the stop poll start from a
    // clean state.
    stop_ = false;
    finished_ = false;
    // job() is evaluated here on the calling thread; the worker uses only its own copy j and the
    // atomic flags.
    worker_ = std::thread([this, j = job()] {
        const ConvertResult r = ConvertAudioFile(j, stop_, [this](int percent) {
            QMetaObject::invokeMethod(
                this, [this, percent] { emit Progress(percent); }, Qt::QueuedConnection);
        });
        // Set before the outcome is posted, so a handler of Done, Error or Stopped sees Running()
        // false and may start a new conversion.
        finished_ = true;
        QMetaObject::invokeMethod(
            this,
            [this, r] {
                switch (r.outcome) {
                case ConvertResult::Outcome::Done:
                    emit Done();
                    break;
                case ConvertResult::Outcome::Stopped:
                    emit Stopped();
                    break;
                case ConvertResult::Outcome::Failed:
                    emit Error(r.errorNumber, r.errorText);
                    break;
                }
            },
            Qt::QueuedConnection);
    });
}

void cAudioConverter::StopConvert()
{
    stop_ = true;
}

void cAudioConverter::CloseConverter()
{
    // join does not set stop_, so a running conversion is waited for to its end rather than
    // stopped.
    join();
    TagAlbum.clear();
    TagArtist.clear();
    TagComment.clear();
    TagGenre.clear();
    TagYear.clear();
    TagTitle.clear();
    TagTrack.clear();
    InputFile.clear();
    OutputFile.clear();
    OutputKind = 0;
    Mp3Bitrate = 128;
    Mp3MaxVbrBitrate = 128;
    Mp3Vbr = true;
    Mp3VbrQuality = 0;
    WavSampleRate = 44100;
    WavBits = 16;
    WavChannels = 2;
    WmaCodecIndex = 0;
    WmaFormatIndex = 0;
    TagOptions = FactoryTagOptions;
}

}  // namespace songdeck::ripping
