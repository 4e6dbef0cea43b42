#include "platform/Helpers.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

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

TEST(Helpers, RealPlaceInsideFolderFollowsLinksNotLetters)
{
    songdeck::test::ScratchDir dir;
    const QString lib = dir.file("lib");
    const QString elsewhere = dir.file("elsewhere");
    QDir().mkpath(lib + "/in");
    QDir().mkpath(elsewhere + "/dir");
    songdeck::test::WriteAll(lib + "/in/a.mp3", "a");
    songdeck::test::WriteAll(elsewhere + "/dir/d1.mp3", "d");
    ASSERT_TRUE(QFile::link(elsewhere + "/dir", lib + "/outside"));        // a folder link leading out
    ASSERT_TRUE(QFile::link(lib + "/in", lib + "/again"));                 // and one leading back in
    ASSERT_TRUE(QFile::link(elsewhere + "/dir/d1.mp3", lib + "/d1.mp3"));  // a file link leading out
    ASSERT_TRUE(QFile::link(lib, dir.file("alias")));                      // the library under another name
    ASSERT_TRUE(QFile::link(lib + "/gone", lib + "/dangling.mp3"));
    struct Case {
        QString path;
        bool inside;
    };
    const Case cases[] = {
        {lib + "/in/a.mp3", true},
        {lib + "/in/new/b.mp3", true},  // not there yet: the nearest folder that is decides
        {lib, true},
        {lib + "/", true},
        {lib + "/again/a.mp3", true},
        {lib + "/dangling.mp3", true},  // the link itself lies inside
        {dir.file("alias") + "/in/a.mp3", true},
        {lib + "/outside/d1.mp3", false},
        {lib + "/outside/new/x.mp3", false},
        {lib + "/d1.mp3", false},
        {lib + "/outside/../in/a.mp3", false},  // ".." after a link leaves from where the link leads
        {lib + "/in/../../elsewhere/dir/d1.mp3", false},
        {lib + "/in/new/../b.mp3", false},  // ".." below what is there cannot be told
        {elsewhere + "/dir/d1.mp3", false},
        {dir.file("lib2/a.mp3"), false},  // a sibling whose name begins with the library's
        {"in/a.mp3", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RealPlaceInsideFolder(c.path, lib), c.inside) << c.path.toStdString();
        EXPECT_EQ(RealPlaceInsideFolder(c.path, dir.file("alias")), c.inside) << "alias: " << c.path.toStdString();
    }
    EXPECT_FALSE(RealPlaceInsideFolder(lib + "/in/a.mp3", dir.file("missing")));
    EXPECT_FALSE(RealPlaceInsideFolder(lib + "/in/a.mp3", ""));
}
