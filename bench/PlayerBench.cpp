// Playback figures:
//   BM_PlayToRunning    Play on a playlist entry (a 3-minute tagged MP3 with a cover) until the
//                       graph runs and its position advances; the player's whole start counts
//                       (file check, lyrics, graph, preroll, the wait for the duration, cover).
//                       info_frame: the file begins with lame's Info frame, so GStreamer knows
//                       its duration at once; no_info_frame: the same without it (lame -t), whose
//                       duration GStreamer tells only once it has parsed some of the audio.
//                       hour_no_info_frame: an hour of VBR audio without a Xing frame, whose
//                       length the program counts on a worker while the graph starts.
//   BM_CountHour        the program's count of that hour's frames alone (MeasurePlayLength, as
//                       the player's worker runs it): cold drops the file from the page cache
//                       before each count, warm counts it as just read.
//   BM_CountRuns        the same count of a file of those frames in runs of two, each followed
//                       by one junk byte (50,000 runs, 16 MB), beside the count of the hour
//                       itself in the same run, both warm: ratio_to_clean is the first time over
//                       the second, bytes_read_per_byte what the count read over the file's size.
//   BM_Append100k       100,000 entries appended to a playlist shown in a list view; the
//                       counters give a deletion from that list and a switch of random order.
//   BM_CpuWhilePlaying  the main window with its 200 ms timer while a track plays, beside a bare
//                       "gst-launch-1.0 playbin" of the same file to the same sink, over the same
//                       seconds (the argument, 30): cpu_percent is the CPU time of the whole
//                       process over wall time, playbin_cpu_percent the bare player's, and
//                       ratio_to_playbin the first over the second.
// The audio goes to SONGDECK_AUDIO_SINK, "fakesink sync=true" when it is not set (real decoding
// and timing without a sound card).
#include "BenchChild.h"
#include "BenchWindow.h"
#include "PlayerRig.h"
#include "frame/AppContext.h"
#include "frame/Base.h"
#include "platform/Helpers.h"
#include "playback/Player.h"
#include "playback/PlaylistModel.h"
#include "support/Mp3Fixtures.h"
#include "tagengine/FileBytes.h"
#include "tagengine/Id3Module.h"
#include "tagengine/MpegAudio.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <sys/resource.h>

