// A move noted in the database before its file moved: the next open looks where the file is
// and puts the rows right, however far the move got when the program was killed.
#include "LibraryFixture.h"

#include "platform/FileMoves.h"
#include "platform/Helpers.h"
#include "platform/ProgramLog.h"
#include "platform/TemporaryFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace songdeck;
using namespace songdeck::test;
using library::LibraryDatabase;
using library::LibraryRow;

namespace {

class PendingMovesTest : public LibraryFixture {
protected:
    // A fresh library at dir/name.
    void startOver(const QString& name)
    {
        lib.List().Clear();
        root = dir.path() + "/" + name;
        openNewLibrary(root);
    }
    // A fresh library named after a case, holding in/a.mp3; that track's ID.
    qint64 startWithOneTrack(const char* name)
    {
        startOver(QString(name).replace(' ', '-'));
        return add("in/a.mp3", "A");
    }
    qint64 add(const QString& relative, const QString& title)
    {
        const QString path = root + "/" + relative;
        TrackSpec s;
        s.title = title;
        WriteTrack(path, s);
        engine.ReadTagV2(path);
        const int at = lib.AddTrack(library::RowFromTag(engine.Tag2Info, path), false);
        EXPECT_GE(at, 0);
        return at >= 0 ? lib.List().Row(at).ID : 0;
    }
    // The note and the rows' new values, as a move writes them before its file moves.
    void note(qint64 id, const QString& from, const QString& to, const QString& via, const QVector<LibraryRow>& rows)
    {
        const library::FileFacts what = library::StatFile(from);
        ASSERT_TRUE(what.Exists) << from.toStdString();
        qint64 number = 0;
        ASSERT_TRUE(lib.Database().BeginMove(
            {id, from, to, via, what.Device, what.Inode, id != 0 ? what.FileLength.toLongLong() : -1, what.ModifiedNs},
            rows, &number));
    }
    // A note as a hostile database may hold it: any paths, and the device and inode of what.
    void noteAsIs(qint64 id, const QString& from, const QString& to, const QString& via, const QString& what)
    {
        const library::FileFacts facts = library::StatFile(what);
        ASSERT_TRUE(facts.Exists) << what.toStdString();
        qint64 number = 0;
        ASSERT_TRUE(lib.Database().BeginMove({id, from, to, via, facts.Device, facts.Inode}, {}, &number));
    }
    // The notes get the device and inode of the file at path, as a file system that hands a
    // freed inode to the next new file (ext4) gives another file the noted one's.
    void giveNotesTheInodeOf(const QString& path)
    {
        const library::FileFacts file = library::StatFile(path);
        ASSERT_TRUE(file.Exists) << path.toStdString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "inodes");
            db.setDatabaseName(g.LibraryDatabasePath);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.prepare("UPDATE PendingMoves SET Device = ?, Inode = ?"));
            q.addBindValue(qint64(file.Device));
            q.addBindValue(qint64(file.Inode));
            ASSERT_TRUE(q.exec());
        }
        QSqlDatabase::removeDatabase("inodes");
    }
    // A copy made whole under its temporary name beside `to` and noted with its row, as an
    // import does before the copy takes its place; the row's ID.
    qint64 noteCopy(const QString& to, const QString& title, QString& whole)
    {
        TrackSpec s;
        s.title = title;
        whole = platform::ReserveTemporaryBeside(to);
        WriteAll(whole, TrackBytes(s));
        const library::FileFacts file = library::StatFile(whole);
        engine.ReadTagV2(whole);
        LibraryRow row = library::RowFromTag(engine.Tag2Info, to, file);
        row.ID = lib.GetNextID();
        qint64 number = 0;
        EXPECT_TRUE(lib.Database().BeginCopy(
            {row.ID, QString(), to, whole, file.Device, file.Inode, file.FileLength.toLongLong(), file.ModifiedNs}, row,
            &number));
        return row.ID;
    }
    LibraryRow movedRow(qint64 id, const QString& to)
    {
        LibraryRow row = lib.List().Row(lib.List().FindID(id));
        row.Folder = GetFolderPart(to);
        row.FileName = GetFileNamePart(to);
        return row;
    }
    // Opens the library again as the next start does.
    void reopen()
    {
        lib.CloseLibraryConnection();
        lib.List().Clear();
        ASSERT_TRUE(lib.OpenLibraryConnection());
        lib.LoadLibraryRows();
    }
    QString pathOf(qint64 id)
    {
        const int at = lib.List().FindID(id);
        return at >= 0 ? lib.List().Row(at).Path() : QString();
    }
    qint64 notesLeft()
    {
        qint64 n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "notes");
            db.setDatabaseName(g.LibraryDatabasePath);
            if (db.open()) {
                QSqlQuery q(db);
                n = q.exec("SELECT COUNT(*) FROM PendingMoves") && q.next() ? q.value(0).toLongLong() : -1;
            }
        }
        QSqlDatabase::removeDatabase("notes");
        return n;
    }

    QString root;
};

