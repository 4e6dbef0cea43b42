#pragma once
// The PlayList menu's commands that take tracks from the library list into the playlist: the
// selected track, its album (in track order), its artist, or the selection, each appended
// ("&Add...") or played from an empty playlist ("&Play..."), and the library list's double click.
//
// The library list is read only through its view: the rows of MP3_List's model (columns of
// library::LibraryColumn) in the list's current order, and the view's selection.
#include <QString>
#include <QVector>

class QAbstractItemModel;
class QAbstractItemView;

namespace songdeck::tagengine {
class Id3Module;
}

namespace songdeck::playback {

class Player;
struct PlayerState;

struct AlbumCandidate {
    int Row = 0;  // 1-based row of MP3_List
    QString Track;
    QString Title;
    QString Path;
    QString Disc;  // the key of its disc (library::AlbumDiscs)
};
// Sorts an album's rows disc by disc (library::CompareDiscs: a box set's discs never
// interleave), each disc's rows by track in the order of library/TrackOrder.h (as the Track
// column sorts them: numbers, then texts such as record sides "A1", "B1"), equal tracks by title
// in order of character codes, with the exchange sort the album command has always used: equal
// rows may change places (2 A, 2 A, 1 C gives C, then the second A, then the first).
void SortAlbumCandidates(QVector<AlbumCandidate>& candidates);

// The rows (1-based, list order) of the model whose artist equals artist exactly.
QVector<int> RowsOfArtist(const QAbstractItemModel& library, const QString& artist);
// The rows of the album of row `row`: for a various-artists row every various-artists row of
// that album title, else every row of the same artist and album.
QVector<int> RowsOfAlbum(const QAbstractItemModel& library, int row);

class LibraryToPlaylist {
public:
    LibraryToPlaylist(Player& player, PlayerState& state, tagengine::Id3Module& engine, QAbstractItemView* MP3_List);

    void AddTrack();
    void AddArtist();
    void AddAlbum();
    void AddSelection();
    // The "&Play..." commands: the playlist is cleared first.
    void PlayTrack();
    void PlayArtist();
    void PlayAlbum();
    void PlaySelection();
    // The library list's double click: Add Track, unless a playlist file is being read.
    void ListDblClick();

private:
    QString rowText(int row, int column) const;
    QString rowPath(int row) const;
    // Appends row when its file exists and is MPEG 1 Layer III; the first entry of an empty
    // playlist becomes current and starts playing at once.
    bool take(int row, const QString& path);

    Player& player_;
    PlayerState& s_;
    tagengine::Id3Module& engine_;
    QAbstractItemView* list_;
};

}  // namespace songdeck::playback
