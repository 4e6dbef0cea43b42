// The search panel in the started main window: opening, closing and the window lock, typing and
// picking through the real controls, dragging, and Play and Add of the matches.
#include "StartedBase.h"

#include "library/LibraryListModel.h"
#include "playback/Player.h"
#include "search/Searches.h"
#include "support/LibraryFixtures.h"
#include "support/Mp3Fixtures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <ostream>

using namespace songdeck;
using namespace songdeck::frame;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(", ").toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

struct Track {
    QString artist, album, title;
};

class BaseSearch : public test::StartedBase {
protected:
    void SetUp() override
    {
        StartedBase::SetUp();
        if (qEnvironmentVariableIsEmpty("SONGDECK_AUDIO_SINK"))
            qputenv("SONGDECK_AUDIO_SINK", "fakesink sync=true");
    }

    // The library list holds a row per file and the search its values, as a load leaves them.
    void load(Base& w, const QList<std::pair<QString, Track>>& rows)
    {
        QVector<library::LibraryListModel::Entry> entries;
        for (const auto& [path, t] : rows) {
            library::LibraryListModel::Entry e;
            e.Row.Folder = QFileInfo(path).absolutePath();
            e.Row.FileName = QFileInfo(path).fileName();
            e.Row.Artist = t.artist;
            e.Row.Album = t.album;
            e.Row.Title = t.title;
            e.Row.Time = "00:01";
            e.Row.ID = entries.size() + 1;
            entries.append(e);
            ctx->Searches.AddSearchArtist(t.artist);
            ctx->Searches.AddSearchAlbum(t.album);
            ctx->Searches.AddSearchTitle(t.title);
        }
        ctx->Library.List().SetRows(entries);
        ctx->Searches.FilterSearchLevel1();
        w.MenuItem("mnu_Library_Find")->trigger();
    }
    // Small tagged files, enough for the editor panels.
    QString file(const QString& name) { return test::WriteTrack(tracks.file(name)); }
    // Files the player can play, about a second long.
    QString playable(const QString& name)
    {
        test::AudioSpec shape;
        shape.seconds = 1.0;
        QString error;
        const QString path = test::MakeMp3(tracks.path(), name, shape, &error);
        EXPECT_FALSE(path.isEmpty()) << error.toStdString();
        return path;
    }

