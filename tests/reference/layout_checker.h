#pragma once
// An independent check of a computed layout, written apart from the engine:
// it only reads the records. For every sheet with a layout of its own it
// asks whether a sawyer could cut it: details inside the usable area, apart
// by at least the saw width, rotation rules kept, the sheet separable by
// edge-to-edge cuts, the recorded areas and counts consistent, and no derived
// cut line running into a detail.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/engine/records.h"
#include "core/engine/store.h"

namespace kalvex::checker {

struct Rect {
    double x, y, w, h;
    int id;  // detail Id, for messages
};

// Tolerance for float positions: the records hold 32-bit floats.
inline double tolerance(double scale) { return 1e-3 + 2e-6 * std::abs(scale); }

// True when the rectangles inside `region` can be separated by cuts of
// width `kerf` running from edge to edge, recursively.
inline bool guillotine(std::vector<Rect> rects, double kerf, double eps, int depth = 0) {
    if (rects.size() <= 1) return true;
    if (depth > 10000) return false;
    for (int axis = 0; axis < 2; ++axis) {
        auto lo = [axis](const Rect& r) { return axis == 0 ? r.x : r.y; };
        auto hi = [axis](const Rect& r) { return axis == 0 ? r.x + r.w : r.y + r.h; };
        std::sort(rects.begin(), rects.end(), [&](const Rect& a, const Rect& b) { return lo(a) < lo(b); });
        double reach = hi(rects[0]);
        for (std::size_t k = 1; k < rects.size(); ++k) {
            // A cut fits between everything so far and everything after.
            if (reach + kerf <= lo(rects[k]) + eps) {
                std::vector<Rect> first(rects.begin(), rects.begin() + static_cast<std::ptrdiff_t>(k));
                std::vector<Rect> second(rects.begin() + static_cast<std::ptrdiff_t>(k), rects.end());
                return guillotine(std::move(first), kerf, eps, depth + 1) &&
                       guillotine(std::move(second), kerf, eps, depth + 1);
            }
            reach = std::max(reach, hi(rects[k]));
        }
    }
    return false;
}

struct Report {
    std::vector<std::string> faults;
    bool ok() const { return faults.empty(); }
    std::string text() const {
        std::string t;
        for (const std::string& f : faults) t += f + "\n";
        return t;
    }
};

// The rectangles of one sheet's own layout.
inline std::vector<Rect> sheetRects(const std::vector<Detail>& details, int sheet) {
    std::vector<Rect> rects;
    for (const Detail& d : details)
        if (d.Placed && d.SheetIndex == sheet)
            rects.push_back(Rect{d.PosX, d.PosY, d.Rotated ? d.Y : d.X, d.Rotated ? d.X : d.Y, d.Id});
    return rects;
}

// Checks one sheet; `kerf` is the material's saw width.
inline void checkSheet(const List& sheet, int index, const std::vector<Detail>& details, double kerf,
                       Report& report) {
    const std::string where = "sheet " + std::to_string(index) + ": ";
    const std::vector<Rect> rects = sheetRects(details, index);
    const double eps = tolerance(std::max(sheet.X, sheet.Y));
    const double left = sheet.TL, top = sheet.TT, right = sheet.X - sheet.TR, bottom = sheet.Y - sheet.TB;
    for (const Rect& r : rects)
        if (r.x < left - eps || r.y < top - eps || r.x + r.w > right + eps || r.y + r.h > bottom + eps)
            report.faults.push_back(where + "detail " + std::to_string(r.id) + " outside the usable area");
    for (std::size_t a = 0; a < rects.size(); ++a)
        for (std::size_t b = a + 1; b < rects.size(); ++b) {
            const Rect& p = rects[a];
            const Rect& q = rects[b];
            const bool apart = p.x + p.w + kerf <= q.x + eps || q.x + q.w + kerf <= p.x + eps ||
                               p.y + p.h + kerf <= q.y + eps || q.y + q.h + kerf <= p.y + eps;
            if (!apart)
                report.faults.push_back(where + "details " + std::to_string(p.id) + " and " + std::to_string(q.id) +
                                        " overlap (saw width " + std::to_string(kerf) + ")");
        }
    if (!guillotine(rects, kerf, eps)) report.faults.push_back(where + "not cuttable with guillotine cuts");
    // Cut lines, when they have been derived: a saw or a cutter table
    // following one must not run into a detail.
    for (const CutSegment& c : sheet.Cuts)
        for (const Rect& r : rects) {
            const bool into = c.h == 0 ? r.y + eps < c.y && c.y < r.y + r.h - eps && r.x + eps < c.x + c.w &&
                                             c.x < r.x + r.w - eps
                                       : r.x + eps < c.x && c.x < r.x + r.w - eps && r.y + eps < c.y + c.h &&
                                             c.y < r.y + r.h - eps;
            if (into)
                report.faults.push_back(where + "cut line at (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                                        ") of length " + std::to_string(c.w + c.h) + " runs into detail " +
                                        std::to_string(r.id));
        }

