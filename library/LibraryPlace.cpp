#include "library/LibraryPlace.h"

#include "platform/RealPlace.h"
#include "platform/TemporaryFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <cerrno>

namespace songdeck::library {

namespace {

// The text holds no "." or ".." name, no empty name and no "/" at its end: it is a clean path
// as it stands (for an absolute one). Names beginning with a dot are taken for "." or ".." here.
bool CleanAtALook(QStringView text)
{
    return !text.contains(QLatin1String("/.")) && !text.contains(QLatin1String("//"))
           && !text.endsWith(QLatin1Char('/'));
}

// A path as the library writes them, told inside the folder without making clean copies of
// both: it begins with the folder and a "/", and both are clean as they stand.
bool BelowAtALook(QStringView text, const QString& folder)
{
    const qsizetype n = folder.size();
    return text.size() > n && text.startsWith(folder) && text.at(n) == QLatin1Char('/') && CleanAtALook(text.mid(n))
           && CleanAtALook(folder) && folder.startsWith(QLatin1Char('/'));
}

}  // namespace

bool PathInsideFolder(const QString& path, const QString& folder)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    if (BelowAtALook(path, folder))
        return true;
    const QString f = QDir::cleanPath(folder);
    const QString p = QDir::cleanPath(path);
    const QString prefix = f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
    return p.size() > prefix.size() && p.startsWith(prefix);
}

bool PlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/'));
}

bool RowInsideFolder(const LibraryRow& row, const QString& folder)
{
    if (!PlainFileName(row.FileName))
        return false;
    if (BelowAtALook(row.Folder, folder))
        return true;
    return PathInsideFolder(row.Path(), folder);
}

bool TrackInsideLibrary(const QString& path, const QString& folder)
{
    return PathInsideFolder(path, folder) && RealPlaceInsideFolder(path, folder);
}

int FolderReadError(const QString& folder)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return errno;
    errno = 0;
    const int error = ::readdir(dir) ? 0 : errno;
    ::closedir(dir);
    return error;
}

QString UnreadableFolder(const QString& folder, int error)
{
    return folder + QStringLiteral(": the folder cannot be read (") + platform::SystemErrorText(error)
           + QLatin1Char(')');
}

QString UnreadableFolderLine(const QString& words, FolderTracks tracks, int count)
{
    switch (tracks) {
    case FolderTracks::LeftOut:
        return words + QStringLiteral("; its tracks are left out.");
    case FolderTracks::NewLeftOut:
        return words + QStringLiteral("; its new tracks are left out.");
    case FolderTracks::KeepRows:
        return QStringLiteral("%1; its %2 track(s) keep their rows.").arg(words).arg(count);
    case FolderTracks::KeepFilesAndRows:
        break;
    }
    return QStringLiteral("%1; its %2 track(s) keep their files and rows.").arg(words).arg(count);
}

int FileReadError(const QString& path)
{
    // Without waiting: a named pipe put in a file's place is not opened for good.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

QString WhyNotMissing(const QString& path, int error)
{
    const auto gone = [](int e) { return e == ENOENT || e == ENOTDIR; };
    int cause = gone(error) ? 0 : error;  // why the file itself could not be looked at
    QString folder = path;
    while (folder.size() > 1) {
        const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            break;
        folder = slash == 0 ? QStringLiteral("/") : folder.left(slash);
        const int readError = FolderReadError(folder);
        if (readError == 0)
            return cause == 0 ? QString() : UnreadableFolder(folder, cause);
        if (gone(readError))
            continue;  // gone as well: the folder above it tells
        struct stat st {};
        if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 && !gone(errno)) {
            cause = errno;  // a folder above keeps this one from view too
            continue;
        }
        return UnreadableFolder(folder, readError);
    }
    return cause == 0 ? QString() : UnreadableFolder(folder, cause);
}

Presence LookAt(const QString& path, QString* why)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        return Presence::There;
    QString reason = WhyNotMissing(path, errno);
    if (reason.isEmpty())
        return Presence::Missing;
    if (why)
        *why = std::move(reason);
    return Presence::Unknown;
}

}  // namespace songdeck::library
