// The search levels without the panel's windows: prefix filters and counts, the three levels
// with each first-level field, the resets and clears, the rows a pick selects, and the panel's
// drag rules.
#include "common/Global.h"
#include "library/TrackLibrary.h"
#include "platform/SettingsStore.h"
#include "search/SearchBoxDrag.h"
#include "search/SearchKey.h"
#include "search/Searches.h"
#include "support/TestEnv.h"
#include "tagengine/Id3Module.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace songdeck;
using namespace songdeck::search;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(", ").toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

struct Track {
    QString artist, album, title;
};

class SearchLevelsTest : public ::testing::Test {
protected:
    void SetUp() override { searches.SetLibrary(&lib); }

    // The library list holds these rows, and the whole-library lists their values, as a load
    // leaves them.
    void load(const QList<Track>& tracks)
    {
        QVector<library::LibraryListModel::Entry> entries;
        for (const Track& t : tracks) {
            library::LibraryListModel::Entry e;
            e.Row.FileName = QString("%1.mp3").arg(entries.size() + 1, 2, 10, QChar('0'));
            e.Row.Folder = dir.path();
            e.Row.Artist = t.artist;
            e.Row.Album = t.album;
            e.Row.Title = t.title;
            e.Row.ID = entries.size() + 1;
            entries.append(e);
            searches.AddSearchArtist(t.artist);
            searches.AddSearchAlbum(t.album);
            searches.AddSearchTitle(t.title);
        }
        lib.List().SetRows(entries);
        searches.FilterSearchLevel1();
    }
    QStringList shown(int level) { return searches.Results(level).Items(); }
    QString count(int level) const { return searches.Panel().Levels[level - 1].CountCaption; }
    QList<int> selectedRows()
    {
        QList<int> rows;
        for (const QModelIndex& i : lib.Selection().selectedRows())
            rows.append(i.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    int currentRow() const { return lib.SelectedRow(); }

    test::ScratchDir dir;
    platform::SettingsStore store{dir.file("Songdeck.ini")};
    Global g{store};
    tagengine::Id3Module engine{g.DataFolder, g.TagOption};
    SearchState state;
    Searches searches{state, g};
    library::TrackLibrary lib{g, engine, &searches};
};

const QList<Track> Abba = {
    {"ABBA", "Arrival", "Dancing Queen"},        // row 0
    {"Abba", "Arrival", "Money, Money, Money"},  // row 1
    {"ABBA", "Gold", "Dancing Queen"},           // row 2
    {"Abba ", "Ring Ring", "Waterloo"},          // row 3: a trailing blank is another artist
    {"Björk", "Debut", "Human Behaviour"},       // row 4
    {"Σωκράτης", "Φως", "Ελπίδα"},               // row 5
};

}  // namespace

TEST(SearchKey, FoldsCaseAndComposesAccentsForEveryScript)
{
    EXPECT_EQ(SearchKey(u"ABBA"), SearchKey(u"abba"));
    EXPECT_EQ(SearchKey(u"ΣΩΚΡΆΤΗΣ"), SearchKey(u"σωκράτης"));  // final sigma too
    EXPECT_EQ(SearchKey(u"ÉMILE"), SearchKey(u"e\u0301mile"));  // a separate accent mark
    EXPECT_EQ(SearchKey(u"МОСКВА"), SearchKey(u"москва"));
    EXPECT_NE(SearchKey(u"Abba "), SearchKey(u"Abba"));
    EXPECT_EQ(TrimSpaces(u"  a b\t "), u"a b\t");
}

TEST_F(SearchLevelsTest, PrefixTypingIgnoresCaseInEveryScriptAndTrimsOnlySpaces)
{
    load({{"ABBA", "x", "x"},
          {"Abba Teens", "x", "x"},
          {"Σωκράτης", "x", "x"},
          {"Οδυσσέας", "x", "x"},
          {"Émile", "x", "x"},
          {"Öl", "x", "x"},
          {" Leading", "x", "x"},
          {"Zappa", "x", "x"}});
    EXPECT_EQ(count(1), "Match count: 8");
    const struct {
        const char16_t* typed;
        QStringList shown;
    } cases[] = {
        {u"ab", {"ABBA", "Abba Teens"}},
        {u"  aBbA  ", {"ABBA", "Abba Teens"}},
        {u"abba ", {"ABBA", "Abba Teens"}},  // spaces around the text are dropped
        {u"abba t", {"Abba Teens"}},
        {u"σωκ", {"Σωκράτης"}},
        {u"ΣΩΚΡΆΤΗΣ", {"Σωκράτης"}},
        {u"ΟΔΥΣΣΈΑΣ", {"Οδυσσέας"}},  // the final sigma is the same letter
        {u"éM", {"Émile"}},
        {u"e\u0301mile", {"Émile"}},
        {u"ÖL", {"Öl"}},
        {u"zappas", {}},   // longer than the value
        {u"leading", {}},  // a value beginning with a space matches no prefix
        {u"nothing", {}},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        searches.SetSearchText(1, typed);
        EXPECT_EQ(shown(1), c.shown) << typed.toStdString();
        EXPECT_EQ(count(1), "Match count: " + QString::number(c.shown.size())) << typed.toStdString();
        EXPECT_EQ(state.Level1ArtistMatches.size(), c.shown.size());
    }
    // Only spaces: every value, in alphabetical order, however the list keeps them.
    searches.SetSearchText(1, "   ");
    EXPECT_EQ(shown(1).size(), 8);
    EXPECT_EQ(shown(1).first(), " Leading");
    EXPECT_LT(shown(1).indexOf("ABBA"), shown(1).indexOf("Zappa"));
    EXPECT_EQ(state.Level1ArtistMatches, SearchMatchList({0, 1, 2, 3, 4, 5, 6, 7}));  // the list's own order
    // Typing closes the later levels and disables the buttons with the short caption.
    EXPECT_EQ(searches.Panel().AddCaption, "Add Artist");
    EXPECT_EQ(searches.Panel().PlayCaption, "Play Artist");
    EXPECT_FALSE(searches.Panel().ButtonsEnabled);
    EXPECT_EQ(state.SearchLevel, 0);
}

TEST_F(SearchLevelsTest, CountsGoPastSixteenBits)
{
    for (int i = 0; i < 40000; ++i)
        searches.AddSearchAlbum(QString("Album %1").arg(i));
    searches.OptionSearchOn_Click(FieldAlbum);
    EXPECT_EQ(count(1), "Match count: 40000");
    EXPECT_EQ(shown(1).size(), 40000);
    EXPECT_EQ(shown(1).mid(0, 3), QStringList({"Album 0", "Album 1", "Album 2"}));  // digits by value
    EXPECT_EQ(shown(1).last(), "Album 39999");
    searches.SetSearchText(1, "ALBUM 3");
    EXPECT_EQ(count(1), "Match count: 11111");
}

// Each first-level field with a level-2 option: the candidates of the next level, the rows each
// pick selects, the captions.
TEST_F(SearchLevelsTest, ThreeLevelsWithEachFirstLevelField)
{
    const struct {
        int field1, option2;
        QStringList captions2;
        QString caption3;
        QString picks[3];
        QStringList level2, level3;
        QList<int> rows[3];
    } cases[] = {
        // clang-format off
        {FieldArtist, 0, {"Album", "Title"}, "Title", {"ABBA", "Arrival", "Money, Money, Money"},
         {"Arrival", "Gold"}, {"Dancing Queen", "Money, Money, Money"}, {{0, 1, 2}, {0, 1}, {1}}},
        {FieldArtist, 1, {"Album", "Title"}, "Album", {"abba", "Dancing Queen", "Gold"},
         {"Dancing Queen", "Money, Money, Money"}, {"Arrival", "Gold"}, {{0, 1, 2}, {0, 2}, {2}}},
        {FieldAlbum, 1, {"Artist", "Title"}, "Artist", {"Arrival", "Dancing Queen", "ABBA"},
         {"Dancing Queen", "Money, Money, Money"}, {"ABBA"}, {{0, 1}, {0}, {0}}},
        {FieldTitle, 0, {"Artist", "Album"}, "Album", {"Dancing Queen", "ABBA", "Gold"},
         {"ABBA"}, {"Arrival", "Gold"}, {{0, 2}, {0, 2}, {2}}},
        {FieldTitle, 1, {"Artist", "Album"}, "Artist", {"ελπίδα", "Φως", "ΣΩΚΡΆΤΗΣ"},
         {"Φως"}, {"Σωκράτης"}, {{5}, {5}, {5}}},
        // clang-format on
    };
    load(Abba);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picks[0].toStdString());
        searches.OptionSearchOn_Click(c.field1);
        searches.OptionSearchOn2_Click(c.option2);
        EXPECT_EQ(searches.Panel().Option2Captions[0], c.captions2[0]);
        EXPECT_EQ(searches.Panel().Option2Captions[1], c.captions2[1]);
        EXPECT_EQ(searches.Panel().Option3Caption, c.caption3);

