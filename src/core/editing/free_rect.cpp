/*
 * Finds the free rectangle around a clicked point of a sheet and checks whether a rectangle may go
 * on a sheet. FindFreeRect starts from the area inside the trims and shrinks it around the placed
 * details and marked rests, each grown by the kerf. PlacementIsClear is the exact overlap test
 * that callers run before writing a detail or a rest.
 */
#include "core/editing/free_rect.h"

#include <algorithm>
#include <vector>

#include "core/common/rounding.h"

namespace kalvex {

namespace {

// Half-width of the band around each obstacle edge in which a point gives no rectangle.
constexpr double kTolerance = 2;
// Slack of the clearance test: float positions near 10 m carry about a
// thousandth of a millimetre of noise.
constexpr double kSlack = 0.002;

struct Obstacle {
    double x, y, w, h;
};

double r3(double v) { return roundTo(v, 3); }

bool inBand(double v, double lo, double hi) { return v >= lo && v <= hi; }

const List* sheetOf(const LayoutStore::Slot& slot, int matIndex, int sheetIndex) {
    if (matIndex < 0 || std::size_t(matIndex) >= slot.Sheets.size()) return nullptr;
    const auto& sheets = slot.Sheets[std::size_t(matIndex)];
    if (sheetIndex < 0 || std::size_t(sheetIndex) >= sheets.size()) return nullptr;
    return &sheets[std::size_t(sheetIndex)];
}

}  // namespace

// Here `a` is the sheet index, `i` the material index, `n` the sheet's Num and `k` the kerf, as
// the call to sheetOf and the rest filter show.
FreeRect FindFreeRect(const LayoutStore::Slot& slot, int a, std::int32_t n, int i, float k, double yIn, double xIn) {
    const List* sheet = sheetOf(slot, i, a);
    if (!sheet) return {};
    const double x = r3(xIn), y = r3(yIn), m = r3(k);
    const double ux0 = r3(sheet->TL), uy0 = r3(sheet->TT), ux1 = r3(double(sheet->X) - sheet->TR),
                 uy1 = r3(double(sheet->Y) - sheet->TB);
    double x0 = ux0, y0 = uy0, x1 = ux1, y1 = uy1;
    auto answer = [&] { return FreeRect{float(x0), float(y0), float(x1), float(y1)}; };

    std::vector<Obstacle> obstacles;
    if (std::size_t(i) < slot.Details.size())
        for (const Detail& d : slot.Details[std::size_t(i)])
            if (d.Placed == 1 && d.SheetIndex == a) {
                const bool turned = d.Rotated == 1;
                obstacles.push_back({r3(d.PosX), r3(d.PosY), r3(ExtentX(d, turned)), r3(ExtentY(d, turned))});
            }
    // With no placed detail the whole usable area is returned, and rests are not consulted.
    if (obstacles.empty()) return answer();
    for (const RestM& r : slot.Rests)
        if (r.SheetIndex == a && r.Num == n) obstacles.push_back({r3(r.X), r3(r.Y), r3(r.W), r3(r.H)});

    // The band test looks at one coordinate only, so a point level with any edge of an obstacle is
    // refused even far from it. Example: an obstacle at y = 100 with kerf 4 refuses every y in
    // [94, 102].
    for (const Obstacle& o : obstacles) {
        if (inBand(y, o.y - m - kTolerance, o.y + kTolerance) ||
            inBand(y, o.y + o.h - kTolerance, o.y + o.h + m + kTolerance) ||
            inBand(x, o.x - m - kTolerance, o.x + kTolerance) ||
            inBand(x, o.x + o.w - kTolerance, o.x + o.w + m + kTolerance))
            return {};
        // Obstacles straddling the point's column bound the rectangle above and below; those
        // straddling its row bound it left and right.
        if (o.x < x && x < o.x + o.w) {
            if (o.y + o.h + m < y) y0 = std::max(y0, o.y + o.h + m);
            if (o.y - m > y) y1 = std::min(y1, o.y - m);
        }
        if (o.y < y && y < o.y + o.h) {
            if (o.x + o.w + m < x) x0 = std::max(x0, o.x + o.w + m);
            if (o.x - m > x) x1 = std::min(x1, o.x - m);
        }
    }

    // With nothing above or below the point, the result is a full-height strip, bounded left and
    // right by the nearest obstacles on either side whatever their height.
    if (r3(y0 - uy0) == 0 && r3(y1 - uy1) == 0) {
        x0 = ux0;
        x1 = ux1;
        for (const Obstacle& o : obstacles) {
            if (o.x + o.w + m < x) x0 = std::max(x0, o.x + o.w + m);
            if (o.x - m > x) x1 = std::min(x1, o.x - m);
        }
        return answer();
    }
    if (r3(x0 - ux0) == 0 && r3(x1 - ux1) == 0) {
        y0 = uy0;
        y1 = uy1;
        for (const Obstacle& o : obstacles) {
            if (o.y + o.h + m < y) y0 = std::max(y0, o.y + o.h + m);
            if (o.y - m > y) y1 = std::min(y1, o.y - m);
        }
        return answer();
    }

    // Otherwise each kerf-grown obstacle corner still inside the rectangle is cut off along the
    // side that keeps more area, and a tie cuts x. Example: for a rectangle 0..1000 by 0..600 and
    // a top-left corner at (400, 300), cutting y1 keeps 300000 and cutting x1 keeps 240000, so y1
    // becomes 300.
    auto inside = [&](double cx, double cy) { return x0 < cx && cx < x1 && y0 < cy && cy < y1; };
    for (const Obstacle& o : obstacles) {
        double cx = o.x - m, cy = o.y - m;
        if (inside(cx, cy)) {
            if ((x1 - x0) * (cy - y0) > (cx - x0) * (y1 - y0)) y1 = cy; else x1 = cx;
        }
        cx = o.x + o.w + m;
        cy = o.y - m;
        if (inside(cx, cy)) {
            if ((x1 - x0) * (cy - y0) > (x1 - cx) * (y1 - y0)) y1 = cy; else x0 = cx;
        }
        cx = o.x - m;
        cy = o.y + o.h + m;
        if (inside(cx, cy)) {
            if ((x1 - x0) * (y1 - cy) > (cx - x0) * (y1 - y0)) y0 = cy; else x1 = cx;
        }
        cx = o.x + o.w + m;
        cy = o.y + o.h + m;
        if (inside(cx, cy)) {
            if ((x1 - x0) * (y1 - cy) > (x1 - cx) * (y1 - y0)) y0 = cy; else x0 = cx;
        }
    }
    return answer();
}

bool PlacementIsClear(const LayoutStore::Slot& slot, int matIndex, int sheetIndex, double x, double y, double w,
                      double h, float kerf, std::int32_t ignoreId) {
    const List* sheet = sheetOf(slot, matIndex, sheetIndex);
    if (!sheet || !(w > 0) || !(h > 0)) return false;
    if (x < double(sheet->TL) - kSlack || y < double(sheet->TT) - kSlack ||
        x + w > double(sheet->X) - sheet->TR + kSlack || y + h > double(sheet->Y) - sheet->TB + kSlack)
        return false;
    const double m = kerf;
    // Two rectangles are apart when the kerf separates them along either axis, allowing kSlack.
    // Example: with x = 100, w = 200 and kerf 4, an obstacle at 304 is apart and one at 303 is
    // not.
    auto apart = [&](double ox, double oy, double ow, double oh) {
        return x + w + m <= ox + kSlack || ox + ow + m <= x + kSlack || y + h + m <= oy + kSlack ||
               oy + oh + m <= y + kSlack;
    };
    if (std::size_t(matIndex) < slot.Details.size())
        for (const Detail& d : slot.Details[std::size_t(matIndex)]) {
            if (d.Placed != 1 || d.SheetIndex != sheetIndex || d.Id == ignoreId) continue;
            const bool turned = d.Rotated == 1;
            if (!apart(d.PosX, d.PosY, ExtentX(d, turned), ExtentY(d, turned))) return false;
        }
    for (const RestM& r : slot.Rests)
        if (r.SheetIndex == sheetIndex && r.Num == sheet->Num && !apart(r.X, r.Y, r.W, r.H)) return false;
    return true;
}

}  // namespace kalvex
