#pragma once
// Writing a user's file (a playlist, a copied track, a saved picture) so that it is never lost:
// the new content goes into a hidden temporary file beside the target, which is flushed to disk
// and renamed over the target only when it is complete. A failure leaves the target as it was
// and removes the temporary file. A symbolic link is followed: the file it points to is replaced.
#include <QByteArray>
#include <QString>

namespace songdeck::platform {

// Writes data as the whole content of path. False on failure; error then says why.
bool WriteFileSafely(const QString& path, const QByteArray& data, QString* error = nullptr);

// Copies the file source to target (replacing a file of that name). False on failure (also when
// source cannot be read or is not a file); error then says why.
bool CopyFileSafely(const QString& source, const QString& target, QString* error = nullptr);

// True when the two paths name the same existing file (through links as well).
bool SameFile(const QString& a, const QString& b);

}  // namespace songdeck::platform
