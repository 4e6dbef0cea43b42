// Scanning a folder tree into a new library, next to the cost floor of reading the start of every
// file (where its tag lies):
//   BM_HeadRead   the first 64 KiB of every file, on as many threads as the scan reads with
//   BM_Scan       DirectoryScan into a new library: walk, IsMpegAudio, ReadTagV2, database rows,
//                 list rows and album thumbnails (a fresh thumbnail cache each time)
//   BM_ScanCoversKept  the same with the thumbnails of an earlier scan kept, as a new library of
//                 music seen before finds them: what the scan costs beside decoding covers
// BM_Scan reports files_per_s and ratio_to_head_read: its time per scan over the head read's,
// the head read measured in the same run, with a warm cache, beside each scan (the best of three
// reads just before it), so that both meet the same load of the machine. window_cpu_ms is the CPU
// time of the thread that runs the scan (the window's, in the program) and cpu_ms that of the
// whole process, readers included, per scan: they tell which side bounds it. The tree (2,000
// files of 3 minutes at 64 kbit/s in album folders of 12 tracks, each album with its own 500x500
// JPEG cover) is made once in the temporary folder, or in SONGDECK_BENCH_DIR when that names a
// folder, so that it can be reused.
#include <QApplication>
#include "BenchMain.h"
#include "common/Global.h"
#include "library/TrackLibrary.h"
#include "platform/SettingsStore.h"
#include "support/LibraryFixtures.h"
#include "support/Mp3Fixtures.h"
#include "tagengine/Id3Module.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

namespace test = songdeck::test;
using songdeck::library::LibraryDatabase;

constexpr int FileCount = 2000;
constexpr int TracksPerAlbum = 12;
constexpr int AlbumsPerArtist = 4;
constexpr int Seconds = 180;
constexpr int Kbps = 64;
constexpr qint64 HeadBytes = 64 * 1024;

struct Tree {
    std::unique_ptr<QTemporaryDir> temporary;
    QString root;  // the music
    QString work;  // library database, settings and thumbnail cache of the runs
    QStringList files;

    Tree()
    {
        QString base = qEnvironmentVariable("SONGDECK_BENCH_DIR");
        if (base.isEmpty()) {
            temporary = std::make_unique<QTemporaryDir>();
            base = temporary->path();
        }
        root = base + "/LibraryScan/music";
        work = base + "/LibraryScan/work";
        QDir().mkpath(work);
        test::FrameSpec shape;
        shape.bitrateKbps = Kbps;
        const int frames = Seconds * shape.sampleRate / test::MpegSamplesPerFrame(shape);
        const QByteArray audio = test::CbrStream(shape, frames);
        QByteArray cover;
        for (int i = 0; i < FileCount; ++i) {
            const int album = i / TracksPerAlbum;
            const int artist = album / AlbumsPerArtist;
            const int track = i % TracksPerAlbum + 1;
            const QString file = QString("%1/Artist %2/Album %3/%4 Song %5.mp3")
                                     .arg(root)
                                     .arg(artist, 3, 10, QChar('0'))
                                     .arg(album, 3, 10, QChar('0'))
                                     .arg(track, 2, 10, QChar('0'))
                                     .arg(i);
            files << file;
            if (QFile::exists(file))
                continue;
            if (track == 1)
                cover = test::CoverJpeg(500, album + 1);
            const QList<test::Id3Frame> tags = {test::TextFrame("TPE1", QString("Artist %1").arg(artist)),
                                                test::TextFrame("TALB", QString("Album %1").arg(album)),
                                                test::TextFrame("TIT2", QString("Song %1").arg(i)),
                                                test::TextFrame("TRCK", QString::number(track)),
                                                test::TextFrame("TYER", "2004"),
                                                test::TextFrame("TCON", "Rock"),
                                                test::TextFrame("TLEN", QString::number(Seconds * 1000)),
                                                test::CommFrame("Comment"),
                                                test::ApicFrame(cover)};
            QDir().mkpath(QFileInfo(file).path());
            QFile out(file);
            const QByteArray data = test::Id3v2Tag(tags, 1024) + audio;
            if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
                qFatal("cannot write the benchmark files");
        }
    }

    // Reads the first bytes (64 KiB) of every file on the scan's number of threads, each taking
    // the next file; returns the seconds it took.
    double HeadRead(qint64 bytes = HeadBytes) const
    {
        const int threads = songdeck::library::ScanReader::ThreadCount(files.size());
        std::atomic<qsizetype> next{0};
        QElapsedTimer t;
        t.start();
        std::vector<std::thread> readers;
        for (int i = 0; i < threads; ++i) {
            readers.emplace_back([&] {
                QByteArray buffer(bytes, '\0');
                for (qsizetype k = next++; k < files.size(); k = next++) {
                    QFile f(files[k]);
                    if (!f.open(QIODevice::ReadOnly) || f.read(buffer.data(), bytes) != bytes)
                        qFatal("cannot read a benchmark file");
                }
            });
        }
        for (std::thread& r : readers)
            r.join();
        return t.nsecsElapsed() / 1e9;
    }

