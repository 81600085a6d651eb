#pragma once
// The extended calculation level: the search of level 2 first, then, per
// material, a search over item sequences laid out by the guillotine packer;
// a material takes the packer's layout only when it uses less sheet area
// (or leaves less detail area unplaced) than level 2's. It is anytime: a
// stop keeps the best layout found so far.

#include <cstdint>
#include <string>

#include "core/engine/search.h"
#include "core/engine/store.h"

namespace kalvex {

inline constexpr int kExtendedLevel = 3;

// The level's name in the window, by language index (1 Russian, 2 English,
// 3 Polish).
std::string ExtendedLevelText(int language);

namespace extended {

struct Budget {
    // Sequences tried per material after the constructive start; a fixed
    // number, so a seed gives one result when nothing stops the search.
    int iterations = 100000;
};

// Sheets of one stock row that carry the same details, kind for kind, are
// cut alike: each later one becomes a repeat of the first, counted in its
// Copies, with no positions of its own, as the standard levels leave them.
// Applied to a material whose layout the extended search wrote.
void GroupRepeats(LayoutStore& store, int slot, int material);

// Runs level 2 and then the extended search on slot `slot`.
SearchOutcome RunExtendedSearch(LayoutStore& store, int slot, const SearchSettings& settings, SearchControl& control,
                                const Budget& budget = {});

}  // namespace extended
}  // namespace kalvex
