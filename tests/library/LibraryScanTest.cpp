// Folder scanning: walk order, which files count, link loops, files that vanish, the refresh walk.
#include "LibraryFixture.h"

#include "library/FolderScan.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QFile>

using namespace songdeck;
using namespace songdeck::test;

namespace {

class LibraryScanTest : public LibraryFixture {
protected:
    static library::LibraryRow oldRow()
    {
        library::LibraryRow r;
        r.FileName = "old.mp3";
        return r;
    }

    // lib/A/B/C/c1.mp3, lib/A/B/b1.mp3, lib/A/B/loop -> lib, lib/A/D/d1.MP3, lib/A/a1.mp3,
    // lib/E/F/f1.mp3 (E holds no file), lib/r1.mp3, lib/fake.mp3 (no audio), lib/.hidden.mp3,
    // lib/notes.txt
    QString makeTree()
    {
        const QString lib = dir.path() + "/lib";
        for (const char* f :
             {"A/B/C/c1.mp3", "A/B/b1.mp3", "A/D/d1.MP3", "A/a1.mp3", "E/F/f1.mp3", "r1.mp3", ".hidden.mp3"}) {
            TrackSpec s;
            s.title = QString(f).section('/', -1);
            WriteTrack(lib + "/" + f, s);
        }
        WriteAll(lib + "/fake.mp3", "ID3 this is text, not audio");
        WriteAll(lib + "/notes.txt", "notes");
        QFile::link(lib, lib + "/A/B/loop");
        return lib;
    }
};

}  // namespace

TEST_F(LibraryScanTest, TracksEnterInWalkOrderAndOnlyRealMpegFilesCount)
{
    const QString root = makeTree();
    openNewLibrary(root);
    // Rows of an earlier library are replaced once the first track is found.
    lib.List().Append({oldRow(), 0});
    const library::ScanReport report = lib.DirectoryScan(root);

    EXPECT_EQ(report.Added, 6);
    EXPECT_TRUE(report.Problems.isEmpty()) << report.Problems.join("\n").toStdString();
    EXPECT_EQ(g.LibraryTrackCount, 6);
    EXPECT_EQ(listNames(), QStringList({"c1.mp3", "b1.mp3", "d1.MP3", "a1.mp3", "f1.mp3", "r1.mp3"}));
    for (int i = 0; i < lib.List().Count(); ++i)
        EXPECT_EQ(lib.List().Row(i).ID, i + 1);  // IDs ascend in walk order
    EXPECT_EQ(lib.Database().RowCount(), 6);
    EXPECT_EQ(lib.SelectedRow(), 5);

    EXPECT_EQ(ui.phases, QStringList({"Reading Folder: " + root + "/A/B/C", "Reading Folder: " + root + "/A/B",
                                      "Reading Folder: " + root + "/A/D", "Reading Folder: " + root + "/A",
                                      "Reading Folder: " + root + "/E/F", "Reading Folder: " + root}));
    EXPECT_TRUE(ui.items.contains("Checking Track 2 from 2: r1.mp3"));
    EXPECT_EQ(search.offered.size(), 0);  // the feed was not building
}

TEST_F(LibraryScanTest, ManyFilesKeepWalkOrderWhileReadInParallel)
{
    const QString root = dir.path() + "/lib";
    QStringList expected;
    for (int f = 0; f < 6; ++f) {
        for (int t = 0; t < 15; ++t) {
            TrackSpec s;
            s.title = QString("%1-%2").arg(f).arg(t);
            const QString name = QString("track %1.mp3").arg(t, 2, 10, QChar('0'));
            WriteTrack(root + QString("/folder %1/").arg(f) + name, s);
            expected.append(s.title);
        }
    }
    openNewLibrary(root);
    search.building = true;
    lib.DirectoryScan(root);
    QStringList titles;
    for (int i = 0; i < lib.List().Count(); ++i)
        titles.append(lib.List().Row(i).Title);
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(search.offered.size(), 90);
    EXPECT_TRUE(search.dirty);
}

