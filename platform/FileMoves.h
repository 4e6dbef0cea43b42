#pragma once
// The one way track files are moved, renamed and copied. Nothing here ever replaces a file
// without being told to, and nothing removes a file before its copy is complete on disk:
// - a rename never replaces what stands at the target unless the caller asks for it;
// - a move across file systems copies into a hidden temporary file beside the target, syncs it,
//   checks its size, puts it in place and only then removes the source;
// - a replacement puts the new file over the old one in one step, so a failed move or copy
//   leaves the file it was to replace as it was.
// Renaming, relocating, copying, importing and ripping use these and nothing else.
#include <QString>

#include <functional>

namespace songdeck::platform {

enum class FileMove {
    Done,          // the file is at the target
    TargetExists,  // something stands at the target; nothing was changed
    Failed,        // nothing was changed (the reason in *error)
};

enum class Overwrite { No, Yes };

// Renames a file or folder within one file system, never over anything at `to`: renameat2 with
// RENAME_NOREPLACE, or where the file system lacks it a hard link followed by removing `from`.
// Across file systems it fails (nothing is copied).
FileMove RenameNoReplace(const QString& from, const QString& to, QString* error = nullptr);

// Moves the file `from` to `to`: one rename on the same file system, a synced and checked copy
// followed by removing `from` across file systems. A symbolic link whose target is relative to
// its folder moves into another folder as a new link that still reaches the same file. With Overwrite::Yes a file at `to` is
// replaced by the moved one in one step; with Overwrite::No it is left alone (TargetExists).
// Two names of one file never count as a move: Failed.
FileMove MoveTrackFile(const QString& from, const QString& to, Overwrite overwrite, QString* error = nullptr);

// Copies the file `from` to `to` (permissions and modification time kept) through a synced,
// size-checked temporary file beside `to`; `from` stays. Overwrite as for MoveTrackFile; a copy
// of a file onto itself fails. With placing, the copy whole under its temporary name is first
// offered to placing(that name), and takes its place only when placing answers true; otherwise
// it goes again and the copy fails (*error untouched: placing says why).
FileMove CopyTrackFile(const QString& from, const QString& to, Overwrite overwrite, QString* error = nullptr,
                       const std::function<bool(const QString& whole)>& placing = {});

// True when both paths name one existing file or folder: a second way of writing a path, a name
// in other letter case on a file system that ignores case, a symbolic or hard link.
bool SameFile(const QString& a, const QString& b);

}  // namespace songdeck::platform
