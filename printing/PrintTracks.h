#pragma once
// The row table of a print job: one entry per library row the job takes.
#include "library/LibraryRow.h"

#include <QList>
#include <QString>

class QAbstractItemModel;

namespace songdeck::printing {

struct PrintEntry {
    QString Artist;  // field 0
    QString Album;   // field 1
    QString Track;   // field 2: two characters
    QString Title;   // field 3
    QString Time;    // field 4: as the list shows it
    QString Year;    // field 5
    QString Genre;   // field 6
    QString Path;    // field 7: the track file
    // Artist and album upper-cased: the sort keys, and what makes rows one artist and one album,
    // so that names differing only in letter case print on one sheet.
    QString ArtistKey;
    QString AlbumKey;
    // The row's own track and folder: the album's order (library/AlbumOrder.h).
    QString TrackText;
    QString Folder;
};

using PrintTracks = QList<PrintEntry>;

// The two-character track text of a list row's track: "00" for an empty text; otherwise the
// number (rounded to the nearest whole number, halves to the even one) plus 100, of which the last
// two characters ("7" gives "07", "105" gives "05"). A text that is no number uses the number it
// begins with ("3/12" gives "03"); "00" when it begins with none or with one of 16 digits or more.
QString PrintTrackText(const QString& track);

// The entry of one list row.
PrintEntry PrintEntryFrom(const library::LibraryRow& row);

// The rows of a library list, in its order, read through the model's 13 columns.
QList<library::LibraryRow> LibraryListRows(const QAbstractItemModel& model);

}  // namespace songdeck::printing
