#pragma once
// The free rectangle around a point of a sheet, and the checks that decide
// whether a detail or a rest may take a place there.

#include <cstdint>

#include "core/engine/store.h"

namespace kalvex {

// (x0, y0, x1, y1) in sheet millimetres, trims included; all -1 for none.
struct FreeRect {
    float x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    bool none() const { return x0 == -1; }
    bool operator==(const FreeRect&) const = default;
};

// The free rectangle around the point (x, y) of sheet `sheetIndex` of
// material index `matIndex` (material number `num`) in `slot`, keeping the
// saw width `kerf` from every placed detail and marked rest of the sheet.
// A point on or within 2 mm of an edge line of an obstacle, along the whole
// sheet, gives none.
FreeRect FindFreeRect(const LayoutStore::Slot& slot, int sheetIndex, std::int32_t num, int matIndex, float kerf,
                      double y, double x);

// True when the rectangle (x, y, w, h) lies in the sheet's usable area and
// keeps `kerf` from every placed detail of the sheet (except `ignoreId`) and
// every marked rest of the sheet. FindFreeRect is a heuristic; this is the
// last word before anything is put on a sheet.
bool PlacementIsClear(const LayoutStore::Slot& slot, int matIndex, int sheetIndex, double x, double y, double w,
                      double h, float kerf, std::int32_t ignoreId = -1);

// The extent of a detail on its sheet: (X, Y), or (Y, X) when turned.
inline float ExtentX(const Detail& d, bool rotated) { return rotated ? d.Y : d.X; }
inline float ExtentY(const Detail& d, bool rotated) { return rotated ? d.X : d.Y; }

}  // namespace kalvex
