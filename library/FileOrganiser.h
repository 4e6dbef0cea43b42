#pragma once
// The file commands of the Tracks menu over the open library: renaming track files by the rename
// patterns, relocating them into the pattern folders, removing rows, erasing files and copying
// them to a folder, each for the selected row (Track), its album family (Album), the selected
// rows (Selection) or, for renaming and relocating, every row (All).
//
// Every change of a row goes through the library's entry points (TrackLibrary::MoveTrack and the
// others); files move only through platform/FileMoves.h, so nothing is overwritten unless the
// user said Yes, and a replaced file goes only once the track has taken its place. A row is
// written before its file moves and put back when the move fails, so a run killed at any moment
// leaves at most the file in flight out of step, which the next open puts right. When the
// library database refuses a write the command stops at once and one box names the cause. The
// playlist hears of renamed, moved and replaced files through TrackFileEvents (the main window
// hands them on).
#include "library/JobUi.h"
#include "library/LibraryHost.h"
#include "library/LibraryPlace.h"
#include "library/LibraryRow.h"
#include "library/NamingPatterns.h"
#include "platform/RealPlace.h"
#include "tagengine/Id3Records.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace songdeck {
class Global;
}
namespace songdeck::tagengine {
class Id3Module;
}

namespace songdeck::library {

class LibraryListModel;
class TrackLibrary;

// The rows a command acts on: the selected row, its album family, the selected rows, every row.
enum class CommandScope { Track, Album, Selection, All };

// True when the row cannot be the key of an album family: no album known ("" or "Unknown
// Album"), or for a row that is not of various artists ("Yes") no artist known either.
bool AlbumFamilyRefused(const LibraryRow& key);
// The album family of the row at position key, in list order (0-based positions): for a
// various-artists key every "Yes" row of its album, otherwise every row of its artist and album
// whatever its VA flag. Exact comparisons. Empty when the key row is refused.
std::vector<int> AlbumFamily(const LibraryListModel& list, int key);

// The "Confirm replacement" question before the file at path is replaced; No is its default.
// otherTrack (from OtherTrackNote) is added to the text.
bool AskReplacement(const QString& path, const QString& otherTrack = QString());
// A line for a replacement question when path is the file of a library row other than except
// (a 0-based position, -1 for none): "This file is another track of the library: artist -
// title." with the line breaks before it; "" when no other row names path.
QString OtherTrackNote(const LibraryListModel& list, const QString& path, int except = -1);

// The boxes about one track whose file could not be renamed or moved: its path and why
// (RowResult::Failure).
void ShowRenameFailure(const QString& path, const QString& why);
void ShowRelocateFailure(const QString& path, const QString& why);

// What the playlist follows.
struct TrackFileEvents {
    // A track file now lives at newPath (renamed or moved).
    std::function<void(const QString& oldPath, const QString& newPath)> Moved;
    // The file at path was replaced by another track, whose row stays; the entry of the replaced
    // file goes (reported before that track's Moved).
    std::function<void(const QString& path)> Replaced;
};

// The paths a job has given its tracks' files in this run (renamed, moved or copied there). A
// later step of the same job never takes one of them, and asks nothing about it: the track that
// would take it keeps its own place, and the job's report names both. The replacement question
// stays for the files that were there before the job.
class JobPlacements {
public:
    // The job put a file at path, moving it from `from` ("" for a new file, such as a copy).
    void Placed(const QString& path, const QString& from = QString());
    // The file the job put at path is gone again.
    void Gone(const QString& path);
    // The path of a file this job put in place that is there under path ("" for none): path
    // itself or path in other letter case, whatever the file system; on FAT, exFAT and NTFS
    // drives the two names are one file.
    QString At(const QString& path) const;

private:
    QSet<QString> paths_;
    QMultiHash<QString, QString> folded_;  // the paths by their case-folded text
};

// How a rename or relocation treats a file in the way, what it takes along and how it tells
// of a failure. The Tracks menu's commands use the defaults.
struct MoveRules {
    // Asked before the file at path is replaced; by default the "Confirm replacement" box.
    // otherTrack is OtherTrackNote of the file.
    std::function<bool(const QString& path, const QString& otherTrack)> ConfirmReplacement;
    // A rename may replace (after the question) a file that no row of the library describes.
    bool ReplaceUnlisted = false;
    // The old folder's pictures go along and the folders the track leaves empty are removed.
    bool TidyOldFolder = true;
    // Failures are added here as well, "path: reason" (RowResult::Failure says the reason).
    QStringList* Failures = nullptr;
    // The files the job has put in place: none is replaced (RowResult::Taken), and the file of
    // each track renamed or moved joins them.
    JobPlacements* Placements = nullptr;
};

class FileOrganiser {
public:
    FileOrganiser(TrackLibrary& library, Global& global, tagengine::Id3Module& engine, const NamingPatterns& patterns);

