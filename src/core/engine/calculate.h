#pragma once
// The whole calculation in one call, on the calling thread: preparation, the
// search, the bottom-up mirroring and the cut lines. For the batch tool and
// tests; the window runs the same steps with CalculationRunner.

#include <cstdint>
#include <string>

#include "core/app/options.h"
#include "core/engine/preparation.h"
#include "core/engine/search.h"
#include "core/engine/store.h"
#include "core/job/catalogue.h"
#include "core/job/tables.h"

namespace kalvex {

struct CalculationResult {
    PreparedJob prepared;   // ok false: nothing was calculated, see its status
    SearchOutcome outcome;  // the search's counts
    int slot = -1;          // the slot now shown (ShownSlot), -1 when not calculated
};

// Prepares the job into the next slot with a generator seeded by `seed`,
// runs the search, makes the slot the shown one, mirrors a bottom-up layout
// and derives the cut lines. `stop` may be null.
CalculationResult CalculateJob(JobTables& tables, const Catalogue& catalogue, const Options& options,
                               LayoutStore& store, std::uint32_t seed, const std::atomic<bool>* stop = nullptr,
                               const ShapeStore& jobShapes = {});

// The window's completion steps on the store once the thread has been
// joined: the filled slot becomes the shown one and takes the job's shape
// records, bottom-up positions are mirrored, and the next slot advances
// (slot 100 is reused once reached).
void CompleteCalculation(LayoutStore& store, bool placeBottomUp, const ShapeStore& jobShapes = {});

// CompleteCalculation, then the cut lines of the slot now shown.
void FinishCalculation(LayoutStore& store, bool placeBottomUp, const ShapeStore& jobShapes);

}  // namespace kalvex
