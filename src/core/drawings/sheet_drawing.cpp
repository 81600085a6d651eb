/*
 * Builds the drawing descriptions of laid-out sheets from a LayoutStore slot. DescribeLayout picks
 * each sheet worth drawing and calls DescribeSheet. DescribeSheet copies the sheet's size, trims,
 * kerf and cut sequence and collects the details and rests on it; for a repeat sheet they come
 * from the sheet it repeats. OutlinePaths chains a shape's line and arc records into paths with
 * DXF bulges, and DrawingNumber formats the lengths the drawings write.
 */
#include "core/drawings/sheet_drawing.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/diagrams/shape_drawing.h"
#include "core/engine/slot_materials.h"

namespace kalvex {
namespace {

// Ends of outline elements closer than this are joined.
constexpr double kJoin = 0.01;

struct Element {
    double x1, y1, x2, y2, bulge;
};

// The counter-clockwise angle from the radial through (ax, ay) to the one
// through (bx, by), in (0, 2 pi]: the same point twice is a full circle.
double ccwAngle(double cx, double cy, double ax, double ay, double bx, double by) {
    // Example: centre (0, 0) and a = (1, 0) give pi/2 for b = (0, 1); b = (0, -1) gives -pi/2,
    // lifted to 3 pi/2; a = b gives 0, lifted to 2 pi.
    double t = std::atan2(by - cy, bx - cx) - std::atan2(ay - cy, ax - cx);
    while (t <= 1e-12) t += 2 * std::numbers::pi;
    while (t > 2 * std::numbers::pi) t -= 2 * std::numbers::pi;
    return t;
}

bool near(double ax, double ay, double bx, double by) { return std::abs(ax - bx) <= kJoin && std::abs(ay - by) <= kJoin; }

}  // namespace

// Records come in the order OutlineRecords gives them. A record with a non-finite point after the
// offset is dropped, and so is any kind other than '1', '2' and '3'.
std::vector<OutlinePath> OutlinePaths(const ShapeStore& shapes, std::int32_t id, bool turned, double offset) {
    std::vector<Element> elements;
    for (const ShapeRecord* record : OutlineRecords(shapes, id, turned)) {
        const ShapeRecord& r = *record;
        const double x1 = double(r.x1) + offset, y1 = double(r.y1) + offset;
        const double x2 = double(r.x2) + offset, y2 = double(r.y2) + offset;
        if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) continue;
        if (r.kind == '1') {
            elements.push_back({x1, y1, x2, y2, 0});
        } else if (r.kind == '2' || r.kind == '3') {
            const double cx = double(r.cx) + offset, cy = double(r.cy) + offset;
            if (!std::isfinite(cx) || !std::isfinite(cy)) continue;
            // '3' runs counter-clockwise from the first point to the second,
            // '2' counter-clockwise from the second to the first.
            if (r.kind == '3') elements.push_back({x1, y1, x2, y2, std::tan(ccwAngle(cx, cy, x1, y1, x2, y2) / 4)});
            else elements.push_back({x1, y1, x2, y2, -std::tan(ccwAngle(cx, cy, x2, y2, x1, y1) / 4)});
        }
    }
    std::vector<OutlinePath> paths;
    double endX = 0, endY = 0;
    // Elements chain greedily onto the end of the latest path only, either as given or reversed;
    // anything else opens a new path. Example: after a path ending at (0, 0.005), a line from (10,
    // 0) to (0, 0) joins reversed.
    for (Element e : elements) {
        const bool joins = !paths.empty() && near(e.x1, e.y1, endX, endY);
        const bool joinsReversed = !paths.empty() && !joins && near(e.x2, e.y2, endX, endY);
        if (joinsReversed) e = {e.x2, e.y2, e.x1, e.y1, -e.bulge};
        if (!joins && !joinsReversed) {
            paths.push_back({});
            paths.back().vertices.push_back({e.x1, e.y1, 0});
        }
        paths.back().vertices.back().bulge = e.bulge;
        paths.back().vertices.push_back({e.x2, e.y2, 0});
        endX = e.x2, endY = e.y2;
    }
    for (OutlinePath& p : paths) {
        const OutlineVertex& a = p.vertices.front();
        const OutlineVertex& b = p.vertices.back();
        // Only paths of three or more vertices can close, so a single element never counts as
        // closed.
        if (p.vertices.size() > 2 && near(a.x, a.y, b.x, b.y)) {
            p.closed = true;
            p.vertices.pop_back();  // the closing vertex repeats the first
        }
    }
    return paths;
}

