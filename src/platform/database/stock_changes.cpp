#include "platform/database/stock_changes.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <climits>
#include <set>

#include "core/app/messages.h"
#include "platform/database/tdm.h"
#include "platform/database/tdm_stock.h"

namespace kalvex {
namespace {

constexpr int kMsgDatabaseError = 322;  // "Ошибка соединения с базой данных"
constexpr int kMsgStockChanged = 338;   // "... осталось штук: "
// A take that empties a row deletes it, as a deletion does: afterwards the
// database holds no trace of which of the two happened, so the text names both.
constexpr int kMsgRowTakenOrDeleted = 436;
constexpr int kMsgMaterialDeleted = 340;
constexpr int kMsgStockDamaged = 424;
constexpr int kMsgReconnected = 439;

// Tries of one change when the engine reports a busy or serialisation error.
constexpr int kAttempts = 3;

// Stands for an empty Q in comparisons: a stored Q is never this small.
constexpr qint64 kNoQ = INT_MIN;
const QString kQOrNone = QStringLiteral("COALESCE(Q, -2147483648)");

QString text(int row) { return QString::fromStdString(Text(row)); }

StockResult failure(const QString& error) {
    StockResult r;
    r.outcome = StockOutcome::Failed;
    r.message = text(kMsgDatabaseError);
    r.detail = error;
    return r;
}

StockResult conflict(std::int64_t rowId, int left) {
    StockResult r;
    r.outcome = StockOutcome::Conflict;
    r.rowId = rowId;
    r.left = left;
    r.message = text(kMsgStockChanged) + QString::number(left);
    return r;
}

StockResult rowGone(std::int64_t rowId) {
    StockResult r;
    r.outcome = StockOutcome::RowGone;
    r.rowId = rowId;
    r.message = text(kMsgRowTakenOrDeleted);
    return r;
}

StockResult damagedRow(std::int64_t rowId) {
    StockResult r;
    r.outcome = StockOutcome::Conflict;
    r.rowId = rowId;
    r.message = text(kMsgStockDamaged);
    return r;
}

StockResult materialGone(std::int32_t num) {
    StockResult r;
    r.outcome = StockOutcome::MaterialGone;
    r.num = num;
    r.message = text(kMsgMaterialDeleted);
    return r;
}

StockResult done() {
    StockResult r;
    r.outcome = StockOutcome::Done;
    return r;
}

// One try of a change: its result, and whether a failure may pass on another try.
struct Attempt {
    StockResult result;
    bool transient = false;
};

Attempt queryFailed(const QSqlQuery& q) {
    return {failure(sqlErrorText(q.lastError())), transientSqlError(q.lastError())};
}

QVariant value(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double)); }
QVariant value(const std::optional<std::int32_t>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Int));
}

// Runs `work` (returning an Attempt) in one write transaction: committed
// when it is done, rolled back otherwise, tried again after a transient
// failure.
template <class Work>
StockResult writeStock(TDM& tdm, Work work) {
    // A server connection found broken before anything was sent: made again
    // when the server is back, and the change goes ahead on it.
    if (!tdm.isOpen() && !tdm.reconnectIfLost()) {
        StockResult r = failure(QStringLiteral("database is not open"));
        r.connectionLost = true;
        return r;
    }
    tdm.takeRestored();  // a restoration no earlier failure reported is no news now
    StockResult last = failure(QStringLiteral("not tried"));
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) QThread::msleep(25 * attempt);
        QString error;
        bool busy = false;
        if (!tdm.beginWrite(&error, &busy)) {
            last = failure(error);
            if (busy) continue;
            break;
        }
        Attempt a = work();
        if (!a.result.ok()) {
            tdm.rollback();
            last = std::move(a.result);
            if (a.transient) continue;
            break;
        }
        if (tdm.commit(&error, &busy)) return std::move(a.result);
        last = failure(error);
        if (!busy) break;
    }
    if (last.outcome != StockOutcome::Failed) return last;
    // The server went away. Back already (a restart): the connection is made
    // again, but the change is not repeated behind the user's back, since a
    // lost commit may have been stored. Still away: the connection dialog.
    const bool restored = tdm.takeRestored();
    if (!restored && tdm.connectionAlive()) return last;
    if (restored || tdm.reconnectIfLost()) {
        last.message = text(kMsgReconnected);
        last.reconnected = true;
    } else {
        last.connectionLost = true;
    }
    return last;
}

