// A library of 100,000 rows in the main window's list:
//   BM_OpenFirst100k  the program started with the library as the last one used, in a fresh
//                     process each time, with the library's files (database, search cache,
//                     thumbnails, settings) dropped from the page cache before: from the main
//                     window shown to the list loaded (options, sort) and its first row shown in
//                     the panels; peak_rss_mb is the high-water mark of resident memory of the
//                     timed processes alone, each over its whole life
//   BM_Open100k   LoadLibrary: the database opened, the search cache read, every row loaded into
//                 the list (a view attached) with its album thumbnail, the list sorted into
//                 folder order; rss_mb is the memory the loaded library takes
//   BM_Sort100k   sorting the list by the title column (from folder order)
//   BM_Find100k   MP3Find of the last row's file name (argument 0) or of its title (1) from the
//                 first row: the longest search
// The library (8,000 albums of 12 or 13 tracks by 2,000 artists, a cached thumbnail per album) is
// made once in the temporary folder, or in SONGDECK_BENCH_DIR when that names a folder.
#include <QApplication>
#include "BenchChild.h"
#include "BenchLibrary.h"
#include "BenchMain.h"
#include "BenchWindow.h"
#include "common/Global.h"
#include "library/TrackLibrary.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"
#include "search/Searches.h"
#include "tagengine/Id3Module.h"

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTreeView>
#include <memory>

namespace {

using songdeck::library::LibraryDatabase;
using songdeck::library::LibraryRow;

constexpr int Rows = 100000;
constexpr int Albums = 8000;
constexpr int ArtistsCount = 2000;

double residentMegabytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0) : 0;
}

struct Library {
    std::unique_ptr<QTemporaryDir> temporary;
    QString folder;
    std::unique_ptr<songdeck::platform::SettingsStore> store;
    std::unique_ptr<songdeck::Global> g;

    Library()
    {
        QString base = qEnvironmentVariable("SONGDECK_BENCH_DIR");
        if (base.isEmpty()) {
            temporary = std::make_unique<QTemporaryDir>();
            base = temporary->path();
        }
        folder = base + "/LibraryList";
        QDir().mkpath(folder + "/Cover");
        store = std::make_unique<songdeck::platform::SettingsStore>(folder + "/Songdeck.ini");
        g = std::make_unique<songdeck::Global>(*store);
        g->DataFolder = folder + "/";
        g->CoverCacheFolder = folder + "/Cover/";
        g->LibraryFolder = folder;
        g->LibraryDatabasePath = folder + "/Songdeck.mdb";
        g->CurrentOptionSection = "MP3Options01";
        if (QFile::exists(g->LibraryDatabasePath))
            return;

        QString error;
        if (!LibraryDatabase::CreateFromTemplate(SONGDECK_TEMPLATE, g->LibraryDatabasePath, &error))
            qFatal("%s", qPrintable(error));
        LibraryDatabase db;
        if (!db.Open(g->LibraryDatabasePath, &error))
            qFatal("%s", qPrintable(error));
        QImage thumbnail(16, 16, QImage::Format_RGB32);
        LibraryDatabase::Batch batch(db);
        for (int i = 0; i < Rows; ++i) {
            const int album = i * Albums / Rows;
            const int artist = album * ArtistsCount / Albums;
            const LibraryRow r = songdeck::bench::MadeUpRow(i + 1, artist, album, i % 13 + 1,
                                                            QString("Song number %1 of the library").arg(i), "/music");
            if (!db.Insert(r))
                qFatal("cannot fill the benchmark library");
            batch.Step();
            const QString bitmap = g->CoverCacheFolder + songdeck::library::CoverKey(r.Artist, r.Album, r.VA) + ".bmp";
            if (!QFile::exists(bitmap)) {
                thumbnail.fill(QColor::fromHsv(album % 360, 200, 200));
                thumbnail.save(bitmap, "BMP");
            }
        }
    }
};

Library& TheLibrary()
{
    static Library library;
    return library;
}

// One run's library: what a start of the program has.
struct Run {
    Library& lib = TheLibrary();
    songdeck::search::SearchState searchState;
    songdeck::search::Searches searches{searchState, *lib.g};
    songdeck::tagengine::Id3Module engine{lib.g->DataFolder, lib.g->TagOption};
    songdeck::library::TrackLibrary library{*lib.g, engine, &searches};
    QTreeView view;

