#pragma once
// The album-tagging dialog's model apart from its controls: the album's entries in track order
// (tracks taken from the library list and placeholder entries the user adds), their numbers, the
// order changes and the values the dialog starts from. An album of several discs (a box set) is
// ordered disc by disc, and each disc's positions are numbered from 1, or on from the disc before
// where its numbers as read carry on from there (a set numbered straight through).
#include <QString>
#include <QStringList>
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
    QString Track;  // the number of its position on its disc once the album is loaded
    QString Title;
    QString Year;
    QString Genre;
    QString VA;
    QString Folder;  // without trailing "/"
    // Its file's disc number (TPOS, "2/3"; "" for none); once loaded the key of the disc the
    // album's order puts it on (library::AlbumDiscs; folders tell discs apart only among the
    // tracks of one album name).
    QString Disc;
    QString FileName;
    bool Included = true;  // false for a placeholder: nothing is written for it

    QString Path() const { return Folder + QLatin1Char('/') + FileName; }
};

// The number a position shows and its entry's track becomes: the last two digits of
// position + 100 ("01" .. "99", then "00", "01", ... from position 100).
QString PositionNumber(int position);

class AlbumModel {
public:
    // The tracks taken from the library list, in list order. They are sorted disc by disc
    // (library::CompareDiscs), each disc's tracks in the order of library/TrackOrder.h, as the
    // Track column sorts them (equal tracks keep their list order); then each entry is numbered.
    void Load(QVector<AlbumEntry> tracks);

    int Count() const { return int(entries_.size()); }
    // The number of tracks taken at Load; removing placeholders never goes below it.
    int SelectedCount() const { return selected_; }
    int Placeholders() const { return Count() - selected_; }
    // The entry at a position (1 .. Count()).
    const AlbumEntry& At(int position) const { return entries_[position - 1]; }
    // On an album of several discs, the disc a position counts on, as its number counts (the
    // discs in the order their positions first come: 1, 2, ...); 0 on an album of one disc.
    int DiscAt(int position) const { return discOf_.isEmpty() ? 0 : discOf_[position - 1]; }
    const QVector<AlbumEntry>& Entries() const { return entries_; }

    void SetArtist(int position, const QString& artist) { entries_[position - 1].Artist = artist; }
    void SetTitle(int position, const QString& title) { entries_[position - 1].Title = title; }

    // Exchanges every field of the entries at two positions.
    void SwapTrackEntries(int i, int j);
    // The entries at positions i and j change places and are numbered again (on an album of one
    // disc each position keeps its number).
    void ExchangeEntries(int i, int j);

    // Appends a placeholder entry: artist "Artist", title "Title" and the other texts their
    // field names, numbered on the disc of the track before it.
    void AddPlaceholder();
    // Removes the placeholder at the highest position; the entries after it move up one place,
    // keeping their order, and are numbered again. False when there is none.
    bool RemovePlaceholder();

    // The first entry text that is not "" (in position order), as the dialog's header starts
    // from; nothing when every entry's text is "".
    std::optional<QString> FirstArtist() const { return firstOf(&AlbumEntry::Artist); }
    std::optional<QString> FirstAlbum() const { return firstOf(&AlbumEntry::Album); }
    std::optional<QString> FirstYear() const { return firstOf(&AlbumEntry::Year); }
    std::optional<QString> FirstGenre() const { return firstOf(&AlbumEntry::Genre); }

private:
    std::optional<QString> firstOf(QString AlbumEntry::*field) const;
    // Each entry's track becomes the position number of its place on its disc: the positions of
    // each disc are counted from 1 in position order, a placeholder on the disc of the track
    // before it (of the first track, before any); a disc of carryOn_ counts on from the last
    // number of the disc before it. On an album of one disc that is its position.
    void renumber();
    bool sameDisc(qsizetype i, qsizetype j) const;

    QVector<AlbumEntry> entries_;
    // The disc each position counts on (1, 2, ...); empty when the album has one disc.
    QVector<int> discOf_;
    // The discs (keys of library::AlbumDiscs) whose numbers as read carried on from the disc
    // before them at Load: a box set numbered straight through.
    QStringList carryOn_;
    int selected_ = 0;
};

}  // namespace songdeck::tagedit
