#pragma once
// The single-instance rule: a lock file in the user's runtime folder, held for the life of the
// process. A lock left behind by a process that no longer runs is taken over.
#include <QString>
#include <memory>

class QLockFile;

namespace songdeck::platform {

class SingleInstance {
public:
    SingleInstance();                                  // the lock in the runtime folder
    explicit SingleInstance(const QString& lockPath);  // a lock elsewhere (tests)
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    static QString DefaultLockPath();

    // False only when another running process holds the lock. When the lock cannot be made at
    // all (no runtime folder, no permission, something that is no file at its name), the program
    // runs unguarded rather than not at all.
    bool TryLock();

private:
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace songdeck::platform
