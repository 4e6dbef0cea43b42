#include "platform/Helpers.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace songdeck {

QString AddBackslash(const QString& Path)
{
    return Path.endsWith(QLatin1Char('/')) ? Path : Path + QLatin1Char('/');
}

QString GetFileNamePart(const QString& Path)
{
    return Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString GetFolderPart(const QString& Path)
{
    const qsizetype slash = Path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : Path.left(slash);
}

bool FileExists(const QString& Path)
{
    return !Path.isEmpty() && QFileInfo::exists(Path);
}

bool ExistsOrLink(const QString& Path)
{
    // One look at the name itself, a link not followed: asking whether the file exists and
    // then whether it is a link costs two calls where nothing is there, as at a track's new name.
    struct stat st {};
    return !Path.isEmpty() && ::lstat(QFile::encodeName(Path).constData(), &st) == 0;
}

QString GetSpecialFolderPath(int FolderNumber)
{
    QStandardPaths::StandardLocation location;
    switch (FolderNumber) {
    case FolderLocalAppData:
        location = QStandardPaths::GenericDataLocation;
        break;
    case FolderPictures:
        location = QStandardPaths::PicturesLocation;
        break;
    case FolderMusic:
        location = QStandardPaths::MusicLocation;
        break;
    case FolderDesktop:
    case FolderDesktopDirectory:
        location = QStandardPaths::DesktopLocation;
        break;
    default:
        return {};
    }
    QString path = QStandardPaths::writableLocation(location);
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path == QLatin1String("/") ? QString() : path;
}

QString TwoDigits(int n)
{
    return QString::number(n + 100).right(2);
}

}  // namespace songdeck
