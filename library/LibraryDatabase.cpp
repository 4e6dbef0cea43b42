#include "library/LibraryDatabase.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QVariant>
#include <atomic>
#include <limits>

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
    case SqlitePerm: {
        const QStorageInfo volume(QFileInfo(path).absolutePath());
        return volume.isValid() && volume.bytesAvailable() < FullBelowBytes ? Failure::DiskFull : Failure::NotWritable;
    }
    default:
        return Failure::Other;
    }
}

QString newConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("songdeck-library-%1").arg(++counter);
}

void bindTexts(QSqlQuery& q, const LibraryRow& r)
{
    const QString* values[] = {&r.Artist, &r.Album,  &r.Track,  &r.Title,       &r.Time,        &r.Year,
                               &r.Genre,  &r.VA,     &r.Folder, &r.FileName,    &r.LastChanged, &r.FileLength};
    for (const QString* v : values)  // never null: a missing value is stored as ""
        q.addBindValue(v->isNull() ? QString(QLatin1String("")) : *v);
}

}  // namespace

struct LibraryDatabase::Statements {
    explicit Statements(const QSqlDatabase& db) : maxId(db), insert(db), update(db), remove(db) {}
    QSqlQuery maxId;
    QSqlQuery insert;
    QSqlQuery update;
    QSqlQuery remove;
};

LibraryDatabase::LibraryDatabase() : connection_(newConnectionName()) {}

LibraryDatabase::~LibraryDatabase() { Close(); }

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

void LibraryDatabase::noteFailure(const QSqlError& error, const QString& what)
{
    lastError_ = what.isEmpty() ? error.text() : QStringLiteral("%1: %2").arg(what, error.text());
    failure_ = failureOf(error, path_);
}

bool LibraryDatabase::exec(QSqlQuery& q, const char* what)
{
    if (q.exec())
        return true;
    noteFailure(q.lastError(), QLatin1String(what));
    return false;
}

bool LibraryDatabase::Open(const QString& path, QString* error)
{
    Close();
    // Reading a database in write-ahead mode makes SQLite create the files it keeps beside it;
    // an open that fails removes those it made (the ones there before may hold committed rows).
    const QString beside[] = {path + QLatin1String("-wal"), path + QLatin1String("-shm")};
    const bool wasBeside[] = {QFile::exists(beside[0]), QFile::exists(beside[1])};
    auto fail = [&](const QString& why, Failure failure) {
        lastError_ = why;
        failure_ = failure;
        if (error)
            *error = why;
        Close();
        for (int i = 0; i < 2; ++i) {
            if (!wasBeside[i])
                QFile::remove(beside[i]);
        }
        return false;
    };
    failure_ = Failure::None;
    if (!QFile::exists(path))  // SQLite would create an empty file
        return fail(QStringLiteral("The file does not exist."), Failure::Other);

    // The queries end with this function, before a failure closes the connection.
    QString why;
    Failure failure = Failure::None;
    const auto connect = [&] {
        // SQLite's own failure: a damaged header makes the file no library this program can open.
        auto failWith = [&](const QSqlError& sqlError) {
            why = sqlError.text();
            failure = failureOf(sqlError, path);
            if (failure == Failure::Damaged)
                failure = Failure::NotALibrary;
            return false;
        };
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(path);
        open_ = true;  // from here on Close() removes the connection
        if (!db.open())
            return failWith(db.lastError());

        // Reading the table's columns fails on a file that is not an SQLite database; nothing has
        // been written to the file before this check passed.
        QSqlQuery columns(db);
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
                why = QStringLiteral("It holds no library table (column %1 is missing).").arg(c);
                failure = Failure::NotALibrary;
                return false;
            }
        }

        // Write-ahead logging: commits need no disk sync each, and a crash leaves what was
        // committed whole.
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        pragma.finish();

        st_ = std::make_unique<Statements>(db);
        const QString columnsText = columnList();
        bool ok = st_->maxId.prepare(QStringLiteral("SELECT MAX(ID) AS MaxID FROM MP3_Library"));
        ok = ok && st_->insert.prepare(QStringLiteral("INSERT INTO MP3_Library (ID, %1) VALUES (?%2)")
                                           .arg(columnsText, QStringLiteral(", ?").repeated(12)));
        QStringList sets;
        for (const char* c : TextColumns)
            sets.append(QLatin1String(c) + QStringLiteral(" = ?"));
        ok = ok && st_->update.prepare(QStringLiteral("UPDATE MP3_Library SET %1 WHERE ID = ?")
                                           .arg(sets.join(QStringLiteral(", "))));
        ok = ok && st_->remove.prepare(QStringLiteral("DELETE FROM MP3_Library WHERE ID = ?"));
        if (!ok) {
            why = QStringLiteral("The library table cannot be used.");
            failure = Failure::NotALibrary;
        }
        return ok;
    };
    if (!connect())
        return fail(why, failure);
    path_ = path;
    lastError_.clear();
    failure_ = Failure::None;
    return true;
}

