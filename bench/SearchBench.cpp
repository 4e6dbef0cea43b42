// The library search on a list of 100,000 rows with 20,000 artists and 40,000 albums (two or
// three tracks per album; one artist, "Various", carries every tenth row), the panel's result
// lists and the library list attached to views:
//   BM_Keypress100k    one keypress in the level-1 box (argument: 0 artists, 1 albums, 2 titles):
//                      the text alternates between "" (every value) and a letter, then two
//                      letters, so that every keypress refills the list and its count
//   BM_Level3Pick100k  a level-3 pick (artist and album picked): the matching rows selected
//   BM_Level1Pick100k  a level-1 pick of "Various" (10,000 scattered rows): the next level's
//                      candidates gathered and the rows selected
//   BM_FirstShow100k   what a load adds once: the first filter of the artists, with their keys
//                      and alphabetical order (argument 0), or the first pick after the list
//                      changed, with the row index made again (argument 1; "Various" as above)
#include "BenchMain.h"
#include "common/Global.h"
#include "library/TrackLibrary.h"
#include "platform/SettingsStore.h"
#include "search/Searches.h"
#include "tagengine/Id3Module.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QListView>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeView>
#include <memory>

namespace {

using namespace songdeck;

constexpr int Rows = 100000;
constexpr int Artists = 20000;
constexpr int Albums = 40000;

// A made-up name of a few capitalised words; one in ten in Greek, some with accents.
QString name(QRandomGenerator& random, int words)
{
    static const char16_t* const latin[] = {u"ka",  u"lo", u"mi", u"ra", u"to", u"ne",  u"su",  u"vé",
                                            u"dri", u"an", u"el", u"or", u"bü", u"sta", u"qui", u"zen"};
    static const char16_t* const greek[] = {u"κα", u"λο", u"μι", u"ρά", u"το", u"νε", u"σο", u"ξη"};
    const bool isGreek = random.bounded(10) == 0;
    QStringList parts;
    for (int w = 0; w < words; ++w) {
        QString word;
        for (int s = 2 + random.bounded(3); s > 0; --s)
            word += QString::fromUtf16(isGreek ? greek[random.bounded(8)] : latin[random.bounded(16)]);
        word[0] = word[0].toUpper();
        parts.append(word);
    }
    return parts.join(QLatin1Char(' '));
}

struct Fixture {
    QTemporaryDir dir;
    platform::SettingsStore store{dir.filePath("Songdeck.ini")};
    Global g{store};
    tagengine::Id3Module engine{g.DataFolder, g.TagOption};
    search::SearchState state;
    search::Searches searches{state, g};
    library::TrackLibrary library{g, engine, &searches};
    QTreeView libraryView;
    QListView lists[3];
    QString level2Album, level3Titles[2];

