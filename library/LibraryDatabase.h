#pragma once
// The library database file: an SQLite 3 database reached through Qt SQL, one connection per open
// library, with table MP3_Library (one row per track) and a state row (table LibraryState) that
// holds the library's identity, the token of its log and the counters its triggers keep. Every value goes in as a
// bound parameter. Used on one thread only.
#include "library/LibraryRow.h"
#include "library/LibraryUse.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <utility>

class QSqlError;
class QSqlQuery;

struct sqlite3;

namespace songdeck::library {

struct DatabasePlace;
struct FileFacts;

// The library database's file name in the library's folder.
inline const QString LibraryDatabaseName = QStringLiteral("Songdeck.mdb");

class LibraryDatabase {
public:
    // Why the last operation failed, in the terms the user is told.
    enum class Failure {
        None,
        NotALibrary,      // not an SQLite database, or one without the library table
        Damaged,          // the file's pages cannot be read as a database
        DiskFull,         // the file system has no room for what SQLite had to write
        NotWritable,      // the file (or the files SQLite keeps beside it) cannot be written
        Folder,           // the name is a folder's
        ForeignLog,       // the -wal beside the file would make it another database than it is
        LogOfOtherState,  // the -wal beside the file was written over another state of the file
        Other,
    };
    // What keeps the database from being written when the failure is NotWritable: the database
    // file, the -wal or -shm beside it, the folder that must take the files SQLite makes beside
    // it, or the disk that holds them (mounted read-only); or Linked: the file, or one beside it,
    // is one file with another library's (a snapshot's hard link) while another program may have
    // the library open (SharedWithLinks). None when no such part was found.
    enum class ReadOnlyPart { None, File, Log, Index, Folder, Disk, Linked };

    LibraryDatabase();
    ~LibraryDatabase();
    LibraryDatabase(const LibraryDatabase&) = delete;
    LibraryDatabase& operator=(const LibraryDatabase&) = delete;

    // Copies the template database (an empty library) to path, which must not exist yet.
    static bool CreateFromTemplate(const QString& templatePath, const QString& path, QString* error);
    // Deletes a database file together with the files SQLite keeps beside it.
    static void RemoveFiles(const QString& path);

