#pragma once
// Where a path really lies, links resolved: paths from outside input (a library database, a
// note of a move) are checked with these before a file there is moved, renamed or deleted.
#include <QString>

namespace songdeck {

// Where path really lies: every symbolic link on the way resolved (the last name too), so that a
// folder link leading out of a folder is seen to lead out. The part of the path that does not
// exist yet is kept as written. "" when that cannot be told: a link that leads nowhere, a ".."
// after a name that does not exist, or a path that is empty or not absolute.
QString RealPlace(const QString& path);
// True when the real place of path (RealPlace) lies inside the real place of folder, never the
// folder itself.
bool RealPlaceInsideFolder(const QString& path, const QString& folder);

}  // namespace songdeck
