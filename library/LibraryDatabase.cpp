#include "library/LibraryDatabase.h"

#include "library/DatabasePlace.h"
#include "library/DatabaseStatements.h"
#include "library/FileAlone.h"
#include "library/Leftovers.h"
#include "library/LibraryPlace.h"
#include "library/LibraryText.h"
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QStringEncoder>
#include <QThread>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace songdeck::library {
namespace {

// Batches commit after this many rows or this much time, whichever comes first.
constexpr int BatchRows = 500;
constexpr qint64 BatchMillis = 1000;

const char* const TextColumns[] = {"strArtist", "strAlbum",    "strTrack",       "strTitle",
                                   "strTime",   "strYear",     "strGenre",       "strVA",
                                   "strFolder", "strFilename", "strLastChanged", "strFilelength"};

QString columnList()
{
    QStringList names;
    for (const char* c : TextColumns)
        names.append(QLatin1String(c));
    return names.join(QStringLiteral(", "));
}

// SQLite's primary result codes that name a cause the user can act on, and the extended codes
// of failed reads (a read that fails says nothing about writing).
enum SqliteCode {
    SqlitePerm = 3,
    SqliteReadOnly = 8,
    SqliteIoErr = 10,
    SqliteCorrupt = 11,
    SqliteFull = 13,
    SqliteCantOpen = 14,
    SqliteNotADb = 26,
    SqliteIoErrRead = SqliteIoErr | (1 << 8),
    SqliteIoErrShortRead = SqliteIoErr | (2 << 8),
};

// A write that failed with less room than this left on the file system is taken for a full disk:
// SQLite reports a file it could not grow as an I/O error.
constexpr qint64 FullBelowBytes = 1 << 20;

// A write to path failed: for want of room, or because it may not be written.
LibraryDatabase::Failure writeFailure(const QString& path)
{
    const QStorageInfo volume(QFileInfo(path).absolutePath());
    return volume.isValid() && volume.bytesAvailable() < FullBelowBytes ? LibraryDatabase::Failure::DiskFull
                                                                        : LibraryDatabase::Failure::NotWritable;
}

LibraryDatabase::Failure failureOf(const QSqlError& error, const QString& path)
{
    using Failure = LibraryDatabase::Failure;
    bool number = false;
    const int code = error.nativeErrorCode().toInt(&number);
    if (!number)
        return Failure::Other;
    switch (code & 0xff) {
    case SqliteCorrupt:
    case SqliteNotADb:
        return Failure::Damaged;
    case SqliteFull:
        return Failure::DiskFull;
    case SqliteIoErr:
    case SqliteCantOpen:
        // A failed read, or a file that cannot even be read, says nothing about writing.
        if (code == SqliteIoErrRead || code == SqliteIoErrShortRead || !QFileInfo(path).isReadable())
            return Failure::Other;
        [[fallthrough]];
    case SqliteReadOnly:
    case SqlitePerm:
        return writeFailure(path);
    default:
        return Failure::Other;
    }
}

QString newConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("songdeck-library-%1").arg(++counter);
}

// A row's texts in column order.
std::array<const QString*, 12> rowTexts(const LibraryRow& r)
{
    return {&r.Artist, &r.Album, &r.Track,  &r.Title,    &r.Time,        &r.Year,
            &r.Genre,  &r.VA,    &r.Folder, &r.FileName, &r.LastChanged, &r.FileLength};
}

void bindTexts(QSqlQuery& q, const LibraryRow& r)
{
    for (const QString* v : rowTexts(r))  // never null: a missing value is stored as ""
        q.addBindValue(v->isNull() ? QString(QLatin1String("")) : *v);
}

// What the database file says of itself without the -wal beside it.
struct SavedIdentity {
    bool Library = false;  // it holds the library table
    QString Identity;      // "" for a library made before libraries kept one
    // Its count of commits: 0 for a library made before commits were counted, nothing when the
    // file alone cannot tell.
    std::optional<qint64> Commits;
    bool Counted = false;  // its state row has the commit counter
    bool Tokened = false;  // and the log's tokens
    QString Token;         // the token of the log begun over the file ("" for none)
};

// How many times an open begins again when what it looked at changed under it.
constexpr int MaxOpensAgain = 10;

// What the files of a database are like now, to tell whether a program wrote them meanwhile: the
// -wal's header (new at each start of a log) and length, the file's length and time.
QByteArray writtenState(const QString& path)
{
    QByteArray state;
    QFile log(path + QLatin1String("-wal"));
    if (platform::OpenRegularFile(log, QIODevice::ReadOnly))
        state = log.read(32) + QByteArray::number(log.size());
    const FileFacts file = StatFile(path);
    return state + ' ' + QByteArray::number(file.ModifiedNs) + ' ' + file.FileLength.toLatin1();
}

SavedIdentity identityOfFileAlone(const QString& path)
{
    const FileAlone file(path);
    SavedIdentity saved;
    saved.Library = file.First("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'MP3_Library'").has_value();
    saved.Identity = file.First("SELECT Identity FROM LibraryState LIMIT 1").value_or(QString());
    saved.Counted =
        file.First("SELECT 1 FROM pragma_table_info('LibraryState') WHERE name = 'CommitsAtLogStart'").has_value();
    if (!saved.Counted)
        saved.Commits = 0;
    else if (const std::optional<QString> commits = file.First("SELECT Commits FROM LibraryState LIMIT 1"))
        saved.Commits = commits->toLongLong();
    saved.Tokened = file.First("SELECT 1 FROM pragma_table_info('LibraryState') WHERE name = 'LogToken'").has_value();
    if (saved.Tokened)
        saved.Token = file.First("SELECT LogToken FROM LibraryState LIMIT 1").value_or(QString());
    return saved;
}

