#pragma once
// The taggers that write many library tracks at once: Tag Selection (one field, or a cover, set
// in every selected track), quick re-tagging (a track's ID3v2.3 tag written again from its own
// values) and writing an album from the album-tagging dialog.
//
// Every track is read afresh before it is written (ReadTrackTags), so no value of the track
// before carries over; it is written through the engine's track swap; its list row, database
// row, thumbnail and playlist row follow through TrackRows. A run locks the window and, for more
// than one track, shows the progress panel; a track that cannot be written is reported at the
// end (TagRun) and the others are written.
// Every command is a job of the library's job gate (library/JobGate.h): it is refused, with the
// message, while another job runs, and while the library folder no longer holds the database the
// library has open (RefusedWhileFolderGone).
#include "library/JobGate.h"
#include "library/JobUi.h"
#include "library/LibraryRow.h"
#include "tagedit/AlbumModel.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace songdeck {
class Global;
}
namespace songdeck::library {
class TrackLibrary;
}
namespace songdeck::tagengine {
class Id3Module;
}

namespace songdeck::tagedit {

class TrackRows;
class TagRun;
class frmGenre;
struct TagEditState;

// The fields of Tag Selection, by their codes.
enum class TagField { Artist = 1, Album = 2, Year = 3, Genre = 4, VA = 5, Cover = 6 };

// What the tags of a track held before a writer started from them.
struct TrackTags {
    bool HasV1 = false;  // the file ends in an ID3v1.1 trailer
    bool HasV2 = false;  // the file begins with an ID3v2.3 tag
    // Why the file could not be read (the engine's LastReadFailure); "" when it was. A file that
    // cannot be read holds no values a writer may start from: it is not an untagged one.
    QString ReadFailure;
};

// Reads both tags of the track into the engine's Tag1Info and Tag2Info as a writer starts from
// them. What the ID3v2.3 tag lacks, value by value, is the trailer's (tagengine::TakeTrailerValues:
// its texts, track, year and genre), and so is its comment where the file has no ID3v2 tag; the
// rest starts from the reader's defaults. A trailer the file lacks starts from the ID3v2.3 values
// that it can hold (a text with characters beyond Latin-1 stays empty there), the genre "Unknown"
// where the ID3v2.3 genre has no ID3v1.1 number. Then the three values a writer needs are
// completed from the audio: an empty comment is DefaultTagComment, an empty frame count is
// counted, and an empty play time is measured (milliseconds and time). No cover is extracted.
TrackTags ReadTrackTags(tagengine::Id3Module& engine, const QString& path);

// A year as Tag Selection takes it: exactly four characters "0" to "9".
bool ValidTagYear(const QString& year);

// The values the album-tagging dialog writes (its header, its entries and its cover).
struct AlbumWrite {
    QVector<AlbumEntry> Entries;  // in track order; placeholders are skipped
    QString Artist;               // the album artist, written when VariousArtists is off
    QString Album;
    // The artist and album left as the dialog showed them: a track whose own text it is (but for
    // what a box does not show at its ends) keeps its text as read, a tab or no-break space at
    // its end included, as a track keeps its own title. Other texts go without blanks at their
    // ends.
    bool ArtistLeft = false;
    bool AlbumLeft = false;
    QString Year;         // as typed
    QString Genre;        // the genre text
    int GenreIndex = -1;  // the position of the genre list (-1: "Unknown")
    // The tracks' own years or genres, which differed, left as the dialog showed them: each track
    // keeps its own as read (its TYER and trailer year; its TCON and trailer genre byte), and
    // Year, or Genre and GenreIndex, are not written.
    bool OwnYears = false;
    bool OwnGenres = false;
    // The genre left as the dialog showed it: a track whose own genre it is keeps its trailer's
    // genre byte as read (17 "Rock" beside the ID3v2.3 genre "Indie Rock", another program's 191).
    // A genre picked goes into every trailer as picked, "Unknown" as no genre (255).
    bool GenreLeft = false;
    bool VariousArtists = false;  // each entry's own artist, and the VA flag "Yes"
    // The comment the user gave every track; nothing keeps each track's own comments.
    std::optional<QString> Comment;
    QString CoverFile;  // the front cover written into every track; "" for none
};

class LibraryTagger {
public:
    LibraryTagger(tagengine::Id3Module& engine, Global& settings, TagEditState& state, TrackRows& rows,
                  library::TrackLibrary& library);

    // The rows a Selection command acts on: every selected row of the library list in list order
    // (0-based positions); none when the list has no current row.
    std::vector<int> CollectSelectedTracks() const;
    // Every selected row of the library list in list order, whether or not one is current.
    std::vector<int> SelectedRows() const;
    // The library list's row at a position (0-based).
    const library::LibraryRow& Row(int row) const;

