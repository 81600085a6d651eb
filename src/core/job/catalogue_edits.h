#pragma once
// What edits of the catalogue do to the job's rows.

#include <optional>
#include <string>
#include <vector>

#include "core/app/messages.h"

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

// The widest kerf a catalogue takes, in millimetres (the unit of every
// stored length, whatever the shown unit): saw blades cut 2-6 mm and
// water jets less, so anything wider is a typing error. A kerf beyond it
// would leave every detail of the material unplaced without a word.
inline constexpr double kMaxKerf = 20.0;

// A kerf typed into the catalogue: required, 0 to kMaxKerf.
bool KerfAcceptable(const std::optional<double>& kw);
// "Input Data Error: Kerf Width 0 - 20", with the error icon.
StatusMessage KerfRefusedMessage(const MessageTable& table = messages());

// Whether `name` would give the catalogue a second material of that name:
// letter case and surrounding blanks do not count. `names` are the
// catalogue's materials (Num, name); the material being edited (`editedNum`,
// 0 when adding) may keep its own name in another letter case.
struct NamedMaterial {
    std::int32_t Num = 0;
    std::string Mat;
};
bool MaterialNameTaken(const std::vector<NamedMaterial>& names, const std::string& name, std::int32_t editedNum);
// "The catalogue already holds a material of this name: <name>".
inline constexpr int kMsgMaterialNameTaken = 417;

// A tape renamed: the whole-detail tape and every side tape of that name
// take the new one. Rows with the name "-" (no tape) never change.
void RenameTapeInRows(DetailTable& details, const std::string& oldName, const std::string& newName);

}  // namespace kalvex
