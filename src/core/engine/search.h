#pragma once
// The search driver: for every calculated material, the sheets in order; for
// every sheet many layout attempts over reordered details, both orientations,
// both stacking variants and one or two first-cut directions; the best
// attempt is written into the store and repeated on identical sheets.

#include <atomic>
#include <cstdint>
#include <functional>

#include "core/engine/random.h"
#include "core/engine/store.h"

namespace kalvex {

inline constexpr int kWorkListSize = 5000;

struct SearchSettings {
    std::int32_t CalcLevel = 0;    // 0, 1, 2: 7, 50 or 150 passes per orientation
    std::int32_t InitialCuts = 0;  // 0 any, 1 first cuts along X, 2 along Y
    float MinRest = 0;             // minimal rest
    std::int32_t DetailKinds = 0;  // rows of the detail table at the start
};

struct SearchControl {
    const std::atomic<bool>* stop = nullptr;     // termination request
    RandomSource* random = nullptr;              // required
    std::function<void(int progress)> progress;  // may be empty; called on the calculating thread
    // May be empty; after every sheet, with the detail instances placed so
    // far. Spare sheets close in a burst at the end, so a gauge of sheets
    // lags behind the work; one of details does not.
    std::function<void(int placed)> placedProgress;
    // 1: everything on the calling thread; otherwise the random orders are
    // drawn ahead on a second thread when the machine has one. The layout
    // is the same either way.
    int threads = 0;
};

struct SearchOutcome {
    bool terminated = false;    // ended at a termination check
    int progress = 0;           // sheets dealt with
    int placed = 0;             // detail instances placed on them
    std::int64_t attempts = 0;  // layout attempts run
};

// Passes per orientation for a calculation level (7, 50, 150).
int PassesForLevel(int calcLevel);

// Runs the search on slot `slot` of the store (prepared by PrepareJob).
SearchOutcome RunSearch(LayoutStore& store, int slot, const SearchSettings& settings, SearchControl& control);

// The bottom-up option: mirrors every placed detail of every calculated
// material within its sheet's usable height.
void MirrorBottomUp(LayoutStore& store, int slot);

}  // namespace kalvex
