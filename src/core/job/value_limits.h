#pragma once
// Sizes and trims that files can carry and the engine can lay out: finite,
// and no longer than kMaxLength. Readers, writers and the job preparation
// refuse anything else and name the row.

#include <optional>
#include <string>

#include "core/job/tables.h"

namespace kalvex {

// Ten kilometres in millimetres: far beyond any sheet, well within a float.
inline constexpr double kMaxLength = 1e7;

// Finite and within -kMaxLength .. kMaxLength.
bool lengthInRange(double v);

// The first size or trim out of range, as "sheet row 3: X is inf" (rows
// counted from 1 in table order); nothing when every value is in range.
// `asFloat`: the values as they would be stored in a file (narrowed to float).
std::optional<std::string> firstValueOutOfRange(const JobTables& tables, bool asFloat);

// "<what>: <field> is <value>", the wording of the check above.
std::string valueOutOfRangeText(const std::string& what, const char* field, double value);

// A size or trim as it is typed into a cell: the readers' wording without
// the record ("X is 1e+09 (sizes and trims must ...)") when a file could not
// carry it, nothing when it can (an empty cell can).
std::optional<std::string> typedLengthProblem(const char* field, std::optional<double> value);

}  // namespace kalvex
