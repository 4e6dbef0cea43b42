#pragma once
// Whether a path or a row lies inside the library folder. The rows of a library database are
// outside input (a library may come from anyone's drive, or be a copy of another): a command
// acts only on files that lie inside the open library's folder.
#include "library/LibraryRow.h"

#include <QString>

namespace songdeck::library {

// True when path, with "." and ".." resolved as text, lies inside folder (never folder itself).
bool PathInsideFolder(const QString& path, const QString& folder);
// True when name can be a file's name in a folder: not empty, not "." or "..", no "/" in it.
bool PlainFileName(const QString& name);
// True when the row's path lies inside folder as PathInsideFolder tells it, with a plain file
// name; a folder text as the scan writes it (folder, "/", names without a leading dot) is told
// at a look.
bool RowInsideFolder(const LibraryRow& row, const QString& folder);
// True when the file at path is the library's to write, rename, move or delete: its path
// (PathInsideFolder) and its real place, every link resolved (RealPlaceInsideFolder), lie inside
// the library folder.
bool TrackInsideLibrary(const QString& path, const QString& folder);

// ---- a file that is not there, and one that cannot be looked at ----
// A file is missing only when a look at it says it is not there (ENOENT, ENOTDIR) while the
// folder that would hold it can be read. A look that fails otherwise (no permission, an I/O
// error, a network share that dropped the folder) says nothing of the file: it may well be
// there, so its row stays, and a note of its move or erasure waits until it can be looked at.

// 0 when folder can be opened and its first entry read; else why not (errno). A folder may open
// and still fail at its first read (a disk that went away).
int FolderReadError(const QString& folder);
// The words for a folder that cannot be read: "<folder>: the folder cannot be read (<cause>)".
QString UnreadableFolder(const QString& folder, int error);
// What became of the tracks of a folder that cannot be read, after its UnreadableFolder words: the
// one report line of the folder, however many of its tracks a job met. A walk leaves them out
// ("<words>; its tracks are left out."), a refresh that listed the folder before it was shut its
// new ones ("<words>; its new tracks are left out."); a job that keeps them names how many
// ("<words>; its <count> track(s) keep their rows.", or "their files and rows.").
enum class FolderTracks { LeftOut, NewLeftOut, KeepRows, KeepFilesAndRows };
QString UnreadableFolderLine(const QString& words, FolderTracks tracks, int count = 0);
// 0 when the file at path can be opened for reading; else why not (errno).
int FileReadError(const QString& path);
// For a look at path that failed with error (errno of stat or lstat): "" when the file is
// missing; otherwise UnreadableFolder of the folder that keeps it from view (the highest folder
// on its way that can be looked at but not into, or the first that cannot be read).
QString WhyNotMissing(const QString& path, int error);
enum class Presence { There, Missing, Unknown };
// One look at path (lstat: a link is there, wherever it leads). Unknown sets why (WhyNotMissing).
Presence LookAt(const QString& path, QString* why = nullptr);

}  // namespace songdeck::library
