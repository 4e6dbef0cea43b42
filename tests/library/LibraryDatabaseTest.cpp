// The library database: IDs, what the columns keep, the cuts, and files that are no library.
#include "LibraryFixture.h"

#include "library/FileAlone.h"
#include "library/LibraryText.h"
#include "support/FailingDisk.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <limits>

using namespace songdeck;
using namespace songdeck::test;
using library::LibraryDatabase;
using library::LibraryRow;

using LibraryDatabaseTest = LibraryFixture;

namespace {

QList<LibraryRow> storedRows(LibraryDatabase& db)
{
    QList<LibraryRow> rows;
    db.ReadAll([&](LibraryRow& r) { rows.append(r); });
    return rows;
}

// Runs the statements on the SQLite database at path in write-ahead mode, as another program
// would. killed: that program is killed after them, so their commits are only in the -wal, as
// while a program has the database open; otherwise it closes the database.
void runStatements(const QString& path, const QList<QByteArray>& statements, bool killed)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const QByteArray& statement : statements)
        ASSERT_EQ(sqlite3_exec(db, statement.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    if (killed)
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(QFileInfo::exists(path + "-wal"), killed);
}

// Makes an SQLite database at path that holds the statements' commits only in its -wal.
void commitOnlyToTheLog(const QString& path, const QList<QByteArray>& statements)
{
    runStatements(path, statements, true);
}

// The note of a row's move from one file to another.
LibraryDatabase::PendingMove moveOf(qint64 row, const QString& from, const QString& to)
{
    LibraryDatabase::PendingMove m;
    m.Row = row;
    m.From = from;
    m.To = to;
    return m;
}

LibraryRow titled(qint64 id, const QString& title)
{
    LibraryRow row;
    row.ID = id;
    row.Title = title;
    return row;
}

// Opening the database at path is refused for failure and leaves the file and its -wal byte for
// byte.
void expectRefusedAsItWas(const QString& path, LibraryDatabase::Failure failure)
{
    const QByteArray file = ReadAll(path), wal = ReadAll(path + "-wal");
    LibraryDatabase db;
    QString error;
    EXPECT_FALSE(db.Open(path, &error));
    EXPECT_EQ(db.LastFailure(), failure) << error.toStdString();
    EXPECT_EQ(ReadAll(path), file);
    EXPECT_EQ(ReadAll(path + "-wal"), wal);
}

// A new library at path whose rows 1 to count are titled "<prefix><ID>" (the ID three digits
// wide when wide), each a commit of its own, closed.
void storeTitled(const QString& path, qint64 count, const QString& prefix, bool wide = false)
{
    QString error;
    ASSERT_TRUE(LibraryDatabase::CreateFromTemplate(SONGDECK_TEMPLATE, path, &error)) << error.toStdString();
    LibraryDatabase db;
    ASSERT_TRUE(db.Open(path, &error)) << error.toStdString();
    for (qint64 id = 1; id <= count; ++id)
        ASSERT_TRUE(db.Insert(titled(id, prefix + QString("%1").arg(id, wide ? 3 : 0, 10, QChar('0')))));
}

}  // namespace

TEST_F(LibraryDatabaseTest, IdsStartAtOneAndOnlyTheHighestIsGivenAgain)
{
    openNewLibrary(dir.path() + "/lib");
    EXPECT_EQ(lib.GetNextID(), 1);
    const QString path = WriteTrack(dir.path() + "/lib/a.mp3");
    engine.ReadTagV2(path);
    const LibraryRow row = library::RowFromTag(engine.Tag2Info, path);
    for (int i = 0; i < 3; ++i)
        ASSERT_GE(lib.AddTrack(row, false), 0);
    EXPECT_EQ(lib.GetNextID(), 4);
    ASSERT_TRUE(lib.RemoveTrack(lib.List().FindID(3)));
    EXPECT_EQ(lib.GetNextID(), 3);  // the highest is given again
    ASSERT_TRUE(lib.RemoveTrack(lib.List().FindID(1)));
    EXPECT_EQ(lib.GetNextID(), 3);  // any other is not
    EXPECT_TRUE(lib.Database().Delete(99));
    EXPECT_EQ(lib.Database().RowCount(), 1);

    lib.CloseLibraryConnection();
    lib.CloseLibraryConnection();  // closing a closed library does nothing
    EXPECT_FALSE(lib.LibraryOpen());
    EXPECT_LT(lib.AddTrack(row, false), 0);
    EXPECT_EQ(lib.List().Count(), 1);
}

