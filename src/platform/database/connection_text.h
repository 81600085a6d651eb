#pragma once
// The options file keeps only the first 50 characters of the database text
// (`DbPath`); a longer file path or server address is kept whole in the
// registry value "DbText" beside the other options.

#include <QSettings>
#include <QString>

namespace kalvex {

inline constexpr const char* kDbTextKey = "DbText";

void writeDatabaseText(QSettings& key, const QString& text);
// The full text when the registry's value begins with `dbPath` (the options
// file's possibly cut text); otherwise `dbPath`, so that an options file
// pointing somewhere else wins over a stale registry value.
QString readDatabaseText(QSettings& key, const QString& dbPath);

}  // namespace kalvex