bool renamed(const QString& from, const QString& to)
{
    return ::rename(qPrintable(from), qPrintable(to)) == 0;
}

TEST_F(PendingMovesTest, TheNextOpenPutsAFilesRowWhereTheFileIs)
{
    enum class Killed {
        BeforeTheMove,
        AfterTheMove,
        OnTheScratchName,
        AfterReplacingAnother,
        BeforeReplacingAnother,
        // Then the user deleted the track and copied another one in under its new name, which
        // took the freed inode: the row stays the deleted track's, naming its old name.
        BeforeTheMoveThenReplacedByHand,
    };
    // What the file copied in by hand shares with the noted one besides its inode: either tells
    // it apart still.
    enum class Shares { Inode, Length, Time };
    struct Case {
        const char* name;
        Killed when;
        bool rowWritten;    // the row's new values went with the note; else they were left for a
                            // later commit (a move noted ahead of a job's block)
        bool rowAtNewPath;  // else at the old one
        // Another program's Refresh met the moved file before the note: the row went as that
        // of a missing file, and the file came in again under a new ID where it was met (or
        // kept the row of the file it replaced).
        bool refreshedBetween = false;
        Shares shares = Shares::Inode;
    };
    const Case cases[] = {
        {"before", Killed::BeforeTheMove, true, false},
        {"after", Killed::AfterTheMove, true, true},
        {"scratch", Killed::OnTheScratchName, true, false},
        {"replaced", Killed::AfterReplacingAnother, true, true},
        {"notreplaced", Killed::BeforeReplacingAnother, true, false},
        {"ahead before", Killed::BeforeTheMove, false, false},
        {"ahead after", Killed::AfterTheMove, false, true},
        {"ahead replaced", Killed::AfterReplacingAnother, false, true},
        {"scratch refreshed", Killed::OnTheScratchName, true, false, true},
        {"ahead after refreshed", Killed::AfterTheMove, false, true, true},
        {"ahead replaced refreshed", Killed::AfterReplacingAnother, false, true, true},
        {"by hand", Killed::BeforeTheMoveThenReplacedByHand, true, false},
        {"ahead by hand", Killed::BeforeTheMoveThenReplacedByHand, false, false},
        {"by hand, the same length", Killed::BeforeTheMoveThenReplacedByHand, true, false, false, Shares::Length},
        {"by hand, the same time", Killed::BeforeTheMoveThenReplacedByHand, true, false, false, Shares::Time},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = startWithOneTrack(c.name);
        const QString from = root + "/in/a.mp3";
        const QString to = root + "/in/Artist - A.mp3";
        const bool replacing = c.when == Killed::AfterReplacingAnother || c.when == Killed::BeforeReplacingAnother;
        const qint64 other = replacing ? add("in/Artist - A.mp3", "Other") : 0;
        const QString via = c.when == Killed::OnTheScratchName ? root + "/in/zelwk/Temp.mp3" : QString();
        note(id, from, to, via, c.rowWritten ? QVector<LibraryRow>{movedRow(id, to)} : QVector<LibraryRow>{});

        switch (c.when) {
        case Killed::BeforeTheMove:
        case Killed::BeforeReplacingAnother:
            break;
        case Killed::AfterTheMove:
        case Killed::AfterReplacingAnother:
            ASSERT_TRUE(renamed(from, to));
            break;
        case Killed::OnTheScratchName:
            ASSERT_TRUE(QDir().mkdir(root + "/in/zelwk"));
            ASSERT_TRUE(renamed(from, via));
            break;
        case Killed::BeforeTheMoveThenReplacedByHand: {
            struct stat noted {};
            ASSERT_EQ(::stat(QFile::encodeName(from).constData(), &noted), 0);
            if (c.shares == Shares::Length) {  // the same song copied back, a moment later
                ASSERT_TRUE(renamed(from, to + ".copy"));
                ASSERT_TRUE(QFile::copy(to + ".copy", to));
                ASSERT_TRUE(QFile::remove(to + ".copy"));
            } else {
                ASSERT_TRUE(QFile::remove(from));
                TrackSpec another;
                another.title = "Another track altogether";
                WriteTrack(to, another);
            }
            struct stat copied {};
            ASSERT_EQ(::stat(QFile::encodeName(to).constData(), &copied), 0);
            ASSERT_EQ(copied.st_size == noted.st_size, c.shares == Shares::Length);
            if (c.shares == Shares::Time) {
                const struct timespec times[2] = {noted.st_atim, noted.st_mtim};
                ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(to).constData(), times, 0), 0);
            } else {
                ASSERT_NE(copied.st_mtim.tv_sec * 1000000000LL + copied.st_mtim.tv_nsec,
                          noted.st_mtim.tv_sec * 1000000000LL + noted.st_mtim.tv_nsec);
            }
            giveNotesTheInodeOf(to);
            break;
        }
        }
        const bool byHand = c.when == Killed::BeforeTheMoveThenReplacedByHand;
        qint64 entered = 0;        // the row the refresh gave the moved file
        if (c.refreshedBetween) {  // (added first, so that it has an ID of its own)
            entered = other;
            if (!replacing) {
                const QString met = via.isEmpty() ? to : via;
                engine.ReadTagV2(met);
                const int at = lib.AddTrack(library::RowFromTag(engine.Tag2Info, met), false);
                ASSERT_GE(at, 0);
                entered = lib.List().Row(at).ID;
            }
            ASSERT_TRUE(lib.RemoveTrack(lib.List().FindID(id)));
        }
        reopen();

        if (c.refreshedBetween) {  // that row is the file's one row
            EXPECT_EQ(pathOf(id), QString());
            EXPECT_EQ(pathOf(entered), c.rowAtNewPath ? to : from);
        } else {
            EXPECT_EQ(pathOf(id), c.rowAtNewPath ? to : from);
            EXPECT_EQ(QFile::exists(pathOf(id)), !byHand);
        }
        if (replacing && !c.refreshedBetween) {  // the row of a replaced file leaves; one that was not replaced stays
            EXPECT_EQ(pathOf(other), c.when == Killed::AfterReplacingAnother ? QString() : to);
        }
        // Refresh takes out the deleted track's row as that of any missing file, and enters the
        // other file as a new track.
        EXPECT_EQ(storedPaths(), byHand ? QStringList{from} : Mp3FilesBelow(root));
        EXPECT_FALSE(QFileInfo::exists(root + "/in/zelwk"));
        EXPECT_EQ(lib.List().Count(), lib.Database().RowCount());
        EXPECT_EQ(notesLeft(), 0);
    }
}

