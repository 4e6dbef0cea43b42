// Quick re-tagging of a library of 1,000 tracks of 5 MB each, beside copying the same files:
//   BM_CopySynced  every track copied over an earlier copy of it in its folder and synced to disk
//                  (the floor: a re-tag writes each file once, whole, syncs it and lets the old
//                  version go); fresh_copy_ms is the same copy to new names, the old copies
//                  removed beforehand and untimed
//   BM_RetagAll    Quick Retag All through the tagger: each track read, its new file written
//                  beside it, synced and renamed over it, its list row, database row and playlist
//                  row updated (the rows in the library's batch)
// BM_RetagAll reports ratio_to_copy, its time over the copy time of the same run, and
// files_per_s. The files (one tag, then one audio frame repeated to 5 MB) live in the temporary
// folder, or in SONGDECK_BENCH_DIR; SONGDECK_BENCH_TRACKS sets another number of tracks.
#include "BenchFiles.h"
#include "BenchLibrary.h"
#include "BenchMain.h"
#include "common/Global.h"
#include "library/TrackLibrary.h"
#include "platform/SettingsStore.h"
#include "playback/PlayerState.h"
#include "playback/PlaylistModel.h"
#include "support/LibraryFixtures.h"
#include "support/Mp3Fixtures.h"
#include "tagedit/LibraryTagger.h"
#include "tagedit/TagEditState.h"
#include "tagedit/TrackRows.h"
#include "tagengine/Id3Module.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <numeric>

namespace {

namespace test = songdeck::test;
using songdeck::library::LibraryDatabase;

constexpr qint64 TrackBytes = 5 * 1024 * 1024;
constexpr int TracksPerAlbum = 100;

int TrackCount()
{
    const int n = qEnvironmentVariableIntValue("SONGDECK_BENCH_TRACKS");
    return n > 0 ? n : 1000;
}

// The open library of TrackCount() tracks, with everything the tagger reports to.
struct Library {
    songdeck::bench::BenchFolder folder;
    QString root = folder.path() + "/music";
    songdeck::bench::OpenLibrary open{root, folder.path()};
    songdeck::Global& g = open.g;
    std::unique_ptr<songdeck::tagengine::Id3Module>& engine = open.engine;
    std::unique_ptr<songdeck::library::TrackLibrary>& library = open.library;
    songdeck::playback::PlayerState player;
    songdeck::playback::PlaylistModel playlist;
    songdeck::tagedit::TagEditState state;
    std::unique_ptr<songdeck::tagedit::TrackRows> rows;
    std::unique_ptr<songdeck::tagedit::LibraryTagger> tagger;
    QStringList paths;
    std::vector<int> all;

    Library()
    {
        // One tag (with a small cover, kept by every re-tag) and one frame repeated to 5 MB.
        const test::FrameSpec shape;
        const QByteArray tag = test::Id3v2Tag(
            {test::TextFrame("TPE1", "Artist"), test::TextFrame("TALB", "Album"), test::TextFrame("TIT2", "Title"),
             test::TextFrame("TRCK", "1"), test::CommFrame("Comment"), test::ApicFrame(test::CoverJpeg(200, 1))},
            512);
        const QByteArray bytes =
            tag + test::CbrStream(shape, int((TrackBytes - tag.size()) / test::MpegFrameLength(shape)));
        songdeck::library::TrackLibrary::RowBatch batch(*library);
        LibraryDatabase::Batch table(library->Database());
        for (int i = 0; i < TrackCount(); ++i) {
            const QString album = QString("%1/Album %2").arg(root).arg(i / TracksPerAlbum);
            QDir().mkpath(album);
            const QString path = QString("%1/%2.mp3").arg(album).arg(i, 4, 10, QChar('0'));
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
                qFatal("cannot write the benchmark tracks");
            out.close();
            open.Enter(path);
            table.Step();
            paths.append(path);
        }
        all.resize(size_t(TrackCount()));
        std::iota(all.begin(), all.end(), 0);
        rows = std::make_unique<songdeck::tagedit::TrackRows>(*library, *engine, player, playlist);
        tagger = std::make_unique<songdeck::tagedit::LibraryTagger>(*engine, g, state, *rows, *library);
        // A playlist of every track, as a user re-tagging what they listen to might have.
        for (const QString& path : paths) {
            player.PlayListPaths.append(path);
            ++player.PlayListCount;
            playlist.AppendRow({"Artist", "Album", "Title", "00:00", QString(), QString()});
        }
        ::sync();
    }
};

double CopyAll(const QStringList& paths, bool fresh = false);

void RemoveCopies(const QStringList& paths)
{
    for (const QString& path : paths)
        QFile::remove(path + ".copy");
}

Library& TheLibrary()
{
    static Library library;
    static const bool copied = (CopyAll(library.paths), true);  // the earlier copies
    Q_UNUSED(copied);
    return library;
}

// Copies every track over an earlier copy of it beside it (the first time to a new file), as
// `cp` onto an existing file does, and syncs each copy; the seconds it took. A re-tag replaces
// each track, which frees the blocks of its old version: copying over the earlier copies frees
// as much, so both sides pay for it. FreshCopy leaves that out, for the figure beside it.
double CopyAll(const QStringList& paths, bool fresh)
{
    if (fresh)
        RemoveCopies(paths);
    QElapsedTimer t;
    t.start();
    for (const QString& path : paths) {
        const std::string copy = (path + ".copy").toStdString();
        std::filesystem::copy_file(path.toStdString(), copy, std::filesystem::copy_options::overwrite_existing);
        const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0)
            qFatal("cannot sync a copy");
        ::close(fd);
    }
    return double(t.nsecsElapsed()) / 1e9;
}

void BM_CopySynced(benchmark::State& state)
{
    Library& l = TheLibrary();
    double fresh = 0;
    for (auto _ : state) {
        state.SetIterationTime(CopyAll(l.paths));
        fresh += CopyAll(l.paths, true);
    }
    state.counters["fresh_copy_ms"] = fresh * 1000 / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * TrackBytes * TrackCount());
}

void BM_RetagAll(benchmark::State& state)
{
    Library& l = TheLibrary();
    double copying = 0;
    double retagging = 0;
    for (auto _ : state) {
        copying += CopyAll(l.paths);
        QElapsedTimer t;
        t.start();
        const QStringList written = l.tagger->QuickRetag(l.all, QStringLiteral("Retagging all Files..."));
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        retagging += seconds;
        state.SetIterationTime(seconds);
        if (written.size() != TrackCount())
            state.SkipWithError("a track was not written");
    }
    RemoveCopies(l.paths);
    state.counters["ratio_to_copy"] = retagging / copying;
    state.counters["files_per_s"] = TrackCount() / (retagging / double(state.iterations()));
    state.SetBytesProcessed(state.iterations() * TrackBytes * TrackCount());
}

BENCHMARK(BM_CopySynced)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_RetagAll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return songdeck::bench::RunBenchmarks<QApplication>(argc, argv);
}