    Run()
    {
        view.setUniformRowHeights(true);
        view.setModel(&library.List());
        view.setSelectionModel(&library.Selection());
    }
    void Load()
    {
        lib.g->LibraryTrackCount = Rows;
        library.LoadLibrary();
        if (library.List().Count() != Rows)
            qFatal("the library did not load");
    }
};

// The child of BM_OpenFirst100k: the program's start-up in home, timed from the main window's
// first Show to the first row shown and painted, which is when the load report appears over it
// (a real box lets the window paint before it waits for the user).
int OpenFirstChild(const QStringList& arguments)
{
    struct ShowWatch : QObject {
        QElapsedTimer shown;
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (event->type() == QEvent::Show && !shown.isValid() && qobject_cast<QMainWindow*>(object))
                shown.start();
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    double seconds = 0;
    songdeck::platform::SetMessagePresenter([&](const songdeck::platform::MessageRecord& box) {
        if (box.title == "Library load report" && seconds == 0 && watch.shown.isValid()) {
            QCoreApplication::processEvents();
            seconds = double(watch.shown.nsecsElapsed()) / 1e9;
        }
        return songdeck::platform::MsgAnswer::Ok;
    });
    songdeck::bench::StartedWindow started(arguments.value(0));
    if (seconds == 0 || started.ctx.Library.List().Count() != Rows || started.ctx.Library.SelectedRow() != 0)
        qFatal("the library did not open with its first row shown");
    songdeck::bench::ReportToParent(seconds);
    return 0;
}

void BM_OpenFirst100k(benchmark::State& state)
{
    Library& lib = TheLibrary();
    // The home of the started program: the library is the last one used, its section holds its
    // count, and the cover cache is the library's.
    const QString home = lib.folder + "/home";
    QDir().mkpath(home + "/.config/Songdeck");
    QDir().mkpath(home + "/.local/share/Songdeck");
    QFile::link(lib.folder + "/Cover", home + "/.local/share/Songdeck/Cover");
    {
        QFile::remove(home + "/.config/Songdeck/Songdeck.ini");
        songdeck::platform::SettingsStore settings(home + "/.config/Songdeck/Songdeck.ini");
        settings.Set("Folders", "Startup", "1");
        settings.Set("Folders", "Library", lib.folder);
        settings.Set("RegSection", "Count", "1");
        settings.Set("MP3Options01", "MP3LibFolder", lib.folder);
        settings.Set("MP3Options01", "MP3inLib", QString::number(Rows));
    }
    // Once untimed: it writes the search cache and the media framework's plugin list.
    songdeck::bench::ChildFigures f = songdeck::bench::RunChild("open-first", {home});
    if (!f.Ok) {
        state.SkipWithError(f.Error.toStdString().c_str());
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        // Everything the start reads of the library and its home comes from the disk, as after a
        // restart of the machine, not from the pages the run before left.
        songdeck::bench::EvictFromPageCache({lib.folder});
        f = songdeck::bench::RunChild("open-first", {home});
        if (!f.Ok) {
            state.SkipWithError(f.Error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(f.Seconds);
        peak = std::max(peak, f.PeakMb);
    }
    state.counters["peak_rss_mb"] = peak;
}

void BM_Open100k(benchmark::State& state)
{
    songdeck::platform::MessageScript::Start();  // the load report
    {
        Run warmUp;
        warmUp.Load();
    }  // writes the search cache once
    double grown = 0;
    for (auto _ : state) {
        const double before = residentMegabytes();
        Run run;
        run.Load();
        grown = std::max(grown, residentMegabytes() - before);
    }
    state.counters["rss_mb"] = grown;
    songdeck::platform::MessageScript::Stop();
}

void BM_Sort100k(benchmark::State& state)
{
    songdeck::platform::MessageScript::Start();
    Run run;
    run.Load();
    for (auto _ : state) {
        state.PauseTiming();
        run.library.Sort_MP3_List();
        state.ResumeTiming();
        run.library.MP3_List_ColumnClick(songdeck::library::ColTitle);
    }
    songdeck::platform::MessageScript::Stop();
}

void BM_Find100k(benchmark::State& state)
{
    songdeck::platform::MessageScript::Start();
    Run run;
    run.Load();
    const LibraryRow& last = run.library.List().Row(Rows - 1);
    const QString text = state.range(0) == 0 ? last.FileName : last.Title;
    for (auto _ : state) {
        if (run.library.MP3Find(text, int(state.range(0)), 1, false) != Rows - 1)
            state.SkipWithError("found the wrong row");
    }
    songdeck::platform::MessageScript::Stop();
}

BENCHMARK(BM_OpenFirst100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Open100k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Sort100k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Find100k)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