    // Opens an existing library database. Fails, changing nothing in the file, when it is not
    // an SQLite database holding the library table, or when the -wal beside it (the log of
    // commits SQLite has not yet copied into the file) is another database's: one that makes
    // the file no library, or another library than the file alone is (each library keeps an
    // identity of its own in its table); or when it is this library's log written over another
    // state of the file (an older copy of the file put back beside it, or the file of a copy of
    // the library that went its own way), which it would damage.
    // The open itself writes nothing: what an open writes (the state row a library made before
    // lacks, the start of a new -wal) waits for StartWriting, which the loader calls once the
    // table was read to its end and every write calls before it writes. So a database that is
    // refused, here or because its rows cannot be read, is left byte for byte as it was, with
    // none of the files SQLite keeps beside it that were not there before.
    // A database file with more than one name (a library folder copied with hard links, as
    // snapshot backups copy) is first given a file of its own: a copy renamed into place, the
    // other names' file untouched (SeparatedFromLinks). Only by an open alone (UseLock): another
    // program that has the library open goes on writing the file it opened at this name (a
    // snapshot taken while it was open), and a copy put in its place would leave its writes to
    // the snapshot. An open beside it leaves the names as they are and only reads
    // (SharedWithLinks).
    // Whose database the file is is decided first (PlaceDatabase, library/DatabasePlace.h). A path
    // that is a symbolic link is resolved once: the file it leads to is the database, and the
    // files SQLite keeps beside it are looked for beside that file (File()). That file is this
    // library's, used there, only when the folder it records is this library's folder (by their
    // real place). Any other (another library's, one whose library moved or was copied since, one
    // that records no folder or whose record cannot be read) is never written: its copy is made
    // beside the link, opened and its rows read to the end there, and only then put in the link's
    // place, so that a refused open leaves the link as it was; this library goes on as a copy of
    // that one (SeparatedFromLink). It takes the link's place only while the name still is that
    // link, and two programs opening one library take turns for the whole open (PlaceLock). A
    // dangling or looping link, anything but a regular file at the database's name or beside it,
    // a symbolic link beside the database's file, and a file shorter than a database's header
    // beside a -wal or -journal (which SQLite would remove at its first read), are refused before
    // SQLite reads anything.
    // The partial copies a run killed while it made such a file left beside it are removed first,
    // when no other program has the library open (UseLock, library/LibraryUse.h): what lies beside
    // the file is then that program's, being written, and its noted moves are being made
    // (SettlePendingMoves settles none).
    bool Open(const QString& path, QString* error = nullptr);
    void Close();  // nothing when closed
    // Lets the open database be written: write-ahead logging, the state row completed, a new log
    // begun over a token that only this file holds. Every write calls it before it writes; the
    // loader calls it once the rows were read whole, so that a file refused for its rows is never
    // written. A database that cannot be written (its file, the -wal or -shm beside it, its
    // folder or its disk read-only) answers false with Failure::NotWritable and ReadOnly() naming
    // that part, and is then only read: its Close leaves none of the files SQLite made beside it.
    // Once that part can be written again the next call connects anew and writes, without the
    // library being opened again.
    bool StartWriting();
    // The next Close leaves the -wal as it is, uncopied, as a run that was killed leaves it (an open
    // that has not written leaves it so by itself).
    void KeepFilesOnClose();
    // A -wal lay beside the file when it was opened while no other program had the library open:
    // the last run that had it open did not close it (it was killed, or the machine stopped), so
    // the files it was writing may be left halfway. So too after an open made while another
    // program had it open, until a sweep (LeftoversSwept): either may have been killed since.
    bool FoundUnclosed() const { return foundUnclosed_; }
    // The leftovers of a killed run that FoundUnclosed tells of were looked for.
    void LeftoversSwept() { use_.Swept(); }
    // Why the last Open could not tell whether another program has the library open, for the
    // load report (UseLock::Untold): it then removed nothing and settled no note. "" when it could.
    QString UseUntold() const { return use_.Untold(); }
    // The last Open found the database file (or its -wal) shared with another name through a hard
    // link and gave this library a file of its own.
    bool SeparatedFromLinks() const { return separated_; }
    // The last Open found the database file (or one beside it) shared with another name through
    // a hard link while another program may have had the library open, and left it so: while it
    // is shared, the open only reads (StartWriting answers false, ReadOnly() Linked), so that no
    // write reaches the other library's database through the link. The next open alone gives it
    // a file of its own.
    bool SharedWithLinks() const { return sharedWithLinks_; }
    // When the path given to the last Open was a symbolic link to a database that is not this
    // library's and that Open gave this library a file of its own in its place: what the load
    // report says of it after the database's name (DatabasePlace::CopyNote); "" when it did not.
    QString SeparatedFromLink() const { return linkNote_; }
    // The partial copies of the database file that the last Open found and could not remove.
    const QStringList& LeftoversKept() const { return leftoversKept_; }
    // The database file of the last Open: where a symbolic link at the path given leads, or that
    // path; the files SQLite keeps beside the database lie beside it.
    QString File() const { return file_; }
    bool IsOpen() const { return open_; }
    QString Path() const { return path_; }
    QString LastError() const { return lastError_; }
    Failure LastFailure() const { return failure_; }
    // A failure's cause in words for the user, naming the database file ("The library database
    // ... cannot be written: the disk is full."): every box about a library database that could
    // not be opened or written says it this way.
    // For NotWritable, readOnly names what is read-only when it is known.
    static QString CauseText(Failure failure, const QString& path, ReadOnlyPart readOnly = ReadOnlyPart::None);
    // What the last NotWritable failure found read-only (None for another failure).
    ReadOnlyPart ReadOnly() const { return readOnly_; }
    // The cause of the last failed write of the open database (CauseText, with SQLite's words
    // when the cause has none of its own).
    QString FailureCause() const;

    // The highest ID into max (0 for an empty table); false when the table cannot be read.
    bool MaxID(qint64& max);
    // The lowest ID from `from` on that no row holds; 0 when the table cannot be read or every
    // ID from there on is taken.
    qint64 FirstFreeID(qint64 from);
    bool Insert(const LibraryRow& row);
    // Rewrites every text column of the row whose ID is row.ID; true also when no row has it.
    bool Update(const LibraryRow& row);
    bool Delete(qint64 id);
    // Every row in ID order, handed to onRow one by one. False when the table could not be read
    // to its end (the rows handed over so far are then not all there is). Reading writes nothing:
    // the caller that wants the open to write once the rows were read whole calls StartWriting.
    bool ReadAll(const std::function<void(LibraryRow&)>& onRow);
    // The same rows as SQLite holds their texts: the twelve text columns as UTF-8 bytes, in the
    // order of LibraryRow's texts (artist, album, track, title, time, year, genre, VA, folder,
    // file name, last changed, file length). The bytes are valid only during the call; a loader
    // that sees the same bytes as the row before can keep the text it made then.
    struct RowTexts {
        static constexpr int Count = 12;
        QByteArrayView Text[Count];
        qint64 ID = 0;
    };
    bool ReadAllTexts(const std::function<void(const RowTexts&)>& onRow);
    // Where a RowTexts text goes in a LibraryRow.
    static QString LibraryRow::*const TextFields[RowTexts::Count];
    qint64 RowCount();

