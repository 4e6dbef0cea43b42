/*
 * These tests feed the file and folder dialogs scripted answers instead of a user.
 * DialogScript::QueueAnswer sets the paths the next dialog returns, and a dialog with nothing
 * queued acts as cancelled and returns an empty string. ShowFileDialog gives one chosen path as it
 * is. When several may be chosen, it gives the folder followed by each file name, joined by '|'.
 * DialogScript::Shown lists every dialog in call order, with what it was asked to show.
 */
#include "platform/FileDialogs.h"

#include <gtest/gtest.h>

using namespace songdeck::platform;

class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override { DialogScript::Start(); }
    void TearDown() override { DialogScript::Stop(); }
};

TEST_F(FileDialogs, ChosenFilesComeBackInTheCallersForm)
{
    struct Case {
        QStringList chosen;
        int multiSelect;
        const char* result;
    };
    // With three files in /music, the result is "/music|a.mp3|b c.mp3|d.mp3", and a space in a
    // name is kept. Files in the root give "/|a.mp3|b.mp3", so the root keeps its slash. With
    // multiSelect 0, only the first of two chosen paths comes back.
    const Case cases[] = {
        {{}, 1, ""},
        {{"/music/a.mp3"}, 1, "/music/a.mp3"},
        {{"/music/a.mp3", "/music/b c.mp3", "/music/d.mp3"}, 1, "/music|a.mp3|b c.mp3|d.mp3"},
        {{"/a.mp3", "/b.mp3"}, 1, "/|a.mp3|b.mp3"},
        {{"/music/a.mp3", "/music/b.mp3"}, 0, "/music/a.mp3"},  // a single-choice dialog
    };
    for (const Case& c : cases) {
        DialogScript::QueueAnswer(c.chosen);
        EXPECT_EQ(ShowFileDialog(nullptr, FileDialogOpen, "Open", "", "MP3 (*.mp3)", "/music", "mp3", c.multiSelect),
                  QString::fromUtf8(c.result));
    }
}

TEST_F(FileDialogs, EveryDialogIsRecordedWithWhatItWasAskedToShow)
{
    DialogScript::QueueAnswer({"/lists/x.m3u"});
    EXPECT_EQ(ShowFileDialog(nullptr, FileDialogSave, "Save PlayList", "x.m3u", "PlayList (*.m3u)", "/lists", "m3u", 1),
              "/lists/x.m3u");
    DialogScript::QueueAnswer({"/music/"});
    // The trailing slash of "/music/" is dropped, but the root answer "/" stays "/".
    EXPECT_EQ(BrowseForFolderEx(nullptr, "/music/start", "Choose a folder"), "/music");
    DialogScript::QueueAnswer({"/"});
    EXPECT_EQ(BrowseForFolder(), "/");
    EXPECT_EQ(BrowseForFolder(), "");  // nothing queued: cancelled

    const QList<DialogRecord> shown = DialogScript::Shown();
    // There are four records because the cancelled BrowseForFolder call is recorded as well.
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].kind, DialogKind::Save);
    EXPECT_EQ(shown[0].title, "Save PlayList");
    EXPECT_EQ(shown[0].fileName, "x.m3u");
    EXPECT_EQ(shown[0].filter, "PlayList (*.m3u)");
    EXPECT_EQ(shown[0].initDir, "/lists");
    EXPECT_EQ(shown[0].defExt, "m3u");
    EXPECT_FALSE(shown[0].multiSelect);  // a save dialog never selects several
    EXPECT_EQ(shown[1].kind, DialogKind::FolderEx);
    EXPECT_EQ(shown[1].initDir, "/music/start");
    EXPECT_EQ(shown[1].title, "Choose a folder");
    EXPECT_EQ(shown[2].kind, DialogKind::Folder);
}
