// Refreshing a library against its tree: missing, duplicate, changed and new files, the rebuild of
// a small library, folder texts that the scan spells otherwise, failures and files that change
// while they are read.
#include "LibraryFixture.h"

#include "library/LibraryText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <new>

using namespace songdeck;
using namespace songdeck::test;
using library::LibraryRow;
namespace MessageScript = platform::MessageScript;

namespace {

TrackSpec titled(const QString& title)
{
    TrackSpec s;
    s.title = title;
    return s;
}

class LibraryRefreshTest : public LibraryFixture {
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        root = dir.path() + "/lib";
        g.CurrentOptionSection = "MP3Options01";
    }

    // Writes the files (relative to the library folder) and scans them into a new library.
    void makeLibrary(const QStringList& files)
    {
        for (const QString& f : files)
            WriteTrack(root + "/" + f, titled(QFileInfo(f).completeBaseName()));
        openNewLibrary(root);
        lib.DirectoryScan(root);
        MessageScript::Stop();
        MessageScript::Start();
    }
    // A second row for a path, by the writers' protocol.
    void addRow(const QString& path)
    {
        engine.ReadTagV2(path);
        EXPECT_GE(lib.AddTrack(library::RowFromTag(engine.Tag2Info, path), false), 0);
    }
    int rowOf(const QString& relative)
    {
        for (int i = 0; i < lib.List().Count(); ++i) {
            if (lib.List().Row(i).Path() == root + "/" + relative)
                return i;
        }
        return -1;
    }
    // The list and the table hold the same rows, each naming an existing file.
    void expectInStep()
    {
        QStringList listed, stored;
        for (int i = 0; i < lib.List().Count(); ++i) {
            const LibraryRow& r = lib.List().Row(i);
            listed << QString::number(r.ID) + " " + r.Path() + " " + r.Title + " " + r.LastChanged + " " + r.FileLength;
            EXPECT_TRUE(QFile::exists(r.Path())) << r.Path().toStdString();
        }
        lib.Database().ReadAll([&](LibraryRow& r) {
            stored << QString::number(r.ID) + " " + r.Path() + " " + r.Title + " " + r.LastChanged + " " + r.FileLength;
        });
        listed.sort();
        stored.sort();
        EXPECT_EQ(listed, stored);
    }
    QString reportText(int removed, int refreshed, int added)
    {
        return QString("%1 tracks were removed.\n\r%2 tracks were refreshed.\n\r%3 tracks were added.")
            .arg(removed)
            .arg(refreshed)
            .arg(added);
    }

    QString root;
};

// The file's contents change, its time and length do not.
void rewriteKeepingTimeAndLength(const QString& path, const QByteArray& bytes)
{
    const QDateTime modified = QFileInfo(path).lastModified();
    QFile f(path);
    ASSERT_EQ(QFile(path).size(), bytes.size());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(bytes);
    ASSERT_TRUE(f.flush());  // the data first: a write after the time would move it again
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

}  // namespace

