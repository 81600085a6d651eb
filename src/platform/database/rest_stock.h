#pragma once
// The stock side of marked rests: the notes that rest names must avoid,
// storing the marked rests as stock rows, and taking stored rests out of
// the stock again by name.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/editing/saved_rests.h"
#include "platform/database/tdm.h"

namespace kalvex {

// The field N of every stock row, in table order.
std::optional<std::vector<std::string>> StockNotes(TDM& tdm, QString* error = nullptr);

// Appends one stock row per rest (X, Y, Q, QM, Num, N) as one transaction:
// either every row is stored or none is.
bool StoreRestsInStock(TDM& tdm, const std::vector<RestStockRow>& rows, QString* error = nullptr);

// Deletes the first stock row whose N equals `name`, for every name, as one
// transaction. A name no stock row holds deletes nothing.
bool DeleteStockRowsNamed(TDM& tdm, const std::vector<std::string>& names, QString* error = nullptr);

}  // namespace kalvex