TEST_F(LibraryScanTest, AFileThatVanishesMidScanIsSkippedWithAReportLine)
{
    const QString root = makeTree();
    openNewLibrary(root);
    const QString doomed = root + "/A/a1.mp3";
    // The tree is listed first and read afterwards: the file goes in between, right after its
    // folder A was listed (the second folder listed, after the root).
    int listed = 0;
    ui.onEvents = [&] {
        if (++listed == 2)
            QFile::remove(doomed);
    };
    const library::ScanReport report = lib.DirectoryScan(root);
    EXPECT_EQ(report.Added, 5);
    ASSERT_EQ(report.Problems.size(), 1);
    EXPECT_EQ(report.Problems[0], doomed + ": the file is gone.");
    EXPECT_FALSE(listNames().contains("a1.mp3"));
}

TEST_F(LibraryScanTest, ATreeWithoutTracksAddsNothingAndLeavesTheList)
{
    const QString root = dir.path() + "/empty";
    QDir().mkpath(root);
    WriteAll(root + "/fake.mp3", QByteArray(4000, 'x'));
    openNewLibrary(root);
    lib.List().Append({oldRow(), 0});
    g.LibraryTrackCount = 0;
    EXPECT_EQ(lib.DirectoryScan(root).Added, 0);
    EXPECT_EQ(g.LibraryTrackCount, 0);
    EXPECT_EQ(listNames(), QStringList({"old.mp3"}));
}

TEST_F(LibraryScanTest, TheRefreshWalkCountsMp3NamesPerFolder)
{
    const QString root = makeTree();
    lib.ScannedFolderCount = 0;
    lib.RefreshScan(root);
    EXPECT_EQ(lib.ScannedFolders, QStringList({root + "/A/B/C/", root + "/A/B/", root + "/A/D/", root + "/A/",
                                               root + "/E/F/", root + "/"}));
    EXPECT_EQ(lib.ScannedFileCounts, QVector<int>({1, 1, 1, 1, 1, 2}));  // the fake counts here
    EXPECT_EQ(lib.ScannedFolderCount, 6);
    EXPECT_EQ(ui.phases.last(), "Scanning Library Folder: " + root);
}

// A name from an older system (Latin-1 bytes) and a folder that cannot be read are told for what
// they are, by the scan and by the refresh's walk; the rest of the tree is read.
TEST_F(LibraryScanTest, NamesThatAreNoUtf8AndUnreadableFoldersGetAReportLine)
{
    const QString root = dir.path() + "/lib";
    WriteTrack(root + "/good.mp3");
    WriteTrack(root + "/latin.mp3");
    WriteTrack(root + "/tmp/in.mp3");
    const QByteArray folder = QFile::encodeName(root);
    const auto renameBytes = [&folder](const char* from, const char* to) {
        return ::rename((folder + from).constData(), (folder + to).constData());
    };
    ASSERT_EQ(renameBytes("/latin.mp3", "/Caf\xe9 Noir.mp3"), 0);
    ASSERT_EQ(renameBytes("/tmp", "/Disque \xe0 moi"), 0);
    openNewLibrary(root);

    const QStringList expected = {
        root + "/Caf\\xE9 Noir.mp3: the file name is not valid UTF-8; rename the file to take it in.",
        root + "/Disque \\xE0 moi: the folder name is not valid UTF-8; rename the folder to take its tracks in.",
    };
    const library::ScanReport report = lib.DirectoryScan(root);
    EXPECT_EQ(report.Added, 1);
    QStringList problems = report.Problems;
    problems.sort();
    EXPECT_EQ(problems, expected);

    QStringList walked;
    lib.RefreshScan(root, true, &walked);
    walked.sort();
    EXPECT_EQ(walked, expected);

    // A folder its user may not read (root reads every folder: the walk runs as another user).
    const QString closed = dir.path() + "/closed";
    WriteTrack(closed + "/shut/in.mp3");
    WriteTrack(closed + "/open.mp3");
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(closed).constData(), 0755);
    ::chmod(QFile::encodeName(closed + "/shut").constData(), 0);
    const int code = AsOtherUser([&] {
        QStringList lines, found;
        library::WalkMp3Folders(
            closed, true, [&](library::Mp3Folder&& f) { found << f.Files; }, [] {}, QString(),
            [&](const QString& line) { lines << line; });
        const QString line = closed + "/shut: the folder cannot be read (Permission denied); its tracks are left out.";
        return lines == QStringList{line} && found == QStringList{"open.mp3"} ? 0 : 1;
    });
    ::chmod(QFile::encodeName(closed + "/shut").constData(), 0755);
    EXPECT_EQ(code, 0);
}
