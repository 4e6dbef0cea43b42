#include "ProgramWindows.h"

#include "frame/About.h"
#include "frame/AppContext.h"
#include "frame/Base.h"
#include "frame/Options.h"
#include "platform/FileDialogs.h"
#include "platform/GuiPresenters.h"
#include "platform/MessageBox.h"
#include "playback/FrmScanDups.h"
#include "playback/PlayerControls.h"
#include "playback/frmPlayCover.h"
#include "ripping/frmConvert.h"
#include "ripping/frmRipper.h"
#include "support/CueImages.h"
#include "support/GuiBoxes.h"
#include "support/LibraryFixtures.h"
#include "tagedit/FilenameTag.h"
#include "tagedit/SuperTagging.h"
#include "tagedit/frmGenre.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace songdeck::test {

using frame::Base;

void PrepareEveryWindow(Base& w, frame::AppContext& context, const QString& home)
{
    const QString root = home + "/Music";
    const QString first = WriteTrack(root + "/Album/01 One.mp3", Song("Artist", "Album", "1", "One"));
    WriteTrack(root + "/Album/02 Two.mp3", Song("Artist", "Album", "2", "Two"));
    platform::DialogScript::QueueAnswer({root});
    w.MenuItem("mnu_Library_Open")->trigger();
    ASSERT_EQ(w.LibraryModel->rowCount(), 2);
    const int firstRow = context.Library.List().Row(0).Path() == first ? 0 : 1;
    w.Add_To_PlayList(first, firstRow + 1);
    w.Add_To_PlayList(first, firstRow + 1);
    w.Stop_Track_Click();
    w.MP3_List->setCurrentIndex(w.LibraryModel->index(0, 0));
    w.MP3_List->selectAll();
    const QString disc = MakeCueImage(home, "disc", {{true, 150}}).CuePath;
    context.ListCdDrives = [disc] { return QStringList{disc}; };
}

std::vector<ProgramWindow> ProgramWindows(Base& w)
{
    const auto menu = [&w](const char* item) {
        return [&w, item] {
            w.UpdateMenuStates();
            w.MenuItem(item)->trigger();
        };
    };
    const auto escape = [](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); };
    const QStringList okCancel = {"CommandOK", "CommandCancel"};
    return {
        {"Extra > Options", &frame::Options::staticMetaObject, menu("mnu_Extra_Options"), escape, okCancel},
        {"Tag Album", &tagedit::SuperTagging::staticMetaObject, [&w] { w.cmdAlbumTag_Click(); }, escape, okCancel},
        {"Tag selection as Album", &tagedit::SuperTagging::staticMetaObject, [&w] { w.CommandSuperTag->click(); },
         escape, okCancel},
        {"Help > About MP3", &frame::AboutWindow::staticMetaObject, menu("mnu_Extra_AboutMP3"), escape, {"OKButton"}},
        {"Help > About ID3 Tag v1.1",
         &frame::AboutWindow::staticMetaObject,
         menu("mnu_Extra_AboutTag1"),
         escape,
         {"OKButton"}},
        {"Help > About ID3 Tag v2.3",
         &frame::AboutWindow::staticMetaObject,
         menu("mnu_Extra_AboutTag2"),
         escape,
         {"OKButton"}},
        {"Tag Selection > Genre",
         &tagedit::frmGenre::staticMetaObject,
         menu("mnu_Tag_Selection_Genre"),
         escape,
         {"Command1", "Command2"}},
        {"PlayList > Scan Duplicates",
         &playback::FrmScanDups::staticMetaObject,
         [&w] { w.mnu_Playlist_Duplicates_Click(); },
         escape,
         {"cmdRemove", "cmdClose"}},
        {"a message box", &QMessageBox::staticMetaObject, [] { platform::MessageBox("Done."); }, escape, {}},
        {"a file dialog (PlayList > Open)", &QFileDialog::staticMetaObject, menu("mnu_PlayList_Open"), escape, {}},
        {"Tracks > Import > Track's Open", &QFileDialog::staticMetaObject, menu("mnu_Import_Track"), escape, {}},
        {"the print dialog (Library > Print > Current Album)",
         &QPrintDialog::staticMetaObject,
         menu("mnu_Library_Print_CurrentAlbum"),
         escape,
         {}},
        {"an input box (Tag Selection > Artist)",
         &QInputDialog::staticMetaObject,
         menu("mnu_Tag_Selection_Artist"),
         escape,
         {}},
        {"Convert",
         &ripping::frmConvert::staticMetaObject,
         menu("mnu_convert_track_1"),
         [](QWidget* window) { static_cast<ripping::frmConvert*>(window)->cmdClose->click(); },
         {"cmdConvert", "cmdClose"}},
        {"CD Ripper",
         &ripping::frmRipper::staticMetaObject,
         menu("mnu_Extra_Rip"),
         [](QWidget* window) { static_cast<ripping::frmRipper*>(window)->CommandClose->click(); },
         {"CommandRip", "CommandClose"}},
        {"Extra > Filename Tagging",
         &tagedit::FilenameTag::staticMetaObject,
         menu("mnu_Extra_Filename_Tag"),
         [](QWidget* window) { static_cast<tagedit::FilenameTag*>(window)->Command2->click(); },
         {"FT_Command_Write_Tag", "Command2"}},
    };
}

ProgramWindow CoverWindow(Base& w)
{
    return {"the cover window",
            &playback::frmPlayCover::staticMetaObject,
            [&w] { QTest::mouseDClick(w.PlayerPanel->Cover_Play, Qt::LeftButton); },
            [](QWidget* window) { window->close(); },
            {}};
}

void ThroughEachWindow(const std::vector<ProgramWindow>& windows, QObject* context,
                       const std::function<void(const ProgramWindow&, QWidget*)>& look)
{
    for (const ProgramWindow& c : windows) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> seen;
        QElapsedTimer waited;
        waited.start();
        QTimer poll;  // a modal window is looked at from its own event loop
        QObject::connect(&poll, &QTimer::timeout, context, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->isVisible() && window->metaObject()->inherits(c.kind))
                    seen = window;
            }
            if (!seen) {
                if (QWidget* other = QApplication::activeModalWidget(); other && waited.elapsed() > 5000) {
                    ADD_FAILURE() << "another window: " << other->windowTitle().toStdString();
                    QTest::keyClick(other, Qt::Key_Escape);
                }
                return;
            }
            poll.stop();
            look(c, seen);
            c.close(seen);
        });
        poll.start(5);
        c.open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !poll.isActive(); }, 5000)) << "no window was shown";
        poll.stop();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !seen || !seen->isVisible(); }, 5000)) << "it did not close";
    }
}

PresentedBoxes::PresentedBoxes()
{
    platform::MessageScript::Stop();
    platform::DialogScript::Stop();
    platform::InstallGuiPresenters();
}

PresentedBoxes::~PresentedBoxes()
{
    RemoveGuiPresenters();
    platform::MessageScript::Start();
    platform::DialogScript::Start();
}

}  // namespace songdeck::test