    double nominal = 0, covered = 0;
    for (const Detail& d : details)
        if (d.Placed && d.SheetIndex == index) nominal += d.Area;
    for (const Rect& r : rects) covered += r.w * r.h;
    const double usable = (right - left) * (bottom - top);
    if (covered > usable + eps * std::max(1.0, usable) * 1e-3)
        report.faults.push_back(where + "details cover more than the usable area");
    if (nominal > covered + 1e-3 * std::max(1.0, covered))
        report.faults.push_back(where + "nominal area larger than the covered area");
    const double waste = sheet.Area - nominal;
    if (std::abs(waste - sheet.WasteArea) > 1e-4 * std::max(1.0, static_cast<double>(sheet.Area)))
        report.faults.push_back(where + "WasteArea " + std::to_string(sheet.WasteArea) + " but area minus details " +
                                std::to_string(waste));
    if (static_cast<std::size_t>(sheet.DetailCount) != rects.size())
        report.faults.push_back(where + "DetailCount " + std::to_string(sheet.DetailCount) + " but " +
                                std::to_string(rects.size()) + " details");
}

// Checks every calculated material of `slot`: each own layout, the rotation
// rules, and that every repeat holds the same kinds as its original.
inline Report checkSlot(const LayoutStore& store, int slot) {
    Report report;
    const LayoutStore::Slot& s = store.slot(slot);
    for (std::size_t m = 0; m < s.Sheets.size() && m < s.Details.size(); ++m) {
        const std::vector<List>& sheets = s.Sheets[m];
        const std::vector<Detail>& details = s.Details[m];
        const double kerf = m < store.MaterialKerf.size() ? store.MaterialKerf[m] : 0.0;
        const std::string mat = "material " + std::to_string(m) + " ";
        int jointRotated = -1;
        for (const Detail& d : details) {
            if (!d.Placed) continue;
            if (d.SheetIndex < 0 || static_cast<std::size_t>(d.SheetIndex) >= sheets.size()) {
                report.faults.push_back(mat + "detail " + std::to_string(d.Id) + " on no sheet");
                continue;
            }
            if (d.Rotation > 2) report.faults.push_back(mat + "detail " + std::to_string(d.Id) + " of an unknown rule placed");
            if (d.Rotation == 0 && d.Rotated)
                report.faults.push_back(mat + "detail " + std::to_string(d.Id) + " may not rotate but lies rotated");
            // Repeats carry no positions of their own.
            if (d.Rotation == 2 && sheets[static_cast<std::size_t>(d.SheetIndex)].RepeatOf < 0) {
                if (jointRotated < 0) jointRotated = d.Rotated;
                else if (jointRotated != d.Rotated)
                    report.faults.push_back(mat + "joint-rotation details lie in both orientations");
            }
        }
        std::vector<int> copies(sheets.size(), 0);
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            const List& sheet = sheets[i];
            if (sheet.RepeatOf >= 0) {
                const std::size_t a = static_cast<std::size_t>(sheet.RepeatOf);
                if (a >= sheets.size() || sheets[a].RepeatOf >= 0 || sheets[a].NC != sheet.NC) {
                    report.faults.push_back(mat + "sheet " + std::to_string(i) + " repeats a sheet it cannot");
                    continue;
                }
                std::map<int, int> own, here;
                for (const Detail& d : details) {
                    if (!d.Placed) continue;
                    if (d.SheetIndex == static_cast<int>(a)) ++own[d.NC];
                    if (d.SheetIndex == static_cast<int>(i)) ++here[d.NC];
                }
                if (own != here) report.faults.push_back(mat + "sheet " + std::to_string(i) + " differs from its original");
                if (!here.empty()) ++copies[a];
                continue;
            }
            checkSheet(sheet, static_cast<int>(i), details, kerf, report);
        }
        for (std::size_t i = 0; i < sheets.size(); ++i)
            if (sheets[i].RepeatOf < 0 && sheets[i].DetailCount > 0 && sheets[i].Copies != copies[i] + 1)
                report.faults.push_back(mat + "sheet " + std::to_string(i) + " Copies " +
                                        std::to_string(sheets[i].Copies) + " but " + std::to_string(copies[i] + 1) +
                                        " sheets carry it");
    }
    return report;
}

}  // namespace kalvex::checker
