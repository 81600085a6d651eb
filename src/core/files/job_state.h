#pragma once
// The job state files "Kalvex3.dat" (job tables) and "Kalvex3.dac" (shape
// store) in the program's folder: written at close, read at first show.

#include <optional>
#include <string>
#include <vector>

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
    bool tablesDamaged = false;               // "Kalvex3.dat" holds records but could not be read whole
    bool shapesDamaged = false;               // "Kalvex3.dac" is there but could not be read
    std::optional<int> lastMaterial;          // picker position of the last row restored
    std::size_t sheetsLoaded = 0, detailsLoaded = 0;
    // Rows whose material the catalogue knows neither by number nor by name
    // (the file number of each, counted from 1).
    std::vector<std::uint64_t> rowsNotRestored;

    // Something stored was not restored: the file must not be written over
    // before a copy of it is kept.
    bool tablesIncomplete() const { return tablesDamaged || !rowsNotRestored.empty(); }
};

// LoadJobState: appends the stored rows and replaces the shape store with the
// stored outlines. A row's material is found by its number, as a
// specification's is (a name the code page cannot hold is stored with "?"),
// else by its name; a row found by neither is left out and listed.
// `expectedTablesBytes`: the size "Kalvex3.dat" had when it was written, when
// known; a shorter file was cut short and counts as damaged, though its whole
// records are still restored. The caller puts `lastMaterial`, when set, into
// the option `LastMaterial` and shows the messages (the second after the
// first); the default rotation is then InitialDefaultRotation of the
// restored details.
JobStateLoadResult LoadJobState(const std::string& programFolder, JobTables& tables, ShapeStore& shapes,
                                const Catalogue& catalogue, const Options& options,
                                const MessageTable& table = messages(),
                                std::optional<std::uint64_t> expectedTablesBytes = std::nullopt);

}  // namespace kalvex
