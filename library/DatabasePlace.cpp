#include "library/DatabasePlace.h"

#include "library/FileAlone.h"
#include "platform/FileMoves.h"
#include "platform/Helpers.h"
#include "platform/RealPlace.h"
#include "platform/RegularFile.h"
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
#include <utility>

namespace songdeck::library {
namespace {

// The files beside a database that may hold its committed rows.
const char* const Logs[] = {"-wal", "-journal"};

bool removeName(const QString& path, QString* error)
{
    if (!ExistsOrLink(path) || ::unlink(QFile::encodeName(path).constData()) == 0)
        return true;
    *error = QStringLiteral("%1 cannot be removed: %2").arg(path, platform::SystemErrorText(errno));
    return false;
}

bool renameOver(const QString& from, const QString& to, QString* error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *error = QStringLiteral("%1 cannot be written: %2").arg(to, platform::SystemErrorText(errno));
    return false;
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
        || !renameOver(copy, to, error)) {
        QFile::remove(copy);
        return false;
    }
    return true;
}

// The folder a database records as its rows' (LibraryState.Folder): "" for none (a library made
// before libraries kept it), nothing when db cannot be read.
std::optional<QString> folderRecordedIn(sqlite3* db)
{
    if (!FirstValue(db, "SELECT count(*) FROM sqlite_master"))
        return std::nullopt;
    return FirstValue(db, "SELECT Folder FROM LibraryState LIMIT 1").value_or(QString());
}

// The folder the database file records as its rows', read without writing a byte beside the
// file; nothing when it cannot be read. A -wal beside it holds the record that counts (a library
// made or moved by a run that is still going, or was killed, has it only there): the file is then
// read through its log as a private copy of both, in a temporary folder, since SQLite writes the
// -shm beside a file it reads through a -wal. A log of which no such copy can be read leaves the
// record unread: the file alone may hold an older one.
std::optional<QString> recordedFolder(const QString& file)
{
    const QString log = file + QLatin1String("-wal");
    if (QFileInfo(log).size() == 0)
        return folderRecordedIn(FileAlone(file).Handle());
    const QTemporaryDir copies;
    const QString copy = copies.filePath(LibraryDatabaseName);
    sqlite3* db = nullptr;
    std::optional<QString> folder;
    if (copies.isValid() && QFile::copy(file, copy) && QFile::copy(log, copy + QLatin1String("-wal"))
        && sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        folder = folderRecordedIn(db);
    sqlite3_close(db);  // a handle whose open failed too
    return folder;
}

// The symbolic link at path leads to `to` (a real place): every link resolved or, where it leads
// nowhere, its target's folder.
bool leadsTo(const QString& path, const QString& to)
{
    if (!QFileInfo(path).isSymLink())
        return false;
    if (const QString real = RealPlace(path); !real.isEmpty())
        return real == to;
    const QFileInfo target(QFileInfo(path).symLinkTarget());
    return RealPlace(target.absolutePath()) + QLatin1Char('/') + target.fileName() == to;
}

// What stands at a name SQLite keeps beside a database, said after the name ("is a named pipe, not a
// file"), when SQLite may not open it: anything but a regular file, and any symbolic link, which
// SQLite would follow, writing the library's changes into the file it leads to, or would take for
// no file at all and make or remove at its name. "" for a regular file or nothing there, and for a
// link of a library copied as links (copiedAsLinks) that leads to a regular file or to nothing.
QString besideIs(const QString& path, bool copiedAsLinks)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    if (!S_ISLNK(st.st_mode)) {
        const QString what = platform::NotAFileKind(path);
        return what.isEmpty() ? QString() : QStringLiteral("is %1, not a file").arg(what);
    }
    const QString target = QFileInfo(path).symLinkTarget();
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno == ELOOP)
            return QStringLiteral("is a symbolic link that leads round in a loop of links (to %1), never to a file")
                .arg(target);
        if (copiedAsLinks)  // the file it was copied from went since (that library was closed)
            return {};
        return QStringLiteral("is a symbolic link to %1, which does not exist").arg(target);
    }
    if (const QString what = platform::NotAFileKind(path); !what.isEmpty())
        return QStringLiteral("is a symbolic link to %1, which is %2, not a file").arg(target, what);
    if (copiedAsLinks)
        return {};
    return QStringLiteral("is a symbolic link to %1, into which the database would write its changes").arg(target);
}