    // The window's side; without them the commands work silently (tests, benchmarks).
    void SetJobUi(JobUi* ui) { ui_ = ui; }
    void SetHost(LibraryHost* host) { host_ = host; }
    TrackFileEvents Events;

    // ---- the commands (each does nothing without a selected row, and is refused with the
    // message while another job runs, library/JobGate.h, or while the library folder no longer
    // holds the database the library has open, TrackLibrary::RefuseWhileFolderGone) ----
    void Rename(CommandScope rows);
    void Relocate(CommandScope rows);
    void Remove(CommandScope rows);  // All is not a command: nothing
    void Erase(CommandScope rows);   // All is not a command: nothing
    // Asks for the target folder first.
    void Copy(CommandScope rows);

    // ---- one row, by its 0-based position ----
    // A rename or relocation leaves a track whose file's real place lies outside the library
    // folder (a row naming another folder, a file reached through a folder link that leads out)
    // where it is (Outside), and the command names it in its end report.
    // What a rename or relocation did: whether the track's file and row changed, the position
    // the row of a replaced file had before it left the library (-1 for none), whether it
    // stopped short of the new path (the user kept the file in the way, or the move failed),
    // and whether the library database refused (the command then stops; RowError() says why).
    struct RowResult {
        bool Changed = false;
        int Removed = -1;
        bool Stopped = false;
        bool Refused = false;
        bool KeptName = false;  // a rename left the name: the tag gave the pattern only placeholders
        bool Outside = false;   // left where it is: its file's real place is outside the library folder
        // Left as it was, file and row, because its file is gone (Missing), or cannot be read:
        // Unreadable says why, either the folder that keeps it from view (UnreadableFolder, and
        // FolderUnreadable is set) or the file's own cause ("the file cannot be read (...)"). A
        // tag that cannot be read is never taken for an empty one.
        bool Missing = false;
        QString Unreadable;
        bool FolderUnreadable = false;
        // Why the file could not be renamed or moved (the file or folder in the way, the folder
        // that could not be made or written, ...): the command names it with its path.
        QString Failure;
        // Left as it was because the path it would take names a file the same job put there
        // (MoveRules::Placements): that file's path.
        QString Taken;
    };
    RowResult RenameLibraryTrack(int index, const MoveRules& rules = {});
    RowResult RelocateLibraryTrack(int index, const MoveRules& rules = {});
    // Takes the row out of the table and the list and updates the track count (stored only by
    // StoreTrackCount). False, leaving the row, when the table refused.
    bool RemoveLibraryTrack(int index);
    // Deletes the track's file, then removes its row (TrackLibrary::EraseTrack): a row goes only
    // once its file is gone. A missing file is no failure, unless the library folder itself went
    // away (renamed, its disk gone), which makes every file look missing: then the row stays and
    // gone gets the reason (TrackLibrary::FolderGone). A file that cannot be looked at (its folder
    // cannot be read: no permission, an I/O error) is not missing: it keeps its row, and
    // unreadable gets the folder and the cause (UnreadableFolder), the same for every track of
    // that folder (without unreadable, problem gets it after the path). A file whose real place
    // lies outside the library folder or that cannot be deleted keeps its row (false, reason in
    // problem). False with none of them: the table refused (RowError() says why).
    bool EraseLibraryTrack(int index, QString* problem = nullptr, QString* gone = nullptr,
                           QString* unreadable = nullptr);
    // Why the library database refused the last change, for the user.
    QString RowError() const;
    // LibraryTrackCount = the list's rows, stored as "MP3inLib" of the open library.
    void StoreTrackCount();

