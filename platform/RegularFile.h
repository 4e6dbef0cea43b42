#pragma once
// Opening a user's file without ever waiting on it. A path may name a FIFO (or a socket or a
// device) where a file is expected: a plain open of a FIFO waits for a writer, which may never
// come, and the program would hang for good. These opens never wait and take nothing but a
// regular file (a symbolic link is followed). Every reader of a user's file goes through them.
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace songdeck::platform {

// The reason given for a path that names something other than a regular file.
QString NotAFileReason();

// True when path names a regular file.
bool IsRegularFile(const QString& path);

// What stands at path, links followed, when it is no regular file: "a named pipe", "a socket",
// "a device", "a folder"; "" for a regular file or nothing there (a link that leads nowhere too).
QString NotAFileKind(const QString& path);

// Why the symbolic link at path leads to no file, for the user: round in a loop of links, or to
// a place where nothing is.
QString DeadLinkReason(const QString& path);

// Why path cannot be a file that the program reads and replaces, for the user: something that is
// no regular file stands there (said as what it is), or a link that leads to such a thing or
// nowhere. "" when a regular file, a link to one, or nothing at all stands there.
QString WhyNotAFileAt(const QString& path);

// ::open of path with flags (O_CREAT and its mode allowed), refused unless it is a regular file:
// the open itself never waits. The descriptor (close-on-exec, blocking as usual) or -1 with errno
// set; a path that names something else gives -1 with errno ENODEV (see NotAFileReason).
int OpenRegularFile(const QString& path, int flags, unsigned mode = 0666);

// The same open for reading, as a reader of many files wants it: what was opened (its size, its
// times) comes in *facts (no look of the caller's own), and the descriptor stays non-blocking,
// which a regular file's reads do not heed, so that no two calls are spent making it blocking
// again.
int OpenRegularFileToRead(const QString& path, struct stat* facts);

// Writes every byte of data at the descriptor's position, or answers false (errno set): a short
// write (a full disk) is followed by the call that fails.
bool WriteFully(int fd, QByteArrayView data);

// The same for a QFile: opens file.fileName() in mode (ReadOnly, WriteOnly, ReadWrite, Append,
// Truncate, NewOnly, ExistingOnly, Unbuffered and Text as QFile::open takes them). False with the
// reason in *error when it cannot be opened or is not a regular file. Opened, the QFile holds the
// descriptor and no longer knows its name: keep the path where it is needed.
bool OpenRegularFile(QFile& file, QIODevice::OpenMode mode, QString* error = nullptr);

}  // namespace songdeck::platform
