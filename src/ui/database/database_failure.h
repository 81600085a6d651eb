#pragma once
// A failed database step as the window shows it: in the user's language,
// while the database's own words (often the driver's English) go to the log.

#include <QString>

#include "core/common/status.h"
#include "platform/database/stock_changes.h"

namespace kalvex {

// Writes `detail` to the log (standard error) once per call.
void LogDatabaseFailure(const QString& detail);

// "An error has occurred while connecting to database" for the status line;
// `detail` is logged.
StatusMessage DatabaseFailureStatus(const QString& detail);

// A stock change that was not stored: its message, with its detail logged.
StatusMessage StockFailureStatus(const StockResult& result);

}  // namespace kalvex