    double BestHeadRead() const
    {
        double best = 1e9;
        for (int i = 0; i < 3; ++i)
            best = std::min(best, HeadRead());
        return best;
    }
};

// CPU time of the calling thread or of the whole process.
double CpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

Tree& TheTree()
{
    static Tree tree;
    return tree;
}

void BM_HeadRead(benchmark::State& state)
{
    Tree& tree = TheTree();
    tree.HeadRead();  // warm the cache
    double total = 0;
    for (auto _ : state) {
        const double seconds = tree.HeadRead();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["files_per_s"] = FileCount / (total / state.iterations());
}

// What one scan took: its seconds, and the CPU seconds of the thread that ran it and of the
// whole process.
struct ScanTimes {
    double seconds = 0, windowCpu = 0, allCpu = 0;
};

// One scan of the tree into a new library, the thumbnail cache as it is.
ScanTimes scanOnce(benchmark::State& state, songdeck::Global& g, const Tree& tree)
{
    const QString db = tree.root + "/Songdeck.mdb";
    LibraryDatabase::RemoveFiles(db);
    QString error;
    if (!LibraryDatabase::CreateFromTemplate(SONGDECK_TEMPLATE, db, &error))
        state.SkipWithError(error.toUtf8().constData());
    songdeck::tagengine::Id3Module engine(g.DataFolder, g.TagOption);
    songdeck::library::TrackLibrary library(g, engine);
    g.LibraryFolder = tree.root;
    g.LibraryDatabasePath = db;
    g.LibraryTrackCount = 0;
    if (!library.OpenLibraryConnection(&error))
        state.SkipWithError(error.toUtf8().constData());

    ScanTimes times;
    const double threadBefore = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double processBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer t;
    t.start();
    const auto report = library.DirectoryScan(tree.root);
    times.seconds = t.nsecsElapsed() / 1e9;
    times.windowCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadBefore;
    times.allCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
    if (report.Added != FileCount || library.List().Count() != FileCount)
        state.SkipWithError("not every file became a row");
    if (QDir(g.CoverCacheFolder).entryList({"*.bmp"}).size() != FileCount / TracksPerAlbum + 1)
        state.SkipWithError("not every album got its thumbnail");
    library.CloseLibraryConnection();
    LibraryDatabase::RemoveFiles(db);
    return times;
}

// Scans into a new library each time; newCovers: with no thumbnail made yet, else with the
// thumbnails of an earlier scan kept (a new library of music the program has seen before).
void scan(benchmark::State& state, bool newCovers)
{
    Tree& tree = TheTree();
    // Everything the scan reads is in the cache, as the head read's bytes are: a tag with its
    // cover runs past the first 64 KiB.
    tree.HeadRead(4 * HeadBytes);
    songdeck::platform::SettingsStore store(tree.work + "/Songdeck.ini");
    songdeck::Global g(store);
    g.DataFolder = tree.work + "/";
    g.CoverCacheFolder = tree.work + "/Cover/";
    const auto freshCovers = [&g] {
        QDir(g.CoverCacheFolder).removeRecursively();
        QDir().mkpath(g.CoverCacheFolder);
    };
    if (!newCovers) {
        freshCovers();
        scanOnce(state, g, tree);  // makes the thumbnails the timed scans find
    }
    double heads = 0, scans = 0, windowCpu = 0, allCpu = 0;
    for (auto _ : state) {
        if (newCovers)
            freshCovers();
        heads += tree.BestHeadRead();
        const ScanTimes times = scanOnce(state, g, tree);
        state.SetIterationTime(times.seconds);
        scans += times.seconds;
        windowCpu += times.windowCpu;
        allCpu += times.allCpu;
    }
    state.counters["files_per_s"] = FileCount / (scans / state.iterations());
    state.counters["ratio_to_head_read"] = scans / heads;
    state.counters["head_read_ms"] = heads / double(state.iterations()) * 1000;
    state.counters["window_cpu_ms"] = windowCpu / double(state.iterations()) * 1000;
    state.counters["cpu_ms"] = allCpu / double(state.iterations()) * 1000;
}

void BM_Scan(benchmark::State& state)
{
    scan(state, true);
}

void BM_ScanCoversKept(benchmark::State& state)
{
    scan(state, false);
}

BENCHMARK(BM_HeadRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ScanCoversKept)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return songdeck::bench::RunBenchmarks<QApplication>(argc, argv);
}
