#pragma once
// The track library of one run: the open library's database, its rows in memory (the model of
// the main window's list), the album thumbnails, and the operations that open, load, scan, sort,
// search and clear it.
//
// The writers' protocol: every change of the library goes through these members, so that table
// and list stay in step. The values come from the engine's Tag2Info.
//   new track:     id = GetNextID(); AddRecord(path, id) and, only when it succeeded,
//                  AddLibraryEntree(path, id)
//   changed track: UpdateLibraryEntree(path, row); UpdateRecord(path, id)   (id = the row's ID)
//   removed track: DeleteRecord(id); RemoveLibraryEntree(row)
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
#include "library/SearchFeed.h"
#include "library/Thumbnails.h"

#include <QItemSelectionModel>
#include <QStringList>
#include <QVector>
#include <functional>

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
    ThumbnailCache& Thumbnails() { return thumbnails_; }

    // The job gate the library's roads claim (opening, loading, refreshing), and every other job
    // of the run.
    JobGate& Jobs() { return jobs_; }
    // True while a job runs, the library's own or any other.
    bool Busy() const { return jobs_.Busy(); }

    // ---- the database ----
    bool LibraryOpen() const { return db_.IsOpen(); }
    // Opens the database at LibraryDatabasePath; false (with the reason) when it cannot be used.
    bool OpenLibraryConnection(QString* error = nullptr);
    void CloseLibraryConnection();
    // Cuts the engine's Tag2Info to the library's widths (the scan and refresh do, before
    // GetNextID).
    void ClipTagFieldsForLibrary();
    // The ID of the next new row: the highest ID plus 1, 1 for an empty table (0 on failure).
    // When a row holds the largest possible ID, a free ID below it.
    qint64 GetNextID();
    // Inserts the row of the track at path from Tag2Info and the file. False when the database
    // refused it; then no list row may follow.
    bool AddRecord(const QString& path, qint64 id);
    // Rewrites the row with that ID from Tag2Info and the file. A track text longer than 2
    // characters is stored as "00" and a year longer than 4 as "0000"; Tag2Info itself is left
    // as it is, and the list row with that ID shows what was stored.
    bool UpdateRecord(const QString& path, qint64 id);
    bool DeleteRecord(qint64 id);
    // The state of the library's table for the search cache ("" when unknown or closed).
    QString ChangeStamp();
    // The search the library feeds (null without one). Roads that add single tracks (refresh,
    // import, ripping) set its BuildSearchArrays just before AddLibraryEntree and clear it after,
    // then call SaveSearchCacheIfDirty at their end.
    SearchFeed* Search() { return search_; }
    void SaveSearchCacheIfDirty();

    // ---- the list rows ----
    // Reads every row of the table, in ID order, into the list in place of its rows, with
    // thumbnails; feeds the search's value lists while they are being built. False when the table
    // cannot be read to its end (a damaged file): the list then keeps the rows it had.
    bool LoadLibraryRows();
    // Adds the row of a track just added to the table, from Tag2Info and the file; thumbnail;
    // search values; selects it and scrolls it into view. Returns its position.
    int AddLibraryEntree(const QString& path, qint64 id);
    // Rewrites the texts of the row at that position from Tag2Info and the file; its ID and icon stay.
    void UpdateLibraryEntree(const QString& path, int row);
    void RemoveLibraryEntree(int row);

    // ---- opening, loading, clearing ----
    // Loads the library that start-up reopens (LibraryFolder, LibraryDatabasePath, the settings
    // section and the stored track count already set), with its load report.
    void LoadLibrary();
    // Library > Open on a chosen folder: opens the library there, or creates one by scanning the
    // tree. "" or the open library's folder does nothing.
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
    QStringList ScannedFolders;     // full paths with a trailing "/", in walk order
    QVector<int> ScannedFileCounts;  // parallel to ScannedFolders
    int ScannedFolderCount = 0;

    // ---- refreshing ----
    // Library > Refresh: brings table and list in step with the files of the library's tree,
    // with the window locked and the progress panel shown, and ends with the report box. A
    // library of at most one row is scanned anew. Otherwise rows whose file is gone go, and of
    // several rows of one path only the last stays; rows whose file's last-changed text or
    // length differs are read again (nothing else is read of a listed file); and the files of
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
    // A scan report's text with the files it left out.
    static QString withProblems(const QString& text, const QStringList& problems);
    bool insertRecord(const LibraryRow& row);         // the table side of a new track
    bool updateRecord(LibraryRow row);                // the table side of a changed track
    // A changed track's new values (row.ID its ID) into list and table; the list row goes back
    // to what it was when the table refuses them.
    bool rewriteRow(int at, const LibraryRow& values);
    // Reads the files on worker threads and adds each track to table and list in the files'
    // order: showing(i) tells the window which file comes next. With feedSearch the search's
    // value lists take each new track; with firstClears the first track empties the list (a new
    // scan of a library). Counts the tracks in LibraryTrackCount.
    void addScannedTracks(const QStringList& paths, const std::function<void(int)>& showing, bool feedSearch,
                          bool firstClears, ScanReport& report);
    RefreshReport rebuildLibrary();
    RefreshReport refreshInPlace();
    int addEntry(const LibraryRow& row, int icon);    // the list side: search values, row, selection
    // While the search builds its value lists: AddSearchArtist, AddSearchAlbum and
    // AddSearchTitle with the row's values, and for a row just added SetSearchArraysDirty.
    void feedSearch(const LibraryRow& row, bool added);
    LibraryRow rowForPath(const QString& path, qint64 id) const;
    void saveSearchCacheIfBuilding();
    void showFirstRow();
    // Opens LibraryDatabasePath and loads its rows, search values, track count and options;
    // false (with the words for the user in problem, the database closed and the list as it
    // was) when it cannot be opened or its rows cannot be read whole.
    bool loadRows(QString& problem);
    struct Previous;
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
};

}  // namespace songdeck::library
