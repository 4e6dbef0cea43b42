#pragma once
// One library track as the library list shows it and the table `MP3_Library` stores it. The list
// and the table hold the same values and are kept in step by the library's writers.
#include <QString>
#include <QtGlobal>

namespace songdeck::library {

struct LibraryRow {
    QString FileName;     // the list row's text
    QString Artist;       // sub-item 1
    QString Album;        // sub-item 2
    QString Track;        // sub-item 3
    QString Title;        // sub-item 4
    QString Time;         // sub-item 5, as shown
    QString Year;         // sub-item 6
    QString Genre;        // sub-item 7
    QString VA;           // sub-item 8: "Yes" / "No"
    QString Folder;       // sub-item 9: without a trailing "/"
    qint64 ID = 0;        // sub-item 10: the table's key
    QString LastChanged;  // sub-item 11: the file's last-changed text
    QString FileLength;   // sub-item 12: the file's length in bytes, as text

    // The track file: folder, "/", file name.
    QString Path() const { return Folder + QLatin1Char('/') + FileName; }

    friend bool operator==(const LibraryRow&, const LibraryRow&) = default;
};

// The list's columns, in order: the row's text, then sub-items 1 to 12.
enum LibraryColumn {
    // clang-format off
    ColFileName, ColArtist, ColAlbum, ColTrack, ColTitle, ColTime, ColYear, ColGenre, ColVA,
    ColFolder, ColID, ColLastChanged, ColFileLength, LibraryColumnCount
    // clang-format on
};

}  // namespace songdeck::library
