// Tracks > Remove > Selection of 10,000 rows through the main window (shown, the list a view of
// the library's rows), the whole library selected:
//   BM_RemoveRows  from the menu command to its return, every row out of the list and the table;
//                  longest_hold_ms is the longest time the window went without handling its
//                  events meanwhile (a timer that fires in every event round tells them), which
//                  is how long a user saw it stand still
// Remove does not look at the files, so the rows name files that are not there. Before each run
// the table gets its rows again and the list reads them (not timed).
#include <QApplication>
#include "BenchLibrary.h"
#include "BenchMain.h"
#include "BenchWindow.h"
#include "frame/Base.h"
#include "library/LibraryRow.h"
#include "library/TrackLibrary.h"
#include "platform/MessageBox.h"

#include <benchmark/benchmark.h>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <memory>

namespace {

using songdeck::library::LibraryDatabase;
using songdeck::library::LibraryRow;

constexpr int Rows = 10000;

struct Rig {
    QTemporaryDir temporary;
    QString root = temporary.path() + "/Music";
    std::unique_ptr<songdeck::bench::StartedWindow> started;
    songdeck::library::TrackLibrary* library = nullptr;

    Rig()
    {
        songdeck::platform::MessageScript::Start();  // the load report
        QDir().mkpath(root);
        QString error;
        if (!LibraryDatabase::CreateFromTemplate(SONGDECK_TEMPLATE, root + "/Songdeck.mdb", &error))
            qFatal("%s", qPrintable(error));
        started = std::make_unique<songdeck::bench::StartedWindow>(temporary.path() + "/home");
        library = &started->ctx.Library;
        library->OpenLibraryFolder(root);
        if (!library->LibraryOpen())
            qFatal("the library did not open");
        started->window->show();
    }
    ~Rig() { songdeck::platform::MessageScript::Stop(); }

    // The library's rows, in the table and in the list, all of them selected.
    void fill()
    {
        {
            LibraryDatabase::Batch batch(library->Database());
            for (int i = 0; i < Rows; ++i) {
                const int album = i / 12;
                const LibraryRow r =
                    songdeck::bench::MadeUpRow(i + 1, album / 4, album, i % 12 + 1, QString("Song %1").arg(i), root);
                if (!library->Database().Insert(r))
                    qFatal("cannot fill the library");
                batch.Step();
            }
        }
        if (!library->LoadLibraryRows() || library->List().Count() != Rows)
            qFatal("the rows did not load");
        library->SelectRow(0);
        started->window->MP3_List->selectAll();
        QCoreApplication::processEvents();
    }
};

void BM_RemoveRows(benchmark::State& state)
{
    Rig rig;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.fill();
        QElapsedTimer clock;
        qint64 last = -1;
        QTimer round;
        QObject::connect(&round, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, double(now - std::max<qint64>(last, 0)) / 1e6);
            last = now;
        });
        round.start(0);
        rig.started->window->UpdateMenuStates();
        QAction* remove = rig.started->window->MenuItem("mnu_Remove_Selection");
        state.ResumeTiming();
        clock.start();
        remove->trigger();
        const qint64 end = clock.nsecsElapsed();
        state.PauseTiming();
        round.stop();
        longest = std::max(longest, double(end - std::max<qint64>(last, 0)) / 1e6);
        if (rig.library->List().Count() != 0 || rig.library->Database().RowCount() != 0)
            state.SkipWithError("rows were left");
        state.ResumeTiming();
    }
    state.counters["longest_hold_ms"] = longest;
}

BENCHMARK(BM_RemoveRows)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return songdeck::bench::RunBenchmarks<QApplication>(argc, argv);
}