// A file shorter than a database's header beside a log: it was cut short, and SQLite may take it for
// a new database and remove the log at its first read, and with it the library's last state.
// Why it is refused, "" when it is not such a file.
QString shortBesideLog(const QString& file)
{
    constexpr qint64 HeaderBytes = 100;
    const qint64 size = QFileInfo(file).size();
    if (size >= HeaderBytes)
        return {};
    const QString length = size == 0   ? QStringLiteral("It is empty (0 bytes)")
                           : size == 1 ? QStringLiteral("It is 1 byte long, too short to be a database")
                                       : QStringLiteral("It is %1 bytes long, too short to be a database").arg(size);
    for (const char* suffix : Logs) {
        const QString log = file + QLatin1String(suffix);
        if (QFileInfo(log).isFile())
            return QStringLiteral(
                       "%1, while %2 beside it holds the library's last changes: the file was cut short (an "
                       "interrupted copy, a full disk?). Both were left as they are; put a whole copy of the "
                       "database file in its place to open the library.")
                .arg(length, log);
    }
    return {};
}

}  // namespace

DatabasePlace PlaceDatabase(const QString& path)
{
    using Failure = LibraryDatabase::Failure;
    using Outcome = DatabasePlace::Outcome;
    DatabasePlace place;
    place.Path = path;
    place.File = path;
    const auto refuse = [&](const QString& why, Failure failure) {
        place.Is = Outcome::Refused;
        place.Why = why;
        place.Failure = failure;
        return place;
    };
    struct stat st {};
    const bool linked = ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
    if (linked) {
        // Every link resolved: SQLite keeps the -wal and -shm beside the file it leads to.
        place.Linked = RealPlace(path);
        if (place.Linked.isEmpty() || !QFile::exists(place.Linked)) {
            place.Linked.clear();
            return refuse(platform::DeadLinkReason(path), Failure::Other);
        }
        place.File = place.Linked;
        place.LinkDevice = st.st_dev;
        place.LinkInode = st.st_ino;
    }
    if (!QFile::exists(place.File))  // SQLite would create an empty file
        return refuse(QStringLiteral("The file does not exist."), Failure::Other);
    if (QFileInfo(place.File).isDir())
        return refuse(QStringLiteral("It is a folder."), Failure::Folder);
    if (const QString what = platform::NotAFileKind(place.File); !what.isEmpty())
        return refuse(
            linked ? QStringLiteral("It is a symbolic link to %1, which is %2, not a file.").arg(place.Linked, what)
                   : QStringLiteral("It is %1, not a file.").arg(what),
            Failure::Other);
    // What stands at the names SQLite keeps beside the database (beside the file a link leads to,
    // and beside the link, which a copy may take) is looked at before SQLite opens any of them.
    for (const QString& base : linked ? QStringList{place.File, path} : QStringList{path}) {
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            const QString beside = base + QLatin1String(suffix);
            // Beside a link, a link to the same name beside the file it leads to is a library
            // copied as links: the copy's own files take its place.
            const bool copiedAsLinks = linked && base == path && leadsTo(beside, place.Linked + QLatin1String(suffix));
            if (const QString what = besideIs(beside, copiedAsLinks); !what.isEmpty())
                return refuse(
                    QStringLiteral("%1 beside it %2, where the database keeps its changes. Nothing was opened; "
                                   "move it away to open the library.")
                        .arg(beside, what),
                    Failure::Other);
        }
    }
    if (const QString why = shortBesideLog(place.File); !why.isEmpty())
        return refuse(why, Failure::Damaged);
    if (!linked) {
        place.Is = Outcome::Own;
        return place;
    }
    // A linked database is this library's only when the folder it records is this library's:
    // any other is never written through the link, and this library's database is made at the
    // link's place.
    const std::optional<QString> recorded = recordedFolder(place.Linked);
    place.Recorded = recorded.value_or(QString());
    const QString theirs = place.Recorded.isEmpty() ? QString() : RealPlace(place.Recorded);
    if (!theirs.isEmpty() && theirs == RealPlace(QFileInfo(path).absolutePath())) {
        place.Is = Outcome::KeptElsewhere;
        return place;
    }
    place.Is = Outcome::CopyOfOther;
    place.File = path;
    if (!recorded)
        place.Owner = DatabasePlace::Whose::Unreadable;
    else if (place.Recorded.isEmpty())
        place.Owner = DatabasePlace::Whose::NoFolder;
    else if (platform::SameFile(QDir(place.Recorded).filePath(LibraryDatabaseName), place.Linked))
        place.Owner = DatabasePlace::Whose::OtherLibrary;
    else
        place.Owner = DatabasePlace::Whose::OtherFolder;
    return place;
}

QStringList DatabasePlace::MayChange() const
{
    if (Is == Outcome::Refused)
        return {};
    QStringList files;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        files.append(File + QLatin1String(suffix));
    return files;
}