TEST_F(PendingMovesTest, AfterProgramsBesideEachOtherTheNextOpenLeavesOneRowPerFile)
{
    // Two programs had the library open together and each entered one file (each refreshed once
    // it came in, at one moment): the next open alone keeps the row that describes the file as it
    // is (its time and length), the older of two that do. Rows of paths alike but for letter case
    // (two files here), or of two names of one file (a hard link), name other paths and stay.
    for (const bool olderDescribesIt : {true, false}) {
        SCOPED_TRACE(olderDescribesIt ? "older row current" : "older row stale");
        startOver(olderDescribesIt ? "beside" : "beside-stale");
        const qint64 older = add("in/a.mp3", "A");
        add("in/b.mp3", "B");
        add("in/A.mp3", "A in capitals");
        ASSERT_EQ(::link(QFile::encodeName(root + "/in/b.mp3").constData(),
                         QFile::encodeName(root + "/in/b linked.mp3").constData()),
                  0);
        engine.ReadTagV2(root + "/in/b linked.mp3");
        ASSERT_GE(lib.AddTrack(library::RowFromTag(engine.Tag2Info, root + "/in/b linked.mp3"), false), 0);
        // The other program opens the library while this one has it open.
        ASSERT_EQ(QProcess::execute(SONGDECK_OPEN_CHILD, {root, "go"}), 0);
        LibraryRow row = lib.List().Row(lib.List().FindID(older));
        const int at = lib.AddTrack(row, false);
        ASSERT_GE(at, 0);
        const qint64 newer = lib.List().Row(at).ID;
        if (!olderDescribesIt) {
            row.LastChanged = "2001-02-03T04:05:06Z";
            ASSERT_TRUE(lib.Database().Update(row));
        }
        reopen();

        EXPECT_EQ(storedPaths(), Mp3FilesBelow(root));
        EXPECT_EQ(pathOf(olderDescribesIt ? older : newer), root + "/in/a.mp3");
    }
}