TEST_F(LibraryRefreshTest, MissingDuplicateChangedAndNewFilesAreBroughtInStep)
{
    makeLibrary({"A/a1.mp3", "A/a2.mp3", "B/b1.mp3", "B/b2.mp3", "B/b3.mp3"});
    ASSERT_EQ(lib.List().Count(), 5);
    // A duplicate row of b2, twice: only the last row of the path stays.
    addRow(root + "/B/b2.mp3");
    addRow(root + "/B/b2.mp3");
    const qint64 lastDuplicate = lib.List().Row(lib.List().Count() - 1).ID;
    lib.Sort_MP3_List();
    lib.SelectRow(rowOf("B/b3.mp3"));
    const qint64 selectedId = lib.List().Row(lib.SelectedRow()).ID;

    QFile::remove(root + "/A/a2.mp3");
    // Changed: a new tag of another length, with values longer than the library keeps.
    TrackSpec changed = titled(QString(200, 'T'));
    changed.artist = QString(120, 'R');
    WriteTrack(root + "/B/b1.mp3", changed);
    // Same time and length, other contents: the last-changed text decides, nothing is read.
    rewriteKeepingTimeAndLength(root + "/A/a1.mp3", TrackBytes(titled("z1")));
    // A new file in a new folder, one in a listed folder, and a file that is no MPEG audio.
    WriteTrack(root + "/C/D/new.mp3", titled("new"));
    WriteTrack(root + "/A/a3.mp3", titled("a3"));
    WriteAll(root + "/A/fake.mp3", "not audio at all");

    const library::RefreshReport report = lib.RefreshLibrary();

    EXPECT_FALSE(report.Rebuilt);
    EXPECT_EQ(report.Removed, 3);  // a2, and two of the three b2 rows
    EXPECT_EQ(report.Refreshed, 1);
    EXPECT_EQ(report.Added, 2);
    EXPECT_TRUE(report.Problems.isEmpty()) << report.Problems.join("\n").toStdString();
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_EQ(MessageScript::Shown()[0].title, "Refresh Report");
    EXPECT_EQ(MessageScript::Shown()[0].text, reportText(3, 1, 2));

    EXPECT_EQ(listNames(), QStringList({"a1.mp3", "a3.mp3", "b1.mp3", "b2.mp3", "b3.mp3", "new.mp3"}));
    const LibraryRow& b1 = lib.List().Row(rowOf("B/b1.mp3"));
    EXPECT_EQ(b1.Title, QString(150, 'T'));  // cut as every writer cuts
    EXPECT_EQ(b1.Artist, QString(100, 'R'));
    EXPECT_EQ(b1.FileLength, QString::number(QFileInfo(root + "/B/b1.mp3").size()));
    EXPECT_EQ(lib.List().Row(rowOf("A/a1.mp3")).Title, "a1");
    EXPECT_EQ(lib.List().Row(rowOf("B/b2.mp3")).ID, lastDuplicate);
    expectInStep();

    EXPECT_EQ(g.LibraryTrackCount, 6);
    EXPECT_EQ(store.Get("MP3Options01", "MP3inLib", ""), "6");
    EXPECT_EQ(lib.List().Row(lib.SelectedRow()).ID, selectedId);
    EXPECT_EQ(ui.locks, 1);
    EXPECT_EQ(ui.unlocks, 1);
    EXPECT_FALSE(ui.progressShown);
    EXPECT_TRUE(ui.phases.contains("Analysing Library Tracks"));
    EXPECT_TRUE(ui.items.contains("Refreshing b1.mp3"));
    EXPECT_TRUE(ui.items.contains("Adding Track new.mp3"));
    // The search took the added tracks and its cache files were written.
    EXPECT_EQ(search.offered.size(), 2);
    EXPECT_TRUE(search.calls.last().startsWith("save "));

    // Nothing changed since: nothing is written, every count is 0, the fake is passed over again.
    MessageScript::Stop();
    MessageScript::Start();
    const QString stamp = lib.ChangeStamp();
    const library::RefreshReport again = lib.RefreshLibrary();
    EXPECT_EQ(again.Removed + again.Refreshed + again.Added, 0);
    EXPECT_EQ(MessageScript::Shown()[0].text, reportText(0, 0, 0));
    EXPECT_EQ(lib.ChangeStamp(), stamp);
}

