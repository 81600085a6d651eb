#pragma once
// One description of a laid-out sheet: the sheet and its trims, its placed
// details with their outlines, its marked rests and its numbered cut
// sequence. The DXF and SVG drawings, the diagram's cut numbers and the cut
// report's cut list are all built from it, so they never disagree.
//
// Positions are those of the layout records: millimetres from the sheet's
// left and top edges, trims included, y growing downward.

#include <cstdint>
#include <string>
#include <vector>

#include "core/cutting/cut_sequence.h"
#include "core/engine/store.h"

namespace kalvex {

// One vertex of a shape outline. Coordinates are the outline's own: from the
// bottom-left corner of the detail's box on the sheet, y growing upward.
// `bulge` is tan(angle / 4) of the arc to the next vertex (0 a straight
// line, positive counter-clockwise), as DXF polylines store it.
struct OutlineVertex {
    double x = 0, y = 0;
    double bulge = 0;
};

// A run of connected outline elements; `closed` when it ends where it began.
struct OutlinePath {
    std::vector<OutlineVertex> vertices;
    bool closed = false;
};

struct DrawnDetail {
    std::int32_t id = 0;
    std::uint16_t number = 0;  // NC, the detail number shown
    double x = 0, y = 0, w = 0, h = 0;  // the box on the sheet (gap included)
    double sizeA = 0, sizeB = 0;        // the sizes written: along x, along y (without the gap)
    bool rotated = false;
    std::vector<OutlinePath> outline;  // empty for a plain rectangle
};

struct DrawnRest {
    std::int32_t number = 0;
    std::string name;
    double x = 0, y = 0, w = 0, h = 0;
};

struct SheetDrawing {
    int material = 0;    // material index
    int sheetIndex = 0;  // within the material
    std::string materialName;
    int copies = 1;      // sheets cut with this layout
    int layoutNumber = 1;  // 1-based position among the layout's drawings (DescribeLayout)
    double X = 0, Y = 0;
    double TL = 0, TT = 0, TR = 0, TB = 0;
    double kerf = 0;
    std::vector<DrawnDetail> details;
    std::vector<DrawnRest> rests;
    SheetCutSequence sequence;
};

// The description of sheet `sheet` of material `material` in `slot`. `gap`
// is the option Gap (the shapes of details with the gap flag sit that far
// inside their box).
SheetDrawing DescribeSheet(const LayoutStore& store, int slot, int material, int sheet, double gap,
                           const std::string& materialName);

// Every sheet layout of `slot` once: the sheets that are used, hold details
// and are no repeat, material by material. `materialNames` is indexed by
// material index (missing names stay empty).
std::vector<SheetDrawing> DescribeLayout(const LayoutStore& store, int slot, double gap,
                                         const std::vector<std::string>& materialNames);

// The outline of shape `id` as connected paths (the turned copy when
// `turned`), shifted by `offset` along both axes.
std::vector<OutlinePath> OutlinePaths(const ShapeStore& shapes, std::int32_t id, bool turned, double offset);

// A length as the drawings write it: up to three decimals, no trailing zeros.
std::string DrawingNumber(double v);

}  // namespace kalvex
