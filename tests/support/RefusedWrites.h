#pragma once
// A library database that refuses writes, the two ways a user's disk does it:
//   ReadOnly  the open connection refuses every write statement at once, as SQLite does for a
//             write-protected file (the connection is switched to query-only);
//   DiskFull  every write SQLite makes to any database file, its journal or its log fails as on a
//             full disk: statements still run in memory, and a transaction fails when it is
//             committed, leaving the file as its last commit left it.
// DiskFull works through a file layer under SQLite that passes everything through until it is
// switched on; InstallRefusingDisk() puts it under every connection opened afterwards, so call it
// before the library is opened.
#include <QString>

namespace songdeck::test {

enum class Refusal { None, ReadOnly, DiskFull };

void InstallRefusingDisk();

// Switches the refusal on (or off with None) for the open library database at path; DiskFull
// holds for every database of the process.
void RefuseWrites(const QString& databasePath, Refusal how);

// The words the program uses for the cause of each refusal ("read-only", "full").
QString RefusalWords(Refusal how);

}  // namespace songdeck::test
