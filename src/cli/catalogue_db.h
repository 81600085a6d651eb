#pragma once
// The materials catalogue read straight from the program's SQLite database,
// in picker order (the batch tool runs without the Qt layers).

#include <optional>
#include <string>

#include "core/job/catalogue.h"

namespace kalvex::cli {

// How long a read waits for another program's write lock.
inline constexpr int kBusyTimeoutMs = 5000;

// Nothing, with `error` set, when the file is missing or holds no catalogue.
std::optional<Catalogue> readCatalogue(const std::string& dbPath, std::string& error);

}  // namespace kalvex::cli
