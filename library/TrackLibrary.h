#pragma once
// The track library of one run: the open library's database, its rows in memory (the model of
// the main window's list), the album thumbnails, and the operations that open, load, scan, sort,
// search and clear it.
//
// Rows change only through the four entry points under "changing rows" (AddTrack, UpdateTrack,
// MoveTrack / MoveFolder, RemoveTrack): they take the row's values as they are to stand, write
// the table first and the list only once the table took it, and undo what they did when the
// table refuses, so that table and list stay in step. Inside them run the steps of the writers'
// protocol:
//   new track:     id = GetNextID(); AddRecord(row) and, only when it succeeded,
//                  AddLibraryEntree(row)
//   changed track: UpdateLibraryEntree(row, at); UpdateRecord(row)   (row.ID = the row's ID)
//   removed track: DeleteRecord(id); RemoveLibraryEntree(at)
// A row position is valid only inside one operation (sorting and removing move rows); across
// operations a track is known by its ID, which never changes.
//
// Everything here runs on the GUI thread; only the scan reads files on worker threads.
#include "library/FolderScan.h"
#include "library/JobGate.h"
#include "library/JobUi.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryHost.h"
#include "library/LibraryListModel.h"
#include "library/LibraryText.h"
#include "library/SearchFeed.h"
#include "library/Thumbnails.h"
#include "platform/FileMoves.h"

#include <QHash>
#include <QItemSelectionModel>
#include <QStringList>
#include <QVector>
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

// What a folder scan did beyond the rows it added.
struct ScanReport {
    qint64 Added = 0;
    QStringList Problems;  // one line per file that was skipped because it could not be read
};

// What a refresh did: the counts of its report box, and the files it could not handle.
struct RefreshReport {
    bool Rebuilt = false;  // the library had at most one row and was scanned anew
    qint64 Removed = 0;    // rows of missing files and duplicate rows
    qint64 Refreshed = 0;  // rows of changed files read again
    qint64 Added = 0;      // files of the tree that had no row
    QStringList Problems;
};

class TrackLibrary {
public:
    // jobs: the run's one job gate; without one the library has a gate of its own (tests,
    // benchmarks).
    TrackLibrary(Global& global, tagengine::Id3Module& engine, SearchFeed* search = nullptr, JobGate* jobs = nullptr);
    ~TrackLibrary();
    TrackLibrary(const TrackLibrary&) = delete;
    TrackLibrary& operator=(const TrackLibrary&) = delete;

    // The window's side; without them the library works silently (tests, benchmarks).
    void SetJobUi(JobUi* ui) { ui_ = ui; }
    void SetHost(LibraryHost* host) { host_ = host; }
    // The empty library database new libraries are copied from; by default "Trackinfo.mdb" in
    // the program's folder.
    void SetTemplatePath(const QString& path) { templatePath_ = path; }
    QString TemplatePath() const;

    LibraryDatabase& Database() { return db_; }
    LibraryListModel& List() { return list_; }
    QItemSelectionModel& Selection() { return selection_; }
    // The album thumbnails, in the run's cover cache folder (Global::CoverCacheFolder as it is now).
    ThumbnailCache& Thumbnails() { return thumbnails(); }

    // The job gate the library's roads claim (opening, loading, refreshing), and every other job
    // of the run.
    JobGate& Jobs() { return jobs_; }
    // True while a job runs, the library's own or any other.
    bool Busy() const { return jobs_.Busy(); }

    // ---- the database ----
    bool LibraryOpen() const { return db_.IsOpen(); }
    // Opens the database at LibraryDatabasePath, places its rows in its folder when the library
    // was copied or moved there (placeInFolder), settles the file moves a killed run left noted
    // and removes the partial files a killed run left (RemoveLeftovers); false (with the reason)
    // when it cannot be used.
    bool OpenLibraryConnection(QString* error = nullptr);
    // The leftovers of a killed run that the last open could not remove.
    const QStringList& LeftoversKept() const { return leftoversKept_; }
    void CloseLibraryConnection();
    // Why the files of the rows cannot be told missing now, in words for the user: the library
    // folder cannot be read (renamed or moved while the library was open, the disk it is on
    // gone), or it no longer holds the database the library was opened with. "" when it is
    // there and holds it. While it says something, a command that would take out the rows of
    // missing files changes nothing and shows it.
    QString FolderGone() const;
    // The check at the start of every command that writes a track, a row or a file of the
    // library (once a command, before its questions): while FolderGone says something, one box
    // titled title says it and that nothing was changed (nothingDone, or the words the commands
    // share), and true: the command changes nothing. A folder restored behind the program's back
    // holds a copy of the database, not the one open, whose rows the command would otherwise
    // write for the files of the restored folder. False with no library open.
    bool RefuseWhileFolderGone(const QString& title, const QString& nothingDone = QString()) const;
    // Cuts the engine's Tag2Info to the library's widths.
    void ClipTagFieldsForLibrary();
    // The ID of the next new row: the highest ID plus 1, 1 for an empty table (0 on failure).
    // When a row holds the largest possible ID, a free ID below it.
    qint64 GetNextID();
    // The state of the library's table for the search cache ("" when unknown or closed).
    QString ChangeStamp();
    // The search the library feeds (null without one). New tracks of AddTrack feed its value
    // lists; the roads that add tracks call SaveSearchCacheIfDirty at their end.
    SearchFeed* Search() { return search_; }
    void SaveSearchCacheIfDirty();

