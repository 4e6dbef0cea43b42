#pragma once
// Whether another program has a library open, told by a lock each program holds while it has it
// open.
#include <QString>
#include <QtGlobal>
#include <utility>

namespace songdeck::library {

// The file in a library folder whose lock tells whether a program has the library open (UseLock).
inline const QString UseLockName = QStringLiteral(".Songdeck.mdb-open");

// Held while a program has a library open: a shared lock (flock) of the file UseLockName in the
// library folder, which a program lets go of whatever way it ends. An open takes it in its turn
// (PlaceLock, library/DatabasePlace.h) and finds out there whether another program has the
// library open: only an open alone may take what it finds for a killed run's (the -wal, partial
// files, noted moves), since another program's are being written. An open that is not alone
// marks the file (a sweep is owed: it, or the program already there, may yet be killed), and the
// mark keeps the file after the last program closes; the next open alone then looks for a killed
// run's leftovers, and clears it. Every program takes it within its turn, so a lock taken alone
// (exclusive) is made shared without another taking it meanwhile. Where no such file can be made
// or locked (a read-only folder, a file system without locks), nothing can be told: the open is
// taken for alone, as before there was such a lock.
class UseLock {
public:
    UseLock() = default;
    ~UseLock() { Release(); }
    UseLock(const UseLock&) = delete;
    UseLock& operator=(const UseLock&) = delete;

    // Takes it for the library folder; the caller holds the folder's PlaceLock. An open of this
    // process that holds it already counts as another program's (it may be writing as one).
    void Take(const QString& folder);
    void Release();
    // No other program (nor another open of this one) had the library open when it was taken.
    bool Alone() const { return alone_; }
    // A sweep is owed: an open that was not alone was made since the last sweep.
    bool SweepOwed() const { return owed_; }
    // The open alone swept what a killed run left: the mark goes.
    void Swept();

private:
    bool holds_ = false, alone_ = true, owed_ = false;
    std::pair<quint64, quint64> key_;  // the folder's device and inode
};

}  // namespace songdeck::library