TEST_F(PendingMovesTest, ErasedFilesWhoseRowsACommitLostLoseThemAtTheNextOpen)
{
    // The files went, then the commit that was to take their rows failed (a full disk) and the
    // disk had room again before the batch ended: the notes stay for the next open. An open that
    // cannot look at the files (the user may not read their folder) cannot tell them gone: the
    // rows stay and so do the notes, until an open that can. So does the note of a moved file.
    for (const bool shutAtFirst : {false, true}) {
        SCOPED_TRACE(shutAtFirst ? "folder shut at the first open" : "folder readable");
        startOver(shutAtFirst ? "lost-shut" : "lost");
        const qint64 a = add("in/a.mp3", "A"), b = add("in/b.mp3", "B"), c = add("in/c.mp3", "C");
        const qint64 d = add("in/d.mp3", "D");
        const QString kept = pathOf(a), from = pathOf(d), to = root + "/in/moved.mp3";
        {
            library::TrackLibrary::WriteBatch batch(lib);
            ASSERT_TRUE(lib.ExpectErasures({0, 1, 2}));
            for (const qint64 id : {c, b}) {
                const QString path = pathOf(id);
                ASSERT_TRUE(lib.EraseTrack(lib.List().FindID(id), [&] { return QFile::remove(path); }));
            }
            disk.Set(FailingDisk::Fault::Full);
            EXPECT_FALSE(lib.Database().CommitNow());
            disk.Set(FailingDisk::Fault::None);
        }
        EXPECT_EQ(storedPaths().size(), 4);  // their rows came back with the failed commit
        // Killed once the file moved, its row not yet written.
        note(d, from, to, QString(), {});
        ASSERT_TRUE(renamed(from, to));
        const QStringList before = storedPaths();

        if (shutAtFirst) {
            const QString in = root + "/in";
            ::chmod(QFile::encodeName(in).constData(), 0);
            int code = -1;
            // Every row and every note kept by the open there.
            AsLibraryUser([&] { return storedPaths() != before ? 11 : int(notesLeft()); }, code);
            ::chmod(QFile::encodeName(in).constData(), 0755);
            EXPECT_EQ(code, 3);
        }
        reopen();
        EXPECT_EQ(storedPaths(), QStringList({kept, to}));
        EXPECT_EQ(notesLeft(), 0);
    }
}

