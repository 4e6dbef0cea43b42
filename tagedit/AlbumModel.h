#pragma once
// The album-tagging dialog's model apart from its controls: the album's entries in the album's
// order (tracks taken from the library list and placeholder entries the user adds), their numbers,
// the order changes and the values the dialog starts from. An album of several discs (a box set)
// is ordered disc by disc (library/AlbumOrder.h), and a track moves only among its own disc's.
//
// Each track shows the number its file holds ("4" of "4/5", a hidden track's "0", a bonus
// track's "1" again) and OK writes it so. A track takes the number of its position on its disc
// only while the user has that disc in another order than read (a move, a placeholder added
// there; a move undone or the placeholder removed again gives back the numbers as read) or where
// no track of its disc has one: a disc's positions count from 1, or on from the disc before where
// its numbers as read carry on from there (a set numbered straight through). A track without a
// number beside numbered ones keeps none, shown and written so (no TRCK, an ID3v1.0 trailer left
// so): its position's number may be one another track of its disc holds.
#include <QSet>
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
    QString Track;  // its track text as its row holds it ("04/12", "A1"; "" for none)
    QString Title;
    QString Year;
    QString Genre;
    QString VA;
    QString Folder;  // without trailing "/"
    QString Disc;    // its file's disc number as read (TPOS, "2/3"; "" for none)
    QString FileName;
    bool Included = true;  // false for a placeholder: nothing is written for it

    // What the album makes of it. The number the dialog shows for it and OK writes: the number
    // its track text holds ("04" of "04/12", "A1"), its position's number on its disc, or "" for
    // none.
    QString Number;
    // It takes its position's number (its disc is in another order than read, or no track of its
    // disc has a number): OK writes that number, with the total its file holds; otherwise its
    // track as the file holds it, none for none.
    bool Renumbered = false;
    // The disc the album's order puts it on, by its place among the album's discs (1, 2, ...); a
    // placeholder counts on the disc of the track before it.
    int OnDisc = 0;
    // Its position when the album was loaded; 0 for a placeholder.
    int Place = 0;

    QString Path() const { return Folder + QLatin1Char('/') + FileName; }
};

// The number of a position counted on its disc: at least two digits, "01" .. "99", then "100",
// "101", ... whole.
QString PositionNumber(int position);

class AlbumModel {
public:
    // The tracks taken from the library list, in list order. They are put in the album's order
    // (library::OrderAlbum; folders tell discs apart only among the tracks of one album name),
    // then each entry is numbered.
    void Load(QVector<AlbumEntry> tracks);

    int Count() const { return int(entries_.size()); }
    // The number of tracks taken at Load; removing placeholders never goes below it.
    int SelectedCount() const { return selected_; }
    int Placeholders() const { return Count() - selected_; }
    // The entry at a position (1 .. Count()).
    const AlbumEntry& At(int position) const { return entries_[position - 1]; }
    // On an album of several discs, the disc a position counts on (AlbumEntry::OnDisc) as the list
    // marks it: the disc number its files hold ("Disc 3" of a set holding discs 1 and 3), else
    // counted (library::AlbumOrder::Marks); 0 on an album of one disc and for tracks on no disc.
    int DiscAt(int position) const { return discs_ < 2 ? 0 : marks_.value(entries_[position - 1].OnDisc - 1); }
    // On an album of several discs, whether a disc begins at a position.
    bool DiscBeginsAt(int position) const
    {
        return DiscAt(position) != 0 && (position == 1 || DiscAt(position - 1) != DiscAt(position));
    }
    const QVector<AlbumEntry>& Entries() const { return entries_; }

    void SetArtist(int position, const QString& artist) { entries_[position - 1].Artist = artist; }
    void SetTitle(int position, const QString& title) { entries_[position - 1].Title = title; }

    // Exchanges every field of the entries at two positions.
    void SwapTrackEntries(int i, int j);
    // Whether the entries at positions i and j may change places: not two tracks of two discs
    // (a placeholder goes anywhere).
    bool MayExchange(int i, int j) const;
    // The entries at positions i and j change places, and each disc is numbered again: by
    // position where its order is no longer the one read. False, and nothing changes, where they
    // may not (MayExchange).
    bool ExchangeEntries(int i, int j);

    // Appends a placeholder entry: artist "Artist", title "Title" and the other texts their
    // field names, on the disc of the track before it, whose order that changes.
    void AddPlaceholder();
    // Removes the placeholder at the highest position; the entries after it move up one place,
    // keeping their order, and its disc is numbered again (as read, once it holds its tracks in
    // the order read). False when there is none.
    bool RemovePlaceholder();

    // The first entry text that is not "" (in position order), as the dialog's header starts
    // from; nothing when every entry's text is "".
    std::optional<QString> FirstArtist() const { return firstOf(&AlbumEntry::Artist); }
    std::optional<QString> FirstAlbum() const { return firstOf(&AlbumEntry::Album); }
    std::optional<QString> FirstYear() const { return firstOf(&AlbumEntry::Year); }
    std::optional<QString> FirstGenre() const { return firstOf(&AlbumEntry::Genre); }
    // Whether the tracks hold years, or genres, that differ ("" aside, as the header skips it):
    // then no one of them is the album's, and each track keeps its own unless the user gives one.
    bool YearsDiffer() const { return differ(&AlbumEntry::Year); }
    bool GenresDiffer() const { return differ(&AlbumEntry::Genre); }

private:
    std::optional<QString> firstOf(QString AlbumEntry::*field) const;
    bool differ(QString AlbumEntry::*field) const;
    // A placeholder counts on the disc of the track before it (of the first track, before any).
    void placePlaceholders();
    // Whether the disc whose first entry is at index first holds its tracks as loaded, in the
    // order read, and no placeholder.
    bool inOrderRead(qsizetype first) const;
    // Whether a track of the disc whose first entry is at index first has a number of its own.
    bool holdsNumbers(qsizetype first) const;
    // Each entry's number: its own, or its position's on its disc (in another order than read, or
    // a disc whose tracks have none); none for a track without one beside numbered ones.
    void number();

    QVector<AlbumEntry> entries_;
    int discs_ = 0;       // the album's discs
    QVector<int> marks_;  // their marks, by place
    // The discs (AlbumEntry::OnDisc) whose numbers as read carried on from the disc before them
    // at Load (a box set numbered straight through).
    QSet<int> carryOn_;
    int selected_ = 0;
};

}  // namespace songdeck::tagedit
