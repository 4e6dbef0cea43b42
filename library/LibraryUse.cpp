#include "library/LibraryUse.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <cerrno>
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

void UseLock::Take(const QString& folder)
{
    Release();
    alone_ = true;
    owed_ = false;
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return;
    key_ = {quint64(st.st_dev), quint64(st.st_ino)};
    const QByteArray name = QFile::encodeName(QDir(folder).filePath(UseLockName));
    const QMutexLocker locker(&heldMutex);
    int fd = -1;
    if (const auto it = held.find(heldKey(Kind::Use, key_)); it != held.end()) {
        // Held in this process already: by an open that may be writing as any other program's.
        ++it->holders;
        holds_ = true;
        alone_ = false;
        return;
    }
    for (int tries = 0; fd < 0 && tries < 8; ++tries) {
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Another account's file, or a read-only disk: a lock is taken on a file read too.
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return;
        alone_ = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!alone_ && errno != EWOULDBLOCK) {  // a file system without such locks
            alone_ = true;
            ::close(fd);
            return;
        }
        // Another program's open holds it only within its turn, and its last holder only while
        // it removes the file: a shared lock is not waited for long.
        if (!lockWaiting(fd, LOCK_SH) || !isNamed(fd, name)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        alone_ = true;
        return;
    }
    held[heldKey(Kind::Use, key_)] = Held{1, fd, name};
    holds_ = true;
    owed_ = marked(fd);
    if (!alone_ && !owed_)
        owed_ = ::pwrite(fd, "sweep owed\n", 11, 0) == 11;  // a file another account made may stay unmarked
}

void UseLock::Swept()
{
    if (!holds_ || !alone_ || !owed_)
        return;
    const QMutexLocker locker(&heldMutex);
    if (const auto it = held.find(heldKey(Kind::Use, key_)); it != held.end() && ::ftruncate(it->fd, 0) == 0)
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
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && !marked(fd) && isNamed(fd, it->name))
        ::unlink(it->name.constData());
    held.erase(it);
    ::close(fd);
}

}  // namespace songdeck::library
