// Sorting the library list by a column that holds one very long value among 20,000 rows that
// begin with numbers (the case a comparison walking each run of digits again made cost rows
// times the value's length):
//   BM_SortLongValue/0   the long value is 1 MB of letters
//   BM_SortLongValue/1   the long value is 1 MB of digits, which compare by their number
// The counter ratio_to_letters (on /1) is its time over the letters' time: the comparison of a
// long number must cost what the comparison of long text costs, not rows times its length.
#include "BenchMain.h"
#include "library/LibraryListModel.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <chrono>

namespace {

using songdeck::library::LibraryListModel;

constexpr int Rows = 20000;
constexpr int LongLength = 1 << 20;

double lettersSeconds = 0;

// The long value first, then rows in the column's order already (as after a sort, or as track
// numbers come): the merges then compare the long value with nearly every row.
LibraryListModel& modelWith(bool digits)
{
    static LibraryListModel model;
    model.Clear();
    LibraryListModel::Entry e;
    e.Row.ID = 1;
    e.Row.Title = QString(LongLength, digits ? QLatin1Char('5') : QLatin1Char('q'));
    model.Append(e);
    for (int i = 0; i < Rows; ++i) {
        e.Row.ID = i + 2;
        e.Row.Title = QStringLiteral("%1 Title").arg(i);
        model.Append(e);
    }
    return model;
}

void BM_SortLongValue(benchmark::State& state)
{
    const bool digits = state.range(0) == 1;
    LibraryListModel& model = modelWith(digits);
    double seconds = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        modelWith(digits);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        model.SortByColumn(songdeck::library::ColTitle, Qt::AscendingOrder);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    seconds /= std::max(runs, 1);
    if (!digits)
        lettersSeconds = seconds;
    else if (lettersSeconds > 0)
        state.counters["ratio_to_letters"] = seconds / lettersSeconds;
}
BENCHMARK(BM_SortLongValue)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    return songdeck::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