QString DatabasePlace::CopyNote() const
{
    const QString own =
        QStringLiteral(": this library now has a file of its own, a copy of that one, and %1 is unchanged.");
    switch (Owner) {
    case Whose::OtherLibrary:
        return QStringLiteral("was a link to the database of the library in %1").arg(Recorded)
               + own.arg(QStringLiteral("the library in %1").arg(Recorded));
    case Whose::OtherFolder:
        return QStringLiteral(
                   "was a link to %1, the database of the library in %2, which is not this folder (a library "
                   "moved or copied since)")
                   .arg(Linked, Recorded)
               + own.arg(Linked);
    case Whose::NoFolder:
        return QStringLiteral("was a link to %1, a library database that records no library folder").arg(Linked)
               + own.arg(Linked);
    case Whose::Unreadable:
        return QStringLiteral("was a link to %1, whose library folder could not be read").arg(Linked) + own.arg(Linked);
    case Whose::None:
        break;
    }
    return {};
}

LinkedCopy::~LinkedCopy()
{
    removeCopies();
}

void LinkedCopy::removeCopies()
{
    if (copy_.isEmpty())
        return;
    for (const char* suffix : {"", "-wal", "-journal", "-shm"})
        QFile::remove(copy_ + QLatin1String(suffix));
    copy_.clear();
}

bool LinkedCopy::Make(const DatabasePlace& place, QString* error)
{
    removeCopies();
    link_ = place.Path;
    linked_ = place.Linked;
    device_ = place.LinkDevice;
    inode_ = place.LinkInode;
    copy_ = platform::ReserveTemporaryBeside(link_, error);
    if (copy_.isEmpty())
        return false;
    bool ok = platform::CopyTrackFile(place.Linked, copy_, platform::Overwrite::Yes, error) == platform::FileMove::Done;
    for (const char* suffix : Logs) {
        const QString log = place.Linked + QLatin1String(suffix);
        if (ok && QFileInfo(log).isFile())
            ok = platform::CopyTrackFile(log, copy_ + QLatin1String(suffix), platform::Overwrite::Yes, error)
                 == platform::FileMove::Done;
    }
    if (!ok)
        removeCopies();
    return ok;
}

bool LinkedCopy::stillTheLink() const
{
    struct stat st {};
    return ::lstat(QFile::encodeName(link_).constData(), &st) == 0 && S_ISLNK(st.st_mode)
           && quint64(st.st_dev) == device_ && quint64(st.st_ino) == inode_ && RealPlace(link_) == linked_;
}

LinkedCopy::Put LinkedCopy::PutInPlace(QString* error)
{
    // Looked at before the logs beside the name are replaced, and again just before the file is:
    // a name that changed meanwhile keeps what is there now.
    if (!stillTheLink()) {
        removeCopies();
        return Put::NameChanged;
    }
    for (const char* suffix : Logs) {
        const QString log = copy_ + QLatin1String(suffix), ours = link_ + QLatin1String(suffix);
        if (!(ExistsOrLink(log) ? renameOver(log, ours, error) : removeName(ours, error)))
            return Put::Failed;
    }
    const QString index = link_ + QLatin1String("-shm");
    if (QFileInfo(index).isSymLink() && !removeName(index, error))
        return Put::Failed;
    if (!stillTheLink()) {
        removeCopies();
        return Put::NameChanged;
    }
    if (!renameOver(copy_, link_, error))
        return Put::Failed;
    QFile::remove(copy_ + QLatin1String("-shm"));
    copy_.clear();
    return Put::Done;
}

namespace {

// The database file and every file SQLite keeps beside it.
const char* const DatabaseFiles[] = {"", "-wal", "-journal", "-shm"};

// name is a regular file with another name too (a hard link).
bool hasOtherName(const QString& name)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(name).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink >= 2;
}

}  // namespace

bool SharedThroughLinks(const QString& path)
{
    for (const char* suffix : DatabaseFiles) {
        if (hasOtherName(path + QLatin1String(suffix)))
            return true;
    }
    return false;
}

bool GiveOwnFiles(const QString& path, bool* shared, QString* error)
{
    for (const char* suffix : DatabaseFiles) {
        const QString name = path + QLatin1String(suffix);
        if (!hasOtherName(name))
            continue;
        *shared = true;
        if (qstrcmp(suffix, "-shm") == 0) {
            if (!removeName(name, error))
                return false;
            continue;
        }
        if (!placeCopy(name, name, error))
            return false;
    }
    return true;
}

}  // namespace songdeck::library
