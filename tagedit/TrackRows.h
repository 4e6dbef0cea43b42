#pragma once
// After a tag writer has changed a track file, everything that shows the track follows: its row
// in the library list and in the library database, the album thumbnail when a new cover went in,
// and the first playlist entry of the same file. Every writer of the tag editors (the panels, the
// file-name tagger, the album and selection taggers, quick re-tagging) ends here.
//
//   tagedit::WrittenTrack written{path, id};
//   written.Values = ScannedRowValues(engine, path);  // none after an ID3v1.1-only write
//   written.NewCover = true;                         // a new front cover was embedded
//   rows.TrackWritten(written);
//
// A job that writes many tracks keeps a TrackRows::Batch alive for its length.
#include "library/TrackLibrary.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace songdeck::playback {
class PlaylistModel;
struct PlayerState;
}  // namespace songdeck::playback
namespace songdeck::tagengine {
class Id3Module;
struct Tag2Record;
}  // namespace songdeck::tagengine

namespace songdeck::tagedit {

// The values of a library row that come from the track's ID3v2.3 tag.
struct TrackRowValues {
    QString Artist;
    QString Album;
    QString Track;
    QString Title;
    QString Time;
    QString Year;
    QString Genre;
    QString VA;  // "Yes" / "No"

    friend bool operator==(const TrackRowValues&, const TrackRowValues&) = default;
};

// The values of the track's row as a scan (and every Refresh) stores them: the file's tag read
// as a scan reads it (placeholders for what it lacks, "0" for no track number, only a real year)
// and cut to the library's widths. A writer takes them from the file it has just written, once
// the write is done: a row then never holds what the next Refresh would change.
TrackRowValues ScannedRowValues(tagengine::Id3Module& engine, const QString& path);

// A track file a writer has just changed.
struct WrittenTrack {
    QString Path;
    // The library ID of the track's row when the writer knows it; its row is found by the ID
    // (rows move when the list is sorted), and by the path when the ID is 0 or names another file.
    qint64 ID = 0;
    // The track's new ID3v2.3 values. None when only the ID3v1.1 trailer was written: the rows
    // then keep their values and take only the file's new date and length, and the playlist is
    // not touched.
    std::optional<TrackRowValues> Values;
    // A new front cover went into the file: the album's thumbnail is made again from it.
    bool NewCover = false;
    // The list row (0-based) the writer took the track from, when it knows it: looked at first,
    // and taken when it still shows the track.
    int Row = -1;
};

class TrackRows {
public:
    TrackRows(library::TrackLibrary& library, tagengine::Id3Module& engine, playback::PlayerState& player,
              playback::PlaylistModel& playlist);

    // Brings the track's library row, database row, thumbnail and playlist row up to date with
    // the file, through the library's UpdateTrack with the values given (the engine's Tag2Info
    // is neither read nor changed). False when its database row could not be updated: the user
    // was told (inside a batch the job tells), and list and table keep the row as it was. A
    // track that is not in the library updates no library row.
    bool TrackWritten(const WrittenTrack& track);

    // Why the library database refused the last row, for the user.
    QString RowError() const { return library_.RowError(); }
    // The library whose rows follow the writes.
    const library::TrackLibrary& Library() const { return library_; }

    // The list row (0-based) of a track: the row hint when it holds that ID and names path, the
    // row with that ID when it names path, otherwise the first row of path; -1 for none.
    int FindRow(const QString& path, qint64 id, int hint = -1) const;
    // The first playlist entry of path shows the artist, album, title and time.
    void RefreshPlaylistRow(const QString& path, const TrackRowValues& values);
    // The album thumbnail of the values' album, made again from the track's front cover, becomes
    // the icon of list row row; a track without a readable cover leaves the icon as it was unless
    // the album already has a thumbnail.
    void RefreshCoverThumbnail(const QString& path, int row, const TrackRowValues& values);

    // While one lives, the tracks written go into the library database in few transactions
    // (the library's WriteBatch); the album thumbnail is made once for a run of tracks with the
    // same cover key (LastCoverKey: the next track of the same key only takes its icon); and a
    // database row that cannot be updated is not told track by track: TrackWritten answers false
    // and the job reports it. Batches nest; the outermost one counts.
    class Batch {
    public:
        explicit Batch(TrackRows& rows);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Ends it now; false when the library database could not keep the last rows written (the
        // list then shows what the table holds; the library's RowError says why).
        bool Finish();

    private:
        TrackRows& rows_;
        library::TrackLibrary::WriteBatch database_;
        bool finished_ = false;
    };

    // The cover key of the track whose thumbnail was made last in the running batch ("" for none).
    QString LastCoverKey;

private:
    library::TrackLibrary& library_;
    tagengine::Id3Module& engine_;
    playback::PlayerState& player_;
    playback::PlaylistModel& playlist_;
    int batches_ = 0;
    int lastCoverIcon_ = 0;  // the icon made for LastCoverKey
};

}  // namespace songdeck::tagedit
