#include "platform/single_instance.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kalvex {

SingleInstance::SingleInstance(QString lockPath)
    : lockPath_(lockPath), lock_(std::make_unique<QLockFile>(lockPath)) {
    // A live owner keeps the lock however long it runs; only a dead owner
    // (checked by its process id) makes the lock stale.
    lock_->setStaleLockTime(0);
}

bool SingleInstance::acquire() {
    if (lock_->isLocked() || lock_->tryLock(0)) return true;
    // A lock file that names no owner (a start killed while writing it, a
    // damaged file) would otherwise keep the program from ever starting.
    // A fresh one may still be being written by a starting copy.
    qint64 pid = 0;
    QString host, app;
    if (lock_->error() == QLockFile::LockFailedError && !lock_->getLockInfo(&pid, &host, &app)) {
        const QFileInfo info(lockPath_);
        if (info.exists() && info.lastModified().secsTo(QDateTime::currentDateTime()) > kUnreadableLockSeconds) {
            lock_->removeStaleLockFile();
            return lock_->tryLock(0);
        }
    }
    return false;
}

QString SingleInstance::defaultLockPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return QDir(folder).filePath("Kalvex3Net.lock");
}

}  // namespace kalvex