TEST_F(LibraryRefreshTest, ALibraryOfAtMostOneRowIsScannedAnew)
{
    struct Case {
        QStringList files;  // in the tree
        bool oneRow;        // the library lists the first file
        bool gone;          // whose file is deleted before the refresh
        QString text;
        QString stored;  // "MP3inLib" afterwards
    };
    const QString none = "No valid MP3 tracks found in the selected tree.";
    const Case cases[] = {
        {{"only.mp3"}, true, false, "1 MP3 track(s) found in the selected tree.", "1"},
        {{"only.mp3", "sub/two.mp3"}, true, false, "2 MP3 track(s) found in the selected tree.", "2"},
        {{}, false, false, none, "none"},
        {{"gone.mp3"}, true, true, none, "0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(++n);
        root = dir.path() + QString("/lib%1").arg(n);
        QDir().mkpath(root);
        g.CurrentOptionSection = QString("MP3Options0%1").arg(n);
        lib.List().Clear();  // the previous case's library
        g.LibraryTrackCount = 0;
        if (c.oneRow) {
            makeLibrary({c.files[0]});
            g.SaveLibraryTrackCount();  // as opening it stored it
            for (const QString& f : c.files.mid(1))
                WriteTrack(root + "/" + f, titled("more"));
            if (c.gone)
                QFile::remove(root + "/" + c.files[0]);
        } else {
            openNewLibrary(root);
        }
        MessageScript::Stop();
        MessageScript::Start();
        ui.locks = ui.unlocks = 0;

        const library::RefreshReport report = lib.RefreshLibrary();
        EXPECT_TRUE(report.Rebuilt);
        ASSERT_EQ(MessageScript::Shown().size(), 1);
        EXPECT_EQ(MessageScript::Shown()[0].text, c.text);
        EXPECT_EQ(MessageScript::Shown()[0].title, "MP3-scan report");
        const int kept = c.gone ? 0 : int(c.files.size());
        EXPECT_EQ(lib.List().Count(), kept);
        EXPECT_EQ(store.Get(g.CurrentOptionSection, "MP3inLib", "none"), c.stored);
        if (kept > 0) {
            EXPECT_EQ(rowOf(c.files[0]), 0);  // sorted, first row selected
            EXPECT_EQ(lib.SelectedRow(), 0);
        }
        EXPECT_EQ(ui.locks, 1);
        EXPECT_EQ(ui.unlocks, 1);
        expectInStep();

        // The next start reopens it without missing any track.
        MessageScript::Stop();
        MessageScript::Start();
        g.LoadLibraryTrackCount();
        lib.LoadLibrary();
        ASSERT_EQ(MessageScript::Shown().size(), 1);
        EXPECT_EQ(MessageScript::Shown()[0].text, QString::number(kept) + " MP3 track(s) in current library.");
    }
}

TEST_F(LibraryRefreshTest, ALibraryFolderThatCannotBeReadKeepsEveryRow)
{
    // Every file would look missing: the folder renamed while the library is open (before the
    // refresh, or once it has begun), or an empty folder in its place (a mount point whose disk
    // is gone). A library of one row would be scanned anew. Renamed once the rows were looked
    // at, every folder the walk has still to list, or every new file still to be read, would
    // fail on its own: it is said once all the same. Shut to the user once the rows were looked
    // at (the folder no longer listed, the changed files no longer read), every changed file
    // would fail on its own as it is read again.
    enum class Away { Renamed, EmptyInItsPlace, RenamedOnceBegun, RenamedAtPhase, ShutAtPhase };
    const struct {
        const char* name;
        QStringList files;
        Away away;
        QString says;        // after the folder's path
        QString phase = {};  // RenamedAtPhase: at that phase's round number `round`
        int round = 0;
    } cases[] = {
        {"renamed", {"A/a1.mp3", "A/a2.mp3", "b.mp3"}, Away::Renamed, " cannot be read (No such file or directory)"},
        {"one row", {"only.mp3"}, Away::Renamed, " cannot be read (No such file or directory)"},
        {"empty in its place", {"A/a1.mp3", "b.mp3"}, Away::EmptyInItsPlace, " no longer holds the library's database"},
        {"renamed once begun",
         {"A/a1.mp3", "A/a2.mp3"},
         Away::RenamedOnceBegun,
         " cannot be read (No such file or directory)"},
        {"renamed while the walk lists folders",
         {"A/a1.mp3", "A/a2.mp3"},
         Away::RenamedAtPhase,
         " cannot be read (No such file or directory)",
         "Scanning Library Folder: ",
         1},
        {"renamed while new files are read",
         {"A/a1.mp3", "A/a2.mp3"},
         Away::RenamedAtPhase,
         " cannot be read (No such file or directory)",
         "Scanning Library folders",
         21},  // the last folder's round: the files of the others are to be read
        {"shut to the user while changed files are read again",
         {"A/a1.mp3", "A/a2.mp3", "A/a3.mp3"},
         Away::ShutAtPhase,
         " cannot be read (Permission denied)",
         "Analysing Library Tracks",
         1},  // before the rows are looked at: the folder can still be passed through
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root = dir.path() + QString("/lib%1").arg(++n);
        const QString moved = root + "-moved";
        lib.List().Clear();
        makeLibrary(c.files);
        const int rows = lib.List().Count();
        ASSERT_EQ(rows, c.files.size());
        QList<LibraryRow> before;
        for (int i = 0; i < rows; ++i)
            before << lib.List().Row(i);
        const QStringList stored = storedPaths();
        ui.onEvents = {};
        ui.phases.clear();
        int rounds = 0;
        const auto shut = [&](mode_t folder, mode_t files) {
            ::chmod(QFile::encodeName(root).constData(), folder);
            for (const QString& f : c.files)
                ::chmod(QFile::encodeName(root + "/" + f).constData(), files);
        };
        if (c.away == Away::ShutAtPhase) {
            for (const QString& f : c.files)  // changed since the scan: each is read again
                WriteTrack(root + "/" + f, titled("Changed " + f));
            ui.onEvents = [&] {
                if (!ui.phases.isEmpty() && ui.phases.last().startsWith(c.phase) && ++rounds == c.round)
                    shut(0311, 0);
            };
        } else if (c.away == Away::RenamedAtPhase) {
            for (int i = 0; i < 20; ++i)  // new files, one folder each, sorted after A
                WriteTrack(root + QString("/F%1/new.mp3").arg(i, 2, 10, QChar('0')), titled("New"));
            ui.onEvents = [&] {
                if (!ui.phases.isEmpty() && ui.phases.last().startsWith(c.phase) && ++rounds == c.round) {
                    ASSERT_TRUE(QDir().rename(root, moved));
                }
            };
        } else if (c.away == Away::RenamedOnceBegun) {
            ui.onEvents = [&] {
                if (!QFileInfo::exists(moved)) {
                    ASSERT_TRUE(QDir().rename(root, moved));
                }
            };
        } else {
            ASSERT_TRUE(QDir().rename(root, moved));
            if (c.away == Away::EmptyInItsPlace) {
                ASSERT_TRUE(QDir().mkdir(root));
            }
        }

        library::RefreshReport report;
        QStringList boxes;
        if (c.away == Away::ShutAtPhase) {
            // Root reads every file whatever its mode: the refresh runs as the library's user,
            // whose report comes back in its box.
            int code = -1;
            boxes = AsLibraryUser(
                [&] {
                    report = lib.RefreshLibrary();
                    if (rounds < c.round || ui.locks != ui.unlocks)
                        return 11;
                    return report.Removed + report.Refreshed + report.Added == 0 ? int(report.Problems.size()) : 12;
                },
                code);
            shut(0755, 0644);
            EXPECT_EQ(code, 1);  // one problem: said once
            reopenLibrary();
            ASSERT_EQ(boxes.size(), 1);
            report.Problems = {boxes[0].mid(boxes[0].indexOf("The library folder "))};
        } else {
            report = lib.RefreshLibrary();
            if (c.away == Away::EmptyInItsPlace) {
                ASSERT_TRUE(QDir().rmdir(root));
            }
            ASSERT_TRUE(QDir().rename(moved, root));
            for (const auto& b : MessageScript::Shown())
                boxes << b.title + ": " + b.text;
            ASSERT_EQ(lib.List().Count(), rows);
            for (int i = 0; i < rows; ++i)
                EXPECT_EQ(lib.List().Row(i), before[i]);
        }
        ui.onEvents = {};

        EXPECT_EQ(storedPaths(), stored);
        EXPECT_EQ(lib.List().Count(), rows);
        EXPECT_EQ(report.Removed + report.Refreshed + report.Added, 0);
        ASSERT_EQ(report.Problems.size(), 1) << report.Problems.join("\n").toStdString();  // said once
        EXPECT_TRUE(report.Problems[0].startsWith("The library folder " + root + c.says))
            << report.Problems[0].toStdString();
        if (c.away == Away::RenamedAtPhase) {
            EXPECT_EQ(rounds, c.round);
            EXPECT_TRUE(report.Problems[0].endsWith("The files not read yet are left for the next refresh."));
        }
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].startsWith("Refresh Report: "));
        EXPECT_TRUE(boxes[0].contains(report.Problems[0]));
        EXPECT_EQ(ui.locks, ui.unlocks);
        expectInStep();
        MessageScript::Stop();
        MessageScript::Start();
    }
}

