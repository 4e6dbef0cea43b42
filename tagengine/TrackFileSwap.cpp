#include "tagengine/TrackFileSwap.h"

#include "platform/TemporaryFiles.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace songdeck::tagengine {
namespace {

bool StatOf(const QByteArray& path, struct stat& st)
{
    return ::stat(path.constData(), &st) == 0;
}

// Forces the file's data and metadata to disk, so that the rename cannot make a file visible
// whose blocks were never written.
bool SyncToDisk(const QByteArray& path, int extraFlags = 0)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | extraFlags);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

}  // namespace

bool ReplaceTrackFile(const QString& TrackPath, const TrackWriter& Writer, QString* Error)
{
    const auto fail = [Error](const QString& why) {
        if (Error)
            *Error = why;
        return false;
    };
    if (Error)
        Error->clear();
    const QFileInfo given(TrackPath);
    const QString track = given.isSymLink() ? given.canonicalFilePath() : given.absoluteFilePath();
    if (track.isEmpty())
        return fail(TrackPath + QStringLiteral(": the file is gone."));
    const QByteArray trackName = QFile::encodeName(track);
    struct stat before {};
    if (!StatOf(trackName, before))
        return fail(track + QStringLiteral(": ") + platform::SystemErrorText(errno));
    if (!S_ISREG(before.st_mode))
        return fail(track + QStringLiteral(": it is not a file."));

    // Reserve a name nobody else uses, beside the track: a rename only replaces a file
    // atomically within one file system. The name is short whatever the track's name.
    QString why;
    const QString temp = platform::ReserveTemporaryBeside(track, &why);
    if (temp.isEmpty())
        return fail(why);
    const QByteArray tempName = QFile::encodeName(temp);
    const auto abandon = [&temp, &fail](const QString& reason) {
        QFile::remove(temp);
        return fail(reason);
    };

    if (!Writer(track, temp))
        return abandon(QString());  // the writer tells its own failure
    struct stat written {};
    if (!StatOf(tempName, written) || !S_ISREG(written.st_mode) || written.st_size == 0)
        return abandon(track + QStringLiteral(": the writer left no new file."));
    ::chmod(tempName.constData(), before.st_mode & 07777);
    // Keeps the owner where the process may (as the owner itself or as root); elsewhere the
    // new file belongs to the user who wrote it, as any rewritten file does.
    if ((written.st_uid != before.st_uid || written.st_gid != before.st_gid)
        && ::chown(tempName.constData(), before.st_uid, before.st_gid) != 0) {
        // not permitted: the file stays the writing user's
    }
    if (!SyncToDisk(tempName))
        return abandon(
            QStringLiteral("Writing the new copy of %1 failed: %2").arg(track, platform::SystemErrorText(errno)));

    // The writer may have let other work run; never put a file back that was removed
    // meanwhile, nor replace a different file that took the track's name.
    struct stat now {};
    if (!StatOf(trackName, now) || now.st_dev != before.st_dev || now.st_ino != before.st_ino)
        return abandon(track + QStringLiteral(": the file was removed or replaced while it was written."));
    if (::rename(tempName.constData(), trackName.constData()) != 0)
        return abandon(QStringLiteral("%1 cannot be replaced: %2").arg(track, platform::SystemErrorText(errno)));
    SyncToDisk(QFile::encodeName(QFileInfo(track).absolutePath()), O_DIRECTORY);
    return true;
}

}  // namespace songdeck::tagengine