void LibraryDatabase::Close()
{
    if (!open_)
        return;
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
    path_.clear();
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
    q.prepare(QStringLiteral("SELECT ? WHERE NOT EXISTS (SELECT 1 FROM MP3_Library WHERE ID = ?) "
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
    if (!st_)
        return false;
    st_->insert.addBindValue(row.ID);
    bindTexts(st_->insert, row);
    return exec(st_->insert, "insert");
}

bool LibraryDatabase::Update(const LibraryRow& row)
{
    if (!st_)
        return false;
    bindTexts(st_->update, row);
    st_->update.addBindValue(row.ID);
    return exec(st_->update, "update");
}

bool LibraryDatabase::Delete(qint64 id)
{
    if (!st_)
        return false;
    st_->remove.addBindValue(id);
    return exec(st_->remove, "delete");
}

bool LibraryDatabase::ReadAll(const std::function<void(LibraryRow&)>& onRow)
{
    if (!open_)
        return false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1, ID FROM MP3_Library ORDER BY ID").arg(columnList()))) {
        noteFailure(q.lastError(), QString());
        return false;
    }
    LibraryRow r;
    QString* fields[] = {&r.Artist, &r.Album,  &r.Track,  &r.Title,    &r.Time,        &r.Year,
                         &r.Genre,  &r.VA,     &r.Folder, &r.FileName, &r.LastChanged, &r.FileLength};
    while (q.next()) {
        for (int i = 0; i < 12; ++i)
            *fields[i] = q.value(i).toString();
        r.ID = q.value(12).toLongLong();
        onRow(r);
    }
    // A damaged page ends the walk like the last row does; only the error tells them apart.
    if (q.lastError().isValid()) {
        noteFailure(q.lastError(), QString());
        return false;
    }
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
    return q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next()
           && q.value(0).toString() == QLatin1String("ok");
}

// ---- batches ----

void LibraryDatabase::beginBatch()
{
    if (batchDepth_++ > 0 || !open_)
        return;
    QSqlDatabase::database(connection_, false).transaction();
    batchRows_ = 0;
    batchStarted_ = QDateTime::currentMSecsSinceEpoch();
}

void LibraryDatabase::stepBatch()
{
    if (batchDepth_ == 0 || !open_)
        return;
    if (++batchRows_ < BatchRows && QDateTime::currentMSecsSinceEpoch() - batchStarted_ < BatchMillis)
        return;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    db.commit();
    db.transaction();
    batchRows_ = 0;
    batchStarted_ = QDateTime::currentMSecsSinceEpoch();
}

void LibraryDatabase::endBatch()
{
    if (batchDepth_ == 0 || --batchDepth_ > 0 || !open_)
        return;
    QSqlDatabase::database(connection_, false).commit();
}

LibraryDatabase::Batch::Batch(LibraryDatabase& db) : db_(db) { db_.beginBatch(); }
LibraryDatabase::Batch::~Batch() { db_.endBatch(); }
void LibraryDatabase::Batch::Step() { db_.stepBatch(); }

}  // namespace songdeck::library
