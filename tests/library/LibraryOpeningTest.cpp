// Opening a library whose database cannot be used: damaged pages, a full disk, another database's
// -wal, a folder of its name. The user is told why, naming the file; the library that was open
// stays open; nothing is left beside the file. A database shared with another library through a
// link, or kept elsewhere through one. And the partial files a killed run left.
#include "LibraryFixture.h"

#include "library/DatabasePlace.h"
#include "library/FileOrganiser.h"
#include "library/Leftovers.h"
#include "library/LibraryUse.h"
#include "library/NamingPatterns.h"
#include "platform/TemporaryFiles.h"
#include "support/FailingDisk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <optional>

using namespace songdeck;
using namespace songdeck::test;
using library::LibraryDatabase;
using library::LibraryRow;
namespace MessageScript = platform::MessageScript;
using Fault = FailingDisk::Fault;

namespace {

class LibraryOpeningTest : public LibraryFixture {
protected:
    // A library of three tracks, opened through Library > Open (its tree scanned).
    void openFirstLibrary()
    {
        first = dir.path() + "/First";
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
            WriteTrack(first + "/" + QLatin1String(name));
        lib.OpenLibraryFolder(first);
        ASSERT_EQ(g.LibraryFolder, first);
        ASSERT_EQ(lib.List().Count(), 3);
        firstSection = g.CurrentOptionSection;
        MessageScript::Stop();
        MessageScript::Start();
    }
    // A library database of rows tracks in folder, closed (so written whole into its file);
    // before runs on it first, before the rows are written.
    QString storeLibrary(const QString& folder, int rows, const std::function<void(LibraryDatabase&)>& before = {})
    {
        QDir().mkpath(folder);
        const QString path = folder + "/Songdeck.mdb";
        QString error;
        EXPECT_TRUE(LibraryDatabase::CreateFromTemplate(SONGDECK_TEMPLATE, path, &error)) << error.toStdString();
        LibraryDatabase db;
        EXPECT_TRUE(db.Open(path, &error)) << error.toStdString();
        if (before)
            before(db);
        LibraryDatabase::Batch batch(db);
        for (int i = 1; i <= rows; ++i) {
            LibraryRow r;
            r.ID = i;
            r.Artist = QString("Artist %1").arg(i / 12);
            r.Album = QString("Album %1").arg(i / 12);
            r.Title = QString("A title long enough to fill the pages, number %1").arg(i);
            r.Folder = folder + "/" + r.Album;
            r.FileName = QString("%1.mp3").arg(i);
            r.LastChanged = "2020-01-01T00:00:00Z";
            r.FileLength = "4096";
            EXPECT_TRUE(db.Insert(r));
        }
        return path;
    }
    // Refresh, Rename All and Erase of one track in the open library of tracks in mine: each
    // works on this library's rows and files alone.
    void workInLibrary(const QString& mine, const QStringList& tracks)
    {
        lib.RefreshLibrary();
        EXPECT_EQ(storedPaths(), tracks);
        library::NamingPatterns patterns;
        library::FileOrganiser files(lib, g, engine, patterns);
        lib.SelectRow(0);
        files.Rename(library::CommandScope::All);
        EXPECT_NE(storedPaths(), tracks);  // renamed, in this library
        lib.SelectRow(0);
        files.Erase(library::CommandScope::Track);
        EXPECT_EQ(lib.Database().RowCount(), 1);
        EXPECT_EQ(Mp3FilesBelow(mine), storedPaths());
    }
    // A library of tracks a, b and c in folder, made through Library > Open, then cleared.
    void makeClosedLibrary(const QString& folder)
    {
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
            WriteTrack(folder + "/" + QLatin1String(name));
        lib.OpenLibraryFolder(folder);
        ASSERT_EQ(lib.List().Count(), 3);
        lib.ClearLibrary();
    }
    // A run killed with a commit in the -wal only: the title of row 1 changed.
    void killWithATitleInTheLog(const QString& database)
    {
        LibraryDatabase db;
        ASSERT_TRUE(db.Open(database));
        LibraryRow first;
        db.ReadAll([&](LibraryRow& r) { first = r.ID == 1 ? r : first; });
        first.Title = "Changed by the killed run";
        ASSERT_TRUE(db.Update(first));
        db.KeepFilesOnClose();
        ASSERT_TRUE(QFileInfo::exists(database + "-wal"));
    }
    // The first library is open, its rows and settings as before.
    void expectFirstLibraryOpen()
    {
        EXPECT_EQ(g.LibraryFolder, first);
        EXPECT_EQ(g.LibraryDatabasePath, first + "/Songdeck.mdb");
        EXPECT_EQ(g.CurrentOptionSection, firstSection);
        EXPECT_EQ(g.LibraryTrackCount, 3);
        EXPECT_EQ(store.Get("Folders", "Library", ""), first);
        EXPECT_TRUE(lib.LibraryOpen());
        EXPECT_EQ(lib.Database().Path(), first + "/Songdeck.mdb");
        EXPECT_EQ(listNames(), QStringList({"a.mp3", "b.mp3", "c.mp3"}));
        EXPECT_EQ(lib.Database().RowCount(), 3);
    }
    // The one box shown since the last look: a warning whose text begins with start.
    void expectWarning(const QString& start)
    {
        const QList<platform::MessageRecord> shown = MessageScript::Shown();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].icon, platform::MsgIcon::Exclamation);
        EXPECT_EQ(shown[0].title, "Library load report");
        EXPECT_TRUE(shown[0].text.startsWith(start)) << shown[0].text.toStdString();
        MessageScript::Stop();
        MessageScript::Start();
    }
    // Start-up reopening the library of folder, as the last one used.
    void reopenAtStartUp(const QString& folder)
    {
        lib.ClearLibrary();
        g.LibraryFolder = folder;
        g.LibraryDatabasePath = folder + "/Songdeck.mdb";
        g.LibraryTrackCount = 120;
        store.Set("Folders", "Library", folder);
        lib.LoadLibrary();
    }

    // The load report just shown says that the library's database was a link to the database of
    // the library in theirs, and is now a file of its own.
    void expectOwnCopyReported(const QString& database, const QString& theirs)
    {
        const QString report = MessageScript::Shown().value(0).text;
        EXPECT_TRUE(report.contains(database + " was a link to the database of the library in " + theirs))
            << report.toStdString();
        EXPECT_FALSE(QFileInfo(database).isSymLink());
    }

    QString first, firstSection;
};

// A symbolic link at `link` holding target.
void makeLink(const QString& target, const QString& link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

// Everything in folder, by name.
QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Overwrites every page of the database but the first (the file's header and table list).
void damagePages(const QString& path)
{
    QByteArray bytes = ReadAll(path);
    const int pageSize = (quint8(bytes[16]) << 8) | quint8(bytes[17]);
    ASSERT_GT(bytes.size(), 4 * pageSize);
    for (qsizetype i = pageSize; i < bytes.size(); ++i)
        bytes[i] = char(i * 37 + 11);
    WriteAll(path, bytes);
}

// Overwrites the last page of the database (a page of the table's rows).
void damageLastPage(const QString& path)
{
    QByteArray bytes = ReadAll(path);
    const int pageSize = (quint8(bytes[16]) << 8) | quint8(bytes[17]);
    ASSERT_GT(bytes.size(), 4 * pageSize);
    for (qsizetype i = bytes.size() - pageSize; i < bytes.size(); ++i)
        bytes[i] = char(i * 37 + 11);
    WriteAll(path, bytes);
}

// Every file in folder with its bytes.
QMap<QString, QByteArray> filesAndBytes(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : filesIn(folder))
        files.insert(name, ReadAll(folder + "/" + name));
    return files;
}

}  // namespace

