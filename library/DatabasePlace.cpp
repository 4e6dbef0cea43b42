#include "library/DatabasePlace.h"

#include "library/FileAlone.h"
#include "platform/FileMoves.h"
#include "platform/RealPlace.h"
#include "platform/TemporaryFiles.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <optional>

namespace songdeck::library {
namespace {

bool existsOrLink(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Puts a copy of the file `from` at `to`: written under a name reserved beside `to` and renamed
// into place once whole, so that `to` is as it was until then. False, with *error, when it could
// not be made.
bool placeCopy(const QString& from, const QString& to, QString* error)
{
    const QString copy = platform::ReserveTemporaryBeside(to, error);
    if (copy.isEmpty())
        return false;
    if (platform::CopyTrackFile(from, copy, platform::Overwrite::Yes, error) != platform::FileMove::Done
        || ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(to).constData()) != 0) {
        if (error->isEmpty())
            *error = QStringLiteral("%1 cannot be written: %2").arg(to, platform::SystemErrorText(errno));
        QFile::remove(copy);
        return false;
    }
    return true;
}

// The database file that path names: where path leads when it is a symbolic link (every link
// resolved: SQLite keeps the -wal and -shm beside that file), else path itself. *linked tells
// whether it is a link.
QString databaseFile(const QString& path, bool* linked)
{
    struct stat st {};
    *linked = ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
    const QString file = *linked ? RealPlace(path) : QString();
    return file.isEmpty() ? path : file;  // a link that leads nowhere names no file
}

// The folder the database file records as its rows' (LibraryState.Folder), "" for none, read
// without writing a byte beside the file. A -wal beside it may hold the record that counts (a
// library made or moved by a run that is still going, or was killed, has it only there): the file
// is then read through its log as a private copy of both, in a temporary folder, since SQLite
// writes the -shm beside a file it reads through a -wal. The file alone otherwise, and when no
// copy can be read.
QString recordedFolder(const QString& file)
{
    const char* const folderOfRows = "SELECT Folder FROM LibraryState LIMIT 1";
    const QString log = file + QLatin1String("-wal");
    if (QFileInfo(log).size() > 0) {
        const QTemporaryDir copies;
        const QString copy = copies.filePath(LibraryDatabaseName);
        sqlite3* db = nullptr;
        std::optional<QString> folder;
        if (copies.isValid() && QFile::copy(file, copy) && QFile::copy(log, copy + QLatin1String("-wal"))
            && sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            folder = FirstValue(db, folderOfRows);
        sqlite3_close(db);  // a handle whose open failed too
        if (folder)
            return *folder;
    }
    return FileAlone(file).First(folderOfRows).value_or(QString());
}

// The folder of the other library whose database `file` is, a link at `path` leading to it: the
// folder the file records as its rows' (recordedFolder) when that is not the folder of path and
// still holds the file as its library database. "" when the file is this library's kept
// elsewhere, or records no folder.
QString otherLibraryOf(const QString& path, const QString& file)
{
    const QString recorded = recordedFolder(file);
    const QString theirs = RealPlace(recorded);
    if (theirs.isEmpty() || theirs == RealPlace(QFileInfo(path).absolutePath()))
        return {};
    return platform::SameFile(QDir(recorded).filePath(LibraryDatabaseName), file) ? recorded : QString();
}

}  // namespace

DatabasePlace PlaceDatabase(const QString& path)
{
    using Failure = LibraryDatabase::Failure;
    DatabasePlace place;
    place.Path = path;
    bool linked = false;
    place.File = databaseFile(path, &linked);
    const auto refuse = [&](const QString& why, Failure failure) {
        place.Is = DatabasePlace::Outcome::Refused;
        place.Why = why;
        place.Failure = failure;
        return place;
    };
    if (!QFile::exists(place.File))  // SQLite would create an empty file
        return refuse(QStringLiteral("The file does not exist."), Failure::Other);
    if (QFileInfo(place.File).isDir())
        return refuse(QStringLiteral("It is a folder."), Failure::Folder);
    if (!linked) {
        place.Is = DatabasePlace::Outcome::Own;
        return place;
    }
    place.Linked = place.File;
    // Another library's database is never written through a link to it: this library's
    // database is made at the link's place.
    place.OtherLibrary = otherLibraryOf(path, place.Linked);
    if (place.OtherLibrary.isEmpty()) {
        place.Is = DatabasePlace::Outcome::KeptElsewhere;
        return place;
    }
    place.Is = DatabasePlace::Outcome::CopyOfOther;
    place.File = path;
    return place;
}

bool CopyOfLinked(const QString& file, const QString& path, QString* error)
{
    for (const char* suffix : {"-wal", "-journal"}) {  // the files beside it that may hold committed rows
        const QString log = file + QLatin1String(suffix), ours = path + QLatin1String(suffix);
        if (QFileInfo(log).isFile()) {
            if (!placeCopy(log, ours, error))
                return false;
        } else if (existsOrLink(ours) && ::unlink(QFile::encodeName(ours).constData()) != 0) {
            *error = QStringLiteral("%1 cannot be removed: %2").arg(ours, platform::SystemErrorText(errno));
            return false;
        }
    }
    return placeCopy(file, path, error);
}

bool GiveOwnFiles(const QString& path, bool* shared, QString* error)
{
    for (const char* suffix : {"", "-wal", "-journal", "-shm"}) {
        const QString name = path + QLatin1String(suffix);
        struct stat st {};
        if (::lstat(QFile::encodeName(name).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink < 2)
            continue;
        *shared = true;
        if (qstrcmp(suffix, "-shm") == 0) {
            if (::unlink(QFile::encodeName(name).constData()) != 0) {
                *error = QStringLiteral("%1 cannot be removed: %2").arg(name, platform::SystemErrorText(errno));
                return false;
            }
            continue;
        }
        if (!placeCopy(name, name, error))
            return false;
    }
    return true;
}

}  // namespace songdeck::library
