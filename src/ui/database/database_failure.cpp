/*
 * Turns a failed database step into an error status for the window, sending the database's own
 * detail text to the log through qWarning first.
 */
#include "ui/database/database_failure.h"

#include <QDebug>

#include "ui/ui_text.h"

namespace kalvex {

namespace {
constexpr int kMsgConnectError = 322;
}

void LogDatabaseFailure(const QString& detail) {
    // An empty detail writes nothing, so callers can pass the driver's text unchecked.
    if (!detail.isEmpty()) qWarning().noquote() << "database:" << detail;
}

StatusMessage DatabaseFailureStatus(const QString& detail) {
    LogDatabaseFailure(detail);
    return {uiText(kMsgConnectError).toStdString(), IconError, 20};
}

StatusMessage StockFailureStatus(const StockResult& result) {
    LogDatabaseFailure(result.detail);
    return {result.message.toStdString(), IconError, 20};
}

}  // namespace kalvex
