#pragma once
// The four naming patterns of a library and the builders that turn a track's tag values into the
// names under which the library keeps its files.
//
// Two rename patterns (`FileNamePattern`): A (0) names the tracks of artist albums, B (1) those of
// various-artists albums. Two relocate patterns (`FolderPattern`): C (0) sorts artist albums into
// folders, D (1) various-artists albums; C alone may put a folder named after the artist's
// initial first. Each library keeps its own patterns in its settings section; without an open
// library the factory patterns apply and nothing is stored.
//
// The Options dialog shows and edits these records; its previews are built by the same functions
// as the names themselves, so what the dialog shows is what the builders make.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace songdeck {
class Global;
}

namespace songdeck::library {

inline constexpr int FileNameDetailCount = 6;
inline constexpr int FolderDetailCount = 4;
inline constexpr int FactorySeparatorIndex = 5;  // " - (Space+Strip+Space)"

// The detail names a pattern orders. The user changes their order and on flags, never the set.
inline const QString DetailArtist = QStringLiteral("Artist");
inline const QString DetailAlbum = QStringLiteral("Album");
inline const QString DetailTracknumber = QStringLiteral("Tracknumber");
inline const QString DetailTitle = QStringLiteral("Title");
inline const QString DetailGenre = QStringLiteral("Genre");
inline const QString DetailYear = QStringLiteral("Year");
inline const QString DetailVariousArtists = QStringLiteral("Various Artists");

struct FileNamePattern {
    std::array<QString, FileNameDetailCount> FileNameDetail;   // the detail at each position
    std::array<bool, FileNameDetailCount> FileNameDetailOn{};  // the detail is part of the name
    int SeparatorIndex = FactorySeparatorIndex;                // position in SeparatorNames()

    friend bool operator==(const FileNamePattern&, const FileNamePattern&) = default;
};

struct FolderPattern {
    std::array<QString, FolderDetailCount> FolderDetail;   // the detail at each folder level
    std::array<bool, FolderDetailCount> FolderDetailOn{};  // the detail makes a folder level

    friend bool operator==(const FolderPattern&, const FolderPattern&) = default;
};

// The factory patterns: 0 is A (or C), 1 is B (or D).
FileNamePattern FactoryFileNamePattern(int pattern);
FolderPattern FactoryFolderPattern(int pattern);

// The accepted patterns of the open library.
struct NamingPatterns {
    std::array<FileNamePattern, 2> FileName{FactoryFileNamePattern(0), FactoryFileNamePattern(1)};
    std::array<FolderPattern, 2> Folder{FactoryFolderPattern(0), FactoryFolderPattern(1)};
    bool ArtistInitialFolder = true;  // pattern C puts the artist's initial folder first

    friend bool operator==(const NamingPatterns&, const NamingPatterns&) = default;
};

// ---- the per-library store ----
// Read the open library's patterns (each missing key gives its factory value). Without an open
// library they read nothing and return false: the caller puts the factory patterns in place.
bool LoadFilenamePatterns(NamingPatterns& patterns, const Global& g);
bool LoadFolderPatterns(NamingPatterns& patterns, const Global& g);
// Write the patterns into the open library's section; nothing without an open library.
void SaveFilenamePatterns(const NamingPatterns& patterns, Global& g);
void SaveFolderPatterns(const NamingPatterns& patterns, Global& g);

// ---- the builders ----
// Every name the builders make works again in the program and on Linux file systems and FAT,
// exFAT and NTFS drives alike. A tag value is cleaned by MakeValidFileName; a whole folder name
// follows SafeName, a whole file name the same rules but for its end, which is ".mp3".

// The text of one tag value as it may stand in a name: "/", "\", "*", "<", ">", "|", ":" and
// the double quote become "_", "?" and control characters are removed, and the result holds at
// most 255 bytes of UTF-8, cut between characters. Dots and blanks stay: "R.E.M." and
// "Automatic..." keep theirs inside a name. "" gives "".
QString MakeValidFileName(const QString& text);

// A whole folder or file name made safe: leading blanks and trailing dots and blanks are
// dropped (a name of nothing but dots and blanks, "." and ".." among them, becomes "_"); a
// name that would begin with "." (hidden, so never scanned again) gets "_" in front; a device
// name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9 in any letter case, with or without an
// extension) gets "_" after it ("CON_", "nul_.mp3"); at most 255 bytes of UTF-8. "" gives "".
QString SafeName(const QString& name);

// The text without blanks and the punctuation "-_&@'(!)/\*<>|:,;.?+=" ("Rock & Roll (Live)" gives
// "RockRollLive"); the compact form of names in cover-thumbnail keys.
QString SquashName(const QString& text);

// A track's file name by rename pattern `pattern` (0 = A, 1 = B), ending in ".mp3". Each
// detail that is on adds its trimmed, cleaned value in pattern order, with the separator between
// the details (an empty value keeps its separators); "Tracknumber" adds the track number modulo
// 100 as two digits. A pattern with no detail on names the track by its title, and a name that
// would be empty is "_", so no track is ever named ".mp3". The start of the name follows
// SafeName; the whole name holds at most 255 bytes.
QString BuildFileName(const NamingPatterns& patterns, int pattern, int track, const QString& artist,
                      const QString& album, const QString& title, const QString& genre, const QString& year);

// False when every detail the rename pattern puts into a name is empty or a placeholder of the
// tag reader ("Unknown Artist", "Unknown Album", "Unknown Title", "Unknown", track 0): such a
// name says nothing of the track, and every untagged track would get the same one.
bool FileNameHasOwnValues(const NamingPatterns& patterns, int pattern, int track, const QString& artist,
                          const QString& album, const QString& title, const QString& genre, const QString& year);

// The folder levels below the library folder that relocate pattern `pattern` gives a track
// (2 = C, 3 = D, as the Options dialog numbers its lists): for C with the initial switch on,
// "0-9", "A".."Z" or "_#_" by the first character of the cleaned artist; then each detail that is
// on with a non-empty cleaned value ("Various Artists" stands for itself), as SafeName makes it.
// No level is ".", ".." or holds a "/", so the folder never leaves the library.
QStringList LibraryFolderLevels(const NamingPatterns& patterns, int pattern, const QString& artist,
                                const QString& album, const QString& genre, const QString& year);

// The track's folder: the library folder and the levels above, without a trailing "/". Creates
// every level that is missing, ignoring failures (the caller finds out when it moves the file);
// with notMade, the first level that could not be made and is no folder is named there with
// its cause ("the folder ... could not be made (Permission denied)"), and "" when the folder is
// there. An empty library folder gives "" and creates nothing.
QString BuildLibraryFolder(const NamingPatterns& patterns, const QString& libraryFolder, int pattern,
                           const QString& artist, const QString& album, const QString& genre, const QString& year,
                           QString* notMade = nullptr);

// ---- previews: the builders applied to the detail names themselves ----
// "Artist - Album - Tracknumber - Title.mp3" for the factory pattern A.
QString FileNamePreview(const FileNamePattern& pattern);
// "LIBRARY_FOLDER/A/Artist/Album/" for the factory pattern C with the initial switch on; every
// level ends with "/". `listIndex` is 2 (C) or 3 (D); `initialFolder` is the switch of C.
QString FolderPreview(const FolderPattern& pattern, int listIndex, bool initialFolder);

}  // namespace songdeck::library
