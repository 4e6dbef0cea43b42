#pragma once
// The locks a program holds on a library folder: its turn to open the library (PlaceLock), and its
// use of the library for as long as it has it open (UseLock), which tells whether another program
// has it open. Both are flock locks, which a program lets go of whatever way it ends; a process
// takes each lock of a folder once and counts its own holders of it. Where the file system takes no
// such locks, the open goes on without them.
#include <QString>
#include <QtGlobal>
#include <utility>

namespace songdeck::library {

// The file in a library folder whose lock tells whether a program has the library open (UseLock).
inline const QString UseLockName = QStringLiteral(".Songdeck.mdb-open");

// Held while an open looks at a library's database name and gives the library a file of its own:
// two programs opening one library at once take turns there, so that the second decides on what
// the first put in place, and never puts a copy over the file the first one goes on writing, nor
// takes the first one's copies being made for partial files a killed run left. A lock of the
// folder itself; another holder of this process joins it (the copy is checked by an open of its
// own in the same folder).
class PlaceLock {
public:
    explicit PlaceLock(const QString& folder);
    ~PlaceLock();
    PlaceLock(const PlaceLock&) = delete;
    PlaceLock& operator=(const PlaceLock&) = delete;

private:
    bool holds_ = false;
    std::pair<quint64, quint64> key_;  // the folder's device and inode
};

// Held while a program has a library open: a shared lock of the file UseLockName in the library
// folder. An open takes it in its turn (PlaceLock) and finds out there whether another program has
// the library open: only an open alone may take what it finds for a killed run's (the -wal, partial
// files, noted moves), since another program's are being written. An open that is not alone
// marks the file (a sweep is owed: it, or the program already there, may yet be killed), and the
// mark keeps the file after the last program closes; the next open alone then looks for a killed
// run's leftovers, and clears it. Every program takes it within its turn, so a lock taken alone
// (exclusive) is made shared without another taking it meanwhile. The file takes the database's
// mode, as SQLite's -wal and -shm do. Only a file the program made (a regular file of one name
// that holds nothing but the mark) is marked, emptied or removed. Such a file that a snapshot
// gave another name (`cp -al`, a backup's hard links) is locked as it is; an open alone then puts
// a file of its own in its place, the other name keeping its bytes, and owes the sweep (an open
// that was not alone could not have marked it). Where anything else stands at the name, or the
// file cannot be opened or made, the lock is not taken and the open is not alone (Untold says
// why). Where no such file can be made in the folder (a read-only folder or disk) or the file
// system takes no locks, nothing can be told: the open is taken for alone, as before there was
// such a lock.
class UseLock {
public:
    UseLock() = default;
    ~UseLock() { Release(); }
    UseLock(const UseLock&) = delete;
    UseLock& operator=(const UseLock&) = delete;

    // Takes it for the library folder whose database file is database; the caller holds the
    // folder's PlaceLock. An open of this process that holds it already counts as another
    // program's (it may be writing as one).
    void Take(const QString& folder, const QString& database);
    void Release();
    // No other program (nor another open of this one) had the library open when it was taken.
    bool Alone() const { return alone_; }
    // A sweep is owed: an open that was not alone was made since the last sweep.
    bool SweepOwed() const { return owed_; }
    // The open alone swept what a killed run left: the mark goes.
    void Swept();
    // Why the lock could not be taken, for the user, when that keeps the open from being alone;
    // "" when it was taken, or nothing could be told.
    const QString& Untold() const { return untold_; }

private:
    bool holds_ = false, alone_ = true, owed_ = false;
    std::pair<quint64, quint64> key_;  // the folder's device and inode
    QString untold_;
};

}  // namespace songdeck::library
