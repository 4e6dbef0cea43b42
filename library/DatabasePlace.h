#pragma once
// Whose database the file at a library's database name is, decided before SQLite reads it: the
// library's own (at its name, or kept elsewhere through a symbolic link), another's that this
// library gets a copy of, or none that can be opened. And the steps that give a library a file of
// its own without changing another's.
#include "library/LibraryDatabase.h"

#include <QString>

namespace songdeck::library {

struct DatabasePlace {
    enum class Outcome {
        Own,            // the file at the name is this library's database
        KeptElsewhere,  // a symbolic link leads to this library's database, used where it is
        CopyOfOther,    // a symbolic link leads to a database that is not this library's: the
                        // link's place gets a copy of it, and that file is only read
        Refused,        // nothing can be opened there (Failure and Why say why)
    };
    Outcome Is = Outcome::Refused;
    QString Path;  // the name opened, in the library folder
    // The file the library's database is: Path, or where a link at Path leads when that file is
    // this library's (KeptElsewhere). SQLite keeps its files beside it.
    QString File;
    QString Linked;        // where a symbolic link at Path leads; "" when Path is no link
    QString OtherLibrary;  // CopyOfOther: the folder of the library whose database Linked is
    LibraryDatabase::Failure Failure = LibraryDatabase::Failure::None;  // Refused: why, for the user
    QString Why;
};

// Decides whose database the file at path (a library's database name) is. Reads only: no file is
// written, beside it or anywhere else but a private temporary folder.
DatabasePlace PlaceDatabase(const QString& path);

// The link at path to another library's database `file` becomes a database of this library's
// own: copies of the file and of the files beside it that hold committed rows, each put in place
// beside the link, the database last, so that a kill leaves the link as it was. A -wal or
// -journal beside the link that the file lacks goes: SQLite keeps the files of a linked database
// beside the file it leads to, so one beside the link is no log of it (an open killed before it
// placed the database left a copy of a log the file has taken in since, and read with the copy of
// the file as it is now it would be another state's). The other library's files are only read.
// False, with *error, when a copy could not be made or such a file could not go.
bool CopyOfLinked(const QString& file, const QString& path, QString* error);

// The database file at path and the files SQLite keeps beside it become files of its own where
// they are one file with another name (hard links): each is copied beside itself and the copy
// renamed into place, so the other names keep the file as it was; a shared -shm (an index SQLite
// makes again from the -wal) only loses this name. *shared is set when one was shared; false,
// with *error, when a copy could not be made (nothing of this library may then be written).
bool GiveOwnFiles(const QString& path, bool* shared, QString* error);

}  // namespace songdeck::library
