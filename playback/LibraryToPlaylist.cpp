/*
 * Reads the library list's model by 1-based row and appends the rows a command picks to the
 * playlist through take, which checks each file and starts playback when its row becomes the
 * playlist's first entry. The artist and album commands find their rows by scanning every model
 * row for matching column text. The album command then reads each file's album-track data and
 * orders the rows by AlbumPlayOrder before taking them. Each Play command clears the playlist and
 * then runs the matching Add command, so the first accepted row starts playing.
 */
#include "playback/LibraryToPlaylist.h"

#include "library/LibraryRow.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"
#include "playback/ListSelection.h"
#include "playback/Player.h"
#include "tagengine/Id3Module.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <algorithm>
#include <numeric>

namespace songdeck::playback {
namespace {

using platform::MessageBox;
using platform::MsgButtons;

const QString UnknownArtist = QStringLiteral("Unknown Artist");
const QString UnknownAlbum = QStringLiteral("Unknown Album");

// Converts the 1-based row used throughout this file to the model's 0-based index: row 1 reads
// model row 0.
QString text(const QAbstractItemModel& m, int row, int column)
{
    return m.data(m.index(row - 1, column)).toString();
}

}  // namespace

// Returns indices into tracks and leaves tracks itself unchanged.
QVector<qsizetype> AlbumPlayOrder(const QVector<library::AlbumTrack>& tracks)
{
    const library::AlbumOrder album = library::OrderAlbum(tracks);
    QVector<qsizetype> order(tracks.size());
    std::iota(order.begin(), order.end(), 0);
    // Pass i compares the entry at i with every later entry and swaps whenever the later one comes
    // first, so after the pass position i holds an earliest remaining track; n tracks take
    // n(n-1)/2 comparisons.
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        for (qsizetype j = i + 1; j < order.size(); ++j) {
            if (library::AlbumTrackBefore(album, tracks, order[j], order[i]))
                std::swap(order[i], order[j]);
        }
    }
    return order;
}

QVector<int> RowsOfArtist(const QAbstractItemModel& library, const QString& artist)
{
    QVector<int> rows;
    const int n = library.rowCount();
    for (int r = 1; r <= n; ++r) {
        // The comparison is exact and case-sensitive.
        if (text(library, r, library::ColArtist) == artist)
            rows.append(r);
    }
    return rows;
}

QVector<int> RowsOfAlbum(const QAbstractItemModel& library, int row)
{
    const QString album = text(library, row, library::ColAlbum);
    const QString artist = text(library, row, library::ColArtist);
    // A row counts as various artists only when its VA column reads exactly "Yes".
    const bool va = text(library, row, library::ColVA) == QLatin1String("Yes");
    QVector<int> rows;
    const int n = library.rowCount();
    for (int r = 1; r <= n; ++r) {
        if (text(library, r, library::ColAlbum) != album)
            continue;
        if (va ? text(library, r, library::ColVA) == QLatin1String("Yes")
               : text(library, r, library::ColArtist) == artist)
            rows.append(r);
    }
    return rows;
}

LibraryToPlaylist::LibraryToPlaylist(Player& player, PlayerState& state, tagengine::Id3Module& engine,
                                     QAbstractItemView* MP3_List)
    : player_(player), s_(state), engine_(engine), list_(MP3_List)
{
}

QString LibraryToPlaylist::rowText(int row, int column) const
{
    return text(*list_->model(), row, column);
}

QString LibraryToPlaylist::rowPath(int row) const
{
    return AddBackslash(rowText(row, library::ColFolder)) + rowText(row, library::ColFileName);
}

bool LibraryToPlaylist::take(int row, const QString& path)
{
    // A missing file or one that is not MPEG 1 Layer III returns false without touching the
    // playlist, so the batch commands skip such rows silently; only AddTrack tells the user why.
    if (!FileExists(path) || !engine_.IsMpeg1Layer3(path))
        return false;
    player_.Add_To_PlayList(path, row);
    // A count of 1 means this append went to an empty playlist, so with the Play commands the
    // first accepted row starts at once and later rows queue behind it.
    if (s_.PlayListCount == 1) {
        s_.PlayListCurrent = 1;
        player_.Play();
    }
    return true;
}

