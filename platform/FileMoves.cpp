#include "platform/FileMoves.h"

#include "platform/RegularFile.h"
#include "platform/TemporaryFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace songdeck::platform {
namespace {

QByteArray nameOf(const QString& path)
{
    return QFile::encodeName(path);
}

FileMove fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return FileMove::Failed;
}

FileMove failErrno(QString* error, int code)
{
    return fail(error, SystemErrorText(code));
}

// Makes a folder's entries (a new name, a removed name) durable.
void syncFolder(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const int fd = ::open(nameOf(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Copies `size` bytes from the start of in to out: the kernel copies where it can, plain reads
// and writes elsewhere.
bool copyBytes(int in, int out, off_t size)
{
    off_t done = 0;
    bool kernel = true;
    while (kernel && done < size) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(size - done), 0);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            return false;  // the file got shorter while it was copied
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM)
            return false;
        kernel = false;
    }
    if (done >= size)
        return true;
    if (::lseek(in, done, SEEK_SET) != done || ::lseek(out, done, SEEK_SET) != done)
        return false;
    static constexpr size_t Chunk = 1 << 20;
    QByteArray buffer(int(Chunk), Qt::Uninitialized);
    while (done < size) {
        const ssize_t n = ::read(in, buffer.data(), size_t(std::min<off_t>(Chunk, size - done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !WriteFully(out, QByteArrayView(buffer.constData(), n)))
            return false;
        done += n;
    }
    return true;
}

// RenameNoReplace, with the system's error code of a failure in *code.
FileMove renameNoReplace(const QString& from, const QString& to, QString* error, int* code)
{
    *code = 0;
    const QByteArray src = nameOf(from);
    const QByteArray dst = nameOf(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return FileMove::Done;
    *code = errno;
    if (*code == EEXIST)
        return FileMove::TargetExists;
    if (*code != EINVAL && *code != ENOSYS)
        return failErrno(error, *code);

    // A file system without the no-replace flag: a hard link refuses an existing name too.
    struct stat st {};
    if (::lstat(src.constData(), &st) != 0) {
        *code = errno;
        return failErrno(error, *code);
    }
    if (!S_ISDIR(st.st_mode)) {
        if (::link(src.constData(), dst.constData()) == 0) {
            if (::unlink(src.constData()) == 0)
                return FileMove::Done;
            *code = errno;
            ::unlink(dst.constData());
            return failErrno(error, *code);
        }
        *code = errno;
        if (*code == EEXIST)
            return FileMove::TargetExists;
        if (*code != EPERM && *code != EOPNOTSUPP && *code != ENOSYS && *code != EMLINK)
            return failErrno(error, *code);
    }
    // Neither (a folder, or a file system without hard links): look, then rename.
    struct stat existing {};
    if (::lstat(dst.constData(), &existing) == 0)
        return FileMove::TargetExists;
    if (::rename(src.constData(), dst.constData()) != 0) {
        *code = errno;
        return failErrno(error, *code);
    }
    return FileMove::Done;
}

// Puts a complete copy of `from` at `to` by way of a temporary file beside `to`, offered to
// placing (when given) before it takes its place.
FileMove copyInto(const QString& from, const QString& to, Overwrite overwrite, QString* error,
                  const std::function<bool(const QString&)>& placing = {})
{
    const int in = OpenRegularFile(from, O_RDONLY);
    if (in < 0)
        return errno == ENODEV ? fail(error, NotAFileReason()) : failErrno(error, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } inCloser{in};
    struct stat source {};
    if (::fstat(in, &source) != 0)
        return failErrno(error, errno);
    if (overwrite == Overwrite::No && QFileInfo::exists(to))
        return FileMove::TargetExists;

    QTemporaryFile temporary(TemporaryPatternBeside(to));
    temporary.setAutoRemove(true);
    if (!temporary.open())
        return fail(error, QStringLiteral("No file can be written in %1: %2")
                               .arg(QFileInfo(to).absolutePath(), temporary.errorString()));
    const int out = temporary.handle();
    // A failure from here on concerns the copy: its message names the file being written.
    const auto failWriting = [&](int code) {
        return fail(error, QStringLiteral("Writing %1 failed: %2").arg(to, SystemErrorText(code)));
    };
    errno = 0;
    if (!copyBytes(in, out, source.st_size))
        return failWriting(errno ? errno : EIO);
    ::fchmod(out, source.st_mode & 07777);
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(out, times);
    if (::fsync(out) != 0)
        return failWriting(errno);
    struct stat written {};
    if (::fstat(out, &written) != 0 || written.st_size != source.st_size)
        return fail(error, QStringLiteral("The copy is incomplete."));
    temporary.close();

    const QString temp = temporary.fileName();
    if (placing && !placing(temp))
        return FileMove::Failed;
    if (overwrite == Overwrite::Yes) {
        if (::rename(nameOf(temp).constData(), nameOf(to).constData()) != 0)
            return failWriting(errno);
    } else {
        int code = 0;
        const FileMove placed = renameNoReplace(temp, to, error, &code);
        if (placed != FileMove::Done)
            return placed;
    }
    temporary.setAutoRemove(false);  // it is the target now
    syncFolder(to);
    return FileMove::Done;
}

// What a symbolic link at `to` must hold to reach what the link at `from` reaches, when `from` is
// a symbolic link whose target is relative to its folder (a link with an absolute target reaches
// its file from anywhere); "" otherwise. The new target is relative again, from the real folder
// of `to` to the real file.
QString movedLinkTarget(const QString& from, const QString& to)
{
    struct stat st {};
    if (::lstat(nameOf(from).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return {};
    QByteArray raw(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(nameOf(from).constData(), raw.data(), size_t(raw.size()));
    if (n <= 0 || n >= raw.size())
        return {};
    raw.truncate(n);
    if (raw.startsWith('/'))
        return {};
    const QFileInfo link(from);
    QString reached = link.canonicalFilePath();  // "" when the link leads nowhere
    if (reached.isEmpty()) {
        const QString folder = QFileInfo(link.absolutePath()).canonicalFilePath();
        reached = QDir::cleanPath((folder.isEmpty() ? link.absolutePath() : folder) + QLatin1Char('/')
                                  + QFile::decodeName(raw));
    }
    const QFileInfo target(to);
    const QString toFolder = QFileInfo(target.absolutePath()).canonicalFilePath();
    return QDir(toFolder.isEmpty() ? target.absolutePath() : toFolder).relativeFilePath(reached);
}

// Moves a symbolic link by making a new one at `to` that reaches the same file, then removing
// the old one.
FileMove moveLink(const QString& from, const QString& to, const QString& linkTarget, Overwrite overwrite,
                  QString* error)
{
    const QString temp = TemporaryLinkBeside(to, linkTarget, error);
    if (temp.isEmpty())
        return FileMove::Failed;
    FileMove placed = FileMove::Done;
    if (overwrite == Overwrite::Yes) {
        if (::rename(nameOf(temp).constData(), nameOf(to).constData()) != 0)
            placed = failErrno(error, errno);
    } else {
        int code = 0;
        placed = renameNoReplace(temp, to, error, &code);
    }
    if (placed != FileMove::Done) {
        ::unlink(nameOf(temp).constData());
        return placed;
    }
    syncFolder(to);
    // Should the old link stay, both names reach the file.
    if (::unlink(nameOf(from).constData()) == 0)
        syncFolder(from);
    return FileMove::Done;
}

}  // namespace

FileMove RenameNoReplace(const QString& from, const QString& to, QString* error)
{
    int code = 0;
    return renameNoReplace(from, to, error, &code);
}

FileMove MoveTrackFile(const QString& from, const QString& to, Overwrite overwrite, QString* error)
{
    if (SameFile(from, to))
        return fail(error, QStringLiteral("Both names lead to the same file."));
    // A link whose target is relative to its folder would lead nowhere from another folder.
    const QString linkTarget =
        QFileInfo(from).absolutePath() == QFileInfo(to).absolutePath() ? QString() : movedLinkTarget(from, to);
    if (!linkTarget.isEmpty())
        return moveLink(from, to, linkTarget, overwrite, error);
    if (overwrite == Overwrite::No) {
        int code = 0;
        const FileMove renamed = renameNoReplace(from, to, error, &code);
        if (renamed != FileMove::Failed || code != EXDEV)
            return renamed;
    } else {
        if (::rename(nameOf(from).constData(), nameOf(to).constData()) == 0)
            return FileMove::Done;
        if (errno != EXDEV)
            return failErrno(error, errno);
    }
    // Another file system: the source goes only once its copy is complete at the target.
    const FileMove copied = copyInto(from, to, overwrite, error);
    if (copied != FileMove::Done)
        return copied;
    if (::unlink(nameOf(from).constData()) == 0)
        syncFolder(from);
    return FileMove::Done;
}

FileMove CopyTrackFile(const QString& from, const QString& to, Overwrite overwrite, QString* error,
                       const std::function<bool(const QString&)>& placing)
{
    if (SameFile(from, to))
        return fail(error, QStringLiteral("Both names lead to the same file."));
    return copyInto(from, to, overwrite, error, placing);
}

bool SameFile(const QString& a, const QString& b)
{
    struct stat sa {
    }, sb{};
    return ::stat(nameOf(a).constData(), &sa) == 0 && ::stat(nameOf(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

}  // namespace songdeck::platform