    // ---- changing rows: the one way ----
    // Each entry point takes the values the row is to hold (never the engine's Tag2Info, which
    // another reader may have changed meanwhile). When the table refuses, list and table stay as
    // they were, the entry point answers false (-1 for AddTrack, Refused for a move) and
    // RowError() names the cause for the user. Inside a WriteBatch a commit that fails takes
    // back the batch's earlier writes as well: the entry point then fails, and the list is read
    // again from the table when the batch ends.

    // A new track's row (values.ID is given here); its thumbnail is made from the file, and with
    // feedSearch the search's value lists take it. The new row's position, -1 when refused.
    int AddTrack(LibraryRow values, bool feedSearch = true);
    // New values for the row at position at; its ID, icon and check box stay. A track text is
    // cut to the library's width as a scan cuts it ("03/12" to "03/1") and a year longer than 4
    // is stored as "0000", and the list shows what was stored.
    bool UpdateTrack(int at, LibraryRow values);
    // Removes the row at position at; its file stays.
    bool RemoveTrack(int at);
    // Erases the track at position at: deleteFile (which deletes the row's file, true when the
    // file is gone) runs once the erase is noted in the table for good, and the row goes (with
    // the note) only when it answers true; otherwise the row stays. A run killed between the
    // file's deletion and its row's leaves the note, and the next open takes out the row of a
    // file that is gone (OpenLibraryConnection): every file keeps its row or is gone. False
    // with RowError() when the table refused: refused before deleteFile ran, the file was not
    // offered; refused after it, the file is gone and its row goes at the next open.
    bool EraseTrack(int at, const std::function<bool()>& deleteFile);
    // A new track copied into the library from source (an import): its file goes to `to`,
    // replacing the file there only with Overwrite::Yes. The copy is made whole under a temporary
    // name beside `to`; then its row (the tag values valuesOf(that name) reads from that file,
    // its time and length, naming `to`) is committed with a note of the copy, and only then does
    // the copy take its place, the rows of the file it replaced going then. A run killed at any
    // moment thus leaves, after the next open, the copy with its one row or neither of them
    // (OpenLibraryConnection). The new row's position (its thumbnail made and the search fed as
    // AddTrack does), with RowError() saying why when the table kept a replaced file's row (it
    // goes at the next open); -1 when the copy failed (*copied says how, *error why) or the
    // table refused (*error empty, RowError() why; nothing then takes the place).
    int AddCopiedTrack(const QString& source, const QString& to, platform::Overwrite overwrite,
                       const std::function<LibraryRow(const QString& whole)>& valuesOf, platform::FileMove* copied,
                       QString* error);
    // A job that erases many tracks (inside a WriteBatch) notes the erasures of the rows at these
    // positions, a few dozen at a time, in one commit: such an erasure then costs no commit of
    // its own, its row goes with the batch. The notes of rows not erased go with the next
    // commit. False when the database refused: nothing was noted.
    bool ExpectErasures(const std::vector<int>& rows);
    // Removes the rows at these positions (any order), each reported to onEach before it goes;
    // the positions whose rows the table refused to give up are returned, their rows stay. With
    // stopAtRefusal no row after the first refused one is tried: those stay as well.
    std::vector<int> RemoveTracks(const std::vector<int>& rows, const std::function<void(int position)>& onEach = {},
                                  bool stopAtRefusal = false);