TEST_F(LibraryDatabaseTest, TheLargestPossibleIdLeavesNewTracksFreeIdsBelowIt)
{
    // Libraries written by another program, or damaged: the IDs they hold, and the IDs three new
    // tracks get.
    constexpr qint64 Top = std::numeric_limits<qint64>::max();
    struct Case {
        QList<qint64> stored;
        QList<qint64> given;
    };
    const Case cases[] = {
        {{Top}, {1, 2, 3}},       {{1, 2, Top}, {3, 4, 5}}, {{1, 3, 4, Top}, {2, 5, 6}},
        {{Top - 1}, {Top, 1, 2}}, {{-7}, {1, 2, 3}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(++n);
        openNewLibrary(dir.path() + QString("/lib%1").arg(n));
        const QString path = WriteTrack(g.LibraryFolder + "/a.mp3");
        engine.ReadTagV2(path);
        for (qint64 id : c.stored) {
            LibraryRow r = library::RowFromTag(engine.Tag2Info, path);
            r.ID = id;
            ASSERT_TRUE(lib.Database().Insert(r));
        }
        ASSERT_TRUE(lib.LoadLibraryRows());
        QList<qint64> given;
        for (int i = 0; i < 3; ++i) {
            const int at = lib.AddTrack(library::RowFromTag(engine.Tag2Info, path), false);
            ASSERT_GE(at, 0) << lib.RowError().toStdString();
            given.append(lib.List().Row(at).ID);
        }
        EXPECT_EQ(given, c.given);
        // Once the largest is gone, IDs follow the highest again.
        if (c.stored.contains(Top)) {
            ASSERT_TRUE(lib.RemoveTrack(lib.List().FindID(Top)));
            EXPECT_EQ(lib.GetNextID(), *std::max_element(given.begin(), given.end()) + 1);
        }
        lib.CloseLibraryConnection();
    }
}

TEST_F(LibraryDatabaseTest, AFailedWriteNamesItsCause)
{
    struct Case {
        FailingDisk::Fault fault;
        bool beforeOpen;  // the fault is there when the library is opened
        LibraryDatabase::Failure failure;
    };
    const Case cases[] = {
        {FailingDisk::Fault::Full, false, LibraryDatabase::Failure::DiskFull},
        {FailingDisk::Fault::ReadOnly, true, LibraryDatabase::Failure::NotWritable},
        {FailingDisk::Fault::ReadOnly, false, LibraryDatabase::Failure::NotWritable},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(++n);
        disk.Set(c.beforeOpen ? c.fault : FailingDisk::Fault::None);
        openNewLibrary(dir.path() + QString("/lib%1").arg(n));
        const QString path = WriteTrack(g.LibraryFolder + "/a.mp3");
        engine.ReadTagV2(path);
        disk.Set(c.fault);
        EXPECT_LT(lib.AddTrack(library::RowFromTag(engine.Tag2Info, path), false), 0);
        EXPECT_EQ(lib.Database().LastFailure(), c.failure) << lib.Database().LastError().toStdString();
        // The user is told in the words every database box uses.
        EXPECT_EQ(lib.RowError(), LibraryDatabase::CauseText(c.failure, g.LibraryDatabasePath));
        disk.Set(FailingDisk::Fault::None);
        lib.CloseLibraryConnection();
    }
}

TEST_F(LibraryDatabaseTest, EveryColumnKeepsQuotesNulBytesAndAnyScriptWhole)
{
    openNewLibrary(dir.path() + "/lib");
    // Values that would break a statement spliced together from text.
    const QString odd =
        QStringLiteral("O'Brien \"x\" '); DROP TABLE MP3_Library; --") + QChar(0) + QStringLiteral("Ωμέγα 東京 😀");
    // Folder and file name far longer than the old widths (150 and 200): kept whole, so the
    // stored path still names the file.
    const QString folder = dir.path() + "/lib/O'Brien Ωμέγα " + QString(160, 'f');
    const QString path = WriteTrack(folder + "/" + QString(210, 'n') + "'東京.mp3");
    ASSERT_FALSE(path.isEmpty());
    auto& t = engine.Tag2Info;
    t.Artist = t.Album = t.Track = t.Title = t.Time = t.Year = t.Genre = t.VA = odd;
    ASSERT_EQ(lib.AddTrack(library::RowFromTag(t, path), false), 0);

    QList<LibraryRow> rows = storedRows(lib.Database());
    ASSERT_EQ(rows.size(), 1);
    LibraryRow expected = library::RowFromTag(t, path);
    expected.ID = 1;
    EXPECT_EQ(rows[0], expected);
    EXPECT_TRUE(QFileInfo::exists(rows[0].Path()));

    // An update stores them the same way; only the track is cut to the library's width, as a scan
    // cuts it, and an over-long year replaced.
    t.Title = odd + odd;
    ASSERT_TRUE(lib.UpdateTrack(0, library::RowFromTag(t, path)));
    rows = storedRows(lib.Database());
    expected.Title = odd + odd;
    expected.Track = library::CutToCharacters(odd, library::TrackWidth);
    expected.Year = "0000";
    EXPECT_EQ(rows[0], expected);
    EXPECT_TRUE(lib.Database().IntegrityOk());
}

TEST_F(LibraryDatabaseTest, UpdateCutsItsOwnCopyAndTheListShowsWhatWasStored)
{
    openNewLibrary(dir.path() + "/lib");
    const QString path = WriteTrack(dir.path() + "/lib/a.mp3");
    engine.ReadTagV2(path);
    const int row = lib.AddTrack(library::RowFromTag(engine.Tag2Info, path), false);
    ASSERT_GE(row, 0);

    engine.Tag2Info.Track = "10/12";
    engine.Tag2Info.Year = "1999-05";
    engine.Tag2Info.Title = "New Title";
    ASSERT_TRUE(lib.UpdateTrack(row, library::RowFromTag(engine.Tag2Info, path)));

    const QList<LibraryRow> rows = storedRows(lib.Database());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Track, "10/1");  // the number stays
    EXPECT_EQ(rows[0].Year, "0000");
    EXPECT_EQ(rows[0].Title, "New Title");
    EXPECT_EQ(lib.List().Row(row), rows[0]);
}

