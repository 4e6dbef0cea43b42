#pragma once
// A database file read as it stands, through SQLite's own handle: its immutable open reads no
// -wal, takes no lock and writes nothing, beside the file or in it. Only a regular file is opened
// (a named pipe would hold the open for good).
#include <QString>
#include <optional>

struct sqlite3;

namespace songdeck::library {

// The first column of the first row of sql, run on db, as text; nothing when there is no row
// or the statement fails (or db is null).
std::optional<QString> FirstValue(sqlite3* db, const char* sql);

class FileAlone {
public:
    explicit FileAlone(const QString& path);
    ~FileAlone();
    FileAlone(const FileAlone&) = delete;
    FileAlone& operator=(const FileAlone&) = delete;

    // The first column of the first row of sql as text; nothing when there is no row or the
    // statement fails.
    std::optional<QString> First(const char* sql) const { return FirstValue(db_, sql); }
    sqlite3* Handle() const { return db_; }  // null when the file could not be opened or is no regular file

private:
    sqlite3* db_ = nullptr;
};

}  // namespace songdeck::library
