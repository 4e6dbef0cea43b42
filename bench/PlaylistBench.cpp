// Playlist figures, each on a playlist of 100,000 entries shown in a list view:
//   BM_DuplicateScan100k  the duplicate window's scan and first group (one entry in ten is a copy
//                         of an earlier one).
//   BM_Save100k           Save over the existing playlist file: the own form written beside it,
//                         synced and renamed into place.
//   BM_Open100k           Open of an own-form file whose entries all exist (hard links to one
//                         lame-made track): reading, the check of every file (exists, MPEG 1
//                         Layer III), the entries and rows appended, and the first track started.
//   BM_OpenFirst100k      the same Open as the first one of a fresh process (a child run per
//                         iteration), as a user meets it after starting the program: the playlist
//                         and the tracks are dropped from the page cache before each run;
//                         peak_rss_mb is the timed processes' own high-water mark.
//   BM_OpenPlainM3u100k   Open of a plain list of the same 100,000 paths, first in a fresh process
//                         with the files dropped from the page cache: the checks, the first track
//                         started, and every row built from its file's tag.
#include "BenchChild.h"
#include "BenchFiles.h"
#include "BenchMain.h"
#include "PlayerRig.h"
#include "common/Global.h"
#include "platform/FileDialogs.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"
#include "playback/FrmScanDups.h"
#include "playback/Player.h"
#include "playback/PlaylistFiles.h"
#include "playback/PlaylistModel.h"
#include "support/Mp3Fixtures.h"
#include "tagengine/Id3Module.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>

#include <unistd.h>

namespace {

using namespace songdeck;
using namespace songdeck::playback;
namespace test = songdeck::test;

constexpr int Count = 100000;

// The benchmark's files: a temporary folder, or SONGDECK_BENCH_DIR's "Playlist" to keep them.
QDir Scratch()
{
    static const bench::BenchFolder folder;
    static const QString path = [] {
        const QString p = folder.path() + QStringLiteral("/Playlist");
        QDir().mkpath(p);
        return p;
    }();
    return QDir(path);
}

// A player with its panel and lists, and the playlist file commands, as the main window has them.
struct Rig : bench::PlayerRig {
    QFrame* shield = new QFrame(&window);
    QAction menu;
    QAction exportItem;
    std::unique_ptr<PlaylistFiles> files;

