#pragma once
// What edits of the catalogue do to the job's rows.

#include <string>

#include "core/app/options.h"
#include "core/job/tables.h"

namespace kalvex {

// A material renamed (or its kerf changed) in the catalogue: every sheet row
// of material `num` takes the new name and the material's kerf `kw`, or the
// option SawWidth when that rounds to non-zero; every detail row the name.
void ApplyMaterialEdit(JobTables& tables, std::int32_t num, const std::string& name, double kw,
                       const Options& options);

// A material deleted from the catalogue: its sheet and detail rows go; the
// rows left are renumbered. Returns the number of rows removed.
std::size_t RemoveMaterialRows(JobTables& tables, std::int32_t num);

// A tape renamed: the whole-detail tape and every side tape of that name
// take the new one. Rows with the name "-" (no tape) never change.
void RenameTapeInRows(DetailTable& details, const std::string& oldName, const std::string& newName);

}  // namespace kalvex
