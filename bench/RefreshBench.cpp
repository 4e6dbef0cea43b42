// Refreshing a library of 20,000 tracks, next to the cost floor of listing its tree:
//   BM_Find             `find` over the library's tree (a process of its own, output thrown away)
//   BM_RefreshUnchanged Library > Refresh with nothing changed: one look at each row's file and a
//                       walk of the tree, no file read (files_read must stay 0)
//   BM_Refresh100       the same after 100 files got a new tag: those 100 are read, no other
// BM_RefreshUnchanged reports ratio_to_find, its time over the fastest of three `find` runs
// measured in the same run (warm cache). The tree (20,000 tiny files of two MPEG frames in album
// folders of 12 tracks, 4 albums per artist) is made once in the temporary folder, or in
// SONGDECK_BENCH_DIR when that names a folder, so that it can be reused.
#include <QApplication>
#include "BenchLibrary.h"
#include "BenchMain.h"
#include "common/Global.h"
#include "library/TrackLibrary.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"
#include "support/LibraryFixtures.h"
#include "tagengine/Id3Module.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

namespace {

namespace test = songdeck::test;
using songdeck::library::LibraryDatabase;
using songdeck::library::RefreshReport;

constexpr int FileCount = 20000;
constexpr int TracksPerAlbum = 12;
constexpr int AlbumsPerArtist = 4;
constexpr int Changed = 100;

test::TrackSpec specFor(int i, const QString& title)
{
    test::TrackSpec s;
    const int album = i / TracksPerAlbum;
    s.artist = QString("Artist %1").arg(album / AlbumsPerArtist);
    s.album = QString("Album %1").arg(album);
    s.track = QString::number(i % TracksPerAlbum + 1);
    s.title = title;
    s.frames = 2;
    return s;
}

struct Rig {
    std::unique_ptr<QTemporaryDir> temporary;
    QString root;  // the library
    QString work;  // settings and thumbnail cache
    QStringList files;
    std::unique_ptr<songdeck::bench::OpenLibrary> open;
    songdeck::library::TrackLibrary* library = nullptr;
    int round = 0;  // of changed titles

    Rig()
    {
        QString base = qEnvironmentVariable("SONGDECK_BENCH_DIR");
        if (base.isEmpty()) {
            temporary = std::make_unique<QTemporaryDir>();
            base = temporary->path();
        }
        root = base + "/Refresh/library";
        work = base + "/Refresh/work";
        QDir().mkpath(work);
        for (int i = 0; i < FileCount; ++i) {
            const int album = i / TracksPerAlbum;
            const QString file = QString("%1/Artist %2/Album %3/%4 Song %5.mp3")
                                     .arg(root)
                                     .arg(album / AlbumsPerArtist, 4, 10, QChar('0'))
                                     .arg(album, 4, 10, QChar('0'))
                                     .arg(i % TracksPerAlbum + 1, 2, 10, QChar('0'))
                                     .arg(i);
            files << file;
            if (!QFile::exists(file) && test::WriteTrack(file, specFor(i, QString("Song %1").arg(i))).isEmpty())
                qFatal("cannot write the benchmark files");
        }
        // A new library of the tree.
        open = std::make_unique<songdeck::bench::OpenLibrary>(root, work);
        library = open->library.get();
        library->DirectoryScan(root);
        if (library->List().Count() != FileCount)
            qFatal("not every file became a row");
        refresh();  // brings any file rewritten by an earlier run of the program up to date
    }

    RefreshReport refresh()
    {
        songdeck::platform::MessageScript::Start();  // the report box is recorded, not shown
        const RefreshReport report = library->RefreshLibrary();
        songdeck::platform::MessageScript::Stop();
        return report;
    }

    // Seconds `find` takes to list the tree.
    double find() const
    {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start("find", {root});
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            qFatal("find failed");
        return t.nsecsElapsed() / 1e9;
    }

    // 100 files spread over the tree get a tag of another length.
    void change100()
    {
        ++round;
        for (int k = 0; k < Changed; ++k) {
            const int i = k * (FileCount / Changed) + 7;
            test::WriteTrack(files[i],
                             specFor(i, QString("Song %1, take %2%3").arg(i).arg(round).arg(QString(round % 2, 'x'))));
        }
    }
};

Rig& TheRig()
{
    static Rig rig;
    return rig;
}

double fastestFind(Rig& rig)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i)
        best = std::min(best, rig.find());
    return best;
}

void BM_Find(benchmark::State& state)
{
    Rig& rig = TheRig();
    rig.find();
    for (auto _ : state)
        state.SetIterationTime(rig.find());
}

void BM_RefreshUnchanged(benchmark::State& state)
{
    Rig& rig = TheRig();
    const double find = fastestFind(rig);
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const RefreshReport report = rig.refresh();
        const double seconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        if (report.Removed + report.Refreshed + report.Added != 0 || !report.Problems.isEmpty())
            state.SkipWithError("an unchanged library changed");
        state.counters["files_read"] = double(report.Refreshed + report.Added);
    }
    state.counters["ratio_to_find"] = total / state.iterations() / find;
    state.counters["find_ms"] = find * 1000;
}

void BM_Refresh100(benchmark::State& state)
{
    Rig& rig = TheRig();
    for (auto _ : state) {
        rig.change100();
        QElapsedTimer t;
        t.start();
        const RefreshReport report = rig.refresh();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (report.Refreshed != Changed || report.Removed != 0 || report.Added != 0)
            state.SkipWithError("not exactly the changed files were read");
        state.counters["files_read"] = double(report.Refreshed + report.Added);
    }
}

BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_RefreshUnchanged)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK(BM_Refresh100)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return songdeck::bench::RunBenchmarks<QApplication>(argc, argv);
}
