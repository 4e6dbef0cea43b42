/*
 * Turns library list rows into print entries. LibraryListRows reads each model row's columns into
 * a LibraryRow, and PrintEntryFrom copies its fields into a PrintEntry, adding the two-character
 * track, the file path and the upper-cased artist and album keys. PrintTrackText reads the track
 * first as a C-locale number and otherwise from the digits it begins with.
 */
#include "printing/PrintTracks.h"

#include "platform/Helpers.h"

#include <QAbstractItemModel>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace songdeck::printing {

using library::LibraryRow;

QString PrintTrackText(const QString& track)
{
    if (track.isEmpty())
        return QStringLiteral("00");
    const QString text = track.trimmed();
    qint64 number = 0;
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // The 1e15 bound keeps llrint well inside the qint64 range and matches the fallback's 15-digit
    // limit; larger or non-numeric text takes the leading-digits route.
    if (ok && std::abs(value) < 1e15) {
        number = std::llrint(value);  // the default rounding: halves to the even number
    } else {
        static const QRegularExpression leading(QStringLiteral("^[+-]?\\d{1,15}(?!\\d)"));
        const QRegularExpressionMatch m = leading.match(text);
        if (m.hasMatch())
            number = m.captured().toLongLong();
    }
    // Adding 100 pads single digits before the last two are kept: 7 gives "107" and then "07", -5
    // gives "95", and 250 gives "50".
    return QString::number(number + 100).right(2);
}

PrintEntry PrintEntryFrom(const LibraryRow& row)
{
    PrintEntry e;
    e.Artist = row.Artist;
    e.Album = row.Album;
    e.Track = PrintTrackText(row.Track);
    e.TrackText = row.Track;
    e.Title = row.Title;
    e.Time = row.Time;
    e.Year = row.Year;
    e.Genre = row.Genre;
    e.Path = AddBackslash(row.Folder) + row.FileName;
    e.Folder = row.Folder;
    e.ArtistKey = row.Artist.toUpper();
    e.AlbumKey = row.Album.toUpper();
    return e;
}

QList<LibraryRow> LibraryListRows(const QAbstractItemModel& model)
{
    const int count = model.rowCount();
    QList<LibraryRow> rows;
    rows.reserve(count);
    for (int r = 0; r < count; ++r) {
        auto text = [&](int column) { return model.data(model.index(r, column)).toString(); };
        LibraryRow row;
        row.FileName = text(library::ColFileName);
        row.Artist = text(library::ColArtist);
        row.Album = text(library::ColAlbum);
        row.Track = text(library::ColTrack);
        row.Title = text(library::ColTitle);
        row.Time = text(library::ColTime);
        row.Year = text(library::ColYear);
        row.Genre = text(library::ColGenre);
        row.VA = text(library::ColVA);
        row.Folder = text(library::ColFolder);
        // ID is read as a number; every other column is read as its display text.
        row.ID = model.data(model.index(r, library::ColID)).toLongLong();
        row.LastChanged = text(library::ColLastChanged);
        row.FileLength = text(library::ColFileLength);
        rows.append(row);
    }
    return rows;
}

}  // namespace songdeck::printing