// Why the -wal beside a library's file cannot be its log as the file now stands (Failure::None
// when it can), db reading the file through it. A log begins with a random token of its own in
// the state row (LogToken), naming the token the file held before (TokenBeforeLog), and the file
// takes the new token before the log holds anything else: only a file of this state holds it,
// not a copy of the library that went its own way from the same file (its logs begin with tokens
// of their own), nor an older copy of the file. So the file alone holds the log's token, or the
// one the log was begun over when the run ended before the file took the new one.
// Every commit also counts in the state row (Commits), which keeps the count the file held when
// the log began (CommitsAtLogStart): the file alone holds that count, or one the log reached when
// a checkpoint copied part of the log into the file. A file put back from an older copy holds a
// count from before the log began; the counts are all a log without tokens has to tell it by.
// What neither can tell (a log of a program that did not count) SQLite's own check of the
// database read through the log does, for a log that would leave it damaged.
LibraryDatabase::Failure logProblem(QSqlDatabase& db, const SavedIdentity& saved, const QString& path)
{
    using Failure = LibraryDatabase::Failure;
    const bool logCounted = HasColumn(db, QStringLiteral("LibraryState"), QStringLiteral("CommitsAtLogStart"));
    const bool logTokened = HasColumn(db, QStringLiteral("LibraryState"), QStringLiteral("LogToken"));
    QSqlQuery q(db);
    if (saved.Library) {
        if (saved.Tokened && !logTokened)
            return Failure::LogOfOtherState;  // the log's tables are older than the file's
        if (logTokened) {
            if (!(q.exec(QStringLiteral("SELECT LogToken, TokenBeforeLog FROM LibraryState LIMIT 1")) && q.next()))
                return Failure::LogOfOtherState;
            if (saved.Token != q.value(0).toString() && saved.Token != q.value(1).toString())
                return Failure::LogOfOtherState;
            q.finish();
        }
    }
    if (saved.Library && saved.Commits) {
        if (saved.Counted && !logCounted)
            return Failure::LogOfOtherState;  // the log's tables are older than the file's
        if (logCounted) {
            if (!(q.exec(QStringLiteral("SELECT CommitsAtLogStart, Commits FROM LibraryState LIMIT 1")) && q.next()))
                return Failure::LogOfOtherState;
            const qint64 start = q.value(0).toLongLong(), last = q.value(1).toLongLong();
            if (*saved.Commits < start || *saved.Commits > last)
                return Failure::LogOfOtherState;
            q.finish();
        }
    }
    if (q.exec(QStringLiteral("PRAGMA quick_check")) && q.next() && q.value(0).toString() == QLatin1String("ok"))
        return Failure::None;
    q.finish();
    // A file that is damaged by itself is told as such; otherwise the log damages it.
    return FileAlone(path).First("PRAGMA quick_check") == QStringLiteral("ok") ? Failure::LogOfOtherState
                                                                               : Failure::Damaged;
}

// Why the open is refused for the -wal beside the file (Failure::None when it is not), db reading
// the file through it, found: a -wal was there when the open began. *why says it; *judged is set
// when the log was found not to be the file's log as it stands.
LibraryDatabase::Failure logRefusal(QSqlDatabase& db, const SavedIdentity& saved, const QString& path, bool found,
                                    QString* why, bool* judged)
{
    using Failure = LibraryDatabase::Failure;
    QString identity;
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT Identity FROM LibraryState LIMIT 1")) && q.next())
            identity = q.value(0).toString();
    }
    if (!saved.Identity.isEmpty() && identity != saved.Identity) {
        *why = QStringLiteral("The -wal beside it belongs to another library.");
        return Failure::ForeignLog;
    }
    if (!found)
        return Failure::None;
    const Failure failure = logProblem(db, saved, path);
    *judged = failure != Failure::None;
    if (*judged)
        *why = failure == Failure::Damaged
                   ? QStringLiteral("Its pages cannot be read as a database.")
                   : QStringLiteral("The -wal beside it was written over another state of the file.");
    return failure;
}

}  // namespace

bool HasColumn(const QSqlDatabase& db, const QString& table, const QString& column)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"));
    q.addBindValue(table);
    q.addBindValue(column);
    return q.exec() && q.next();
}

LibraryDatabase::LibraryDatabase() : connection_(newConnectionName()) {}

LibraryDatabase::~LibraryDatabase()
{
    Close();
}

bool LibraryDatabase::CreateFromTemplate(const QString& templatePath, const QString& path, QString* error)
{
    if (!QFile::exists(templatePath)) {
        *error = QStringLiteral("The library template %1 is missing.").arg(templatePath);
        return false;
    }
    QFile source(templatePath);
    if (!source.copy(path)) {
        *error = source.errorString();
        return false;
    }
    // The copy must be writable even when the template was installed read-only.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::ReadOwner);
    return true;
}

void LibraryDatabase::RemoveFiles(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

void LibraryDatabase::noteFailure(const QSqlError& error, const char* what)
{
    lastError_ = what ? QStringLiteral("%1: %2").arg(QLatin1String(what), error.text()) : error.text();
    failure_ = failureOf(error, file_);
    readOnly_ = failure_ == Failure::NotWritable ? unwritablePart() : ReadOnlyPart::None;
}

sqlite3* LibraryDatabase::sqliteHandle()
{
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    sqlite3* sqlite = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                          ? *static_cast<sqlite3* const*>(handle.constData())
                          : nullptr;
    if (!sqlite) {
        lastError_ = QStringLiteral("the database connection has no SQLite handle");
        failure_ = Failure::Other;
    }
    return sqlite;
}

bool LibraryDatabase::sqliteFailed(sqlite3* sqlite, const char* what)
{
    noteFailure(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(sqlite)), QSqlError::StatementError,
                          QString::number(sqlite3_extended_errcode(sqlite))),
                what);
    return false;
}

bool LibraryDatabase::exec(QSqlQuery& q, const char* what)
{
    if (q.exec())
        return true;
    noteFailure(q.lastError(), what);
    return false;
}

bool LibraryDatabase::execText(const QString& statement, const char* what)
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (q.exec(statement))
        return true;
    noteFailure(q.lastError(), what);
    return false;
}

