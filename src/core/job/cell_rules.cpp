/*
 * Small decisions for the grid cells and border panels, each reading only one row, one table or
 * the options.
 */
#include "core/job/cell_rules.h"

#include "core/common/rounding.h"

namespace kalvex {

SideLines TrimCellLines(std::int32_t PT) {
    // Bit 1 is left, 2 top, 4 right and 8 bottom, as TrimBits sets them; PT 9 draws the left and
    // bottom sides.
    return {(PT & 1) != 0, (PT & 2) != 0, (PT & 4) != 0, (PT & 8) != 0};
}

std::optional<SideLines> TapeCellLines(const DetailRow& row) {
    if (row.PD != "D") return std::nullopt;
    if (row.NameEL == "-" && row.NameET == "-" && row.NameER == "-" && row.NameEB == "-") return std::nullopt;
    return SideLines{row.EL, row.ET, row.ER, row.EB};
}

int RotationNameRow(std::int32_t rotation) {
    switch (rotation) {
        case 0: return 46;
        case 1: return 47;
        case 2: return 48;
        default: return 0;
    }
}

bool DetailNameInBlue(const DetailRow& row) { return row.PD != "D"; }

bool TapeColumnShown(const Options& options) { return options.EdgeTape != 0; }

bool OrderColumnShown(const Options& options) { return options.OrderColumn != 0; }

// The gap is compared after rounding to two decimals, so a gap of 0.014 rounds to 0.01 and the
// column stays hidden.
bool GapColumnShown(const Options& options) { return roundTo(options.Gap, 2) > 0.01; }

SheetTrims TrimPanelStart(const SheetTable& rxM, bool fromCurrentRow) {
    // With no current row, or an empty table, the panel opens with zeros.
    const SheetRow* row = fromCurrentRow ? rxM.currentRow() : (rxM.empty() ? nullptr : &rxM.rows.front());
    if (!row) return {};
    return {row->TL, row->TT, row->TR, row->TB};
}

bool TapePanelOpensFromCell(const DetailRow& row) { return row.PD == "D"; }

}  // namespace kalvex
