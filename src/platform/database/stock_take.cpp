/*
 * Takes pieces out of one stock row inside a write transaction and retries when the engine reports
 * a busy, locked or serialisation error. A single conditional UPDATE both decrements Q and clamps
 * QM, and RETURNING tells whether it matched. When it matched nothing, a SELECT on the same row
 * separates a deleted row from one holding too few pieces. The result is returned only after a
 * successful commit; otherwise the loop starts a new attempt.
 */
#include "platform/database/stock_take.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include "platform/database/tdm.h"

namespace kalvex {
namespace {

// SQLite: SQLITE_BUSY / SQLITE_LOCKED after the busy timeout; PostgreSQL:
// serialization failure, deadlock.
bool transient(const QSqlError& e) {
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6") || code == QLatin1String("40001") ||
           code == QLatin1String("40P01");
}

// A Failed result carries 0 pieces left and the database's text as its message.
StockTakeResult failed(const QString& text) {
    return {TakeOutcome::Failed, 0, text};
}

}  // namespace

StockTakeResult takeFromStock(TDM& tdm, qint64 rowId, int pieces) {
    if (!tdm.isOpen()) return failed(QStringLiteral("database is not open"));
    if (pieces <= 0) return failed(QStringLiteral("nothing to take"));
    QString error;
    // Up to eight attempts, each after a longer pause of 25 ms times the attempt number: 25, 50, …
    // 175 ms, 700 ms in all.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (attempt > 0) QThread::msleep(25 * attempt);
        bool retry = false;
        // Keeps the error text for the final failure and rolls back, so the next attempt begins
        // with no transaction open.
        const auto stop = [&](const QSqlQuery& q) {
            retry = transient(q.lastError());
            error = q.lastError().text();
            tdm.rollback();
        };
        // A failed beginWrite goes straight to the next attempt.
        if (!tdm.beginWrite(&error)) continue;
        StockTakeResult result;
        {
            QSqlQuery q(tdm.database());
            // Both sides of SET see the row as it was, on both engines.
            q.prepare(QStringLiteral("UPDATE rxMat SET Q = Q - ?, QM = CASE WHEN QM > Q - ? THEN Q - ? ELSE QM END "
                                     "WHERE rowid = ? AND Q >= ? RETURNING Q"));
            // The bindings follow the placeholders: three for the SET, then the rowid, then the
            // amount in Q >= ?. For example, Q 5, QM 4 and 3 pieces store Q 2 and QM 2.
            for (const QVariant& v : {QVariant(pieces), QVariant(pieces), QVariant(pieces), QVariant(rowId), QVariant(pieces)})
                q.addBindValue(v);
            if (!q.exec()) {
                stop(q);
                if (retry) continue;
                return failed(error);
            }
            // No returned row means nothing was written: the row is either gone or holds fewer
            // pieces than asked.
            if (q.next()) {
                result = {TakeOutcome::Taken, q.value(0).toInt(), QString()};
            } else {
                // Releases the UPDATE's result before the same query object runs the SELECT.
                q.finish();
                q.prepare(QStringLiteral("SELECT Q FROM rxMat WHERE rowid = ?"));
                q.addBindValue(rowId);
                if (!q.exec()) {
                    stop(q);
                    if (retry) continue;
                    return failed(error);
                }
                if (!q.next()) {
                    result = {TakeOutcome::Gone, 0, QStringLiteral("The stock row has been deleted meanwhile")};
                } else {
                    const int left = q.value(0).toInt();
                    result = {TakeOutcome::Conflict, left, QStringLiteral("The stock changed, %1 pieces are left").arg(left)};
                }
            }
        }
        // Conflict and Gone also commit. A failed commit goes to the next attempt, whatever kind
        // of error it was.
        if (tdm.commit(&error)) return result;
    }
    return failed(error);
}

}  // namespace kalvex