TEST_F(LibraryDatabaseTest, TagFieldsAreCutInCharactersToTheLibraryWidths)
{
    struct Case {
        QString tagengine::Tag2Record::*field;
        QString value;
        QString expected;
    };
    const QString emoji = QStringLiteral("😀");
    const Case cases[] = {
        {&tagengine::Tag2Record::Track, "1/12", "1/12"},
        {&tagengine::Tag2Record::Track, "10/12", "10/1"},
        {&tagengine::Tag2Record::Year, "1999-05", "1999"},
        {&tagengine::Tag2Record::Artist, QString(101, 'a'), QString(100, 'a')},
        {&tagengine::Tag2Record::Artist, QString(99, 'a') + emoji + "b", QString(99, 'a') + emoji},
        {&tagengine::Tag2Record::Title, QString(150, 'x'), QString(150, 'x')},
        {&tagengine::Tag2Record::Genre, QString(51, 'g'), QString(50, 'g')},
        {&tagengine::Tag2Record::VA, "Yes please", "Yes p"},
        {&tagengine::Tag2Record::Time, "01:02:03:04:05", "01:02:03:0"},
    };
    for (const Case& c : cases) {
        engine.Tag2Info = {};
        engine.Tag2Info.*c.field = c.value;
        engine.Tag2Info.Comment = QString(300, 'c');
        lib.ClipTagFieldsForLibrary();
        EXPECT_EQ(engine.Tag2Info.*c.field, c.expected) << c.value.toStdString();
        EXPECT_EQ(engine.Tag2Info.Comment.size(), 300);  // not a library column
    }
}