TEST_F(LibraryOpeningTest, ARefusedOpenOfALibraryWhoseLastPageIsDamagedChangesNoFile)
{
    openFirstLibrary();
    enum class Kind { Own, Moved, Noted };
    const struct {
        Kind kind;
        const char* folder;
        const char* trace;
    } cases[] = {{Kind::Own, "/Damaged", "a library in its own folder"},
                 {Kind::Moved, "/Moved", "a library moved from another folder"},
                 {Kind::Noted, "/Noted", "a library whose killed run left a move of a track noted"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        const QString damaged = dir.path() + c.folder;
        const QString path = storeLibrary(damaged, 120, [&](LibraryDatabase& db) {
            if (c.kind != Kind::Noted)
                return;
            LibraryDatabase::PendingMove move;
            move.Row = 1;
            move.From = damaged + "/Album 0/1.mp3";
            move.To = damaged + "/Album 0/Renamed.mp3";
            EXPECT_TRUE(db.NoteMoves({move}, nullptr));
        });
        if (c.kind == Kind::Moved) {
            LibraryDatabase db;
            ASSERT_TRUE(db.Open(path));
            ASSERT_TRUE(db.SetRowsFolder(dir.path() + "/Before"));
        }
        damageLastPage(path);
        const QMap<QString, QByteArray> files = filesAndBytes(damaged);
        ASSERT_EQ(files.keys(), QStringList({"Songdeck.mdb"}));

        lib.OpenLibraryFolder(damaged);
        expectWarning("The library database " + path + " is damaged: its tracks cannot be read.");
        expectFirstLibraryOpen();
        EXPECT_EQ(filesAndBytes(damaged), files);

        reopenAtStartUp(damaged);
        expectWarning("The library database " + path + " is damaged: its tracks cannot be read.");
        EXPECT_FALSE(lib.LibraryOpen());
        EXPECT_EQ(filesAndBytes(damaged), files);

        lib.OpenLibraryFolder(first);
        ASSERT_TRUE(lib.LibraryOpen());
        MessageScript::Stop();
        MessageScript::Start();
    }
}

TEST_F(LibraryOpeningTest, ALibraryWithDamagedPagesIsRefusedAndTheOpenOneStays)
{
    openFirstLibrary();
    const QString damaged = dir.path() + "/Damaged";
    const QString path = storeLibrary(damaged, 120);
    damagePages(path);
    const QByteArray bytes = ReadAll(path);

    lib.OpenLibraryFolder(damaged);
    expectWarning("The library database " + path + " is damaged: its tracks cannot be read.");
    expectFirstLibraryOpen();
    const QString added = WriteTrack(first + "/d.mp3");  // and it takes new tracks
    engine.ReadTagV2(added);
    EXPECT_GE(lib.AddTrack(library::RowFromTag(engine.Tag2Info, added), false), 0) << lib.RowError().toStdString();
    EXPECT_EQ(ui.locks, ui.unlocks);
    EXPECT_FALSE(ui.progressShown);
    EXPECT_EQ(ReadAll(path), bytes);
    EXPECT_EQ(filesIn(damaged), QStringList({"Songdeck.mdb"}));  // no search cache either

    // Reopened at start-up: the same words, and no library is open for this run.
    reopenAtStartUp(damaged);
    expectWarning("The library database " + path + " is damaged: its tracks cannot be read.");
    EXPECT_FALSE(lib.LibraryOpen());
    EXPECT_EQ(g.LibraryFolder, "");
    EXPECT_EQ(lib.List().Count(), 0);
    EXPECT_EQ(ReadAll(path), bytes);
}

TEST_F(LibraryOpeningTest, AnOpenOfTheOpenLibrarysFolderMadeAgainReadsItAnew)
{
    // While the folder holds the database the library was opened with, an open of it does nothing.
    openFirstLibrary();
    lib.OpenLibraryFolder(first);
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
    expectFirstLibraryOpen();

    // The folder removed and put back (a restore) with other tags, while the library is open:
    // without its database, with a database of its own, or with a damaged one.
    enum class Restored { WithoutDatabase, WithItsOwn, Damaged };
    const struct {
        const char* name;
        Restored restored;
    } cases[] = {{"without its database", Restored::WithoutDatabase},
                 {"with a database of its own", Restored::WithItsOwn},
                 {"with a damaged database", Restored::Damaged}};
    const QString database = first + "/Songdeck.mdb";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lib.ClearLibrary();
        ASSERT_TRUE(QDir(first).removeRecursively());
        openFirstLibrary();
        ASSERT_TRUE(QDir(first).removeRecursively());
        for (const char* name : {"a.mp3", "d.mp3"})
            WriteTrack(first + "/" + QLatin1String(name),
                       Song("Restored Artist", "Restored Album", "1", QLatin1String(name)));
        if (c.restored == Restored::WithItsOwn)
            storeLibrary(first, 5);
        if (c.restored == Restored::Damaged)
            damageLastPage(storeLibrary(first, 120));
        const QMap<QString, QByteArray> restored = filesAndBytes(first);

        lib.OpenLibraryFolder(first);
        if (c.restored == Restored::Damaged) {
            // Refused, and the library it replaced is not opened again in its place.
            expectWarning("The library database " + database + " is damaged: its tracks cannot be read.");
            EXPECT_FALSE(lib.LibraryOpen());
            EXPECT_EQ(g.LibraryFolder, "");
            EXPECT_EQ(filesAndBytes(first), restored);
            continue;
        }
        ASSERT_TRUE(lib.LibraryOpen());
        EXPECT_EQ(g.LibraryFolder, first);
        EXPECT_EQ(library::StatFile(lib.Database().File()).Inode, library::StatFile(database).Inode);
        if (c.restored == Restored::WithItsOwn) {
            EXPECT_EQ(lib.List().Count(), 5);
            EXPECT_EQ(MessageScript::Shown().value(0).text, "5 MP3 track(s) in current library.");
            continue;
        }
        // A new library of the files that are there, which takes its writes.
        EXPECT_EQ(MessageScript::Shown().value(0).text, "2 MP3 track(s) found in the selected tree.");
        ASSERT_EQ(listNames(), QStringList({"a.mp3", "d.mp3"}));
        LibraryRow row = lib.List().Row(0);
        EXPECT_EQ(row.Album, "Restored Album");
        row.Title = "Written after the restore";
        ASSERT_TRUE(lib.UpdateTrack(0, row)) << lib.RowError().toStdString();
        lib.ClearLibrary();
        LibraryDatabase db;
        ASSERT_TRUE(db.Open(database));
        QStringList stored;
        ASSERT_TRUE(db.ReadAll([&](LibraryRow& r) { stored << r.FileName + ": " + r.Album + ", " + r.Title; }));
        stored.sort();
        EXPECT_EQ(stored,
                  QStringList({"a.mp3: Restored Album, Written after the restore", "d.mp3: Restored Album, d.mp3"}));
    }
}

