#pragma once
// "Удалить раскроенный материал": the sheets a layout used leave the sheet table.

#include <cstdint>
#include <vector>

#include "core/job/tables.h"

namespace kalvex {

struct SheetUse {
    std::int32_t rowNumber = 0;  // NC of the sheet row
    std::int32_t copies = 0;     // sheets of that row the layout used
};

// Each use takes its copies from Q of the row whose NC is its row number; a
// row left with nothing is removed. Renumbers; the first row becomes current.
void RemoveUsedSheets(SheetTable& rxM, const std::vector<SheetUse>& uses);

}  // namespace kalvex
