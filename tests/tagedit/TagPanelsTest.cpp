// The tag panels' rules apart from the window: display forms, the ID3v2.3 change test, taking a
// panel into a record, the copies between the panels, and the genre chooser's answers.
#include "common/SharedTables.h"
#include "tagedit/TagPanels.h"
#include "tagedit/frmGenre.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace songdeck;
using namespace songdeck::tagedit;

namespace {

tagengine::Tag2Record ReadTag()
{
    tagengine::Tag2Record t;
    t.Artist = "Artist";
    t.Album = "Album";
    t.Track = "07";
    t.Title = "Title";
    t.Year = "2001";
    t.Genre = "Rock";
    t.GenreIndex = 17;
    t.VA = "No";
    t.Comment = "Nice";
    return t;
}

}  // namespace

TEST(TagPanels, TrackAndYearShowAsWholeNumbersOrTheirFallback)
{
    const struct {
        const char* text;
        const char* track;
        const char* year;
    } cases[] = {{"07", "7", "7"},         {"3/12", "0", ""},  {"", "0", ""},   {"0", "0", "0"}, {" 12 ", "12", "12"},
                 {"2001", "2001", "2001"}, {"40000", "0", ""}, {"-3", "0", ""}, {"1e2", "0", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PanelNumber(c.text, "0"), c.track);
        EXPECT_EQ(PanelNumber(c.text, ""), c.year);
    }
}

TEST(TagPanels, TheIdV23PanelShowsTheRecordAndTheSnapshotAgreesWithIt)
{
    tagengine::Tag2Record t = ReadTag();
    Tag2Panel p = Tag2PanelFrom(t);
    EXPECT_EQ(p.Track, "7");
    EXPECT_EQ(p.Year, "2001");
    EXPECT_FALSE(p.VA);
    EXPECT_EQ(p.Genre, (GenreChoice{17, "Rock", false}));

    TagEditState state;
    SnapshotTag2Record(t, "/music/a/b.mp3", 40000, 12, state);
    EXPECT_EQ(state.Tag2Snapshot.Track, p.Track);
    EXPECT_EQ(state.Tag2Snapshot.Year, p.Year);
    EXPECT_EQ(state.TagPanelIndex, 40000);  // no 16-bit limit
    EXPECT_EQ(state.TagPanelID, 12);
    EXPECT_EQ(state.TagPanelFolder, "/music/a");
    EXPECT_EQ(state.TagPanelFile, "b.mp3");

    // Only "Yes" exactly is various artists; a genre of the user's own frees its text.
    for (const char* va : {"yes", "YES", "", "No"}) {
        t.VA = va;
        EXPECT_FALSE(Tag2PanelFrom(t).VA) << va;
    }
    t.GenreIndex = GenreUserDefined;
    t.Genre = "Chiptune";
    EXPECT_EQ(Tag2PanelFrom(t).Genre, (GenreChoice{GenreUserDefined, "Chiptune", true}));
    t.GenreIndex = GenreUnknown;
    t.Genre = "Unknown";
    EXPECT_EQ(Tag2PanelFrom(t).Genre, (GenreChoice{GenreUnknown, "Unknown", false}));
}

