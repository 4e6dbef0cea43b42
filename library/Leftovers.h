#pragma once
// The program's own files left behind by a run that was killed while it wrote: the hidden
// partial copies a tag write, a rip or a move leaves beside a track, and the half-written
// thumbnails of the cover folder. Nothing but names the program's temporary naming makes is
// ever taken for one.
#include <QString>
#include <QStringList>

namespace songdeck::library {

// Removes the leftovers in the cover folder and, with wholeLibrary, those anywhere below the
// library folder (folder links are not followed; a leftover whose folder does not really lie
// in the library stays). Returns the leftovers that could not be removed.
QStringList RemoveLeftovers(const QString& libraryFolder, const QString& coverFolder, bool wholeLibrary);

// Removes the partial files left beside the file at path, and beside path + each suffix, by a run
// that was killed while it wrote a new file of that name (IsTemporaryNameFor): the folder is looked
// at whatever the last run did, and so are the files SQLite keeps beside such a partial file (a copy
// opened to be checked). Returns those that could not be removed.
QStringList RemoveLeftoversOf(const QString& path, const QStringList& suffixes = {});

}  // namespace songdeck::library
