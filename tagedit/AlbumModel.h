#pragma once
// The album-tagging dialog's model apart from its controls: the album's entries in track order
// (tracks taken from the library list and placeholder entries the user adds), their position
// numbers, the order changes and the values the dialog starts from.
#include <QString>
#include <QVector>
#include <QtGlobal>
#include <optional>

namespace songdeck::tagedit {

// One entry of the album. An entry's position is its 1-based index in the album.
struct AlbumEntry {
    int ListRow = -1;  // the library list row (0-based) it was taken from; -1 for a placeholder
    qint64 ID = 0;     // its library ID; 0 for a placeholder
    QString Artist;
    QString Album;
    QString Track;  // the position number once the album is loaded
    QString Title;
    QString Year;
    QString Genre;
    QString VA;
    QString Folder;  // without trailing "/"
    QString FileName;
    bool Included = true;  // false for a placeholder: nothing is written for it

    QString Path() const { return Folder + QLatin1Char('/') + FileName; }
};

// The number a position shows and its entry's track becomes: the last two digits of
// position + 100 ("01" .. "99", then "00", "01", ... from position 100).
QString PositionNumber(int position);

class AlbumModel {
public:
    // The tracks taken from the library list, in list order. They are sorted by track in the
    // order of library/TrackOrder.h, as the Track column sorts them (equal tracks keep their list
    // order), then each entry's track becomes its position number.
    void Load(QVector<AlbumEntry> tracks);

    int Count() const { return int(entries_.size()); }
    // The number of tracks taken at Load; removing placeholders never goes below it.
    int SelectedCount() const { return selected_; }
    int Placeholders() const { return Count() - selected_; }
    // The entry at a position (1 .. Count()).
    const AlbumEntry& At(int position) const { return entries_[position - 1]; }
    const QVector<AlbumEntry>& Entries() const { return entries_; }

    void SetArtist(int position, const QString& artist) { entries_[position - 1].Artist = artist; }
    void SetTitle(int position, const QString& title) { entries_[position - 1].Title = title; }

    // Exchanges every field of the entries at two positions.
    void SwapTrackEntries(int i, int j);
    // The entries at positions i and j change places; each position keeps its number.
    void ExchangeEntries(int i, int j);

    // Appends a placeholder entry: artist "Artist", title "Title" and the other texts their
    // field names, its track the number of its position.
    void AddPlaceholder();
    // Removes the placeholder at the highest position; the entries after it move up one place,
    // keeping their order, and take the numbers of their new positions. False when there is none.
    bool RemovePlaceholder();

    // The first entry text that is not "" (in position order), as the dialog's header starts
    // from; nothing when every entry's text is "".
    std::optional<QString> FirstArtist() const { return firstOf(&AlbumEntry::Artist); }
    std::optional<QString> FirstAlbum() const { return firstOf(&AlbumEntry::Album); }
    std::optional<QString> FirstYear() const { return firstOf(&AlbumEntry::Year); }
    std::optional<QString> FirstGenre() const { return firstOf(&AlbumEntry::Genre); }

private:
    std::optional<QString> firstOf(QString AlbumEntry::*field) const;
    void renumber();

    QVector<AlbumEntry> entries_;
    int selected_ = 0;
};

}  // namespace songdeck::tagedit