QString LibraryDatabase::CauseText(Failure failure, const QString& path, ReadOnlyPart readOnly)
{
    switch (failure) {
    case Failure::NotALibrary:
        return QStringLiteral("%1 is not a library database this program can open.").arg(path);
    case Failure::Damaged:
        return QStringLiteral("The library database %1 is damaged: its tracks cannot be read.").arg(path);
    case Failure::DiskFull:
        return QStringLiteral("The library database %1 cannot be written: the disk is full.").arg(path);
    case Failure::NotWritable: {
        const QString cannot = QStringLiteral("The library database %1 cannot be written: ").arg(path);
        switch (readOnly) {
        case ReadOnlyPart::File:
            return cannot + QStringLiteral("the file is read-only.");
        case ReadOnlyPart::Log:
        case ReadOnlyPart::Index:
            return cannot
                   + QStringLiteral("the file %1%2 beside it is read-only.")
                         .arg(path, readOnly == ReadOnlyPart::Log ? QStringLiteral("-wal") : QStringLiteral("-shm"));
        case ReadOnlyPart::Folder:
            return cannot + QStringLiteral("its folder %1 is read-only.").arg(QFileInfo(path).absolutePath());
        case ReadOnlyPart::Disk:
            return cannot + QStringLiteral("the disk that holds it is read-only.");
        case ReadOnlyPart::Linked:
            return cannot
                   + QStringLiteral(
                       "it is one file with another library's (a copy made with hard links, as a snapshot "
                       "makes) while another program may have this library open, and a write would change both. "
                       "It gets a file of its own when it is opened while no other program has it open.");
        case ReadOnlyPart::None:
            break;
        }
        return cannot + QStringLiteral("it or its folder is read-only.");
    }
    case Failure::Folder:
        return QStringLiteral("%1 is a folder, not a library database.").arg(path);
    case Failure::ForeignLog:
        return QStringLiteral(
                   "The library database %1 was not opened: the file %1-wal beside it belongs to another "
                   "database and would change it into that one. Move %1-wal away to open the library "
                   "as it was last saved.")
            .arg(path);
    case Failure::LogOfOtherState:
        return QStringLiteral(
                   "The library database %1 was not opened: the file %1-wal beside it holds changes to another "
                   "state of the library than the file holds (was an older copy of the file put back, or the -wal "
                   "of a copy of the library put beside it?), and would damage it. Move %1-wal away to open the "
                   "library as the file holds it.")
            .arg(path);
    case Failure::None:
    case Failure::Other:
        break;
    }
    return QStringLiteral("The library database %1 cannot be used.").arg(path);
}

QString LibraryDatabase::FailureCause() const
{
    if (!open_)
        return QStringLiteral("The library database is not open.");
    const QString cause = CauseText(failure_, file_, readOnly_);
    // A cause without words of its own keeps SQLite's.
    return failure_ == Failure::Other && !lastError_.isEmpty() ? cause + QStringLiteral(" (%1)").arg(lastError_)
                                                               : cause;
}

bool LibraryDatabase::Open(const QString& opened, QString* error)
{
    Close();
    // Another program opening this library meanwhile decides and gives it a file of its own in
    // turn with this one.
    const PlaceLock turn(QFileInfo(opened).absolutePath());
    for (int again = 0;; ++again) {
        switch (openInTurn(opened, again)) {
        case Phase::Done:
            return true;
        case Phase::Failed:
            if (error)
                *error = lastError_;
            return false;
        case Phase::Again:
            break;
        }
    }
}

LibraryDatabase::Phase LibraryDatabase::openInTurn(const QString& opened, int again)
{
    Close();
    // Whose database the file is, decided before SQLite reads it. A symbolic link is resolved
    // once, there: SQLite reads the file it leads to and keeps its files beside that file, so
    // every file and check below takes that one name (file_).
    const DatabasePlace place = PlaceDatabase(opened);
    beginOpen(place.File);
    if (place.Is == DatabasePlace::Outcome::Refused)
        return refuse(place.Why, place.Failure);
    takeUse(QFileInfo(opened).absolutePath());
    if (place.Is == DatabasePlace::Outcome::CopyOfOther) {
        if (const Phase copied = copyLinked(place, again); copied != Phase::Done)
            return copied;
    }
    if (const Phase own = separateFromLinks(); own != Phase::Done)
        return own;
    if (const Phase connected = connectJudged(again); connected != Phase::Done)
        return connected;
    // Another program's -wal is the log it writes now.
    foundUnclosed_ = use_.Alone() && (foundBeside_[0] || use_.SweepOwed());
    path_ = opened;
    lastError_.clear();
    failure_ = Failure::None;
    lostWrites_ = false;
    movesReady_ = false;
    doneNotes_.clear();
    doneCommitted_ = 0;
    return Phase::Done;
}

void LibraryDatabase::beginOpen(const QString& file)
{
    failure_ = Failure::None;
    readOnly_ = ReadOnlyPart::None;
    foundUnclosed_ = false;
    separated_ = false;
    sharedWithLinks_ = false;
    linkNote_.clear();
    writing_ = false;
    counted_ = false;
    logPages_ = 0;
    file_ = file;
    lookBeside();
}

void LibraryDatabase::lookBeside()
{
    // Reading a database in write-ahead mode makes SQLite create the files it keeps beside it;
    // an open that writes nothing removes those it made when it closes (the ones there before
    // may hold committed rows).
    foundBeside_[0] = QFile::exists(file_ + QLatin1String("-wal"));
    foundBeside_[1] = QFile::exists(file_ + QLatin1String("-shm"));
}

LibraryDatabase::Phase LibraryDatabase::refuse(const QString& why, Failure failure)
{
    Close();
    path_.clear();
    lastError_ = why;
    failure_ = failure;
    readOnly_ = failure == Failure::NotWritable ? unwritablePart() : ReadOnlyPart::None;
    return Phase::Failed;
}

void LibraryDatabase::takeUse(const QString& folder)
{
    // Held while the library is open; taken in the turn, which tells whether another program has
    // it open: then what lies beside the file is that program's, not a killed run's.
    use_.Take(folder, file_);
    // A run killed while it gave the database a file of its own left its partial copies beside it.
    leftoversKept_.clear();
    if (use_.Alone())
        leftoversKept_ = RemoveLeftoversOf(file_, {QStringLiteral("-wal"), QStringLiteral("-journal")});
}

LibraryDatabase::Phase LibraryDatabase::copyLinked(const DatabasePlace& place, int again)
{
    // The copy is opened and its rows read to the end where it was made, beside the link,
    // before it takes the link's place: a refused open leaves the link as it was.
    LinkedCopy copy;
    QString why;
    const auto noCopy = [&] {
        return refuse(QStringLiteral("It is a link to %1, which is not this library's database, and no file of its "
                                     "own can be made: %2")
                          .arg(place.Linked, why),
                      writeFailure(place.Path));
    };
    if (!copy.Make(place, &why))
        return noCopy();
    {
        LibraryDatabase check;
        if (!check.Open(copy.File()) || !check.readRows([](const RowTexts&) {})) {
            file_ = place.Linked;  // the cause lies in the file the link leads to, or beside it
            return refuse(check.LastError(), check.LastFailure());
        }
    }
    switch (copy.PutInPlace(&why)) {
    case LinkedCopy::Put::Done:
        break;
    case LinkedCopy::Put::NameChanged:
        // Put there by hand since it was looked at (a program that takes no turns): what is
        // there now is opened, as if it had been there from the start.
        if (again < MaxOpensAgain)
            return Phase::Again;
        why = QStringLiteral("the name changed while the copy was made.");
        return noCopy();
    case LinkedCopy::Put::Failed:
        return noCopy();
    }
    separated_ = true;
    linkNote_ = place.CopyNote();
    lookBeside();
    return Phase::Done;
}