TEST_F(LibraryRefreshTest, AFolderThatCannotBeReadKeepsTheRowsOfItsTracks)
{
    // The user may not read a folder of the library (its mode 000; a network share that dropped
    // it): its files may well be there. Their rows stay, one line names the folder and why, and
    // a refresh once it can be read again adds none of them twice. The rest of the library is
    // refreshed as ever: a file deleted outside the program loses its row, a new one comes in.
    // Shut between the refresh's two reads the folder's rows stay all the same: once the rows
    // were looked at, before their changed files are read again; once the walk listed it, before
    // it is listed again for its new files, which are left out with a line. A folder that is
    // really gone is no unreadable one: its files are missing, and their rows go without a word.
    enum class Away { ShutBefore, Gone, ShutAfterTheLook, ShutAfterTheWalk };
    const struct {
        const char* name;
        QStringList files;  // in the tree
        QString shut;       // the folder the user may not read
        QString deleted;    // a file deleted before the refresh
        QStringList added;  // new files written before the refresh
        QString counts;     // rows kept in the shut folder, removed, added
        Away away = Away::ShutBefore;
    } cases[] = {
        {"album folder", {"A/a1.mp3", "A/a2.mp3", "B/b1.mp3", "B/b2.mp3"}, "A", "B/b1.mp3", {"B/b3.mp3"}, "2 1 1"},
        {"folder above the album",
         {"Artist/Album/a1.mp3", "Artist/Other/a2.mp3", "B/b1.mp3", "B/b2.mp3"},
         "Artist",
         "B/b1.mp3",
         {},
         "2 1 0"},
        {"the library's one row: not scanned anew", {"A/only.mp3"}, "A", "", {}, "1 0 0"},
        {"album folder gone", {"A/a1.mp3", "A/a2.mp3", "B/b1.mp3"}, "A", "", {"B/b2.mp3"}, "0 2 1", Away::Gone},
        {"album folder shut once its changed rows were looked at",
         {"A/a1.mp3", "A/a2.mp3", "B/b1.mp3"},
         "A",
         "",
         {},
         "2 0 0",
         Away::ShutAfterTheLook},
        {"album folder shut once the walk listed it",
         {"A/a1.mp3", "B/b1.mp3"},
         "A",
         "",
         {"A/a2.mp3", "B/b2.mp3"},
         "1 0 1",
         Away::ShutAfterTheWalk},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root = dir.path() + QString("/shut%1").arg(++n);
        lib.List().Clear();
        makeLibrary(c.files);
        if (!c.deleted.isEmpty())
            QFile::remove(root + "/" + c.deleted);
        for (const QString& f : c.added)
            WriteTrack(root + "/" + f, titled("new"));
        const QStringList rowsBefore = storedPaths();
        const QString shut = root + "/" + c.shut;
        int rounds = 0;
        if (c.away == Away::Gone) {
            ASSERT_TRUE(QDir(shut).removeRecursively());
        } else if (c.away == Away::ShutAfterTheLook) {
            for (const QString& f : c.files.filter(c.shut + "/"))  // each to be read again
                WriteTrack(root + "/" + f, titled("Changed " + f));
            // The analysis's second round: every row was looked at.
            ui.onEvents = [&] {
                if (!ui.phases.isEmpty() && ui.phases.last() == "Analysing Library Tracks" && ++rounds == 2)
                    ::chmod(QFile::encodeName(shut).constData(), 0);
            };
        } else if (c.away == Away::ShutAfterTheWalk) {
            // The first folder's round, before it is listed again.
            ui.onEvents = [&] {
                if (!ui.phases.isEmpty() && ui.phases.last() == "Scanning Library folders" && ++rounds == 1)
                    ::chmod(QFile::encodeName(shut).constData(), 0);
            };
        } else {
            ::chmod(QFile::encodeName(shut).constData(), 0);
        }
        int code = -1;
        const QStringList boxes = AsLibraryUser(
            [&] {
                lib.SelectRow(0);
                const library::RefreshReport report = lib.RefreshLibrary();
                if (c.away == Away::ShutAfterTheLook)
                    return rounds >= 2 && report.Refreshed == 0 ? 0 : 11;
                return c.away != Away::ShutAfterTheWalk || rounds >= 1 ? 0 : 12;
            },
            code);
        ui.onEvents = {};
        if (c.away != Away::Gone)
            ::chmod(QFile::encodeName(shut).constData(), 0755);
        ASSERT_EQ(code, 0);

        reopenLibrary();
        const QStringList counts = c.counts.split(' ');
        const int kept = counts[0].toInt();
        const QString line =
            shut + ": the folder cannot be read (Permission denied); "
            + (c.away == Away::ShutAfterTheWalk ? QString("its new tracks are left out.")
                                                : QString("its %1 track(s) keep their rows.").arg(kept));
        EXPECT_EQ(boxes, QStringList{"Refresh Report: " + reportText(counts[1].toInt(), 0, counts[2].toInt())
                                     + (c.away != Away::Gone ? "\r\n\r\nThese files could not be handled:\r\n" + line
                                                             : QString())});
        QStringList expected = rowsBefore;
        expected.removeOne(root + "/" + c.deleted);
        if (c.away == Away::Gone)
            expected.removeIf([&](const QString& path) { return path.startsWith(shut + "/"); });
        for (const QString& f : c.added) {
            if (!f.startsWith(c.shut + "/"))  // one of the shut folder is left out
                expected << root + "/" + f;
        }
        expected.sort();
        EXPECT_EQ(storedPaths(), expected);
        EXPECT_EQ(storedPaths().filter(shut + "/").size(), kept);

        // Readable again: nothing to remove, nothing to add but the new files left out (a library
        // of one row is scanned anew).
        MessageScript::Stop();
        MessageScript::Start();
        const library::RefreshReport again = lib.RefreshLibrary();
        const QStringList leftOut = c.added.filter(c.shut + "/");
        EXPECT_EQ(again.Added + again.Removed, (again.Rebuilt ? 1 : 0) + leftOut.size());
        for (const QString& f : leftOut)
            expected << root + "/" + f;
        expected.sort();
        EXPECT_EQ(storedPaths(), expected);
        expectInStep();
    }
}

