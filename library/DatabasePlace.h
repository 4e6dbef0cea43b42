#pragma once
// Whose database the file at a library's database name is, decided before SQLite reads it: the
// library's own (at its name, or kept elsewhere through a symbolic link), one that is not this
// library's and that this library gets a copy of, or none that can be opened. And the steps that
// give a library a file of its own without changing another's.
#include "library/LibraryDatabase.h"

#include <QString>
#include <QStringList>

namespace songdeck::library {

struct DatabasePlace {
    enum class Outcome {
        Own,            // the file at the name is this library's database
        KeptElsewhere,  // a symbolic link leads to this library's database, used where it is
        CopyOfOther,    // a symbolic link leads to a database that is not this library's: the
                        // link's place gets a copy of it, and that file is only read
        Refused,        // nothing can be opened there (Failure and Why say why)
    };
    // Why a linked database is not this library's (CopyOfOther).
    enum class Whose {
        None,
        OtherLibrary,  // the folder it records still holds it as its database
        OtherFolder,   // it records another folder, which does not hold it (a library moved away
                       // from its database kept elsewhere, a copy of a library never opened)
        NoFolder,      // it records no folder (made before libraries kept one)
        Unreadable,    // what it records cannot be read (a -wal of which no private copy can be
                       // made, a file that is no database)
    };
    Outcome Is = Outcome::Refused;
    Whose Owner = Whose::None;
    QString Path;  // the name opened, in the library folder
    // The file the library's database is: Path, or where a link at Path leads when that file is
    // this library's (KeptElsewhere). SQLite keeps its files beside it.
    QString File;
    QString Linked;  // where a symbolic link at Path leads; "" when Path is no link
    // The link at Path that was decided on (its device and inode): a copy takes the link's place
    // only while the name still is that link.
    quint64 LinkDevice = 0, LinkInode = 0;
    QString Recorded;  // the folder the linked file records as its rows' ("" for none)
    LibraryDatabase::Failure Failure = LibraryDatabase::Failure::None;  // Refused: why, for the user
    QString Why;

    // The files an open of this place may change: the database and the files SQLite keeps beside
    // it, at the place that is this library's. None for a refused one; never the linked file of
    // another.
    QStringList MayChange() const;
    // CopyOfOther: what the load report says of the copy, after the database's name ("was a link
    // to ...: this library now has a file of its own, ...").
    QString CopyNote() const;
};

// Decides whose database the file at path (a library's database name) is. A linked database is
// this library's only when the folder it records is this library's folder, both by their real
// place. A dangling or looping link, a folder, anything but a regular file (a named pipe, a
// socket, a device) at the database's name or at a name SQLite keeps beside it (-wal, -shm,
// -journal), a symbolic link at such a name beside the database's file (SQLite would write through
// it, or make or remove a file at its name; beside a link at the database's name, one to the same
// name beside the file it leads to is a library copied as links, the copy's to replace), and a
// file shorter than a database's header beside a -wal or -journal (which SQLite would remove at
// its first read) are refused, before anything is opened. Reads only: nothing is written but in a
// private temporary folder.
DatabasePlace PlaceDatabase(const QString& path);

// The copy a link to a database that is not this library's is replaced by: the linked file and
// the files beside it that may hold committed rows (-wal, -journal), copied under a name reserved
// beside the link, to be checked where they are (opened as a library, its rows read to the end)
// before the copy takes the link's place. Until PutInPlace the link and everything beside it are
// as they were; what was not put in place goes with the object, and what a killed run left is
// found at the next open (RemoveLeftoversOf).
class LinkedCopy {
public:
    LinkedCopy() = default;
    ~LinkedCopy();
    LinkedCopy(const LinkedCopy&) = delete;
    LinkedCopy& operator=(const LinkedCopy&) = delete;

    // False, with *error, when a copy could not be made.
    bool Make(const DatabasePlace& place, QString* error);
    // The copy of the database, SQLite's files beside it.
    QString File() const { return copy_; }
    enum class Put {
        Done,
        NameChanged,  // the name is no longer the link decided on: nothing was put in place and
                      // the copy is gone (the open decides again on what is there now)
        Failed,       // *error says why
    };
    // The copy's logs, then the copy, each renamed over its name beside the link: the database
    // last, so that a kill leaves the link. A -wal or -journal beside the link that the copy lacks
    // is no log of it (the copy of a log an open killed between these steps left) and goes, and so
    // does a link of the -shm's name (a library copied as links), which SQLite would write through.
    // Only while the name still is the link the copy was made for.
    Put PutInPlace(QString* error);

private:
    void removeCopies();
    bool stillTheLink() const;
    QString copy_;
    QString link_;
    QString linked_;
    quint64 device_ = 0, inode_ = 0;
};

// The database file at path and the files SQLite keeps beside it become files of its own where
// they are one file with another name (hard links): each is copied beside itself and the copy
// renamed into place, so the other names keep the file as it was; a shared -shm (an index SQLite
// makes again from the -wal) only loses this name. *shared is set when one was shared; false,
// with *error, when a copy could not be made (nothing of this library may then be written).
bool GiveOwnFiles(const QString& path, bool* shared, QString* error);
// The database file at path or a file SQLite keeps beside it is one file with another name (a hard
// link): what GiveOwnFiles would give a file of its own.
bool SharedThroughLinks(const QString& path);

}  // namespace songdeck::library