LibraryDatabase::Phase LibraryDatabase::separateFromLinks()
{
    // A library folder copied with hard links shares its database with the original: before
    // anything reads it through SQLite (which writes the -shm) it becomes a file of its own.
    // Only while no other program has the library open: one that has (a snapshot was taken while
    // it had it) writes the file it opened at this name, and a copy renamed over the name would
    // leave its writes to the snapshot alone. Beside it this open only reads, as that program
    // does through the same files, until an open alone.
    if (!use_.Alone()) {
        sharedWithLinks_ = SharedThroughLinks(file_);
        return Phase::Done;
    }
    QString why;
    if (!GiveOwnFiles(file_, &separated_, &why))
        return refuse(QStringLiteral("It is one file with another library's database (a hard link), and no file "
                                     "of its own can be made: %1")
                          .arg(why),
                      writeFailure(file_));
    foundBeside_[1] = QFile::exists(file_ + QLatin1String("-shm"));  // a shared -shm is gone
    return Phase::Done;
}

LibraryDatabase::Phase LibraryDatabase::connectJudged(int again)
{
    // A -wal may hold committed rows of this library, or be another database's (a restored or
    // copied file can meet one): what the file alone says is compared with what it says read
    // through the -wal.
    // Another program that has the library open may write while the two are compared: a change
    // of the files meanwhile makes the comparison no judgement.
    const QByteArray written = foundBeside_[0] ? writtenState(file_) : QByteArray();
    const SavedIdentity saved = foundBeside_[0] ? identityOfFileAlone(file_) : SavedIdentity();
    QString why;
    Failure failure = Failure::None;
    bool logJudged = false;  // the -wal was found not to be the file's log as it stands
    // The queries end with this call, before a failure closes the connection.
    const auto connected = [&] {
        if (!connectLibrary(&why, &failure))
            return false;
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        failure = logRefusal(db, saved, file_, foundBeside_[0], &why, &logJudged);
        if (failure != Failure::None)
            return false;
        if (prepareConnection())
            return true;
        why = QStringLiteral("The library table cannot be used.");
        failure = Failure::NotALibrary;
        return false;
    };
    if (connected())
        return Phase::Done;
    if (foundBeside_[0] && writtenState(file_) != written) {
        if (again < MaxOpensAgain) {
            Close();
            QThread::msleep(20);
            return Phase::Again;
        }
        return refuse(QStringLiteral("It was written by another program all the while it was opened here (the "
                                     "library is open there too); open it again in a moment."),
                      Failure::Other);
    }
    // A -wal that makes a library file no library is another database's.
    if (!logJudged && saved.Library && (failure == Failure::NotALibrary || failure == Failure::Damaged))
        failure = Failure::ForeignLog;
    return refuse(
        failure == Failure::ForeignLog ? QStringLiteral("The -wal beside it belongs to another database.") : why,
        failure);
}

bool LibraryDatabase::connectLibrary(QString* why, Failure* failure)
{
    // SQLite's own failure: a damaged header makes the file no library this program can open.
    const auto failWith = [&](const QSqlError& sqlError) {
        *why = sqlError.text();
        *failure = failureOf(sqlError, file_);
        if (*failure == Failure::Damaged)
            *failure = Failure::NotALibrary;
        return false;
    };
    open_ = true;  // from here on Close() removes the connection
    QSqlError connectError;
    if (!connectTo(file_, &connectError))
        return failWith(connectError);
    // Reading the table's columns fails on a file that is not an SQLite database; nothing has
    // been written to the file before this check passed.
    QSqlQuery columns(QSqlDatabase::database(connection_, false));
    if (!columns.exec(QStringLiteral("SELECT name FROM pragma_table_info('MP3_Library')")))
        return failWith(columns.lastError());
    QSet<QString> found;
    while (columns.next())
        found.insert(columns.value(0).toString());
    columns.finish();
    QStringList wanted = {QStringLiteral("ID")};
    for (const char* c : TextColumns)
        wanted.append(QLatin1String(c));
    for (const QString& c : wanted) {
        if (!found.contains(c)) {
            *why = QStringLiteral("It holds no library table (column %1 is missing).").arg(c);
            *failure = Failure::NotALibrary;
            return false;
        }
    }
    return true;
}

bool LibraryDatabase::connectTo(const QString& path, QSqlError* error)
{
    const FileFacts connected = StatFile(path);
    connectedFile_ = {connected.Device, connected.Inode};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path);
    if (!db.open()) {
        *error = db.lastError();
        return false;
    }
    // Until the open writes (StartWriting), closing must not copy the -wal into the file.
    sqlite3* handle = sqliteHandle();
    if (!handle) {
        *error = QSqlError(QString(), lastError_, QSqlError::ConnectionError);
        return false;
    }
    sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // SQLite opens what it may not write for reading only, the -shm included, and keeps it so.
    connectedReadOnly_ = unwritablePart() != ReadOnlyPart::None;
    return true;
}

