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

}  // namespace songdeck::library