// Another tagger's track total ("3/12"): the panel shows and edits the number, a Write keeps the
// total, unless the number goes beyond it (no track 13 of 12); an emptied box writes no track,
// total and all. A box left as shown keeps the track as
// the tag held it, also one the panel cannot show ("A1"); any other text is written as typed.
TEST(TagPanels, ATrackTotalStaysBehindTheNumberThePanelEdits)
{
    const struct {
        const char* read;
        const char* shown;
        const char* typed;
        const char* written;
    } cases[] = {
        {"3/12", "3", "3", "3/12"},       {"03/12", "3", "5", "5/12"},     {"3/12", "3", "", ""},
        {" 3 /12", "3", " 3", " 3 /12"},  {"A/B", "0", "2", "2"},          {"7", "7", "7", "7"},
        {"07", "7", "7", "07"},           {"07", "7", "07", "7"},          {"A1", "0", "0", "A1"},
        {"3 of 12", "0", "0", "3 of 12"}, {"/12", "0", "0", "/12"},        {"/12", "0", "4", "4/12"},
        {"99999", "0", "0", "99999"},     {"3/12", "3", "99999", "99999"}, {"A1", "0", "B2", "B2"},
        {"03/12", "3", "12", "12/12"},    {"03/12", "3", "13", "13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        tagengine::Tag2Record t = ReadTag();
        t.Track = c.read;
        TagEditState state;
        SnapshotTag2Record(t, "/m/t.mp3", 1, 1, state);
        Tag2Panel p = Tag2PanelFrom(t);
        EXPECT_EQ(p.Track, c.shown);
        EXPECT_EQ(state.Tag2Snapshot.Track, c.shown);
        p.Track = c.typed;
        TakeTag2Panel(p, state.Tag2Snapshot, t);
        EXPECT_EQ(t.Track, c.written);
    }
}

TEST(TagPanels, TheChangeTestComparesTrimmedTextsExactlyAndCountsValuesTheOptionsAlwaysWrite)
{
    TagEditState state;
    SnapshotTag2Record(ReadTag(), "/m/t.mp3", 1, 1, state);
    const Tag2SnapshotRecord& snap = state.Tag2Snapshot;
    const Tag2Panel shown = Tag2PanelFrom(ReadTag());
    TagOptionArray off = FactoryTagOptions;
    off[3] = off[4] = off[6] = off[7] = false;
    TagOptionArray vaOn = off;
    vaOn[6] = true;

    EXPECT_FALSE(Tag2PanelChanged(shown, snap, false, off));
    EXPECT_TRUE(Tag2PanelChanged(shown, snap, true, off));                 // a cover was chosen
    EXPECT_TRUE(Tag2PanelChanged(shown, snap, false, FactoryTagOptions));  // the track is always written
    EXPECT_TRUE(Tag2PanelChanged(shown, snap, false, vaOn));

    const struct {
        const char* what;
        std::function<void(Tag2Panel&)> edit;
        bool changed;
    } cases[] = {
        {"blanks around the artist", [](Tag2Panel& p) { p.Artist = "  Artist "; }, false},
        {"the artist in other letter case", [](Tag2Panel& p) { p.Artist = "ARTIST"; }, true},
        {"the track with a leading zero", [](Tag2Panel& p) { p.Track = "07"; }, true},
        {"the year", [](Tag2Panel& p) { p.Year = "1999"; }, true},
        {"various artists", [](Tag2Panel& p) { p.VA = true; }, true},
        {"the genre position", [](Tag2Panel& p) { p.Genre.Position = 18; }, true},
        {"the genre text", [](Tag2Panel& p) { p.Genre.Text = "Rock "; }, false},
        {"the comment", [](Tag2Panel& p) { p.Comment = ""; }, true},
        {"the time", [](Tag2Panel& p) { p.Time = "99:00"; }, false},
    };
    for (const auto& c : cases) {
        Tag2Panel p = shown;
        c.edit(p);
        EXPECT_EQ(Tag2PanelChanged(p, snap, false, off), c.changed) << c.what;
    }

    // A genre of the tag that ends in blanks, shown as it was read, is no change either.
    tagengine::Tag2Record blankEnded = ReadTag();
    blankEnded.Genre = "Rock  ";
    blankEnded.GenreIndex = GenreUserDefined;
    SnapshotTag2Record(blankEnded, "/m/t.mp3", 1, 1, state);
    EXPECT_FALSE(Tag2PanelChanged(Tag2PanelFrom(blankEnded), state.Tag2Snapshot, false, off));
}

TEST(TagPanels, AWriteTakesThePanelIntoTheRecord)
{
    Tag2Panel p;
    p.Artist = "  Ελληνικά ";
    p.Album = "Album";
    p.Track = "07";
    p.Year = "1999";
    p.VA = true;
    p.Title = "Title";
    p.Genre = {GenreUserDefined, " Chiptune ", true};
    p.Comment = "  ";
    tagengine::Tag2Record t;
    t.Frames = "123";
    TakeTag2Panel(p, {}, t);
    EXPECT_EQ(t.Artist, "Ελληνικά");
    EXPECT_EQ(t.Track, "7");
    EXPECT_EQ(t.Year, "1999");
    EXPECT_EQ(t.VA, "Yes");
    EXPECT_EQ(t.Genre, "Chiptune");
    EXPECT_EQ(t.GenreIndex, GenreUserDefined);
    EXPECT_EQ(t.Comment, ProductTagComment);
    EXPECT_EQ(t.Frames, "123");  // not the panel's
    p.Track = "";
    p.VA = false;
    TakeTag2Panel(p, {}, t);
    EXPECT_EQ(t.Track, "");
    EXPECT_EQ(t.VA, "No");

    Tag1Panel one{" Artist ", "Album", "", "1999", "Title ", -1, " Comment "};
    tagengine::Tag1Record r;
    r.Genre = 17;
    r.Track = 9;
    TakeTag1Panel(one, r);
    EXPECT_EQ(r.Artist, "Artist");
    EXPECT_EQ(r.Title, "Title");
    EXPECT_EQ(r.Comment, " Comment ");  // as it stands
    EXPECT_EQ(r.Track, 0);              // an empty box: no track
    EXPECT_EQ(r.Genre, 17);             // no position: kept
}

TEST(TagPanels, CopiesPassTheValuesThroughTheIdV1Record)
{
    tagengine::Id3v1RawRecord record;
    record.Comment = QByteArray("Stored comment").leftJustified(28, ' ');
    Tag2Panel two = Tag2PanelFrom(ReadTag());
    two.Artist = QString(40, 'a');
    two.Genre = {GenreUserDefined, "Chiptune", true};
    Tag1Panel one{"x", "y", "1", "1900", "z", 3, "edited comment"};

    Tag1Panel copied = CopyToTag1(two, one, record);
    EXPECT_EQ(copied.Artist, QString(30, 'a'));
    EXPECT_EQ(copied.Track, "07");
    EXPECT_EQ(copied.Year, "2001");
    EXPECT_EQ(copied.Genre, GenreUserDefined);
    EXPECT_EQ(copied.Comment, "Stored comment");  // the edit is undone
    EXPECT_EQ(record.Artist, QByteArray(30, 'a'));
    EXPECT_EQ(record.Track, 7);

    // A track of 0 or none copies as an empty box; three digits stay whole; no genre is "Unknown".
    for (auto [track, shown] : {std::pair{"0", ""}, {"", ""}, {"123", "123"}}) {
        two.Track = track;
        EXPECT_EQ(CopyToTag1(two, one, record).Track, shown) << track;
    }
    two.Genre.Position = -1;
    EXPECT_EQ(CopyToTag1(two, one, record).Genre, GenreUnknown);

    // An ID3v1.0 record's comment has 30 characters, the track's two bytes its last: it returns
    // whole while no track is copied into their place.
    tagengine::Id3v1RawRecord v10;
    v10.Comment = "1234567890123456789012345678";
    v10.Zero = '9';
    v10.Track = '0';
    two.Track = "";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(CopyToTag1(two, one, v10).Comment, "123456789012345678901234567890");
    two.Track = "7";
    EXPECT_EQ(CopyToTag1(two, one, v10).Comment, "123456789012345678901234567890");
    EXPECT_EQ(CopyToTag1(two, one, v10).Comment, "1234567890123456789012345678");
    EXPECT_EQ(v10.Track, 7);

    // Into the ID3v2.3 panel: VA and comment stay; "Other", "Unknown" and "User Defined" leave
    // its genre; characters beyond Latin-1 stay in the panel.
    two = Tag2PanelFrom(ReadTag());
    two.VA = true;
    one = Tag1Panel{"Ελ Artist ", "Album", "5", "1999", "Title", 12, "c"};
    Tag2Panel back = CopyToTag2(one, two, record);
    EXPECT_EQ(back.Artist, "Ελ Artist");
    EXPECT_EQ(back.Track, "05");
    EXPECT_EQ(back.Year, "1999");
    EXPECT_TRUE(back.VA);
    EXPECT_EQ(back.Comment, "Nice");
    EXPECT_EQ(back.Genre, two.Genre);
    for (int genre : {GenreUnknown, GenreUserDefined})
        EXPECT_EQ(CopyToTag2({"a", "b", "", "", "c", genre, ""}, two, record).Genre, two.Genre);
    EXPECT_EQ(CopyToTag2({"a", "b", "", "", "c", 8, ""}, two, record).Genre, (GenreChoice{8, "Jazz", false}));
}

// ---- the genre chooser ----

class GenreChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.Tag2_Combo_Genre->addItems(GenreList());
        window.Tag2_Combo_Genre->setCurrentIndex(-1);
    }
    void choose(int position)
    {
        window.Tag2_Combo_Genre->setCurrentIndex(position);
        window.Tag2_Combo_Genre_Click();
    }
    frmGenre window;
};

