// The list rows: the model's columns and roles, the writers' protocol, loading, sorting, finding.
#include "LibraryFixture.h"

#include "library/TrackOrder.h"

#include <QIcon>

using namespace songdeck;
using namespace songdeck::test;
using library::LibraryListModel;
using library::LibraryRow;

namespace {

class LibraryListTest : public LibraryFixture {
protected:
    // Adds a track by the writers' protocol; returns its path.
    QString add(const QString& relative, const TrackSpec& shape = {})
    {
        const QString path = WriteTrack(g.LibraryFolder + "/" + relative, shape);
        engine.ReadTagV2(path);
        EXPECT_GE(lib.AddTrack(library::RowFromTag(engine.Tag2Info, path), false), 0);
        return path;
    }
    QList<LibraryRow> stored()
    {
        QList<LibraryRow> rows;
        lib.Database().ReadAll([&](LibraryRow& r) { rows.append(r); });
        return rows;
    }
    QList<LibraryRow> listed()
    {
        QList<LibraryRow> rows;
        for (int i = 0; i < lib.List().Count(); ++i)
            rows.append(lib.List().Row(i));
        return rows;
    }
};

// Rows whose field holds the texts in turn, with IDs 1, 2, ...
void appendRows(LibraryListModel& model, QString LibraryRow::*field, const QStringList& texts)
{
    for (qsizetype i = 0; i < texts.size(); ++i) {
        LibraryListModel::Entry e;
        e.Row.*field = texts[i];
        e.Row.ID = i + 1;
        model.Append(e);
    }
}

TrackSpec titled(const QString& title, const QString& album = "Album")
{
    TrackSpec s;
    s.title = title;
    s.album = album;
    return s;
}

}  // namespace