    // Names the state of the table: it changes with every insert, update and delete. "" when
    // the database keeps no counter.
    QString ChangeStamp();
    // SQLite's own consistency check.
    bool IntegrityOk();

    // Groups the writes of a long job into few transactions, so that a scan does not wait for
    // the disk after every row; what was committed survives a crash whole. Nested batches join
    // the outer one. A commit that fails (a full disk) takes back every write since the commit
    // before it: Step and CommitNow say so, and LostWrites() tells it until it is taken.
    class Batch {
    public:
        explicit Batch(LibraryDatabase& db);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // After each row: commits when enough rows or time have gone by. False when that commit
        // failed.
        bool Step();

    private:
        LibraryDatabase& db_;
    };
    // Inside a batch, after a row: commits when enough rows or time have gone by (Batch::Step).
    // False when that commit failed; true outside a batch, where every write commits by itself.
    bool Step();
    // Inside a batch: commits what it holds now (true outside one).
    bool CommitNow();
    bool InBatch() const { return batchDepth_ > 0; }
    // True when a commit failed since the last call.
    bool TakeLostWrites();
    // Counts the commits that succeeded: a write lies in the table for good once the count has
    // moved on since it.
    quint64 Commits() const { return commits_; }

    // ---- moves of track files and folders ----
    // A move is noted in the database before it happens, so that the next open can tell from
    // the disk how far a move got when the program was killed, and put the rows right. An erase
    // is a file's move to nowhere (To ""): noted before the file is deleted, its row going only
    // once the file is gone.
    struct PendingMove {
        qint64 Row = 0;      // the ID of the row whose file moves; 0 when a folder moves
        QString From;        // the file or folder before the move; "" for a copy into the library
        QString To;          // and after it; "" for a file that is erased
        QString Via;         // a scratch name it passes through on the way, "" for none
        quint64 Device = 0;  // what From is (device and inode): the same file or folder is
        quint64 Inode = 0;   // found again at whichever name it has
        // A file's length and modification time: a move onto another file system puts a copy
        // at To (the same length and time, another inode) and only then removes From, so the
        // copy is known by these. -1 for a folder, or a note of a program that did not keep them.
        qint64 Size = -1;
        qint64 ModifiedNs = 0;
        // What a look at a name found (file) is what was noted: the same device and inode, and
        // for a file whose note kept them, the same length and modification time. A move keeps
        // all of these; another file may take the inode the moment the noted one is deleted
        // (ext4 hands it to the next new file), and its length or time tell it apart.
        bool IsNoted(const FileFacts& file) const;
    };
    // Writes the rows' new values and the note of the move in one committed transaction (what a
    // running batch holds is committed before, on its own). False when the database refused:
    // nothing of it was written. *note names the note for EndMove or UndoMove.
    bool BeginMove(const PendingMove& move, const QVector<LibraryRow>& rows, qint64* note);
    // Notes moves that are about to happen, each before its file moves, in one committed
    // transaction (what a running batch holds is committed before, on its own); their rows are
    // written later, with the batch. False when the database refused: nothing was noted.
    // *notes gets the notes' numbers, in order.
    bool NoteMoves(const QVector<PendingMove>& moves, QVector<qint64>* notes);
    // The move happened, or will not happen under this note: the note goes with the next commit.
    void EndMove(qint64 note);
    // The move did not happen: the rows get these values back and the note goes, committed at
    // once. False when that failed too; then the note stays for the next open.
    bool UndoMove(qint64 note, const QVector<LibraryRow>& rows);
    // A copy into the library (an import) is noted as a file's move from nowhere (From ""): To is
    // the copy's place, Via the temporary name it is whole under before it takes that place, and
    // the device, inode, length and time are that file's. The note and the copy's new row (naming
    // To) are committed in one transaction of their own before the copy takes its place, so the
    // next open keeps the row where the copy arrived and takes it out where it did not. False
    // when the database refused: nothing of it was written. *note as for BeginMove; EndMove
    // once the copy is in place.
    bool BeginCopy(const PendingMove& copy, const LibraryRow& row, qint64* note);
    // The copy did not take its place: its row and note go, committed at once. False when that
    // failed too; then the note stays, and the next open takes the row out.
    bool UndoCopy(qint64 note, qint64 row);
    // Settles the moves a killed run left noted: a row whose file or folder is still at its
    // old name names it there (a file left at the scratch name goes back there first); one
    // whose file arrived names the new name, and that path is named by its row alone (with the
    // row gone, another program's Refresh having taken it for a missing file's, the row that
    // names the file there is its one row, and no second one is made); one whose file is at
    // neither name (deleted, another file perhaps at the new name: IsNoted) names the old name,
    // as a missing file's row. A copy
    // made for a move onto another file system that is whole at the new name counts as
    // arrived (the old file goes, as the move would have removed it), and its row takes the time
    // and length the copy has (a file system may keep the time to a coarser grain). An erased
    // file's row goes
    // when nothing is at the file's name any more, and stays, naming it, when it is there. A
    // copy's row stays where the noted copy took its place (a row of the file it replaced goes);
    // where it did not, the row goes and so does the copy left whole under its temporary name,
    // while a file not the noted one at its place keeps that row as long as no other row names
    // it (a refresh reads such a file anew). The notes are outside input like the rest of the
    // file: a note whose paths are not clean absolute paths inside the library folder by their
    // real place, or not of its kind (a file's note names files, a folder's folders), is dropped
    // without touching a file, with a line in the program's log.
    // After a run that did not close the library, or had it open beside another program
    // (FoundUnclosed), rows that name one path are one file's: the row whose time and length are
    // the file's stays (the oldest of such), and the others go.
    // A table that cannot be read to its end settles nothing (its open is refused as the files
    // stand), nor does a database that cannot be written. Returns the rows put right.
    int SettlePendingMoves();
    // The files' moves noted and not settled yet (copies into the library among them, neither
    // erasures nor folders' moves), in the order they were noted: another program's that it is
    // making now, or a killed run's that waits. Empty when there are none, or they cannot be read.
    QVector<PendingMove> NotedFileMoves();