bool LibraryDatabase::prepareConnection()
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // With write-ahead logging (StartWriting) commits need no disk sync each, and a crash
    // leaves what was committed whole.
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    pragma.finish();

    st_ = std::make_unique<Statements>(db);
    movesReady_ = false;
    const QString columnsText = columnList();
    bool ok = st_->maxId.prepare(QStringLiteral("SELECT MAX(ID) AS MaxID FROM MP3_Library"));
    QStringList sets;
    for (const char* c : TextColumns)
        sets.append(QLatin1String(c) + QStringLiteral(" = ?"));
    ok = ok
         && st_->update.prepare(
             QStringLiteral("UPDATE MP3_Library SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))));
    ok = ok && st_->remove.prepare(QStringLiteral("DELETE FROM MP3_Library WHERE ID = ?"));
    if (!ok)
        return false;
    sqlite3* sqlite = sqliteHandle();
    const QByteArray insert = QStringLiteral("INSERT INTO MP3_Library (ID, %1) VALUES (?%2)")
                                  .arg(columnsText, QStringLiteral(", ?").repeated(12))
                                  .toUtf8();
    return sqlite
           && sqlite3_prepare_v2(sqlite, insert.constData(), int(insert.size()), &st_->insertRow, nullptr) == SQLITE_OK;
}

LibraryDatabase::ReadOnlyPart LibraryDatabase::unwritablePart() const
{
    // Why path may not be written by this process (0 when it may): its own rights, as SQLite
    // meets them.
    const auto denied = [](const QString& path, int mode) {
        return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0 ? 0 : errno;
    };
    const auto readOnly = [](int error) { return error == EACCES || error == EPERM || error == EROFS; };
    // A write would reach the other library's database through the link for as long as it is one.
    if (sharedWithLinks_ && SharedThroughLinks(file_))
        return ReadOnlyPart::Linked;
    bool allBeside = true;  // both files SQLite keeps beside a database it writes are there
    const QString wal = file_ + QLatin1String("-wal");
    // What a connection that has not written made beside the file while it read goes when it is
    // made again (removeMadeBeside): only the files that stay count.
    const bool madeWal = open_ && !writing_ && !foundBeside_[0] && QFileInfo(wal).size() == 0;
    const bool madeShm = open_ && !writing_ && !foundBeside_[1];
    const struct {
        ReadOnlyPart part;
        QString path;
        bool made;
    } files[] = {{ReadOnlyPart::File, file_, false},
                 {ReadOnlyPart::Log, wal, madeWal},
                 {ReadOnlyPart::Index, file_ + QLatin1String("-shm"), madeShm}};
    for (const auto& f : files) {
        struct stat st {};
        if (f.made || ::lstat(QFile::encodeName(f.path).constData(), &st) != 0) {
            allBeside = allBeside && f.part == ReadOnlyPart::File;
            continue;
        }
        const int error = denied(f.path, W_OK);
        if (readOnly(error))
            return error == EROFS ? ReadOnlyPart::Disk : f.part;
    }
    if (allBeside)
        return ReadOnlyPart::None;
    // The files SQLite makes beside the database when it writes.
    const int error = denied(QFileInfo(file_).absolutePath(), W_OK | X_OK);
    if (readOnly(error))
        return error == EROFS ? ReadOnlyPart::Disk : ReadOnlyPart::Folder;
    return ReadOnlyPart::None;
}

void LibraryDatabase::removeMadeBeside()
{
    // Once the name no longer names the file connected to (its folder removed and made again),
    // what lies beside it is another file's.
    const FileFacts named = StatFile(file_);
    if (!named.Exists || std::pair(named.Device, named.Inode) != connectedFile_)
        return;
    // A -wal that holds anything was not made by this reading.
    const QString wal = file_ + QLatin1String("-wal");
    if (!foundBeside_[0] && QFileInfo(wal).size() == 0)
        QFile::remove(wal);
    if (!foundBeside_[1])
        QFile::remove(file_ + QLatin1String("-shm"));
}

bool LibraryDatabase::reconnect()
{
    st_.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
    // The read-only connection wrote nothing: what it made beside the file goes (the -wal and
    // -shm SQLite made took the file's mode, and would keep the new connection read-only too).
    removeMadeBeside();
    connection_ = newConnectionName();
    QSqlError error;
    if (connectTo(file_, &error) && prepareConnection())
        return true;
    noteFailure(error.isValid() ? error : QSqlDatabase::database(connection_, false).lastError(), "connecting again");
    st_.reset();
    return false;
}

bool LibraryDatabase::StartWriting()
{
    if (!open_ || writing_)
        return open_;
    sqlite3* handle = sqliteHandle();
    if (!handle)
        return false;
    // SQLite opens a file it may not write (the database, its -wal or -shm) for reading only, and
    // keeps it so: a connection made while a part could not be written is made again once every
    // part can, whether or not a write was refused meanwhile.
    ReadOnlyPart part = unwritablePart();
    bool readOnly = part != ReadOnlyPart::None || sqlite3_db_readonly(handle, "main") == 1;
    if (part == ReadOnlyPart::None && (readOnly || connectedReadOnly_ || readOnly_ != ReadOnlyPart::None)
        && batchDepth_ == 0) {
        if (!reconnect() || !(handle = sqliteHandle()))
            return false;
        part = unwritablePart();
        readOnly = part != ReadOnlyPart::None || sqlite3_db_readonly(handle, "main") == 1;
    }
    if (readOnly) {
        // Nothing is tried: the open stays one that only reads, and closes as such.
        lastError_ = QStringLiteral("the database cannot be written");
        failure_ = Failure::NotWritable;
        readOnly_ = part;
        return false;
    }
    writing_ = true;
    readOnly_ = ReadOnlyPart::None;
    // Write-ahead logging: commits need no disk sync each, and a crash leaves what was committed
    // whole. A database that is in another mode gets it here, at its first write.
    QSqlQuery pragma(QSqlDatabase::database(connection_, false));
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragma.finish();
    sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // SQLite's checkpoints after commits would begin the log anew unseen: this hook takes
    // their place, and startLog's checkpoints note where the log begins.
    sqlite3_wal_hook(handle, &LibraryDatabase::noteLogLength, this);
    completeState();
    // The file first takes a token of its own, over the one it may share with every copy made
    // of it while it was closed (cp -a), and only then begins the log over that one: no two
    // copies ever begin a log over the same token, so the log of one is never taken for the
    // other's.
    if (startLog())
        takeNewToken();
    return true;
}

void LibraryDatabase::completeState()
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    const auto hasColumn = [&db](const QString& name) { return HasColumn(db, QStringLiteral("LibraryState"), name); };
    const bool hasCounts = hasColumn(QStringLiteral("CommitsAtLogStart"));
    const bool hasTokens = hasColumn(QStringLiteral("LogToken"));
    const bool hasIdentity = hasColumn(QStringLiteral("Identity"));
    QString identity;
    if (hasIdentity && q.exec(QStringLiteral("SELECT Identity FROM LibraryState LIMIT 1")) && q.next())
        identity = q.value(0).toString();
    q.finish();
    counted_ = hasCounts && hasTokens;
    if (!identity.isEmpty() && counted_)
        return;
    // A library made before libraries kept an identity gets one now, and one made before its
    // commits were counted gets the counter, and the log's tokens (a read-only one stays
    // without). They live in the state row, which every commit writes: the triggers count each
    // row of the table and each note of a move written (SQLite leaves a row unwritten when an
    // update gives it the values it has, so a counter must move). So a -wal always holds its
    // library's state row: its identity, and the token and counts Open holds against the file.
    QStringList statements;
    if (!hasIdentity)
        statements.append(QStringLiteral("ALTER TABLE LibraryState ADD COLUMN Identity TEXT NOT NULL DEFAULT ''"));
    if (!hasTokens) {
        statements.append(QStringLiteral("ALTER TABLE LibraryState ADD COLUMN LogToken TEXT NOT NULL DEFAULT ''"));
        statements.append(
            QStringLiteral("ALTER TABLE LibraryState ADD COLUMN TokenBeforeLog TEXT NOT NULL DEFAULT ''"));
    }
    if (!hasCounts) {
        statements.append(QStringLiteral("ALTER TABLE LibraryState ADD COLUMN Commits INTEGER NOT NULL DEFAULT 0"));
        statements.append(
            QStringLiteral("ALTER TABLE LibraryState ADD COLUMN CommitsAtLogStart INTEGER NOT NULL DEFAULT 0"));
        const struct {
            const char* name;
            const char* when;
        } rowTriggers[] = {{"Added", "INSERT"}, {"Changed", "UPDATE"}, {"Removed", "DELETE"}};
        for (const auto& t : rowTriggers) {
            statements.append(QStringLiteral("DROP TRIGGER IF EXISTS MP3_Library_%1").arg(QLatin1String(t.name)));
            statements.append(QStringLiteral("CREATE TRIGGER MP3_Library_%1 AFTER %2 ON MP3_Library BEGIN UPDATE "
                                             "LibraryState SET Changes = Changes + 1, Commits = Commits + 1; END")
                                  .arg(QLatin1String(t.name), QLatin1String(t.when)));
        }
        if (q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'PendingMoves'"))
            && q.next())
            statements.append(NoteCounting(true));
        q.finish();
        statements.append(QStringLiteral("UPDATE LibraryState SET Commits = Commits + 1"));
    }
    bool ok = db.transaction();
    for (const QString& statement : statements)
        ok = ok && q.exec(statement);
    if (ok && identity.isEmpty()) {
        q.prepare(QStringLiteral("UPDATE LibraryState SET Identity = ? WHERE Identity = ''"));
        q.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
        ok = q.exec();
    }
    if (ok && commitTransaction(false))
        counted_ = true;
    else
        db.rollback();
}