    Fixture()
    {
        QRandomGenerator random(18);
        QStringList artists, albums;
        for (int i = 0; i < Artists; ++i)
            artists.append(name(random, 1 + random.bounded(2)) + QString(" %1").arg(i));
        artists[0] = QStringLiteral("Various");
        for (int i = 0; i < Albums; ++i)
            albums.append(name(random, 1 + random.bounded(3)) + QString(" %1").arg(i));
        QVector<library::LibraryListModel::Entry> entries;
        entries.reserve(Rows);
        for (int r = 0; r < Rows; ++r) {
            library::LibraryListModel::Entry e;
            const int album = int(qint64(r) * Albums / Rows);
            e.Row.Artist = r % 10 == 0 ? artists[0] : artists[1 + album % (Artists - 1)];
            e.Row.Album = albums[album];
            e.Row.Title = name(random, 1 + random.bounded(3));
            e.Row.Folder = QStringLiteral("/music/") + e.Row.Artist + '/' + e.Row.Album;
            e.Row.FileName = QString("%1 %2.mp3").arg(r % 3 + 1, 2, 10, QChar('0')).arg(e.Row.Title);
            e.Row.ID = r + 1;
            searches.AddSearchArtist(e.Row.Artist);
            searches.AddSearchAlbum(e.Row.Album);
            searches.AddSearchTitle(e.Row.Title);
            entries.append(std::move(e));
        }
        library.List().SetRows(entries);
        libraryView.setModel(&library.List());
        libraryView.setSelectionModel(&library.Selection());
        libraryView.setUniformRowHeights(true);
        libraryView.resize(800, 400);
        libraryView.show();
        for (int level = 1; level <= 3; ++level) {
            lists[level - 1].setModel(&searches.Results(level));
            lists[level - 1].setUniformItemSizes(true);
            lists[level - 1].resize(220, 240);
            lists[level - 1].show();
        }
        searches.SetLibrary(&library);
        searches.FilterSearchLevel1();
        // A picked artist and album with three tracks, for the level-3 picks.
        const library::LibraryRow& row = library.List().Row(Rows / 2 + 1);
        searches.ListSearchResult_Click(row.Artist);
        level2Album = row.Album;
        searches.ListSearchResult2_Click(level2Album);
        level3Titles[0] = row.Title;
        level3Titles[1] = library.List().Row(Rows / 2 + 2).Title;
        QApplication::processEvents();
    }
};

// Made at first use and dropped before the application object goes: its views are widgets.
std::unique_ptr<Fixture> theFixture;

Fixture& fixture()
{
    if (!theFixture)
        theFixture = std::make_unique<Fixture>();
    return *theFixture;
}

void BM_Keypress100k(benchmark::State& state)
{
    Fixture& f = fixture();
    f.searches.OptionSearchOn_Click(int(state.range(0)));
    const QString texts[] = {QString(), QStringLiteral("k"), QString(), QStringLiteral("ka"),
                             QString(), QStringLiteral("Σ")};
    int i = 0;
    qint64 shown = 0;
    for (auto _ : state) {
        f.searches.SetSearchText(1, texts[i++ % 6]);
        shown += f.searches.Results(1).Count();
        QApplication::processEvents();  // the list view takes the new rows
    }
    state.counters["values"] = f.state.Source(1, int(state.range(0))).Count();
    state.counters["shown_avg"] = double(shown) / double(state.iterations());
}

void BM_Level3Pick100k(benchmark::State& state)
{
    Fixture& f = fixture();
    f.searches.OptionSearchOn_Click(0);
    const library::LibraryRow row = f.library.List().Row(Rows / 2 + 1);
    f.searches.ListSearchResult_Click(row.Artist);
    f.searches.ListSearchResult2_Click(f.level2Album);
    int i = 0;
    for (auto _ : state) {
        f.searches.ListSearchResult3_Click(f.level3Titles[i++ % 2]);
        QApplication::processEvents();
    }
    state.counters["selected"] = double(f.library.Selection().selectedRows().size());
}

void BM_Level1Pick100k(benchmark::State& state)
{
    Fixture& f = fixture();
    f.searches.OptionSearchOn_Click(0);
    for (auto _ : state) {
        f.searches.ListSearchResult_Click(QStringLiteral("Various"));
        QApplication::processEvents();
    }
    state.counters["selected"] = double(f.library.Selection().selectedRows().size());
    state.counters["level2"] = f.searches.Results(2).Count();
}

void BM_FirstShow100k(benchmark::State& state)
{
    Fixture& f = fixture();
    f.searches.OptionSearchOn_Click(0);
    const bool filter = state.range(0) == 0;
    for (auto _ : state) {
        state.PauseTiming();
        // As after a load: new value lists, or a list that changed under the index.
        if (filter) {
            search::SearchValueList artists = f.state.SearchArtists;
            f.state.SearchArtists.Clear();
            for (const QString& a : artists.Values())
                f.state.SearchArtists.AddUnchecked(a);
        } else {
            f.library.List().SortFolderOrder();
        }
        state.ResumeTiming();
        if (filter)
            f.searches.FilterSearchLevel1();
        else
            f.searches.ListSearchResult_Click(QStringLiteral("Various"));
    }
}

}  // namespace

BENCHMARK(BM_Keypress100k)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_Level3Pick100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Level1Pick100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstShow100k)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Iterations(5);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return songdeck::bench::RunBenchmarks<QApplication>(argc, argv, [] { theFixture.reset(); });
}