TEST_F(LibraryListTest, TheModelKeepsThirteenColumnsWithHeadersChecksAndIcons)
{
    LibraryListModel& m = lib.List();
    EXPECT_EQ(m.columnCount(), 13);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "Filename");
    EXPECT_EQ(m.headerData(12, Qt::Horizontal).toString(), "Filelength");
    EXPECT_TRUE(m.setHeaderData(1, Qt::Horizontal, "Performer", Qt::DisplayRole));
    const QIcon icon(QPixmap(8, 8));
    EXPECT_TRUE(m.setHeaderData(1, Qt::Horizontal, icon, Qt::DecorationRole));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Performer");
    EXPECT_FALSE(m.headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());
    EXPECT_FALSE(m.setHeaderData(13, Qt::Horizontal, "Extra"));
    EXPECT_EQ(m.columnCount(), 13);

    openNewLibrary(dir.path() + "/lib");
    add("a.mp3");
    const QModelIndex first = m.index(0, 0);
    EXPECT_EQ(m.data(first).toString(), "a.mp3");
    EXPECT_EQ(m.data(m.index(0, library::ColID)).toString(), "1");
    // No check box: the commands act on the selection alone.
    EXPECT_FALSE(m.data(first, Qt::CheckStateRole).isValid());
    EXPECT_FALSE(m.flags(first) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m.setData(first, Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(m.data(first, Qt::DecorationRole).value<QIcon>().isNull());  // the default icon
    EXPECT_FALSE(m.index(0, 13).isValid());
    EXPECT_EQ(m.rowCount(first), 0);
}

TEST_F(LibraryListTest, TheWritersKeepTableAndListInStep)
{
    openNewLibrary(dir.path() + "/lib");
    add("a.mp3", titled("One"));
    const QString second = add("b.mp3", titled("Two"));
    add("c.mp3", titled("Three"));
    EXPECT_EQ(listed(), stored());
    EXPECT_EQ(lib.SelectedRow(), 2);  // a new row is selected

    engine.ReadTagV2(second);
    engine.Tag2Info.Title = "Zwei";
    const int row = lib.List().FindID(2);
    ASSERT_TRUE(lib.UpdateTrack(row, library::RowFromTag(engine.Tag2Info, second)));
    EXPECT_EQ(listed(), stored());
    EXPECT_EQ(lib.List().Row(row).Title, "Zwei");

    ASSERT_TRUE(lib.RemoveTrack(lib.List().FindID(1)));
    EXPECT_EQ(listed(), stored());
    EXPECT_EQ(lib.List().Count(), 2);

    // Loading gives the same rows again, in ID order, and feeds the search only while it builds.
    search.building = true;
    lib.List().Clear();
    lib.LoadLibraryRows();
    EXPECT_EQ(listed(), stored());
    EXPECT_EQ(search.offered, QStringList({"Artist|Album|Zwei", "Artist|Album|Three"}));
    EXPECT_FALSE(search.dirty);  // loaded rows are in the cache already
    lib.SaveSearchCacheIfDirty();
    EXPECT_TRUE(search.calls.filter("save").isEmpty());

    // A single track added while the lists are built makes them dirty; the road saves them.
    add("d.mp3", titled("Four"));
    EXPECT_TRUE(search.dirty);
    lib.SaveSearchCacheIfDirty();
    EXPECT_EQ(search.calls.last(), "save " + lib.ChangeStamp());
}

TEST_F(LibraryListTest, ARowWhoseFileCannotBeDeletedStays)
{
    openNewLibrary(dir.path() + "/lib");
    add("a.mp3", titled("One"));
    add("b.mp3", titled("Two"));
    const QList<LibraryRow> before = stored();
    bool asked = false;
    // The row goes only once its file is gone: while the file is deleted the row is still
    // there, and when the file stays, so does its row.
    EXPECT_FALSE(lib.EraseTrack(lib.List().FindID(2), [&] {
        asked = true;
        EXPECT_EQ(stored(), before);
        return false;
    }));
    EXPECT_TRUE(asked);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(listed(), before);
    // Refused by the table, the file is not even offered.
    disk.Set(FailingDisk::Fault::ReadOnly);
    asked = false;
    EXPECT_FALSE(lib.EraseTrack(0, [&] { return asked = true; }));
    disk.Set(FailingDisk::Fault::None);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(lib.RowError().contains("is read-only"));
    EXPECT_EQ(listed(), before);
}

TEST_F(LibraryListTest, FolderOrderThenColumnClicksThatFlipOnTheSameColumn)
{
    openNewLibrary(dir.path() + "/lib");
    TrackSpec b = titled("b");
    b.artist = "Beta";
    add("B/Track 10.mp3", b);
    add("B/Track 2.mp3", b);
    add("A/z.mp3", titled("z"));
    add("a/y.mp3", titled("y"));
    add("A/Track 1.mp3", titled("t"));
    lib.Sort_MP3_List();
    // Folders without regard to letter case (equal ones keep their order), then file names,
    // with numbers by value.
    EXPECT_EQ(listNames(), QStringList({"Track 1.mp3", "z.mp3", "y.mp3", "Track 2.mp3", "Track 10.mp3"}));
    EXPECT_EQ(lib.List().SortColumn(), library::ColFolder);

    // The first click on the file-name column reverses the order (it counts as the last one).
    lib.MP3_List_ColumnClick(library::ColFileName);
    EXPECT_EQ(listNames(), QStringList({"z.mp3", "y.mp3", "Track 10.mp3", "Track 2.mp3", "Track 1.mp3"}));
    // Another column keeps the order; the same column again flips it.
    lib.MP3_List_ColumnClick(library::ColArtist);
    EXPECT_EQ(lib.List().Row(0).Artist, "Beta");
    lib.MP3_List_ColumnClick(library::ColArtist);
    EXPECT_EQ(lib.List().Row(0).Artist, "Artist");
    EXPECT_EQ(lib.List().SortOrder(), Qt::AscendingOrder);
    EXPECT_EQ(listed().size(), 5);
}

// The Track column shows a track's number as the editor panels show it ("3" for "03/12") and a
// text that is no number as it stands; the row and the table hold the text as a scan stores it
// (cut to the library's width), and so does a tag write's update. Sorting and finding go by what
// the column shows.
TEST_F(LibraryListTest, TheTrackColumnShowsTheTracksNumber)
{
    openNewLibrary(dir.path() + "/lib");
    const struct {
        const char* name;
        const char* tag;
        const char* stored;
        const char* shown;
    } tracks[] = {
        {"a.mp3", "03/12", "03/1", "3"}, {"b.mp3", "10/12", "10/1", "10"}, {"c.mp3", "07", "07", "7"},
        {"d.mp3", "A1", "A1", "A1"},     {"e.mp3", "9", "9", "9"},         {"f.mp3", "3", "3", "3"},
    };
    for (const auto& t : tracks) {
        TrackSpec made = titled(t.name);
        made.track = t.tag;
        WriteTrack(g.LibraryFolder + "/f/" + t.name, made);
    }
    lib.DirectoryScan(g.LibraryFolder);
    lib.Sort_MP3_List();
    LibraryListModel& m = lib.List();
    ASSERT_EQ(listNames(), QStringList({"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3"}));
    const auto shownTrack = [&](int row) { return m.data(m.index(row, library::ColTrack)).toString(); };
    for (int row = 0; row < m.Count(); ++row) {
        EXPECT_EQ(m.Row(row).Track, tracks[row].stored) << tracks[row].tag;
        EXPECT_EQ(shownTrack(row), tracks[row].shown) << tracks[row].tag;
    }

    // By the numbers shown; equal ones keep their order.
    m.SortByColumn(library::ColTrack, Qt::AscendingOrder);
    EXPECT_EQ(listNames(), QStringList({"a.mp3", "f.mp3", "c.mp3", "e.mp3", "b.mp3", "d.mp3"}));

    // A tag write's update stores the track as the scan does: the number shown stays.
    const QString path = m.Row(0).Path();
    engine.ReadTagV2(path);
    engine.Tag2Info.Title = "Third";
    ASSERT_TRUE(lib.UpdateTrack(0, library::RowFromTag(engine.Tag2Info, path)));
    EXPECT_EQ(m.Row(0).Track, "03/1");
    EXPECT_EQ(shownTrack(0), "3");
    EXPECT_TRUE(stored().contains(m.Row(0)));
    const struct {
        const char* text;
        const char* found;  // "" for none
    } finds[] = {{"10", "b.mp3"}, {"10/1", ""}, {"07", ""}, {"a1", "d.mp3"}, {"9", "e.mp3"}};
    for (const auto& f : finds) {
        const int row = m.Find(f.text, true, 0);
        EXPECT_EQ(row < 0 ? QString() : m.Row(row).FileName, f.found) << f.text;
    }
}

TEST_F(LibraryListTest, FindSelectsTheFirstMatchOrTheFirstRow)
{
    openNewLibrary(dir.path() + "/lib");
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "b2.mp3", "e.mp3"})
        add(QString("f/") + name, titled(name, name[0] == 'b' ? "Blue" : "Red"));
    struct Case {
        const char* text;
        int where;
        int mode;
        int selected;  // the row selected before
        int expected;
    };
    const Case cases[] = {
        {"C.MP3", 0, 1, 4, 2},    // from the first row, letter case ignored
        {"Blue", 1, 1, 4, 1},     // a sub-item
        {"Blue", 1, 2, 4, 1},     // below the last match: a second pass from the first row
        {"Blue", 1, 2, 2, 3},     // from the selected row on
        {"Blue", 1, 0, 4, 0},     // no second pass: the first row
        {"nothing", 0, 2, 3, 0},  // no match at all: the first row
        {"5", 1, 1, 0, 4},        // the ID column
        {"b", 0, 1, 3, 0},        // the whole name must match
    };
    for (const Case& c : cases) {
        lib.SelectRow(c.selected);
        EXPECT_EQ(lib.MP3Find(c.text, c.where, c.mode, false), c.expected) << c.text << " mode " << c.mode;
        EXPECT_EQ(lib.SelectedRow(), c.expected);
        EXPECT_EQ(lib.Selection().selectedRows().size(), 1);  // the only selected row
    }
}