TEST_F(LibraryRefreshTest, FoldersAreMatchedByTheirWholeTextAndNoListedFileIsAddedTwice)
{
    // Rock and rock are two folders here; X holds a listed track the scan never reports (its
    // name does not end in ".mp3"); a row names a file of Z through a link outside the library
    // folder: it goes as any row outside the folder, and its file comes in once, by its path.
    makeLibrary({"Rock/r1.mp3", "rock/r2.mp3", "Z/z1.mp3", "Z/z2.mp3"});
    WriteTrack(root + "/X/x.mp2", titled("x"));
    addRow(root + "/X/x.mp2");
    ASSERT_TRUE(QFile::link(root, dir.path() + "/alias"));
    const int z1 = rowOf("Z/z1.mp3");
    LibraryRow aliased = lib.List().Row(z1);
    aliased.Folder = dir.path() + "/alias/Z";
    lib.List().SetRowValues(z1, aliased);
    ASSERT_TRUE(lib.Database().Update(aliased));
    // New: one file in rock, one in Z.
    WriteTrack(root + "/rock/r3.mp3", titled("r3"));
    WriteTrack(root + "/Z/z3.mp3", titled("z3"));

    const library::RefreshReport report = lib.RefreshLibrary();
    EXPECT_EQ(report.Removed, 1);
    EXPECT_EQ(report.Added, 3);
    QStringList paths;
    for (int i = 0; i < lib.List().Count(); ++i)
        paths << lib.List().Row(i).Path().mid(dir.path().size() + 1);
    paths.sort();
    EXPECT_EQ(paths, QStringList({"lib/Rock/r1.mp3", "lib/X/x.mp2", "lib/Z/z1.mp3", "lib/Z/z2.mp3", "lib/Z/z3.mp3",
                                  "lib/rock/r2.mp3", "lib/rock/r3.mp3"}));
    expectInStep();
}

