#pragma once
// Importing MP3 files from outside the library: Tracks > Import > Track, Folder and Tree. Each
// file is copied into the library folder, entered into table and list by the writers' protocol,
// then given the file name of the rename pattern and moved into the folder of the relocate
// pattern by the file organiser (as Rename and Relocate do it, with the import's own question
// before a file in the way is replaced). A source inside the library is refused: Refresh is the
// way to take the library's own files in, and the commands offer it. While the library folder no
// longer holds the database the library has open, the commands ask nothing and import nothing
// (TrackLibrary::RefuseWhileFolderGone).
//
// The source files are only read. A file in the library is replaced only after the user's Yes,
// and only once the file taking its place is complete. A copy's row is in the table, with a note
// of the copy, before the copy takes its place (TrackLibrary::AddCopiedTrack), and every later
// step is noted as the file organiser's moves are: a run killed at any step leaves, after the
// next open, every file it brought in with its row, or gone.
#include "library/JobUi.h"
#include "library/LibraryHost.h"

#include <QString>
#include <QStringList>

class QObject;

namespace songdeck {
class Global;
}
namespace songdeck::tagengine {
class Id3Module;
}

namespace songdeck::library {

class FileOrganiser;
class TrackLibrary;

// True when folder is the library folder or lies below it, however either is written (letter
// case on a file system that ignores it, symbolic links): one of folder's levels is the library
// folder itself. A folder whose name merely begins with the library folder's name is outside.
bool FolderInsideLibrary(const QString& folder, const QString& libraryFolder);

class TrackImporter {
public:
    TrackImporter(TrackLibrary& library, FileOrganiser& files, Global& global, tagengine::Id3Module& engine);

    // The window's side; without them the import works silently (tests, benchmarks).
    void SetJobUi(JobUi* ui) { ui_ = ui; }
    void SetHost(LibraryHost* host) { host_ = host; }
    void SetDialogOwner(QObject* owner) { owner_ = owner; }

    // What the caller does after a command: the user asked for Refresh instead of an import.
    enum class Next { Nothing, Refresh };
    // Import > Track: one file chosen in the file dialog; no lock, no progress.
    Next ImportTrackCommand();
    // Import > Folder (recurse false) and Import > Tree (true): a folder chosen in the folder
    // picker, with the window locked and the progress panel shown; what failed is told in one
    // box at the end.
    Next ImportFolderCommand(bool recurse);

    // Imports one file: copy, row, rename, move. The position of its row as the list stands
    // afterwards, -1 when it has none. A failure ends the file's import; it is added to failures
    // when given ("path: reason"), else shown at once.
    int ImportTrack(const QString& path, QStringList* failures = nullptr);
    // Imports every MP3 file of folder, and with recurse of the folders below it (each folder's
    // subfolders, depth first, before its own files), never walking into the library's own tree.
    // Every source it cannot read is a line of failures with its cause: a folder it may not read
    // or not enter once (what lies below it is never walked), a file each. A file that can be
    // read but is no MPEG audio is passed over. A file never replaces one this scan put in the
    // library: it is left out (the copy it got on the way taken back) and its line, naming the
    // track in its place, goes to taken (without taken, to failures). Returns the ID of the last
    // track imported (0 for none).
    qint64 ImportFolderScan(const QString& folder, bool recurse, QStringList& failures, QStringList* taken = nullptr);

    // The folder of the file last chosen for Import Track, where its dialog opens next: the
    // user's music folder until then. Kept for the run only.
    QString LastImportFolder;

private:
    JobUi& ui() { return ui_ ? *ui_ : quiet_; }
    bool ready() const;
    // The two commands' work, on the job's stack.
    Next importTrack();
    Next importFolder(bool recurse);
    // The import's question before a file in the library is replaced.
    static bool askOverwrite(const QString& path, const QString& otherTrack);
    // Sorts the list into folder order, keeping the selected track (or the one with ID select)
    // selected.
    void sortKeeping(qint64 select = 0);

    // While a folder or tree import runs: the files it put in place and the lines of the files
    // it left out for them.
    struct Run;
    Run* run_ = nullptr;

    TrackLibrary& library_;
    FileOrganiser& files_;
    Global& g_;
    tagengine::Id3Module& engine_;
    JobUi* ui_ = nullptr;
    QuietJobUi quiet_;
    LibraryHost* host_ = nullptr;
    QObject* owner_ = nullptr;
};

}  // namespace songdeck::library