TEST_F(LibraryOpeningTest, AFullDiskIsSaidAsSuchAndLeavesNothingBesideTheFile)
{
    openFirstLibrary();
    const QString full = dir.path() + "/Full";
    const QString path = storeLibrary(full, 5);

    // A database that a crash left with committed rows in its write-ahead file keeps that file.
    const QString crashed = dir.path() + "/Crashed";
    const QString crashedPath = storeLibrary(crashed, 5);
    {
        QSqlDatabase writer = QSqlDatabase::addDatabase("QSQLITE", "crashing");
        writer.setDatabaseName(crashedPath);
        ASSERT_TRUE(writer.open());
        QSqlQuery q(writer);
        ASSERT_TRUE(q.exec("PRAGMA journal_mode=WAL"));
        ASSERT_TRUE(q.exec("DELETE FROM MP3_Library WHERE ID > 2"));
        // what the disk holds when the program is killed now
        QDir().mkpath(crashed + "/copy");
        for (const char* suffix : {"", "-wal"})
            ASSERT_TRUE(QFile::copy(crashedPath + suffix, crashed + "/copy/Songdeck.mdb" + suffix));
        q.finish();
        writer.close();
    }
    QSqlDatabase::removeDatabase("crashing");
    LibraryDatabase::RemoveFiles(crashedPath);
    for (const char* suffix : {"", "-wal"})
        ASSERT_TRUE(QFile::rename(crashed + "/copy/Songdeck.mdb" + suffix, crashedPath + suffix));
    const QByteArray wal = ReadAll(crashedPath + "-wal");
    ASSERT_FALSE(wal.isEmpty());

    disk.Set(Fault::Full);
    struct Case {
        QString folder;
        QStringList beside;  // the files of the folder afterwards
    };
    const Case cases[] = {
        {full, {"Songdeck.mdb"}},
        {crashed, {"Songdeck.mdb", "Songdeck.mdb-wal", "copy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const QString database = c.folder + "/Songdeck.mdb";
        lib.OpenLibraryFolder(c.folder);
        // Said as what it is: a disk that takes nothing (a full one, when it is).
        const QString said = MessageScript::Shown().value(0).text;
        EXPECT_FALSE(said.contains("not a library database")) << said.toStdString();
        EXPECT_TRUE(said.startsWith(LibraryDatabase::CauseText(LibraryDatabase::Failure::DiskFull, database))
                    || said.startsWith(LibraryDatabase::CauseText(LibraryDatabase::Failure::NotWritable, database)))
            << said.toStdString();
        expectWarning("The library database " + database + " cannot be written");
        EXPECT_EQ(filesIn(c.folder), c.beside);
        expectFirstLibraryOpen();
    }
    EXPECT_EQ(ReadAll(crashedPath + "-wal"), wal);

    // Start-up on the full disk.
    reopenAtStartUp(full);
    expectWarning("The library database " + path + " cannot be written");
    EXPECT_FALSE(lib.LibraryOpen());
    EXPECT_EQ(filesIn(full), QStringList({"Songdeck.mdb"}));

    // With room again, the crashed library opens with what it had committed.
    disk.Set(Fault::None);
    lib.OpenLibraryFolder(crashed);
    EXPECT_TRUE(lib.LibraryOpen());
    EXPECT_EQ(lib.List().Count(), 2);
}

TEST_F(LibraryOpeningTest, AnotherLibrarysLogOrAFolderOfTheDatabasesNameIsRefusedAndChangesNothing)
{
    openFirstLibrary();
    const QString mine = dir.path() + "/Mine";
    const QString path = storeLibrary(mine, 12);
    const QString theirs = storeLibrary(dir.path() + "/Theirs", 30);
    {
        LibraryDatabase db;  // their program was killed with a commit in the -wal only
        ASSERT_TRUE(db.Open(theirs));
        ASSERT_TRUE(db.Delete(1));
        db.KeepFilesOnClose();
    }
    ASSERT_TRUE(QFile::copy(theirs + "-wal", path + "-wal"));  // a restored file meets it
    const QByteArray bytes = ReadAll(path), wal = ReadAll(path + "-wal");
    const QString said = LibraryDatabase::CauseText(LibraryDatabase::Failure::ForeignLog, path);
    ASSERT_TRUE(said.contains(path + "-wal"));

    lib.OpenLibraryFolder(mine);
    expectWarning(said);
    expectFirstLibraryOpen();
    EXPECT_EQ(ReadAll(path), bytes);
    EXPECT_EQ(ReadAll(path + "-wal"), wal);
    EXPECT_EQ(filesIn(mine), QStringList({"Songdeck.mdb", "Songdeck.mdb-wal"}));

    reopenAtStartUp(mine);
    expectWarning(said);
    EXPECT_FALSE(lib.LibraryOpen());
    EXPECT_EQ(ReadAll(path), bytes);
    EXPECT_EQ(ReadAll(path + "-wal"), wal);

    // A folder that bears the database's name is said to be one.
    openFirstLibrary();
    const QString folder = dir.path() + "/Odd";
    ASSERT_TRUE(QDir().mkpath(folder + "/Songdeck.mdb"));
    lib.OpenLibraryFolder(folder);
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_EQ(MessageScript::Shown()[0].text, folder + "/Songdeck.mdb is a folder, not a library database.");
    expectWarning(folder + "/Songdeck.mdb is a folder, not a library database.");
    expectFirstLibraryOpen();
}

TEST_F(LibraryOpeningTest, APartialFileThatCannotBeRemovedIsNamed)
{
    const QString folder = dir.path() + "/Locked";
    const QString leftover = folder + "/in/.a.mp3.songdeck-Ab12Cd";
    ASSERT_TRUE(QDir().mkpath(folder + "/in"));
    WriteAll(folder + "/in/a.mp3", "a track");
    WriteAll(leftover, "half a track");
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(folder + "/in").constData(), 0555);
    const int named =
        AsOtherUser([&] { return library::RemoveLeftovers(folder, QString(), true) == QStringList{leftover} ? 0 : 1; });
    ::chmod(QFile::encodeName(folder + "/in").constData(), 0755);
    EXPECT_EQ(named, 0);
    EXPECT_TRUE(QFileInfo::exists(leftover));
    EXPECT_EQ(library::RemoveLeftovers(folder, QString(), true), QStringList());
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(ReadAll(folder + "/in/a.mp3"), QByteArray("a track"));
}

TEST_F(LibraryOpeningTest, AHardLinkedCopyGetsADatabaseOfItsOwnAndLeavesTheOriginalAsItWas)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "a killed run's -wal beside it" : "closed");
        const QString music = dir.path() + (killed ? "/Killed" : "/Music"), snap = music + " snapshot";
        makeClosedLibrary(music);
        if (killed)
            killWithATitleInTheLog(music + "/Songdeck.mdb");
        // A snapshot of the folder: every file of the copy is a second name of the original's.
        ASSERT_EQ(QProcess::execute("cp", {"-al", music, snap}), 0);
        const QStringList names = QDir(music).entryList(QDir::Files | QDir::Hidden);
        QMap<QString, QByteArray> original;
        for (const QString& name : names)
            original.insert(name, ReadAll(music + "/" + name));
        MessageScript::Stop();
        MessageScript::Start();

        lib.OpenLibraryFolder(snap);
        ASSERT_EQ(g.LibraryFolder, snap);
        ASSERT_EQ(lib.List().Count(), 3);
        const QString report = MessageScript::Shown().value(0).text;
        EXPECT_TRUE(report.contains(snap + "/Songdeck.mdb was one file with another library's"))
            << report.toStdString();
        // A tag write and an Erase through the copy.
        const QString retitled = lib.List().Row(0).Path();
        ASSERT_TRUE(retitled.startsWith(snap + "/")) << retitled.toStdString();
        engine.ReadTagV2(retitled);
        engine.Tag2Info.Title = "Retitled in the copy";
        ASSERT_TRUE(engine.WriteTagV2InPlace(retitled));
        ASSERT_TRUE(lib.UpdateTrack(0, library::RowFromTag(engine.Tag2Info, retitled)));
        library::NamingPatterns patterns;
        library::FileOrganiser files(lib, g, engine, patterns);
        ASSERT_TRUE(files.EraseLibraryTrack(1));
        EXPECT_EQ(lib.Database().RowCount(), 2);
        lib.ClearLibrary();

        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(snap + "/Songdeck.mdb").constData(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);
        for (auto it = original.constBegin(); it != original.constEnd(); ++it)
            EXPECT_EQ(ReadAll(music + "/" + it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(QDir(music).entryList(QDir::Files | QDir::Hidden), names);

        // The original opens with its own three tracks.
        lib.OpenLibraryFolder(music);
        ASSERT_EQ(lib.List().Count(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(lib.List().Row(i).Path().startsWith(music + "/"));
        lib.ClearLibrary();
        MessageScript::Stop();
        MessageScript::Start();
    }
}

TEST_F(LibraryOpeningTest, ALinkToAnotherLibrarysDatabaseGetsADatabaseOfItsOwnAndLeavesThatOneAsItWas)
{
    const QString music = dir.path() + "/Music";
    makeClosedLibrary(music);
    killWithATitleInTheLog(music + "/Songdeck.mdb");
    const QMap<QString, QByteArray> theirs = TreeOf(music);

    // The link made by hand, or copied (cp -a) from a library whose database was kept through one.
    const struct {
        const char* folder;
        QString target;
    } links[] = {{"/Mine", music + "/Songdeck.mdb"}, {"/Relative", "../Music/Songdeck.mdb"}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.folder);
        const QString mine = dir.path() + link.folder, database = mine + "/Songdeck.mdb";
        const QStringList tracks = {WriteTrack(mine + "/x.mp3", Song("My artist", "My album", "1", "X")),
                                    WriteTrack(mine + "/y.mp3", Song("My artist", "My album", "2", "Y"))};
        makeLink(link.target, database);
        MessageScript::Stop();
        MessageScript::Start();

        lib.OpenLibraryFolder(mine);
        ASSERT_EQ(g.LibraryFolder, mine);
        expectOwnCopyReported(database, music);
        ASSERT_EQ(lib.List().Count(), 3);  // a copy of theirs, with what their log held, placed here
        EXPECT_EQ(lib.List().Row(lib.List().FindID(1)).Title, "Changed by the killed run");
        EXPECT_EQ(lib.List().Row(0).Folder, mine);
        workInLibrary(mine, tracks);
        lib.ClearLibrary();
        EXPECT_EQ(TreeOf(music), theirs);
    }

    // The other library opens with its own three tracks.
    lib.OpenLibraryFolder(music);
    EXPECT_EQ(storedPaths(), QStringList({music + "/a.mp3", music + "/b.mp3", music + "/c.mp3"}));
}

TEST_F(LibraryOpeningTest, ALinkToALibraryThatRecordsItsFolderInItsLogOnlyLeavesThatLibraryAsItWas)
{
    // The run that made the other library is still going, or was killed: the folder it records
    // is in its -wal, not yet in its file.
    const QString music = dir.path() + "/Music";
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        WriteTrack(music + "/" + QLatin1String(name));
    lib.OpenLibraryFolder(music);
    ASSERT_EQ(lib.List().Count(), 3);
    lib.Database().KeepFilesOnClose();
    lib.ClearLibrary();
    ASSERT_TRUE(QFileInfo::exists(music + "/Songdeck.mdb-wal"));
    const QMap<QString, QByteArray> theirs = TreeOf(music);

    for (const bool atStartUp : {false, true}) {
        SCOPED_TRACE(atStartUp ? "reopened at start-up" : "Library > Open");
        const QString mine = dir.path() + (atStartUp ? "/Reopened" : "/Mine"), database = mine + "/Songdeck.mdb";
        const QString track = WriteTrack(mine + "/x.mp3", Song("My artist", "My album", "1", "X"));
        makeLink(music + "/Songdeck.mdb", database);
        MessageScript::Stop();
        MessageScript::Start();
        if (atStartUp)
            reopenAtStartUp(mine);
        else
            lib.OpenLibraryFolder(mine);
        ASSERT_EQ(g.LibraryFolder, mine);
        expectOwnCopyReported(database, music);
        lib.RefreshLibrary();
        EXPECT_EQ(storedPaths(), QStringList({track}));
        lib.ClearLibrary();
        EXPECT_EQ(TreeOf(music), theirs);
    }

    lib.OpenLibraryFolder(music);
    EXPECT_EQ(storedPaths(), QStringList({music + "/a.mp3", music + "/b.mp3", music + "/c.mp3"}));
}

TEST_F(LibraryOpeningTest, ADatabaseKeptElsewhereThroughALinkIsUsedThereWithTheFilesBesideIt)
{
    openFirstLibrary();
    const QString kept = dir.path() + "/Kept", elsewhere = dir.path() + "/Elsewhere";
    const QString link = kept + "/Songdeck.mdb", file = elsewhere + "/Kept.mdb";
    ASSERT_TRUE(QDir().mkpath(kept));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QString error;
    ASSERT_TRUE(LibraryDatabase::CreateFromTemplate(SONGDECK_TEMPLATE, file, &error));
    {
        LibraryDatabase db;  // made for this library: it records this library's folder
        ASSERT_TRUE(db.Open(file, &error)) << error.toStdString();
        ASSERT_TRUE(db.SetRowsFolder(kept));
    }
    ASSERT_EQ(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    const auto add = [&](LibraryDatabase& db, int from, int count) {
        for (int i = from; i < from + count; ++i) {
            LibraryRow r;
            r.ID = i;
            r.Title = QString("A title long enough to fill pages %1").arg(i);
            r.Folder = kept;
            r.FileName = QString("%1.mp3").arg(i);
            ASSERT_TRUE(db.Insert(r));
        }
    };
    {
        LibraryDatabase db;
        ASSERT_TRUE(db.Open(link, &error)) << error.toStdString();
        EXPECT_TRUE(db.SeparatedFromLink().isEmpty());
        add(db, 1, 40);
    }
    const QByteArray earlier = ReadAll(file);  // a backup
    for (const bool killed : {false, true}) {
        LibraryDatabase db;  // a run that closed it, then one killed with its commits in the -wal only
        ASSERT_TRUE(db.Open(link, &error)) << error.toStdString();
        add(db, killed ? 81 : 41, 40);
        if (killed)
            db.KeepFilesOnClose();
    }
    ASSERT_TRUE(QFileInfo::exists(file + "-wal"));
    const QByteArray atKill = ReadAll(file), wal = ReadAll(file + "-wal");

    // The backup put back beside the killed run's log is refused, every file as it was.
    WriteAll(file, earlier);
    lib.OpenLibraryFolder(kept);
    expectWarning(LibraryDatabase::CauseText(LibraryDatabase::Failure::LogOfOtherState, file));
    expectFirstLibraryOpen();
    EXPECT_EQ(ReadAll(file), earlier);
    EXPECT_EQ(ReadAll(file + "-wal"), wal);
    EXPECT_EQ(filesIn(elsewhere), QStringList({"Kept.mdb", "Kept.mdb-shm", "Kept.mdb-wal"}));
    EXPECT_EQ(filesIn(kept), QStringList({"Songdeck.mdb"}));

    // With the file the run left, the library opens there and its writes go there.
    WriteAll(file, atKill);
    lib.OpenLibraryFolder(kept);
    ASSERT_EQ(g.LibraryFolder, kept);
    EXPECT_EQ(MessageScript::Shown().value(0).text, "120 MP3 track(s) in current library.");
    ASSERT_TRUE(lib.RemoveTrack(0));
    lib.ClearLibrary();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(filesIn(kept), QStringList({"Songdeck.mdb"}));
    LibraryDatabase db;
    ASSERT_TRUE(db.Open(file, &error)) << error.toStdString();
    EXPECT_EQ(db.RowCount(), 119);
    EXPECT_TRUE(db.IntegrityOk());
}

TEST_F(LibraryOpeningTest, AnOpenKilledWhileItGivesTheDatabaseAFileOfItsOwnLeavesNoPartialFileAfterTheNext)
{
    const QString music = dir.path() + "/Music";
    makeClosedLibrary(music);
    const QMap<QString, QByteArray> original = TreeOf(music);
    const auto partialFiles = [](const QString& folder) {
        QStringList found;
        for (const QString& name : filesIn(folder)) {
            if (platform::IsTemporaryNameBeside(name))
                found << name;
        }
        return found;
    };

    const struct {
        const char* step;  // where the open was killed
        bool hardLinked;   // a copy made with hard links, or a symbolic link to the database
        int partial;       // the partial files the kill left
    } cases[] = {{"copy", true, 2}, {"place", true, 1}, {"place", false, 1}};
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.hardLinked ? ", hard links" : ", a symbolic link"));
        const QString copy = dir.path() + QString("/Copy %1").arg(++run);
        if (c.hardLinked) {
            ASSERT_EQ(QProcess::execute("cp", {"-al", music, copy}), 0);
        } else {
            WriteTrack(copy + "/x.mp3");
            ASSERT_EQ(::symlink(QFile::encodeName(music + "/Songdeck.mdb").constData(),
                                QFile::encodeName(copy + "/Songdeck.mdb").constData()),
                      0);
        }
        QProcess child;
        child.start(QStringLiteral(SONGDECK_OPEN_CHILD), {copy, QLatin1String(c.step)});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(child.readAllStandardOutput(), QByteArray(c.step) + "\n");
        ASSERT_EQ(partialFiles(copy).size(), c.partial) << filesIn(copy).join(", ").toStdString();
        MessageScript::Stop();
        MessageScript::Start();

        lib.OpenLibraryFolder(copy);
        ASSERT_EQ(g.LibraryFolder, copy);
        EXPECT_EQ(partialFiles(copy), QStringList());
        EXPECT_FALSE(MessageScript::Shown().value(0).text.contains("could not be removed"));
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(copy + "/Songdeck.mdb").constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_nlink, 1u);
        lib.ClearLibrary();
        EXPECT_EQ(TreeOf(music), original);
    }
}

