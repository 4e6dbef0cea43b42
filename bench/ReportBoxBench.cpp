// A job's report of many paths through the GUI's message box presenter, as a Rename All or
// Relocate All shows it when every track of a large library failed (each path is listed):
//   BM_ReportBox/<paths>   from the call of MessageBox to the box closed by its first event
//                          round: measuring the text against the screen, moving it into the
//                          details area, laying the box out. Run offscreen
//                          (QT_QPA_PLATFORM=offscreen).
#include "BenchMain.h"
#include "library/LibraryText.h"
#include "platform/GuiPresenters.h"
#include "platform/MessageBox.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

namespace {

using namespace songdeck;

void BM_ReportBox(benchmark::State& state)
{
    platform::InstallGuiPresenters();
    QStringList paths;
    for (int i = 0; i < int(state.range(0)); ++i)
        paths << QString("/home/user/Music/A/Artist %1/Album/Artist - Album - %2 - A Song.mp3").arg(i / 12).arg(i % 12);
    const QString report = library::ProblemList("The following track(s) couldn't be relocated:", paths);
    for (auto _ : state) {
        // The box is closed as soon as it runs its own event loop: what is timed is its making.
        QTimer::singleShot(0, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->done(QMessageBox::Ok);
        });
        platform::MessageBox(report, platform::MsgButtons::Ok, "Relocate report", platform::MsgIcon::Exclamation);
    }
    state.counters["lines"] = double(paths.size() + 1);
}
BENCHMARK(BM_ReportBox)->Arg(100)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return songdeck::bench::RunBenchmarks<QApplication>(argc, argv);
}