    // ---- Tag Selection ----
    // Asks for the field's value (an input box, the genre chooser, a JPEG picture) and sets it in
    // every track of rows; nothing is asked when rows is empty, and nothing changes when the user
    // gives no value. The paths written are returned.
    QStringList TagSelection(TagField field, const std::vector<int>& rows, QWidget* owner, frmGenre& genres);
    // Sets the value in every track of rows (the value as the menu entry obtained it: the text,
    // the year, a GenreAnswer, "On" / "Off", a picture file).
    QStringList TagSelectionValue(TagField field, const QString& value, const std::vector<int>& rows);

    // ---- quick re-tagging ----
    // Writes the ID3v2.3 tag of each track of rows again from its own values (pictures kept, no
    // new cover); with a phase, the progress panel shows it. The paths written are returned.
    QStringList QuickRetag(const std::vector<int>& rows, const QString& phase = QString(),
                           const QString& itemPrefix = QString());

    // ---- albums ----
    // The album dialog's entry of the library list's row at a position (0-based), from its file,
    // read once (Id3Module::ReadAlbumTrack, library::AlbumTrackOf): each value from the tag that
    // holds it, whole where the row keeps it cut to the list's width (an artist, album, title or
    // genre, a track "Side A1" the row keeps as "Side"), what the ID3v2 tag lacks taken from the
    // ID3v1.1 trailer (a track numbered there alone, a lame rip's genre 13 "Pop"), so that a value
    // left as shown is written as the file holds it; its disc number, which the rows do not keep
    // (so that the dialog keeps a box set's discs apart); and no track where the file holds none
    // (the row's "0"). The row's values stand where neither tag holds one (its placeholders) or
    // the file cannot be read. The engine's records are left as they are (but for its header
    // records).
    AlbumEntry AlbumEntryOf(int row);
    // "Tag Album...": selects every row of the album of list row row (the first of them current),
    // or tells the user why the row names no album (false). Where the row's texts may be cut to
    // the list's width, the files' whole album (and artist) decide which rows are of the album.
    bool SelectAlbum(int row);
    // Writes an album as the dialog holds it; progress and the lock go to ui (the dialog). The
    // paths written are returned.
    QStringList WriteAlbumTags(const AlbumWrite& album, library::JobUi& ui);

    // Shows the tracks a Tag Selection run wrote again (the window's panels), once the run is
    // over and before its report of what failed.
    std::function<void(const QStringList& written)> ShowWritten;

    // The window's side; without one the runs lock and show nothing (tests, benchmarks).
    void SetJobUi(library::JobUi* ui) { ui_ = ui; }
    // The job gate the commands claim (the library's).
    library::JobGate& Jobs();

private:
    library::JobUi& ui() { return ui_ ? *ui_ : quiet_; }
    struct Track {
        QString Path;
        QString FileName;
        qint64 ID = 0;
        int Row = -1;
    };
    Track trackAt(int row) const;
    // Runs work as the job what, unless the library folder no longer holds the database the
    // library has open (RefusedWhileFolderGone): then nothing is asked nor written.
    // The paths work wrote.
    QStringList runJob(const QString& what, const std::function<QStringList()>& work);
    // The track file can be read and written: it is there, inside the library, can be read and
    // may be changed; then its tags are read into the engine (ReadTrackTags) and into had. Else
    // the run hears why, a file whose folder cannot be read or that cannot be read itself as
    // such, never as one that is gone, and false.
    bool readForWrite(const QString& path, TagRun& run, TrackTags& had) const;
    bool tagLibraryTrack(const Track& track, TagField field, const QString& value, bool writeV1, TagRun& run);
    // The commands' work, on the job's stack: Tag Selection's question and run, its run once the
    // value is known, quick re-tagging, the album write.
    QStringList askAndTagSelection(TagField field, const std::vector<int>& rows, QWidget* owner, frmGenre& genres);
    QStringList tagSelection(TagField field, const QString& value, const std::vector<int>& rows);
    QStringList quickRetag(const std::vector<int>& rows, const QString& phase, const QString& itemPrefix);
    QStringList writeAlbum(const AlbumWrite& album, library::JobUi& ui);
    bool quickRetagTrack(const Track& track, TagRun& run);
    bool writeAlbumTrack(const AlbumEntry& entry, const AlbumWrite& album, bool writeV1, TagRun& run);
    // Reports the track written to its rows with the values a scan stores of it, read from the
    // file once written (never from the engine's Tag2Info: the writer lets the window run, and
    // another job may read a track into the engine meanwhile); a database row that could not be
    // updated is noted in the run.
    void written(const QString& path, qint64 id, int row, bool newCover, TagRun& run);

    tagengine::Id3Module& engine_;
    Global& settings_;
    TagEditState& state_;
    TrackRows& rows_;
    library::TrackLibrary& library_;
    library::JobUi* ui_ = nullptr;
    library::QuietJobUi quiet_;
};

}  // namespace songdeck::tagedit
