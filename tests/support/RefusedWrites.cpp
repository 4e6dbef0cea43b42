#include "support/RefusedWrites.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <atomic>
#include <sqlite3.h>

namespace songdeck::test {
namespace {

// Set by RefuseWrites and read by fileWrite on whatever thread a connection writes from, hence
// atomic; it covers every file opened through the layer, not just the database at the path given.
std::atomic<bool> diskFull{false};
// The default VFS found at install time: every call of the layer ends in it, and layer starts out
// as its copy.
sqlite3_vfs* lower = nullptr;
sqlite3_vfs layer;

// A file of the layer: its own header, then the lower layer's file in the same allocation.
struct LayerFile {
    // First member, so a sqlite3_file* that SQLite hands the layer can be cast to LayerFile*.
    sqlite3_file base;
    sqlite3_file* real;
};

// Valid only for files opened by layerOpen, which points real at the bytes right after the header.
sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<LayerFile*>(f)->real; }
const sqlite3_io_methods& lowerOf(sqlite3_file* f) { return *realOf(f)->pMethods; }

int fileClose(sqlite3_file* f) { return lowerOf(f).xClose(realOf(f)); }
int fileRead(sqlite3_file* f, void* data, int size, sqlite3_int64 offset)
{
    return lowerOf(f).xRead(realOf(f), data, size, offset);
}
int fileWrite(sqlite3_file* f, const void* data, int size, sqlite3_int64 offset)
{
    // Only writes fail; reads, syncs and truncation still pass through, so what SQLite wrote
    // before stays on disk.
    if (diskFull)
        return SQLITE_FULL;
    return lowerOf(f).xWrite(realOf(f), data, size, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) { return lowerOf(f).xTruncate(realOf(f), size); }
int fileSync(sqlite3_file* f, int flags) { return lowerOf(f).xSync(realOf(f), flags); }
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return lowerOf(f).xFileSize(realOf(f), size); }
int fileLock(sqlite3_file* f, int lock) { return lowerOf(f).xLock(realOf(f), lock); }
int fileUnlock(sqlite3_file* f, int lock) { return lowerOf(f).xUnlock(realOf(f), lock); }
int fileReserved(sqlite3_file* f, int* out) { return lowerOf(f).xCheckReservedLock(realOf(f), out); }
int fileControl(sqlite3_file* f, int op, void* arg) { return lowerOf(f).xFileControl(realOf(f), op, arg); }
int fileSector(sqlite3_file* f) { return lowerOf(f).xSectorSize(realOf(f)); }
int fileDevice(sqlite3_file* f) { return lowerOf(f).xDeviceCharacteristics(realOf(f)); }
int fileShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return lowerOf(f).xShmMap(realOf(f), page, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return lowerOf(f).xShmLock(realOf(f), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f) { lowerOf(f).xShmBarrier(realOf(f)); }
int fileShmUnmap(sqlite3_file* f, int remove) { return lowerOf(f).xShmUnmap(realOf(f), remove); }
int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int size, void** out)
{
    // Io methods older than version 3 have no xFetch; giving no mapping with SQLITE_OK makes
    // SQLite read the page the normal way instead.
    if (lowerOf(f).iVersion < 3) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return lowerOf(f).xFetch(realOf(f), offset, size, out);
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p)
{
    return lowerOf(f).iVersion < 3 ? SQLITE_OK : lowerOf(f).xUnfetch(realOf(f), offset, p);
}

// Declared as version 3 so SQLite also uses the shared-memory and fetch entries; the order follows
// sqlite3_io_methods' fields.
const sqlite3_io_methods methods = {3,           fileClose,    fileRead,       fileWrite,    fileTruncate,
                                    fileSync,    fileSize,     fileLock,       fileUnlock,   fileReserved,
                                    fileControl, fileSector,   fileDevice,     fileShmMap,   fileShmLock,
                                    fileShmBarrier, fileShmUnmap, fileFetch, fileUnfetch};

int layerOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<LayerFile*>(f);
    // szOsFile was enlarged by the lower file's size at install, so the lower file fits right
    // after this header.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // Cleared first so a failed lower open leaves base.pMethods null too, and SQLite then calls no
    // xClose on a file that was never opened.
    file->real->pMethods = nullptr;
    const int rc = lower->xOpen(lower, name, file->real, flags, outFlags);
    file->base.pMethods = file->real->pMethods ? &methods : nullptr;
    return rc;
}

}  // namespace

void InstallRefusingDisk()
{
    // The static initialiser runs once per process, so later calls register nothing a second time.
    static const bool installed = [] {
        sqlite3_initialize();
        lower = sqlite3_vfs_find(nullptr);
        // Copying keeps the lower VFS's other methods (delete, access, time and so on); only the
        // name, file size and xOpen are replaced.
        layer = *lower;
        layer.zName = "songdeck-refusing-disk";
        layer.szOsFile = int(sizeof(LayerFile)) + lower->szOsFile;
        layer.xOpen = layerOpen;
        layer.pNext = nullptr;
        // The 1 makes the layer the default VFS, which every connection opened without naming a
        // VFS then uses.
        return sqlite3_vfs_register(&layer, 1) == SQLITE_OK;
    }();
    (void)installed;
}

void RefuseWrites(const QString& databasePath, Refusal how)
{
    diskFull = how == Refusal::DiskFull;
    const QFileInfo wanted(databasePath);
    for (const QString& name : QSqlDatabase::connectionNames()) {
        // false looks a connection up without opening it, so closed ones are skipped instead of
        // reopened.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        // Compared as QFileInfo rather than as strings, so differently written paths to the same
        // file match; query_only goes to 1 for ReadOnly and back to 0 otherwise, so switching to
        // DiskFull also lifts an earlier ReadOnly.
        if (db.isOpen() && QFileInfo(db.databaseName()) == wanted)
            QSqlQuery(db).exec(QStringLiteral("PRAGMA query_only = %1").arg(how == Refusal::ReadOnly ? 1 : 0));
    }
}

QString RefusalWords(Refusal how)
{
    switch (how) {
    case Refusal::ReadOnly:
        return QStringLiteral("is read-only");
    case Refusal::DiskFull:
        return QStringLiteral("is full");
    // None has no words and falls through to the empty string.
    case Refusal::None:
        break;
    }
    return {};
}

}  // namespace songdeck::test
