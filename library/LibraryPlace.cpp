#include "library/LibraryPlace.h"

#include "platform/RealPlace.h"

#include <QDir>

namespace songdeck::library {

namespace {

// The text holds no "." or ".." name, no empty name and no "/" at its end: it is a clean path
// as it stands (for an absolute one). Names beginning with a dot are taken for "." or ".." here.
bool CleanAtALook(QStringView text)
{
    return !text.contains(QLatin1String("/.")) && !text.contains(QLatin1String("//"))
           && !text.endsWith(QLatin1Char('/'));
}

}  // namespace

bool PathInsideFolder(const QString& path, const QString& folder)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    // A path as the library writes them is told without making clean copies of both.
    const qsizetype n = folder.size();
    if (path.size() > n + 1 && path.startsWith(folder) && path.at(n) == QLatin1Char('/') && CleanAtALook(folder)
        && CleanAtALook(QStringView(path).mid(n)) && folder.startsWith(QLatin1Char('/')))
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
    const QString& f = row.Folder;
    const qsizetype n = folder.size();
    if (f.size() > n && f.startsWith(folder) && f.at(n) == QLatin1Char('/') && CleanAtALook(QStringView(f).mid(n))
        && CleanAtALook(folder) && folder.startsWith(QLatin1Char('/')))
        return true;
    return PathInsideFolder(row.Path(), folder);
}

bool TrackInsideLibrary(const QString& path, const QString& folder)
{
    return PathInsideFolder(path, folder) && RealPlaceInsideFolder(path, folder);
}

}  // namespace songdeck::library
