#pragma once
// How many records a job or layout file may hold. One limit per format,
// shared by its writer (checked before anything is written) and its reader,
// so that whatever is saved reads back. The limits follow from the memory the
// records take once read, not from a count picked by hand.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/common/shape_record.h"
#include "core/engine/records.h"
#include "core/job/tables.h"

namespace kalvex {

// Memory the records of one file may take once they are read.
inline constexpr std::uint64_t kRecordMemoryBudget = 1ull << 30;

constexpr std::uint64_t recordLimitFor(std::size_t bytesPerRecord) { return kRecordMemoryBudget / bytesPerRecord; }

// Rows of a ".spc", "Kalvex3.dat", ".tc3" or ".kvx2": each becomes a table row.
inline constexpr std::uint64_t kMaxJobRows = recordLimitFor(sizeof(DetailRow));
// Outline records of a ".spca" or "Kalvex3.dac".
inline constexpr std::uint64_t kMaxShapeRecords = recordLimitFor(sizeof(ShapeRecord));
// Records of a ".sl3": each becomes a layout record.
inline constexpr std::uint64_t kMaxLayoutRecords = recordLimitFor(sizeof(Detail));

static_assert(kMaxJobRows >= 1000000, "a job of a million detail rows must save and read back");

// "<what> holds N records; at most M can be saved", for a refused save.
std::string tooManyRecordsText(const std::string& what, std::uint64_t count, std::uint64_t limit);

}  // namespace kalvex
