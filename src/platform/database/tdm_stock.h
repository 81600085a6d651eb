#pragma once
// The stock table `rxMat` of the data module, for the stock page, the sheet
// table's stock commands and the stored rests. Every change that touches
// more than one row runs in one transaction: it is stored whole or, on a
// database error, not at all (the error text says why). Rows are the core's
// StockItem; `id` is the row identifier the database gives.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/stock/stock.h"

namespace kalvex {

class TDM;

// Stock rows of one material, or of the whole table (the filter lifted), in
// table order.
std::optional<std::vector<StockItem>> ReadStock(TDM& tdm, std::optional<std::int32_t> num, QString* error = nullptr);
std::optional<StockItem> ReadStockRow(TDM& tdm, std::int64_t id, QString* error = nullptr);

// Appends rows (QM rule applied) in one transaction; their new ids in order.
// Refused when a row's material is no longer in the catalogue.
std::optional<std::vector<std::int64_t>> AddStockRows(TDM& tdm, const std::vector<StockItem>& rows,
                                                      QString* error = nullptr);
// One row, as a stored rest or an edited grid row needs it.
std::optional<std::int64_t> AddStockRow(TDM& tdm, const StockItem& row, QString* error = nullptr);
// Stores a whole row as given (QM rule applied). False when the row is gone.
// A grid edit that another workstation may race goes through saveStockEdit.
bool SaveStockRow(TDM& tdm, const StockItem& row, QString* error = nullptr);
// Deletes rows in one transaction; ids no longer present are skipped.
bool DeleteStockRows(TDM& tdm, const std::vector<std::int64_t>& ids, QString* error = nullptr);
// Deletes the first row (in table order) whose N is `note`; false with an
// empty error when there is none.
bool DeleteStockRowWithNote(TDM& tdm, const QString& note, QString* error = nullptr);
// Stores what MoveStockToSheets decided, in one transaction (see
// storeStockTransfer: the pieces are taken by conditional decrements).
bool StoreStockTransfer(TDM& tdm, const StockTransfer& transfer, QString* error = nullptr);

}  // namespace kalvex
