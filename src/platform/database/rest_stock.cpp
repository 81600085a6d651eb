/*
 * Links saved rests to the stock table rxMat through an open TDM. Storing and deleting seen rows
 * go through addStockRows and deleteStockRows, which manage their own transactions.
 * ReadStoredRests matches saved rows against one ReadStock result. StockNotes and
 * DeleteStockRowsNamed query rxMat directly, the latter in its own write that finish ends.
 */
#include "platform/database/rest_stock.h"

#include "platform/database/stock_changes.h"
#include "platform/database/tdm.h"
#include "platform/database/tdm_stock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kalvex {

namespace {

// Fills error when one is given and returns false.
bool failed(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// Ends a beginWrite transaction: commits on success, and a failed commit is also reported;
// otherwise rolls back.
bool finish(TDM& tdm, bool ok, QString* error) {
    if (ok) return tdm.commit(error);
    tdm.rollback();
    return false;
}

}  // namespace

std::optional<std::vector<std::string>> StockNotes(TDM& tdm, QString* error) {
    if (!tdm.isOpen()) return failed(error, QStringLiteral("database is not open")), std::nullopt;
    QSqlQuery q(tdm.database());
    if (!q.exec(QStringLiteral("SELECT N FROM rxMat ORDER BY rowid"))) {
        failed(error, sqlErrorText(q.lastError()));
        return std::nullopt;
    }
    std::vector<std::string> notes;
    while (q.next()) notes.push_back(q.value(0).toString().toStdString());
    return notes;
}

StockResult StoreRestsInStock(TDM& tdm, const std::vector<RestStockRow>& rows) {
    std::vector<StockItem> items;
    // The id stays 0: addStockRows inserts without it and reports the new ids.
    for (const RestStockRow& r : rows) items.push_back(StockItem{0, r.Num, r.X, r.Y, r.Q, r.QM, r.N});
    return addStockRows(tdm, items);
}

std::optional<std::vector<std::optional<StockItem>>> ReadStoredRests(TDM& tdm, const std::vector<SavedRestRow>& rows,
                                                                     QString* error) {
    // One read of the table: the stock is small, and a missing row is then
    // told from a failed read.
    const auto stock = ReadStock(tdm, std::nullopt, error);
    if (!stock) return std::nullopt;
    std::vector<std::optional<StockItem>> now;
    for (const SavedRestRow& r : rows) {
        std::optional<StockItem> found;
        for (const StockItem& item : *stock)
            if (r.StockId > 0 ? item.id == r.StockId : item.N == r.Note) {
                found = item;
                break;
            }
        now.push_back(std::move(found));
    }
    return now;
}

StockResult DeleteStoredRests(TDM& tdm, const std::vector<StockItem>& seen) {
    // Nothing to delete: Done without opening a write.
    if (seen.empty()) {
        StockResult nothing;
        nothing.outcome = StockOutcome::Done;
        return nothing;
    }
    return deleteStockRows(tdm, seen);
}

bool DeleteStockRowsNamed(TDM& tdm, const std::vector<std::string>& names, QString* error) {
    if (!tdm.isOpen()) return failed(error, QStringLiteral("database is not open"));
    if (!tdm.beginWrite(error)) return false;
    bool ok = true;
    QSqlQuery q(tdm.database());
    for (const std::string& name : names) {
        // Takes the lowest rowid with that name, so a name given twice deletes two such rows.
        q.prepare(QStringLiteral("DELETE FROM rxMat WHERE rowid = (SELECT rowid FROM rxMat WHERE N = ? ORDER BY rowid LIMIT 1)"));
        q.addBindValue(QString::fromStdString(name));
        if (!q.exec()) {
            // The first failure stops the loop, and finish then rolls back every earlier delete.
            ok = failed(error, sqlErrorText(q.lastError()));
            break;
        }
    }
    return finish(tdm, ok, error);
}

}  // namespace kalvex
