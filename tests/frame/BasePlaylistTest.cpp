// The playlist menu's commands, the library list's double click and the cover picture reach
// their work from the started main window.
#include "ProgramWindows.h"
#include "StartedBase.h"

#include "frame/About.h"
#include "frame/Options.h"
#include "library/LibraryListModel.h"
#include "library/LibraryRow.h"
#include "platform/GuiPresenters.h"
#include "platform/Helpers.h"
#include "platform/InputBox.h"
#include "playback/FrmScanDups.h"
#include "playback/PlayerControls.h"
#include "playback/PlaylistModel.h"
#include "playback/frmPlayCover.h"
#include "playback/kivSlider.h"
#include "ripping/frmConvert.h"
#include "ripping/frmRipper.h"
#include "support/CueImages.h"
#include "support/GuiBoxes.h"
#include "support/LibraryFixtures.h"
#include "support/Mp3Fixtures.h"
#include "tagedit/FilenameTag.h"
#include "tagedit/SuperTagging.h"
#include "tagedit/frmGenre.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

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

// The order the program's windows are shown or raised in, from the moment it is made, and the
// window that had the focus as each showed. A window manager keeps a window that stays on top above
// every other, and of two in one layer the one shown or raised later above, unless the other had
// the focus then and the new one does not belong to it (is not its transient): that one it puts
// beneath the focused window. A window raised, brought back from the task bar or given the focus
// it puts above the others of its layer.
struct ShowOrder : QObject {
    explicit ShowOrder(QList<QPointer<QWidget>> before) : shown(std::move(before)), focusedAtShow(shown.size(), nullptr)
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        if ((type == QEvent::Show || type == QEvent::ZOrderChange || type == QEvent::WindowActivate)
            && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
            shown.append(static_cast<QWidget*>(o));
            focusedAtShow.append(type == QEvent::Show && !e->spontaneous() ? QApplication::activeWindow() : nullptr);
            if (type == QEvent::WindowActivate)
                ++activations[o];
        }
        return false;
    }
    static bool layer(const QWidget* window) { return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
    static bool belongsTo(const QWidget* window, const QWidget* owner)
    {
        return window->windowHandle() && window->windowHandle()->transientParent() == owner->windowHandle();
    }
    bool above(QWidget* upper, QWidget* lower) const
    {
        if (layer(upper) != layer(lower))
            return layer(upper) > layer(lower);
        const qsizetype at = shown.lastIndexOf(upper);
        return at > shown.lastIndexOf(lower) && (focusedAtShow[at] != lower || belongsTo(upper, lower));
    }
    QList<QPointer<QWidget>> shown;
    QList<QPointer<QWidget>> focusedAtShow;  // of each of shown
    QHash<const QObject*, int> activations;  // the times each window was given the focus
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
// question asked while it is open comes above it, or the program would seem frozen behind it:
// the Quit question must be in the cover window's layer or above, and shown after it.
TEST_F(BasePlaylist, TheQuitQuestionComesAboveAnOpenCoverWindow)
{
    Base& w = start();
    w.show();
    QTest::mouseDClick(w.PlayerPanel->Cover_Play, Qt::LeftButton);
    playback::frmPlayCover& cover = w.PlayCoverWindow();
    ASSERT_TRUE(cover.isVisible());
    ASSERT_TRUE(cover.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "the cover window stays on top";

    const ShowOrder order({&w, &cover});
    MessageScript::Stop();
    platform::InstallGuiPresenters();
    const auto scripted = qScopeGuard([&] {
        test::RemoveGuiPresenters();
        MessageScript::Start();
    });
    bool asked = false;
    QTimer::singleShot(0, &w, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = true;
        EXPECT_EQ(box->windowTitle(), "Quit Songdeck");
        EXPECT_TRUE(cover.isVisible());
        EXPECT_TRUE(order.above(box, &cover)) << "the question is beneath the cover window";
        EXPECT_TRUE(order.above(box, &w));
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

// Every window the program opens while the cover window shows comes above it, whatever command
// opens it: beneath it, a modal one would leave the program looking frozen (its middle hidden,
// the cover window not to be clicked away). Each still closes as it should, the dialogs with
// Escape. Once the cover window is closed, they are ordinary windows again.
TEST_F(BasePlaylist, EveryWindowOpenedWhileTheCoverWindowShowsComesAboveIt)
{
    Base& w = start();
    test::PrepareEveryWindow(w, *ctx, home.path());

    w.show();
    QTest::mouseDClick(w.PlayerPanel->Cover_Play, Qt::LeftButton);
    playback::frmPlayCover& cover = w.PlayCoverWindow();
    ASSERT_TRUE(cover.isVisible());
    const ShowOrder order({&w, &cover});

    const test::PresentedBoxes presented;
    const auto menu = [&w](const char* item) {
        return [&w, item] {
            w.UpdateMenuStates();
            w.MenuItem(item)->trigger();
        };
    };
    const auto escape = [](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); };
    std::vector<test::ProgramWindow> windows = test::ProgramWindows(w);
    windows.push_back(
        // The cover window's own menu runs the main window's command, whose dialog the main window
        // owns, while the cover window has the focus.
        {"the cover window's PlayList > Open",
         &QFileDialog::staticMetaObject,
         [&cover] {
             cover.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&cover));
             cover.mnu_PlayList_Open->trigger();
         },
         escape,
         {}});
    test::ThroughEachWindow(windows, &w, [&](const test::ProgramWindow&, QWidget* seen) {
        EXPECT_TRUE(order.above(seen, &cover)) << "beneath the cover window";
        ASSERT_NE(seen->windowHandle(), nullptr);
        EXPECT_TRUE(seen->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint))
            << "the window system is not told";
        EXPECT_TRUE(cover.isVisible());
        if (seen->isModal()) {
            // The cover window iconified and brought back from the task bar with the focus: the
            // window that holds the program's input comes above it again, and takes the focus.
            QWindow* handle = cover.windowHandle();
            const int activated = order.activations.value(&cover);
            handle->showMinimized();
            handle->showNormal();
            handle->requestActivate();
            EXPECT_TRUE(QTest::qWaitFor([&] { return order.activations.value(&cover) > activated; }));
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == seen; }))
                << "the focus is not on the modal window";
            EXPECT_TRUE(order.above(seen, &cover)) << "beneath the cover window once it is back";
        }
    });

    // Once the cover window has gone, a window left open and a window opened anew are ordinary.
    menu("mnu_convert_track_1")();
    ripping::frmConvert* converter = w.ConvertWindow.get();
    ASSERT_NE(converter, nullptr);
    ASSERT_TRUE(ShowOrder::layer(converter));
    cover.close();
    EXPECT_FALSE(ShowOrder::layer(converter));
    EXPECT_FALSE(converter->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    bool opened = false;
    QTimer::singleShot(0, &w, [&] {
        QWidget* about = QApplication::activeModalWidget();
        ASSERT_NE(about, nullptr);
        opened = true;
        EXPECT_FALSE(ShowOrder::layer(about));
        escape(about);
    });
    menu("mnu_Extra_AboutMP3")();
    EXPECT_TRUE(opened);
    converter->cmdClose->click();
}