    // ---- where the rows lie ----
    // The folder the rows' paths were written for (LibraryState.Folder): where the library was
    // made, or where it was last placed. "" when the library keeps none: one made before
    // libraries kept it, or one that could not write it.
    QString RowsFolder();
    // Records folder as the rows' folder, the column made when the library lacks it; false
    // when the database refused. Outside a batch only.
    bool SetRowsFolder(const QString& folder);
    // The library was copied or moved from folder `from` to folder `to`: every row whose folder
    // is `from` or a clean path below it, with a plain file name (PlainFileName), names the same
    // place below `to`, IDs kept; so do the notes of pending moves whose paths lie there, and
    // `to` becomes the rows' folder; all in one committed transaction. The number of rows
    // placed, -1 when the database refused (nothing changed).
    int PlaceRows(const QString& from, const QString& to);

private:
    struct Statements;
    bool recordRowsFolder(const QString& folder, QSqlError* error = nullptr);
    bool exec(QSqlQuery& q, const char* what);
    void noteFailure(const QSqlError& error, const char* what);  // what: null for none
    // The open's phases, each in the turn (PlaceLock) Open holds, in this order: whose the file at
    // the name is (PlaceDatabase); the use lock, and the partial copies a killed run left beside
    // the file; a linked database of another's copied into the link's place; a file of its own for
    // one shared through hard links (by an open alone); the connection, with a -wal found beside
    // the file judged against the file alone. A phase ends the open (Failed, the cause noted),
    // lets the next one go on (Done), or has it begin again on what is there now (Again: the name
    // was put in place by hand, or another program wrote the -wal meanwhile); again counts those
    // times.
    enum class Phase { Done, Failed, Again };
    Phase openInTurn(const QString& opened, int again);
    void beginOpen(const QString& file);  // the state of an open begun on file, nothing yet done
    void lookBeside();                    // which of the -wal and -shm are there (foundBeside_)
    Phase refuse(const QString& why, Failure failure);
    void takeUse(const QString& folder);
    Phase copyLinked(const DatabasePlace& place, int again);
    Phase separateFromLinks();
    Phase connectJudged(int again);
    // Connects to file_ and finds the library table there; false with why and failure when not.
    bool connectLibrary(QString* why, Failure* failure);
    // The connection's own SQLite handle (null, with the cause noted, when there is none), and
    // the failure of a statement run on it, judged as a failed statement of Qt's would be.
    sqlite3* sqliteHandle();
    bool sqliteFailed(sqlite3* sqlite, const char* what);
    bool execText(const QString& statement, const char* what);
    bool insertRow(const LibraryRow& row);  // the statement of Insert alone
    bool updateRows(const QVector<LibraryRow>& rows);
    // Runs writes in a transaction of their own, committed at once (what a running batch holds
    // is committed before, on its own). False, all of them taken back, when one or the commit
    // failed.
    bool committedAlone(const std::function<bool()>& writes);
    bool prepareMoves();
    bool notesKeepFileState();  // the note table has the columns of a file's length and time
    bool insertNote(const PendingMove& move, qint64* note);
    struct NumberedMove {
        qint64 Number = 0;  // the note's
        PendingMove Move;
    };
    bool readNotes(QVector<NumberedMove>& notes);  // false when there is no note table
    // The notes, the rows' values and the new rows added in one transaction of their own
    // (committedAlone).
    bool noteAndWrite(const QVector<PendingMove>& moves, const QVector<LibraryRow>& rows, QVector<qint64>* notes,
                      const QVector<LibraryRow>& added = {});
    bool deleteDoneNotes();
    // Commits the running transaction; false when that failed (with note, the cause is noted).
    bool commitTransaction(bool note);
    // Every row in ID order handed to onRow, without anything written: false when the table
    // could not be read to its end.
    bool readRows(const std::function<void(const RowTexts&)>& onRow);
    // Opens the Qt connection to path with SQLite's copy of the log on close left off (until the
    // open writes); false, with *error, when it fails.
    bool connectTo(const QString& path, QSqlError* error);
    // What every connection runs with: synchronous commits off the log, the prepared statements.
    bool prepareConnection();
    // A connection that could not write, made again now that the files can be written (SQLite
    // keeps a file it opened read-only so). Between transactions only.
    bool reconnect();
    // Which part keeps the database from being written now (None when each can be written).
    ReadOnlyPart unwritablePart() const;
    // The files SQLite made beside the database while a connection that did not write read it:
    // an empty -wal and the -shm, each only when it was not there when the open began.
    void removeMadeBeside();
    // The state row gets the identity, the commit counter and the log's tokens a library made
    // before lacks.
    void completeState();
    // Copies the whole -wal into the file; false when part of it must stay (a reader of another
    // connection still needs it).
    bool copyLogIntoFile();
    // The state row takes a new random token (the one it held kept as TokenBeforeLog) and the
    // file's count of commits as the one the log starts from, copied into the file at once:
    // the file holds the log's token before the log holds anything else. False when the file
    // could not take it whole.
    bool takeNewToken();
    // Copies the -wal into the file when every page of it can go, and begins the log anew with
    // a new token (takeNewToken); false when the log goes on from where it began. Between
    // transactions only.
    bool startLog();
    void checkpointWhenLong();  // startLog once the -wal has grown long
    static int noteLogLength(void* self, sqlite3* sqlite, const char* name, int pages);
    // Ends the current transaction of a batch and begins the next; false when the commit failed
    // (its writes were taken back).
    bool commitBatch();
    void beginBatch();
    void endBatch();