TEST_F(PendingMovesTest, TheNextOpenPutsTheRowsOfAFolderWhereTheFolderIs)
{
    for (const bool folderMoved : {false, true}) {
        SCOPED_TRACE(folderMoved ? "moved" : "not moved");
        startOver(folderMoved ? "moved" : "stayed");
        const qint64 one = add("A/album/1.mp3", "One");
        const qint64 two = add("A/album/sub/2.mp3", "Two");
        const qint64 elsewhere = add("A/albums/3.mp3", "Three");  // a name that merely begins alike
        const QString from = root + "/A/album", to = root + "/A/Album";
        note(0, from, to, QString(), {movedRow(one, to + "/1.mp3"), movedRow(two, to + "/sub/2.mp3")});
        if (folderMoved) {
            ASSERT_TRUE(renamed(from, to));
        }
        reopen();

        const QString base = folderMoved ? to : from;
        EXPECT_EQ(pathOf(one), base + "/1.mp3");
        EXPECT_EQ(pathOf(two), base + "/sub/2.mp3");
        EXPECT_EQ(pathOf(elsewhere), root + "/A/albums/3.mp3");
        EXPECT_EQ(notesLeft(), 0);
    }
}

TEST_F(PendingMovesTest, AMoveOntoAnotherFileSystemIsSettledByItsWholeCopy)
{
    // Such a move copies the file to a hidden name beside the new one, renames the copy into
    // place once it is whole, then removes the old file. The copy here stands on the same file
    // system: what the next open goes by is the same (another inode, the same length and time,
    // the time to the grain of a file system that keeps it to two seconds). The row describes the
    // file where it names it.
    enum class Killed { WhileCopying, CopyInPlace, CopyInPlaceASecondOff, OldFileRemoved, OtherFileAtNewName };
    struct Case {
        const char* name;
        Killed when;
        bool rowWritten;
        bool arrived;  // the row names the new path and only the copy is left; else the old
    };
    const Case cases[] = {
        {"copying", Killed::WhileCopying, true, false},
        {"copied", Killed::CopyInPlace, true, true},
        {"ahead copied", Killed::CopyInPlace, false, true},
        {"removed", Killed::OldFileRemoved, true, true},
        {"copied, its time kept to the second after", Killed::CopyInPlaceASecondOff, true, true},
        {"ahead removed", Killed::OldFileRemoved, false, true},
        {"other", Killed::OtherFileAtNewName, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = startWithOneTrack(c.name);
        const QString from = root + "/in/a.mp3";
        const QString to = root + "/far/Artist - A.mp3";
        ASSERT_TRUE(QDir().mkpath(root + "/far"));
        const QByteArray bytes = ReadAll(from);
        note(id, from, to, QString(), c.rowWritten ? QVector<LibraryRow>{movedRow(id, to)} : QVector<LibraryRow>{});
        switch (c.when) {
        case Killed::WhileCopying:
            WriteAll(root + "/far/.Artist - A.mp3.songdeck-abc123", bytes.left(bytes.size() / 2));
            break;
        case Killed::CopyInPlace:
        case Killed::CopyInPlaceASecondOff:
        case Killed::OldFileRemoved:
            ASSERT_EQ(platform::CopyTrackFile(from, to, platform::Overwrite::No), platform::FileMove::Done);
            if (c.when == Killed::OldFileRemoved) {
                ASSERT_TRUE(QFile::remove(from));
            }
            if (c.when == Killed::CopyInPlaceASecondOff) {
                QFile f(to);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(
                    f.setFileTime(QFileInfo(from).lastModified().addSecs(1), QFileDevice::FileModificationTime));
            }
            break;
        case Killed::OtherFileAtNewName: {
            // Another file of the same length and time is no copy of this one.
            QByteArray other = bytes;
            other[other.size() - 1] = char(other.back() ^ 0x5a);
            WriteAll(to, other);
            QFile f(to);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QFileInfo(from).lastModified(), QFileDevice::FileModificationTime));
            break;
        }
        }
        reopen();

        EXPECT_EQ(pathOf(id), c.arrived ? to : from);
        EXPECT_EQ(ReadAll(pathOf(id)), bytes);
        if (c.arrived) {
            EXPECT_FALSE(QFileInfo::exists(from));
        }
        ASSERT_EQ(lib.List().Count(), 1);
        EXPECT_EQ(lib.List().Row(0).LastChanged, library::StatFile(pathOf(id)).LastChanged);
        EXPECT_EQ(notesLeft(), 0);
    }
}