TEST_F(LibraryDatabaseTest, AFileThatIsNoLibraryIsRefusedAndLeftAsItWas)
{
    const QString garbage = dir.file("garbage.mdb");
    const QByteArray bytes = "This is not an SQLite database, just some text that a user kept here.";
    WriteAll(garbage, bytes);
    LibraryDatabase db;
    QString error;
    EXPECT_FALSE(db.Open(garbage, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(db.LastFailure(), LibraryDatabase::Failure::NotALibrary);
    EXPECT_EQ(ReadAll(garbage), bytes);
    EXPECT_FALSE(QFileInfo::exists(garbage + "-wal"));

    // An SQLite database without the library table.
    const QString other = dir.file("other.mdb");
    {
        QSqlDatabase make = QSqlDatabase::addDatabase("QSQLITE", "other");
        make.setDatabaseName(other);
        ASSERT_TRUE(make.open());
        QSqlQuery(make).exec("CREATE TABLE Other (x TEXT)");
        make.close();
    }
    QSqlDatabase::removeDatabase("other");
    EXPECT_FALSE(db.Open(other, &error));
    EXPECT_TRUE(error.contains("no library table")) << error.toStdString();

    WriteAll(dir.file("empty.mdb"), "");
    EXPECT_FALSE(db.Open(dir.file("empty.mdb"), &error));
    EXPECT_FALSE(db.Open(dir.file("missing.mdb"), &error));
    EXPECT_FALSE(QFileInfo::exists(dir.file("missing.mdb")));  // never created

    const QString copy = dir.file("copy.mdb");
    ASSERT_TRUE(LibraryDatabase::CreateFromTemplate(SONGDECK_TEMPLATE, copy, &error)) << error.toStdString();
    EXPECT_TRUE(db.Open(copy, &error)) << error.toStdString();
    EXPECT_EQ(db.ChangeStamp(), "0");
    EXPECT_FALSE(LibraryDatabase::CreateFromTemplate(dir.file("no template.mdb"), dir.file("x.mdb"), &error));
}

TEST_F(LibraryDatabaseTest, AnotherDatabasesLogBesideTheFileIsRefusedAndTheFileStaysAsItWas)
{
    enum class Log { OfAnotherLibrary, OfAnotherDatabase };
    for (const Log log : {Log::OfAnotherLibrary, Log::OfAnotherDatabase}) {
        const QString folder = dir.file(log == Log::OfAnotherLibrary ? "library" : "database");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString mine = folder + "/Songdeck.mdb";
        QString error;
        ASSERT_TRUE(LibraryDatabase::CreateFromTemplate(SONGDECK_TEMPLATE, mine, &error));
        {
            LibraryDatabase db;
            ASSERT_TRUE(db.Open(mine, &error)) << error.toStdString();
            ASSERT_TRUE(db.Insert(titled(1, "Mine")));
        }  // closed as the program closes it: everything is in the file
        const QString other = folder + "/other.mdb";
        if (log == Log::OfAnotherLibrary) {
            ASSERT_TRUE(LibraryDatabase::CreateFromTemplate(SONGDECK_TEMPLATE, other, &error));
            LibraryDatabase db;
            ASSERT_TRUE(db.Open(other, &error)) << error.toStdString();
            ASSERT_TRUE(db.Insert(titled(1, "Theirs")));
            db.KeepFilesOnClose();
        } else {
            commitOnlyToTheLog(other, {"CREATE TABLE Notes (Text TEXT)", "INSERT INTO Notes VALUES ('theirs')"});
        }
        ASSERT_TRUE(QFile::copy(other + "-wal", mine + "-wal"));
        const QByteArray file = ReadAll(mine), wal = ReadAll(mine + "-wal");

        LibraryDatabase db;
        EXPECT_FALSE(db.Open(mine, &error));
        EXPECT_EQ(db.LastFailure(), LibraryDatabase::Failure::ForeignLog);
        EXPECT_TRUE(LibraryDatabase::CauseText(db.LastFailure(), mine).contains(mine + "-wal"));
        EXPECT_EQ(ReadAll(mine), file);
        EXPECT_EQ(ReadAll(mine + "-wal"), wal);
        EXPECT_FALSE(QFileInfo::exists(mine + "-shm"));

        // Moved away, the library opens as it was saved.
        ASSERT_TRUE(QFile::remove(mine + "-wal"));
        ASSERT_TRUE(db.Open(mine, &error)) << error.toStdString();
        const QList<LibraryRow> rows = storedRows(db);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].Title, "Mine");
    }
}

