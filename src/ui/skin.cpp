#include "ui/skin.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace kalvex {

QString skinPathFor(const QString& registrySkinName, const QString& programFolder) {
    if (!registrySkinName.isEmpty()) return registrySkinName;
    return QDir(programFolder).filePath("Skins/vista.qss");
}

bool loadSkin(const QString& path) {
    QFile file(path);
    // A style sheet is a few kilobytes; anything far larger is not one.
    constexpr qint64 kMaxSkinSize = 4 * 1024 * 1024;
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > kMaxSkinSize) {
        qApp->setStyleSheet(QString());
        return false;
    }
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}

}  // namespace kalvex
