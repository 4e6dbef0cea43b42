#pragma once
// The file-name tagger apart from its window: the track it holds, the reading of the track's
// ID3v2.3 tag into the engine's record FtTagInfo, the Write of ID3v1.1, ID3v2.3 or both, and the
// walks to the previous and next track of the folder or the library list.
#include "common/SharedTables.h"
#include "library/JobGate.h"
#include "tagedit/TagEditState.h"
#include "tagedit/TrackRows.h"

#include <QString>
#include <functional>
#include <optional>

class QAbstractItemModel;

namespace songdeck::tagengine {
class Id3Module;
}

namespace songdeck::tagedit {

// The scratch file in the data folder that receives the front cover of the track read last.
inline const QString FtCoverScratchName = QStringLiteral("FilenameTagCover.jpg");

// The two genre controls: the position of the genre list (0 to 149, -1 for none), the genre text
// and whether the text can be edited.
struct GenreChoice {
    int Position = -1;
    QString Text;
    bool TextEnabled = false;

    friend bool operator==(const GenreChoice&, const GenreChoice&) = default;
};

// The genre rule for a position just selected: a list name (0 to 148) becomes the text, which is
// then fixed; "User Defined" (149) frees the text, which keeps what it holds; -1 changes nothing.
GenreChoice ApplyGenreRule(int position, const GenreChoice& current);

// The genre controls for a genre the tag names (Tag2Reading's Genre and GenreIndex): a list
// entry up to "Unknown" selects its position and fixes the text; any other genre is "User
// Defined" with the genre as its text.
GenreChoice ShownGenre(const QString& genre, int genreIndex);

// Milliseconds (decimal digits) as the play time the lists show, rounded to whole seconds with a
// half going to the even neighbour; "" for anything that is not a number.
QString TimeFromMilliseconds(const QString& milliseconds);

// A track handed to the tagger.
struct FtTrack {
    QString Path;
    QString Folder;  // as the caller gave it, without trailing "/"
    QString FileName;
    bool FromLibrary = false;
    int Index = 0;  // its position in the list it came from (library rows count from 1)
};

// What the window shows of a track after its tag was read: without an ID3v2.3 tag, the values
// as they stand here.
struct FtShownTags {
    QString Artist;  // each "" when the tag holds none
    QString Album;
    QString Title;
    QString Track;
    QString Year;
    bool VariousArtists = false;
    GenreChoice Genre{GenreUserDefined, QStringLiteral("User defined"), true};
    QString Comment = ProductTagComment;
    bool CoverRead = false;  // the front cover is in the scratch file
};

// The window's fields as Write takes them (untrimmed).
struct FtFields {
    QString Artist;
    QString Album;
    QString Title;
    QString Track;
    QString Year;
    bool VariousArtists = false;
    QString Genre;           // the genre text
    int GenrePosition = -1;  // the position of the genre list
    QString Comment;
};

// Which tags Write writes: the window's three option buttons.
enum class FtTagVersions { V1Only = 0, V2Only = 1, Both = 2 };

enum class FtWriteResult {
    Written,   // every chosen tag was written
    Failed,    // a write failed: the user was told, and a failed ID3v2.3 write left the file as it was
    Declined,  // the user chose not to write an ID3v1.1 tag that would lose characters
    Refused,   // another job runs: nothing was written (the user was told)
};

class FilenameTagger {
public:
    // dataFolder: the program's scratch folder, with its trailing "/".
    FilenameTagger(tagengine::Id3Module& engine, const QString& dataFolder);

    // The track in the window; "" until the first one is handed over.
    QString FtPath;
    QString FtFolder;
    QString FtFileName;
    bool FtLibraryMode = false;
    // The artist, album and title of the track's ID3v2.3 tag, "" when it holds none.
    QString FtTagArtist;
    QString FtTagAlbum;
    QString FtTagTitle;
    // The track's TRCK text ("" for none): Write keeps it while the Track box shows what it
    // showed, and keeps its total ("/12" of "3/12") behind a number typed.
    QString FtTrackRead;
    // The text the Comment box was given for the track: Write keeps the tag's comment as it was
    // while the box still shows it.
    QString FtCommentShown;
    // The genre controls as they showed the track, and its trailer's genre byte (none without a
    // trailer): a Write whose genre is left as shown keeps the byte as it was.
    GenreChoice FtGenreShown;
    std::optional<quint8> FtGenreRead;

    // Called after every write that changed a track file, for its library list and database row
    // and its playlist row (TrackRows). The tagger knows no library ID; the values are set when
    // the ID3v2.3 tag was rewritten, none when only the ID3v1.1 trailer was.
    std::function<void(const WrittenTrack&)> TrackWritten;
    // The run's job gate: each Write is a job of it. None: nothing is refused.
    library::JobGate* Jobs = nullptr;
    // The open library's folder ("" for none): a track of the library list is written only when
    // its real place lies inside it (links resolved). None: no library to keep to.
    const QString* LibraryFolder = nullptr;
    // The open library: a track of its list or its folder is not written while the folder no
    // longer holds the database it has open (RefusedWhileFolderGone). None: no library to ask.
    const library::TrackLibrary* Library = nullptr;

    // Opening the window: the record's tag values are cleared (the track stays).
    void ClearRecordForOpening();

    // Takes over a track: the members are set and its tag is read (ReadFilenameTagTags).
    FtShownTags TakeTrack(const FtTrack& track);

    // Reads the file's ID3v2.3 tag into FtTagInfo and the tag members, as the editor panels read
    // it (Id3Module::ReadTagValues). Every value of the track read before is reset first, the
    // comment's language and description and the cover choice included: a track's own cover is
    // kept unless the user chooses otherwise.
    FtShownTags ReadFilenameTagTags(const QString& path);

    bool HasTrack() const { return !FtFileName.isEmpty(); }

    // Writes the fields into the track as the chosen tags and reports the written track.
    // Before an ID3v1.1 tag would lose characters (it holds Latin-1 only) the user is asked.
    FtWriteResult Write(const FtFields& fields, FtTagVersions versions);

    // The track before (step -1) or after (step 1) the one held: in the library list (rows in
    // their current order, found by path) in library mode, else among the folder's MP3 files
    // (found by name). Nothing when the track is first or last or no longer listed.
    std::optional<FtTrack> Neighbour(int step, const QAbstractItemModel* libraryList) const;
    // The first MP3 file of a folder, as the folder browse hands it over.
    static std::optional<FtTrack> FirstInFolder(const QString& folder);

    // The cover choice: 0 none, 1 the file's own cover, 2 the picture chosen with Browse Cover Art.
    int CoverChoice() const;
    void CycleCoverChoice();
    void ChooseNewCover(const QString& picture);
    // The picture file of the current choice ("" for none).
    QString CoverPicture() const;

private:
    FtWriteResult write(const FtFields& fields, FtTagVersions versions);  // Write's work, on the job's stack

    tagengine::Id3Module& engine_;
    const QString& dataFolder_;
};

}  // namespace songdeck::tagedit