TEST_F(LibraryRefreshTest, ADatabaseThatFailsMidwayLeavesRowsAsTheyWereAndTheWindowUnlocked)
{
    makeLibrary({"A/a1.mp3", "A/a2.mp3"});
    QFile::remove(root + "/A/a1.mp3");
    WriteTrack(root + "/A/a2.mp3", titled("a longer title than before"));
    WriteTrack(root + "/A/a3.mp3", titled("a3"));
    const QList<LibraryRow> before = {lib.List().Row(0), lib.List().Row(1)};
    ui.onEvents = [&] {
        if (lib.Database().IsOpen())
            lib.Database().Close();
    };

    const library::RefreshReport report = lib.RefreshLibrary();
    EXPECT_EQ(report.Removed + report.Refreshed + report.Added, 0);
    EXPECT_EQ(report.Problems.size(), 3);
    ASSERT_EQ(lib.List().Count(), 2);
    EXPECT_EQ(lib.List().Row(0), before[0]);
    EXPECT_EQ(lib.List().Row(1), before[1]);
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_TRUE(
        MessageScript::Shown()[0].text.startsWith(reportText(0, 0, 0) + "\r\n\r\nThese files could not be handled:"));
    EXPECT_EQ(ui.locks, 1);
    EXPECT_EQ(ui.unlocks, 1);
    EXPECT_FALSE(ui.progressShown);
}

