#include "platform/Helpers.h"
#include "platform/RealPlace.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

TEST(Helpers, ExistsOrLinkSeesWhateverStandsAtTheName)
{
    songdeck::test::ScratchDir dir;
    songdeck::test::WriteAll(dir.file("a.mp3"), "x");
    const auto name = [](const QString& path) { return QFile::encodeName(path); };
    ASSERT_EQ(::symlink(name(dir.file("gone.mp3")).constData(), name(dir.file("dangling.mp3")).constData()), 0);
    ASSERT_EQ(::symlink(name(dir.file("loop.mp3")).constData(), name(dir.file("loop.mp3")).constData()), 0);
    ASSERT_EQ(::mkfifo(name(dir.file("pipe.mp3")).constData(), 0600), 0);
    const struct {
        const char* what;
        QString path;
        bool there;
    } cases[] = {
        {"a file", dir.file("a.mp3"), true},
        {"a folder", dir.path(), true},
        {"a link that leads nowhere", dir.file("dangling.mp3"), true},
        {"a link to itself", dir.file("loop.mp3"), true},
        {"a named pipe", dir.file("pipe.mp3"), true},
        {"nothing", dir.file("missing.mp3"), false},
        {"a name below a file", dir.file("a.mp3/b.mp3"), false},
        {"no name", QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExistsOrLink(c.path), c.there) << c.what;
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
    test::ScratchDir dir;
    const QString lib = dir.file("lib"), outside = dir.file("outside");
    ASSERT_TRUE(QDir().mkpath(lib + "/in") && QDir().mkpath(outside));
    test::WriteAll(lib + "/in/a.mp3", "a");
    test::WriteAll(outside + "/d1.mp3", "d");
    ASSERT_TRUE(QFile::link(outside, lib + "/out"));                   // a folder link leading out
    ASSERT_TRUE(QFile::link(lib + "/in", lib + "/back"));              // and one that stays inside
    ASSERT_TRUE(QFile::link(outside + "/d1.mp3", lib + "/in/l.mp3"));  // a file link leading out
    ASSERT_TRUE(QFile::link(lib + "/nowhere", lib + "/in/dead.mp3"));
    ASSERT_TRUE(QFile::link(lib + "/out", dir.file("libtoo")));  // a second way to the outside
    ASSERT_TRUE(QFile::link(lib, dir.file("alias")));            // the library under another name
    struct Case {
        QString path;
        bool inside;
    };
    const Case cases[] = {
        {lib + "/in/a.mp3", true},
        {lib + "/in/b.mp3", true},  // need not exist yet
        {lib + "/in/new/deeper/a.mp3", true},
        {lib + "/back/a.mp3", true},
        {dir.file("alias") + "/in/a.mp3", true},
        {lib + "/out/d1.mp3", false},
        {lib + "/out/new/x.mp3", false},
        {lib + "/out", false},
        {lib + "/in/l.mp3", false},
        {lib + "/in/dead.mp3", false},  // leads nowhere: no place to tell
        {lib + "/../outside/a.mp3", false},
        {lib + "/in/../../outside/a.mp3", false},
        {lib + "/out/../in/a.mp3", false},  // ".." after the link is taken from where it leads
        {lib + "/in/new/../a.mp3", false},  // ".." after a name that does not exist
        {lib, false},                       // the folder itself is not inside it
        {lib + "/", false},
        {dir.file("lib2/a.mp3"), false},  // a name that merely begins alike
        {"in/a.mp3", false},              // relative: no place to tell
        {"", false},
    };
    // A command's check, which keeps the folders it resolved, says the same the second time.
    RealPlaceCheck check(lib);
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            EXPECT_EQ(RealPlaceInsideFolder(c.path, lib), c.inside) << c.path.toStdString();
            EXPECT_EQ(RealPlaceInsideFolder(c.path, dir.file("alias")), c.inside) << "alias: " << c.path.toStdString();
            EXPECT_EQ(check.Inside(c.path), c.inside) << "check: " << c.path.toStdString();
        }
    }
    EXPECT_TRUE(check.InsideOrIs(lib) && check.InsideOrIs(dir.file("alias")) && check.InsideOrIs(lib + "/in/x"));
    EXPECT_FALSE(check.InsideOrIs(lib + "/out") || check.InsideOrIs(dir.path()));
    // A path longer than the system lets one be names no place, and is told at once.
    const QString deep = lib + QString("/in").repeated(16000) + "/a.mp3";
    EXPECT_EQ(RealPlace(deep), "");
    EXPECT_FALSE(check.Inside(deep));
    // The folder is resolved too.
    EXPECT_TRUE(RealPlaceInsideFolder(outside + "/a.mp3", dir.file("libtoo")));
    EXPECT_FALSE(RealPlaceInsideFolder(lib + "/in/a.mp3", dir.file("missing")));
    EXPECT_FALSE(RealPlaceInsideFolder(lib + "/in/a.mp3", ""));
    EXPECT_EQ(RealPlace(lib + "/back/x/y.mp3"), QFileInfo(lib).canonicalFilePath() + "/in/x/y.mp3");
}
