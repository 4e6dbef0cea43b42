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

}  // namespace songdeck::library