    // A move of a track's file, or of a folder with the tracks in it. The rows' new values and a
    // note of the move are committed before move() runs; when move() fails, the rows get their
    // old values back. A run killed in between is put right at the next open from where the
    // file is (OpenLibraryConnection). via: a scratch name the move passes through.
    enum class MoveResult { Done, Refused, Failed };  // Refused: by the table; Failed: by move()
    // replacing: the move puts the file in the place of another, which it replaces.
    MoveResult MoveTrack(int at, LibraryRow values, const std::function<bool()>& move, const QString& via = {},
                         bool replacing = false);
    // A job that moves many files (inside a WriteBatch) notes the moves it is about to make,
    // a few dozen at a time: each row at position `first` of a pair is to move to the path
    // `second`. The notes are committed at once, together with what the batch holds; a noted
    // move then costs no commit of its own (its row goes with the batch, and the note lets the
    // next open put it right should the run be killed first). A move not noted, one through a
    // scratch name and one that replaces a file commit their own note as MoveTrack says. Should
    // a commit fail later, the noted moves made since the last commit go back, so that every
    // file is where the table says. False when the database refused: nothing was noted.
    bool ExpectMoves(const std::vector<std::pair<int, QString>>& moves);
    // Every row in folder from or below it then lies in to; moved(old path, new path) for each.
    MoveResult MoveFolder(const QString& from, const QString& to, const std::function<bool()>& move,
                          const QString& via = {},
                          const std::function<void(const QString&, const QString&)>& moved = {});

    // Why the last change of a row failed, for the user.
    QString RowError() const { return rowError_; }

    // While one lives the table is written in few transactions (LibraryDatabase::Batch), and
    // when a commit failed on the way the list is read again from the table at its end, sorted
    // and with the selected track selected again. Batches nest; the outermost one counts.
    class WriteBatch {
    public:
        explicit WriteBatch(TrackLibrary& library);
        ~WriteBatch();
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;
        // Ends the batch now. False when a commit failed while it lived (RowError() says why);
        // an entry point that failed then said so already.
        bool Finish();

    private:
        TrackLibrary& library_;
        std::optional<LibraryDatabase::Batch> batch_;
    };

    // ---- the list rows ----
    // Reads every row of the table, in ID order, into the list in place of its rows, with
    // thumbnails; feeds the search's value lists while they are being built. False when the table
    // cannot be read to its end (a damaged file): the list then keeps the rows it had. Read whole,
    // the database may be written (LibraryDatabase::StartWriting), and a library that kept no
    // record of its folder gets it.
    bool LoadLibraryRows();

    // ---- opening, loading, clearing ----
    // Loads the library that start-up reopens (LibraryFolder, LibraryDatabasePath, the settings
    // section and the stored track count already set), with its load report.
    void LoadLibrary();
    // Library > Open: claims the job, then asks for a folder and opens it as OpenLibraryFolder
    // does. While another job runs nothing is asked.
    void OpenLibrary();
    // Library > Open on a chosen folder: opens the library there, or creates one by scanning the
    // tree. "" or the open library's folder does nothing, while that folder still holds the
    // database file the library was opened with: a folder made again in its place (removed and
    // restored), whose database is gone or another file, is opened as any other folder is; so is
    // the folder of a library only read because its database is one file with a snapshot's while
    // another program may have had it open (read anew, it gets a file of its own if it is alone).
    void OpenLibraryFolder(const QString& folder);
    // Library > Clear: closes the library and empties the list; no file is touched. Refused (with
    // the message, false) while a job runs.
    bool ClearLibrary();

    // ---- scanning ----
    // Adds every MP3 file of the tree with MPEG audio to table and list, counting them in
    // LibraryTrackCount; the first track found empties the list. Folders it cannot read and
    // names it cannot reach (not valid UTF-8) are report lines.
    ScanReport DirectoryScan(const QString& folder, bool recurse = true);
    // Records the folders of the tree that hold MP3 file names, with their counts (appended);
    // what it had to pass over goes to problems when given.
    void RefreshScan(const QString& folder, bool recurse = true, QStringList* problems = nullptr);
    QStringList ScannedFolders;      // full paths with a trailing "/", in walk order
    QVector<int> ScannedFileCounts;  // parallel to ScannedFolders
    int ScannedFolderCount = 0;

    // ---- refreshing ----
    // Library > Refresh: brings table and list in step with the files of the library's tree,
    // with the window locked and the progress panel shown, and ends with the report box. A
    // library of at most one row is scanned anew. Otherwise rows whose file is gone go, and of
    // several rows of one path only the last stays; rows whose file's last-changed text or
    // length differs are read again (nothing else is read of a listed file); of rows naming one
    // file by two paths (a link, a hard link) only the first stays; and the files of
    // every folder that holds more MP3 files than rows are added unless a row names them already
    // (by path, or as the same file under another path).
    RefreshReport RefreshLibrary();