// After a conditional statement changed nothing: why. Conflict with what the
// row holds, or RowGone / MaterialGone when it is no longer there.
Attempt whyNot(TDM& tdm, std::int64_t rowId, std::optional<std::int32_t> num) {
    QSqlQuery q(tdm.database());
    q.prepare(QStringLiteral("SELECT rowid, Num, X, Y, Q, QM, N FROM rxMat WHERE rowid = ?"));
    q.addBindValue(qint64(rowId));
    if (!q.exec()) return queryFailed(q);
    if (q.next()) {
        const StockItem row = StockRowFrom(q);
        if (row.isDamaged(STF_Q)) return {damagedRow(rowId), false};
        return {conflict(rowId, row.Q.value_or(0)), false};
    }
    if (num) {
        QString error;
        const std::optional<bool> held = tdm.lockMaterial(*num, &error);
        if (!held) return {failure(error), false};
        if (!*held) return {materialGone(*num), false};
    }
    return {rowGone(rowId), false};
}

// Deletes a row that has no pieces left.
bool deleteIfEmpty(QSqlQuery& q, std::int64_t rowId) {
    q.prepare(QStringLiteral("DELETE FROM rxMat WHERE rowid = ? AND Q <= 0"));
    q.addBindValue(qint64(rowId));
    return q.exec();
}

// What a take leaves in QM: within the new Q (the batch tool's take), or
// the new Q itself (the stock page's transfer).
enum class QmAfterTake { KeepWithinQ, NewQ };

// The one way pieces leave a stock row: a decrement that holds only while
// the row has them (both sides of SET see the row as it was, on both
// engines), and a row left empty is deleted. `taken` gets the row as stored.
Attempt takePieces(TDM& tdm, const StockTaking& t, QmAfterTake qm, StockItem* taken) {
    QSqlQuery q(tdm.database());
    const QString qmValue = qm == QmAfterTake::NewQ
                                ? QStringLiteral("Q - ?")
                                : QStringLiteral("CASE WHEN QM > Q - ? THEN Q - ? WHEN QM < 0 THEN 0 ELSE QM END");
    q.prepare(QStringLiteral("UPDATE rxMat SET Q = Q - ?, QM = ") + qmValue +
              QStringLiteral(" WHERE rowid = ? AND Q >= ? AND Q <= 2147483647 RETURNING rowid, Num, X, Y, Q, QM, N"));
    q.addBindValue(t.pieces);
    q.addBindValue(t.pieces);
    if (qm == QmAfterTake::KeepWithinQ) q.addBindValue(t.pieces);
    q.addBindValue(qint64(t.id));
    q.addBindValue(t.pieces);
    if (!q.exec()) return queryFailed(q);
    if (!q.next()) {
        if (q.lastError().isValid()) return queryFailed(q);
        q.finish();
        return whyNot(tdm, t.id, t.Num ? std::optional<std::int32_t>(t.Num) : std::nullopt);
    }
    const StockItem row = StockRowFrom(q);
    q.finish();
    if (row.Q.value_or(0) <= 0 && !deleteIfEmpty(q, t.id)) return queryFailed(q);
    if (taken) *taken = row;
    return {done(), false};
}

}  // namespace

StockResult takeFromStock(TDM& tdm, std::int64_t rowId, int pieces) {
    if (pieces <= 0) return failure(QStringLiteral("nothing to take"));
    return writeStock(tdm, [&]() -> Attempt {
        StockItem row;
        Attempt a = takePieces(tdm, {rowId, 0, pieces}, QmAfterTake::KeepWithinQ, &row);
        if (a.result.ok()) {
            a.result.left = row.Q.value_or(0);
            a.result.row = row;
        }
        return a;
    });
}

StockResult storeStockTransfer(TDM& tdm, const StockTransfer& transfer) {
    std::vector<StockTaking> taken = transfer.taken;
    // One order for every workstation: two transfers never wait for each other in a circle.
    std::sort(taken.begin(), taken.end(), [](const StockTaking& a, const StockTaking& b) { return a.id < b.id; });
    return writeStock(tdm, [&]() -> Attempt {
        for (const StockTaking& t : taken) {
            if (t.pieces <= 0) continue;
            Attempt a = takePieces(tdm, t, QmAfterTake::NewQ, nullptr);
            if (!a.result.ok()) return a;
        }
        QSqlQuery q(tdm.database());
        for (std::int64_t id : transfer.deleted)
            if (!deleteIfEmpty(q, id)) return queryFailed(q);
        return {done(), false};
    });
}

