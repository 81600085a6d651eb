#pragma once
// The guard that keeps a second copy of the program from starting: a lock
// file in the user's runtime (or temporary) folder, held for the whole run.
// A lock left behind by a process that no longer runs is taken over.

#include <QLockFile>
#include <QString>

#include <memory>

namespace kalvex {

class SingleInstance {
public:
    // `lockPath` defaults to "Kalvex3Net.lock" in the runtime folder.
    explicit SingleInstance(QString lockPath = defaultLockPath());

    // True when this process is the only running copy; the lock is then held
    // until the object is destroyed.
    bool acquire();

    static QString defaultLockPath();

    // An unreadable lock file older than this is taken over.
    static constexpr int kUnreadableLockSeconds = 10;

private:
    QString lockPath_;
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace kalvex