TEST(NaturalOrder, SortKeysCompareAsTheTextsDoWhateverTheirDigits)
{
    // The sorts compare keys made once per row; they must order as NaturalCompare does, long runs
    // of digits (and of leading zeros) included.
    const QString run(100000, '7');
    const QStringList texts = {
        // clang-format off
        "", "a", "A", "b", "Track 2", "track 10", "Track 02", "Track 2b", "Track 2 ", "0", "00", "007", "7",
        "10", "9", "1" + run, "2" + run, run, "0000" + run, QString(50000, '0'), "x" + run + "y", "x" + run + "z",
        "x" + run, "é", "É", "Ω", " 1", "-1", "1-", "a1b2", "a01b2", "a1b02", "12345678901234567890",
        "99999999999999999999", "1e5", "~", "1" + QString(70000, '0'), "9" + QString(65535, '0'),
        // clang-format on
    };
    const auto sign = [](int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; };
    std::vector<std::u16string> keys;
    for (const QString& t : texts)
        keys.push_back(library::NaturalSortKey(t));
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = 0; j < texts.size(); ++j)
            EXPECT_EQ(sign(keys[size_t(i)].compare(keys[size_t(j)])), sign(library::NaturalCompare(texts[i], texts[j])))
                << i << " " << j;

    // A column sort gives the same order as sorting by the comparison itself.
    LibraryListModel model;
    appendRows(model, &LibraryRow::Title, texts);
    QStringList expected = texts;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const QString& a, const QString& b) { return library::NaturalCompare(a, b) < 0; });
    model.SortByColumn(library::ColTitle, Qt::AscendingOrder);
    QStringList sorted;
    for (int i = 0; i < model.Count(); ++i)
        sorted << model.Row(i).Title;
    EXPECT_TRUE(sorted == expected);
}

