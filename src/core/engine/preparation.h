#pragma once
// Job preparation: checks the two job tables, renumbers their rows and turns
// them into the records of the store's next slot.

#include <cstdint>

#include "core/app/options.h"
#include "core/common/status.h"
#include "core/engine/random.h"
#include "core/engine/search.h"
#include "core/engine/store.h"
#include "core/job/catalogue.h"
#include "core/job/tables.h"

namespace kalvex {

enum class PreparationFailure {
    None,
    SheetTable,   // focus goes to the sheet grid GM
    DetailTable,  // focus goes to the detail grid GD
    Materials,    // no material has both sheets and details, or a kerf is out of range
    Unexpected,   // ended silently (no message)
};

struct PreparedJob {
    bool ok = false;
    PreparationFailure failure = PreparationFailure::None;
    // The message for the status panel: the failure, or the running
    // message when the calculation may start.
    StatusMessage status;
    // Why the job was refused, in words (never empty when ok is false; the
    // window shows `status`, the batch tool this).
    std::string reason;
    int slot = 0;              // the slot filled (NextSlot)
    int progressMaximum = 0;   // total sheet instances
    int detailMaximum = 0;     // detail instances of the calculated materials
    SearchSettings settings;   // what the search needs from the job and the options
};

// The table check of one table: deletes rows whose X and Y are both blank or
// both 0, and fails on the first other row that is not X > 0, Y > 0 with a
// known material and Q >= 0. Returns the failure message (empty when passed).
StatusMessage CheckSheetTable(SheetTable& rxM, const Catalogue& catalogue);
StatusMessage CheckDetailTable(DetailTable& rxD, const Catalogue& catalogue);

// Detail and sheet instances one calculation may make, from the memory an
// instance takes (its record and the search's view of it); never more than a
// layout file holds. Checked before any record is made.
std::int64_t MaxJobInstances();

// The whole preparation. `random` is the calculation's generator, already
// seeded; it draws the joint-rotation bit here and the orders later.
// `options` gives Gap, SawWidth, MinRest, CalcLevel and InitialCuts.
PreparedJob PrepareJob(JobTables& tables, const Catalogue& catalogue, const Options& options, LayoutStore& store,
                       RandomSource& random);

// Message row: "Parts left unplaced: ", followed by their number.
inline constexpr int kMsgUnplacedCount = 435;

// The closing message of a calculation: "Расчет завершен. ..." or, when it
// was stopped, "Расчет прерван. ...", followed by the elapsed time ("0:00"
// when empty); information icon, 20 seconds. Details left unplaced are
// counted after it, with the warning icon, so that a finished calculation
// is never mistaken for a complete layout.
StatusMessage CompletionMessage(bool stopped, const std::string& elapsed, std::int64_t unplaced = 0);

}  // namespace kalvex