TEST_F(GenreChooser, OkAnswersThePositionAndTheGenreText)
{
    EXPECT_EQ(window.windowTitle(), "Select Genre");
    EXPECT_FALSE(window.Tag2_Text_Genre->isEnabled());
    EXPECT_EQ(window.Command1->text(), "OK");
    EXPECT_EQ(window.Command2->text(), "Cancel");
    window.show();
    window.Command1_Click();  // before any choice
    EXPECT_EQ(window.Tag, "999");
    EXPECT_FALSE(window.isVisible());

    choose(17);
    EXPECT_EQ(window.Tag2_Text_Genre->text(), "Rock");
    EXPECT_FALSE(window.Tag2_Text_Genre->isEnabled());
    window.Command1_Click();
    EXPECT_EQ(window.Tag, "017Rock");

    choose(GenreUserDefined);
    EXPECT_TRUE(window.Tag2_Text_Genre->isEnabled());
    window.Tag2_Text_Genre->setText("");
    window.Command1_Click();
    EXPECT_EQ(window.Tag, "149");
    window.Tag2_Text_Genre->setText("Chiptune");
    window.Command1_Click();
    EXPECT_EQ(window.Tag, "149Chiptune");
    choose(7);
    window.Command1_Click();
    EXPECT_EQ(window.Tag, "007Hip-Hop");
}