// The order of tracks (the Track column's sort, every album's order): an empty track, then
// numbers by value, then texts; and the keys the column's sort compares, which must order as the
// tracks do wherever the texts stop fitting in them.
TEST(TrackOrder, NumbersThenTextsAndKeysThatCompareAsTheTracksDo)
{
    const QStringList inOrder = {"",      "-1", "1",  "02/12", "3",  "3 of 12", "10",
                                 "99999", "A1", "a2", "A10",   "B1", "b2",      "Side C"};
    for (qsizetype i = 0; i + 1 < inOrder.size(); ++i)
        EXPECT_LT(library::CompareTracks(inOrder[i], inOrder[i + 1]), 0)
            << (inOrder[i] + " " + inOrder[i + 1]).toStdString();
    for (const auto& [a, b] : {std::pair<QString, QString>{"7", "07/12"}, {" 7 ", "7"}, {"a1", "A01"}, {"", ""}})
        EXPECT_EQ(library::CompareTracks(a, b), 0) << (a + " " + b).toStdString();

    const QString nul(QChar(0));
    const QStringList tracks = {
        // clang-format off
        "", "0", "00", "7", "07", " 7 ", "7/12", "7 /x", "/12", "32767", "32768", "0000000000000000001",
        "16777214", "16777215", "16777216", "16777217", "4294967295", "4294967296", "99999999999999999999",
        "A", "a", "A1", "a1", "A01", "A2", "A10", "AB", "ab1", "ab2", "abc", "abc1", "abc2", "abcd", "abce", "abcde",
        "Side A", "Side B", "side b", "a" + nul, "a" + nul + "b", "a\x01", nul, "é", "É", "Ω", "ω",
        QString::fromUtf8("\xF0\x9D\x84\x9E"), "x1y", "x01y", "x1z", "1a", "1 a", "1e2", "&H1F", "-", "+", "~",
        "Track " + QString(1000, '9'), "a000001", "a1b", "a1c", "a16777216b", "a16777216c",
        // Runs too long for a key's field, and what follows them.
        "16777216a", "16777216c", "16777217b", "4294967296b", "16777215z", "a16777217a1",
        // clang-format on
    };
    const auto sign = [](int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; };
    for (const QString& a : tracks) {
        for (const QString& b : tracks) {
            EXPECT_EQ(sign(library::CompareTrackKeys(library::TrackKeyOf(a), a, library::TrackKeyOf(b), b)),
                      sign(library::CompareTracks(a, b)))
                << (a + " / " + b).toStdString();
        }
    }

    // The column's sort gives the order of the comparison, stably, either way round: of tracks
    // that keys hold whole, equal ones among them, and of tracks that they do not.
    const auto sortsAsCompared = [](const QStringList& texts) {
        LibraryListModel model;
        appendRows(model, &LibraryRow::Track, texts);
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            std::vector<qint64> expected;
            for (int i = 0; i < model.Count(); ++i)
                expected.push_back(model.Row(i).ID);
            std::stable_sort(expected.begin(), expected.end(), [&](qint64 a, qint64 b) {
                const int c = library::CompareTracks(texts[a - 1], texts[b - 1]);
                return order == Qt::AscendingOrder ? c < 0 : c > 0;
            });
            model.SortByColumn(library::ColTrack, order);
            std::vector<qint64> sorted;
            for (int i = 0; i < model.Count(); ++i)
                sorted.push_back(model.Row(i).ID);
            EXPECT_EQ(sorted, expected) << texts.join(",").left(200).toStdString() << " "
                                        << (order == Qt::AscendingOrder ? "ascending" : "descending");
        }
    };
    sortsAsCompared({"b2", "3", "A1", "03", "a1", "10", "", "B1", "3/12", "A01", "2", "b2", "07", "7"});
    QStringList reversed = tracks;
    std::reverse(reversed.begin(), reversed.end());
    sortsAsCompared(reversed + reversed);
}
