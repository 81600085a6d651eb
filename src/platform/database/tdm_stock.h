#pragma once
// Reading the stock table `rxMat`, and the two changes that callers want as
// plain success or an error text (stored rests, tests). The changes
// themselves are the conditional ones of stock_changes.h, one transaction
// each. Rows are the core's StockItem; `id` is the row identifier the
// database gives.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/stock/stock.h"

class QSqlQuery;

namespace kalvex {

class TDM;

// The row at the query's position, its columns being rowid, Num, X, Y, Q,
// QM, N. A stored value that is no value of its field's kind (a Q beyond the
// 32-bit range, a text) leaves the field empty and marked damaged.
StockItem StockRowFrom(const QSqlQuery& q);

// Stock rows of one material, or of the whole table (the filter lifted), in
// table order.
std::optional<std::vector<StockItem>> ReadStock(TDM& tdm, std::optional<std::int32_t> num, QString* error = nullptr);
std::optional<StockItem> ReadStockRow(TDM& tdm, std::int64_t id, QString* error = nullptr);

// Appends rows (QM rule applied) in one transaction; their new ids in order.
// Refused when a row's material is no longer in the catalogue.
std::optional<std::vector<std::int64_t>> AddStockRows(TDM& tdm, const std::vector<StockItem>& rows,
                                                      QString* error = nullptr);

}  // namespace kalvex
