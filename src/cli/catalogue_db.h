#pragma once
// The materials catalogue read straight from the program's SQLite database,
// in picker order (the batch tool runs without the Qt layers).

#include <optional>
#include <string>
#include <vector>

#include "core/job/catalogue.h"
#include "core/stock/stock.h"

namespace kalvex::cli {

// Nothing, with `error` set, when the file is missing or holds no catalogue.
std::optional<Catalogue> readCatalogue(const std::string& dbPath, std::string& error);

// The stock rows of material `num` in the order the database keeps them.
std::optional<std::vector<StockItem>> readStockRows(const std::string& dbPath, std::int32_t num, std::string& error);

}  // namespace kalvex::cli
