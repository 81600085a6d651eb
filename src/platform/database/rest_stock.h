#pragma once
// The stock side of marked rests: the notes that rest names must avoid,
// storing the marked rests as stock rows, and taking stored rests out of
// the stock again by name.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/editing/saved_rests.h"
#include "platform/database/stock_changes.h"
#include "platform/database/tdm.h"

namespace kalvex {

// The field N of every stock row, in table order.
std::optional<std::vector<std::string>> StockNotes(TDM& tdm, QString* error = nullptr);

// Appends one stock row per rest (X, Y, Q, QM, Num, N) as one transaction:
// either every row is stored or none is. The new rows' ids in order (`ids`).
StockResult StoreRestsInStock(TDM& tdm, const std::vector<RestStockRow>& rows);

// The stock rows that storing the saved rests created, as they are now
// (nullopt for a row deleted since), in the rows' order. A saved row without
// a stock id is looked up as before, by the first stock row with its name.
std::optional<std::vector<std::optional<StockItem>>> ReadStoredRests(TDM& tdm, const std::vector<SavedRestRow>& rows,
                                                                     QString* error = nullptr);

// Deletes the stock rows as they were read (`seen`), as one transaction: a
// row whose pieces changed meanwhile undoes the whole deletion.
StockResult DeleteStoredRests(TDM& tdm, const std::vector<StockItem>& seen);

// Deletes the first stock row whose N equals `name`, for every name, as one
// transaction. A name no stock row holds deletes nothing.
bool DeleteStockRowsNamed(TDM& tdm, const std::vector<std::string>& names, QString* error = nullptr);

}  // namespace kalvex
