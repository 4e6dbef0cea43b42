// Renaming and relocating every track of a library of 2,000 tracks (Rename All, Relocate All):
//   BM_RenameAll    each run renames every file: the separator of the rename pattern alternates
//                   between " - " and "_", so no name is right already
//   BM_RelocateAll  each run moves every file: the artist-initial folder switch alternates, so
//                   the tracks go between A/Artist/Album and Artist/Album (folders made and
//                   emptied folders removed on the way)
// Both report files_per_s. The per-file cost is the tag read, one rename and the row updates;
// the table is written in few transactions. Files are small (their audio does not matter here)
// and live in a temporary folder.
#include <QApplication>
#include "BenchLibrary.h"
#include "BenchMain.h"
#include "common/Global.h"
#include "library/FileOrganiser.h"
#include "library/TrackLibrary.h"
#include "platform/SettingsStore.h"
#include "support/LibraryFixtures.h"
#include "tagengine/Id3Module.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace {

namespace test = songdeck::test;
using songdeck::library::CommandScope;
using songdeck::library::FileOrganiser;
using songdeck::library::LibraryDatabase;

constexpr int FileCount = 2000;
constexpr int TracksPerAlbum = 12;
constexpr int AlbumsPerArtist = 4;

// A library of FileCount tracks in album folders under their pattern folders, open.
struct Library {
    QTemporaryDir temporary;
    QString root = temporary.path() + "/music";
    songdeck::bench::OpenLibrary open{root, temporary.path()};
    songdeck::Global& g = open.g;
    std::unique_ptr<songdeck::tagengine::Id3Module>& engine = open.engine;
    std::unique_ptr<songdeck::library::TrackLibrary>& library = open.library;
    songdeck::library::NamingPatterns patterns;
    std::unique_ptr<FileOrganiser> files;

    Library()
    {
        {
            songdeck::library::TrackLibrary::RowBatch rows(*library);
            LibraryDatabase::Batch batch(library->Database());
            for (int i = 0; i < FileCount; ++i) {
                const int album = i / TracksPerAlbum;
                const int artist = album / AlbumsPerArtist;
                test::TrackSpec s;
                s.artist = QString("Artist %1").arg(artist);
                s.album = QString("Album %1").arg(album);
                s.title = QString("Song %1").arg(i);
                s.track = QString::number(i % TracksPerAlbum + 1);
                s.frames = 4;
                const QString path =
                    test::WriteTrack(QString("%1/A/%2/%3/%4.mp3").arg(root, s.artist, s.album).arg(i), s);
                open.Enter(path);
                batch.Step();
            }
        }
        g.LibraryTrackCount = FileCount;
        files = std::make_unique<FileOrganiser>(*library, g, *engine, patterns);
    }
};

Library& TheLibrary()
{
    static Library library;
    return library;
}

void run(benchmark::State& state, CommandScope rows, const std::function<void(Library&)>& alternate, bool relocate)
{
    Library& l = TheLibrary();
    double total = 0;
    for (auto _ : state) {
        alternate(l);
        l.library->SelectRow(0);
        QElapsedTimer t;
        t.start();
        if (relocate)
            l.files->Relocate(rows);
        else
            l.files->Rename(rows);
        const double seconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        if (l.library->List().Count() != FileCount)
            state.SkipWithError("rows were lost");
    }
    state.counters["files_per_s"] = FileCount / (total / state.iterations());
}

void BM_RenameAll(benchmark::State& state)
{
    run(
        state, CommandScope::All,
        [](Library& l) {
            int& separator = l.patterns.FileName[0].SeparatorIndex;
            separator = separator == 5 ? 4 : 5;
        },
        false);
    // Every file carries the name the last run gave it.
    Library& l = TheLibrary();
    if (!QFile::exists(l.library->List().Row(0).Path()))
        state.SkipWithError("a row names no file");
}

void BM_RelocateAll(benchmark::State& state)
{
    run(
        state, CommandScope::All, [](Library& l) { l.patterns.ArtistInitialFolder = !l.patterns.ArtistInitialFolder; },
        true);
    Library& l = TheLibrary();
    if (!QFile::exists(l.library->List().Row(FileCount - 1).Path()))
        state.SkipWithError("a row names no file");
}

BENCHMARK(BM_RenameAll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);
BENCHMARK(BM_RelocateAll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return songdeck::bench::RunBenchmarks<QApplication>(argc, argv);
}