void LibraryToPlaylist::AddTrack()
{
    const int row = SelectedRow(list_);
    // Row 0 means nothing is selected, and the command does nothing.
    if (row < 1)
        return;
    const QString path = rowPath(row);
    // These checks repeat take's so that a single track can report which one failed; take then
    // checks again.
    if (!FileExists(path))
        MessageBox(path, MsgButtons::Ok, QStringLiteral("File not found"));
    else if (!engine_.IsMpeg1Layer3(path))
        MessageBox(path, MsgButtons::Ok, QStringLiteral("Not Mpeg 1/Layer 3"));
    else
        take(row, path);
}

void LibraryToPlaylist::AddArtist()
{
    const int row = SelectedRow(list_);
    if (row < 1)
        return;
    const QString artist = rowText(row, library::ColArtist);
    // The placeholder is refused because it would match every row that carries it.
    if (artist.isEmpty() || artist == UnknownArtist) {
        MessageBox(QStringLiteral("No Artist known for this Track"), MsgButtons::Ok, UnknownArtist);
        return;
    }
    for (int r : RowsOfArtist(*list_->model(), artist))
        take(r, rowPath(r));
}

void LibraryToPlaylist::AddAlbum()
{
    const int row = SelectedRow(list_);
    if (row < 1)
        return;
    const QString album = rowText(row, library::ColAlbum);
    const QString artist = rowText(row, library::ColArtist);
    const bool noAlbum = album.isEmpty() || album == UnknownAlbum;
    // A various-artists row needs only a known album, since RowsOfAlbum then ignores the artist;
    // other rows need both, because both are matched.
    if (rowText(row, library::ColVA) == QLatin1String("Yes")) {
        if (noAlbum) {
            MessageBox(QStringLiteral("No Album known for this Track"), MsgButtons::Ok, UnknownAlbum);
            return;
        }
    } else if (noAlbum || artist.isEmpty() || artist == UnknownArtist) {
        MessageBox(QStringLiteral("No Artist/Album known for this Track"), MsgButtons::Ok,
                   QStringLiteral("Unknown Artist/Album"));
        return;
    }
    // The rows keep no disc number, and a track's text only as far as the list's width: each file
    // tells its track as the album dialog takes it.
    const QVector<int> rows = RowsOfAlbum(*list_->model(), row);
    QVector<library::AlbumTrack> tracks;
    for (int r : rows) {
        tracks.append(library::AlbumTrackOf(engine_.ReadAlbumTrack(rowPath(r)), rowText(r, library::ColFolder),
                                            rowText(r, library::ColTrack), rowText(r, library::ColTitle)));
    }
    // The indices line up with rows because tracks was appended in the same order as rows.
    for (qsizetype i : AlbumPlayOrder(tracks))
        take(rows[i], rowPath(rows[i]));
}

void LibraryToPlaylist::AddSelection()
{
    // SelectedRow serves only as a guard that something is selected; the rows themselves come from
    // the selection model.
    if (SelectedRow(list_) < 1)
        return;
    QVector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        rows.append(index.row() + 1);
    std::sort(rows.begin(), rows.end());
    for (int r : rows)
        take(r, rowPath(r));
}

void LibraryToPlaylist::PlayTrack()
{
    // Clearing first leaves the playlist empty, so the first row take accepts starts playing; if
    // AddTrack refuses the row, the playlist stays empty.
    player_.ClearPlaylist();
    AddTrack();
}

void LibraryToPlaylist::PlayArtist()
{
    player_.ClearPlaylist();
    AddArtist();
}

void LibraryToPlaylist::PlayAlbum()
{
    player_.ClearPlaylist();
    AddAlbum();
}

void LibraryToPlaylist::PlaySelection()
{
    player_.ClearPlaylist();
    AddSelection();
}

void LibraryToPlaylist::ListDblClick()
{
    // A double click is ignored while a playlist file is being read or when no row is selected.
    if (s_.PlaylistLoading || SelectedRow(list_) < 1)
        return;
    AddTrack();
}

}  // namespace songdeck::playback
