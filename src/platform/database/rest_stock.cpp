#include "platform/database/rest_stock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kalvex {

namespace {

bool failed(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

bool finish(QSqlDatabase& db, bool ok, QString* error) {
    if (ok && db.commit()) return true;
    if (ok) failed(error, db.lastError().text());
    db.rollback();
    return false;
}

}  // namespace

std::optional<std::vector<std::string>> StockNotes(TDM& tdm, QString* error) {
    if (!tdm.isOpen()) return failed(error, QStringLiteral("database is not open")), std::nullopt;
    QSqlQuery q(tdm.database());
    if (!q.exec(QStringLiteral("SELECT N FROM rxMat ORDER BY rowid"))) {
        failed(error, q.lastError().text());
        return std::nullopt;
    }
    std::vector<std::string> notes;
    while (q.next()) notes.push_back(q.value(0).toString().toStdString());
    return notes;
}

bool StoreRestsInStock(TDM& tdm, const std::vector<RestStockRow>& rows, QString* error) {
    if (!tdm.isOpen()) return failed(error, QStringLiteral("database is not open"));
    QSqlDatabase db = tdm.database();
    if (!db.transaction()) return failed(error, db.lastError().text());
    bool ok = true;
    for (const RestStockRow& r : rows) {
        StockRow row;
        row.Num = r.Num;
        row.X = r.X;
        row.Y = r.Y;
        row.Q = r.Q;
        row.QM = r.QM;
        row.N = QString::fromStdString(r.N);
        if (!tdm.addStock(row, error)) {
            ok = false;
            break;
        }
    }
    return finish(db, ok, error);
}

bool DeleteStockRowsNamed(TDM& tdm, const std::vector<std::string>& names, QString* error) {
    if (!tdm.isOpen()) return failed(error, QStringLiteral("database is not open"));
    QSqlDatabase db = tdm.database();
    if (!db.transaction()) return failed(error, db.lastError().text());
    bool ok = true;
    QSqlQuery q(db);
    for (const std::string& name : names) {
        q.prepare(QStringLiteral("DELETE FROM rxMat WHERE rowid = (SELECT rowid FROM rxMat WHERE N = ? ORDER BY rowid LIMIT 1)"));
        q.addBindValue(QString::fromStdString(name));
        if (!q.exec()) {
            ok = failed(error, q.lastError().text());
            break;
        }
    }
    return finish(db, ok, error);
}

}  // namespace kalvex
