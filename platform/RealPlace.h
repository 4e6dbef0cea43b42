#pragma once
// Where a path really lies, links resolved: paths from outside input (a library database, a
// note of a move) are checked with these before a file there is moved, renamed or deleted.
#include <QHash>
#include <QString>
#include <optional>

namespace songdeck {

// Where path really lies: every symbolic link on the way resolved (the last name too), so that a
// folder link leading out of a folder is seen to lead out. The part of the path that does not
// exist yet is kept as written. "" when that cannot be told: a link that leads nowhere, a ".."
// after a name that does not exist, a path that is empty or not absolute, or one longer than
// the system lets a path be (PATH_MAX: no file can be reached by it). The time it takes grows
// with the path's length, not with its square.
QString RealPlace(const QString& path);
// True when the real place of path (RealPlace) lies inside the real place of folder, never the
// folder itself.
bool RealPlaceInsideFolder(const QString& path, const QString& folder);

// RealPlaceInsideFolder for the many paths of one command against one folder: the folder is
// resolved once, and so is each folder the paths lie in; a file in a folder resolved before,
// not itself a link, costs one look at the file (lstat). It lives for one command: a folder
// that is replaced by a link while it lives is not looked at again.
class RealPlaceCheck {
public:
    explicit RealPlaceCheck(const QString& folder);
    // RealPlaceInsideFolder(path, folder); with exists, also whether a file or folder is at
    // path (links followed), told by the same look.
    bool Inside(const QString& path, bool* exists = nullptr);
    // The same, or the real place of path is the folder itself.
    bool InsideOrIs(const QString& path);

private:
    struct Folder {
        QString Place;  // its real place, with its "/"
        bool Inside;    // it is the folder checked against, or lies inside it
    };
    // The folder of path as resolved before (or now), when path is a name in a folder that is
    // there and not itself a link (*exists: whether anything is at path). Otherwise null, and
    // whole says whether the whole path is to be resolved (false: it has no place at all);
    // name is the path's last name.
    const Folder* folderOf(const QString& path, QStringView& name, bool& whole, bool* exists = nullptr);

    QString root_;                    // the folder's real place with its "/", "" for none
    QHash<QString, Folder> folders_;  // a folder as written, and what it is
    QString lastText_;                // the folder of the path asked last, as written
    std::optional<Folder> last_;      // and what it is
};

}  // namespace songdeck
