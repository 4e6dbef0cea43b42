#pragma once
// A disk that fails as the test asks, under the SQLite connections of this process: while one
// lives it stands between SQLite and the disk for every connection opened meanwhile (Qt's SQLite
// driver shares the system's SQLite library with the tests). Its failures are those SQLite's own
// file layer reports when the disk fails the same way, so the program sees what it would see on
// a real disk.
//
// Connections opened while it lives go on through it, without faults, after it has gone. One
// made while another lives joins it: the outermost one decides when the layer steps aside.
#include <QString>

namespace songdeck::test {

class FailingDisk {
public:
    enum class Fault {
        None,
        Full,      // no file grows: a write fails as on a full disk, and the shared-memory file
                   // beside a write-ahead database cannot be sized (an I/O error)
        ReadOnly,  // database files opened from now on open for reading only, as when their
                   // owner is another user; connections open already refuse every write as a
                   // connection to such a file does
    };

    FailingDisk();
    ~FailingDisk();
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    // Takes effect at once, also under connections that are open already.
    void Set(Fault fault);
};

// The words the program uses for the cause of each fault ("the disk is full", "read-only").
QString FaultWords(FailingDisk::Fault fault);

}  // namespace songdeck::test
