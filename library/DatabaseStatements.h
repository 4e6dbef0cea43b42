#pragma once
// What the library database's own files (LibraryDatabase.cpp, MoveJournal.cpp) share: the
// statements a connection keeps prepared, and the parts of the schema a library made before may
// lack.
#include "library/LibraryDatabase.h"

#include <sqlite3.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <string>

namespace songdeck::library {

struct LibraryDatabase::Statements {
    explicit Statements(const QSqlDatabase& db) : maxId(db), update(db), remove(db), noteInsert(db), noteDelete(db) {}
    QSqlQuery maxId;
    QSqlQuery update;
    QSqlQuery remove;
    QSqlQuery noteInsert;  // prepared with the note table, at the first move
    QSqlQuery noteDelete;
    // New rows go straight through SQLite: a scan adds thousands of them, and binding each
    // value as UTF-8 text costs a fraction of boxing it for Qt.
    sqlite3_stmt* insertRow = nullptr;
    std::string texts;  // the bound texts of the row being inserted
    ~Statements() { sqlite3_finalize(insertRow); }
};

// Whether the table has the column: a library made before it was kept gets it at its first write.
bool HasColumn(const QSqlDatabase& db, const QString& table, const QString& column);

// The triggers that count every note of a move written or removed in the state row: a commit of
// notes alone must write the row as any other commit (see completeState).
QStringList NoteCounting(bool replace);

}  // namespace songdeck::library
