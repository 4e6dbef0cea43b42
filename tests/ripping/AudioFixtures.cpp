/*
 * Builds the audio inputs the ripping tests need and inspects what those tests produce. MakeWav
 * and MakeWma write a 440 Hz tone through sox and ffmpeg. ToneS16 computes the same tone in memory
 * as little-endian 16-bit interleaved frames. ProbeAudio reads ffprobe's JSON report into an
 * AudioProbe, and StrayFiles lists scratch files left in a folder. Each maker returns the file's
 * path, or an empty string when RunTool reports that the tool failed, so callers check for an
 * empty result first.
 */
#include "AudioFixtures.h"

#include "support/Mp3Fixtures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>
#include <cmath>

namespace songdeck::test {

QString MakeWav(const QString& folder, const QString& name, double seconds, int sampleRate, int channels)
{
    // sox reads no input (-n) and synthesizes a 440 Hz sine for the given seconds, written as
    // 16-bit samples at the requested rate and channel count.
    const QString wav = QDir(folder).filePath(name);
    // clang-format off
    const QStringList args{"-n", "-r", QString::number(sampleRate), "-c", QString::number(channels), "-b", "16",
                           wav, "synth", QString::number(seconds), "sine", "440"};
    // clang-format on
    return RunTool("sox", args) ? wav : QString();
}

QString MakeWma(const QString& folder, const QString& name, double seconds, const QMap<QString, QString>& metadata)
{
    const QString wma = QDir(folder).filePath(name);
    // clang-format off
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i",
                     QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds),
                     "-ac", "2", "-c:a", "wmav2", "-b:a", "128k"};
    // clang-format on
    for (auto it = metadata.begin(); it != metadata.end(); ++it)
        args << "-metadata" << it.key() + "=" + it.value();
    // ffmpeg applies options to the file named after them, so the output path goes last, after
    // every codec and metadata option; each metadata pair became its own -metadata key=value
    // option.
    args << wma;
    return RunTool("ffmpeg", args) ? wma : QString();
}

QByteArray ToneS16(double seconds, int sampleRate, int channels)
{
    // The frame count truncates toward zero. For example, 0.5 s at 44100 Hz gives 22050 frames,
    // and with 2 channels of 2 bytes each the buffer holds 88200 bytes.
    const int frames = int(seconds * sampleRate);
    QByteArray data(frames * channels * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(data.data());
    for (int i = 0; i < frames; ++i) {
        // An amplitude of 12000 stays well inside the qint16 range. Every channel of a frame gets
        // the same sample, stored little-endian.
        const auto v = qint16(std::lround(12000 * std::sin(2 * M_PI * 440.0 * i / sampleRate)));
        for (int c = 0; c < channels; ++c)
            *out++ = qToLittleEndian(v);
    }
    return data;
}

AudioProbe ProbeAudio(const QString& file)
{
    AudioProbe p;
    const auto out =
        RunTool("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                            "stream=codec_name,sample_rate,channels:format=format_name,duration:format_tags", "-of",
                            "json", file});
    // When ffprobe fails, the probe comes back with empty strings and zeros, which callers read as
    // no audio.
    if (!out)
        return p;
    const QJsonObject root = QJsonDocument::fromJson(*out).object();
    const QJsonArray streams = root.value("streams").toArray();
    const QJsonObject format = root.value("format").toObject();
    p.container = format.value("format_name").toString();
    // ffprobe's JSON gives duration and sample_rate as strings, hence toString before the number
    // conversion; channels arrives as a JSON number and is read directly.
    p.duration = format.value("duration").toString().toDouble();
    const QJsonObject tags = format.value("tags").toObject();
    // Keys are lowered so tests look up tags in lower case whatever case the container reports.
    for (auto it = tags.begin(); it != tags.end(); ++it)
        p.tags.insert(it.key().toLower(), it.value());
    if (!streams.isEmpty()) {
        const QJsonObject s = streams.first().toObject();
        p.codec = s.value("codec_name").toString();
        p.sampleRate = s.value("sample_rate").toString().toInt();
        p.channels = s.value("channels").toInt();
    }
    return p;
}

QStringList StrayFiles(const QString& folder)
{
    QStringList stray;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Matches the converter's scratch copies, whose names start with .convert_temp, and any
        // name containing .songdeck-. Hidden and system files are listed too, because such names
        // can start with a dot.
        if (name.startsWith(".convert_temp") || name.contains(".songdeck-"))
            stray << name;
    }
    return stray;
}

}  // namespace songdeck::test
