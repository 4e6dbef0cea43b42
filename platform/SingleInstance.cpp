#include "platform/SingleInstance.h"
#include "platform/RegularFile.h"

#include <QLockFile>
#include <QStandardPaths>

namespace songdeck::platform {

SingleInstance::SingleInstance() : SingleInstance(DefaultLockPath()) {}

SingleInstance::SingleInstance(const QString& lockPath) : lock_(std::make_unique<QLockFile>(lockPath))
{
    lock_->setStaleLockTime(0);  // held for the whole run: only a dead owner makes it stale
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::DefaultLockPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/Songdeck.lock");
}

bool SingleInstance::TryLock()
{
    if (lock_->isLocked())
        return true;
    // QLockFile reads what stands at its name to tell a live owner from a dead one, and would wait
    // for good on a named pipe there. Something that is no file there tells of no other instance.
    if (!WhyNotAFileAt(lock_->fileName()).isEmpty())
        return true;
    if (lock_->tryLock(0))
        return true;
    return lock_->error() != QLockFile::LockFailedError;
}

}  // namespace songdeck::platform
