#include "platform/single_instance.h"

#include <QDir>
#include <QStandardPaths>

namespace kalvex {

SingleInstance::SingleInstance(QString lockPath) : lock_(std::make_unique<QLockFile>(lockPath)) {
    // A live owner keeps the lock however long it runs; only a dead owner
    // (checked by its process id) makes the lock stale.
    lock_->setStaleLockTime(0);
}

bool SingleInstance::acquire() { return lock_->isLocked() || lock_->tryLock(0); }

QString SingleInstance::defaultLockPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return QDir(folder).filePath("Kalvex3Net.lock");
}

}  // namespace kalvex