    explicit Rig(const QString& scratch = Scratch().path()) : PlayerRig(scratch)
    {
        files = std::make_unique<PlaylistFiles>(*player, state, engine, g,
                                                PlaylistFileWindowParts{&window, shield, playlist, &menu, &exportItem});
        QCoreApplication::processEvents();
    }
    // 100,000 entries with rows: about 12 tracks an artist, one in ten a copy of an earlier one.
    void fill(const std::function<QString(int)>& pathOf)
    {
        for (int i = 0; i < Count; ++i) {
            const int t = i % 10 == 9 ? i / 3 : i;
            const QString path = pathOf(i);
            player->List().Append(
                path,
                {QStringLiteral("Artist %1").arg(t / 12), QStringLiteral("Album %1").arg(t / 12),
                 QStringLiteral("Title %1 of the album").arg(t), "03:30", GetFolderPart(path), GetFileNamePart(path)});
        }
        QCoreApplication::processEvents();
    }
};

QString musicPath(int i)
{
    return QStringLiteral("/home/user/Music/Artist %1/Album %1/%2 Title %3.mp3").arg(i / 12).arg(i % 12 + 1).arg(i);
}

void BM_DuplicateScan100k(benchmark::State& st)
{
    Rig rig;
    rig.fill(musicPath);
    int groups = 0;
    for (auto _ : st) {
        rig.state.DuplicatesFound = false;
        FrmScanDups window(*rig.player, rig.state);
        window.Form_Load();
        groups = window.GroupCount;
    }
    st.counters["groups"] = groups;
}
BENCHMARK(BM_DuplicateScan100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_Save100k(benchmark::State& st)
{
    Rig rig;
    rig.fill(musicPath);
    const QString file = Scratch().filePath("saved.m3u");
    rig.files->WritePlaylist(file);  // the file Save replaces
    for (auto _ : st) {
        if (!rig.files->WritePlaylist(file))
            qFatal("the playlist was not written");
    }
    st.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
}
BENCHMARK(BM_Save100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// One real track and 100,000 names for it (four copies: a file takes some 65,000 links at most),
// and the two playlists of those names; made once in a run.
struct Playlists {
    QString own;        // the own form, with rows
    QString plain;      // one path a line
    QStringList files;  // the files behind the 100,000 names
};

const Playlists& TheLists()
{
    static const Playlists lists = [] {
        const QString folder = Scratch().filePath("tracks");
        QDir().mkpath(folder);
        test::AudioSpec shape;
        shape.seconds = 1;
        QString error;
        const QString track = test::MakeMp3(folder, "track.mp3", shape, &error);
        if (track.isEmpty())
            qFatal("cannot make the track: %s", qPrintable(error));
        auto linkPath = [&folder](int i) {
            return folder + QStringLiteral("/Track %1.mp3").arg(i, 6, 10, QLatin1Char('0'));
        };
        QList<QByteArray> sources;
        for (int k = 0; k < 4; ++k) {
            const QString copy = folder + QStringLiteral("/copy%1.mp3").arg(k);
            QFile::remove(copy);
            QFile::copy(track, copy);
            sources << QFile::encodeName(copy);
        }
        QByteArray plain;
        for (int i = 0; i < Count; ++i) {
            const QByteArray path = QFile::encodeName(linkPath(i));
            ::unlink(path.constData());  // a kept folder holds the names of an earlier run
            if (::link(sources[i % 4].constData(), path.constData()) != 0)
                qFatal("cannot link the track");
            plain += path + "\r\n";
        }
        Playlists made{Scratch().filePath("open.m3u"), Scratch().filePath("plain.m3u"), {}};
        for (const QByteArray& source : sources)
            made.files << QFile::decodeName(source);
        Rig rig;
        rig.fill(linkPath);
        rig.files->WritePlaylist(made.own);
        QFile out(made.plain);
        if (!out.open(QIODevice::WriteOnly) || out.write(plain) != plain.size())
            qFatal("cannot write the plain playlist");
        return made;
    }();
    return lists;
}

// The child of the first-Open figures: Open of the playlist file in a new process.
int OpenFirstChild(const QStringList& arguments)
{
    Rig rig(arguments.value(0));
    platform::DialogScript::QueueAnswer({arguments.value(1)});
    QElapsedTimer clock;
    clock.start();
    rig.files->Open();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!rig.state.IsPlaying || rig.state.PlayListCount != Count || rig.rows.rowCount() != Count)
        qFatal("the playlist did not open whole with its first track playing");
    bench::ReportToParent(seconds);
    return 0;
}

void OpenFirst(benchmark::State& st, const QString& file)
{
    double peak = 0;
    for (auto _ : st) {
        // The playlist and every track it names are read from the disk, as after a restart of
        // the machine (the 100,000 names are links to four files).
        bench::EvictFromPageCache(QStringList{file} + TheLists().files);
        const bench::ChildFigures f = bench::RunChild("open-first", {Scratch().path(), file});
        if (!f.Ok) {
            st.SkipWithError(f.Error.toStdString().c_str());
            return;
        }
        st.SetIterationTime(f.Seconds);
        peak = std::max(peak, f.PeakMb);
    }
    st.counters["entries"] = Count;
    st.counters["peak_rss_mb"] = peak;
}

void BM_OpenFirst100k(benchmark::State& st)
{
    OpenFirst(st, TheLists().own);
}
BENCHMARK(BM_OpenFirst100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_OpenPlainM3u100k(benchmark::State& st)
{
    OpenFirst(st, TheLists().plain);
}
BENCHMARK(BM_OpenPlainM3u100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Open100k(benchmark::State& st)
{
    const QString file = TheLists().own;
    Rig rig;
    int entries = 0;
    for (auto _ : st) {
        platform::DialogScript::QueueAnswer({file});
        rig.files->Open();
        entries = rig.state.PlayListCount;
        st.PauseTiming();
        if (!rig.state.IsPlaying)
            qFatal("the first track did not start");
        rig.player->ClearPlaylist();
        QCoreApplication::processEvents();
        st.ResumeTiming();
    }
    st.counters["entries"] = entries;
}
BENCHMARK(BM_Open100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("SONGDECK_AUDIO_SINK"))
        qputenv("SONGDECK_AUDIO_SINK", "fakesink sync=true");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    songdeck::platform::MessageScript::Start();  // no box waits for an answer
    songdeck::platform::DialogScript::Start();
    QString child;
    QStringList arguments;
    if (songdeck::bench::IsChild(argc, argv, &child, &arguments)) {
        int code = 0;
        {
            QApplication app(argc, argv);
            code = OpenFirstChild(arguments);
        }
        return songdeck::bench::ReportPeakToParent(code);
    }
    return songdeck::bench::RunBenchmarks<QApplication>(argc, argv);
}
