#pragma once
// What the grids show, decided here so that the cell painting only draws:
// the sides of the trim and tape squares, the rotation rule's name, the
// optional detail columns, and what the border panels open with.

#include <cstdint>
#include <optional>

#include "core/app/options.h"
#include "core/job/tables.h"

namespace kalvex {

struct SideLines {
    bool left = false, top = false, right = false, bottom = false;
    bool operator==(const SideLines&) const = default;
};

// The trim square of a sheet's PT cell: a side is drawn when its bit is set.
SideLines TrimCellLines(std::int32_t PT);

// The tape square of a detail's NameE cell: no lines for a detail that is not
// a "D" rectangle or whose four side tape names are all "-"; otherwise the
// sides whose flag is set.
std::optional<SideLines> TapeCellLines(const DetailRow& row);

// Message row of a rotation rule's name ("Не вращать", "Вращать",
// "Совместное вращение"), 0 for any other value (no text, blank icon).
int RotationNameRow(std::int32_t rotation);

// The material name of a detail is written in blue unless it is a "D" rectangle.
bool DetailNameInBlue(const DetailRow& row);

// Optional detail grid columns.
bool TapeColumnShown(const Options& options);   // NameE: while EdgeTape is on
bool OrderColumnShown(const Options& options);  // Zakaz: while OrderColumn is on
bool GapColumnShown(const Options& options);    // SetZ: Gap at 2 decimals above 0.01

// The trims the trim panel opens with: those of the first row (toolbar
// button) or of the current row (the cell button); zeros when there is none.
struct SheetTrims {
    double TL = 0, TT = 0, TR = 0, TB = 0;
};
SheetTrims TrimPanelStart(const SheetTable& rxM, bool fromCurrentRow);

// The tape panel opens from a detail's cell button only for a "D" rectangle.
bool TapePanelOpensFromCell(const DetailRow& row);

}  // namespace kalvex