namespace {

using namespace songdeck;
using namespace songdeck::playback;
namespace test = songdeck::test;

// Runs the event loop for a while without spinning (the CPU figure counts every cycle).
void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// A three-minute CBR track with a tag and a 500 x 500 JPEG cover, with or without lame's Info
// frame.
QString MakeTrack(bool infoFrame)
{
    test::AudioSpec shape;
    shape.seconds = 180;
    shape.infoHeader = infoFrame;
    QString error;
    const QString mp3 = test::MakeMp3(Scratch().path(), infoFrame ? "track.mp3" : "track-noinfo.mp3", shape, &error);
    if (mp3.isEmpty())
        qFatal("cannot make the benchmark track: %s", qPrintable(error));
    QImage picture(500, 500, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    QFile f(mp3);
    f.open(QIODevice::ReadOnly);
    const QByteArray audio = f.readAll();
    f.close();
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(test::Id3v2Tag({test::TextFrame("TPE1", "Artist"), test::TextFrame("TIT2", "Title"), test::ApicFrame(jpeg)})
            + audio);
    return mp3;
}

const QString& Track(bool infoFrame = true)
{
    static const QString withInfo = MakeTrack(true);
    if (infoFrame)
        return withInfo;
    static const QString withoutInfo = MakeTrack(false);
    return withoutInfo;
}

// An hour of VBR audio without a Xing frame, a loud quarter of an hour first.
const QString& HourTrack()
{
    static const QString hour = [] {
        QString error;
        const QString path = test::MakeLongNoXingMp3(Scratch().path(), "hour.mp3", 60, 15, &error);
        if (path.isEmpty())
            qFatal("cannot make the hour's track: %s", qPrintable(error));
        return path;
    }();
    return hour;
}

// The hour's frames in runs of two, each run followed by one junk byte.
const QString& HourInRunsTrack()
{
    static const QString runs = [] {
        QFile hour(HourTrack());
        if (!hour.open(QIODevice::ReadOnly))
            qFatal("cannot read the hour's track");
        const QByteArray audio = hour.readAll();
        QByteArray out;
        out.reserve(audio.size() + audio.size() / 256);
        qsizetype pos = 0;
        for (int frames = 1; pos + 4 <= audio.size(); ++frames) {
            const auto* p = reinterpret_cast<const uchar*>(audio.constData() + pos);
            const int length = tagengine::mpeg::IsAcceptedHeader(p) ? tagengine::mpeg::FrameLength(p) : 0;
            if (length <= 0)
                break;
            out.append(audio.mid(pos, length));
            pos += length;
            if (frames % 2 == 0)
                out.append('\0');
        }
        out.append(audio.mid(pos));
        const QString path = Scratch().filePath("hour-runs.mp3");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size())
            qFatal("cannot write the track of runs");
        return path;
    }();
    return runs;
}

// A player with its panel and lists, as the main window has them.
struct Rig : bench::PlayerRig {
    Rig() : PlayerRig(Scratch().path()) {}
};

const QString& InfoTrack()
{
    return Track(true);
}
const QString& NoInfoTrack()
{
    return Track(false);
}

// The file is made when the benchmark runs, not when it is registered.
void BM_PlayToRunning(benchmark::State& st, const QString& (*made)())
{
    Rig rig;
    const QString& track = made();
    rig.player->List().Append(track,
                              {"Artist", "Album", "Title", "03:00", GetFolderPart(track), GetFileNamePart(track)});
    for (auto _ : st) {
        rig.state.PlayListCurrent = 1;
        QElapsedTimer clock;
        clock.start();
        rig.player->Play();
        double position = 0;
        while (!(rig.state.Graph && rig.state.Graph->CurrentPosition(position) && position > 0)) {
            if (clock.elapsed() > 5000)
                qFatal("the track did not start");
            Wait(1);
        }
        st.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        rig.player->Stop();
    }
}
BENCHMARK_CAPTURE(BM_PlayToRunning, info_frame, &InfoTrack)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_PlayToRunning, no_info_frame, &NoInfoTrack)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_PlayToRunning, hour_no_info_frame, &HourTrack)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

