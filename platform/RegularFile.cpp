/*
 * Opens only regular files. Each open checks the path with stat first, opens with O_NONBLOCK so
 * that a FIFO put there in the meantime cannot make it wait, and then checks the opened descriptor
 * with fstat. openRegular does that work: OpenRegularFile makes the descriptor blocking again,
 * OpenRegularFileToRead leaves it non-blocking and hands out the stat, and the QFile form turns an
 * OpenMode into open flags and hands the descriptor to the QFile. ENODEV marks "not a regular
 * file" throughout, and the remaining functions turn what stat and lstat report into reasons for
 * the user.
 */
#include "platform/RegularFile.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace songdeck::platform {

QString NotAFileReason()
{
    return QStringLiteral("It is not a file.");
}

bool WriteFully(int fd, QByteArrayView data)
{
    const char* at = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        // A write may take only part of the bytes: the loop goes on from where it stopped, and
        // EINTR repeats the same write.
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // A write of zero bytes with bytes still left would loop for ever, so it is reported as a
        // full disk.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

bool IsRegularFile(const QString& path)
{
    struct stat st {};
    // stat follows links, so a link to a regular file counts; an empty path or a dead link gives
    // false.
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString NotAFileKind(const QString& path)
{
    struct stat st {};
    // A regular file, an empty path, and a path that stat cannot reach all give "".
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("a device");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("a folder");
    return QStringLiteral("something other than a file");
}

QString DeadLinkReason(const QString& path)
{
    const QString target = QFileInfo(path).symLinkTarget();
    struct stat st {};
    // Only ELOOP is told as a loop; any other failure is described as a link to a target that is
    // missing.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 && errno == ELOOP)
        return QStringLiteral("It is a symbolic link that leads round in a loop of links (to %1), never to a file.")
            .arg(target);
    return QStringLiteral("It is a symbolic link to %1, which does not exist (was it moved, or its disk taken away?).")
        .arg(target);
}

QString WhyNotAFileAt(const QString& path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    // lstat looks at the link itself, so a dead link still counts as something there.
    if (path.isEmpty() || ::lstat(name.constData(), &st) != 0)
        return {};  // nothing there
    if (!S_ISLNK(st.st_mode)) {
        const QString what = NotAFileKind(path);
        return what.isEmpty() ? QString() : QStringLiteral("It is %1, not a file.").arg(what);
    }
    // stat through the link fails only when the link leads nowhere.
    if (::stat(name.constData(), &st) != 0)
        return DeadLinkReason(path);
    const QString what = NotAFileKind(path);
    // For example, a link to a folder gives "It is a symbolic link to", then the canonical path,
    // then ", which is a folder, not a file."
    return what.isEmpty() ? QString()
                          : QStringLiteral("It is a symbolic link to %1, which is %2, not a file.")
                                .arg(QFileInfo(path).canonicalFilePath(), what);
}

namespace {

// The open of OpenRegularFile, its descriptor left non-blocking; st holds what was opened.
int openRegular(const QString& path, int flags, unsigned mode, struct stat& st)
{
    if (path.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    const QByteArray name = QFile::encodeName(path);
    // Something that stands there and is no file is not even opened: opening a device can have
    // effects of its own.
    if (::stat(name.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            // The refusal is told with ENODEV, which callers map to NotAFileReason.
            errno = ENODEV;
            return -1;
        }
    } else if (!(flags & O_CREAT)) {
        // Without O_CREAT a missing path fails here, and stat's errno (such as ENOENT) is left for
        // the caller.
        return -1;  // nothing there (errno says why)
    }
    // What stands there may change in between: the open itself never waits, and the type of what
    // was opened decides.
    const int fd = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC, mode_t(mode));
    if (fd < 0) {
        if (errno == ENXIO)  // a FIFO opened for writing while nobody reads it
            errno = ENODEV;
        return -1;
    }
    // What was opened may not be what stat saw. fstat decides, and it overwrites st with the facts
    // of the opened file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = ENODEV;
        return -1;
    }
    return fd;
}

}  // namespace

int OpenRegularFile(const QString& path, int flags, unsigned mode)
{
    struct stat st {};
    const int fd = openRegular(path, flags, mode, st);
    if (fd < 0)
        return -1;
    const int status = ::fcntl(fd, F_GETFL);
    // If F_GETFL fails, the descriptor is returned still non-blocking.
    if (status != -1)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

int OpenRegularFileToRead(const QString& path, struct stat* facts)
{
    // facts must not be null: it is dereferenced.
    return openRegular(path, O_RDONLY, 0, *facts);
}

bool OpenRegularFile(QFile& file, QIODevice::OpenMode mode, QString* error)
{
    const bool read = mode.testFlag(QIODevice::ReadOnly);
    const bool write = mode.testFlag(QIODevice::WriteOnly) || mode.testFlag(QIODevice::Append);
    // For example, WriteOnly alone gives O_WRONLY|O_CREAT|O_TRUNC, Append gives
    // O_WRONLY|O_CREAT|O_APPEND, and ReadWrite gives O_RDWR|O_CREAT.
    int flags = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    if (write) {
        if (mode.testFlag(QIODevice::NewOnly))
            flags |= O_CREAT | O_EXCL;
        else if (!mode.testFlag(QIODevice::ExistingOnly))
            flags |= O_CREAT;
        if (mode.testFlag(QIODevice::Append))
            flags |= O_APPEND;
        // As QFile does: writing alone replaces the content unless it appends or also reads.
        else if (mode.testFlag(QIODevice::Truncate) || (!read && !mode.testFlag(QIODevice::NewOnly)))
            flags |= O_TRUNC;
    }
    const int fd = OpenRegularFile(file.fileName(), flags);
    if (fd < 0) {
        if (error)
            *error = errno == ENODEV ? NotAFileReason() : QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The flags already applied by open are dropped. With AutoCloseHandle the QFile closes fd, and
    // if handing it over fails the descriptor is closed here instead.
    const QIODevice::OpenMode kept = mode & ~(QIODevice::NewOnly | QIODevice::ExistingOnly | QIODevice::Truncate);
    if (!file.open(fd, kept, QFileDevice::AutoCloseHandle)) {
        if (error)
            *error = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

}  // namespace songdeck::platform