        searches.ListSearchResult_Click(c.picks[0]);
        EXPECT_EQ(state.SearchLevel, 1);
        EXPECT_EQ(shown(2), c.level2);
        EXPECT_EQ(count(2), "Match count: " + QString::number(c.level2.size()));
        EXPECT_TRUE(searches.Panel().Levels[1].Enabled);
        EXPECT_FALSE(searches.Panel().Levels[2].Enabled);
        EXPECT_EQ(selectedRows(), c.rows[0]);
        EXPECT_EQ(currentRow(), c.rows[0].first());
        EXPECT_TRUE(searches.Panel().ButtonsEnabled);
        EXPECT_EQ(searches.Panel().PlayCaption, "Play " + c.picks[0]);

        searches.ListSearchResult2_Click(c.picks[1]);
        EXPECT_EQ(state.SearchLevel, 2);
        EXPECT_EQ(shown(3), c.level3);
        EXPECT_TRUE(searches.Panel().Levels[2].Enabled);
        EXPECT_EQ(selectedRows(), c.rows[1]);

        searches.ListSearchResult3_Click(c.picks[2]);
        EXPECT_EQ(state.SearchLevel, 3);
        EXPECT_EQ(selectedRows(), c.rows[2]);
        EXPECT_EQ(searches.SearchMatchRows(3), QVector<int>(c.rows[2].begin(), c.rows[2].end()));
        EXPECT_EQ(searches.Panel().AddCaption,
                  "Add " + c.picks[0] + " - " + c.picks[1] + " - " + c.picks[2] + " to PlayList");
    }
}

