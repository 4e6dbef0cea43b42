#include "library/LibraryDatabase.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <sqlite3.h>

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

bool LibraryDatabase::exec(QSqlQuery& q, const char* what)
{
    if (q.exec())
        return true;
    lastError_ = QStringLiteral("%1: %2").arg(QLatin1String(what), q.lastError().text());
    return false;
}

bool LibraryDatabase::Open(const QString& path, QString* error)
{
    Close();
    auto fail = [&](const QString& why) {
        lastError_ = why;
        if (error)
            *error = why;
        Close();
        return false;
    };
    if (!QFile::exists(path))  // SQLite would create an empty file
        return fail(QStringLiteral("The file does not exist."));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(path);
        open_ = true;  // from here on Close() removes the connection
        if (!db.open())
            return fail(db.lastError().text());

        // Reading the table's columns fails on a file that is not an SQLite database; nothing has
        // been written to the file before this check passed.
        QSqlQuery columns(db);
        if (!columns.exec(QStringLiteral("SELECT name FROM pragma_table_info('MP3_Library')")))
            return fail(columns.lastError().text());
        QSet<QString> found;
        while (columns.next())
            found.insert(columns.value(0).toString());
        columns.finish();
        QStringList wanted = {QStringLiteral("ID")};
        for (const char* c : TextColumns)
            wanted.append(QLatin1String(c));
        for (const QString& c : wanted) {
            if (!found.contains(c))
                return fail(QStringLiteral("It holds no library table (column %1 is missing).").arg(c));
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
        if (!ok)
            return fail(QStringLiteral("The library table cannot be used."));
    }
    path_ = path;
    lastError_.clear();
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

qint64 LibraryDatabase::MaxID()
{
    if (!st_ || !exec(st_->maxId, "next ID"))
        return -1;
    qint64 max = 0;
    if (st_->maxId.next() && !st_->maxId.value(0).isNull())
        max = st_->maxId.value(0).toLongLong();
    st_->maxId.finish();
    return max;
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

QString LibraryRow::* const LibraryDatabase::TextFields[RowTexts::Count] = {
    &LibraryRow::Artist, &LibraryRow::Album, &LibraryRow::Track,    &LibraryRow::Title,
    &LibraryRow::Time,   &LibraryRow::Year,  &LibraryRow::Genre,    &LibraryRow::VA,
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
    if (!open_)
        return false;
    // Straight through SQLite on the connection's own handle: the texts arrive as the UTF-8
    // bytes the file holds, with no value boxed or converted on the way, so that a large library
    // loads at the speed of its file.
    const QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    sqlite3* sqlite = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                          ? *static_cast<sqlite3* const*>(handle.constData())
                          : nullptr;
    if (!sqlite) {
        lastError_ = QStringLiteral("read: the database connection has no SQLite handle");
        return false;
    }
    const QByteArray sql = QStringLiteral("SELECT %1, ID FROM MP3_Library ORDER BY ID").arg(columnList()).toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(sqlite, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        lastError_ = QStringLiteral("read: ") + QString::fromUtf8(sqlite3_errmsg(sqlite));
        sqlite3_finalize(statement);
        return false;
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
    const bool whole = step == SQLITE_DONE;
    if (!whole)
        lastError_ = QStringLiteral("read: ") + QString::fromUtf8(sqlite3_errmsg(sqlite));
    sqlite3_finalize(statement);
    return whole;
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
