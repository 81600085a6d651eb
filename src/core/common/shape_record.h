#pragma once
// One element of a detail's outline imported from a drawing; the records of
// one outline share `id`, which equals the detail's `Fold`.

#include <cstdint>
#include <vector>

namespace kalvex {

struct ShapeRecord {
    float width = -1, height = -1;  // kind 'b' only
    float x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    float cx = -1, cy = -1, radius = -1;
    char kind = 'E';  // 'b' box, '1' line, '3' arc counter-clockwise, '2' arc clockwise, 'R' turned copy follows, 'E' end
    std::int32_t id = 0;

    bool operator==(const ShapeRecord&) const = default;
};

// The job's outlines, each outline's records contiguous.
using ShapeStore = std::vector<ShapeRecord>;

}  // namespace kalvex