StockResult addStockRows(TDM& tdm, const std::vector<StockItem>& rows) {
    return writeStock(tdm, [&]() -> Attempt {
        std::set<std::int32_t> checked;
        for (const StockItem& r : rows) {
            if (!checked.insert(r.Num).second) continue;
            QString error;
            const std::optional<bool> held = tdm.lockMaterial(r.Num, &error);
            if (!held) return {failure(error), false};
            if (!*held) return {materialGone(r.Num), false};
        }
        StockResult result = done();
        QSqlQuery q(tdm.database());
        for (StockItem row : rows) {
            StockBeforePost(row);
            // RETURNING: a server's driver reports no last insert id.
            q.prepare(QStringLiteral("INSERT INTO rxMat (Num, X, Y, Q, QM, N) VALUES (?, ?, ?, ?, ?, ?) RETURNING rowid"));
            q.addBindValue(row.Num);
            q.addBindValue(value(row.X));
            q.addBindValue(value(row.Y));
            q.addBindValue(value(row.Q));
            q.addBindValue(value(row.QM));
            q.addBindValue(QString::fromStdString(row.N));
            if (!q.exec() || !q.next()) return queryFailed(q);
            result.ids.push_back(q.value(0).toLongLong());
            q.finish();
        }
        return {result, false};
    });
}

StockResult saveStockEdit(TDM& tdm, const StockItem& seen, const StockItem& stored) {
    StockItem edited = stored;
    StockBeforePost(edited);
    QStringList fields;
    QVariantList values;
    if (edited.X != seen.X) fields << QStringLiteral("X = ?"), values << value(edited.X);
    if (edited.Y != seen.Y) fields << QStringLiteral("Y = ?"), values << value(edited.Y);
    if (edited.N != seen.N) fields << QStringLiteral("N = ?"), values << QString::fromStdString(edited.N);
    const bool qChanged = edited.Q != seen.Q;
    if (qChanged) {
        fields << QStringLiteral("Q = ?");
        values << value(edited.Q);
    }
    if (edited.QM != seen.QM || qChanged) {
        // Kept within the row's Q: the one stored here, or the one it has.
        if (!edited.QM) {
            fields << QStringLiteral("QM = ?");
            values << value(edited.QM);
        } else if (qChanged) {
            fields << QStringLiteral("QM = ?");
            values << value(edited.QM);
        } else {
            fields << QStringLiteral("QM = CASE WHEN Q IS NOT NULL AND ? > Q THEN Q WHEN ? < 0 THEN 0 ELSE ? END");
            values << *edited.QM << *edited.QM << *edited.QM;
        }
    }
    if (fields.isEmpty()) return done();
    QString sql = QStringLiteral("UPDATE rxMat SET ") + fields.join(QStringLiteral(", ")) +
                  QStringLiteral(" WHERE rowid = ?");
    values << qint64(seen.id);
    // A damaged Q holds no count of pieces to protect: typing over it mends it.
    if (qChanged && !seen.isDamaged(STF_Q)) {
        sql += QStringLiteral(" AND ") + kQOrNone + QStringLiteral(" = ?");
        values << (seen.Q ? qint64(*seen.Q) : kNoQ);
    }
    return writeStock(tdm, [&]() -> Attempt {
        QSqlQuery q(tdm.database());
        q.prepare(sql);
        for (const QVariant& v : values) q.addBindValue(v);
        if (!q.exec()) return queryFailed(q);
        if (q.numRowsAffected() < 1) return whyNot(tdm, seen.id, std::nullopt);
        return {done(), false};
    });
}

StockResult deleteStockRows(TDM& tdm, const std::vector<StockItem>& seen) {
    return writeStock(tdm, [&]() -> Attempt {
        QSqlQuery q(tdm.database());
        for (const StockItem& r : seen) {
            if (r.isDamaged(STF_Q)) {
                q.prepare(QStringLiteral("DELETE FROM rxMat WHERE rowid = ?"));
                q.addBindValue(qint64(r.id));
            } else {
                q.prepare(QStringLiteral("DELETE FROM rxMat WHERE rowid = ? AND ") + kQOrNone + QStringLiteral(" = ?"));
                q.addBindValue(qint64(r.id));
                q.addBindValue(r.Q ? qint64(*r.Q) : kNoQ);
            }
            if (!q.exec()) return queryFailed(q);
            if (q.numRowsAffected() > 0) continue;
            Attempt why = whyNot(tdm, r.id, std::nullopt);
            // Deleted meanwhile is what the user wanted anyway.
            if (why.result.outcome != StockOutcome::RowGone) return why;
        }
        return {done(), false};
    });
}

}  // namespace kalvex
