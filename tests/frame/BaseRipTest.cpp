// The main window's Convert menu and the rip settings it starts with; the ripper window as the
// main window opens it.
#include "StartedBase.h"

#include "frame/Options.h"
#include "ripping/frmConvert.h"
#include "ripping/frmRipper.h"
#include "support/CueImages.h"
#include "support/LibraryFixtures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

using namespace songdeck;
using namespace songdeck::frame;

using ConvertMenu = test::StartedBase;

TEST_F(ConvertMenu, EveryEntryOpensTheOneConverterWindowInItsDirection)
{
    {
        platform::SettingsStore store(platform::SettingsStore::DefaultPath());
        store.Set("RipData", "MP3_Bitrate", "10");
        store.Set("RipData", "MP3_VBR", "False");
    }
    Base& w = start();
    // The converter reads the stored rip settings, CD drive or not.
    EXPECT_EQ(ctx->global.Rip.Mp3BitrateKbps(), 192);
    EXPECT_FALSE(ctx->global.Rip.RipMp3Vbr);

    EXPECT_FALSE(w.ConvertWindow);
    w.MenuItem("mnu_convert_track_3")->trigger();
    ripping::frmConvert* window = w.ConvertWindow.get();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Tag, "3");
    EXPECT_EQ(window->windowTitle(), "Convert WMA to MP3");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parent(), nullptr);  // not owned by the main window

    w.MenuItem("mnu_convert_track_1")->trigger();
    EXPECT_EQ(w.ConvertWindow.get(), window);
    EXPECT_EQ(window->windowTitle(), "Convert WAV to MP3");

    window->cmdClose->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.ConvertWindow);
    w.MenuItem("mnu_convert_track_0")->trigger();
    ASSERT_TRUE(w.ConvertWindow);
    EXPECT_EQ(w.ConvertWindow.get()->windowTitle(), "Convert MP3 to WAV");
}

using RipperMenu = test::StartedBase;

TEST_F(RipperMenu, CdRipperOpensTheOneRipperWindowOrSaysThereIsNoDrive)
{
    Base& w = start();
    QAction* item = w.MenuItem("mnu_Extra_Rip");
    item->trigger();
    ASSERT_EQ(platform::MessageScript::Shown().size(), 1);
    EXPECT_EQ(platform::MessageScript::Shown()[0].text, "No CD-rom station found.");
    EXPECT_FALSE(ctx->Ripper.RipperOpen);
    EXPECT_TRUE(item->isEnabled());

    const test::CueImage disc = test::MakeCueImage(home.path(), "disc", {{true, 150}});
    ctx->ListCdDrives = [&disc] { return QStringList{disc.CuePath}; };
    item->trigger();
    ripping::frmRipper* window = w.RipperWindow.get();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ctx->Ripper.RipperOpen);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parent(), nullptr);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(window->Combo_CD_Drives->itemText(0), disc.CuePath);
    EXPECT_EQ(window->CommandRip->text(), "Rip As MP3");

    window->CommandClose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w.RipperWindow);
    EXPECT_FALSE(ctx->Ripper.RipperOpen);
    EXPECT_TRUE(item->isEnabled());
}

TEST_F(RipperMenu, OptionsOpenedFromTheRipperLeaveTheRipperInFrontWhenClosed)
{
    Base& w = start();
    w.show();
    const test::CueImage disc = test::MakeCueImage(home.path(), "disc", {{true, 150}});
    ctx->ListCdDrives = [&disc] { return QStringList{disc.CuePath}; };
    w.MenuItem("mnu_Extra_Rip")->trigger();
    ripping::frmRipper* ripper = w.RipperWindow.get();
    ASSERT_NE(ripper, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(ripper));

    for (const char* close : {"CommandOK", "CommandCancel"}) {
        SCOPED_TRACE(close);
        bool shown = false;
        QTimer::singleShot(0, &w, [&] {
            shown = w.OptionsDialog()->isVisible();
            w.OptionsDialog()->findChild<QPushButton*>(close)->click();
        });
        ripper->CommandOptions->click();
        ASSERT_TRUE(shown);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), ripper);
    }
}

// Mp3 files anywhere below folder.
static QStringList mp3sBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, {"*.mp3"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

TEST_F(RipperMenu, AnOpenRipperFollowsEveryLibraryOpenedAndRipsWhereItSays)
{
    // Opened without a library, the ripper rips into the music folder. Library > Open then
    // makes a library (a new one, later an existing one): the ripper says at once that the next
    // rip goes into it, and it does. Library > Clear leaves no library to rip into.
    Base& w = start();
    const test::CueImage disc = test::MakeCueImage(home.path(), "disc", {{true, 150}});
    ctx->ListCdDrives = [&disc] { return QStringList{disc.CuePath}; };
    w.MenuItem("mnu_Extra_Rip")->trigger();
    ripping::frmRipper* window = w.RipperWindow.get();
    ASSERT_NE(window, nullptr);
    const QString folderStatus = "Target Folder: " + ctx->global.Rip.RipMp3Folder;
    const QString libraryStatus = "Tracks will be ripped as MP3 to the current Library";
    EXPECT_EQ(window->StatusBar1->currentMessage(), folderStatus);
    window->Combo_CD_Drives->setCurrentIndex(0);
    window->Combo_CD_Drives_Click();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->RowCount(), 1);

    const QString root = home.path() + "/Songs";
    test::WriteTrack(root + "/Someone/Something/01 Song.mp3");
    const auto openLibrary = [&] {
        platform::DialogScript::QueueAnswer({root});
        w.MenuItem("mnu_Library_Open")->trigger();
        ASSERT_TRUE(ctx->Library.LibraryOpen());
        ASSERT_EQ(ctx->global.LibraryFolder, root);
    };
    const auto ripIntoTheLibrary = [&] {
        EXPECT_EQ(window->StatusBar1->currentMessage(), libraryStatus);
        EXPECT_EQ(window->CommandRip->text(), "Rip As MP3");
        window->Check_RipAll->setChecked(false);
        window->Check_RipAll->setChecked(true);
        window->CommandRip->click();
        EXPECT_EQ(ctx->Library.List().Count(), 2);
        EXPECT_EQ(mp3sBelow(root).size(), 2);
        EXPECT_TRUE(mp3sBelow(ctx->global.Rip.RipMp3Folder).isEmpty());
    };

    openLibrary();  // a new library, made by the scan
    ripIntoTheLibrary();

    w.UpdateMenuStates();  // as the main timer does: Clear is offered once a library is open
    w.MenuItem("mnu_Library_Clear")->trigger();
    EXPECT_FALSE(ctx->global.Rip.RipMp3ToLibrary);
    EXPECT_EQ(window->StatusBar1->currentMessage(), folderStatus);

    openLibrary();                                                   // the library made above, loaded from its database
    platform::MessageScript::QueueAnswer(platform::MsgAnswer::Yes);  // replace the first rip's file
    ripIntoTheLibrary();
    EXPECT_EQ(platform::MessageScript::Shown().last().title, "Confirm replacement");
}