TEST_F(PendingMovesTest, TheNextOpenKeepsACopysRowWhereTheCopyTookItsPlaceAndTouchesNoOtherFile)
{
    // An import's copy, noted with its row once whole beside its place: the next open keeps the
    // row where the noted copy arrived and takes it out where it did not, with the copy left
    // under its temporary name. Another file is never taken for the copy, nor removed.
    enum class Killed {
        BeforeItsPlace,         // whole under its temporary name
        InItsPlace,             //
        OverATrack,             // it replaced a library track after Yes
        BeforeReplacingATrack,  // the track it was to replace still there
        ThenAnotherFileCameIn,  // nothing arrived, and the user put a file of their own there
        ScratchNamingATrack,    // a note from anyone's drive whose temporary name is a track's
    };
    const struct {
        const char* name;
        Killed when;
        bool rowStays;  // the copy's row, naming the place
    } cases[] = {
        {"before its place", Killed::BeforeItsPlace, false},
        {"in its place", Killed::InItsPlace, true},
        {"over a track", Killed::OverATrack, true},
        {"before replacing a track", Killed::BeforeReplacingATrack, false},
        {"then another file", Killed::ThenAnotherFileCameIn, true},
        {"scratch naming a track", Killed::ScratchNamingATrack, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 own = startWithOneTrack(c.name);
        const QString track = pathOf(own), to = root + "/in/song.mp3";
        const QByteArray trackBytes = ReadAll(track);
        const bool replacing = c.when == Killed::OverATrack || c.when == Killed::BeforeReplacingATrack;
        const qint64 replaced = replacing ? add("in/song.mp3", "Replaced") : 0;
        const QByteArray replacedBytes = replacing ? ReadAll(to) : QByteArray();
        QString whole;
        qint64 id = 0;
        if (c.when == Killed::ScratchNamingATrack) {
            const library::FileFacts file = library::StatFile(track);
            LibraryRow row = lib.List().Row(lib.List().FindID(own));
            row.ID = id = lib.GetNextID();
            row.FileName = "song.mp3";
            qint64 number = 0;
            ASSERT_TRUE(lib.Database().BeginCopy(
                {id, QString(), to, track, file.Device, file.Inode, file.FileLength.toLongLong(), file.ModifiedNs}, row,
                &number));
        } else {
            id = noteCopy(to, "Copied", whole);
        }
        const QByteArray copyBytes = ReadAll(whole);
        switch (c.when) {
        case Killed::InItsPlace:
        case Killed::OverATrack:
            ASSERT_TRUE(renamed(whole, to));
            break;
        case Killed::ThenAnotherFileCameIn:
            ASSERT_TRUE(QFile::remove(whole));
            WriteTrack(to, Song("User", "Own", "1", "Own"));
            break;
        default:
            break;
        }
        reopen();

        EXPECT_EQ(pathOf(id), c.rowStays ? to : QString());
        EXPECT_EQ(pathOf(own), track);
        EXPECT_EQ(ReadAll(track), trackBytes);
        if (replacing) {
            EXPECT_EQ(pathOf(replaced), c.when == Killed::OverATrack ? QString() : to);
            EXPECT_EQ(ReadAll(to), c.when == Killed::OverATrack ? copyBytes : replacedBytes);
        }
        if (c.when == Killed::ThenAnotherFileCameIn) {
            EXPECT_EQ(ReadAll(to), TrackBytes(Song("User", "Own", "1", "Own")));
        }
        if (!whole.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(whole));
        }
        EXPECT_EQ(storedPaths(), Mp3FilesBelow(root));
        EXPECT_EQ(notesLeft(), 0);
    }
}

