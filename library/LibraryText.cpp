#include "library/LibraryText.h"

#include "platform/Helpers.h"

#include <QFile>
#include <sys/stat.h>

namespace songdeck::library {

QString CutToCharacters(const QString& s, int n)
{
    if (s.size() <= n)
        return s;
    qsizetype units = 0;
    for (int chars = 0; chars < n && units < s.size(); ++chars)
        units += s.at(units).isHighSurrogate() && units + 1 < s.size() ? 2 : 1;
    return s.left(units);
}

void ClipTagFieldsForLibrary(tagengine::Tag2Record& tag)
{
    const std::pair<QString*, int> widths[] = {
        {&tag.Artist, 100}, {&tag.Album, 100}, {&tag.Track, 4}, {&tag.Title, 150},
        {&tag.Time, 10},    {&tag.Year, 4},    {&tag.Genre, 50}, {&tag.VA, 5}};
    for (auto [field, width] : widths)
        *field = CutToCharacters(*field, width);
}

QString LastChangedText(const QDateTime& modified)
{
    return modified.toUTC().toString(Qt::ISODate);
}

FileFacts StatFile(const QString& path)
{
    FileFacts facts;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return facts;
    facts.Exists = true;
    facts.LastChanged = LastChangedText(QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec, Qt::UTC));
    facts.FileLength = QString::number(qint64(st.st_size));
    return facts;
}

LibraryRow RowFromTag(const tagengine::Tag2Record& tag, const QString& path)
{
    const FileFacts file = StatFile(path);
    LibraryRow row;
    row.FileName = GetFileNamePart(path);
    row.Artist = tag.Artist;
    row.Album = tag.Album;
    row.Track = tag.Track;
    row.Title = tag.Title;
    row.Time = tag.Time;
    row.Year = tag.Year;
    row.Genre = tag.Genre;
    row.VA = tag.VA;
    row.Folder = GetFolderPart(path);
    row.LastChanged = file.LastChanged;
    row.FileLength = file.FileLength;
    return row;
}

}  // namespace songdeck::library
