#pragma once
// The PlayList menu's commands that take tracks from the library list into the playlist: the
// selected track, its album (in the album's order, library/AlbumOrder.h: a box set disc by disc),
// its artist, or the selection, each appended ("&Add...") or played from an empty playlist
// ("&Play..."), and the library list's double click.
//
// The library list is read only through its view: the rows of MP3_List's model (columns of
// library::LibraryColumn) in the list's current order, and the view's selection.
#include "library/AlbumOrder.h"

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

// The order Add/Play > Album takes an album's tracks (given in list order) in: the album's order
// (library::OrderAlbum), with the exchange sort the album command has always used, from the
// list's order: tracks alike in disc, track and title may change places (2 Song, 2 Song, 1 Intro
// gives the intro, then the second song, then the first).
QVector<qsizetype> AlbumPlayOrder(const QVector<library::AlbumTrack>& tracks);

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
