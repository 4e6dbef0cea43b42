#include "library/FileAlone.h"

#include "platform/RegularFile.h"

#include <sqlite3.h>
#include <QUrl>

namespace songdeck::library {

std::optional<QString> FirstValue(sqlite3* db, const char* sql)
{
    std::optional<QString> value;
    sqlite3_stmt* statement = nullptr;
    if (db && sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return value;
}

FileAlone::FileAlone(const QString& path)
{
    // SQLite opens what it finds there as it is, and would wait on a named pipe for good.
    if (!platform::IsRegularFile(path))
        return;
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(path, "/") + "?immutable=1";
    if (sqlite3_open_v2(uri.constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

FileAlone::~FileAlone()
{
    sqlite3_close(db_);
}

}  // namespace songdeck::library