    // The positions a command collects, in list order.
    std::vector<int> SelectedPositions() const;

private:
    JobUi& ui() { return ui_ ? *ui_ : quiet_; }
    bool ready() const;
    // The selected row (-1 for none), and whether the command can start on it.
    int keyRow() const;
    // The rows of a command; false (after the refusal box) when an Album key is refused.
    bool collect(CommandScope rows, int key, const QString& refusalSuffix, std::vector<int>& out) const;
    // The row at index and its file's tag as read now (a copy: a question on the way lets
    // other readers use the engine); false when there is no such row, or when its file is gone
    // or cannot be read (result says which, and rules' Failures hear it). *previewed: the tag
    // was read a moment ago for the note of its move, when the file was found to be ours.
    bool readRow(int index, LibraryRow& row, tagengine::Tag2Record& tag, bool* previewed, RowResult& result,
                 const MoveRules& rules);
    // The values of the row that will name newPath: the tag cut to the library's widths, the
    // file's date and length from where it is now.
    static LibraryRow rowValues(tagengine::Tag2Record tag, const QString& newPath, const QString& oldPath);
    // True when path, the new path of the track whose file is at own, is taken by another file
    // this job put in place (rules' Placements): result then says which, and the step stops.
    bool placedByJob(const QString& path, const QString& own, const MoveRules& rules, RowResult& result) const;
    // The question before the track at index replaces the file at path (rules' own, or the
    // "Confirm replacement" box): true when the answer is Yes.
    bool replacementAgreed(const QString& path, int index, const MoveRules& rules) const;
    // Takes out the row of a file another track replaced; its position (-1 when it stayed).
    int dropReplacedRow(int row, const QString& path);
    // Calls step for each position, first to last, keeping the later ones pointing at their rows
    // when a step removes a row. With progress, the window is locked and shows phase and item.
    // Stops at the first step the library database refused, and then (the window unlocked)
    // tells the user in one box what `doing` stopped and why.
    using RowStep = std::function<RowResult(int position)>;
    // target(position), when given, tells where a step is going to move the row's file ("" for
    // nowhere): the moves of the next rows are noted with the library a block at a time.
    using MoveTarget = std::function<QString(int position)>;
    void walk(std::vector<int> positions, const RowStep& step, const QString& doing, const QString& phase = QString(),
              const QString& itemPrefix = QString(), const MoveTarget& target = {});
    // Where RenameLibraryTrack moves the file of a row whose tag this is; "" when the track keeps
    // its name (the tag gives the pattern nothing but placeholders).
    QString renamedPath(const LibraryRow& row, const tagengine::Tag2Record& tag) const;
    // The folder of the relocate pattern; with create, its missing levels are made (notMade:
    // BuildLibraryFolder's).
    QString relocatedFolder(const tagengine::Tag2Record& tag, bool create, QString* notMade = nullptr) const;
    // The same for the row at position at, its tag read now; "" when its file is missing or
    // lies outside the library folder.
    QString previewTarget(int at, bool relocate);
    // True when the file at path is the library's to rename, move or delete: its path and its
    // real place lie inside the library folder.
    bool ours(const QString& path) const;
    // True when the real place of folder is the library folder or lies inside it.
    bool leadsIntoLibrary(const QString& folder) const;
    // The commands' work from the selected row key on, on the job's stack.
    void renameRows(CommandScope rows, int key);
    void relocateRows(CommandScope rows, int key);
    void removeRows(CommandScope rows, bool erase);
    void removeRowsAt(CommandScope rows, int key, bool erase);
    void copyRows(CommandScope rows, int key);
    // After rows went: the row at first (or the last) is selected and, with showTrack, shown.
    void afterRemoval(int first, bool showTrack);
    // Shows the selected track in the tag panels unless its path is one of named, the tracks a
    // command's report named as unreadable or gone.
    void showSelectedTrackUnless(const QSet<QString>& named);
    // Before rows go: the stored track count becomes what is left should all of them go, so that
    // a run killed on the way leaves no count above the rows the next start finds.
    void storeCountWithout(qsizetype going);
    bool renameLetterCase(const QString& folder, const QString& from, const QString& to, QString* error);
    bool renameFolderLetterCase(const QString& from, const QString& to);
    void moveFolderPictures(const QString& from, const QString& to);
    void removeEmptiedFolders(const QString& folder);

    // The tags read for the noted moves of a walk, by row ID with the path they were read
    // from: the step takes them instead of reading the file again.
    struct Previewed {
        QString Path;
        tagengine::Tag2Record Tag;
    };
    QHash<qint64, Previewed> previewed_;
    // The new paths a walk found free when it noted the moves of its block (no file there, no
    // earlier row of the walk going there), by row ID. The step moves its track there without
    // looking again: the move never replaces a file, and should one have come there since, it
    // fails, and the step then looks and goes the way the look sends it.
    QHash<qint64, QString> free_;
    // True when the walk found path free for the move of the row with that ID; its entry goes.
    bool foundFree(qint64 id, const QString& path);
    // While a walk runs: the library folder and the tracks' folders resolved once for it.
    mutable std::optional<RealPlaceCheck> places_;

    TrackLibrary& library_;
    LibraryListModel& list_;
    Global& g_;
    tagengine::Id3Module& engine_;
    const NamingPatterns& patterns_;
    JobUi* ui_ = nullptr;
    QuietJobUi quiet_;
    LibraryHost* host_ = nullptr;
};

// A job report's line about the track at path, left as it was because the path it would take
// names the file `taken` the same job put in place: "path: taken was given to artist - title."
// with the track of that file's row.
QString TakenLine(const LibraryListModel& list, const QString& path, const QString& taken);

}  // namespace songdeck::library
