#include "library/LibraryUse.h"

#include "platform/RegularFile.h"
#include "platform/TemporaryFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <cerrno>
#include <cstring>
#include <tuple>

namespace songdeck::library {

namespace {

// The locks of library folders this process holds, by kind and the folder's device and inode: how
// many of its own hold each, the descriptor that holds it, and the locked file's name (the use
// lock's, which its last holder removes).
enum class Kind { Turn, Use };
struct Held {
    int holders = 0;
    int fd = -1;
    QByteArray name;
};
using HeldKey = std::tuple<Kind, quint64, quint64>;
QMutex heldMutex;
QMap<HeldKey, Held> held;

HeldKey heldKey(Kind kind, const std::pair<quint64, quint64>& folder)
{
    return {kind, folder.first, folder.second};
}

// flock that waits, again when a signal broke the wait.
bool lockWaiting(int fd, int operation)
{
    int locked = 0;
    do
        locked = ::flock(fd, operation);
    while (locked != 0 && errno == EINTR);
    return locked == 0;
}

// What an open that is not alone writes into the use lock's file: a sweep is owed.
constexpr char Mark[] = "sweep owed\n";
constexpr qint64 MarkBytes = sizeof(Mark) - 1;

// The use lock's file is marked: a sweep is owed.
bool marked(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_size > 0;
}

// The file at name is the one open as fd (not one the last holder removed, nor one put there since).
bool isNamed(int fd, const QByteArray& name)
{
    struct stat locked {};
    struct stat named {};
    return ::fstat(fd, &locked) == 0 && ::lstat(name.constData(), &named) == 0 && locked.st_dev == named.st_dev
           && locked.st_ino == named.st_ino;
}

// Why what stands at the use lock's name is no file the lock may be taken on, for the user: a
// symbolic link (which would lead the lock elsewhere) or anything but a regular file, which is
// never opened. "" for a regular file or nothing there.
QString inTheWay(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    const QString why = platform::WhyNotAFileAt(path);
    return why.isEmpty() ? QStringLiteral("It is a symbolic link to %1.").arg(QFileInfo(path).symLinkTarget()) : why;
}

// The file open as fd, of size bytes, holds nothing but the mark, or nothing.
bool onlyMark(int fd, off_t size)
{
    char bytes[MarkBytes] = {};
    return size == 0
           || (size == MarkBytes && ::pread(fd, bytes, MarkBytes, 0) == MarkBytes
               && std::memcmp(bytes, Mark, MarkBytes) == 0);
}

// What the file open as fd is, as the use lock's file. Only a file the program made (a regular
// file of one name that holds nothing but the mark, or nothing) is marked, emptied or removed;
// anything else at the name (the user's own file, a hard link that shares its bytes with a
// document elsewhere) is left byte for byte. Such a file that a snapshot has since given another
// name (`cp -al` of the library, a backup that hard-links unchanged files) is never marked,
// emptied or removed either, since its bytes are the snapshot's too; an open alone puts a file of
// its own at the name instead. why, for the user: what a file not made here is.
enum class LockFile { Made, Snapshotted, Other };
LockFile lockFileOf(int fd, QString* why = nullptr)
{
    LockFile found = LockFile::Other;
    QString what;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        what = QStringLiteral("It is not a file.");
    } else if (st.st_nlink != 1) {
        what = QStringLiteral("It is one file with another name (a hard link), which a lock file never is.");
        if (onlyMark(fd, st.st_size))
            found = LockFile::Snapshotted;
    } else if (onlyMark(fd, st.st_size)) {
        found = LockFile::Made;
    } else {
        what = QStringLiteral("It holds %1 bytes that are not a lock file's.").arg(qint64(st.st_size));
    }
    if (why)
        *why = what;
    return found;
}

bool madeHere(int fd)
{
    return lockFileOf(fd) == LockFile::Made;
}

// Puts a lock file of one name at name in the place of the snapshotted one whose lock the caller
// holds alone: made beside it under a temporary name, given the mode (with setMode), marked,
// locked alone, and renamed over the name while the old file's lock is still held. Another
// program that opened the old file meanwhile gets its lock only once the caller lets go of it,
// finds that the name no longer names that file, and takes the lock again, on this one. Its
// descriptor, or -1 (nothing changed at the name) with *why.
int replaceSnapshotted(const QByteArray& name, mode_t mode, bool setMode, QString* why)
{
    const QString temporary = platform::ReserveTemporaryBeside(QFile::decodeName(name), why);
    if (temporary.isEmpty())
        return -1;
    const QByteArray made = QFile::encodeName(temporary);
    errno = 0;
    const int fd = ::open(made.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    const bool ours = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_size == 0;
    if (ours && (!setMode || ::fchmod(fd, mode) == 0) && ::pwrite(fd, Mark, MarkBytes, 0) == MarkBytes
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::rename(made.constData(), name.constData()) == 0)
        return fd;
    *why = QStringLiteral("Its own lock file could not be put in its place%1.")
               .arg(errno != 0 ? QStringLiteral(": ") + platform::SystemErrorText(errno) : QString());
    if (fd >= 0)
        ::close(fd);
    ::unlink(made.constData());
    return -1;
}

// What an open that cannot take the use lock says of it, once, with why.
QString untoldBecause(const QString& why)
{
    return QStringLiteral(
               "Whether another program has this library open could not be told, so nothing an interrupted run "
               "may have left was removed or put right: %1")
        .arg(why);
}

}  // namespace

PlaceLock::PlaceLock(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    key_ = {quint64(st.st_dev), quint64(st.st_ino)};
    {
        const QMutexLocker locker(&heldMutex);
        if (const auto it = held.find(heldKey(Kind::Turn, key_)); it != held.end()) {  // held here already
            ++it->holders;
            holds_ = true;
            ::close(fd);
            return;
        }
    }
    if (!lockWaiting(fd, LOCK_EX)) {  // waits for the other program's turn to end; none without locks
        ::close(fd);
        return;
    }
    const QMutexLocker locker(&heldMutex);
    Held& h = held[heldKey(Kind::Turn, key_)];
    ++h.holders;
    if (h.fd < 0)
        h.fd = fd;
    else
        ::close(fd);  // another thread of this process took it meanwhile
    holds_ = true;
}

PlaceLock::~PlaceLock()
{
    if (!holds_)
        return;
    const QMutexLocker locker(&heldMutex);
    const auto it = held.find(heldKey(Kind::Turn, key_));
    if (--it->holders > 0)
        return;
    ::close(it->fd);  // lets go of the lock
    held.erase(it);
}

void UseLock::Take(const QString& folder, const QString& database)
{
    Release();
    alone_ = true;
    owed_ = false;
    untold_.clear();
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return;
    key_ = {quint64(st.st_dev), quint64(st.st_ino)};
    const QString path = QDir(folder).filePath(UseLockName);
    const QByteArray name = QFile::encodeName(path);
    // The file takes the database's mode, as SQLite's -wal and -shm do: under a umask that keeps
    // others out, another account that opens the library could not even read it.
    struct stat db {};
    const bool databaseMode = ::stat(QFile::encodeName(database).constData(), &db) == 0;
    const mode_t mode = databaseMode ? (db.st_mode & 0777) : 0666;
    const QMutexLocker locker(&heldMutex);
    if (const auto it = held.find(heldKey(Kind::Use, key_)); it != held.end()) {
        // Held in this process already: by an open that may be writing as any other program's.
        ++it->holders;
        holds_ = true;
        alone_ = false;
        return;
    }
    // Where the lock cannot be taken, another program may well have the library open: the open
    // is not alone. Only a folder or disk that takes no lock file, or a file system without
    // locks, leaves nothing to tell: the open is taken for alone, as before there was such a lock.
    const auto untold = [&](const QString& why) {
        alone_ = false;
        untold_ = untoldBecause(why);
    };
    const auto standsThere = [&](const QString& why) {
        untold(QStringLiteral("something other than its lock file stands at %1. %2").arg(path, why));
    };
    const auto cannot = [&](const char* what) {
        untold(QStringLiteral("its lock file %1 cannot be %2: %3.")
                   .arg(path, QLatin1String(what), platform::SystemErrorText(errno)));
    };
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 8; ++tries) {
        if (const QString why = inTheWay(path); !why.isEmpty())
            return standsThere(why);
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
        if (fd >= 0) {
            if (databaseMode)
                ::fchmod(fd, mode);  // the umask narrowed it
        } else if (errno == EEXIST) {
            fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            // Another account's file, or a read-only disk: a lock is taken on a file read too.
            if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
                fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            // Gone, or something else put there, since it was looked at: looked at again.
            if (fd < 0 && errno != ENOENT && errno != ELOOP && errno != ENXIO && errno != EISDIR)
                return cannot("opened");
            if (fd < 0)
                continue;
        } else if (errno == EACCES || errno == EPERM || errno == EROFS) {
            return;  // a read-only folder or disk
        } else {
            return cannot("made");
        }
        QString what;
        const LockFile found = lockFileOf(fd, &what);
        if (found == LockFile::Other) {
            ::close(fd);
            return standsThere(what);
        }
        alone_ = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!alone_ && errno != EWOULDBLOCK) {  // a file system without such locks
            alone_ = true;
            ::close(fd);
            return;
        }
        // A lock file a snapshot gave another name would keep every later open from being alone
        // for good (it is never removed): an open alone puts a file of its own in its place, the
        // other name keeping its bytes. Whether an open that was not alone came meanwhile cannot
        // be told (the mark would have changed the snapshot's bytes): the sweep is owed. An open
        // that is not alone takes the lock on it as it is, so that the other program sees it.
        if (alone_ && found == LockFile::Snapshotted && isNamed(fd, name)) {
            QString why;
            const int own = replaceSnapshotted(name, mode, databaseMode, &why);
            ::close(fd);  // lets go of the lock of the file it replaced
            if (own < 0)
                return standsThere(what + QLatin1Char(' ') + why);
            fd = own;
        }
        // Another program's open holds it only within its turn, and its last holder only while
        // it removes the file: a shared lock is not waited for long.
        if (!lockWaiting(fd, LOCK_SH) || !isNamed(fd, name)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return untold(QStringLiteral("its lock file %1 changed all the while it was taken.").arg(path));
    held[heldKey(Kind::Use, key_)] = Held{1, fd, name};
    holds_ = true;
    owed_ = marked(fd);
    // A file another account made may stay unmarked; a snapshot's bytes are never written.
    if (!alone_ && !owed_ && madeHere(fd))
        owed_ = ::pwrite(fd, Mark, MarkBytes, 0) == MarkBytes;
}

void UseLock::Swept()
{
    if (!holds_ || !alone_ || !owed_)
        return;
    const QMutexLocker locker(&heldMutex);
    if (const auto it = held.find(heldKey(Kind::Use, key_));
        it != held.end() && madeHere(it->fd) && ::ftruncate(it->fd, 0) == 0)
        owed_ = false;
}

void UseLock::Release()
{
    if (!holds_)
        return;
    holds_ = false;
    const QMutexLocker locker(&heldMutex);
    const auto it = held.find(heldKey(Kind::Use, key_));
    if (it == held.end() || --it->holders > 0)
        return;
    // The last holder of all removes the file, unless it is marked; one that opens the library
    // meanwhile finds the file it locked gone, and takes the lock again.
    const int fd = it->fd;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && !marked(fd) && isNamed(fd, it->name) && madeHere(fd))
        ::unlink(it->name.constData());
    held.erase(it);
    ::close(fd);
}

}  // namespace songdeck::library
