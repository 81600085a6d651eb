#include "core/job/layout_commands.h"

#include <algorithm>

namespace kalvex {

void RemoveUsedSheets(SheetTable& rxM, const std::vector<SheetUse>& uses) {
    std::vector<bool> removed(rxM.rows.size(), false);
    for (const SheetUse& use : uses) {
        if (use.copies <= 0) continue;
        for (std::size_t i = 0; i < rxM.rows.size(); ++i) {
            SheetRow& row = rxM.rows[i];
            if (removed[i] || row.NC != use.rowNumber) continue;
            // More copies than the row holds (it was edited since) empties it
            // rather than leaving a negative quantity.
            if (row.Q <= use.copies) removed[i] = true;
            else row.Q -= use.copies;
            break;
        }
    }
    std::size_t i = 0;
    std::erase_if(rxM.rows, [&](const SheetRow&) { return removed[i++]; });
    rxM.marked.clear();
    rxM.current = rxM.rows.empty() ? -1 : 0;
    RenumberRows(rxM);
}

}  // namespace kalvex