TEST_F(LibraryDatabaseTest, ALogOfTheLibrarysOwnCommitsIsRead)
{
    const QString mine = dir.file("Songdeck.mdb");
    QString error;
    ASSERT_TRUE(LibraryDatabase::CreateFromTemplate(SONGDECK_TEMPLATE, mine, &error));
    {
        LibraryDatabase db;
        ASSERT_TRUE(db.Open(mine, &error));
        ASSERT_TRUE(db.Insert(titled(1, "Saved")));
    }
    {
        LibraryDatabase db;  // a run killed with a commit in the -wal only
        ASSERT_TRUE(db.Open(mine, &error));
        ASSERT_TRUE(db.Insert(titled(2, "Committed")));
        db.KeepFilesOnClose();
    }
    ASSERT_TRUE(QFileInfo::exists(mine + "-wal"));
    const QByteArray file = ReadAll(mine), wal = ReadAll(mine + "-wal");
    LibraryDatabase db;
    ASSERT_TRUE(db.Open(mine, &error)) << error.toStdString();
    EXPECT_TRUE(db.FoundUnclosed());
    EXPECT_EQ(storedRows(db).size(), 2);
    // Reading every row writes nothing: only the explicit start of writing (the load's, once its
    // rows were read whole) does.
    db.Close();
    EXPECT_EQ(ReadAll(mine), file);
    EXPECT_EQ(ReadAll(mine + "-wal"), wal);
    ASSERT_TRUE(db.Open(mine, &error)) << error.toStdString();
    ASSERT_TRUE(db.StartWriting());
    db.Close();
    EXPECT_FALSE(QFileInfo::exists(mine + "-wal"));  // its commits went into the file

    // A run whose log began before the file took the log's new token (killed at that moment, or
    // another reader kept the file from taking it): its commits are read too.
    commitOnlyToTheLog(mine, {"UPDATE LibraryState SET TokenBeforeLog = LogToken, LogToken = 'begun', "
                              "CommitsAtLogStart = Commits",
                              "UPDATE MP3_Library SET strTitle = 'After the token' WHERE ID = 2"});
    ASSERT_TRUE(db.Open(mine, &error)) << error.toStdString();
    EXPECT_EQ(storedRows(db).value(1).Title, "After the token");
}

TEST_F(LibraryDatabaseTest, ADatabaseThatCannotBeWrittenIsOnlyReadNamesWhatIsReadOnlyAndWritesOnceItCan)
{
    using Part = LibraryDatabase::ReadOnlyPart;
    struct Case {
        const char* name;
        Part part;
        bool opens;                // for reading: SQLite cannot read a file in write-ahead mode without its -wal
        bool refusedFirst = true;  // a write is refused before the part is made writable
    };
    const Case cases[] = {
        {"the database file", Part::File, true},
        {"the database file, made writable before any write", Part::File, true, false},
        {"the -shm a reader of the read-only file left", Part::Index, true},
        {"the -shm, made writable before any write", Part::Index, true, false},
        {"the folder", Part::Folder, false},
    };
    // The libraries belong to an ordinary user: root writes every file whatever its mode.
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.file(c.name), path = folder + "/Songdeck.mdb";
        ASSERT_TRUE(QDir().mkpath(folder));
        storeTitled(path, 3, "Title ");
        ASSERT_EQ(QProcess::execute("chown", {"-R", "65534:65534", folder}), 0);
        const auto mode = [](const QString& name, mode_t bits) { ::chmod(QFile::encodeName(name).constData(), bits); };
        const int code = AsOtherUser([&] {
            mode(c.part == Part::Folder ? folder : path, c.part == Part::Folder ? 0555 : 0444);
            if (c.part == Part::Index) {
                // As SQLite leaves it after reading a read-only file: it takes the file's mode.
                sqlite3* reader = nullptr;
                sqlite3_open_v2(QFile::encodeName(path).constData(), &reader, SQLITE_OPEN_READONLY, nullptr);
                sqlite3_exec(reader, "SELECT COUNT(*) FROM MP3_Library", nullptr, nullptr, nullptr);
                sqlite3_close(reader);
                mode(path, 0644);
                if (!QFileInfo::exists(path + "-shm"))
                    return 9;
            }
            const QStringList entries = FolderEntries(folder);
            const QString cause = LibraryDatabase::CauseText(LibraryDatabase::Failure::NotWritable, path, c.part);
            LibraryDatabase db;
            if (!c.opens) {
                if (db.Open(path) || db.LastFailure() != LibraryDatabase::Failure::NotWritable
                    || db.ReadOnly() != c.part
                    || LibraryDatabase::CauseText(db.LastFailure(), path, db.ReadOnly()) != cause)
                    return 10;
            } else {
                if (!db.Open(path) || storedRows(db).size() != 3)
                    return 11;
                // It is only read: nothing is tried, and the user is told what is read-only.
                if (db.StartWriting() || db.Update(titled(1, "Written")) || db.ReadOnly() != c.part
                    || db.FailureCause() != cause)
                    return 12;
            }
            db.Close();
            if (FolderEntries(folder) != entries)
                return 13;  // nothing made beside it stays
            // Made writable while it is open, it writes without being opened again.
            if (c.opens && (!db.Open(path) || (c.refusedFirst && db.Update(titled(1, "Written")))))
                return 14;
            for (const QString& name : {path, path + "-wal", path + "-shm"})
                mode(name, 0644);
            mode(folder, 0755);
            if (!c.opens && !db.Open(path))
                return 15;
            if (!db.Update(titled(1, "Written")) || !db.StartWriting())
                return 16;
            db.Close();
            if (!db.Open(path) || storedRows(db).value(0).Title != "Written")
                return 17;
            db.Close();
            return FolderEntries(folder) == QStringList{"Songdeck.mdb"} ? 0 : 18;
        });
        EXPECT_EQ(code, 0);
    }
}

