#include "library/LibraryPlace.h"

#include "platform/RealPlace.h"

#include <QDir>

namespace songdeck::library {

bool PathInsideFolder(const QString& path, const QString& folder)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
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
    if (f.size() > n && f.startsWith(folder) && f.at(n) == QLatin1Char('/') && !f.contains(QLatin1String("/."))
        && !f.contains(QLatin1String("//")) && !f.endsWith(QLatin1Char('/')))
        return true;
    return PathInsideFolder(row.Path(), folder);
}

bool TrackInsideLibrary(const QString& path, const QString& folder)
{
    return PathInsideFolder(path, folder) && RealPlaceInsideFolder(path, folder);
}

}  // namespace songdeck::library
