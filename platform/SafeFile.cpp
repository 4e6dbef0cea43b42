#include "platform/SafeFile.h"

#include "platform/RegularFile.h"
#include "platform/TemporaryFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <functional>

namespace songdeck::platform {
namespace {

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// Fills a hidden temporary file beside path through fill (which writes to the descriptor and
// returns false with errno set, or with its own message in error), makes it durable, gives it
// the permissions of the file it replaces (or the usual ones of a new file) and renames it over
// path. Qt's QSaveFile is not used: it reports a file cut short by a full disk as written.
bool replaceFile(const QString& path, const std::function<bool(int fd, QString* error)>& fill, QString* error,
                 AtLink atLink)
{
    const QFileInfo given(path);
    QString target = given.absoluteFilePath();
    if (atLink == AtLink::Follow && given.isSymLink() && !given.canonicalFilePath().isEmpty())
        target = given.canonicalFilePath();  // the file the link points to is replaced
    const QFileInfo info(target);
    QTemporaryFile temp(TemporaryPatternBeside(target));
    if (!temp.open())
        return fail(error,
                    QStringLiteral("No file can be written in %1: %2").arg(info.absolutePath(), temp.errorString()));
    const int fd = temp.handle();
    QString why;
    if (!fill(fd, &why))
        return fail(error, why.isEmpty() ? SystemErrorText(errno) : why);
    struct stat old {};
    mode_t mode = 0;
    if (::stat(QFile::encodeName(target).constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        return fail(error, SystemErrorText(errno));
    temp.close();
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(error, SystemErrorText(errno));
    temp.setAutoRemove(false);
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

}  // namespace

bool WriteFileSafely(const QString& path, const QByteArray& data, QString* error, AtLink atLink)
{
    return replaceFile(
        path, [&data](int fd, QString*) { return WriteFully(fd, data); }, error, atLink);
}

}  // namespace songdeck::platform
