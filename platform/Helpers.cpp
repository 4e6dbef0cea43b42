#include "platform/Helpers.h"

#include <QFileInfo>
#include <QStandardPaths>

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

namespace {

// The real place of an absolute path, or of the nearest existing folder above it followed by the
// names below that are not there yet; "" when it cannot be told.
QString realPlace(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())  // follows links: a dangling one counts as a name not there yet
        return info.canonicalFilePath();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    if (slash < 0 || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    if (name.isEmpty())  // a trailing "/"
        return realPlace(path.left(slash));
    const QString above = realPlace(slash == 0 ? QStringLiteral("/") : path.left(slash));
    return above.isEmpty() ? QString() : AddBackslash(above) + name;
}

}  // namespace

bool RealPlaceInsideFolder(const QString& path, const QString& folder)
{
    if (!path.startsWith(QLatin1Char('/')) || folder.isEmpty())
        return false;
    const QString home = QFileInfo(folder).canonicalFilePath();
    if (home.isEmpty())
        return false;
    const QString real = realPlace(path);
    return !real.isEmpty() && (real == home || real.startsWith(AddBackslash(home)));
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
