#pragma once
// The one way a track file is replaced by a rewritten copy of itself.
//
// The new file is written beside the track (same folder, so the same file system), flushed to
// disk and renamed over the track in one step: at every moment the track's path holds either
// the complete old file or the complete new one. A failed write leaves the track untouched and
// removes the temporary file.
#include <QString>
#include <functional>

namespace songdeck::tagengine {

// Writes a complete new file NewFile from Source (the track itself, which it only reads);
// true when NewFile was written to its end.
using TrackWriter = std::function<bool(const QString& Source, const QString& NewFile)>;

// Runs Writer into a hidden, uniquely named temporary file in the track's folder (short
// whatever the track's name: platform/TemporaryFiles.h), then makes that file durable, gives it
// the track's permissions and renames it over the track. A symbolic link is followed: the file
// it points to is replaced and the link stays. The swap is abandoned (false, track untouched,
// temporary file removed) when the temporary file cannot be made, the writer fails or leaves no
// file, or the track was removed or replaced by another file while the writer ran. Error, when
// given, then says why, naming the file; it stays empty when the writer itself failed (the
// writer tells its own failure).
bool ReplaceTrackFile(const QString& TrackPath, const TrackWriter& Writer, QString* Error = nullptr);

}  // namespace songdeck::tagengine