TEST_F(LibraryOpeningTest, AnOpenKilledBetweenTheCopiesOfALinkedDatabaseNextCopiesWhatTheLinkLeadsToThen)
{
    // The other library's killed run left a -wal: the open copies it beside the link first, and is
    // killed before the database's copy takes the link's place.
    const QString music = dir.path() + "/Music", mine = dir.path() + "/Mine", database = mine + "/Songdeck.mdb";
    makeClosedLibrary(music);
    killWithATitleInTheLog(music + "/Songdeck.mdb");
    WriteTrack(mine + "/x.mp3");
    makeLink(music + "/Songdeck.mdb", database);
    QProcess child;
    child.start(QStringLiteral(SONGDECK_OPEN_CHILD), {mine, QStringLiteral("place")});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(QFileInfo(database).isSymLink());
    ASSERT_TRUE(QFileInfo::exists(database + "-wal"));

    // The other library goes on meanwhile: its log goes into its file, and a new one begins.
    lib.OpenLibraryFolder(music);
    ASSERT_EQ(lib.List().Count(), 3);
    const int second = lib.List().FindID(2);
    LibraryRow changed = lib.List().Row(second);
    changed.Title = "Changed after the kill";
    ASSERT_TRUE(lib.UpdateTrack(second, changed));
    lib.ClearLibrary();
    ASSERT_FALSE(QFileInfo::exists(music + "/Songdeck.mdb-wal"));
    const QMap<QString, QByteArray> theirs = TreeOf(music);
    MessageScript::Stop();
    MessageScript::Start();

    lib.OpenLibraryFolder(mine);
    ASSERT_EQ(g.LibraryFolder, mine);
    expectOwnCopyReported(database, music);
    ASSERT_EQ(lib.List().Count(), 3);
    QStringList titles;
    for (int i = 0; i < lib.List().Count(); ++i)
        titles << lib.List().Row(i).Title;
    EXPECT_TRUE(titles.contains("Changed after the kill")) << titles.join(", ").toStdString();
    EXPECT_TRUE(titles.contains("Changed by the killed run")) << titles.join(", ").toStdString();
    EXPECT_TRUE(lib.Database().IntegrityOk());
    lib.ClearLibrary();
    EXPECT_EQ(TreeOf(music), theirs);
}

namespace {

// Waits until the child has written line on its output (false when it ended first).
bool waitForLine(QProcess& child, const QByteArray& line)
{
    QByteArray out;
    while (!out.contains(line + "\n")) {
        if (!child.waitForReadyRead(60000))
            return false;
        out += child.readAllStandardOutput();
    }
    return true;
}

// Waits until the child waits for a lock another process holds, or has ended.
void waitUntilWaitingOrDone(QProcess& child)
{
    const QByteArray pid = QByteArray::number(child.processId());
    while (!child.waitForFinished(10)) {
        for (const QByteArray& line : ReadAll("/proc/locks").split('\n')) {
            if (line.contains("->") && line.split(' ').contains(pid))
                return;
        }
    }
}

}  // namespace

TEST_F(LibraryOpeningTest, TwoOpensOfOneLinkedLibraryAtOnceLeaveOneDatabaseThatHoldsTheWritesOfBoth)
{
    enum class Meanwhile { SecondProgram, ByHand };
    const struct {
        const char* name;
        bool pauseFirst;  // the first open stops once it decided on the link, before anything is in place
        Meanwhile meanwhile;
    } cases[] = {
        {"a second program opens while the first holds its copy", true, Meanwhile::SecondProgram},
        {"a file of the library's own put at the name by hand meanwhile", true, Meanwhile::ByHand},
        {"two programs started together", false, Meanwhile::SecondProgram},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = dir.path() + QString("/Case %1").arg(++n), mine = root + "/Mine";
        const QString music = root + "/Music", database = mine + "/Songdeck.mdb";
        const QString theirs =
            storeLibrary(music, 40, [&](LibraryDatabase& db) { ASSERT_TRUE(db.SetRowsFolder(music)); });
        ASSERT_TRUE(QDir().mkpath(mine));
        makeLink(theirs, database);
        const QMap<QString, QByteArray> before = TreeOf(music);

        QProcess first, second;
        QList<QProcess*> started = {&first};
        first.start(QStringLiteral(SONGDECK_OPEN_CHILD), {mine, c.pauseFirst ? "pause" : "go", "1"});
        if (c.pauseFirst) {
            ASSERT_TRUE(waitForLine(first, "copy"));
        }
        quint64 byHand = 0;
        if (c.meanwhile == Meanwhile::SecondProgram) {
            second.start(QStringLiteral(SONGDECK_OPEN_CHILD), {mine, "go", "2"});
            started << &second;
            if (c.pauseFirst)
                waitUntilWaitingOrDone(second);
        } else {
            ASSERT_TRUE(QFile::remove(database));
            ASSERT_TRUE(QFile::copy(theirs, database));
            byHand = library::StatFile(database).Inode;
        }
        if (c.pauseFirst)
            first.write("\n");
        for (QProcess* child : started) {
            ASSERT_TRUE(child->state() == QProcess::NotRunning || child->waitForFinished(60000));
            EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardError().toStdString();
        }

        // One file of this library's own at the name, which both wrote in and whose rows name this
        // library's files; the other library as it was.
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(database).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        if (byHand != 0) {
            EXPECT_EQ(quint64(st.st_ino), byHand);
        }
        LibraryDatabase db;
        ASSERT_TRUE(db.Open(database));
        int rows = 0;
        ASSERT_TRUE(db.ReadAll([&](LibraryRow& r) {
            ++rows;
            EXPECT_TRUE(r.Folder.startsWith(mine + "/")) << r.Folder.toStdString();
            const bool even = r.ID % 2 == 0;  // the second program's rows
            if (!even || c.meanwhile == Meanwhile::SecondProgram) {
                EXPECT_EQ(r.Title, QString("Written by %1").arg(even ? 2 : 1)) << r.ID;
            }
        }));
        EXPECT_EQ(rows, 40);
        EXPECT_TRUE(db.IntegrityOk());
        db.Close();
        for (const QString& name : filesIn(mine))
            EXPECT_FALSE(platform::IsTemporaryNameBeside(name)) << name.toStdString();
        EXPECT_EQ(TreeOf(music), before);
    }
}

