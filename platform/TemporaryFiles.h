#pragma once
// Names of the temporary files the program writes beside a user's file before it renames them
// into place (tag writes, copies, moves across file systems, encoded audio, saved playlists).
//
// A temporary name is short whatever the target's name: a hidden name in the target's own
// folder, made of the start of the target's name (cut by bytes, never inside a character) and a
// unique ending. So a target of 255 bytes, the most a name may hold, still gets a temporary
// file beside it, and a temporary file left behind by a crash still tells whose it was.
#include <QString>

namespace songdeck::platform {

// The longest name of one file or folder, in bytes of UTF-8: Linux file systems and FAT, exFAT
// and NTFS drives alike.
inline constexpr int MaxNameBytes = 255;

// The longest start of text that fits into maxBytes bytes of UTF-8, never ending inside a
// character (a surrogate pair counts as one).
QString FitUtf8(const QString& text, int maxBytes);

// The pattern of a temporary file beside target for QTemporaryFile (which replaces the
// "XXXXXX"): "<folder>/.<start of the name>.songdeck-XXXXXX<suffix>", a name of at most
// MaxNameBytes bytes.
QString TemporaryPatternBeside(const QString& target, const QString& suffix = QString());

// Creates a new empty file "<folder>/<prefix><six random letters><suffix>" (the user's umask
// decides its permissions) and returns its path. A prefix too long for the name is cut by
// bytes. "" when no file can be made there; *error then says why, naming the folder.
QString ReserveTemporaryFile(const QString& folder, const QString& prefix, const QString& suffix = QString(),
                             QString* error = nullptr);

// ReserveTemporaryFile, with the new file kept open for writing: its descriptor (the caller
// closes it) and *path; -1 when no file can be made there.
int CreateTemporaryFile(const QString& folder, const QString& prefix, const QString& suffix, QString* path,
                        QString* error = nullptr);

// ReserveTemporaryFile beside target, named as TemporaryPatternBeside names it.
QString ReserveTemporaryBeside(const QString& target, QString* error = nullptr);

// A new symbolic link holding linkTarget beside target, named as ReserveTemporaryBeside names its
// files; its path, "" when none can be made there (*error then says why).
QString TemporaryLinkBeside(const QString& target, const QString& linkTarget, QString* error = nullptr);

// True when fileName (a name, no folder) is one these functions make beside a target: a file left
// behind by a run that was killed while it wrote (TemporaryPatternBeside without a suffix,
// ReserveTemporaryBeside, TemporaryLinkBeside). No other name is taken for one.
bool IsTemporaryNameBeside(const QString& fileName);
// True when fileName (a name, no folder) is one these functions make beside a file named
// targetName in the same folder, or beside such a temporary file of it (a copy written beside the
// name reserved for it).
bool IsTemporaryNameFor(const QString& fileName, const QString& targetName);
// True when fileName is one ReserveTemporaryFile or CreateTemporaryFile make with this prefix
// and suffix.
bool IsTemporaryName(const QString& fileName, const QString& prefix, const QString& suffix);

// The text of a system error code ("No space left on device", "File name too long").
QString SystemErrorText(int code);

}  // namespace songdeck::platform