    // ---- sorting and finding ----
    void Sort_MP3_List();  // folder order, file-name order inside each folder
    void SortLibraryIfNotEmpty();
    // A click on a column header: sorts by that column; the same column again flips the order.
    void MP3_List_ColumnClick(int column);
    // Selects the first row matching text (where 0: its file name, 1: any sub-item), from the
    // first row (mode 1), or from the selected row with a second pass from the first (mode 2),
    // or from the selected row only (any other mode); selects the first row when none matches.
    // With showTags the selected track is shown as a click shows it. The selected position.
    int MP3Find(const QString& text, int where, int mode, bool showTags);
    // The list's current row, -1 for none.
    int SelectedRow() const;
    void SelectRow(int row);  // the only selected row, current and in view

    // While one lives, the rows AddLibraryEntree adds are not selected one by one: the last of
    // them is selected when it ends. Jobs that add many rows use it, since bringing every new
    // row into view costs a layout of the whole list.
    class RowBatch {
    public:
        explicit RowBatch(TrackLibrary& library);
        ~RowBatch();
        RowBatch(const RowBatch&) = delete;
        RowBatch& operator=(const RowBatch&) = delete;

    private:
        TrackLibrary& library_;
    };

private:
    JobUi& ui();
    // The thumbnails with the folder the run's settings name now (start-up names it after the
    // library is made): a use on the GUI thread, a scan and a load before their threads read
    // them, take them through here.
    ThumbnailCache& thumbnails();
    // A scan report's text with the files it left out.
    static QString withProblems(const QString& text, const QStringList& problems);
    QString loadReport(bool allFound) const;

    // ---- the steps of the writers' protocol ----
    // Inserts the row (row.ID its new ID). False when the database refused it; then no list row
    // may follow.
    bool AddRecord(const LibraryRow& row);
    // Rewrites the row with that ID, with the track and year cut as UpdateTrack says.
    bool UpdateRecord(const LibraryRow& row);
    bool DeleteRecord(qint64 id);
    // Adds the list row of a track just added to the table, with that icon; selects it and
    // scrolls it into view (once at the end of a RowBatch). Returns its position.
    int AddLibraryEntree(const LibraryRow& row, int icon);
    // Rewrites the texts of the row at that position; its ID and icon stay.
    void UpdateLibraryEntree(const LibraryRow& row, int at);
    void RemoveLibraryEntree(int at);

