#include "platform/Helpers.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDir>

using namespace songdeck;

TEST(Helpers, PathParts)
{
    struct Case {
        const char* path;
        const char* withSlash;
        const char* fileName;
        const char* folder;
    };
    const Case cases[] = {
        {"/music/a.mp3", "/music/a.mp3/", "a.mp3", "/music"},
        {"/a.mp3", "/a.mp3/", "a.mp3", ""},
        {"/music/", "/music/", "", "/music"},
        {"a.mp3", "a.mp3/", "a.mp3", ""},  // no separator: no folder, and no failure
        {"", "/", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddBackslash(c.path), c.withSlash) << c.path;
        EXPECT_EQ(GetFileNamePart(c.path), c.fileName) << c.path;
        EXPECT_EQ(GetFolderPart(c.path), c.folder) << c.path;
    }
}

TEST(Helpers, FileExistsForFilesAndFoldersOnly)
{
    songdeck::test::ScratchDir dir;
    songdeck::test::WriteAll(dir.file("a.mp3"), "x");
    EXPECT_TRUE(FileExists(dir.file("a.mp3")));
    EXPECT_TRUE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(dir.file("missing.mp3")));
    EXPECT_FALSE(FileExists("/no/such/drive/a.mp3"));
    EXPECT_FALSE(FileExists(""));
}

TEST(Helpers, SpecialFoldersFollowTheUsersFoldersWithoutTrailingSlash)
{
    songdeck::test::TestHome home;  // fresh XDG folders
    const QString data = home.path() + "/.local/share";
    EXPECT_EQ(GetSpecialFolderPath(FolderLocalAppData), data);
    for (int n : {FolderDesktop, FolderMusic, FolderDesktopDirectory, FolderLocalAppData, FolderPictures}) {
        const QString path = GetSpecialFolderPath(n);
        EXPECT_FALSE(path.isEmpty()) << n;
        EXPECT_FALSE(path.endsWith('/')) << n;
    }
    for (int unknown : {-1, 1, 5, 27, 9999})
        EXPECT_EQ(GetSpecialFolderPath(unknown), "") << unknown;
}
