// Sorting the library list by a column that holds one very long value among 20,000 rows that
// begin with numbers (the case a comparison walking each run of digits again made cost rows
// times the value's length):
//   BM_SortLongValue/0   the long value is 1 MB of letters
//   BM_SortLongValue/1   the long value is 1 MB of digits, which compare by their number
// The counter ratio_to_letters (on /1) is its time over the letters' time: the comparison of a
// long number must cost what the comparison of long text costs, not rows times its length.
//
// Sorting 50,000 rows in folder order (albums of tracks 1 to 12) by the Track column:
//   BM_SortTrack   the list's sort, alternated in each iteration with the way the list sorted
//                  tracks before it ordered them as it shows them: a key of the row's own text
//                  per row, then the same stable sort and the same reordering of the rows. Its
//                  time is the list's sort; earlier_ms is the other, ratio_to_earlier the list's
//                  time over it.
#include "BenchMain.h"
#include "library/LibraryListModel.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <numeric>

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

constexpr int TrackRows = 50000;
constexpr int AlbumTracks = 12;

// The rows as a load leaves them: in folder order, each repeated text one shared string.
const QVector<LibraryListModel::Entry>& albumRows()
{
    static QVector<LibraryListModel::Entry> rows;
    if (!rows.isEmpty())
        return rows;
    QStringList tracks;
    for (int t = 1; t <= AlbumTracks; ++t)
        tracks << QString::number(t);
    QString folder;
    for (int i = 0; i < TrackRows; ++i) {
        if (i % AlbumTracks == 0)
            folder = QStringLiteral("/music/Artist %1/Album %1").arg(i / AlbumTracks);
        LibraryListModel::Entry e;
        e.Row.ID = i + 1;
        e.Row.Folder = folder;
        e.Row.Track = tracks[i % AlbumTracks];
        e.Row.Title = QStringLiteral("Title %1").arg(i);
        e.Row.FileName = QStringLiteral("%1 Title %2.mp3").arg(e.Row.Track, QString::number(i));
        rows.append(e);
    }
    return rows;
}

// The Track sort as the list did it before: each row's key made of the row's own track text.
void earlierTrackSort(LibraryListModel& model)
{
    const int n = model.Count();
    std::vector<std::u16string> keys(n);
    for (int i = 0; i < n; ++i)
        keys[i] = songdeck::library::NaturalSortKey(model.Row(i).Track);
    std::vector<int> positions(n);
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    model.Reorder(positions);
}

std::vector<qint64> idsOf(const LibraryListModel& model)
{
    std::vector<qint64> ids;
    for (int i = 0; i < model.Count(); ++i)
        ids.push_back(model.Row(i).ID);
    return ids;
}

void BM_SortTrack(benchmark::State& state)
{
    LibraryListModel model;
    double now = 0;
    double earlier = 0;
    int runs = 0;
    const auto timed = [&](auto sort) {
        // A list of its own, as the program's is: a list shared with albumRows() would be copied
        // at the sort's first move of a row, inside the time.
        QVector<LibraryListModel::Entry> rows = albumRows();
        rows.detach();
        model.SetRows(std::move(rows));
        const auto start = std::chrono::steady_clock::now();
        sort();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const auto sortNow = [&] { model.SortByColumn(songdeck::library::ColTrack, Qt::AscendingOrder); };
    const auto sortEarlier = [&] { earlierTrackSort(model); };
    timed(sortEarlier);
    const std::vector<qint64> earlierOrder = idsOf(model);
    timed(sortNow);
    if (idsOf(model) != earlierOrder) {
        state.SkipWithError("the two sorts order the rows differently");
        return;
    }
    for (auto _ : state) {
        // Alternated, the one first in one iteration second in the next: a machine busy with
        // other work slows both alike.
        double e = 0;
        double s = 0;
        if (runs % 2 == 0) {
            e = timed(sortEarlier);
            s = timed(sortNow);
        } else {
            s = timed(sortNow);
            e = timed(sortEarlier);
        }
        state.SetIterationTime(s);
        now += s;
        earlier += e;
        ++runs;
    }
    state.counters["earlier_ms"] = earlier * 1000 / std::max(runs, 1);
    if (earlier > 0)
        state.counters["ratio_to_earlier"] = now / earlier;
}
BENCHMARK(BM_SortTrack)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

}  // namespace

int main(int argc, char** argv)
{
    return songdeck::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