bool LibraryDatabase::copyLogIntoFile()
{
    sqlite3* sqlite = sqliteHandle();
    int logged = 0, copied = 0;
    if (!sqlite || sqlite3_wal_checkpoint_v2(sqlite, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) != SQLITE_OK
        || logged != copied)
        return false;
    logPages_ = 0;
    return true;
}

bool LibraryDatabase::takeNewToken()
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(
        QStringLiteral("UPDATE LibraryState SET TokenBeforeLog = LogToken, LogToken = ?, CommitsAtLogStart = Commits"));
    q.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
    return q.exec() && copyLogIntoFile();
}

bool LibraryDatabase::startLog()
{
    // The file holds every commit: the next one begins the log anew, from the file's count, with
    // a token of its own that the file takes at once, before the log holds anything else. A
    // copy of the library begins its logs with tokens of its own, so its log never meets this
    // file's token (Open). When part of the log must stay, the log goes on from where it began.
    return copyLogIntoFile() && counted_ && takeNewToken();
}

void LibraryDatabase::checkpointWhenLong()
{
    // As long as SQLite's automatic checkpoints let the log grow.
    constexpr int LongLogPages = 1000;
    if (logPages_ >= LongLogPages)
        startLog();
}

int LibraryDatabase::noteLogLength(void* self, sqlite3*, const char*, int pages)
{
    static_cast<LibraryDatabase*>(self)->logPages_ = pages;
    return SQLITE_OK;
}

void LibraryDatabase::KeepFilesOnClose()
{
    if (!open_)
        return;
    if (sqlite3* handle = sqliteHandle())
        sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

void LibraryDatabase::Close()
{
    if (!open_) {
        use_.Release();
        return;
    }
    while (batchDepth_ > 0) {
        batchDepth_ = 1;
        endBatch();
    }
    st_.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
    open_ = false;
    // An open that wrote nothing (nor could: a read-only one) closed without copying the log into
    // the file (the open left SQLite's copy on close off until it writes): the files SQLite made
    // beside it while it read go, and the file and those there before stay as they were.
    if (!writing_)
        removeMadeBeside();
    writing_ = false;
    path_.clear();
    use_.Release();  // once SQLite let go of the files
}

bool LibraryDatabase::MaxID(qint64& max)
{
    if (!st_ || !exec(st_->maxId, "next ID"))
        return false;
    max = 0;
    if (st_->maxId.next() && !st_->maxId.value(0).isNull())
        max = st_->maxId.value(0).toLongLong();
    st_->maxId.finish();
    return true;
}

qint64 LibraryDatabase::FirstFreeID(qint64 from)
{
    if (!open_ || from < 1)
        return 0;
    // `from` itself, or the first ID after it whose successor no row holds (rows in ID order,
    // stopping at the first gap).
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(
        QStringLiteral("SELECT ? WHERE NOT EXISTS (SELECT 1 FROM MP3_Library WHERE ID = ?) "
                       "UNION ALL SELECT * FROM (SELECT a.ID + 1 FROM MP3_Library a WHERE a.ID >= ? "
                       "AND a.ID < ? AND NOT EXISTS (SELECT 1 FROM MP3_Library b WHERE b.ID = a.ID + 1) "
                       "ORDER BY a.ID LIMIT 1) LIMIT 1"));
    for (int i = 0; i < 3; ++i)
        q.addBindValue(from);
    q.addBindValue(std::numeric_limits<qint64>::max());
    if (!exec(q, "free ID"))
        return 0;
    return q.next() ? q.value(0).toLongLong() : 0;
}

bool LibraryDatabase::Insert(const LibraryRow& row)
{
    if (!st_ || !StartWriting() || !insertRow(row))
        return false;
    dirty_ = batchDepth_ > 0;
    if (!dirty_)
        checkpointWhenLong();
    return true;
}

bool LibraryDatabase::insertRow(const LibraryRow& row)
{
    sqlite3_stmt* statement = st_->insertRow;
    const auto texts = rowTexts(row);
    qsizetype room = 0;
    for (const QString* v : texts)
        room += v->size() * 3;  // UTF-8 takes at most three bytes for a UTF-16 unit
    std::string& bytes = st_->texts;
    bytes.resize(size_t(room) + 1);  // never empty: an empty value still binds a text, ""
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    char* at = bytes.data();
    sqlite3_bind_int64(statement, 1, row.ID);
    for (int i = 0; i < int(texts.size()); ++i) {
        char* const start = at;
        at = utf8.appendToBuffer(at, *texts[i]);
        sqlite3_bind_text(statement, i + 2, start, int(at - start), SQLITE_STATIC);
    }
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    if (!done)
        sqliteFailed(sqlite3_db_handle(statement), "insert");  // read before the reset
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return done;
}

bool LibraryDatabase::Update(const LibraryRow& row)
{
    if (!st_ || !StartWriting() || !updateRows({row}))
        return false;
    dirty_ = batchDepth_ > 0;
    if (!dirty_)
        checkpointWhenLong();
    return true;
}

bool LibraryDatabase::updateRows(const QVector<LibraryRow>& rows)
{
    for (const LibraryRow& row : rows) {
        bindTexts(st_->update, row);
        st_->update.addBindValue(row.ID);
        if (!exec(st_->update, "update"))
            return false;
    }
    return true;
}

bool LibraryDatabase::Delete(qint64 id)
{
    if (!st_ || !StartWriting())
        return false;
    st_->remove.addBindValue(id);
    if (!exec(st_->remove, "delete"))
        return false;
    dirty_ = batchDepth_ > 0;
    if (!dirty_)
        checkpointWhenLong();
    return true;
}

QString LibraryRow::*const LibraryDatabase::TextFields[RowTexts::Count] = {
    &LibraryRow::Artist, &LibraryRow::Album,    &LibraryRow::Track,       &LibraryRow::Title,
    &LibraryRow::Time,   &LibraryRow::Year,     &LibraryRow::Genre,       &LibraryRow::VA,
    &LibraryRow::Folder, &LibraryRow::FileName, &LibraryRow::LastChanged, &LibraryRow::FileLength};

bool LibraryDatabase::ReadAll(const std::function<void(LibraryRow&)>& onRow)
{
    LibraryRow r;
    return ReadAllTexts([&](const RowTexts& t) {
        for (int i = 0; i < RowTexts::Count; ++i)
            r.*TextFields[i] = t.Text[i].isNull() ? QString() : QString::fromUtf8(t.Text[i]);
        r.ID = t.ID;
        onRow(r);
    });
}

bool LibraryDatabase::ReadAllTexts(const std::function<void(const RowTexts&)>& onRow)
{
    // Reading writes nothing: the caller that has the rows whole turns writing on (StartWriting).
    return readRows(onRow);
}

bool LibraryDatabase::readRows(const std::function<void(const RowTexts&)>& onRow)
{
    if (!open_)
        return false;
    // Straight through SQLite on the connection's own handle: the texts arrive as the UTF-8
    // bytes the file holds, with no value boxed or converted on the way, so that a large library
    // loads at the speed of its file.
    sqlite3* sqlite = sqliteHandle();
    if (!sqlite)
        return false;
    const auto failed = [&] { return sqliteFailed(sqlite, nullptr); };
    const QByteArray sql = QStringLiteral("SELECT %1, ID FROM MP3_Library ORDER BY ID").arg(columnList()).toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(sqlite, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return failed();
    }
    RowTexts t;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int i = 0; i < RowTexts::Count; ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            t.Text[i] = text ? QByteArrayView(text, sqlite3_column_bytes(statement, i)) : QByteArrayView();
        }
        t.ID = sqlite3_column_int64(statement, RowTexts::Count);
        onRow(t);
    }
    // A damaged page ends the walk like the last row does; only the step's answer tells them apart.
    if (step != SQLITE_DONE) {
        failed();  // the error is read before the statement goes
        sqlite3_finalize(statement);
        return false;
    }
    sqlite3_finalize(statement);
    return true;
}

