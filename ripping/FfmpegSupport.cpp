/*
 * Maps FFmpeg error codes to text and local paths to URLs of FFmpeg's file protocol. It also maps
 * this program's sample formats to FFmpeg's and back, through one table, so both directions agree.
 */
#include "ripping/FfmpegSupport.h"

#include <QFile>

extern "C" {
#include <libavutil/error.h>
}

#include <array>
#include <utility>

namespace songdeck::ripping::ffmpeg {
namespace {

// ToAv and FromAv both search this list from the start, so a pair added here is mapped both ways.
constexpr std::array<std::pair<SampleFormat, AVSampleFormat>, 10> Formats = {{
    {SampleFormat::U8, AV_SAMPLE_FMT_U8},
    {SampleFormat::S16, AV_SAMPLE_FMT_S16},
    {SampleFormat::S32, AV_SAMPLE_FMT_S32},
    {SampleFormat::Float, AV_SAMPLE_FMT_FLT},
    {SampleFormat::Double, AV_SAMPLE_FMT_DBL},
    {SampleFormat::U8Planar, AV_SAMPLE_FMT_U8P},
    {SampleFormat::S16Planar, AV_SAMPLE_FMT_S16P},
    {SampleFormat::S32Planar, AV_SAMPLE_FMT_S32P},
    {SampleFormat::FloatPlanar, AV_SAMPLE_FMT_FLTP},
    {SampleFormat::DoublePlanar, AV_SAMPLE_FMT_DBLP},
}};

}  // namespace

QString ErrorText(int code)
{
    // Zero-filled, so the text is terminated even where nothing is written into it.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

QByteArray FileUrl(const QString& path)
{
    // QFile::encodeName gives the path in the local file-name encoding that FFmpeg's open expects.
    return "file:" + QFile::encodeName(path);
}

AVSampleFormat ToAv(SampleFormat format)
{
    for (const auto& [ours, av] : Formats) {
        if (ours == format)
            return av;
    }
    // A format with no pair in the table yields AV_SAMPLE_FMT_NONE.
    return AV_SAMPLE_FMT_NONE;
}

bool FromAv(AVSampleFormat av, SampleFormat& format)
{
    for (const auto& [ours, theirs] : Formats) {
        if (theirs == av) {
            format = ours;
            return true;
        }
    }
    // On false, format is left as the caller passed it.
    return false;
}

}  // namespace songdeck::ripping::ffmpeg
