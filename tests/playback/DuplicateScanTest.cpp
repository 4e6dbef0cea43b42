// The duplicate scan: the groups it finds and the window that removes ticked copies.
#include "PlaylistFixture.h"

#include "playback/DuplicateScan.h"
#include "playback/FrmScanDups.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace songdeck;
using namespace songdeck::playback;
namespace MessageScript = platform::MessageScript;

namespace {

// Artist and title must match exactly, with case and blanks counted; positions are 1-based. Groups
// come in the order of their first entry, and First repeats the first position.
TEST(DuplicateGroups, SameArtistAndTitleExactlyInOrderOfFirstOccurrence)
{
    const struct {
        const char* name;
        QStringList artists, titles;
        QVector<QVector<int>> groups;
    } cases[] = {
        {"letter case and a trailing blank differ", {"Abba", "ABBA", "Abba"}, {"SOS", "SOS", "SOS "}, {}},
        {"empty texts count", {"", "x", ""}, {"", "y", ""}, {{1, 3}}},
        {"album and time are not looked at", {"A", "A"}, {"T", "T"}, {{1, 2}}},
        {"three copies, one group",
         {"b", "a", "c", "d", "a", "e", "f", "g", "a"},
         {"t", "t", "t", "t", "t", "t", "t", "t", "t"},
         {{2, 5, 9}}},
        // the group of entry 1 is found at entry 4, after the group of entries 2 and 3
        {"numbered by first occurrence", {"A", "B", "B", "A"}, {"1", "2", "2", "1"}, {{1, 4}, {2, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVector<QVector<int>> found;
        for (const DuplicateGroup& g : FindDuplicateGroups(c.artists, c.titles)) {
            EXPECT_EQ(g.First, g.Positions.first());
            found.append(g.Positions);
        }
        EXPECT_EQ(found, c.groups);
    }
    // The group text wraps both names in quotes and has a blank at each end.
    EXPECT_EQ(DuplicateGroupText("Artist", "Title"), " 'Title' by 'Artist' ");
}

class ScanWindow : public test::PlaylistFixture {
protected:
    // Entries by (artist, title); each path names its position.
    void fill(const QList<std::pair<QString, QString>>& entries)
    {
        // Each path is "/m/N.mp3" with N the entry's 1-based position, so positions() shows which
        // of the original entries remain.
        for (int i = 0; i < entries.size(); ++i)
            append(QStringLiteral("/m/%1.mp3").arg(i + 1), entries[i].first, entries[i].second);
    }
    QStringList positions() const
    {
        // chopped(4) drops ".mp3", leaving the original position.
        QStringList p;
        for (int i = 0; i < state.PlayListCount; ++i)
            p << GetFileNamePart(state.PlayListPaths[i]).chopped(4);
        return p;
    }
    void tick(FrmScanDups& w, std::initializer_list<int> listRows)  // 0-based rows of List_Tracks
    {
        for (int r : listRows)
            w.List_Tracks->topLevelItem(r)->setCheckState(0, Qt::Checked);
    }
};

// The copies of ("a", "t") are entries 2, 5 and 9. Being the only group, neither the previous nor
// the next button is enabled.
TEST_F(ScanWindow, ShowsAGroupRemovesCheckedCopiesLastFirstAndClosesWhenNoneIsLeft)
{
    fill({{"x", "0"}, {"a", "t"}, {"x", "1"}, {"x", "2"}, {"a", "t"}, {"x", "3"}, {"x", "4"}, {"x", "5"}, {"a", "t"}});
    FrmScanDups w(*player, state);
    w.Form_Load();
    EXPECT_TRUE(state.DupScanDone);
    EXPECT_TRUE(state.DuplicatesFound);
    EXPECT_EQ(w.ShownRows, (QVector<int>{2, 5, 9}));
    EXPECT_TRUE(w.Text0->toPlainText().startsWith("Track 't' by 'a' occurs more than once in the current playlist.\n"));
    EXPECT_EQ(w.Text1->text(), "Filename: 2.mp3");
    EXPECT_FALSE(w.cmdPrev->isEnabled());
    EXPECT_FALSE(w.cmdNext->isEnabled());

    // Row 2 of the list is the third copy, entry 9.
    w.List_Tracks->setCurrentItem(w.List_Tracks->topLevelItem(2));
    w.List_Tracks_Click();
    EXPECT_EQ(w.Text1->text(), "Filename: 9.mp3");

    // Every copy ticked: refused.
    tick(w, {0, 1, 2});
    w.cmdRemove_Click();
    EXPECT_EQ(shownTexts().value(0).left(25), "Can't remove all tracks: ");
    EXPECT_EQ(state.PlayListCount, 9);

    // Rows 1 and 2, entries 5 and 9, stay ticked. Removing 9 before 5 keeps 9's position valid;
    // taking 5 first would shift it to 8.
    w.List_Tracks->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // Shown, so that the close after the last group can be seen.
    w.show();
    w.cmdRemove_Click();
    EXPECT_EQ(positions(), (QStringList{"1", "2", "3", "4", "6", "7", "8"}));
    EXPECT_EQ(shownTexts().value(1),
              "Scan Result: No more duplicates found in the current playlist.\r\nThe window will be closed.");
    EXPECT_FALSE(w.isVisible());
}

TEST_F(ScanWindow, TheTimeColumnIsWhollyInSightWithOrWithoutAScrollBar)
{
    // With 40 rows a vertical scroll bar takes width from the viewport, and the Time column must
    // still end inside it.
    for (int copies : {2, 40}) {  // 40 copies need the list's scroll bar
        SCOPED_TRACE(copies);
        player->ClearPlaylist();
        for (int i = 0; i < copies; ++i)
            append(QStringLiteral("/m/%1.mp3").arg(i + 1), "Artist", "Title");
        FrmScanDups w(*player, state);
        w.Form_Load();
        w.show();
        QCoreApplication::processEvents();
        const QHeaderView* header = w.List_Tracks->header();
        const int viewport = w.List_Tracks->viewport()->width();
        EXPECT_LE(header->sectionViewportPosition(3) + header->sectionSize(3), viewport);
        EXPECT_GE(header->sectionSize(3), header->fontMetrics().horizontalAdvance("Time"));
        EXPECT_GE(header->sectionSize(3), w.List_Tracks->fontMetrics().horizontalAdvance("00:00"));
        for (int c = 0; c < 3; ++c)
            EXPECT_GT(header->sectionSize(c), header->sectionSize(3)) << c;  // the texts share the rest
        // No horizontal scrolling: the columns fit the viewport.
        EXPECT_EQ(w.List_Tracks->horizontalScrollBar()->maximum(), 0);
        w.hide();
    }
}

TEST_F(ScanWindow, ButtonsFollowTheGroupAndRemovalKeepsItsPlace)
{
    // Groups: "a" at 1 and 4, "b" at 2 and 5, "c" at 3, 6 and 7.
    fill({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"a", "1"}, {"b", "2"}, {"c", "3"}, {"c", "3"}});
    FrmScanDups w(*player, state);
    w.Form_Load();
    ASSERT_EQ(w.GroupCount, 3);
    EXPECT_FALSE(w.cmdPrev->isEnabled());
    EXPECT_TRUE(w.cmdNext->isEnabled());
    w.cmdNext_Click();
    w.cmdNext_Click();
    EXPECT_EQ(w.CurrentGroup, 3);
    EXPECT_TRUE(w.cmdPrev->isEnabled());
    EXPECT_FALSE(w.cmdNext->isEnabled());
    EXPECT_EQ(w.ShownRows, (QVector<int>{3, 6, 7}));

    // Nothing ticked: nothing happens.
    w.cmdRemove_Click();
    EXPECT_EQ(state.PlayListCount, 7);

    // All but one copy of the last group: the new last group is shown.
    tick(w, {1, 2});
    w.cmdRemove_Click();
    EXPECT_EQ(w.GroupCount, 2);
    EXPECT_EQ(w.CurrentGroup, 2);
    EXPECT_EQ(w.ShownRows, (QVector<int>{2, 5}));

    // At the first group, removing one of its two copies shows the group that is now first.
    w.cmdPrev_Click();
    tick(w, {0});
    w.cmdRemove_Click();
    EXPECT_EQ(w.CurrentGroup, 1);
    EXPECT_EQ(w.ShownRows, (QVector<int>{1, 4}));
    EXPECT_EQ(w.Text0->toPlainText().left(17), "Track '2' by 'b' ");
}

TEST_F(ScanWindow, CloseBoxIsRefusedEscClosesAndTheCommandSaysWhenNothingIsFound)
{
    fill({{"a", "1"}, {"a", "1"}});
    FrmScanDups w(*player, state);
    w.Form_Load();
    w.show();
    // The close box is refused: the window stays visible.
    w.close();
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());

    // The menu command: the modal window while duplicates exist, closed here with Esc.
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            QTest::keyClick(modal, Qt::Key_Escape);
    });
    // With duplicates the command opens the modal window; closing it with Esc removes nothing.
    RunDuplicateScan(*player, state, &window);
    EXPECT_TRUE(state.DuplicatesFound);
    EXPECT_EQ(state.PlayListCount, 2);

    player->List().Clear();
    fill({{"a", "1"}, {"b", "1"}});
    RunDuplicateScan(*player, state, &window);
    EXPECT_EQ(shownTexts(), QStringList{"Scan result: No duplicate tracks found in current playlist."});
    EXPECT_EQ(MessageScript::Shown().value(0).icon, platform::MsgIcon::Information);

    player->List().Remove(1);
    // Remove(1) leaves a single entry, which cannot hold a duplicate, so the message count stays
    // at one.
    RunDuplicateScan(*player, state, &window);  // a single entry: nothing, not even a message
    EXPECT_EQ(MessageScript::Shown().size(), 1);
}

}  // namespace
