#pragma once
// The placed details and used sheets of a layout, as the job tables' commands need them.

#include <cstdint>
#include <vector>

#include "core/engine/store.h"

namespace kalvex {

// The row number NC of every detail instance placed on a sheet, over the
// computed materials of `slot`, in material and array order.
std::vector<std::int32_t> PlacedDetailRowNumbers(const LayoutStore& store, int slot);

struct UsedSheet {
    std::int32_t rowNumber = 0;  // NC of the sheet row it came from
    std::int32_t copies = 0;     // identical sheets cut with its layout
};

// Detail instances of `slot` on no sheet, over every material: what the
// strip of unplaced details shows.
std::int64_t UnplacedDetailCount(const LayoutStore& store, int slot);

// Every sheet of the computed materials of `slot` that is in use and holds
// at least one detail.
std::vector<UsedSheet> UsedSheets(const LayoutStore& store, int slot);

}  // namespace kalvex
