// Import > Tree of 400 tracks (40 album folders) into an empty library, with the factory patterns:
//   BM_ImportTree  each run imports the whole tree into a new library: every file is copied into
//                  the library folder (synced), its row entered with the note of its copy,
//                  renamed to its pattern name and moved into its pattern folder
// It reports files_per_s. Files are small (their audio does not matter here) and live in a
// temporary folder; the library of each run is made before its clock starts.
#include <QApplication>
#include "BenchLibrary.h"
#include "BenchMain.h"
#include "library/FileOrganiser.h"
#include "library/TrackImport.h"
#include "support/LibraryFixtures.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <memory>

namespace {

namespace test = songdeck::test;

constexpr int FileCount = 400;
constexpr int TracksPerAlbum = 10;

// The tree the runs import, outside every library.
struct Sources {
    QTemporaryDir temporary;
    QString root = temporary.path() + "/tree";

    Sources()
    {
        for (int i = 0; i < FileCount; ++i) {
            const int album = i / TracksPerAlbum;
            test::TrackSpec s = test::Song(QString("Artist %1").arg(album / 4), QString("Album %1").arg(album),
                                           QString::number(i % TracksPerAlbum + 1), QString("Song %1").arg(i));
            s.frames = 4;
            test::WriteTrack(QString("%1/Album %2/%3.mp3").arg(root).arg(album).arg(i), s);
        }
    }
};

void BM_ImportTree(benchmark::State& state)
{
    static Sources sources;
    double total = 0;
    for (auto _ : state) {
        QTemporaryDir work;
        songdeck::bench::OpenLibrary open(work.path() + "/music", work.path());
        songdeck::library::NamingPatterns patterns;
        songdeck::library::FileOrganiser files(*open.library, open.g, *open.engine, patterns);
        songdeck::library::TrackImporter importer(*open.library, files, open.g, *open.engine);
        QStringList failures;
        QElapsedTimer t;
        t.start();
        importer.ImportFolderScan(sources.root, true, failures);
        const double seconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        if (open.library->List().Count() != FileCount || !failures.isEmpty())
            state.SkipWithError("tracks were not imported");
    }
    state.counters["files_per_s"] = FileCount / (total / state.iterations());
}

BENCHMARK(BM_ImportTree)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return songdeck::bench::RunBenchmarks<QApplication>(argc, argv);
}
