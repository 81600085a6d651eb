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

}  // namespace kalvex
