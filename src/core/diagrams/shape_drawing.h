#pragma once
// The drawing of a detail's outline (its shape records) into a rectangle of
// a target: a diagram tile, the DXF preview box or a report page. The
// geometry lives here; a painter only draws the strokes (on screen and on
// paper: platform/outline_painter.h).
//
//   OutlineMapping m = TileOutlineMapping(pixelScale, gap, tileHeight);
//   for (const OutlineStroke& s : OutlineStrokes(shapes, fold, rotated, m)) ...
//
// Target coordinates have their origin at the top-left corner of the area
// and y growing downward; shape coordinates grow upward.

#include <cstdint>
#include <limits>
#include <vector>

#include "core/common/shape_record.h"

namespace kalvex {

struct OutlineStroke {
    bool arc = false;
    // A straight line from (x1, y1) to (x2, y2).
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // An arc: the part of the ellipse inscribed in (left, top, width, height)
    // that runs counter-clockwise as seen on the target from startDeg over
    // spanDeg (0 < spanDeg <= 360). Angles are in degrees, 0 at three
    // o'clock, counter-clockwise positive, measured on the ellipse's
    // parameter as QPainter::drawArc takes them.
    double left = 0, top = 0, width = 0, height = 0;
    double startDeg = 0, spanDeg = 0;

    bool operator==(const OutlineStroke&) const = default;
};

// How shape coordinates become target coordinates:
//   tx = scaleX * (x + offset),  ty = areaHeight - scaleY * (y + offset)
struct OutlineMapping {
    double scaleX = 1, scaleY = 1;  // target units per drawing unit
    double offset = 0;              // the gap of a tile, added before scaling
    double areaHeight = 0;          // height of the target area
    bool roundToPixels = false;     // every mapped coordinate rounded (halves to even)
    // Line ends are kept below these (the preview box), after rounding.
    double limitX = std::numeric_limits<double>::infinity();
    double limitY = std::numeric_limits<double>::infinity();
};

// A detail tile: Scale pixels per millimetre, the gap g when the detail has
// SetZ (else 0), the tile's height in pixels.
OutlineMapping TileOutlineMapping(double pixelScale, double gap, int tileHeight);
// The DXF preview box: the outline of w x h fills a box of boxW x boxH pixels.
OutlineMapping PreviewOutlineMapping(int boxWidth, int boxHeight, double w, double h);
// A picture of the outline the size of a detail's box (report units, not
// rounded): the outline of the detail's X x Y fills boxW x boxH.
OutlineMapping BoxOutlineMapping(double boxWidth, double boxHeight, double detailX, double detailY);

// The strokes of the outline `id` in `shapes` (its records in list order):
// without `turned` the records after the first one up to the first 'R';
// with `turned` the records after the first 'R' up to the first 'E'. Kind
// '1' is a line, '3' an arc counter-clockwise on the target from (x1, y1)
// to (x2, y2), '2' the same from (x2, y2) to (x1, y1); other kinds and
// records holding values that are not numbers draw nothing. Arcs of huge
// circles come back as short lines along them, and every line is clipped
// to a band around the area, so no painter meets a coordinate it cannot hold.
// The records of outline `id` in its plain form (up to the 'R' marker) or
// its turned form (after it), without the bounding record.
std::vector<const ShapeRecord*> OutlineRecords(const ShapeStore& shapes, std::int32_t id, bool turned);

std::vector<OutlineStroke> OutlineStrokes(const ShapeStore& shapes, std::int32_t id, bool turned,
                                          const OutlineMapping& mapping);

}  // namespace kalvex
