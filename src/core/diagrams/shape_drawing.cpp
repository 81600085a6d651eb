/*
 * Turns the shape records of one outline into strokes on a target area. OutlineStrokes takes the
 * records that OutlineRecords picks and maps each coordinate through a Mapper over an
 * OutlineMapping built by one of the three factories. It hands lines to addLine, which caps their
 * ends at the mapping's limits and clips them with clipToBand. It hands arcs to addArc, which
 * emits one arc stroke, or clipped chords when the ellipse reaches past kMaxArcExtent. Records or
 * mapped values that are not finite produce no stroke.
 */
#include "core/diagrams/shape_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/common/rounding.h"

namespace kalvex {
namespace {

// Painters keep coordinates in fixed point; far beyond any page or tile
// nothing is visible anyway.
constexpr double kBand = 100000;
// An arc whose ellipse reaches past this is drawn as lines along it.
constexpr double kMaxArcExtent = 50000;
constexpr double kDegPerRad = 180 / std::numbers::pi;

// Applies the header's formula, flipping y by subtracting from areaHeight after rounding. With
// scaleY 2, offset 1 and areaHeight 100, y = 10 maps to 100 - 22 = 78.
struct Mapper {
    const OutlineMapping& m;
    double round(double v) const { return m.roundToPixels ? double(roundHalfEven(v)) : v; }
    double x(double v) const { return round(m.scaleX * (v + m.offset)); }
    double y(double v) const { return m.areaHeight - round(m.scaleY * (v + m.offset)); }
};

bool finite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Liang-Barsky: clips the line to the band around the area; false when
// nothing of it is left.
bool clipToBand(OutlineStroke& s, double areaHeight) {
    // The band spans ±kBand in x but runs from -kBand to areaHeight + kBand in y, since y = 0 is
    // the area's top edge.
    const double xmin = -kBand, xmax = kBand, ymin = -kBand, ymax = areaHeight + kBand;
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    double t0 = 0, t1 = 1;
    // The entries are the left, right, top and bottom edges. Where p < 0 the line enters across
    // that edge and raises t0; where p > 0 it leaves and lowers t1. A line from x = -200000 to 0
    // gets t0 = 0.5 from the left edge and so starts at x = -100000.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {s.x1 - xmin, xmax - s.x1, s.y1 - ymin, ymax - s.y1};
    for (int i = 0; i < 4; ++i) {
        // A line parallel to this edge is wholly outside when q < 0; otherwise that edge does not
        // limit t.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const double x1 = s.x1, y1 = s.y1;
    s.x1 = x1 + t0 * dx, s.y1 = y1 + t0 * dy;
    s.x2 = x1 + t1 * dx, s.y2 = y1 + t1 * dy;
    return true;
}

void addLine(std::vector<OutlineStroke>& out, double x1, double y1, double x2, double y2, const OutlineMapping& m) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    OutlineStroke s;
    // Subtracting one keeps the ends strictly below the limits, so x 200 in a 200-pixel preview
    // box becomes 199; the default infinite limits change nothing.
    s.x1 = std::min(x1, m.limitX - 1), s.y1 = std::min(y1, m.limitY - 1);
    s.x2 = std::min(x2, m.limitX - 1), s.y2 = std::min(y2, m.limitY - 1);
    if (clipToBand(s, m.areaHeight)) out.push_back(s);
}

// The ellipse parameter (degrees) of the point where the radial from the
// centre through (px, py) meets the ellipse with half axes a, b.
double parameterOf(double px, double py, double centreX, double centreY, double a, double b) {
    // A zero half axis makes that component 0. uy is negated because target y grows downward, so
    // the angle, in (-180, 180], runs counter-clockwise as seen on the target.
    const double ux = a > 0 ? (px - centreX) / a : 0;
    const double uy = b > 0 ? -(py - centreY) / b : 0;
    return std::atan2(uy, ux) * kDegPerRad;
}

void addArc(std::vector<OutlineStroke>& out, const ShapeRecord& r, const Mapper& map) {
    // The circle's box in target coordinates; the top comes from cy + radius because the mapping
    // flips y.
    const double left = map.x(double(r.cx) - r.radius), right = map.x(double(r.cx) + r.radius);
    const double top = map.y(double(r.cy) + r.radius), bottom = map.y(double(r.cy) - r.radius);
    // Counter-clockwise on the target from the first point to the second.
    const bool fromStart = r.kind == '3';
    const double fx = map.x(fromStart ? r.x1 : r.x2), fy = map.y(fromStart ? r.y1 : r.y2);
    const double tx = map.x(fromStart ? r.x2 : r.x1), ty = map.y(fromStart ? r.y2 : r.y1);
    for (double v : {left, right, top, bottom, fx, fy, tx, ty})
        if (!std::isfinite(v)) return;

    const double centreX = (left + right) / 2, centreY = (top + bottom) / 2;
    const double a = std::fabs(right - left) / 2, b = std::fabs(bottom - top) / 2;
    const double start = parameterOf(fx, fy, centreX, centreY, a, b);
    // The span is normalised to (0, 360]: start 350 and end 10 give -340, which becomes 20.
    double span = parameterOf(tx, ty, centreX, centreY, a, b) - start;
    while (span <= 0) span += 360;  // the same radial twice: the whole ellipse
    while (span > 360) span -= 360;

    const double extent = std::max({std::fabs(left), std::fabs(right), std::fabs(top), std::fabs(bottom)});
    if (extent <= kMaxArcExtent) {
        OutlineStroke s;
        s.arc = true;
        s.left = std::min(left, right), s.top = std::min(top, bottom);
        s.width = 2 * a, s.height = 2 * b;
        s.x1 = fx, s.y1 = fy, s.x2 = tx, s.y2 = ty;
        s.startDeg = start, s.spanDeg = span;
        out.push_back(s);
        return;
    }
    // A huge circle: short chords along the arc, each within a pixel or so
    // of it where it can be seen.
    const double spanRad = span / kDegPerRad;
    // With a step angle of at most 1/sqrt(r), a chord strays about r·θ²/8 ≤ 1/8 unit from the arc.
    // A full circle of radius 10^6 would need 2π·1000 ≈ 6283 steps and is clamped to 4096.
    const int steps = int(std::clamp(std::ceil(spanRad * std::sqrt(std::max(a, b))), 8.0, 4096.0));
    double px = 0, py = 0;
    for (int i = 0; i <= steps; ++i) {
        const double t = (start + span * i / steps) / kDegPerRad;
        const double x = centreX + a * std::cos(t), y = centreY - b * std::sin(t);
        if (i > 0) {
            OutlineStroke s;
            s.x1 = px, s.y1 = py, s.x2 = x, s.y2 = y;
            if (clipToBand(s, map.m.areaHeight)) out.push_back(s);
        }
        px = x, py = y;
    }
}

}  // namespace

OutlineMapping TileOutlineMapping(double pixelScale, double gap, int tileHeight) {
    OutlineMapping m;
    m.scaleX = m.scaleY = pixelScale;
    m.offset = gap;
    m.areaHeight = tileHeight;
    m.roundToPixels = true;
    return m;
}

OutlineMapping PreviewOutlineMapping(int boxWidth, int boxHeight, double w, double h) {
    OutlineMapping m;
    m.scaleX = w > 0 ? boxWidth / w : 0;
    m.scaleY = h > 0 ? boxHeight / h : 0;
    m.areaHeight = boxHeight;
    m.roundToPixels = true;
    m.limitX = boxWidth;
    m.limitY = boxHeight;
    return m;
}

OutlineMapping BoxOutlineMapping(double boxWidth, double boxHeight, double detailX, double detailY) {
    OutlineMapping m;
    m.scaleX = detailX > 0 ? boxWidth / detailX : 0;
    m.scaleY = detailY > 0 ? boxHeight / detailY : 0;
    m.areaHeight = boxHeight;
    return m;
}

// Records of other ids are skipped without ending the scan. In turned mode the 'R' itself is
// skipped, and with no 'R' nothing is returned; in plain mode with no 'R' every record after the
// first is returned. The pointers point into `shapes`.
std::vector<const ShapeRecord*> OutlineRecords(const ShapeStore& shapes, std::int32_t id, bool turned) {
    std::vector<const ShapeRecord*> records;
    bool first = true, afterMarker = false;
    for (const ShapeRecord& r : shapes) {
        if (r.id != id) continue;
        if (first) {
            first = false;  // the bounding record
            continue;
        }
        if (!turned) {
            if (r.kind == 'R') break;
        } else if (!afterMarker) {
            afterMarker = r.kind == 'R';
            continue;
        } else if (r.kind == 'E') {
            break;
        }
        records.push_back(&r);
    }
    return records;
}

std::vector<OutlineStroke> OutlineStrokes(const ShapeStore& shapes, std::int32_t id, bool turned,
                                          const OutlineMapping& mapping) {
    std::vector<OutlineStroke> out;
    const Mapper map{mapping};
    for (const ShapeRecord* record : OutlineRecords(shapes, id, turned)) {
        const ShapeRecord& r = *record;
        if (r.kind == '1') {
            if (!finite({r.x1, r.y1, r.x2, r.y2})) continue;
            addLine(out, map.x(r.x1), map.y(r.y1), map.x(r.x2), map.y(r.y2), mapping);
        } else if (r.kind == '2' || r.kind == '3') {
            if (!finite({r.x1, r.y1, r.x2, r.y2, r.cx, r.cy, r.radius})) continue;
            addArc(out, r, map);
        }
    }
    return out;
}

}  // namespace kalvex
