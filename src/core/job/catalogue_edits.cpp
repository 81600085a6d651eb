/*
 * Carries catalogue changes into the job's sheet and detail tables and checks what is typed into
 * the catalogue. Rows are matched to a material by catalogue number Num. Removal goes through
 * eraseMaterial, which also clears the marks, keeps the current row in range and renumbers what is
 * left. The name, tape and kerf helpers stand alone.
 */
#include "core/job/catalogue_edits.h"

#include <algorithm>

#include <cmath>

#include "core/common/rounding.h"
#include "core/common/text.h"

namespace kalvex {
namespace {

// Returns how many rows went. When nothing matches, the marks, the current row and the numbering
// are left untouched.
template <class Row>
std::size_t eraseMaterial(JobTable<Row>& table, std::int32_t num) {
    const std::size_t before = table.rows.size();
    std::erase_if(table.rows, [num](const Row& r) { return r.Num == num; });
    const std::size_t removed = before - table.rows.size();
    if (removed > 0) {
        // Marks are positions; after a removal they no longer name the same rows.
        table.marked.clear();
        // The current row is clamped to the last remaining row: 7 with 5 rows left becomes 4. With
        // no rows left it is −1.
        table.current = table.rows.empty() ? -1 : std::min<int>(table.current, int(table.rows.size()) - 1);
        // A table whose current row was −1 points at its first row once rows remain.
        if (table.current < 0 && !table.rows.empty()) table.current = 0;
        RenumberRows(table);
    }
    return removed;
}

}  // namespace

void ApplyMaterialEdit(JobTables& tables, std::int32_t num, const std::string& name, double kw,
                       const Options& options) {
    // SawWidth is rounded to 3 decimals, so 0.0004 counts as zero and the material's own kerf is
    // used.
    const bool sawWidthRules = roundTo(options.SawWidth, 3) != 0;
    for (SheetRow& r : tables.rxM.rows) {
        if (r.Num != num) continue;
        r.Name = name;
        r.KW = sawWidthRules ? double(options.SawWidth) : kw;
    }
    for (DetailRow& r : tables.rxD.rows)
        if (r.Num == num) r.Name = name;
}

std::size_t RemoveMaterialRows(JobTables& tables, std::int32_t num) {
    return eraseMaterial(tables.rxM, num) + eraseMaterial(tables.rxD, num);
}

bool MaterialNameTaken(const std::vector<NamedMaterial>& names, const std::string& name, std::int32_t editedNum) {
    // Names are compared trimmed and lower-cased, so " OAK " clashes with "oak". Only the edited
    // material's own entry is skipped.
    const std::string wanted = lowerCaseText(trimText(name));
    return std::any_of(names.begin(), names.end(), [&](const NamedMaterial& m) {
        return m.Num != editedNum && lowerCaseText(trimText(m.Mat)) == wanted;
    });
}

void RenameTapeInRows(DetailTable& details, const std::string& oldName, const std::string& newName) {
    // "-" means no tape and is never renamed into or out of; renaming to the same name is a no-op.
    if (oldName == "-" || oldName == newName) return;
    for (DetailRow& r : details.rows)
        for (std::string* field : {&r.NameE, &r.NameEL, &r.NameET, &r.NameER, &r.NameEB})
            if (*field == oldName) *field = newName;
}

bool KerfAcceptable(const std::optional<double>& kw) {
    // NaN, infinities and an empty value are refused; both bounds are inclusive, so 0 and 20 pass.
    return kw && std::isfinite(*kw) && *kw >= 0 && *kw <= kMaxKerf;
}

StatusMessage KerfRefusedMessage(const MessageTable& table) {
    // int(kMaxKerf) prints 20.0 as "20".
    return {table.text(79) + ": " + table.text(237) + " 0 - " + std::to_string(int(kMaxKerf)), IconError, 10};
}

}  // namespace kalvex
