/*
 * Checks sizes and trims against kMaxLength and words the complaint the same way for files, tables
 * and typed cells. Values can be judged as they are or as they would look after narrowing to
 * float.
 */
#include "core/job/value_limits.h"

#include <cmath>
#include <cstdio>

namespace kalvex {

// NaN and both infinities fail isfinite; -kMaxLength and kMaxLength themselves pass.
bool lengthInRange(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxLength; }

namespace {

std::string fieldOutOfRangeText(const char* field, double value) {
    char number[64];
    // %g prints 1e9 as "1e+09", while the limit is printed as the whole number 10000000.
    std::snprintf(number, sizeof number, "%g", value);
    return std::string(field) + " is " + number + " (sizes and trims must be finite and at most " +
           std::to_string(static_cast<long long>(kMaxLength)) + ")";
}

// Narrowing can move a value onto the limit: 10000000.4 becomes 10000000 as a float and then
// passes.
double stored(double v, bool asFloat) { return asFloat ? double(static_cast<float>(v)) : v; }

}  // namespace

std::string valueOutOfRangeText(const std::string& what, const char* field, double value) {
    return what + ": " + fieldOutOfRangeText(field, value);
}

std::optional<std::string> typedLengthProblem(const char* field, std::optional<double> value) {
    // As the files will hold it: narrowed to a float.
    if (!value || lengthInRange(stored(*value, true))) return std::nullopt;
    // The message shows the value as typed, not its float form.
    return fieldOutOfRangeText(field, *value);
}

std::optional<std::string> firstValueOutOfRange(const JobTables& tables, bool asFloat) {
    // Rows are numbered from 1 in the message. An empty X or Y counts as 0 and passes. Detail rows
    // are checked only for X and Y, and the value named is the stored form.
    for (std::size_t i = 0; i < tables.rxM.rows.size(); ++i) {
        const SheetRow& r = tables.rxM.rows[i];
        const std::pair<const char*, double> fields[] = {{"X", r.X.value_or(0)}, {"Y", r.Y.value_or(0)},
                                                         {"TL", r.TL}, {"TT", r.TT}, {"TR", r.TR}, {"TB", r.TB}};
        for (const auto& [name, v] : fields)
            if (!lengthInRange(stored(v, asFloat)))
                return valueOutOfRangeText("sheet row " + std::to_string(i + 1), name, stored(v, asFloat));
    }
    for (std::size_t i = 0; i < tables.rxD.rows.size(); ++i) {
        const DetailRow& r = tables.rxD.rows[i];
        const std::pair<const char*, double> fields[] = {{"X", r.X.value_or(0)}, {"Y", r.Y.value_or(0)}};
        for (const auto& [name, v] : fields)
            if (!lengthInRange(stored(v, asFloat)))
                return valueOutOfRangeText("detail row " + std::to_string(i + 1), name, stored(v, asFloat));
    }
    return std::nullopt;
}

}  // namespace kalvex
