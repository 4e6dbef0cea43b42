#include "platform/RealPlace.h"

#include <QFile>

#include <sys/stat.h>
#include <climits>
#include <cstdlib>
#include <vector>

namespace songdeck {
namespace {

// The system's answer for a path of bytes: its real place, or "" when it cannot be resolved.
QByteArray resolved(const QByteArray& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.constData(), buffer) ? QByteArray(buffer) : QByteArray();
}

bool exists(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

QString RealPlace(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return {};  // a relative path would be taken from wherever the program happens to stand
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= PATH_MAX)
        return {};  // no file can be reached by it
    QByteArray place = resolved(name);
    if (!place.isEmpty())
        return QFile::decodeName(place);
    // The leading parts of a path exist from the root down to the first that does not: the
    // longest that exists is found by halving. The system resolves it, which also takes each
    // ".." after the link before it; the names after it are kept as text.
    std::vector<qsizetype> ends;  // where each leading part ends
    for (qsizetype at = name.indexOf('/', 1); at > 0; at = name.indexOf('/', at + 1))
        ends.push_back(at);
    ends.push_back(name.size());
    qsizetype low = 0, high = qsizetype(ends.size());  // parts [0, low) exist, [high, ...) do not
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (exists(name.left(ends[size_t(middle)])))
            low = middle + 1;
        else
            high = middle;
    }
    if (low == qsizetype(ends.size()))
        return {};  // it is there, yet cannot be resolved: a link that leads nowhere, a loop
    const qsizetype head = low == 0 ? 1 : ends[size_t(low - 1)];
    place = resolved(name.left(head));
    if (place.isEmpty())
        return {};
    for (const QByteArray& part : name.mid(head).split('/')) {
        if (part == "..")
            return {};  // ".." after a name that does not exist: no place to tell
        if (part.isEmpty() || part == ".")
            continue;
        if (!place.endsWith('/'))
            place += '/';
        place += part;
    }
    return QFile::decodeName(place);
}

bool RealPlaceInsideFolder(const QString& path, const QString& folder)
{
    const QString place = RealPlace(path);
    const QString root = RealPlace(folder);
    if (place.isEmpty() || root.isEmpty())
        return false;
    const QString prefix = withSlash(root);
    return place.size() > prefix.size() && place.startsWith(prefix);
}

RealPlaceCheck::RealPlaceCheck(const QString& folder)
{
    const QString root = RealPlace(folder);
    if (!root.isEmpty())
        root_ = withSlash(root);
}

const RealPlaceCheck::Folder* RealPlaceCheck::folderOf(const QString& path, QStringView& name, bool& whole,
                                                       bool* exists)
{
    whole = true;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return nullptr;
    name = QStringView(path).mid(slash + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return nullptr;
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() >= PATH_MAX) {
        whole = false;  // no place at all
        return nullptr;
    }
    // The tracks of a folder come one after the other: the folder of the last path is at hand.
    const QStringView folderText = slash == 0 ? QStringView(u"/") : QStringView(path).left(slash);
    if (!last_ || folderText != lastText_) {
        const QString folder = folderText.toString();
        auto known = folders_.constFind(folder);
        if (known == folders_.constEnd()) {
            // Only a folder that is there is kept: one the command makes later may be a link.
            const QByteArray real = resolved(QFile::encodeName(folder));
            if (real.isEmpty())
                return nullptr;
            const QString place = withSlash(QFile::decodeName(real));
            known = folders_.insert(folder, {place, !root_.isEmpty() && place.startsWith(root_)});
        }
        lastText_ = folder;
        last_ = *known;
    }
    struct stat st {};
    const bool there = ::lstat(bytes.constData(), &st) == 0;
    if (there && S_ISLNK(st.st_mode))
        return nullptr;  // a link: where it leads
    if (exists)
        *exists = there;
    whole = false;
    return &*last_;
}

bool RealPlaceCheck::Inside(const QString& path, bool* exists)
{
    if (exists)
        *exists = false;
    if (root_.isEmpty())
        return false;
    QStringView name;
    bool whole = false;
    if (const Folder* folder = folderOf(path, name, whole, exists))
        return folder->Inside;
    if (!whole)
        return false;
    if (exists) {
        struct stat st {};
        *exists = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    }
    const QString at = RealPlace(path);
    return at.size() > root_.size() && at.startsWith(root_);
}

bool RealPlaceCheck::InsideOrIs(const QString& path)
{
    if (root_.isEmpty())
        return false;
    QStringView name;
    bool whole = false;
    const Folder* folder = folderOf(path, name, whole);
    const QString at = folder ? folder->Place + name.toString() : whole ? RealPlace(path) : QString();
    return !at.isEmpty() && (at.startsWith(root_) || withSlash(at) == root_);
}

}  // namespace songdeck
