/*
 * Keeps the library list, database, album thumbnail and playlist in step after a tag write.
 * TrackWritten finds the track's list row by hint, ID or path, stores the new or kept values
 * through the library, remakes the cover thumbnail when asked and refreshes the playlist entry. A
 * Batch counts nesting in batches_ and, while one is open, holds a library WriteBatch, leaves out
 * the error box and lets tracks of one cover key share one thumbnail.
 */
#include "tagedit/TrackRows.h"

#include "library/LibraryText.h"
#include "library/Thumbnails.h"
#include "library/TrackLibrary.h"
#include "platform/MessageBox.h"
#include "playback/PlayerState.h"
#include "playback/PlaylistModel.h"
#include "tagengine/Id3Module.h"

namespace songdeck::tagedit {

namespace {

// The row's own values, used when a write brought no new ID3v2 values.
TrackRowValues ValuesOfRow(const library::LibraryRow& row)
{
    return {row.Artist, row.Album, row.Track, row.Title, row.Time, row.Year, row.Genre, row.VA};
}

// The row as the file now is: the new values (or the row's own), the file's date and length.
library::LibraryRow RowOf(const TrackRowValues& v, const QString& path)
{
    tagengine::Tag2Record tag;
    tag.Artist = v.Artist;
    tag.Album = v.Album;
    tag.Track = v.Track;
    tag.Title = v.Title;
    tag.Time = v.Time;
    tag.Year = v.Year;
    tag.Genre = v.Genre;
    tag.VA = v.VA;
    return library::RowFromTag(tag, path);
}

}  // namespace

TrackRowValues ScannedRowValues(tagengine::Id3Module& engine, const QString& path)
{
    tagengine::Tag2Record tag = engine.ReadTagRecord(path);
    library::ClipTagFieldsForLibrary(tag);
    return {tag.Artist, tag.Album, tag.Track, tag.Title, tag.Time, tag.Year, tag.Genre, tag.VA};
}

TrackRows::TrackRows(library::TrackLibrary& library, tagengine::Id3Module& engine, playback::PlayerState& player,
                     playback::PlaylistModel& playlist)
    : library_(library), engine_(engine), player_(player), playlist_(playlist)
{
}

int TrackRows::FindRow(const QString& path, qint64 id, int hint) const
{
    const library::LibraryListModel& list = library_.List();
    // The hint is checked first, before the ID lookup and the scan; an ID of 0 or less is not
    // compared.
    if (hint >= 0 && hint < list.Count() && (id <= 0 || list.Row(hint).ID == id) && list.Row(hint).Path() == path)
        return hint;
    if (id > 0) {
        const int row = list.FindID(id);
        // An ID names a row of the library it came from: after another library was opened the
        // same ID may name another track.
        if (row >= 0 && list.Row(row).Path() == path)
            return row;
    }
    // Last resort is a scan by path that takes the first match, so a path listed twice resolves to
    // its earlier row.
    for (int row = 0; row < list.Count(); ++row) {
        if (list.Row(row).Path() == path)
            return row;
    }
    return -1;
}

bool TrackRows::TrackWritten(const WrittenTrack& track)
{
    bool stored = true;
    const int row = FindRow(track.Path, track.ID, track.Row);
    if (row >= 0) {
        const TrackRowValues values = track.Values.value_or(ValuesOfRow(library_.List().Row(row)));
        stored = library_.UpdateTrack(row, RowOf(values, track.Path));
        if (track.NewCover)
            RefreshCoverThumbnail(track.Path, row, values);
        // Inside a batch no box is shown; the false return lets the job report the failure.
        if (!stored && batches_ == 0) {
            platform::MessageBox(
                QStringLiteral("The tag of %1 was written, but the library database could not be updated:\n%2")
                    .arg(track.Path, library_.RowError()),
                platform::MsgButtons::Ok, QStringLiteral("Library update error"), platform::MsgIcon::Exclamation);
        }
    }
    // The playlist is refreshed even for a track with no library row, but only when there are new
    // values.
    if (track.Values)
        RefreshPlaylistRow(track.Path, *track.Values);
    return stored;
}

void TrackRows::RefreshPlaylistRow(const QString& path, const TrackRowValues& values)
{
    // PlayListPaths is 0-based while playlist rows are 1-based, so indexOf's -1 becomes 0 and is
    // rejected below.
    const int k = int(player_.PlayListPaths.indexOf(path)) + 1;
    if (k < 1 || !playlist_.HasRow(k))
        return;
    playback::PlaylistRow row = playlist_.Row(k);
    row.Artist = values.Artist;
    row.Album = values.Album;
    row.Title = values.Title;
    row.Time = values.Time;
    playlist_.SetRow(k, row);
}

void TrackRows::RefreshCoverThumbnail(const QString& path, int row, const TrackRowValues& values)
{
    library::ThumbnailCache& thumbnails = library_.Thumbnails();
    const QString key = library::CoverKey(values.Artist, values.Album, values.VA);
    // Inside a batch, a run of tracks with one cover key reuses the icon made for the first track
    // of the run; outside a batch the thumbnail is always made again.
    int icon = lastCoverIcon_;
    if (batches_ == 0 || key != LastCoverKey) {
        // The file has just been written, so its album's bitmap is older and is made again.
        icon = thumbnails.IconForRow(engine_, key, library::StatFile(path).LastChanged, path,
                                     library::ThumbnailCache::Extract::Always);
        if (batches_ > 0) {
            LastCoverKey = key;
            lastCoverIcon_ = icon;
        }
    }
    // An icon equal to Tags, which is also the batch's starting value, leaves the row's icon
    // unchanged.
    if (icon != library::ThumbnailCache::Tags)
        library_.List().SetRowIcon(row, icon);
}

TrackRows::Batch::Batch(TrackRows& rows) : rows_(rows), database_(rows.library_)
{
    // Only the outermost batch resets the remembered cover, so nested batches share one run.
    if (rows_.batches_++ == 0) {
        rows_.LastCoverKey.clear();
        rows_.lastCoverIcon_ = library::ThumbnailCache::Tags;
    }
}

TrackRows::Batch::~Batch()
{
    Finish();
}

bool TrackRows::Batch::Finish()
{
    // A second Finish, or the destructor after an explicit one, does nothing and answers true, so
    // the count drops only once.
    if (finished_)
        return true;
    finished_ = true;
    if (--rows_.batches_ == 0)
        rows_.LastCoverKey.clear();
    return database_.Finish();
}

}  // namespace songdeck::tagedit
