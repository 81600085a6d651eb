#pragma once
// Cut lines: the straight cuts of every sheet, derived anew from the
// positions of its details and marked rests.

#include <vector>

#include "core/engine/records.h"
#include "core/engine/store.h"

namespace kalvex {

// Derives `Cuts` and `CutLength` of every sheet of every calculated material
// of `slot` (the window passes ShownSlot). `placeBottomUp` is the option
// PlaceBottomUp: positions are then bottom-up ones.
// Leaves a slot that a calculation is filling alone.
void DeriveCutLines(LayoutStore& store, int slot, bool placeBottomUp);

// One sheet: `sheetIndex` is its index within the material, `details` the
// material's details, `rests` the slot's rests.
// The cut length of sheet `sheet` of material `material` in `slot`, derived
// from its details whether or not the cut lines were ever derived (a
// layout opened from a file holds none); a repeat is cut like its
// original. 0 for a sheet without details or a slot the worker owns.
float SheetCutLength(const LayoutStore& store, int slot, int material, int sheet, bool placeBottomUp);

void DeriveSheetCutLines(List& sheet, int sheetIndex, const std::vector<Detail>& details,
                         const std::vector<RestM>& rests, float kerf, bool placeBottomUp);

}  // namespace kalvex