    // Types the text into a box key by key, in any script.
    static void type(QWidget* box, const QString& text)
    {
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box, &release);
        }
    }
    static QStringList items(const QListView* list)
    {
        QStringList out;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            out.append(list->model()->index(r, 0).data().toString());
        return out;
    }
    // Clicks the item of that text.
    static void click(QListView* list, const QString& text)
    {
        const int r = items(list).indexOf(text);
        ASSERT_GE(r, 0) << text.toStdString();
        const QModelIndex index = list->model()->index(r, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& i : base->MP3_List->selectionModel()->selectedRows())
            rows.append(i.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    test::ScratchDir tracks;
};

TEST_F(BaseSearch, TypingAndPickingThroughThePanelSelectTheArtistsRows)
{
    Base& w = start();
    load(w, {{file("1.mp3"), {"Ζωή", "Ένα", "Πρώτο"}},
             {file("2.mp3"), {"Other", "Two", "Second"}},
             {file("3.mp3"), {"ζωή", "Δύο", "Τρίτο"}},
             {file("4.mp3"), {"Zoe", "Three", "Third"}}});
    const search::SearchPanel& c = w.SearchControls;
    EXPECT_EQ(items(c.ListSearchResult), QStringList({"Other", "Zoe", "Ζωή"}));
    EXPECT_EQ(c.LabelCount->text(), "Match count: 3");

    type(c.TextSearch, "ΖΩ");
    EXPECT_EQ(items(c.ListSearchResult), QStringList({"Ζωή"}));
    EXPECT_EQ(c.LabelCount->text(), "Match count: 1");
    EXPECT_EQ(c.CommandAdd->text(), "Add Artist");
    EXPECT_FALSE(c.CommandPlay->isEnabled());

    // The pick selects both rows of the artist, whatever their file names, and shows the first.
    w.MP3_List->setCurrentIndex(w.LibraryModel->index(3, 0));
    click(c.ListSearchResult, "Ζωή");
    EXPECT_EQ(selectedRows(), QList<int>({0, 2}));
    EXPECT_EQ(w.MP3_List->currentIndex().row(), 0);
    EXPECT_TRUE(c.TextSearch2->isEnabled());
    EXPECT_TRUE(c.LabelCount2->isEnabled());
    EXPECT_FALSE(c.TextSearch3->isEnabled());
    EXPECT_EQ(items(c.ListSearchResult2), QStringList({"Δύο", "Ένα"}));
    EXPECT_EQ(c.CommandPlay->text(), "Play Ζωή");
    EXPECT_TRUE(c.CommandPlay->isEnabled());

    // Level 2 searches titles once its second option is chosen; a pick opens level 3.
    c.OptionSearchOn2[1]->click();
    EXPECT_EQ(items(c.ListSearchResult2), QStringList({"Πρώτο", "Τρίτο"}));
    EXPECT_EQ(c.OptionSearchOn3->text(), "Album");
    click(c.ListSearchResult2, "Τρίτο");
    EXPECT_EQ(selectedRows(), QList<int>({2}));
    EXPECT_EQ(items(c.ListSearchResult3), QStringList({"Δύο"}));
    EXPECT_TRUE(c.ListSearchResult3->isEnabled());
    click(c.ListSearchResult3, "Δύο");
    EXPECT_EQ(c.CommandAdd->text(), "Add Ζωή - Τρίτο - Δύο to PlayList");
    EXPECT_EQ(ctx->Search.SearchLevel, 3);

    // A level-1 field chosen by the user: the list shows albums, the buttons are disabled.
    c.OptionSearchOn[1]->click();
    EXPECT_EQ(c.TextSearch->text(), "");
    EXPECT_EQ(items(c.ListSearchResult), QStringList({"Three", "Two", "Δύο", "Ένα"}));
    EXPECT_EQ(c.OptionSearchOn2[0]->text(), "Artist");
    EXPECT_EQ(c.CommandAdd->text(), "Add Artist to PlayList");
    EXPECT_FALSE(c.CommandAdd->isEnabled());
    EXPECT_FALSE(c.TextSearch2->isEnabled());
    EXPECT_TRUE(platform::MessageScript::Shown().isEmpty());
}

TEST_F(BaseSearch, ThePanelOpensClosesLocksAndIsDraggedByItsStrip)
{
    Base& w = start();
    load(w, {{file("1.mp3"), {"ABBA", "Gold", "Waterloo"}}, {file("2.mp3"), {"Abba", "Arrival", "Fernando"}}});
    const search::SearchPanel& c = w.SearchControls;
    EXPECT_TRUE(w.SearchBox->isVisible());
    EXPECT_FALSE(w.MenuItem("mnu_Library_Find")->isEnabled());
    EXPECT_EQ(w.FrameSearch, c.FrameSearch);
    type(c.TextSearch, "a");
    click(c.ListSearchResult, "ABBA");
    EXPECT_EQ(selectedRows(), QList<int>({0, 1}));

    // Locked: shown with its contents, but nothing reaches it.
    w.DisableMainWindow();
    EXPECT_TRUE(w.SearchBox->isVisible());
    EXPECT_FALSE(w.SearchBox->isEnabled());
    EXPECT_FALSE(w.FrameSearch->isEnabled());
    type(c.TextSearch, "x");
    EXPECT_EQ(c.TextSearch->text(), "a");
    EXPECT_EQ(items(c.ListSearchResult2), QStringList({"Arrival", "Gold"}));
    w.EnableMainWindow();
    EXPECT_TRUE(c.TextSearch->isEnabled());
    EXPECT_TRUE(c.TextSearch2->isEnabled());
    EXPECT_FALSE(c.TextSearch3->isEnabled()) << "a closed level stays closed";

    // Entering a box selects its text.
    w.activateWindow();
    c.TextSearch->setFocus();
    EXPECT_EQ(c.TextSearch->selectedText(), "a");

    // Dragged by the strip above the levels in steps of 120 twips (8 pixels here), then put
    // back inside the window on release, and centred again by the next layout.
    ASSERT_EQ(w.logicalDpiX(), 96);
    const QPoint start = w.SearchBox->pos();
    const QPoint grip(200, 8);
    QTest::mousePress(w.SearchBox, Qt::LeftButton, {}, grip);
    QTest::mouseMove(w.SearchBox, grip + QPoint(-1, 0));
    EXPECT_EQ(w.SearchBox->pos(), start + QPoint(-8, 0));
    QTest::mouseMove(w.SearchBox, grip + QPoint(7, 20));  // 105 twips right, 300 down
    EXPECT_EQ(w.SearchBox->pos(), start + QPoint(-8, 16));
    QTest::mouseRelease(w.SearchBox, Qt::LeftButton, {}, grip);
    w.SearchBox->move(-50, -50);
    QTest::mousePress(w.SearchBox, Qt::LeftButton, {}, grip);
    QTest::mouseRelease(w.SearchBox, Qt::LeftButton, {}, grip);
    EXPECT_EQ(w.SearchBox->pos(), QPoint(0, 0));
    w.Form_Resize();
    EXPECT_EQ(w.SearchBox->pos(), start);

    // Closed and opened again: level 1 stays, level 2 is emptied and closed.
    w.Command1->click();
    EXPECT_FALSE(w.SearchBox->isVisible());
    EXPECT_TRUE(w.MenuItem("mnu_Library_Find")->isEnabled());
    w.MenuItem("mnu_Library_Find")->trigger();
    EXPECT_EQ(c.TextSearch->text(), "a");
    EXPECT_EQ(items(c.ListSearchResult), QStringList({"ABBA"}));
    EXPECT_EQ(items(c.ListSearchResult2), QStringList());
    EXPECT_FALSE(c.TextSearch2->isEnabled());
    EXPECT_EQ(c.CommandPlay->text(), "Play ABBA");
    EXPECT_EQ(ctx->Search.SearchLevel, 1);

    // Clearing the library empties the search.
    w.MenuItem("mnu_Library_Clear")->trigger();
    EXPECT_EQ(items(c.ListSearchResult), QStringList());
    EXPECT_EQ(c.TextSearch->text(), "");
    EXPECT_EQ(c.LabelCount->text(), "Match count: 0");
    EXPECT_FALSE(c.CommandPlay->isEnabled());
}

TEST_F(BaseSearch, PlayAndAddSkipMissingFilesAndStartOnlyTheFirstMatchOfAnEmptyPlaylist)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    Base& w = start();
    const QString gone = playable("0 gone.mp3");
    const QString a = playable("1 a.mp3"), b = playable("2 b.mp3"), c3 = playable("3 c.mp3");
    const QString other = playable("9 other.mp3");
    load(w, {{gone, {"Four", "Alpha", "Gone"}},
             {other, {"Else", "Omega", "Other"}},
             {a, {"Four", "Alpha", "A"}},
             {b, {"FOUR", "Beta", "B"}},
             {c3, {"Four", "Alpha", "C"}}});
    QFile::remove(gone);
    const search::SearchPanel& c = w.SearchControls;
    w.findChild<QCheckBox*>("CheckRandom")->setChecked(false);
    playback::PlayerState& p = ctx->Player;

    // Play at level 1 while another track plays: stopped, emptied, the three existing matches
    // in list order, the first of them playing.
    w.Add_Entree_To_PlayList(other);
    p.PlayListCurrent = 1;
    w.Play_Track_Click();
    ASSERT_TRUE(p.IsPlaying);
    click(c.ListSearchResult, "Four");
    ASSERT_EQ(platform::MessageScript::Shown().size(), 1);  // the first row's file is missing
    EXPECT_EQ(platform::MessageScript::Shown()[0].title, "File not found");
    w.MenusNeedUpdate = false;
    QTest::mouseClick(c.CommandPlay, Qt::LeftButton);
    EXPECT_EQ(p.PlayListPaths, QStringList({a, b, c3}));
    EXPECT_EQ(w.PlaylistModel->Row(2).Album, "Beta");
    EXPECT_TRUE(p.IsPlaying);
    EXPECT_EQ(p.PlayingPath, a);
    EXPECT_TRUE(w.MenusNeedUpdate);

    // Add to a playlist of one stopped entry: the matches follow it and nothing starts, though
    // the missing file came first.
    w.mnu_PlayList_Clear_Click();
    w.Add_Entree_To_PlayList(other);
    ASSERT_FALSE(p.IsPlaying);
    QTest::mouseClick(c.CommandAdd, Qt::LeftButton);
    EXPECT_EQ(p.PlayListPaths, QStringList({other, a, b, c3}));
    EXPECT_FALSE(p.IsPlaying);

    // Add at level 2 to a playing list: only the rows of both values, the track plays on.
    p.PlayListCurrent = 1;
    w.Play_Track_Click();
    ASSERT_EQ(p.PlayingPath, other);
    click(c.ListSearchResult2, "Alpha");
    QTest::mouseClick(c.CommandAdd, Qt::LeftButton);
    EXPECT_EQ(p.PlayListPaths, QStringList({other, a, b, c3, a, c3}));
    EXPECT_EQ(p.PlayingPath, other);

    // Add to an empty playlist with the player stopped: the first existing match starts.
    w.mnu_PlayList_Clear_Click();
    QTest::mouseClick(c.CommandAdd, Qt::LeftButton);
    EXPECT_EQ(p.PlayListPaths, QStringList({a, c3}));
    EXPECT_TRUE(p.IsPlaying);
    EXPECT_EQ(p.PlayingPath, a);

    // Play of a value no row carries any more: stopped, and the playlist empty.
    ctx->Searches.AddSearchArtist("Ghost");
    ctx->Searches.FilterSearchLevel1();
    click(c.ListSearchResult, "Ghost");
    QTest::mouseClick(c.CommandPlay, Qt::LeftButton);
    EXPECT_FALSE(p.IsPlaying);
    EXPECT_EQ(p.PlayListCount, 0);
    EXPECT_EQ(w.PlaylistModel->rowCount(), 0);
}

}  // namespace