TEST_F(PendingMovesTest, ANoteThatLeadsOutOfTheLibraryIsDroppedWithoutTouchingAFile)
{
    const QString log = dir.path() + "/Songdeck.log";
    platform::SetProgramLogPath(log);
    const QString outside = dir.path() + "/outside";
    ASSERT_TRUE(QDir().mkpath(outside + "/papers"));
    WriteAll(outside + "/papers/taxes.pdf", "%PDF-1.4 the user's own");
    WriteAll(outside + "/o1.mp3", "an outside track");
    enum class Form {
        ViaOutside,
        ToThroughDotDot,
        FolderToEmpty,
        ViaThroughFolderLink,
        FromThroughFolderLink,
        FileNoteOntoFolder,
        FolderNoteFromFile
    };
    struct Case {
        const char* name;
        Form form;
    };
    const Case cases[] = {
        {"via outside", Form::ViaOutside},
        {"to through dotdot", Form::ToThroughDotDot},
        {"folder to empty", Form::FolderToEmpty},
        {"via through link", Form::ViaThroughFolderLink},
        {"from through link", Form::FromThroughFolderLink},
        {"file note onto folder", Form::FileNoteOntoFolder},
        {"folder note from file", Form::FolderNoteFromFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log);
        startOver(QString(c.name).replace(' ', '-'));
        const qint64 a = add("in/a.mp3", "A");
        const qint64 b = add("in/sub/b.mp3", "B");
        ASSERT_TRUE(QFile::link(outside + "/papers", root + "/in/papers"));  // a folder link leading out
        const QString rowA = pathOf(a), rowB = pathOf(b);
        switch (c.form) {
        case Form::ViaOutside:  // the next open would take the outside file in as taken.mp3
            noteAsIs(a, root + "/in/taken.mp3", root + "/in/A.mp3", outside + "/papers/taxes.pdf",
                     outside + "/papers/taxes.pdf");
            break;
        case Form::ToThroughDotDot:  // the row would name the outside file
            noteAsIs(a, rowA, root + "/../outside/o1.mp3", QString(), outside + "/o1.mp3");
            break;
        case Form::FolderToEmpty:  // every row would be in "ToPath and below it"
            noteAsIs(0, root + "/in", QString(QLatin1String("")), QString(), root + "/in");
            break;
        case Form::ViaThroughFolderLink:
            noteAsIs(a, root + "/in/taken.mp3", root + "/in/A.mp3", root + "/in/papers/taxes.pdf",
                     outside + "/papers/taxes.pdf");
            break;
        case Form::FromThroughFolderLink:  // the row would name a file whose real place is outside
            noteAsIs(a, rowA, root + "/in/papers/taxes.pdf", QString(), outside + "/papers/taxes.pdf");
            break;
        case Form::FileNoteOntoFolder:  // the row would name a folder as its file
            noteAsIs(a, rowA, root + "/in/sub", QString(), root + "/in/sub");
            break;
        case Form::FolderNoteFromFile:  // the rows of in/sub would lie in a folder named a.mp3
            noteAsIs(0, rowA, root + "/in/sub", QString(), rowA);
            break;
        }
        reopen();

        EXPECT_EQ(ReadAll(outside + "/papers/taxes.pdf"), QByteArray("%PDF-1.4 the user's own"));
        EXPECT_EQ(ReadAll(outside + "/o1.mp3"), QByteArray("an outside track"));
        EXPECT_EQ(pathOf(a), rowA);
        EXPECT_EQ(pathOf(b), rowB);
        EXPECT_TRUE(QFile::exists(rowA) && QFile::exists(rowB));
        EXPECT_FALSE(QFileInfo::exists(root + "/in/taken.mp3"));
        EXPECT_EQ(Mp3FilesBelow(root), QStringList({rowA, rowB}));
        EXPECT_EQ(notesLeft(), 0);
        const QStringList lines = QString::fromUtf8(ReadAll(log)).split("\r\n", Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.value(0).contains("dropped")) << lines.value(0).toStdString();
    }
    platform::SetProgramLogPath({});
}

}  // namespace
