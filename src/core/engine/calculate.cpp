/*
 * Runs a job on the calling thread: preparation with a seeded generator, then the search, then
 * completion, which makes NextSlot the shown slot, copies the job's shapes in and mirrors
 * bottom-up positions before cut lines are derived for that shown slot.
 */
#include "core/engine/calculate.h"

#include <sstream>


#include "core/engine/cut_lines.h"
#include "core/engine/random.h"

namespace kalvex {

void CompleteCalculation(LayoutStore& store, bool placeBottomUp, const ShapeStore& jobShapes) {
    store.ShownSlot = store.NextSlot;
    store.Shapes(store.ShownSlot) = jobShapes;
    if (placeBottomUp) MirrorBottomUp(store, store.ShownSlot);
    // NextSlot stops at kLastSlot, so from then on each calculation refills that same slot.
    if (store.NextSlot < LayoutStore::kLastSlot) ++store.NextSlot;
}

void FinishCalculation(LayoutStore& store, bool placeBottomUp, const ShapeStore& jobShapes) {
    CompleteCalculation(store, placeBottomUp, jobShapes);
    DeriveCutLines(store, store.ShownSlot, placeBottomUp);
}

CalculationResult CalculateJob(JobTables& tables, const Catalogue& catalogue, const Options& options,
                               LayoutStore& store, std::uint32_t seed, const std::atomic<bool>* stop,
                               const ShapeStore& jobShapes) {
    CalculationResult result;
    LcgRandom random(seed);
    result.prepared = PrepareJob(tables, catalogue, options, store, random);
    // On failure no search runs and result.slot stays -1.
    if (!result.prepared.ok) return result;
    SearchControl control;
    control.stop = stop;
    control.random = &random;
    result.outcome = RunSearch(store, result.prepared.slot, result.prepared.settings, control);
    FinishCalculation(store, options.PlaceBottomUp != 0, jobShapes);
    result.slot = store.ShownSlot;
    return result;
}

}  // namespace kalvex