TEST_F(GenreChooser, CancelAndTheCloseBoxAnswerCancelAndKeepTheChoice)
{
    choose(GenreUserDefined);
    window.Tag2_Text_Genre->setText("Chiptune");
    window.show();
    window.Command2_Click();
    EXPECT_EQ(window.Tag, "Cancel");
    EXPECT_FALSE(window.isVisible());
    window.Tag.clear();
    window.show();
    window.close();  // the close box
    EXPECT_EQ(window.Tag, "Cancel");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.Tag2_Combo_Genre->currentIndex(), GenreUserDefined);
    EXPECT_EQ(window.Tag2_Text_Genre->text(), "Chiptune");
    EXPECT_TRUE(window.Tag2_Text_Genre->isEnabled());

    // Shown modal, the caller reads the answer when it returns.
    QTimer::singleShot(0, &window, [this] { window.Command1->click(); });
    window.exec();
    EXPECT_EQ(window.Tag, "149Chiptune");
}

TEST_F(GenreChooser, EnterInTheGenreTextReturnsToTheListWithoutClosing)
{
    choose(GenreUserDefined);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.Tag2_Text_Genre->setFocus();
    window.Tag.clear();
    QTest::keyClick(window.Tag2_Text_Genre, Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.Tag.isEmpty());
    EXPECT_EQ(window.focusWidget(), window.Tag2_Combo_Genre);
    QTest::keyClick(window.Tag2_Combo_Genre, Qt::Key_Return);  // chooses nothing either
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.Tag.isEmpty());
}
