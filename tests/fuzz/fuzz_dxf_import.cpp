// The DXF detail reader, and the drawing of what it reads. Use with
// -dict=tests/fuzz/dxf.dict and the drawings in examples/ as seeds.
#include <cmath>
#include <sstream>
#include <string>

#include "core/diagrams/shape_drawing.h"
#include "core/files/dxf_import.h"

using namespace kalvex;

namespace {

bool within(float v, float hi) {
    const float slack = 1e-3f * std::max(1.0f, hi);
    return v >= -slack && v <= hi + slack;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const auto records = ReadDxfOutline(in, [] { return 4711; });
    if (!records) return 0;

    // One outline: 'b', segments, 'R', as many turned segments, 'E'.
    const ShapeStore& r = *records;
    if (r.size() < 5 || r.front().kind != 'b' || r.back().kind != 'E') __builtin_trap();
    const std::size_t n = (r.size() - 3) / 2;
    if (r.size() != 2 * n + 3 || r[n + 1].kind != 'R' || n > std::size_t(kDxfMaxOutlineEntries)) __builtin_trap();
    const float w = r.front().width, h = r.front().height;
    if (!(w >= 0 && h >= 0)) __builtin_trap();
    for (std::size_t i = 1; i <= n; ++i) {
        const ShapeRecord &a = r[i], &t = r[n + 1 + i];
        if (a.kind != t.kind || (a.kind != '1' && a.kind != '2' && a.kind != '3')) __builtin_trap();
        if (!within(a.x1, w) || !within(a.x2, w) || !within(a.y1, h) || !within(a.y2, h)) __builtin_trap();
        if (!within(t.x1, h) || !within(t.x2, h) || !within(t.y1, w) || !within(t.y2, w)) __builtin_trap();
    }
    for (const ShapeRecord& s : r) {
        if (s.id != 4711) __builtin_trap();
        for (float v : {s.width, s.height, s.x1, s.y1, s.x2, s.y2, s.cx, s.cy, s.radius})
            if (!std::isfinite(v)) __builtin_trap();
    }

    // Drawn into a tile and into the preview box, nothing leaves the band
    // a painter can hold.
    for (bool turned : {false, true}) {
        for (const OutlineMapping& m : {TileOutlineMapping(0.37, 3, int(std::fmin(h, 1e5f) * 0.37f)),
                                        PreviewOutlineMapping(420, 280, w, h)}) {
            for (const OutlineStroke& s : OutlineStrokes(r, 4711, turned, m)) {
                for (double v : {s.x1, s.y1, s.x2, s.y2, s.left, s.top, s.width, s.height, s.startDeg, s.spanDeg})
                    if (!std::isfinite(v) || std::fabs(v) > 2e5) __builtin_trap();
                if (s.arc && !(s.spanDeg > 0 && s.spanDeg <= 360)) __builtin_trap();
            }
        }
    }
    return 0;
}
