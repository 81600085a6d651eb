#pragma once
// The job state files "Kalvex3.dat" (job tables) and "Kalvex3.dac" (shape
// store) in the program's folder: written at close, read at first show.

#include <optional>
#include <string>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/common/shape_record.h"
#include "core/common/status.h"
#include "core/job/catalogue.h"
#include "core/job/tables.h"

namespace kalvex {

inline constexpr const char* kJobStateTablesFile = "Kalvex3.dat";
inline constexpr const char* kJobStateShapesFile = "Kalvex3.dac";

// SaveJobState: both files replaced together (replaceFiles). False with
// `error` filled when the job is beyond what the next start can read (checked
// first) or a file could not be written; the old files then stay.
bool SaveJobState(const std::string& programFolder, const JobTables& tables, const ShapeStore& shapes,
                  int decimals, std::string* error = nullptr);

struct JobStateLoadResult {
    StatusMessage tablesStatus;               // empty when "Kalvex3.dat" was read
    StatusMessage shapesStatus;               // empty when "Kalvex3.dac" was read
    std::string problem;                      // what made "Kalvex3.dat" count as damaged, when known
    bool shapesDamaged = false;               // "Kalvex3.dac" is there but could not be read
    std::optional<int> lastMaterial;          // picker position of the last row restored
    std::size_t sheetsLoaded = 0, detailsLoaded = 0;
};

// LoadJobState: appends the stored rows whose material is a picker entry and
// replaces the shape store with the stored outlines. The caller puts
// `lastMaterial`, when set, into the option `LastMaterial` and shows the
// messages (the second after the first); the default rotation is then
// InitialDefaultRotation of the restored details.
JobStateLoadResult LoadJobState(const std::string& programFolder, JobTables& tables, ShapeStore& shapes,
                                const Catalogue& catalogue, const Options& options,
                                const MessageTable& table = messages());

}  // namespace kalvex