TEST_F(LibraryOpeningTest, AnOpenWhileAnotherProgramBeginsANewLogJudgesTheFileAndItsLogAgain)
{
    // A killed run left its -wal. One program opens the library; a second one opens it too and
    // has read the file alone when the first begins writing, and with that a new log, before the
    // second reads the file through the log.
    const QString mine = dir.path() + "/Mine";
    const QString database = storeLibrary(mine, 40, [&](LibraryDatabase& db) { ASSERT_TRUE(db.SetRowsFolder(mine)); });
    killWithATitleInTheLog(database);
    LibraryDatabase first;
    ASSERT_TRUE(first.Open(database));
    QVector<LibraryRow> rows;
    ASSERT_TRUE(first.ReadAll([&](LibraryRow& r) { rows.append(r); }));
    QProcess second;
    second.start(QStringLiteral(SONGDECK_OPEN_CHILD), {mine, "judge", "2"});
    ASSERT_TRUE(waitForLine(second, "judging"));
    for (LibraryRow& r : rows) {
        if (r.ID % 2 == 1) {
            r.Title = "Written by 1";
            ASSERT_TRUE(first.Update(r));
        }
    }
    second.write("\n");
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    first.Close();

    ASSERT_TRUE(first.Open(database));
    ASSERT_TRUE(first.ReadAll(
        [&](LibraryRow& r) { EXPECT_EQ(r.Title, QString("Written by %1").arg(r.ID % 2 == 0 ? 2 : 1)) << r.ID; }));
    EXPECT_TRUE(first.IntegrityOk());
}

TEST_F(LibraryOpeningTest, AnOpenWhileAnotherProgramWritesTracksTakesNothingOfItsForAKilledRunsUntilItIsGone)
{
    // A first program writes the tags of the odd rows' tracks; while the new copy of its first
    // track is whole beside it, not yet renamed over it, and a move of another track it noted is
    // made, this program opens the library. Then the first one goes on, or is killed there.
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "the first program is killed" : "the first program goes on");
        const QString mine = dir.path() + (killed ? "/Killed" : "/Going on");
        for (int i = 1; i <= 6; ++i)
            WriteTrack(mine + QString("/%1.mp3").arg(i));
        lib.OpenLibraryFolder(mine);
        ASSERT_EQ(lib.List().Count(), 6);
        QString moved;  // the file of row 2
        for (int i = 0; i < lib.List().Count(); ++i)
            moved = lib.List().Row(i).ID == 2 ? lib.List().Row(i).Path() : moved;
        lib.ClearLibrary();
        ASSERT_FALSE(QFileInfo::exists(mine + "/" + library::UseLockName));
        const auto scratchFiles = [&] {
            QStringList names = filesIn(mine);
            names.removeIf([](const QString& name) { return !platform::IsTemporaryNameBeside(name); });
            return names;
        };

        QProcess first;
        first.start(QStringLiteral(SONGDECK_OPEN_CHILD), {mine, "tag", "1"});
        ASSERT_TRUE(waitForLine(first, "replacing"));
        const QStringList scratch = scratchFiles();
        ASSERT_EQ(scratch.size(), 1);
        {
            LibraryDatabase db;
            ASSERT_TRUE(db.Open(mine + "/Songdeck.mdb"));
            LibraryDatabase::PendingMove move;
            move.Row = 2;
            move.From = moved;
            move.To = mine + "/Moved.mp3";
            const library::FileFacts file = library::StatFile(moved);
            move.Device = file.Device;
            move.Inode = file.Inode;
            ASSERT_TRUE(db.NoteMoves({move}, nullptr));
            ASSERT_TRUE(QFile::rename(move.From, move.To));
        }
        const auto rowTwo = [&] {
            for (int i = 0; i < lib.List().Count(); ++i) {
                if (lib.List().Row(i).ID == 2)
                    return lib.List().Row(i).Path();
            }
            return QString();
        };
        lib.OpenLibraryFolder(mine);
        ASSERT_EQ(g.LibraryFolder, mine);
        EXPECT_EQ(scratchFiles(), scratch);
        EXPECT_EQ(rowTwo(), moved);  // the move is being made

        if (killed) {
            first.kill();
            ASSERT_TRUE(first.waitForFinished(60000));
        } else {
            first.write("\n");
            ASSERT_TRUE(first.waitForFinished(60000));
            EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
            EXPECT_TRUE(first.readAllStandardOutput().contains("written 3"));
        }
        lib.ClearLibrary();
        // Alone now: what a killed run would have left is taken for it.
        lib.OpenLibraryFolder(mine);
        ASSERT_EQ(lib.List().Count(), 6);
        EXPECT_EQ(scratchFiles(), QStringList());
        EXPECT_EQ(rowTwo(), mine + "/Moved.mp3");
        for (int i = 0; i < lib.List().Count(); ++i) {
            const LibraryRow row = lib.List().Row(i);
            if (row.ID % 2 == 0 || killed)
                continue;
            EXPECT_EQ(row.Title, "Written by 1") << row.ID;
            engine.ReadTagV2(row.Path());
            EXPECT_EQ(engine.Tag2Info.Title, "Written by 1") << row.ID;
        }
        lib.ClearLibrary();
        EXPECT_FALSE(QFileInfo::exists(mine + "/" + library::UseLockName));
    }
}

TEST_F(LibraryOpeningTest, ALockFileASnapshotLinkedIsSharedWithTheProgramThatHasItAndReplacedOnceAlone)
{
    // Another program has the library open (while it writes a tag) when a snapshot hard-links the
    // library's files, the lock file too; a killed run's partial copy lies beside the database.
    const QString mine = dir.path() + "/Mine", database = mine + "/Songdeck.mdb";
    const QString lock = mine + "/" + library::UseLockName, snapshot = dir.path() + "/Snapshot";
    const QString partialCopy = mine + "/.Songdeck.mdb.songdeck-Ab12Cd";
    makeClosedLibrary(mine);
    QProcess first;
    first.start(QStringLiteral(SONGDECK_OPEN_CHILD), {mine, "tag", "1"});
    ASSERT_TRUE(waitForLine(first, "replacing"));
    ASSERT_EQ(::link(QFile::encodeName(lock).constData(), QFile::encodeName(snapshot).constData()), 0);
    WriteAll(partialCopy, "half a copy");
    const auto inode = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
    };
    const quint64 snapshotted = inode(snapshot);

    // Locked as it is: the other program is seen, nothing is swept, and the snapshot's bytes (no
    // mark) are left as they were.
    {
        LibraryDatabase db;
        ASSERT_TRUE(db.Open(database));
        EXPECT_FALSE(db.FoundUnclosed());
        EXPECT_TRUE(db.UseUntold().isEmpty()) << db.UseUntold().toStdString();
        EXPECT_TRUE(QFileInfo::exists(partialCopy));
        EXPECT_EQ(inode(lock), snapshotted);
    }
    first.write("\n");
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(ReadAll(snapshot), "");
    EXPECT_EQ(inode(lock), snapshotted);  // neither program removes a file of two names

    // Alone: a lock file of its own in its place, the partial copy swept, the walk owed.
    LibraryDatabase db;
    ASSERT_TRUE(db.Open(database));
    EXPECT_TRUE(db.UseUntold().isEmpty()) << db.UseUntold().toStdString();
    EXPECT_FALSE(QFileInfo::exists(partialCopy));
    EXPECT_TRUE(db.FoundUnclosed());
    EXPECT_NE(inode(lock), snapshotted);
    EXPECT_EQ(ReadAll(snapshot), "");
    db.LeftoversSwept();
    db.Close();
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_EQ(ReadAll(snapshot), "");
}

TEST_F(LibraryOpeningTest, AnOpenBesideAProgramThatHasTheLibraryOpenLeavesASnapshotsLinksAndOnlyReads)
{
    // A first program has the library open (while it writes a tag) when a snapshot hard-links the
    // library's files (cp -al, as a backup does); this program opens the library beside it. Once
    // the first program has closed it, this one opens it again alone: after Library > Clear, or
    // by Library > Open of its folder while it still has it open, only reading, as its report and
    // its refused writes invite.
    for (const bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "after Clear" : "Library > Open of the open library's folder");
        const QString mine = dir.path() + (cleared ? "/Mine" : "/Open"), database = mine + "/Songdeck.mdb";
        const QString snapshot = mine + " snapshot";
        for (int i = 1; i <= 6; ++i)
            WriteTrack(mine + QString("/%1.mp3").arg(i));
        lib.OpenLibraryFolder(mine);
        ASSERT_EQ(lib.List().Count(), 6);
        lib.ClearLibrary();
        QProcess first;
        first.start(QStringLiteral(SONGDECK_OPEN_CHILD), {mine, "tag", "1"});
        ASSERT_TRUE(waitForLine(first, "replacing"));
        ASSERT_EQ(QProcess::execute("cp", {"-al", mine, snapshot}), 0);
        const quint64 shared = library::StatFile(database).Inode;

        // The names stay the first program's files: the open says why it only reads, and a write
        // here is refused with the same cause, reaching neither library. So does an open of the
        // folder again while the first program has it open.
        const QString onlyRead = "Its database file " + database
                                 + " is one file with another library's (a copy made with hard links, as a "
                                   "snapshot makes), and another program may have this library open: it is only "
                                   "read here";
        for (int open = 0; open < (cleared ? 1 : 2); ++open) {
            MessageScript::Stop();
            MessageScript::Start();
            lib.OpenLibraryFolder(mine);
            ASSERT_EQ(g.LibraryFolder, mine);
            ASSERT_EQ(lib.List().Count(), 6);
            const QString report = MessageScript::Shown().value(0).text;
            EXPECT_TRUE(report.contains(onlyRead)) << report.toStdString();
            EXPECT_FALSE(lib.Database().SeparatedFromLinks());
            EXPECT_EQ(library::StatFile(database).Inode, shared);
            LibraryRow row = lib.List().Row(0);
            row.Title = "Written beside the first";
            EXPECT_FALSE(lib.UpdateTrack(0, row));
            EXPECT_TRUE(lib.RowError().startsWith("The library database " + database
                                                  + " cannot be written: it is one file with another library's"))
                << lib.RowError().toStdString();
        }

        // The first program's writes, made while this one has the library open too, land in the
        // library's database.
        first.write("\n");
        ASSERT_TRUE(first.waitForFinished(60000));
        EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
        EXPECT_TRUE(first.readAllStandardOutput().contains("written 3"));
        if (cleared)
            lib.ClearLibrary();
        // Opened alone, the library gets a file of its own, with every write of the first program,
        // and takes this program's writes.
        MessageScript::Stop();
        MessageScript::Start();
        lib.OpenLibraryFolder(mine);
        ASSERT_EQ(lib.List().Count(), 6);
        EXPECT_TRUE(MessageScript::Shown().value(0).text.contains(database + " was one file with another library's"));
        for (int i = 0; i < lib.List().Count(); ++i) {
            const LibraryRow r = lib.List().Row(i);
            EXPECT_EQ(r.Title, r.ID % 2 == 1 ? QString("Written by 1") : QString("Title")) << r.ID;
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(database).constData(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);
        LibraryRow row = lib.List().Row(0);
        row.Title = "Written alone";
        EXPECT_TRUE(lib.UpdateTrack(0, row)) << lib.RowError().toStdString();
        lib.ClearLibrary();
    }
}