TEST_F(LibraryDatabaseTest, AnOpenThatOnlyReadLeavesWhatLiesBesideANameItsFileNoLongerHas)
{
    // An open that wrote nothing removes at its close what SQLite made beside the file while it
    // read. Its folder removed and made again meanwhile (a restore), what lies beside the name is
    // another file's.
    const QString folder = dir.file("Music"), path = folder + "/Songdeck.mdb";
    ASSERT_TRUE(QDir().mkpath(folder));
    storeTitled(path, 3, "Title ");
    LibraryDatabase db;
    ASSERT_TRUE(db.Open(path));
    ASSERT_EQ(storedRows(db).size(), 3);
    ASSERT_EQ(FolderEntries(folder),
              QStringList({".Songdeck.mdb-open", "Songdeck.mdb", "Songdeck.mdb-shm", "Songdeck.mdb-wal"}));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(folder));
    storeTitled(path, 2, "Restored ");
    WriteAll(path + "-wal", "");
    WriteAll(path + "-shm", "the index of another program's open");
    db.Close();
    EXPECT_EQ(FolderEntries(folder), QStringList({"Songdeck.mdb", "Songdeck.mdb-shm", "Songdeck.mdb-wal"}));
    EXPECT_EQ(ReadAll(path + "-shm"), "the index of another program's open");
}

