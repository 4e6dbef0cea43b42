#include "library/LibraryText.h"

#include "platform/Helpers.h"

#include <QFileInfo>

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

QString LastChangedText(const QFileInfo& file) { return LastChangedText(file.lastModified()); }

QString FileLengthText(const QFileInfo& file) { return QString::number(file.size()); }

LibraryRow RowFromTag(const tagengine::Tag2Record& tag, const QString& path, const QFileInfo& file)
{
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
    row.LastChanged = LastChangedText(file);
    row.FileLength = FileLengthText(file);
    return row;
}

}  // namespace songdeck::library
