/*
 * Reads the records of one store slot for the job tables: the NC of each placed detail instance,
 * how many detail instances are unplaced, and the sheets in use with their copy counts. The first
 * and last of these skip any material whose Computed flag is unset or missing.
 */
#include "core/engine/placed_details.h"

namespace kalvex {

std::vector<std::int32_t> PlacedDetailRowNumbers(const LayoutStore& store, int slot) {
    const LayoutStore::Slot& s = store.slot(slot);
    std::vector<std::int32_t> rows;
    for (std::size_t m = 0; m < s.Details.size(); ++m) {
        if (m >= s.Computed.size() || !s.Computed[m]) continue;
        for (const Detail& d : s.Details[m])
            if (d.Placed) rows.push_back(d.NC);
    }
    return rows;
}

std::int64_t UnplacedDetailCount(const LayoutStore& store, int slot) {
    std::int64_t count = 0;
    // There is no Computed check here, so details of materials left out of the calculation count
    // as unplaced.
    for (const auto& details : store.slot(slot).Details)
        for (const Detail& d : details)
            if (!d.Placed) ++count;
    return count;
}

std::vector<UsedSheet> UsedSheets(const LayoutStore& store, int slot) {
    const LayoutStore::Slot& s = store.slot(slot);
    std::vector<UsedSheet> used;
    for (std::size_t m = 0; m < s.Sheets.size(); ++m) {
        if (m >= s.Computed.size() || !s.Computed[m]) continue;
        for (const List& sheet : s.Sheets[m])
            if (sheet.Used && sheet.DetailCount > 0) used.push_back({sheet.NC, sheet.Copies});
    }
    return used;
}

}  // namespace kalvex
