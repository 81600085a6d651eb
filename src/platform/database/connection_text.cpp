/*
 * Keeps the whole database text in the settings, syncing right after each write.
 */
#include "platform/database/connection_text.h"

namespace kalvex {

void writeDatabaseText(QSettings& key, const QString& text) {
    key.setValue(QLatin1String(kDbTextKey), text.trimmed());
    key.sync();
}

QString readDatabaseText(QSettings& key, const QString& dbPath) {
    const QString cut = dbPath.trimmed();
    const QString full = key.value(QLatin1String(kDbTextKey)).toString();
    // Example: cut "C:/db" with a stored "C:/db/shop.db" returns the stored text; an empty cut
    // returns empty.
    if (cut.isEmpty() || !full.startsWith(cut)) return cut;
    return full;
}

}  // namespace kalvex
