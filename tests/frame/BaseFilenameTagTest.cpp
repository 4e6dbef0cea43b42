/*
 * Drives the Filename Tag window through the started main window. The window opens from the Extra
 * menu, takes the library's selected track only while it is open, and keeps that track across
 * closing and reopening.
 */
#include "StartedBase.h"

#include "library/LibraryListModel.h"
#include "library/LibraryRow.h"
#include "support/Mp3Fixtures.h"
#include "tagedit/FilenameTag.h"

#include <QAction>
#include <QLineEdit>
#include <QTreeView>

using namespace songdeck;
using namespace songdeck::frame;
namespace MessageScript = platform::MessageScript;

using FilenameTagging = test::StartedBase;

TEST_F(FilenameTagging, TheMenuOpensTheWindowAndALibraryClickHandsItTheTrack)
{
    Base& w = start();
    test::ScratchDir music;
    const QString track = music.file("Artist - Title.mp3");
    // A real ten-frame MP3 stream, so the first row's file exists.
    test::WriteAll(track, test::CbrStream(test::FrameSpec{}, 10));
    library::LibraryListModel* model = w.LibraryModel;
    const auto addRow = [&](const QString& folder, const QString& file) {
        library::LibraryRow row;
        row.Folder = folder;
        row.FileName = file;
        model->Append({row});
    };
    addRow(music.path(), "Artist - Title.mp3");
    // The second row names a file that was never written.
    addRow(music.path(), "gone.mp3");
    tagedit::FilenameTag* window = w.FilenameTagWindow();

    // Closed, a click hands nothing over.
    w.MP3_List->setCurrentIndex(model->index(0, 0));
    w.MP3_List_Click();
    EXPECT_FALSE(window->Tagger.HasTrack());

    QAction* item = w.MenuItem("mnu_Extra_Filename_Tag");
    item->trigger();
    EXPECT_TRUE(window->isVisible());
    // While the window is open its menu item stays disabled and the shared flag marks the window
    // active; closing reverses both.
    EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(ctx->TagEdit.FilenameTagActive);
    EXPECT_FALSE(window->Tagger.HasTrack());  // the selected row is not loaded by opening

    w.MP3_List_Click();
    // The click after opening hands over the full path in library mode, and the window shows the
    // file name without its extension.
    EXPECT_EQ(window->Tagger.FtPath, track);
    EXPECT_TRUE(window->Tagger.FtLibraryMode);
    EXPECT_EQ(window->FilenameText->text(), "Artist - Title");

    // A row whose file is gone says so and leaves the window's track.
    w.MP3_List->setCurrentIndex(model->index(1, 0));
    w.MP3_List_Click();
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_EQ(MessageScript::Shown()[0].title, "File not found");
    EXPECT_EQ(window->Tagger.FtPath, track);

    window->Command2_Click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(ctx->TagEdit.FilenameTagActive);

    // Reopened, the window still names the last track.
    item->trigger();
    EXPECT_EQ(window->Tagger.FtPath, track);
}
