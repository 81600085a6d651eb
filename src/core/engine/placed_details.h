#pragma once
// The placed detail instances of a layout, as the job tables' commands need them.

#include <cstdint>
#include <vector>

#include "core/engine/store.h"

namespace kalvex {

// The row number NC of every detail instance placed on a sheet, over the
// computed materials of `slot`, in material and array order.
std::vector<std::int32_t> PlacedDetailRowNumbers(const LayoutStore& store, int slot);

}  // namespace kalvex