qint64 LibraryDatabase::RowCount()
{
    if (!open_)
        return 0;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM MP3_Library")) && q.next() ? q.value(0).toLongLong() : 0;
}

QString LibraryDatabase::ChangeStamp()
{
    if (!open_)
        return {};
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.exec(QStringLiteral("SELECT Changes FROM LibraryState")) || !q.next())
        return {};
    return QString::number(q.value(0).toLongLong());
}

bool LibraryDatabase::IntegrityOk()
{
    if (!open_)
        return false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    return q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() && q.value(0).toString() == QLatin1String("ok");
}

// ---- batches ----

void LibraryDatabase::beginBatch()
{
    if (batchDepth_ > 0) {
        ++batchDepth_;
        return;
    }
    // Before the batch's transaction: a connection made again for writing holds none.
    const bool writing = StartWriting();
    ++batchDepth_;
    if (!writing)
        return;
    QSqlDatabase::database(connection_, false).transaction();
    dirty_ = false;
    batchRows_ = 0;
    batchStarted_ = QDateTime::currentMSecsSinceEpoch();
}

bool LibraryDatabase::commitBatch()
{
    batchRows_ = 0;
    batchStarted_ = QDateTime::currentMSecsSinceEpoch();
    if (!dirty_)
        return true;
    dirty_ = false;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const bool ok = commitTransaction(true);
    if (ok) {
        ++commits_;
        doneCommitted_ = doneNotes_.size();
    } else {
        db.rollback();
        lostWrites_ = true;
        // The rows of the moves and erasures ended since the last commit are as they were: their
        // notes stay, and the next open puts those rows right from the disk.
        doneNotes_.resize(std::min(doneCommitted_, doneNotes_.size()));
    }
    checkpointWhenLong();
    db.transaction();
    return ok;
}

bool LibraryDatabase::commitTransaction(bool note)
{
    // A statement of our own: Qt's commit keeps SQLite's words of a failure but not its result
    // code, which names the cause (a full disk, a read-only file).
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (q.exec(QStringLiteral("COMMIT")))
        return true;
    if (note)
        noteFailure(q.lastError(), "commit");
    return false;
}

bool LibraryDatabase::Step()
{
    if (batchDepth_ == 0 || !open_)
        return true;
    if (++batchRows_ < BatchRows && QDateTime::currentMSecsSinceEpoch() - batchStarted_ < BatchMillis)
        return true;
    return commitBatch();
}

bool LibraryDatabase::CommitNow()
{
    return batchDepth_ == 0 || !open_ || commitBatch();
}

bool LibraryDatabase::TakeLostWrites()
{
    return std::exchange(lostWrites_, false);
}

void LibraryDatabase::endBatch()
{
    if (batchDepth_ == 0 || --batchDepth_ > 0 || !open_)
        return;
    if (!doneNotes_.isEmpty() && deleteDoneNotes())  // with the last commit
        dirty_ = true;
    doneNotes_.clear();
    doneCommitted_ = 0;
    if (commitTransaction(dirty_)) {
        ++commits_;
    } else {
        if (dirty_)
            lostWrites_ = true;
        QSqlDatabase::database(connection_, false).rollback();
    }
    dirty_ = false;
    checkpointWhenLong();
}

LibraryDatabase::Batch::Batch(LibraryDatabase& db) : db_(db)
{
    db_.beginBatch();
}
LibraryDatabase::Batch::~Batch()
{
    db_.endBatch();
}
bool LibraryDatabase::Batch::Step()
{
    return db_.Step();
}

