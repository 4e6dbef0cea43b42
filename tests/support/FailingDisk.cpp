#include "support/FailingDisk.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>
#include <atomic>
#include <cerrno>

namespace songdeck::test {
namespace {

std::atomic<FailingDisk::Fault> fault{FailingDisk::Fault::None};
sqlite3_vfs* real = nullptr;  // the system's own file layer
sqlite3_vfs failing;
int living = 0;  // the FailingDisk objects that live

// A file of the failing layer: the real layer's file follows it in the same block.
struct File {
    sqlite3_file base;
    sqlite3_file* inner;
};

sqlite3_file* inner(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f)->inner;
}
bool full()
{
    return fault.load() == FailingDisk::Fault::Full;
}

int fileClose(sqlite3_file* f)
{
    return inner(f)->pMethods->xClose(inner(f));
}
int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return inner(f)->pMethods->xRead(inner(f), buffer, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (full())
        return SQLITE_FULL;  // what the real layer makes of ENOSPC
    return inner(f)->pMethods->xWrite(inner(f), buffer, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return inner(f)->pMethods->xTruncate(inner(f), size);
}
int fileSync(sqlite3_file* f, int flags)
{
    return inner(f)->pMethods->xSync(inner(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return inner(f)->pMethods->xFileSize(inner(f), size);
}
int fileLock(sqlite3_file* f, int level)
{
    return inner(f)->pMethods->xLock(inner(f), level);
}
int fileUnlock(sqlite3_file* f, int level)
{
    return inner(f)->pMethods->xUnlock(inner(f), level);
}
int fileReserved(sqlite3_file* f, int* out)
{
    return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg)
{
    return inner(f)->pMethods->xFileControl(inner(f), op, arg);
}
int fileSector(sqlite3_file* f)
{
    return inner(f)->pMethods->xSectorSize(inner(f));
}
int fileTraits(sqlite3_file* f)
{
    return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
}
int fileShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    if (!full())
        return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out);
    // The real layer makes the file first and then grows it by writing its last byte: on a full
    // disk the file is there and the write fails.
    const int rc = inner(f)->pMethods->xShmMap(inner(f), page, size, 0, out);
    if (rc != SQLITE_OK || *out != nullptr || !extend)
        return rc;
    errno = ENOSPC;
    return SQLITE_IOERR_SHMSIZE;
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f)
{
    inner(f)->pMethods->xShmBarrier(inner(f));
}
int fileShmUnmap(sqlite3_file* f, int deleteFile)
{
    return inner(f)->pMethods->xShmUnmap(inner(f), deleteFile);
}

const sqlite3_io_methods methods = {
    2,  // no memory-mapped reads: every read goes through fileRead
    fileClose,  fileRead,    fileWrite,      fileTruncate, fileSync,   fileSize,
    fileLock,   fileUnlock,  fileReserved,   fileControl,  fileSector, fileTraits,
    fileShmMap, fileShmLock, fileShmBarrier, fileShmUnmap, nullptr,    nullptr,
};

int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    File* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
    int localOut = 0;
    if (!outFlags)
        outFlags = &localOut;
    if (fault.load() == FailingDisk::Fault::ReadOnly && (flags & SQLITE_OPEN_MAIN_DB)
        && (flags & SQLITE_OPEN_READWRITE)) {
        // As the real layer does when the file cannot be opened for writing: read-only instead.
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    const int rc = real->xOpen(real, name, file->inner, flags, outFlags);
    if (rc == SQLITE_OK)
        file->base.pMethods = &methods;
    else if (file->inner->pMethods)
        file->inner->pMethods->xClose(file->inner);
    return rc;
}

int lastError(sqlite3_vfs*, int size, char* text)
{
    return full() ? ENOSPC : real->xGetLastError(real, size, text);
}

void registerOnce()
{
    if (real)
        return;
    real = sqlite3_vfs_find(nullptr);
    failing = *real;
    failing.zName = "songdeck-failing-disk";
    failing.szOsFile = int(sizeof(File)) + real->szOsFile;
    failing.pNext = nullptr;
    failing.xOpen = open;
    failing.xGetLastError = lastError;
    sqlite3_vfs_register(&failing, 0);
}

// A connection to a file opened for reading only refuses every write statement with
// SQLITE_READONLY; query-only mode does the same for the connections open already.
void setQueryOnly(bool on)
{
    for (const QString& name : QSqlDatabase::connectionNames()) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen() && db.driverName() == QLatin1String("QSQLITE"))
            QSqlQuery(db).exec(QStringLiteral("PRAGMA query_only = %1").arg(on ? 1 : 0));
    }
}

}  // namespace

FailingDisk::FailingDisk()
{
    registerOnce();
    if (living++ > 0)
        return;
    fault = Fault::None;
    sqlite3_vfs_register(&failing, 1);
}

FailingDisk::~FailingDisk()
{
    if (--living > 0)
        return;
    Set(Fault::None);
    sqlite3_vfs_register(real, 1);
}

void FailingDisk::Set(Fault f)
{
    if ((f == Fault::ReadOnly) != (fault.load() == Fault::ReadOnly))
        setQueryOnly(f == Fault::ReadOnly);
    fault = f;
}

QString FaultWords(FailingDisk::Fault f)
{
    switch (f) {
    case FailingDisk::Fault::Full:
        return QStringLiteral("the disk is full");
    case FailingDisk::Fault::ReadOnly:
        return QStringLiteral("read-only");
    case FailingDisk::Fault::None:
        break;
    }
    return {};
}

}  // namespace songdeck::test
