// The playlist menu's commands, the library list's double click and the cover picture reach
// their work from the started main window.
#include "StartedBase.h"

#include "library/LibraryListModel.h"
#include "library/LibraryRow.h"
#include "platform/GuiPresenters.h"
#include "platform/Helpers.h"
#include "playback/FrmScanDups.h"
#include "playback/PlayerControls.h"
#include "playback/PlaylistModel.h"
#include "playback/frmPlayCover.h"
#include "playback/kivSlider.h"
#include "support/Mp3Fixtures.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace songdeck;
using namespace songdeck::frame;
namespace DialogScript = platform::DialogScript;
namespace MessageScript = platform::MessageScript;

namespace {

class BasePlaylist : public test::StartedBase {
protected:
    void SetUp() override
    {
        StartedBase::SetUp();
        if (qEnvironmentVariableIsEmpty("SONGDECK_AUDIO_SINK"))
            qputenv("SONGDECK_AUDIO_SINK", "fakesink sync=true");
    }
    // A tagged track and its row in the library list.
    QString libraryTrack(Base& w, const QString& name, const QString& artist)
    {
        test::AudioSpec shape;
        shape.seconds = 1.0;
        const QString path = test::MakeMp3(tracks.path(), name, shape);
        EXPECT_FALSE(path.isEmpty());
        test::WriteAll(path, test::Id3v2Tag({test::TextFrame("TPE1", artist)}) + test::ReadAll(path));
        library::LibraryRow row;
        row.FileName = GetFileNamePart(path);
        row.Artist = artist;
        row.Title = name;
        row.Folder = tracks.path();
        w.LibraryModel->Append({row});
        return path;
    }
    test::ScratchDir tracks;
};

TEST_F(BasePlaylist, MenusDoubleClickAndCoverPictureReachTheirCommands)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    Base& w = start();
    const QString a = libraryTrack(w, "a.mp3", "Artist");
    w.MP3_List->setCurrentIndex(w.LibraryModel->index(0, 0));

    w.MenuItem("mnu_Library_AddPlaylist_Track")->trigger();
    ASSERT_EQ(ctx->Player.PlayListCount, 1);
    EXPECT_TRUE(ctx->Player.IsPlaying);
    const QRect rowRect = w.MP3_List->visualRect(w.LibraryModel->index(0, 0));
    // A double click is the second press on the row that the first one pressed.
    QTest::mouseClick(w.MP3_List->viewport(), Qt::LeftButton, {}, rowRect.center());
    QTest::mouseDClick(w.MP3_List->viewport(), Qt::LeftButton, {}, rowRect.center());
    EXPECT_EQ(ctx->Player.PlayListCount, 2);

    // Scan Duplicates: the same track twice; the modal window is closed with Esc.
    bool windowShown = false;
    QTimer::singleShot(0, [&] {
        if (auto* scan = qobject_cast<playback::FrmScanDups*>(QApplication::activeModalWidget())) {
            windowShown = scan->ShownCount == 2;
            QTest::keyClick(scan, Qt::Key_Escape);
        }
    });
    w.MenuItem("mnu_Playlist_Duplicates")->trigger();
    EXPECT_TRUE(windowShown);

    const QString list = tracks.file("saved.m3u");
    DialogScript::QueueAnswer({list});
    w.MenuItem("mnu_PlayList_Save_As")->trigger();
    EXPECT_EQ(ctx->Player.PlaylistFile, list);
    EXPECT_EQ(QString::fromUtf8(test::ReadAll(list)).count(a), 2);

    w.MenuItem("mnu_PlayList_Clear")->trigger();
    DialogScript::QueueAnswer({list});
    w.MenuItem("mnu_PlayList_Open")->trigger();
    EXPECT_EQ(ctx->Player.PlayListPaths, (QStringList{a, a}));
    EXPECT_EQ(w.PlaylistModel->Row(1).Artist, "Artist");
    EXPECT_TRUE(w.MenuItem("mnu_PlayList")->isEnabled());
    EXPECT_TRUE(w.PlayShield->isHidden());

    // The small cover opens the cover window; its Open... is the main window's.
    QTest::mouseDClick(w.PlayerPanel->Cover_Play, Qt::LeftButton);
    playback::frmPlayCover& cover = w.PlayCoverWindow();
    EXPECT_TRUE(cover.isVisible());
    EXPECT_TRUE(ctx->Player.CoverWindowOpen);
    const int dialogs = int(DialogScript::Shown().size());
    cover.mnu_PlayList_Open->trigger();  // cancelled
    ASSERT_EQ(DialogScript::Shown().size(), dialogs + 1);
    EXPECT_EQ(DialogScript::Shown().last().title, "Open Playlist");
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
}