TEST_F(LibraryRefreshTest, AFileWrittenWhileItIsReadIsReadAgainWholeOrLeftForLater)
{
    // Two states of a file, told apart by title and length. The writer strikes right after the
    // tag was read, before the reader looks at the file again: once, or every time.
    const QString path = dir.file("track.mp3");
    const QByteArray first = TrackBytes(titled("first"));
    const QByteArray second = TrackBytes(titled("the second state"));
    struct Case {
        int writes;
        bool read;
    };
    for (const Case c : {Case{1, true}, Case{1000, false}}) {
        WriteAll(path, first);
        int written = 0;
        library::ScanReader reader({path}, lib.Thumbnails(), 1, true, [&](const QString&) {
            if (written < c.writes)
                WriteAll(path, ++written % 2 ? second : first);
        });
        const library::ScannedTrack t = reader.Take(0, [] {});
        if (c.read) {
            ASSERT_EQ(t.kind, library::ScannedTrack::Kind::Track);
            EXPECT_EQ(t.row.Title, "the second state");
            EXPECT_EQ(t.row.FileLength, QString::number(second.size()));
        } else {
            EXPECT_EQ(t.kind, library::ScannedTrack::Kind::Unreadable);
            EXPECT_EQ(t.problem, path + ": the file changed while it was read; it is left for the next refresh.");
        }
    }
}

TEST_F(LibraryRefreshTest, AReadThatThrowsIsThatFileFailingAndTheOthersAreRead)
{
    // Memory runs out while one file is read on a reader thread: that file is reported as not
    // read, the files around it are read, and the program goes on.
    QStringList paths;
    for (const char* name : {"one", "two", "three"})
        paths << WriteTrack(dir.file(QString(name) + ".mp3"), titled(name));
    library::ScanReader reader(paths, lib.Thumbnails(), 2, true, [&](const QString& path) {
        if (path == paths[1])
            throw std::bad_alloc();
    });
    const library::ScannedTrack first = reader.Take(0, [] {});
    const library::ScannedTrack second = reader.Take(1, [] {});
    const library::ScannedTrack third = reader.Take(2, [] {});
    ASSERT_EQ(first.kind, library::ScannedTrack::Kind::Track);
    EXPECT_EQ(first.row.Title, "one");
    EXPECT_EQ(second.kind, library::ScannedTrack::Kind::Unreadable);
    EXPECT_EQ(second.problem, paths[1] + ": there was not enough memory to read it.");
    ASSERT_EQ(third.kind, library::ScannedTrack::Kind::Track);
    EXPECT_EQ(third.row.Title, "three");
}

TEST(LastChangedText, TheQuickFormIsTheTextRowsWereStoredWith)
{
    // Rows written before keep their texts: a refresh that formatted times otherwise would find
    // every file changed.
    const qint64 day = 86400;
    const qint64 seconds[] = {0,
                              1,
                              59,
                              86399,
                              951782400 /* 2000-02-29 */,
                              951868799,
                              1709251199,
                              1714564987,
                              4107542400 /* 2100-03-01 */,
                              253402300799 /* 9999-12-31T23:59:59 */,
                              -1,
                              -day,
                              -62135596800 /* 0001-01-01 */,
                              253402300800 /* year 10000 */,
                              1234567890};
    for (qint64 s : seconds)
        EXPECT_EQ(library::LastChangedText(s), library::LastChangedText(QDateTime::fromSecsSinceEpoch(s, Qt::UTC)))
            << s;
    for (qint64 s = 0; s < 50 * 366 * day; s += 7 * day + 3607)  // every week or so, 1970 to 2020
        ASSERT_EQ(library::LastChangedText(s), library::LastChangedText(QDateTime::fromSecsSinceEpoch(s, Qt::UTC)))
            << s;
}
