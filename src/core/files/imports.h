#pragma once
// Imports that append a job made elsewhere to the tables: the text
// specification ".tc3" and the previous generation's ".kvx2".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/common/status.h"
#include "core/files/record_limits.h"
#include "core/job/catalogue.h"
#include "core/job/rows.h"
#include "core/job/tables.h"

namespace kalvex {

// Rows are limited by kMaxJobRows (a converted job must save); the byte
// limit only keeps a file of blank lines from taking minutes.
inline constexpr std::uint64_t kMaxTextSpecBytes = 1ull << 30;
inline constexpr std::size_t kKvx2RecordSize = 156;
inline constexpr std::uint64_t kMaxKvx2Records = kMaxJobRows;

struct ImportResult {
    bool failed = false;    // the damaged-file message was given
    StatusMessage status;   // empty after a successful text import (it shows nothing)
    std::string problem;    // the line or record that failed and why, when known
    std::size_t sheetsAdded = 0, detailsAdded = 0;
};

// Appends the sheets and details of a ".tc3" file. A failing line ends the
// import; rows before it stay and the row being read keeps the fields stored
// before the error.
// New rows take the selected picker entries of `pickers`; every detail is
// posted (PostDetail), so `editState` follows the last one.
ImportResult ImportTextSpecification(const std::string& fileName, JobTables& tables, const Catalogue& catalogue,
                                     const Options& options, const PickerSelection& pickers,
                                     JobEditState& editState, const MessageTable& table = messages());

// Appends the rows of a ".kvx2" file; they take the selected pickers'
// materials. A failure keeps the rows added before it.
ImportResult ImportPreviousGeneration(const std::string& fileName, JobTables& tables, const Catalogue& catalogue,
                                      const Options& options, const PickerSelection& pickers,
                                      JobEditState& editState, const MessageTable& table = messages());

// Number conversions with the point as decimal separator; nothing when the
// whole text is not a number.
std::optional<double> parseDecimal(std::string_view text);
std::optional<std::int32_t> parseWholeNumber(std::string_view text);

// A float written in fixed notation with `decimals` places (halves away
// from zero) and read back; nothing for a value that has no such text.
std::optional<double> roundThroughText(float value, int decimals);

}  // namespace kalvex