TEST_F(SearchLevelsTest, PicksFollowTheListsOrderAfterASortAndItsChanges)
{
    load(Abba);
    searches.ListSearchResult_Click("abba");
    EXPECT_EQ(searches.SearchMatchRows(1), QVector<int>({0, 1, 2}));
    lib.MP3_List_ColumnClick(library::ColTitle);  // Dancing Queen x2, Ελπίδα, Human..., Money..., Waterloo
    QStringList titles;
    for (int r : searches.SearchMatchRows(1))
        titles.append(lib.List().Row(r).Title + "/" + lib.List().Row(r).Album);
    EXPECT_EQ(titles, QStringList({"Dancing Queen/Arrival", "Dancing Queen/Gold", "Money, Money, Money/Arrival"}));

    // A row rewritten to another artist leaves the matches.
    library::LibraryRow changed = lib.List().Row(searches.SearchMatchRows(1).first());
    changed.Artist = "Other";
    lib.List().SetRowValues(searches.SearchMatchRows(1).first(), changed);
    EXPECT_EQ(searches.SearchMatchRows(1).size(), 2);
}

TEST_F(SearchLevelsTest, PicksWithoutRowsOrValuesChangeNothingOrFallBackToTheFirstRow)
{
    // No library rows: nothing at all, not even the picked value.
    searches.AddSearchArtist("Ghost");
    searches.FilterSearchLevel1();
    searches.ListSearchResult_Click("Ghost");
    EXPECT_EQ(state.SearchSel1, "");
    EXPECT_EQ(state.SearchLevel, 0);
    EXPECT_FALSE(searches.Panel().ButtonsEnabled);

    // A value that left the library: level 2 opens empty and the first row is selected.
    load(Abba);
    searches.ListSearchResult_Click("Ghost");
    EXPECT_EQ(state.SearchSel1, "Ghost");
    EXPECT_TRUE(searches.Panel().Levels[1].Enabled);
    EXPECT_EQ(shown(2), QStringList());
    EXPECT_EQ(selectedRows(), QList<int>({0}));
    // An empty item stores the empty value and stops there.
    searches.ListSearchResult_Click("");
    EXPECT_EQ(state.SearchSel1, "");
    EXPECT_EQ(state.SearchLevel, 1);
}

