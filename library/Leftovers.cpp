#include "library/Leftovers.h"

#include "platform/Helpers.h"
#include "platform/RealPlace.h"
#include "platform/TemporaryFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace songdeck::library {
namespace {

// The files SQLite keeps beside a database.
const char* const SqliteSuffixes[] = {"-wal", "-shm", "-journal"};

// Removes the file or link at path, never a folder; false when it stays.
bool removeEntry(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return true;  // gone already
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return true;  // not one the program makes: not a leftover
    return ::unlink(name.constData()) == 0;
}

}  // namespace

QStringList RemoveLeftovers(const QString& libraryFolder, const QString& coverFolder, bool wholeLibrary)
{
    QStringList kept;
    if (!coverFolder.isEmpty()) {
        const QString thumbPrefix = QStringLiteral("thumb-"), thumbSuffix = QStringLiteral(".part");
        const QDir cover(coverFolder);
        for (const QString& name : cover.entryList({thumbPrefix + QLatin1Char('*') + thumbSuffix},
                                                   QDir::Files | QDir::Hidden | QDir::System)) {
            if (platform::IsTemporaryName(name, thumbPrefix, thumbSuffix) && !removeEntry(cover.filePath(name)))
                kept.append(cover.filePath(name));
        }
    }
    if (!wholeLibrary || libraryFolder.isEmpty())
        return kept;
    const QString root = RealPlace(libraryFolder);
    if (root.isEmpty())
        return kept;
    // The walk lists hidden names too (the scans skip them) and does not follow folder links.
    QDirIterator it(libraryFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!platform::IsTemporaryNameBeside(it.fileName()))
            continue;
        const QString folder = GetFolderPart(path);
        if (RealPlace(folder) != root && !RealPlaceInsideFolder(folder, libraryFolder))
            continue;
        if (!removeEntry(path))
            kept.append(path);
    }
    return kept;
}

QStringList RemoveLeftoversOf(const QString& path, const QStringList& suffixes)
{
    const QFileInfo file(path);
    QStringList targets{file.fileName()};
    for (const QString& suffix : suffixes)
        targets.append(file.fileName() + suffix);
    QStringList kept;
    const QDir folder = file.dir();
    // Every temporary name is a hidden one.
    for (const QString& name :
         folder.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
        const auto madeFor = [&targets](const QString& candidate) {
            return std::any_of(targets.cbegin(), targets.cend(), [&candidate](const QString& target) {
                return platform::IsTemporaryNameFor(candidate, target);
            });
        };
        // SQLite keeps its files beside a partial copy that was opened to be checked.
        const bool leftover =
            madeFor(name) || std::any_of(std::begin(SqliteSuffixes), std::end(SqliteSuffixes), [&](const char* suffix) {
                return name.endsWith(QLatin1String(suffix)) && madeFor(name.chopped(qsizetype(qstrlen(suffix))));
            });
        if (leftover && !removeEntry(folder.filePath(name)))
            kept.append(folder.filePath(name));
    }
    return kept;
}

}  // namespace songdeck::library
