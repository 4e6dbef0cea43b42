#pragma once
// What the CD ripper does with each track apart from its window: where a ripped track goes and
// under which name, the ripping component's format settings, the tags of a ripped MP3 file and
// its entry in the library.
//
// Disc and track texts may come from the CD database, which is outside input: names are built
// only through the naming-pattern builders (library/NamingPatterns.h), which keep every name
// valid and inside its folder, and the library stores them through bound parameters.
#include "common/RipSettings.h"
#include "common/SharedTables.h"
#include "ripping/PcmSink.h"
#include "tagengine/Id3Records.h"

#include <QString>
#include <optional>

namespace songdeck {
class Global;
}
namespace songdeck::library {
struct NamingPatterns;
class TrackLibrary;
}  // namespace songdeck::library
namespace songdeck::tagengine {
class Id3Module;
}

namespace songdeck::ripping {

// The four ways a rip goes.
enum class RipRoute { Library, Mp3Folder, Wav, Wma };

// The route of the rip settings: MP3 into the library or into its folder, WAV, WMA; none for an
// output kind that is none of the three.
std::optional<RipRoute> RouteFor(const RipSettings& rip);

// The disc fields of the ripper window at the moment a track's turn comes.
struct DiscFields {
    QString Artist;  // the album artist
    QString Album;
    QString Genre;  // the genre text
    QString Year;
    int GenreIndex = GenreUnknown;  // position in GenreList()
    bool VariousArtists = false;
    QString CoverFile;  // the JPEG picture ripped MP3 files get as front cover, "" for none
};

// One row of the ripper's track list.
struct TrackRowValues {
    int Track = 0;  // the disc's table-of-contents number
    QString Artist;
    QString Title;
    QString Time;  // the length text of the ripping component ("mm:ss")
};

// The artist a track is named and tagged by: the row's own artist on a various-artists disc, the
// album artist on any other.
QString TrackArtist(const DiscFields& disc, const TrackRowValues& row);

// The name of the ripped file: the rename pattern of the disc's kind (B for various-artists
// discs, else A) with the track's number, ending ".mp3", ".wav" or ".wma" by route.
QString RipFileName(const library::NamingPatterns& patterns, RipRoute route, const DiscFields& disc,
                    const TrackRowValues& row);
// The folder of the ripped file, without a trailing "/": in the library the folder of relocate
// pattern D or C (made when missing); otherwise the rip settings' folder of the kind. "" when
// the library route has no library folder.
QString RipFolder(const library::NamingPatterns& patterns, const Global& g, RipRoute route, const DiscFields& disc);

// The file one track is ripped into. An MP3 track is ripped into a hidden temporary file beside
// its target (named as platform/TemporaryFiles.h names such files), tagged there and only then
// given its name, so that a rip killed at any moment leaves no whole track under its name
// without its tags; a hidden file a killed rip leaves goes as any partial file
// (library/Leftovers.h). A WAV or WMA track carries no tags of the ripper's and is ripped under
// its name, which the encoder gives it once it is complete. A file not put in place is removed
// when its RipFile goes.
class RipFile {
public:
    // replace: the user agreed before the rip that the file at target be replaced.
    RipFile(RipRoute route, const QString& target, bool replace);
    ~RipFile();
    RipFile(const RipFile&) = delete;
    RipFile& operator=(const RipFile&) = delete;

    // The file the rip writes and the tags go into; "" when no hidden file can be made beside
    // the target (Error says why).
    const QString& Written() const { return written_; }
    QString Error() const { return error_; }

    // Gives the written file its name (the file is on the disk already: the encoder and the tag
    // writer sync what they write). A file that came to that name during the rip is replaced
    // only after the replacement question; Declined when the answer was No (the ripped file
    // goes), Failed when the rename failed (Error says why).
    enum class Placed { Done, Declined, Failed };
    Placed PutInPlace();

private:
    QString target_;
    QString written_;
    QString error_;
    bool replace_ = false;
    bool placed_ = false;
};

// The output kind and format settings of the route into the ripping component's properties.
void SetRipFormat(RipTarget& target, RipRoute route, const RipSettings& rip);

// A track title of a various-artists disc that holds "artist <sep> title": split at the last
// "/", else the last "-", else the last "_", else the last "\" (the first of these kinds that
// occurs decides), both halves trimmed. Without any of them: no artist, the trimmed title.
struct SplitTitle {
    bool HasArtist = false;
    QString Artist;
    QString Title;
};
SplitTitle SplitVariousArtistsTitle(const QString& title);

// The tag values of a ripped track from the disc fields and its row (both tags; the frame count
// and length are measured from the file by TagRippedFile). A disc that is not a
// various-artists disc gets the VA value "No", as every other library track.
void FillRippedTags(tagengine::Tag2Record& tag2, tagengine::Tag1Record& tag1, const DiscFields& disc,
                    const TrackRowValues& row);

// Tags a ripped MP3 file through the engine's shared records: ID3v1.1 in place, then the new
// ID3v2.3 tag through the track swap (a complete new file renamed over the track). The engine's
// writers report their own failures; a swap that fails around a good write says so here. The
// cover goes into this file only: NewCover is clear again afterwards.
struct TagOutcome {
    bool TagV1 = false;
    bool TagV2 = false;
    QString LostV1Characters;   // characters the ID3v1.1 tag could not hold (written as "?")
    tagengine::Tag2Record Tag;  // the values the file was tagged with
};
TagOutcome TagRippedFile(tagengine::Id3Module& engine, const DiscFields& disc, const TrackRowValues& row,
                         const QString& path);

// Enters a ripped file into the open library with the values it was tagged with (never the
// engine's Tag2Info, which the window may have read another track into meanwhile), through the
// library's entry points, feeding the search's value lists. A file the library lists already (a
// track ripped again over its own file) keeps its row, which is rewritten; no second row is
// made. Failed: the library database refused (TrackLibrary::RowError says why).
enum class LibraryEntry { Added, Updated, Failed };
LibraryEntry EnterRippedTrack(library::TrackLibrary& library, const tagengine::Tag2Record& tag, const QString& path);

}  // namespace songdeck::ripping
