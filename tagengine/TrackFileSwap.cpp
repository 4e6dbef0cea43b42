#include "tagengine/TrackFileSwap.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace songdeck::tagengine {
namespace {

bool StatOf(const QByteArray& path, struct stat& st) { return ::stat(path.constData(), &st) == 0; }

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

bool ReplaceTrackFile(const QString& TrackPath, const TrackWriter& Writer)
{
    const QFileInfo given(TrackPath);
    const QString track = given.isSymLink() ? given.canonicalFilePath() : given.absoluteFilePath();
    if (track.isEmpty())
        return false;
    const QByteArray trackName = QFile::encodeName(track);
    struct stat before {};
    if (!StatOf(trackName, before) || !S_ISREG(before.st_mode))
        return false;

    // Reserve a name nobody else uses, beside the track: a rename only replaces a file
    // atomically within one file system.
    const QFileInfo trackInfo(track);
    QTemporaryFile reserved(trackInfo.absolutePath() + "/." + trackInfo.fileName()
                            + ".songdeck-XXXXXX");
    reserved.setAutoRemove(false);
    if (!reserved.open())
        return false;
    const QString temp = reserved.fileName();
    reserved.close();
    const QByteArray tempName = QFile::encodeName(temp);
    const auto abandon = [&temp] {
        QFile::remove(temp);
        return false;
    };

    if (!Writer(track, temp))
        return abandon();
    struct stat written {};
    if (!StatOf(tempName, written) || !S_ISREG(written.st_mode) || written.st_size == 0)
        return abandon();
    ::chmod(tempName.constData(), before.st_mode & 07777);
    // Keeps the owner where the process may (as the owner itself or as root); elsewhere the
    // new file belongs to the user who wrote it, as any rewritten file does.
    if ((written.st_uid != before.st_uid || written.st_gid != before.st_gid)
        && ::chown(tempName.constData(), before.st_uid, before.st_gid) != 0) {
        // not permitted: the file stays the writing user's
    }
    if (!SyncToDisk(tempName))
        return abandon();

    // The writer may have let other work run; never put a file back that was removed
    // meanwhile, nor replace a different file that took the track's name.
    struct stat now {};
    if (!StatOf(trackName, now) || now.st_dev != before.st_dev || now.st_ino != before.st_ino)
        return abandon();
    if (::rename(tempName.constData(), trackName.constData()) != 0)
        return abandon();
    SyncToDisk(QFile::encodeName(trackInfo.absolutePath()), O_DIRECTORY);
    return true;
}

}  // namespace songdeck::tagengine