void BM_CountHour(benchmark::State& st, bool cold)
{
    const QString hour = HourTrack();
    double seconds = 0;
    for (auto _ : st) {
        if (cold)
            bench::EvictFromPageCache({hour});
        QElapsedTimer clock;
        clock.start();
        tagengine::FileBytes file(hour);
        seconds = double(tagengine::Id3Module::MeasurePlayLength(file).Milliseconds) / 1000;
        st.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    st.counters["audio_seconds"] = seconds;
}
BENCHMARK_CAPTURE(BM_CountHour, cold, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_CountHour, warm, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// One count as the player's worker runs it: its time in seconds.
double TimeCount(const QString& path, double* audioSeconds, qint64* bytesRead = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    tagengine::FileBytes file(path);
    *audioSeconds = double(tagengine::Id3Module::MeasurePlayLength(file).Milliseconds) / 1000;
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (bytesRead)
        *bytesRead = file.bytesRead();
    return seconds;
}

void BM_CountRuns(benchmark::State& st)
{
    const QString clean = HourTrack();
    const QString runs = HourInRunsTrack();
    double cleanTotal = 0, runsTotal = 0, cleanSeconds = 0, runsSeconds = 0;
    qint64 bytesRead = 0;
    for (auto _ : st) {
        cleanTotal += TimeCount(clean, &cleanSeconds);
        const double runsTime = TimeCount(runs, &runsSeconds, &bytesRead);
        runsTotal += runsTime;
        st.SetIterationTime(runsTime);
    }
    st.counters["clean_ms"] = cleanTotal / double(st.iterations()) * 1000;
    st.counters["ratio_to_clean"] = cleanTotal > 0 ? runsTotal / cleanTotal : 0;
    st.counters["bytes_read_per_byte"] = double(bytesRead) / double(QFileInfo(runs).size());
    st.counters["audio_seconds"] = runsSeconds;
    st.counters["clean_audio_seconds"] = cleanSeconds;
}
BENCHMARK(BM_CountRuns)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_Append100k(benchmark::State& st)
{
    constexpr int Count = 100000;
    QStringList paths;
    QVector<PlaylistRow> rows;
    for (int i = 0; i < Count; ++i) {
        paths << QStringLiteral("/music/Artist %1/Album/%2 Title.mp3").arg(i / 12).arg(i);
        rows.append({QStringLiteral("Artist %1").arg(i / 12), "Album", QStringLiteral("%1 Title").arg(i), "03:30",
                     QStringLiteral("/music/Artist %1/Album").arg(i / 12), QStringLiteral("%1 Title.mp3").arg(i)});
    }
    double deleteUs = 0;
    double switchUs = 0;
    for (auto _ : st) {
        st.PauseTiming();
        auto rig = std::make_unique<Rig>();
        QCoreApplication::processEvents();
        st.ResumeTiming();
        for (int i = 0; i < Count; ++i)
            rig->player->List().Append(paths[i], rows[i]);
        QCoreApplication::processEvents();  // the view lays out its rows
        st.PauseTiming();
        rig->state.PlayListCurrent = Count / 2;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 100; ++i)
            rig->player->Playlist_Track_Delete(1 + (i * 997) % (Count - 200));
        QCoreApplication::processEvents();
        deleteUs = double(clock.nsecsElapsed()) / 1e3 / 100;
        clock.restart();
        rig->player->Controls().CheckRandom->setChecked(!rig->state.RandomMode);
        rig->player->RandomClicked();
        switchUs = double(clock.nsecsElapsed()) / 1e3;
        rig.reset();
        st.ResumeTiming();
    }
    st.counters["delete_us"] = deleteUs;
    st.counters["random_switch_us"] = switchUs;
}
BENCHMARK(BM_Append100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The CPU time of every thread of another process so far, in seconds (nanoseconds counted).
double ProcessCpuSeconds(qint64 pid)
{
    double total = 0;
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile stat(tasks.next() + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return total;
}

void BM_CpuWhilePlaying(benchmark::State& st)
{
    bench::StartedWindow started(Scratch().filePath("home"));
    frame::AppContext& ctx = started.ctx;
    frame::Base& w = *started.window;
    w.Add_Entree_To_PlayList(Track());
    ctx.Player.PlayListCurrent = 1;
    w.Play_Track_Click();
    // The bare player: the same file to the same sink, with nothing around it.
    QProcess bare;
    bare.start(QStringLiteral("gst-launch-1.0"),
               {QStringLiteral("-q"), QStringLiteral("playbin"),
                QStringLiteral("uri=") + QUrl::fromLocalFile(Track()).toString(),
                QStringLiteral("audio-sink=") + qEnvironmentVariable("SONGDECK_AUDIO_SINK")});
    if (!bare.waitForStarted()) {
        st.SkipWithError("gst-launch-1.0 cannot be started (package gstreamer1.0-tools)");
        return;
    }
    Wait(1000);  // both past their start
    double cpu = 0;
    double bareCpu = 0;
    for (auto _ : st) {
        const double before = CpuSeconds();
        const double bareBefore = ProcessCpuSeconds(bare.processId());
        QElapsedTimer clock;
        clock.start();
        Wait(int(st.range(0)) * 1000);
        const double wall = double(clock.nsecsElapsed()) / 1e9;
        cpu = (CpuSeconds() - before) / wall * 100;
        bareCpu = (ProcessCpuSeconds(bare.processId()) - bareBefore) / wall * 100;
    }
    const bool barePlayed = bare.state() == QProcess::Running;
    bare.kill();
    bare.waitForFinished();
    st.counters["cpu_percent"] = cpu;
    st.counters["playbin_cpu_percent"] = bareCpu;
    st.counters["ratio_to_playbin"] = bareCpu > 0 ? cpu / bareCpu : 0;
    st.counters["playing"] = ctx.Player.IsPlaying && barePlayed ? 1 : 0;
    w.Stop_Track_Click();
}
BENCHMARK(BM_CpuWhilePlaying)->Arg(30)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("SONGDECK_AUDIO_SINK"))
        qputenv("SONGDECK_AUDIO_SINK", "fakesink sync=true");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