TEST_F(SearchLevelsTest, ResetsAndClearsCloseTheLaterLevels)
{
    load(Abba);
    // Level-2 option Title, then level 1 switched to Album: the level-2 choice stays.
    searches.OptionSearchOn2_Click(1);
    searches.OptionSearchOn_Click(FieldAlbum);
    EXPECT_EQ(searches.Panel().Option2Captions[0], "Artist");
    EXPECT_EQ(searches.Panel().Option2Captions[1], "Title");
    EXPECT_EQ(searches.Panel().Option2, 1);
    EXPECT_EQ(searches.Panel().Option3Caption, "Artist");
    EXPECT_EQ(searches.Panel().PlayCaption, "Play Artist");
    EXPECT_EQ(searches.Panel().AddCaption, "Add Artist to PlayList");

    // A level-2 field change while level 3 holds text empties and closes level 3.
    searches.ListSearchResult_Click("Arrival");
    searches.ListSearchResult2_Click("Money, Money, Money");
    searches.SetSearchText(3, "ab");
    EXPECT_EQ(shown(3), QStringList({"Abba"}));
    searches.OptionSearchOn2_Click(0);
    EXPECT_EQ(searches.Panel().Levels[2].Text, "");
    EXPECT_EQ(shown(3), QStringList());
    EXPECT_EQ(count(3), "Match count: 0");
    EXPECT_FALSE(searches.Panel().Levels[2].Enabled);
    EXPECT_EQ(shown(2), QStringList({"ABBA"}));  // Arrival's artists, "Abba" being the same value
    EXPECT_EQ(state.SearchLevel, 1);

    // A level-1 field change with level-2 text typed closes level 2 empty.
    searches.SetSearchText(2, "a");
    searches.OptionSearchOn_Click(FieldTitle);
    EXPECT_EQ(searches.Panel().Levels[1].Text, "");
    EXPECT_EQ(shown(2), QStringList());
    EXPECT_EQ(count(2), "Match count: 0");
    EXPECT_FALSE(searches.Panel().Levels[1].Enabled);
    EXPECT_EQ(shown(1).size(), 5);  // the titles

    // The library's reset while Title is the level-1 field: Artist again, everything empty.
    searches.SetSearchText(1, "d");
    searches.ListSearchResult_Click("Dancing Queen");
    searches.ResetSearch();
    EXPECT_EQ(searches.Panel().Option1, FieldArtist);
    EXPECT_EQ(state.SearchLevel1Field, FieldArtist);
    EXPECT_EQ(searches.Panel().Option2Captions[0], "Album");
    EXPECT_EQ(searches.Panel().Option2Captions[1], "Title");
    EXPECT_EQ(searches.Panel().Option3Caption, "Title");
    EXPECT_EQ(searches.Panel().Levels[0].Text, "");
    EXPECT_EQ(shown(1), QStringList());
    EXPECT_EQ(count(1), "Match count: 0");
    EXPECT_FALSE(searches.Panel().ButtonsEnabled);
    EXPECT_EQ(searches.Panel().PlayCaption, "Play Artist");
    EXPECT_EQ(searches.Panel().AddCaption, "Add Artist to PlayList");
    EXPECT_EQ(state.SearchLevel, 0);
    EXPECT_EQ(state.SearchArtistCount(), 0);

    // Filtering an empty source leaves the list and its label as they were.
    searches.AddSearchArtist("Solo");
    searches.FilterSearchLevel1();
    searches.OptionSearchOn_Click(FieldAlbum);  // no albums
    EXPECT_EQ(shown(1), QStringList());
    EXPECT_EQ(count(1), "Match count: 0");
}

TEST_F(SearchLevelsTest, OpeningThePanelKeepsLevelOneAndEmptiesTheOthers)
{
    load(Abba);
    searches.SetSearchText(1, "b");
    searches.ListSearchResult_Click("Björk");
    searches.ListSearchResult2_Click("Debut");
    // What Library > Find does to the levels.
    searches.ResetSearchLevel2();
    EXPECT_EQ(shown(1), QStringList({"Björk"}));
    EXPECT_EQ(state.SearchSel1, "Björk");
    EXPECT_EQ(shown(2), QStringList());
    EXPECT_EQ(shown(3), QStringList());
    EXPECT_FALSE(searches.Panel().Levels[1].Enabled);
    EXPECT_EQ(state.SearchLevel, 1);
    EXPECT_EQ(searches.Panel().PlayCaption, "Play Björk");
    EXPECT_TRUE(searches.Panel().ButtonsEnabled);
    // With nothing picked the captions are built from the empty value.
    state.SearchSel1.clear();
    searches.ResetSearchLevel2();
    EXPECT_EQ(searches.Panel().PlayCaption, "Play ");
    EXPECT_EQ(searches.Panel().AddCaption, "Add  to PlayList");
}

TEST(SearchBoxDrag, MovesInWholeStepsAndDropsInsideTheWindow)
{
    const struct {
        double x;
        double moved;
    } steps[] = {{999, -120}, {1000, 0}, {1119, 0}, {1130, 120}, {760, -240}};
    for (const auto& s : steps)
        EXPECT_EQ(SearchBoxDragOffset(QPointF(s.x, 500), QPoint(1000, 500)).x(), s.moved) << s.x;
    EXPECT_EQ(SearchBoxDragOffset(QPointF(1000, 380), QPoint(1000, 500)).y(), -120);

    const QSizeF outer(12000, 9000);
    EXPECT_EQ(SearchBoxDropPosition(QRectF(-500, -10, 7095, 6855), outer), QPointF(0, 0));
    EXPECT_EQ(SearchBoxDropPosition(QRectF(6000, 2000, 7095, 6855), outer),
              QPointF(12000 - 7095 - 240, 9000 - 6855 - 860));
    // Wider than the room: the right-edge rule comes last.
    EXPECT_EQ(SearchBoxDropPosition(QRectF(0, 0, 12000, 6855), outer).x(), -240);
}