// The first track PlayList > Open starts shows the length it plays for, as the slider does, not
// its playlist row's: here a two-second track whose tag says five minutes (TLEN 300000), listed
// in a plain list (its row is read from that tag while it plays) and in the program's own form
// (its row says 05:00).
TEST_F(BasePlaylist, TheFirstTrackOfAnOpenedPlaylistShowsTheLengthItPlaysFor)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    Base& w = start();
    test::AudioSpec shape;
    shape.seconds = 2.0;
    const QString path = test::MakeMp3(tracks.path(), "two.mp3", shape);
    ASSERT_FALSE(path.isEmpty());
    test::WriteAll(path, test::Id3v2Tag({test::TextFrame("TPE1", "Two"), test::TextFrame("TLEN", "300000")})
                             + test::ReadAll(path));
    const QString plain = tracks.file("plain.m3u"), own = tracks.file("own.m3u");
    test::WriteAll(plain, (path + "\r\n").toUtf8());
    test::WriteAll(own, ("#ZELM3U\r\n#ZELINF:Two | Album | Title | 05:00\r\n" + path + "\r\n").toUtf8());
    for (const QString& list : {plain, own}) {
        SCOPED_TRACE(list.toStdString());
        DialogScript::QueueAnswer({list});
        w.MenuItem("mnu_PlayList_Open")->trigger();
        ASSERT_TRUE(ctx->Player.IsPlaying);
        EXPECT_EQ(w.PlaylistModel->Row(1).Time, "05:00");
        EXPECT_EQ(w.PlayerPanel->Time_Slider->Max(), 2);
        EXPECT_EQ(ctx->Player.TotalTimeText, "00:02");
        // The main timer's clock in the track's first second.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.PlayerPanel->Timer_Text->text() == "00:01/00:02"; }, 3000))
            << w.PlayerPanel->Timer_Text->text().toStdString();
        w.Stop_Track_Click();
    }
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
}

}  // namespace

// The Open dialog starts in the user's music folder, and in the home folder where there is none:
// a folder that is not there would be offered as the name of a file to open.
TEST_F(BasePlaylist, TheOpenDialogStartsInAMusicFolderThatIsThere)
{
    Base& w = start();
    ASSERT_FALSE(QFileInfo::exists(home.path() + "/Music"));
    w.MenuItem("mnu_PlayList_Open")->trigger();  // cancelled
    ASSERT_EQ(DialogScript::Shown().size(), 1);
    EXPECT_EQ(DialogScript::Shown()[0].initDir, home.path());
}

TEST_F(BasePlaylist, TheOpenDialogStartsInTheMusicFolder)
{
    ASSERT_TRUE(QDir().mkpath(home.path() + "/Music"));
    Base& w = start();
    w.MenuItem("mnu_PlayList_Open")->trigger();
    ASSERT_EQ(DialogScript::Shown().size(), 1);
    EXPECT_EQ(DialogScript::Shown()[0].initDir, home.path() + "/Music");
}

// The cover window stays above the program's other windows and those of other programs; a
// question asked while it is open comes above it, or the program would seem frozen behind it.
// A window manager keeps a window that stays on top above every other, and of two in one layer
// the one shown later above: the Quit question must be in the cover window's layer or above, and
// shown after it.
TEST_F(BasePlaylist, TheQuitQuestionComesAboveAnOpenCoverWindow)
{
    Base& w = start();
    w.show();
    QTest::mouseDClick(w.PlayerPanel->Cover_Play, Qt::LeftButton);
    playback::frmPlayCover& cover = w.PlayCoverWindow();
    ASSERT_TRUE(cover.isVisible());
    ASSERT_TRUE(cover.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "the cover window stays on top";

    // The order the program's windows are shown in, from now on.
    struct ShowOrder : QObject {
        QList<QWidget*> shown;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
                shown.append(static_cast<QWidget*>(o));
            return false;
        }
    } order;
    order.shown = {&w, &cover};
    qApp->installEventFilter(&order);
    const auto layer = [](const QWidget* window) { return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
    const auto above = [&](QWidget* upper, QWidget* lower) {
        return layer(upper) > layer(lower)
               || (layer(upper) == layer(lower) && order.shown.lastIndexOf(upper) > order.shown.lastIndexOf(lower));
    };

    MessageScript::Stop();
    platform::InstallGuiPresenters();
    const auto scripted = qScopeGuard([&] {
        qApp->removeEventFilter(&order);
        platform::SetMessagePresenter({});
        platform::SetNoticePresenter({});
        MessageScript::Start();
    });
    bool asked = false;
    QTimer::singleShot(0, &w, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = true;
        EXPECT_EQ(box->windowTitle(), "Quit Songdeck");
        EXPECT_TRUE(cover.isVisible());
        EXPECT_TRUE(above(box, &cover)) << "the question is beneath the cover window";
        EXPECT_TRUE(above(box, &w));
        box->button(QMessageBox::No)->click();
    });
    w.close();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(w.isVisible()) << "No keeps the program";
    EXPECT_TRUE(cover.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Once the cover window is closed, a question is an ordinary window again.
    cover.close();
    asked = false;
    QTimer::singleShot(0, &w, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = true;
        EXPECT_FALSE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        box->button(QMessageBox::No)->click();
    });
    w.close();
    EXPECT_TRUE(asked);
}