bool LibraryDatabase::committedAlone(const std::function<bool()>& writes)
{
    if (!st_ || !StartWriting())
        return false;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const bool inBatch = batchDepth_ > 0;
    // A refusal must not take back what the batch holds: that is committed on its own first.
    if (inBatch) {
        if (!commitBatch())
            return false;
    } else if (!db.transaction()) {
        noteFailure(db.lastError(), "begin");
        return false;
    }
    const bool ok = writes() && commitTransaction(true);
    if (ok)
        ++commits_;
    else
        db.rollback();
    checkpointWhenLong();
    if (inBatch) {
        db.transaction();
        dirty_ = false;
    }
    return ok;
}

// ---- where the rows lie ----

namespace {

// path placed from folder `from` to folder `to`: the same place below `to`; a null text when
// path is not a clean path in `from` or below it.
QString placedPath(const QString& path, const QString& from, const QString& to)
{
    if (path == from)
        return to;
    if (path.size() > from.size() && path.startsWith(from) && path.at(from.size()) == QLatin1Char('/')
        && path == QDir::cleanPath(path))
        return to + path.mid(from.size());
    return {};
}

}  // namespace

QString LibraryDatabase::RowsFolder()
{
    if (!open_)
        return {};
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    return q.exec(QStringLiteral("SELECT Folder FROM LibraryState LIMIT 1")) && q.next() ? q.value(0).toString()
                                                                                         : QString();
}

bool LibraryDatabase::recordRowsFolder(const QString& folder, QSqlError* error)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'LibraryState'"))
        || !q.next())
        return true;  // a table of another program's: nowhere to keep it
    // Libraries made before they kept their folder get the column (empty: not known).
    if (!HasColumn(db, QStringLiteral("LibraryState"), QStringLiteral("Folder"))
        && !q.exec(QStringLiteral("ALTER TABLE LibraryState ADD COLUMN Folder TEXT NOT NULL DEFAULT ''"))) {
        if (error)
            *error = q.lastError();
        return false;
    }
    q.prepare(QStringLiteral("UPDATE LibraryState SET Folder = ?"));
    q.addBindValue(folder.isNull() ? QString(QLatin1String("")) : folder);
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError();
    return false;
}

bool LibraryDatabase::SetRowsFolder(const QString& folder)
{
    return batchDepth_ == 0 && StartWriting() && recordRowsFolder(folder);
}

int LibraryDatabase::PlaceRows(const QString& from, const QString& to)
{
    if (!open_ || from.isEmpty() || to.isEmpty() || from == to)
        return 0;
    // The rows are read before anything is written: a damaged page ends the walk early, and a
    // library whose rows cannot be read is refused as its file stands.
    QVector<std::pair<qint64, QString>> rows;
    {
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT ID, strFolder, strFilename FROM MP3_Library"))) {
            noteFailure(q.lastError(), "placing rows");
            return -1;
        }
        while (q.next()) {
            const QString folder = placedPath(q.value(1).toString(), from, to);
            const QString name = q.value(2).toString();
            // A file name that is no name of a file ("..", "../../x.mp3") leads elsewhere, and
            // a path longer than the system lets a path be names no file.
            if (!folder.isNull() && PlainFileName(name)
                && QFile::encodeName(folder).size() + QFile::encodeName(name).size() < PATH_MAX)
                rows.append({q.value(0).toLongLong(), folder});
        }
        if (q.lastError().isValid()) {
            noteFailure(q.lastError(), "placing rows");
            return -1;
        }
    }
    int placed = 0;
    const bool ok = committedAlone([&] {
        const QSqlDatabase db = QSqlDatabase::database(connection_, false);  // the connection that writes
        QSqlQuery q(db);
        QSqlQuery update(db);
        if (!update.prepare(QStringLiteral("UPDATE MP3_Library SET strFolder = ? WHERE ID = ?")))
            return false;
        for (const auto& [id, folder] : rows) {
            update.addBindValue(folder);
            update.addBindValue(id);
            if (!exec(update, "placing rows"))
                return false;
        }
        placed = int(rows.size());
        // The notes of moves a killed run left name the old folder too. The device and inode
        // of a note's file are kept when it is found at either of its places (the library was
        // moved); in a copy they are the original's, and the note gets none.
        if (q.exec(QStringLiteral("SELECT Note, FromPath, ToPath, ViaPath, Device, Inode FROM PendingMoves"))) {
            struct Placed {
                qint64 Note;
                QString From, To, Via;
                qint64 Device, Inode;
            };
            QVector<Placed> notes;
            while (q.next()) {
                Placed n{q.value(0).toLongLong(),
                         placedPath(q.value(1).toString(), from, to),
                         placedPath(q.value(2).toString(), from, to),
                         q.value(3).toString(),
                         q.value(4).toLongLong(),
                         q.value(5).toLongLong()};
                n.Via = n.Via.isEmpty() ? QString(QLatin1String("")) : placedPath(n.Via, from, to);
                if (q.value(1).toString().isEmpty())
                    n.From = QLatin1String("");  // a copy's note: it comes from outside
                if (q.value(2).toString().isEmpty())
                    n.To = QLatin1String("");  // an erase's note: it goes nowhere
                if (n.From.isNull() || n.To.isNull() || n.Via.isNull())
                    continue;  // it leads elsewhere: the settling drops it
                const auto found = [&n](const QString& path) {
                    const FileFacts f = StatFile(path);
                    return f.Exists && qint64(f.Device) == n.Device && qint64(f.Inode) == n.Inode;
                };
                if (!found(n.From) && !found(n.To) && (n.Via.isEmpty() || !found(n.Via)))
                    n.Device = n.Inode = 0;
                notes.append(n);
            }
            q.finish();
            if (!update.prepare(QStringLiteral("UPDATE PendingMoves SET FromPath = ?, ToPath = ?, ViaPath = ?, "
                                               "Device = ?, Inode = ? WHERE Note = ?")))
                return false;
            for (const Placed& n : notes) {
                for (const QVariant& v : {QVariant(n.From), QVariant(n.To), QVariant(n.Via), QVariant(n.Device),
                                          QVariant(n.Inode), QVariant(n.Note)})
                    update.addBindValue(v);
                if (!exec(update, "placing notes of moves"))
                    return false;
            }
        }
        QSqlError error;
        if (!recordRowsFolder(to, &error)) {
            noteFailure(error, "placing rows");
            return false;
        }
        return true;
    });
    return ok ? placed : -1;
}

}  // namespace songdeck::library