SheetDrawing DescribeSheet(const LayoutStore& store, int slotIndex, int material, int sheet, double gap,
                           const std::string& materialName) {
    SheetDrawing d;
    d.material = material;
    d.sheetIndex = sheet;
    d.materialName = materialName;
    const LayoutStore::Slot& slot = store.slot(slotIndex);
    if (material < 0 || std::size_t(material) >= slot.Sheets.size()) return d;
    const std::vector<List>& sheets = slot.Sheets[std::size_t(material)];
    if (sheet < 0 || std::size_t(sheet) >= sheets.size()) return d;
    const List& s = sheets[std::size_t(sheet)];
    d.copies = std::max(1, int(s.Copies));
    d.X = s.X, d.Y = s.Y, d.TL = s.TL, d.TT = s.TT, d.TR = s.TR, d.TB = s.TB;
    d.kerf = SlotKerf(store, slotIndex, material);
    d.sequence = BuildCutSequence(SheetCutInputOf(store, slotIndex, material, sheet));

    // A repeat sheet draws the details and rests of the sheet it repeats, provided that sheet is
    // not itself a repeat.
    int own = sheet;
    if (s.RepeatOf >= 0 && std::size_t(s.RepeatOf) < sheets.size() && sheets[std::size_t(s.RepeatOf)].RepeatOf < 0)
        own = s.RepeatOf;
    if (std::size_t(material) < slot.Details.size())
        for (const Detail& r : slot.Details[std::size_t(material)]) {
            if (!r.Placed || r.SheetIndex != own) continue;
            DrawnDetail t;
            t.id = r.Id;
            t.number = r.NC;
            t.rotated = r.Rotated != 0;
            t.x = r.PosX, t.y = r.PosY;
            t.w = t.rotated ? r.Y : r.X;
            t.h = t.rotated ? r.X : r.Y;
            // With SetZ the outline moves inward by the gap and the written sizes lose the gap on
            // both sides: a 500 mm box with gap 3 is written as 494.
            const double g = r.SetZ ? gap : 0.0;
            t.sizeA = t.w - 2 * g, t.sizeB = t.h - 2 * g;
            // Only details with PD 'A' and a nonzero Fold get an outline; Fold is passed as the
            // shape id.
            if (r.PD == 'A' && r.Fold != 0) t.outline = OutlinePaths(slot.Shapes, r.Fold, t.rotated, g);
            d.details.push_back(std::move(t));
        }
    // Rests are listed only when the sheet has details, and each must match the drawn sheet's
    // index and its Num.
    if (!d.details.empty())
        for (const RestM& r : slot.Rests)
            if (r.SheetIndex == own && r.Num == sheets[std::size_t(own)].Num)
                d.rests.push_back(DrawnRest{r.Number, r.Name, r.X, r.Y, r.W, r.H});
    return d;
}

std::vector<SheetDrawing> DescribeLayout(const LayoutStore& store, int slotIndex, double gap,
                                         const std::vector<std::string>& materialNames) {
    std::vector<SheetDrawing> out;
    const LayoutStore::Slot& slot = store.slot(slotIndex);
    for (std::size_t m = 0; m < slot.Sheets.size(); ++m) {
        if (m >= slot.Computed.size() || !slot.Computed[m]) continue;
        for (std::size_t i = 0; i < slot.Sheets[m].size(); ++i) {
            const List& s = slot.Sheets[m][i];
            if (!s.Used || s.RepeatOf >= 0 || s.DetailCount == 0 || s.Copies < 1) continue;
            out.push_back(DescribeSheet(store, slotIndex, int(m), int(i), gap,
                                        m < materialNames.size() ? materialNames[m] : std::string()));
            out.back().layoutNumber = int(out.size());
        }
    }
    return out;
}

// Examples: 12.5 prints "12.500" and is trimmed to "12.5"; 100 prints "100.000" and becomes "100",
// since %.3f always writes a point; -0.0001 ends as "-0" and is written "0".
std::string DrawingNumber(double v) {
    if (!std::isfinite(v)) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

}  // namespace kalvex