    bool insertRecord(const LibraryRow& row);  // the table side of a new track
    void tookID(qint64 id);                    // a new row has that ID now
    void gaveBackID(qint64 id);                // the row of that ID went
    // The values the table stores for these: the track cut to the library's width, an over-long
    // year replaced.
    static LibraryRow storedValues(LibraryRow row);
    // AddTrack with the icon given by icon() (called once the table holds the row) and stored()
    // run before the list row is made.
    int addTrack(LibraryRow values, const std::function<int()>& icon, bool feedSearch,
                 const std::function<void()>& stored = {});
    // The list side of a track the table took: thumbnail (icon(), or made from the file), search
    // values, row. Its position.
    int listNewRow(LibraryRow values, const std::function<int()>& icon, bool feedSearch);
    // The move of MoveTrack and MoveFolder: the rows at positions go from before to after.
    MoveResult moveRows(const LibraryDatabase::PendingMove& note, const std::vector<int>& positions,
                        const QVector<LibraryRow>& before, const QVector<LibraryRow>& after,
                        const std::function<bool()>& move);
    // After a commit failed: the noted moves since the last commit go back where the table
    // has their rows.
    void moveBackLostMoves();
    // After a write: steps the running batch. False (the cause kept) when its commit failed.
    bool stepped();
    bool refused();  // keeps the database's cause in RowError(); false
    // The list shown again from the table after a commit failed.
    void showTableRows();
    // Reads the files on worker threads and adds each track to table and list in the files'
    // order: showing(i) tells the window which file comes next. With feedSearch the search's
    // value lists take each new track; with firstClears the first track empties the list (a new
    // scan of a library). Counts the tracks in LibraryTrackCount. With gone, a file that cannot
    // be read is first held against FolderGone: when the library folder went away, the reading
    // stops there with its words in *gone, and no line is added for that file.
    void addScannedTracks(const QStringList& paths, const std::function<void(int)>& showing, bool feedSearch,
                          bool firstClears, ScanReport& report, QString* gone = nullptr);
    // The same with a reader that has (or is getting) those paths.
    void addScannedTracks(ScanReader& reader, const QStringList& paths, const std::function<void(int)>& showing,
                          bool feedSearch, bool firstClears, ScanReport& report, QString* gone = nullptr);
    RefreshReport rebuildLibrary();
    RefreshReport refreshInPlace();
    class InPlaceRefresh;                    // its steps (LibraryRefresh.cpp)
    int addEntry(LibraryRow row, int icon);  // the list side: search values, row, selection
    // While the search builds its value lists: AddSearchArtist, AddSearchAlbum and
    // AddSearchTitle with the row's values, and for a row just added SetSearchArraysDirty.
    void feedSearch(const LibraryRow& row, bool added);
    void saveSearchCacheIfBuilding();
    void showFirstRow();
    // Opens LibraryDatabasePath and loads its rows, search values, track count and options;
    // false (with the words for the user in problem, the database closed and the list as it
    // was) when it cannot be opened or its rows cannot be read whole.
    bool loadRows(QString& problem);
    // A library folder copied or moved with its database: the rows and the notes of pending
    // moves that name the folder the library was in (LibraryDatabase::RowsFolder, or for a
    // library that keeps none, the folder its rows vote for) are taken to the same places in
    // the folder of LibraryDatabasePath (their IDs kept), before the notes are settled; a
    // library that keeps no folder gets it recorded. What the load report adds about it, ""
    // when nothing was placed.
    QString placeInFolder();
    // Records the folder placeInFolder left to record (a library that kept none), once the
    // table is known to be readable.
    void recordRowsFolder();
    struct Previous;
    // folder is the open library's and still holds the database file the library was opened
    // with: not a folder removed and made again in its place (a restore), whose database is gone
    // or another file, nor an empty mount point.
    bool holdsOpenDatabase(const QString& folder) const;
    // Library > Open of folder has nothing to do: it is the open library's, which holds its
    // database (holdsOpenDatabase) and was not left only reading for want of an open alone
    // (LibraryDatabase::SharedWithLinks).
    bool openAlready(const QString& folder) const;
    void loadLibrary();                      // LoadLibrary's work, on the job's stack
    void openFolder(const QString& folder);  // OpenLibraryFolder's work, on the job's stack
    void openExisting(const QString& folder, const Previous& previous, JobLock& lock);
    void createNew(const QString& folder, const Previous& previous, JobLock& lock);
    void restorePrevious(const Previous& previous);  // when it still has its file and tracks
    // Makes the library that was open before the open one again: database, settings section,
    // search values (the list still holds its rows).
    void reopenPrevious(const Previous& previous);
    void forgetLibrary();

    Global& g_;
    tagengine::Id3Module& engine_;
    SearchFeed* search_;
    JobGate ownJobs_;  // the gate when the run hands none
    JobGate& jobs_;
    JobUi* ui_ = nullptr;
    QuietJobUi quiet_;
    LibraryHost* host_ = nullptr;
    QString templatePath_;
    LibraryDatabase db_;
    ThumbnailCache thumbnails_;
    LibraryListModel list_;
    QItemSelectionModel selection_;
    qint64 nextId_ = 0;       // the next new ID while known, 0 when it must be read
    bool nextIsGap_ = false;  // nextId_ is a free ID below the largest possible one in use
    qint64 gapsFrom_ = 1;     // where the search for such a free ID starts
    int rowBatches_ = 0;
    int batchLastRow_ = -1;  // the last row added while a RowBatch lives
    int lastSortColumn_ = ColFileName;
    int writeBatches_ = 0;
    bool writesLost_ = false;  // a commit failed while the outermost WriteBatch lives
    struct Expected {
        QString From, To;
        qint64 Note = 0;
    };
    QHash<qint64, Expected> expected_;  // the noted moves of the running block, by row ID
    struct Erasing {
        QString Path;
        qint64 Note = 0;
    };
    QHash<qint64, Erasing> erasing_;  // the noted erasures of the running block, by row ID
    // Every noted move or erasure of the running block is over: the notes go with the next commit.
    void endExpected();
    struct Made {
        QString From, To;
    };
    QVector<Made> uncommitted_;  // noted moves made since commit number madeAfter_
    quint64 madeAfter_ = 0;
    QString rowError_;
    QString placedNote_;      // what the last open placed, for the load report
    bool separated_ = false;  // the last open gave the database a file of its own (a hard link)
    QString separatedFrom_;   // what the load report says of a link to a database not this library's
    QString useUntold_;       // why the last open could not tell whether the library is open elsewhere
    int outsideRows_ = 0;     // the rows the last loadRows found outside the library folder
    QString folderToRecord_;  // the rows' folder to record after the load (placeInFolder)
    QStringList leftoversKept_;
    FileFacts databaseFile_;  // the database file the open library was opened with
};

}  // namespace songdeck::library
