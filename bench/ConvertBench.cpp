// The converter in each of its six directions next to the ffmpeg command line doing the same
// conversion with the same settings (MP3 at a constant 128 kbit/s, WAV 44.1 kHz 16-bit stereo,
// WMA wmav2 128 kbit/s 44.1 kHz stereo), measured in the same run. User counters:
//   ratio_to_ffmpeg       our time over the ffmpeg command's
//   ffmpeg_s              the ffmpeg command's time per conversion
//   ratio_to_ffmpeg_work  our time over the ffmpeg command's less its start-up (the time of
//                         "ffmpeg -version", mostly loading its libraries), i.e. the conversion
//                         work alone
//
// An MP3 source is converted as the converter window converts it: its tag is read and a copy
// without the tag is what the component reads. The sources are SONGDECK_BENCH_SECONDS (20
// minutes by default) of a tone; SONGDECK_BENCH_DIR keeps them for a look afterwards. A shorter
// source times mostly the start of the ffmpeg command (half a second on a busy machine) instead
// of the conversion: at 20 minutes even decoding MP3 to WAV, the quickest direction, is work
// for well over a second.
#include "BenchFiles.h"
#include "platform/TemporaryFiles.h"
#include "ripping/AudioEncoder.h"
#include "ripping/cAudioConverter.h"
#include "support/Mp3Fixtures.h"
#include "tagengine/Id3Module.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

using namespace songdeck;
using namespace songdeck::ripping;
namespace test = songdeck::test;
using Clock = std::chrono::steady_clock;

struct Sources {
    bench::BenchFolder files;
    QString folder = files.path();
    QString mp3, wav, wma;
    QString error;

    Sources()
    {
        const double seconds = bench::BenchSeconds(20 * 60);
        const QString tone = QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds);
        wav = QDir(folder).filePath("source.wav");
        wma = QDir(folder).filePath("source.wma");
        test::AudioSpec shape;
        shape.seconds = seconds;
        mp3 = test::MakeMp3(folder, "source.mp3", shape, &error);
        if (!test::RunTool("ffmpeg",
                           {"-v", "error", "-y", "-f", "lavfi", "-i", tone, "-ac", "2", "-c:a", "pcm_s16le", wav},
                           &error)
            || !test::RunTool(
                "ffmpeg",
                {"-v", "error", "-y", "-f", "lavfi", "-i", tone, "-ac", "2", "-c:a", "wmav2", "-b:a", "128k", wma},
                &error))
            mp3.clear();
    }
};

Sources& TheSources()
{
    static Sources s;
    return s;
}

struct Direction {
    const char* from;
    const char* to;
    OutputKind kind;
    QStringList ffmpegCodec;
};

const Direction Directions[] = {
    {"mp3", "wav", OutputKind::Wav, {"-c:a", "pcm_s16le", "-ar", "44100", "-ac", "2"}},
    {"wav", "mp3", OutputKind::Mp3, {"-c:a", "libmp3lame", "-b:a", "128k"}},
    {"mp3", "wma", OutputKind::Wma, {"-c:a", "wmav2", "-b:a", "128k", "-ar", "44100", "-ac", "2"}},
    {"wma", "mp3", OutputKind::Mp3, {"-c:a", "libmp3lame", "-b:a", "128k"}},
    {"wav", "wma", OutputKind::Wma, {"-c:a", "wmav2", "-b:a", "128k", "-ar", "44100", "-ac", "2"}},
    {"wma", "wav", OutputKind::Wav, {"-c:a", "pcm_s16le", "-ar", "44100", "-ac", "2"}},
};

// One conversion as the window runs it.
bool ConvertOnce(const Direction& d, const QString& input, const QString& output)
{
    ConvertJob job;
    job.input = input;
    job.output = output;
    job.encoder.kind = d.kind;
    job.encoder.mp3Vbr = false;
    job.encoder.mp3BitrateKbps = 128;
    QString copy;
    if (QString(d.from) == "mp3") {
        const QString data = TheSources().folder + "/";
        tagengine::Id3Module engine(data, job.tags.Options);
        if (engine.IsTagV2(input))
            engine.ReadTagV2(input);
        copy = platform::ReserveTemporaryFile(TheSources().folder, ".convert_temp-", ".mp3");
        if (engine.StripToAudio(input, copy))
            job.input = copy;
    }
    const std::atomic<bool> stop{false};
    const bool ok = ConvertAudioFile(job, stop, {}).outcome == ConvertResult::Outcome::Done;
    if (!copy.isEmpty())
        QFile::remove(copy);
    return ok;
}

void BM_Convert(benchmark::State& state)
{
    const Direction& d = Directions[state.range(0)];
    Sources& s = TheSources();
    if (s.mp3.isEmpty()) {
        state.SkipWithError(("cannot make the sources: " + s.error).toStdString().c_str());
        return;
    }
    if (d.kind == OutputKind::Wma && !WmaEncoderAvailable()) {
        state.SkipWithError("no WMA encoder");
        return;
    }
    const QString input = QString(d.from) == "mp3" ? s.mp3 : QString(d.from) == "wav" ? s.wav : s.wma;
    const QString ours = QDir(s.folder).filePath(QString("ours.") + d.to);
    const QString theirs = QDir(s.folder).filePath(QString("ffmpeg.") + d.to);
    double oursTotal = 0;
    double ffmpegTotal = 0;
    double startupTotal = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (!ConvertOnce(d, input, ours)) {
            state.SkipWithError("our conversion failed");
            return;
        }
        const double oursSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(oursSeconds);
        oursTotal += oursSeconds;

        start = Clock::now();
        QString error;
        if (!test::RunTool("ffmpeg",
                           QStringList{"-v", "error", "-y", "-i", input} + d.ffmpegCodec + QStringList{theirs},
                           &error)) {
            state.SkipWithError(("ffmpeg failed: " + error).toStdString().c_str());
            return;
        }
        ffmpegTotal += std::chrono::duration<double>(Clock::now() - start).count();

        start = Clock::now();
        test::RunTool("ffmpeg", {"-hide_banner", "-version"});
        startupTotal += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.SetLabel(QString("%1 to %2").arg(d.from, d.to).toStdString());
    state.counters["ratio_to_ffmpeg"] = ffmpegTotal > 0 ? oursTotal / ffmpegTotal : 0;
    state.counters["ffmpeg_s"] = ffmpegTotal / double(state.iterations());
    const double work = ffmpegTotal - startupTotal;
    state.counters["ratio_to_ffmpeg_work"] = work > 0 ? oursTotal / work : 0;
}

BENCHMARK(BM_Convert)->DenseRange(0, 5)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