TEST_F(LibraryOpeningTest, AnOpenThatCannotTakeTheUseLockSweepsNothingAndSaysSoOnce)
{
    // A killed run left its -wal and a partial file beside a track; something the program did not
    // make stands at the use lock's name.
    const QString mine = dir.path() + "/Mine", database = mine + "/Songdeck.mdb";
    const QString lock = mine + "/" + library::UseLockName;
    makeClosedLibrary(mine);
    killWithATitleInTheLog(database);
    const QString partial = mine + "/.a.mp3.songdeck-Ab12Cd", partialCopy = mine + "/.Songdeck.mdb.songdeck-Ab12Cd";
    WriteAll(partial, "half a track");
    MakeSocket(lock);
    MessageScript::Stop();
    MessageScript::Start();
    lib.OpenLibraryFolder(mine);
    ASSERT_EQ(g.LibraryFolder, mine);
    const QString report = MessageScript::Shown().value(0).text;
    EXPECT_EQ(report.count("could not be told"), 1) << report.toStdString();
    EXPECT_TRUE(report.contains(lock + ". It is a socket")) << report.toStdString();
    EXPECT_TRUE(QFileInfo::exists(partial));
    lib.ClearLibrary();
    EXPECT_EQ(TreeWithLinks(mine).value(library::UseLockName), "not a file");
    ASSERT_TRUE(QFile::remove(lock));

    // Under a umask that keeps others out the lock still takes the database's mode, as the -wal
    // and -shm beside it do; another account's lock file it cannot open keeps that account's open
    // from taking itself for alone.
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ASSERT_EQ(QProcess::execute("chown", {"-R", "65534:65534", mine}), 0);
    {
        const mode_t umask = ::umask(077);
        LibraryDatabase first;
        const bool opened = first.Open(database);
        ::umask(umask);
        ASSERT_TRUE(opened);
        EXPECT_EQ(QFileInfo(lock).permissions(), QFileInfo(database).permissions());
    }
    ASSERT_FALSE(QFileInfo::exists(lock));
    WriteAll(lock, "");
    ASSERT_TRUE(QFile::setPermissions(lock, QFile::ReadOwner | QFile::WriteOwner));
    WriteAll(partialCopy, "half a copy");
    const int code = AsOtherUser([&] {
        LibraryDatabase second;
        if (!second.Open(database))
            return 1;
        if (second.FoundUnclosed() || !second.UseUntold().contains(lock + " cannot be opened: Permission denied."))
            return 2;
        second.Close();
        return QFileInfo::exists(partialCopy) && QFileInfo(lock).size() == 0 ? 0 : 3;
    });
    EXPECT_EQ(code, 0);
}

namespace {

// Every entry below folder by its full path, links not followed (TreeWithLinks).
QMap<QString, QString> placesOf(const QString& folder)
{
    QMap<QString, QString> places;
    const QMap<QString, QString> tree = TreeWithLinks(folder);
    for (auto it = tree.constBegin(); it != tree.constEnd(); ++it)
        places.insert(folder + "/" + it.key(), it.value());
    return places;
}

// Sets TMPDIR to a file while it lives, as to a temporary folder that cannot be written: no private
// temporary copy can be made.
class NoTemporaryFolder {
public:
    explicit NoTemporaryFolder(const QString& file) : old_(qgetenv("TMPDIR"))
    {
        WriteAll(file, "not a folder");
        qputenv("TMPDIR", QFile::encodeName(file));
    }
    ~NoTemporaryFolder() { qputenv("TMPDIR", old_); }

private:
    QByteArray old_;
};

}  // namespace

