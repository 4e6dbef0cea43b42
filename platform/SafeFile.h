#pragma once
// Writing a user's file (a playlist, a saved list) so that it is never lost:
// the new content goes into a hidden temporary file beside the target, which is flushed to disk
// and renamed over the target only when it is complete. A failure leaves the target as it was
// and removes the temporary file. A symbolic link is followed: the file it points to is replaced.
#include <QByteArray>
#include <QString>

namespace songdeck::platform {

// Writes data as the whole content of path. False on failure; error then says why.
bool WriteFileSafely(const QString& path, const QByteArray& data, QString* error = nullptr);

}  // namespace songdeck::platform
