#include "platform/RealPlace.h"

#include <QFile>
#include <QStringList>

#include <sys/stat.h>
#include <climits>
#include <cstdlib>

namespace songdeck {

QString RealPlace(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return {};  // a relative path would be taken from wherever the program happens to stand
    // The longest leading part that exists is resolved by the system, which also takes each ".."
    // after the link before it; the names after it are kept as text.
    QStringList rest;
    QString head = path;
    while (!head.isEmpty()) {
        const QByteArray name = QFile::encodeName(head);
        char resolved[PATH_MAX];
        if (::realpath(name.constData(), resolved)) {
            QString place = QFile::decodeName(resolved);
            for (const QString& part : std::as_const(rest)) {
                if (part == QLatin1String(".."))
                    return {};  // ".." after a name that does not exist: no place to tell
                if (part.isEmpty() || part == QLatin1String("."))
                    continue;
                place = (place.endsWith(QLatin1Char('/')) ? place : place + QLatin1Char('/')) + part;
            }
            return place;
        }
        struct stat st {};
        if (::lstat(name.constData(), &st) == 0)
            return {};  // it is there, yet cannot be resolved: a link that leads nowhere, a loop
        if (head == QLatin1String(".") || head == QLatin1String("/"))
            return {};
        const qsizetype slash = head.lastIndexOf(QLatin1Char('/'));
        rest.prepend(head.mid(slash + 1));
        head = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : head.left(slash);
    }
    return {};
}

bool RealPlaceInsideFolder(const QString& path, const QString& folder)
{
    const QString place = RealPlace(path);
    const QString root = RealPlace(folder);
    if (place.isEmpty() || root.isEmpty())
        return false;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return place.size() > prefix.size() && place.startsWith(prefix);
}

}  // namespace songdeck
