#pragma once
// Writing a user's file (a playlist, a saved list) so that it is never lost:
// the new content goes into a hidden temporary file beside the target, which is flushed to disk
// and renamed over the target only when it is complete. A failure leaves the target as it was
// and removes the temporary file.
#include <QByteArray>
#include <QString>

namespace songdeck::platform {

// What a write does with a symbolic link at the path it writes.
enum class AtLink {
    Follow,   // the file the link points to is replaced (a playlist the user keeps elsewhere)
    OwnFile,  // the link is replaced by a file of its own; what it points to stays as it was (a
              // file of a folder copied as links into another, which is not this one's to change)
};

// Writes data as the whole content of path. False on failure; error then says why.
bool WriteFileSafely(const QString& path, const QByteArray& data, QString* error = nullptr,
                     AtLink atLink = AtLink::Follow);

}  // namespace songdeck::platform