    UseLock use_;  // held while open
    QString connection_;
    QString path_;
    QString file_;
    QString linkNote_;
    QStringList leftoversKept_;
    QString lastError_;
    Failure failure_ = Failure::None;
    bool open_ = false;
    std::unique_ptr<Statements> st_;
    int batchDepth_ = 0;
    int batchRows_ = 0;
    qint64 batchStarted_ = 0;
    bool dirty_ = false;       // the batch's transaction holds writes
    bool lostWrites_ = false;  // a commit failed since TakeLostWrites
    quint64 commits_ = 0;
    bool movesReady_ = false;  // the note table and its statements are there
    bool foundUnclosed_ = false;
    bool separated_ = false;
    bool sharedWithLinks_ = false;
    bool writing_ = false;  // StartWriting ran: the open may write (and Close copy the log)
    ReadOnlyPart readOnly_ = ReadOnlyPart::None;
    bool connectedReadOnly_ = false;  // a part could not be written when the connection was made
    bool foundBeside_[2] = {};        // the -wal and the -shm were there when the open began
    bool counted_ = false;            // the state row has the commit counter and the log's tokens
    int logPages_ = 0;                // the -wal's length in pages after the last commit
    // The device and inode of the file connected to.
    std::pair<quint64, quint64> connectedFile_;
    QVector<qint64> doneNotes_;
    qsizetype doneCommitted_ = 0;  // the first this many done notes' rows were committed
};

}  // namespace songdeck::library
