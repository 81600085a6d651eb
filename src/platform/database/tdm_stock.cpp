#include "platform/database/tdm_stock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "platform/database/stock_changes.h"
#include "platform/database/tdm.h"

namespace kalvex {
namespace {

bool setError(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

bool failed(QString* error, const QSqlQuery& q) { return setError(error, q.lastError().text()); }

QVariant value(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double)); }
QVariant value(const std::optional<std::int32_t>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Int));
}

std::optional<double> optionalDouble(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    return v.isNull() || !ok ? std::nullopt : std::optional<double>(d);
}

std::optional<std::int32_t> optionalInt(const QVariant& v) {
    bool ok = false;
    const int i = v.toInt(&ok);
    return v.isNull() || !ok ? std::nullopt : std::optional<std::int32_t>(i);
}

StockItem rowFrom(const QSqlQuery& q) {
    StockItem r;
    r.id = q.value(0).toLongLong();
    r.Num = q.value(1).toInt();
    r.X = optionalDouble(q.value(2));
    r.Y = optionalDouble(q.value(3));
    r.Q = optionalInt(q.value(4));
    r.QM = optionalInt(q.value(5));
    r.N = q.value(6).toString().toStdString();
    return r;
}

// Runs `work` inside a transaction: committed when it succeeds, rolled back
// (and the first error kept) when it or the commit fails.
template <class Work>
bool inTransaction(TDM& tdm, QString* error, Work work) {
    if (!tdm.isOpen()) return setError(error, QStringLiteral("database is not open"));
    QSqlDatabase db = tdm.database();
    // The engine's write transaction: SQLite takes its write lock at once, so
    // two workstations wait for each other instead of failing half-way.
    if (!tdm.beginWrite(error)) return false;
    if (!work(db)) {
        tdm.rollback();
        return false;
    }
    return tdm.commit(error);
}

bool updateRow(QSqlDatabase& db, StockItem row, QString* error) {
    StockBeforePost(row);
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("UPDATE rxMat SET Num = ?, X = ?, Y = ?, Q = ?, QM = ?, N = ? WHERE rowid = ?")))
        return failed(error, q);
    q.addBindValue(row.Num);
    q.addBindValue(value(row.X));
    q.addBindValue(value(row.Y));
    q.addBindValue(value(row.Q));
    q.addBindValue(value(row.QM));
    q.addBindValue(QString::fromStdString(row.N));
    q.addBindValue(qint64(row.id));
    if (!q.exec()) return failed(error, q);
    if (q.numRowsAffected() != 1) return setError(error, QStringLiteral("stock row %1 is gone").arg(row.id));
    return true;
}

bool deleteRow(QSqlDatabase& db, std::int64_t id, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("DELETE FROM rxMat WHERE rowid = ?"))) return failed(error, q);
    q.addBindValue(qint64(id));
    return q.exec() ? true : failed(error, q);
}

}  // namespace

std::optional<std::vector<StockItem>> ReadStock(TDM& tdm, std::optional<std::int32_t> num, QString* error) {
    if (!tdm.isOpen()) {
        setError(error, QStringLiteral("database is not open"));
        return std::nullopt;
    }
    QSqlQuery q(tdm.database());
    q.setForwardOnly(true);
    const bool prepared =
        num ? q.prepare(QStringLiteral("SELECT rowid, Num, X, Y, Q, QM, N FROM rxMat WHERE Num = ? ORDER BY rowid"))
            : q.prepare(QStringLiteral("SELECT rowid, Num, X, Y, Q, QM, N FROM rxMat ORDER BY rowid"));
    if (num) q.addBindValue(*num);
    if (!prepared || !q.exec()) {
        failed(error, q);
        return std::nullopt;
    }
    std::vector<StockItem> rows;
    while (q.next()) rows.push_back(rowFrom(q));
    if (q.lastError().isValid()) {
        failed(error, q);
        return std::nullopt;
    }
    return rows;
}

std::optional<StockItem> ReadStockRow(TDM& tdm, std::int64_t id, QString* error) {
    if (!tdm.isOpen()) {
        setError(error, QStringLiteral("database is not open"));
        return std::nullopt;
    }
    QSqlQuery q(tdm.database());
    const bool prepared = q.prepare(QStringLiteral("SELECT rowid, Num, X, Y, Q, QM, N FROM rxMat WHERE rowid = ?"));
    q.addBindValue(qint64(id));
    if (!prepared || !q.exec()) {
        failed(error, q);
        return std::nullopt;
    }
    if (!q.next()) {
        setError(error, QStringLiteral("no stock row %1").arg(id));
        return std::nullopt;
    }
    return rowFrom(q);
}

std::optional<std::vector<std::int64_t>> AddStockRows(TDM& tdm, const std::vector<StockItem>& rows, QString* error) {
    StockResult result = addStockRows(tdm, rows);
    if (!result.ok()) {
        setError(error, result.message);
        return std::nullopt;
    }
    return result.ids;
}

std::optional<std::int64_t> AddStockRow(TDM& tdm, const StockItem& row, QString* error) {
    const auto ids = AddStockRows(tdm, {row}, error);
    if (!ids) return std::nullopt;
    return ids->front();
}

bool SaveStockRow(TDM& tdm, const StockItem& row, QString* error) {
    return inTransaction(tdm, error, [&](QSqlDatabase& db) { return updateRow(db, row, error); });
}

bool DeleteStockRows(TDM& tdm, const std::vector<std::int64_t>& ids, QString* error) {
    return inTransaction(tdm, error, [&](QSqlDatabase& db) {
        for (std::int64_t id : ids)
            if (!deleteRow(db, id, error)) return false;
        return true;
    });
}

bool DeleteStockRowWithNote(TDM& tdm, const QString& note, QString* error) {
    if (error) error->clear();
    bool found = false;
    const bool ok = inTransaction(tdm, error, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("SELECT rowid FROM rxMat WHERE N = ? ORDER BY rowid LIMIT 1")))
            return failed(error, q);
        q.addBindValue(note);
        if (!q.exec()) return failed(error, q);
        if (!q.next()) return true;
        found = true;
        return deleteRow(db, q.value(0).toLongLong(), error);
    });
    return ok && found;
}

bool StoreStockTransfer(TDM& tdm, const StockTransfer& transfer, QString* error) {
    const StockResult result = storeStockTransfer(tdm, transfer);
    return result.ok() || setError(error, result.message);
}

}  // namespace kalvex