TEST_F(LibraryDatabaseTest, AFolderOfTheDatabasesNameIsSaidToBeAFolder)
{
    const QString folder = dir.file("Songdeck.mdb");
    ASSERT_TRUE(QDir().mkpath(folder));
    LibraryDatabase db;
    QString error;
    EXPECT_FALSE(db.Open(folder, &error));
    EXPECT_EQ(db.LastFailure(), LibraryDatabase::Failure::Folder);
    EXPECT_EQ(LibraryDatabase::CauseText(db.LastFailure(), folder), folder + " is a folder, not a library database.");
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(LibraryDatabaseTest, ALookAtAFileAloneTakesNothingButARegularFileAndNeverWaits)
{
    const Fifo pipe(dir.file("pipe.mdb"));
    for (const QString& path : {pipe.path(), dir.path(), QStringLiteral("/dev/null")}) {
        const library::FileAlone file(path);
        EXPECT_EQ(file.Handle(), nullptr) << path.toStdString();
    }
    EXPECT_FALSE(pipe.Tripped());
}

TEST_F(LibraryDatabaseTest, ACommitOfNotesAloneCarriesItsLibrarysIdentity)
{
    // Two libraries alike but for their identities, each with a note table, closed.
    const auto make = [&](const QString& name) {
        const QString path = dir.file(name + "/Songdeck.mdb");
        EXPECT_TRUE(QDir().mkpath(dir.file(name)));
        QString error;
        EXPECT_TRUE(LibraryDatabase::CreateFromTemplate(SONGDECK_TEMPLATE, path, &error));
        LibraryDatabase db;
        EXPECT_TRUE(db.Open(path, &error)) << error.toStdString();
        EXPECT_TRUE(db.Insert(titled(1, name)));
        QVector<qint64> notes;
        EXPECT_TRUE(db.NoteMoves({moveOf(1, dir.file(name + "/a.mp3"), dir.file(name + "/b.mp3"))}, &notes));
        db.EndMove(notes.value(0));
        return path;
    };
    const QString mine = make("mine"), theirs = make("theirs");
    for (int open = 0; open < 2; ++open) {
        // The second open finds nothing to write of its own: its run's log holds the notes alone.
        LibraryDatabase db;
        ASSERT_TRUE(db.Open(theirs));
        if (open == 1) {
            ASSERT_TRUE(db.NoteMoves({moveOf(1, dir.file("theirs/b.mp3"), dir.file("theirs/c.mp3"))}, nullptr));
            db.KeepFilesOnClose();  // their run killed after it
        }
    }
    ASSERT_TRUE(QFile::copy(theirs + "-wal", mine + "-wal"));
    const QByteArray file = ReadAll(mine), wal = ReadAll(mine + "-wal");

    LibraryDatabase db;
    QString error;
    EXPECT_FALSE(db.Open(mine, &error));
    EXPECT_EQ(db.LastFailure(), LibraryDatabase::Failure::ForeignLog) << error.toStdString();
    EXPECT_EQ(ReadAll(mine), file);
    EXPECT_EQ(ReadAll(mine + "-wal"), wal);
    EXPECT_FALSE(QFileInfo::exists(mine + "-shm"));
}

TEST_F(LibraryDatabaseTest, AnOlderCopyOfTheFileBesideItsLogIsRefusedAndTheLogOpensWithItsOwnFile)
{
    const QString path = dir.file("Songdeck.mdb");
    QString error;
    ASSERT_TRUE(LibraryDatabase::CreateFromTemplate(SONGDECK_TEMPLATE, path, &error));
    qint64 next = 1;
    const auto add = [&](LibraryDatabase& db, int count) {
        for (int i = 0; i < count; ++i, ++next)  // each a commit of its own
            ASSERT_TRUE(db.Insert(titled(next, QString("A title long enough to fill pages %1").arg(next))));
    };
    {
        LibraryDatabase db;
        ASSERT_TRUE(db.Open(path, &error));
        add(db, 100);
    }
    const QByteArray earlierRun = ReadAll(path);  // a backup
    QByteArray runStart, atKill, wal;
    {
        LibraryDatabase db;
        ASSERT_TRUE(db.Open(path, &error));
        runStart = ReadAll(path);
        // Long enough for the log to be copied into the file on the way and begin anew.
        add(db, 1500);
        ASSERT_TRUE(db.Delete(7));
        ASSERT_NE(ReadAll(path), runStart);
        // What the disk holds when the run is killed now.
        atKill = ReadAll(path);
        wal = ReadAll(path + "-wal");
        db.KeepFilesOnClose();
    }

    struct Case {
        const char* name;
        QByteArray file;
        bool opens;
    };
    const Case cases[] = {
        {"the file the run left", atKill, true},
        {"the file as the run began", runStart, false},
        {"the file of an earlier run", earlierRun, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryDatabase::RemoveFiles(path);
        WriteAll(path, c.file);
        WriteAll(path + "-wal", wal);
        LibraryDatabase db;
        if (c.opens) {
            ASSERT_TRUE(db.Open(path, &error)) << error.toStdString();
            EXPECT_TRUE(db.FoundUnclosed());
            EXPECT_EQ(db.RowCount(), 1599);
            EXPECT_TRUE(db.IntegrityOk());
            continue;
        }
        EXPECT_FALSE(db.Open(path, &error));
        EXPECT_EQ(db.LastFailure(), LibraryDatabase::Failure::LogOfOtherState) << error.toStdString();
        EXPECT_TRUE(LibraryDatabase::CauseText(db.LastFailure(), path).contains(path + "-wal"));
        EXPECT_EQ(ReadAll(path), c.file);
        EXPECT_EQ(ReadAll(path + "-wal"), wal);
        EXPECT_FALSE(QFileInfo::exists(path + "-shm"));
    }
}

TEST_F(LibraryDatabaseTest, TheLogOfACopyOfTheLibraryBesideTheOriginalIsRefused)
{
    // A copy made with cp -a and worked in as the original was: their logs share the original's
    // count of commits, so the count cannot tell them apart.
    const auto retitle = [](const QString& path, qint64 from, qint64 to, const QString& title, bool killed) {
        LibraryDatabase db;
        QString error;
        ASSERT_TRUE(db.Open(path, &error)) << error.toStdString();
        for (qint64 id = from; id <= to; ++id)
            ASSERT_TRUE(db.Update(titled(id, title)));
        if (killed)
            db.KeepFilesOnClose();
    };
    enum class Original { Closed, Killed, NotOpened };
    for (const Original since : {Original::Closed, Original::Killed, Original::NotOpened}) {
        const char* name = since == Original::Closed   ? "Closed"
                           : since == Original::Killed ? "Killed"
                                                       : "Not opened since the copy";
        SCOPED_TRACE(name);
        const bool killed = since == Original::Killed;
        const QString music = dir.file(name), copy = music + " copy";
        const QString original = music + "/Songdeck.mdb", copied = copy + "/Songdeck.mdb";
        ASSERT_TRUE(QDir().mkpath(music));
        storeTitled(original, 40, "Title ");
        ASSERT_EQ(QProcess::execute("cp", {"-a", music, copy}), 0);
        // An original not opened since holds the very file the copy began from: only the token
        // the copy's file took of its own before its log began tells the copy's log from its own.
        if (since != Original::NotOpened)
            retitle(original, 1, 3, "Renamed in the original", killed);
        retitle(copied, 10, 14, "Renamed in the copy", true);  // its run still open
        // A file synchronising tool puts the copy's -wal and -shm beside the original.
        for (const char* suffix : {"-wal", "-shm"}) {
            QFile::remove(original + suffix);
            ASSERT_TRUE(QFile::copy(copied + suffix, original + suffix));
        }
        expectRefusedAsItWas(original, LibraryDatabase::Failure::LogOfOtherState);

        // Moved away, the original opens as its file holds it; the copy opens with its own log.
        ASSERT_TRUE(QFile::remove(original + "-wal"));
        LibraryDatabase db;
        QString error;
        ASSERT_TRUE(db.Open(original, &error)) << error.toStdString();
        const QList<LibraryRow> rows = storedRows(db);
        ASSERT_EQ(rows.size(), 40);
        EXPECT_EQ(rows[0].Title, since == Original::Closed ? "Renamed in the original" : "Title 1");
        EXPECT_EQ(rows[9].Title, "Title 10");
        ASSERT_TRUE(db.Open(copied, &error)) << error.toStdString();
        EXPECT_TRUE(db.FoundUnclosed());
        const QList<LibraryRow> copyRows = storedRows(db);
        EXPECT_EQ(copyRows.value(9).Title, "Renamed in the copy");
        EXPECT_EQ(copyRows.value(0).Title, "Title 1");
    }
}

TEST_F(LibraryDatabaseTest, ALogOfALibraryWithoutTokensIsHeldAgainstTheFileByItsCommitCounts)
{
    // A library as the program left it before its logs carried tokens: only the counts of commits
    // tell an older file from the one the log was written over.
    const QString path = dir.file("Songdeck.mdb");
    storeTitled(path, 100, "Title ", true);
    runStatements(
        path, {"ALTER TABLE LibraryState DROP COLUMN LogToken", "ALTER TABLE LibraryState DROP COLUMN TokenBeforeLog"},
        false);
    // An older file of the same shape: it differs from the later one in one title.
    const QByteArray older = ReadAll(path);
    // That program's runs: each noted the count its log began from; one closed, one was killed.
    runStatements(path,
                  {"UPDATE LibraryState SET CommitsAtLogStart = Commits",
                   "UPDATE MP3_Library SET strTitle = 'Title 00X' WHERE ID = 5"},
                  false);
    commitOnlyToTheLog(path, {"UPDATE LibraryState SET CommitsAtLogStart = Commits",
                              "UPDATE MP3_Library SET strTitle = 'Title 0YY' WHERE ID = 90"});
    const QByteArray left = ReadAll(path), wal = ReadAll(path + "-wal");
    ASSERT_NE(older, left);

    for (const bool putBack : {true, false}) {
        SCOPED_TRACE(putBack ? "the older file" : "the file the run left");
        LibraryDatabase::RemoveFiles(path);
        WriteAll(path, putBack ? older : left);
        WriteAll(path + "-wal", wal);
        if (putBack) {
            expectRefusedAsItWas(path, LibraryDatabase::Failure::LogOfOtherState);
            continue;
        }
        LibraryDatabase db;
        QString error;
        ASSERT_TRUE(db.Open(path, &error)) << error.toStdString();
        const QList<LibraryRow> rows = storedRows(db);
        ASSERT_EQ(rows.size(), 100);
        EXPECT_EQ(rows[4].Title, "Title 00X");
        EXPECT_EQ(rows[89].Title, "Title 0YY");
        EXPECT_TRUE(db.IntegrityOk());
    }
}
