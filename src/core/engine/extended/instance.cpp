/*
 * Builds the extended level's view of one material: unplaced details become items, unused sheets
 * become bins, and BadLeftover judges the strips that a placement would leave.
 */
#include "core/engine/extended/instance.h"

#include "core/common/rounding.h"

namespace kalvex::extended {

// With minRest 10, a strip of 12 is fine and a strip of 5 is bad. A strip below minRest is still
// fine when roundTo(leftover, 3) gives 0.
bool BadLeftover(float leftover, float minRest) { return !(leftover >= minRest) && roundTo(leftover, 3) != 0; }

Instance MakeInstance(const LayoutStore& store, int slot, int m, float minRest, int firstCut) {
    Instance in;
    in.material = m;
    in.minRest = minRest;
    in.firstCut = firstCut;
    const std::size_t mi = static_cast<std::size_t>(m);
    // A material with no kerf entry is cut with a kerf of 0.
    in.kerf = mi < store.MaterialKerf.size() ? store.MaterialKerf[mi] : 0.0f;
    const LayoutStore::Slot& s = store.slot(slot);
    for (const Detail& d : s.Details[mi]) {
        if (d.Placed) continue;
        in.items.push_back(Item{d.X, d.Y, d.Area, d.Rotation, d.Id});
        in.hasJoint = in.hasJoint || d.Rotation == 2;
        in.itemArea += d.Area;
    }
    const std::vector<List>& sheets = s.Sheets[mi];
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const List& sheet = sheets[i];
        if (sheet.Used) continue;
        // The usable size of the sheet at rest, whatever a search left.
        const float UX = sheet.Turned ? sheet.UY : sheet.UX;
        const float UY = sheet.Turned ? sheet.UX : sheet.UY;
        const bool rest = IsStockRest(sheet);
        in.bins.push_back(Bin{UX, UY, sheet.Area, static_cast<std::int32_t>(i), rest});
        in.hasRests = in.hasRests || rest;
    }
    return in;
}

}  // namespace kalvex::extended