TEST_F(LibraryOpeningTest, EveryShapeOfADatabaseNameIsPlacedAndChangesOnlyTheFilesItMay)
{
    using Outcome = library::DatabasePlace::Outcome;
    using Whose = library::DatabasePlace::Whose;
    // A library of three rows in folder that records folder as its rows' (or none).
    const auto libraryIn = [&](const QString& folder, bool recorded) {
        return storeLibrary(folder, 3, [&](LibraryDatabase& db) {
            if (recorded) {
                ASSERT_TRUE(db.SetRowsFolder(folder));
            }
        });
    };
    // A library in root/A that the program given makes root/A2 of (moved, copied), and a link to
    // the database in root/A2.
    const auto libraryThenLinked = [&](const char* program, const QStringList& options) {
        return [&, program, options](const QString& root, const QString& mine) {
            libraryIn(root + "/A", true);
            ASSERT_EQ(QProcess::execute(program, options + QStringList{root + "/A", root + "/A2"}), 0);
            makeLink(root + "/A2/Songdeck.mdb", mine + "/Songdeck.mdb");
        };
    };
    // A database in root/Store that records mine as its folder, and a link to it in mine; its path.
    const auto keptElsewhere = [&](const QString& root, const QString& mine) {
        const QString kept = libraryIn(root + "/Store", false);
        LibraryDatabase db;
        EXPECT_TRUE(db.Open(kept));
        EXPECT_TRUE(db.SetRowsFolder(mine));
        db.Close();
        makeLink(kept, mine + "/Songdeck.mdb");
        return kept;
    };
    // Named pipes made by a shape: an open that waited on one is let go after a while, and fails.
    std::vector<std::unique_ptr<Fifo>> pipes;
    const auto pipeAt = [&](const QString& path) { pipes.push_back(std::make_unique<Fifo>(path)); };
    // A library in mine whose database file was cut to bytes beside the log named.
    const auto cutBesideLog = [&](const QByteArray& bytes, const char* log) {
        return [&, bytes, log](const QString&, const QString& mine) {
            const QString database = libraryIn(mine, true);
            if (qstrcmp(log, "-wal") == 0)
                killWithATitleInTheLog(database);
            else
                WriteAll(database + log, QByteArray(512, 'j'));  // a rollback journal of a killed write
            WriteAll(database, bytes);
        };
    };
    // The library in mine (Own) or kept elsewhere, and a link at the name beside its file that
    // leads to root + target (a file at root/Elsewhere; root/Gone* is not there).
    enum Kept { Own, KeptElsewhere };
    const auto linkBeside = [&](Kept kept, const char* suffix, const char* target) {
        return [&, kept, suffix, target](const QString& root, const QString& mine) {
            const QString file = kept == Own ? libraryIn(mine, true) : keptElsewhere(root, mine);
            WriteAll(root + "/Elsewhere", QByteArray(4096, 'e'));
            makeLink(root + QLatin1String(target), file + QLatin1String(suffix));
        };
    };
    // The library in mine with a partial copy of its database beside it, as a killed run leaves it
    // (only an open alone removes it), and what put makes at the use lock's name.
    const auto atUseLock = [&](const std::function<void(const QString& root, const QString& lock)>& put) {
        return [&, put](const QString& root, const QString& mine) {
            libraryIn(mine, true);
            WriteAll(mine + "/.Songdeck.mdb.songdeck-Ab12Cd", "half a copy");
            put(root, mine + "/" + library::UseLockName);
        };
    };
    // The library in mine with a partial copy of its database beside it, and the lock file of an
    // open of it hard-linked at root/Snapshot as a snapshot of the library does: while that open
    // had it (which then leaves it, unmarked, at its close), or once closed, marked as an open
    // that was not alone leaves it.
    const auto snapshotOfUseLock = [&](bool whileOpen) {
        return [&, whileOpen](const QString& root, const QString& mine) {
            const QString database = libraryIn(mine, true), lock = mine + "/" + library::UseLockName;
            {
                LibraryDatabase first;
                ASSERT_TRUE(first.Open(database));
                if (!whileOpen) {
                    first.Close();
                    WriteAll(lock, "sweep owed\n");
                }
                ASSERT_EQ(
                    ::link(QFile::encodeName(lock).constData(), QFile::encodeName(root + "/Snapshot").constData()), 0);
            }
            ASSERT_EQ(ReadAll(lock), whileOpen ? "" : "sweep owed\n");
            WriteAll(mine + "/.Songdeck.mdb.songdeck-Ab12Cd", "half a copy");
        };
    };
    const QByteArray document(40000, 'd');
    const struct Shape {
        const char* name;
        std::function<void(const QString& root, const QString& mine)> make;  // mine: the library opened
        Outcome outcome;
        Whose owner;
        const char* refusal;  // words of the refusal's cause
        bool withoutTemporaryFolder = false;
        const char* untold = nullptr;  // words of why the use lock could not be taken
        // The program's own use lock file with another name: the open is alone (it sweeps the
        // partial copy and owes the walk) and puts a lock file of one name of its own in its place.
        bool snapshotLock = false;
    } shapes[] = {
        {"own", [&](const QString&, const QString& mine) { libraryIn(mine, true); }, Outcome::Own, Whose::None, ""},
        {"kept elsewhere", [&](const QString& root, const QString& mine) { keptElsewhere(root, mine); },
         Outcome::KeptElsewhere, Whose::None, ""},
        {"another library at its place",
         [&](const QString& root, const QString& mine) {
             makeLink(libraryIn(root + "/A", true), mine + "/Songdeck.mdb");
         },
         Outcome::CopyOfOther, Whose::OtherLibrary, ""},
        {"another library moved", libraryThenLinked("mv", {}), Outcome::CopyOfOther, Whose::OtherFolder, ""},
        {"a copy of another library never opened", libraryThenLinked("cp", {"-a"}), Outcome::CopyOfOther,
         Whose::OtherFolder, ""},
        {"of the old format",
         [&](const QString& root, const QString& mine) {
             makeLink(libraryIn(root + "/A", false), mine + "/Songdeck.mdb");
         },
         Outcome::CopyOfOther, Whose::NoFolder, ""},
        {"recorded only in a -wal that cannot be read",
         [&](const QString& root, const QString& mine) {
             const QString theirs = libraryIn(root + "/A", false);
             LibraryDatabase db;
             ASSERT_TRUE(db.Open(theirs));
             ASSERT_TRUE(db.SetRowsFolder(root + "/A"));
             db.KeepFilesOnClose();
             db.Close();
             ASSERT_TRUE(QFileInfo::exists(theirs + "-wal"));
             makeLink(theirs, mine + "/Songdeck.mdb");
         },
         Outcome::CopyOfOther, Whose::Unreadable, "", true},
        {"a dangling link",
         [&](const QString& root, const QString& mine) {
             makeLink(root + "/Gone/Songdeck.mdb", mine + "/Songdeck.mdb");
         },
         Outcome::Refused, Whose::None, "which does not exist"},
        {"a looping link",
         [&](const QString&, const QString& mine) {
             makeLink(mine + "/Other.mdb", mine + "/Songdeck.mdb");
             makeLink(mine + "/Songdeck.mdb", mine + "/Other.mdb");
         },
         Outcome::Refused, Whose::None, "loop"},
        {"an empty file beside a -wal", cutBesideLog(QByteArray(), "-wal"), Outcome::Refused, Whose::None,
         "It is empty (0 bytes), while"},
        {"a 1-byte file beside a -wal", cutBesideLog("S", "-wal"), Outcome::Refused, Whose::None,
         "Songdeck.mdb-wal beside it holds the library's last changes"},
        {"a 99-byte file beside a -journal", cutBesideLog(QByteArray(99, 'S'), "-journal"), Outcome::Refused,
         Whose::None, "Songdeck.mdb-journal beside it holds the library's last changes"},
        {"a 1-byte file beside a -journal", cutBesideLog("S", "-journal"), Outcome::Refused, Whose::None,
         "It is 1 byte long, too short to be a database, while"},
        {"a link to a named pipe",
         [&](const QString& root, const QString& mine) {
             pipeAt(root + "/pipe");
             makeLink(root + "/pipe", mine + "/Songdeck.mdb");
         },
         Outcome::Refused, Whose::None, "which is a named pipe, not a file"},
        {"a named pipe at the -journal's name",
         [&](const QString&, const QString& mine) { pipeAt(libraryIn(mine, true) + "-journal"); }, Outcome::Refused,
         Whose::None, "Songdeck.mdb-journal beside it is a named pipe"},
        {"a named pipe at the -wal's name beside a database kept elsewhere",
         [&](const QString& root, const QString& mine) { pipeAt(keptElsewhere(root, mine) + "-wal"); },
         Outcome::Refused, Whose::None, "Store/Songdeck.mdb-wal beside it is a named pipe"},
        {"a named pipe at the -shm's name",
         [&](const QString&, const QString& mine) { pipeAt(libraryIn(mine, true) + "-shm"); }, Outcome::Refused,
         Whose::None, "Songdeck.mdb-shm beside it is a named pipe"},
        {"a socket", [&](const QString&, const QString& mine) { MakeSocket(mine + "/Songdeck.mdb"); }, Outcome::Refused,
         Whose::None, "It is a socket, not a file"},
        {"a link to a device",
         [&](const QString&, const QString& mine) { makeLink("/dev/null", mine + "/Songdeck.mdb"); }, Outcome::Refused,
         Whose::None, "which is a device"},
        // Links at the names SQLite keeps beside the database: SQLite would write through them, or
        // make or remove a file at their name.
        {"a dangling link at the -wal's name", linkBeside(Own, "-wal", "/Gone.mdb-wal"), Outcome::Refused, Whose::None,
         "Mine/Songdeck.mdb-wal beside it is a symbolic link to "},
        {"a dangling link at the -shm's name", linkBeside(Own, "-shm", "/Gone.mdb-shm"), Outcome::Refused, Whose::None,
         "/Gone.mdb-shm, which does not exist"},
        {"a loop of links at the -wal's name", linkBeside(Own, "-wal", "/Mine/Songdeck.mdb-wal"), Outcome::Refused,
         Whose::None, "Songdeck.mdb-wal beside it is a symbolic link that leads round in a loop of links"},
        {"a loop of links at the -shm's name", linkBeside(Own, "-shm", "/Mine/Songdeck.mdb-shm"), Outcome::Refused,
         Whose::None, "Songdeck.mdb-shm beside it is a symbolic link that leads round in a loop of links"},
        {"a dangling link at the -journal's name", linkBeside(Own, "-journal", "/Gone/j"), Outcome::Refused,
         Whose::None, "/Gone/j, which does not exist"},
        {"a link to a file at the -wal's name", linkBeside(Own, "-wal", "/Elsewhere"), Outcome::Refused, Whose::None,
         "/Elsewhere, into which the database would write its changes"},
        {"a dangling link at the -shm's name beside a database kept elsewhere",
         linkBeside(KeptElsewhere, "-shm", "/Gone.mdb-shm"), Outcome::Refused, Whose::None,
         "Store/Songdeck.mdb-shm beside it is a symbolic link to "},
        {"a library copied as links whose -wal went since",
         [&](const QString& root, const QString& mine) {
             const QString theirs = libraryIn(root + "/A", true);
             makeLink(theirs, mine + "/Songdeck.mdb");
             makeLink(theirs + "-wal", mine + "/Songdeck.mdb-wal");
         },
         Outcome::CopyOfOther, Whose::OtherLibrary, ""},
        {"a read-only file",
         [&](const QString&, const QString& mine) {
             ASSERT_TRUE(QFile::setPermissions(libraryIn(mine, true), QFile::ReadOwner | QFile::ReadGroup));
         },
         Outcome::Own, Whose::None, ""},
        // What the program did not make at the use lock's name is left as it is, and the lock is
        // not taken there: the open cannot be sure it is alone, and removes nothing.
        {"a hard link to a document at the use lock's name", atUseLock([&](const QString& root, const QString& lock) {
             WriteAll(root + "/Document", document);
             ASSERT_EQ(::link(QFile::encodeName(root + "/Document").constData(), QFile::encodeName(lock).constData()),
                       0);
         }),
         Outcome::Own, Whose::None, "", false, "one file with another name (a hard link)"},
        {"a file of the user's at the use lock's name",
         atUseLock([&](const QString&, const QString& lock) { WriteAll(lock, document); }), Outcome::Own, Whose::None,
         "", false, "It holds 40000 bytes that are not a lock file's"},
        {"a named pipe at the use lock's name", atUseLock([&](const QString&, const QString& lock) { pipeAt(lock); }),
         Outcome::Own, Whose::None, "", false, "a named pipe, not a file."},
        {"a socket at the use lock's name", atUseLock([](const QString&, const QString& lock) { MakeSocket(lock); }),
         Outcome::Own, Whose::None, "", false, "a socket, not a file."},
        {"a folder at the use lock's name",
         atUseLock([](const QString&, const QString& lock) { ASSERT_TRUE(QDir().mkpath(lock)); }), Outcome::Own,
         Whose::None, "", false, "a folder, not a file."},
        {"a dangling link at the use lock's name",
         atUseLock([](const QString& root, const QString& lock) { makeLink(root + "/Gone", lock); }), Outcome::Own,
         Whose::None, "", false, "/Gone, which does not exist"},
        {"the use lock file of an open, hard-linked while it was open", snapshotOfUseLock(true), Outcome::Own,
         Whose::None, "", false, nullptr, true},
        {"a marked use lock file, hard-linked once closed", snapshotOfUseLock(false), Outcome::Own, Whose::None, "",
         false, nullptr, true},
    };
    int n = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const QString root = dir.path() + QString("/Shape %1").arg(++n), mine = root + "/Mine";
        const QString database = mine + "/Songdeck.mdb";
        ASSERT_TRUE(QDir().mkpath(mine));
        shape.make(root, mine);
        const QMap<QString, QString> before = placesOf(root);
        std::optional<NoTemporaryFolder> noTemporaryFolder;
        if (shape.withoutTemporaryFolder)
            noTemporaryFolder.emplace(dir.path() + "/no temporary folder");

        const library::DatabasePlace place = library::PlaceDatabase(database);
        EXPECT_EQ(place.Is, shape.outcome);
        EXPECT_EQ(place.Owner, shape.owner);
        EXPECT_EQ(placesOf(root), before);  // the decision only reads
        LibraryDatabase db;
        QString error;
        // The lock file put in a snapshot's copy's place takes the database's mode under a umask
        // that keeps others out, as SQLite's files beside the database do.
        const mode_t umask = shape.snapshotLock ? ::umask(077) : 0;
        const bool opened = db.Open(database, &error);
        if (shape.snapshotLock)
            ::umask(umask);
        EXPECT_EQ(opened, shape.outcome != Outcome::Refused) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(shape.refusal))) << error.toStdString();
        for (const auto& pipe : pipes)
            EXPECT_FALSE(pipe->Tripped()) << "the open waited on " << pipe->path().toStdString();
        if (!opened) {
            // What is refused for what stands there is never said to be read-only.
            EXPECT_FALSE(LibraryDatabase::CauseText(db.LastFailure(), database, db.ReadOnly()).contains("read-only"));
        }
        EXPECT_EQ(db.SeparatedFromLink().isEmpty(), shape.outcome != Outcome::CopyOfOther);
        if (opened) {
            // The open says once why it could not tell whether it is alone.
            EXPECT_EQ(db.UseUntold().isEmpty(), shape.untold == nullptr) << db.UseUntold().toStdString();
            if (shape.untold) {
                EXPECT_TRUE(db.UseUntold().contains(mine + "/" + library::UseLockName + ". It ")
                            && db.UseUntold().contains(QLatin1String(shape.untold)))
                    << db.UseUntold().toStdString();
            }
            if (shape.snapshotLock) {
                struct stat lock {};
                struct stat snapshot {};
                ASSERT_EQ(::lstat(QFile::encodeName(mine + "/" + library::UseLockName).constData(), &lock), 0);
                ASSERT_EQ(::lstat(QFile::encodeName(root + "/Snapshot").constData(), &snapshot), 0);
                EXPECT_TRUE(S_ISREG(lock.st_mode) && lock.st_nlink == 1 && lock.st_ino != snapshot.st_ino);
                EXPECT_EQ(QFileInfo(mine + "/" + library::UseLockName).permissions(),
                          QFileInfo(database).permissions());
                EXPECT_FALSE(QFileInfo::exists(mine + "/.Songdeck.mdb.songdeck-Ab12Cd"));
                EXPECT_TRUE(db.FoundUnclosed());
            }
            if (db.FoundUnclosed())
                db.LeftoversSwept();  // as the library's open does once it swept
            EXPECT_EQ(db.RowCount(), 3);
            EXPECT_TRUE(db.ReadAll([](LibraryRow&) {}));  // the open may write from here on
            db.Close();
        }
        noTemporaryFolder.reset();
        pipes.clear();

        // Every file the place may not change is as it was, byte for byte, every link where it led;
        // where the open is to be refused, every file.
        const QMap<QString, QString> after = placesOf(root);
        QStringList names = before.keys() + after.keys();
        names.removeDuplicates();
        QStringList mayChange = shape.outcome == Outcome::Refused ? QStringList() : place.MayChange();
        if (shape.snapshotLock) {
            // Its own lock file went at the close; the other name keeps its bytes (checked below).
            EXPECT_FALSE(QFileInfo::exists(mine + "/" + library::UseLockName));
            mayChange << mine + "/" + library::UseLockName << mine + "/.Songdeck.mdb.songdeck-Ab12Cd";
        }
        for (const QString& name : names) {
            if (!mayChange.contains(name)) {
                EXPECT_EQ(after.value(name), before.value(name)) << name.toStdString();
            }
        }
        EXPECT_EQ(QFileInfo(database).isSymLink(),
                  before.value(database).startsWith("link ") && shape.outcome != Outcome::CopyOfOther);
        for (const QString& name : after.keys()) {
            if (!before.contains(name)) {
                EXPECT_FALSE(platform::IsTemporaryNameBeside(QFileInfo(name).fileName())) << name.toStdString();
            }
        }
    }
}

