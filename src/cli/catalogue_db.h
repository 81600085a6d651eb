#pragma once
// The materials catalogue read straight from the program's SQLite database
// (without the Qt layers), or from a shop server named by
// "postgresql://user@host:port/dbname" through the data module, in picker order.

#include <optional>
#include <string>
#include <vector>

#include "core/job/catalogue.h"
#include "core/stock/stock.h"

namespace kalvex {
class TDM;
}

namespace kalvex::cli {

// How long a read waits for another program's write lock.
inline constexpr int kBusyTimeoutMs = 5000;

// Nothing, with `error` set, when the file or server is missing or holds no catalogue.
std::optional<Catalogue> readCatalogue(const std::string& dbPath, std::string& error);

// The edge tape names of the catalogue (table rxT), in name order.
std::optional<std::vector<std::string>> readEdgeTapes(const std::string& dbPath, std::string& error);

// Whether `dbPath` names a database server ("postgresql://...").
bool isServerText(const std::string& dbPath);

// The stock rows of material `num` in the order the database keeps them.
std::optional<std::vector<StockItem>> readStockRows(const std::string& dbPath, std::int32_t num, std::string& error);

#if KALVEX_CLI_SERVER
// Opens the program's database through the data module: a file, which must
// exist already (the batch tool never creates one), or a server, whose
// password comes from ~/.pgpass (PGPASSFILE) or PGPASSWORD.
bool openDataModule(TDM& tdm, const std::string& dbPath, std::string& error);
#endif

}  // namespace kalvex::cli
