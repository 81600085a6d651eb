/*
 * Reads rows of the stock table rxMat into StockItem values through Qt SQL, checking each stored
 * length and count so that a value of the wrong kind marks its field damaged instead of reading as
 * zero. ReadStock and ReadStockRow run their private query once and, when it fails and
 * TDM::reconnectIfLost reports a restored connection, run it a second time. AddStockRows hands the
 * rows to addStockRows and turns its StockResult into ids or an error text. StockRowFrom relies on
 * the column order rowid, Num, X, Y, Q, QM, N that both SELECT statements use.
 */
#include "platform/database/tdm_stock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

#include "platform/database/stock_changes.h"
#include "platform/database/tdm.h"

namespace kalvex {
namespace {

// Fills the optional error text and always returns false, so a caller can fail in one statement.
bool setError(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// The text is the driver's message for the query's last error, as sqlErrorText formats it.
bool failed(QString* error, const QSqlQuery& q) { return setError(error, sqlErrorText(q.lastError())); }

// A stored value that is no value of its kind leaves the field empty and
// marks it damaged: a Q of 5000000000 must not pass for 0 or for a cut-off
// number.
std::optional<double> storedLength(StockItem& row, int field, const QVariant& v) {
    // SQL NULL is an absent value, not a damaged one: the field stays empty and unmarked.
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) {
        MarkStockDamaged(row, field);
        return std::nullopt;
    }
    return StoredStockLength(row, field, d);
}

std::optional<std::int32_t> storedInteger(StockItem& row, int field, const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    qlonglong n = 0;
    // Reals are checked here; the bound of 9.2e18 keeps the cast to qlonglong, whose limit is
    // about 9.22e18, defined.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        // A whole number stored as a real is taken; 2.5 or 1e30 is not.
        const double d = v.toDouble();
        ok = std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18;
        n = ok ? qlonglong(d) : 0;
    } else {
        // Text is trimmed first, so a count stored as " 12 " reads as 12; other kinds use
        // QVariant's own conversion.
        n = v.typeId() == QMetaType::QString ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
    }
    if (!ok) {
        MarkStockDamaged(row, field);
        return std::nullopt;
    }
    // StoredStockInteger receives the full 64-bit value, so a count beyond the field's range
    // reaches it uncut.
    return StoredStockInteger(row, field, n);
}

}  // namespace

StockItem StockRowFrom(const QSqlQuery& q) {
    StockItem r;
    r.id = q.value(0).toLongLong();
    r.Num = q.value(1).toInt();
    r.X = storedLength(r, STF_X, q.value(2));
    r.Y = storedLength(r, STF_Y, q.value(3));
    r.Q = storedInteger(r, STF_Q, q.value(4));
    r.QM = storedInteger(r, STF_QM, q.value(5));
    r.N = q.value(6).toString().toStdString();
    return r;
}

namespace {

std::optional<std::vector<StockItem>> readStock(TDM& tdm, std::optional<std::int32_t> num, QString* error) {
    if (!tdm.isOpen()) {
        setError(error, QStringLiteral("database is not open"));
        return std::nullopt;
    }
    QSqlQuery q(tdm.database());
    // The rows are read once in order, so the query need not be able to step back.
    q.setForwardOnly(true);
    const bool prepared =
        num ? q.prepare(QStringLiteral("SELECT rowid, Num, X, Y, Q, QM, N FROM rxMat WHERE Num = ? ORDER BY rowid"))
            : q.prepare(QStringLiteral("SELECT rowid, Num, X, Y, Q, QM, N FROM rxMat ORDER BY rowid"));
    // Only the filtered statement has a placeholder, so the bind value is added for it alone.
    if (num) q.addBindValue(*num);
    if (!prepared || !q.exec()) {
        failed(error, q);
        return std::nullopt;
    }
    std::vector<StockItem> rows;
    while (q.next()) rows.push_back(StockRowFrom(q));
    // next() returns false both at the end and on an error, so the error is checked after the
    // loop; a failed read yields no partial list.
    if (q.lastError().isValid()) {
        failed(error, q);
        return std::nullopt;
    }
    return rows;
}

std::optional<StockItem> readStockRow(TDM& tdm, std::int64_t id, QString* error) {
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
    // An id with no row is an error, not an empty result.
    if (!q.next()) {
        setError(error, QStringLiteral("no stock row %1").arg(id));
        return std::nullopt;
    }
    return StockRowFrom(q);
}

}  // namespace

// A read that failed because the server connection was lost is repeated
// once on the connection made again.
std::optional<std::vector<StockItem>> ReadStock(TDM& tdm, std::optional<std::int32_t> num, QString* error) {
    auto rows = readStock(tdm, num, error);
    // reconnectIfLost is asked only after a failure; when it returns false the first result and
    // its error text stand.
    if (!rows && tdm.reconnectIfLost()) rows = readStock(tdm, num, error);
    return rows;
}

std::optional<StockItem> ReadStockRow(TDM& tdm, std::int64_t id, QString* error) {
    auto row = readStockRow(tdm, id, error);
    if (!row && tdm.reconnectIfLost()) row = readStockRow(tdm, id, error);
    return row;
}

// The rows and their order go to addStockRows unchanged; on refusal the whole text from fullText
// becomes the error.
std::optional<std::vector<std::int64_t>> AddStockRows(TDM& tdm, const std::vector<StockItem>& rows, QString* error) {
    StockResult result = addStockRows(tdm, rows);
    if (!result.ok()) {
        setError(error, result.fullText());
        return std::nullopt;
    }
    return result.ids;
}

}  // namespace kalvex