TEST_F(LibraryOpeningTest, ALinkToADatabaseThatRecordsAnotherFolderOrNoneIsNeverWrittenThrough)
{
    const struct {
        const char* name;
        // Makes the database the link leads to, in root; its path.
        std::function<QString(const QString& root)> make;
        bool withoutTemporaryFolder;
    } cases[] = {
        {"a library moved",
         [&](const QString& root) {
             makeClosedLibrary(root + "/A");
             EXPECT_TRUE(QDir().rename(root + "/A", root + "/A2"));
             return root + "/A2/Songdeck.mdb";
         },
         false},
        {"a copy never opened",
         [&](const QString& root) {
             makeClosedLibrary(root + "/A");
             EXPECT_EQ(QProcess::execute("cp", {"-a", root + "/A", root + "/A copy"}), 0);
             return root + "/A copy/Songdeck.mdb";
         },
         false},
        {"of the old format",
         [&](const QString& root) {
             return storeLibrary(root + "/A", 3);  // records no folder
         },
         false},
        {"recorded in a -wal that cannot be read",
         [&](const QString& root) {
             for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
                 WriteTrack(root + "/A/" + QLatin1String(name));
             lib.OpenLibraryFolder(root + "/A");
             EXPECT_EQ(lib.List().Count(), 3);
             lib.Database().KeepFilesOnClose();
             lib.ClearLibrary();
             EXPECT_TRUE(QFileInfo::exists(root + "/A/Songdeck.mdb-wal"));
             return root + "/A/Songdeck.mdb";
         },
         true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = dir.path() + QString("/Case %1").arg(++n), mine = root + "/Mine";
        const QString database = mine + "/Songdeck.mdb";
        const QString theirs = c.make(root);
        const QString theirFolder = QFileInfo(theirs).absolutePath();
        const QStringList tracks = {WriteTrack(mine + "/x.mp3", Song("My artist", "My album", "1", "X")),
                                    WriteTrack(mine + "/y.mp3", Song("My artist", "My album", "2", "Y"))};
        makeLink(theirs, database);
        const QMap<QString, QString> before = placesOf(theirFolder);
        MessageScript::Stop();
        MessageScript::Start();

        std::optional<NoTemporaryFolder> noTemporaryFolder;
        if (c.withoutTemporaryFolder)
            noTemporaryFolder.emplace(dir.path() + "/no temporary folder");
        lib.OpenLibraryFolder(mine);
        noTemporaryFolder.reset();
        ASSERT_EQ(g.LibraryFolder, mine);
        const QString report = MessageScript::Shown().value(0).text;
        EXPECT_TRUE(report.contains(database + " was a link to")) << report.toStdString();
        EXPECT_TRUE(report.contains("this library now has a file of its own")) << report.toStdString();
        EXPECT_FALSE(QFileInfo(database).isSymLink());
        workInLibrary(mine, tracks);
        lib.ClearLibrary();
        EXPECT_EQ(placesOf(theirFolder), before);
    }
}

TEST_F(LibraryOpeningTest, ARefusedOpenThroughALinkLeavesTheLinkAndTheOtherLibraryAsTheyWere)
{
    openFirstLibrary();
    const struct {
        const char* name;
        std::function<void(const QString& theirs)> spoil;
        LibraryDatabase::Failure failure;
    } cases[] = {
        {"rows that cannot be read to the end", [](const QString& theirs) { damageLastPage(theirs); },
         LibraryDatabase::Failure::Damaged},
        {"a -wal written over another state of the file",
         [&](const QString& theirs) {
             const QByteArray earlier = ReadAll(theirs);  // a backup
             {
                 LibraryDatabase db;  // a run that closed it
                 ASSERT_TRUE(db.Open(theirs));
                 ASSERT_TRUE(db.Delete(120));
             }
             killWithATitleInTheLog(theirs);
             WriteAll(theirs, earlier);  // the backup put back beside the killed run's log
         },
         LibraryDatabase::Failure::LogOfOtherState},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = dir.path() + QString("/Case %1").arg(++n), mine = root + "/Mine";
        const QString theirs =
            storeLibrary(root + "/A", 120, [&](LibraryDatabase& db) { ASSERT_TRUE(db.SetRowsFolder(root + "/A")); });
        c.spoil(theirs);
        WriteTrack(mine + "/x.mp3");
        makeLink(theirs, mine + "/Songdeck.mdb");
        const QMap<QString, QString> before = placesOf(root);

        lib.OpenLibraryFolder(mine);
        const QList<platform::MessageRecord> shown = MessageScript::Shown();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].text.startsWith(LibraryDatabase::CauseText(c.failure, theirs)))
            << shown[0].text.toStdString();
        MessageScript::Stop();
        MessageScript::Start();
        expectFirstLibraryOpen();
        EXPECT_EQ(placesOf(root), before);
    }
}

TEST_F(LibraryOpeningTest, AnEmptyDatabaseFileBesideItsLogIsRefusedBeforeTheLogCanGo)
{
    const QString music = dir.path() + "/Music", database = music + "/Songdeck.mdb";
    makeClosedLibrary(music);
    killWithATitleInTheLog(database);
    openFirstLibrary();
    WriteAll(database, QByteArray());  // cut short by an interrupted copy
    const QMap<QString, QString> before = placesOf(music);
    MessageScript::Stop();
    MessageScript::Start();

    lib.OpenLibraryFolder(music);
    const QString text = MessageScript::Shown().value(0).text;
    EXPECT_TRUE(text.contains("It is empty (0 bytes), while " + database
                              + "-wal beside it holds the library's last "
                                "changes"))
        << text.toStdString();
    MessageScript::Stop();
    MessageScript::Start();
    expectFirstLibraryOpen();
    EXPECT_EQ(placesOf(music), before);
}
