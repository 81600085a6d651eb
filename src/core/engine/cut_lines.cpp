#include "core/engine/cut_lines.h"

#include <algorithm>

#include "core/common/rounding.h"
#include "core/engine/detail_sort.h"

namespace kalvex {
namespace {

struct Rect {
    float x, y, w, h;
    float right() const { return x + w; }
    float bottom() const { return y + h; }
};

struct Cut {
    CutSegment s;
    bool trim = false;
    bool marked = false;
};

// Comparisons on the difference rounded to three decimals.
int cmp(float a, float b) {
    const double d = roundTo(static_cast<double>(a) - static_cast<double>(b), 3);
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}
bool approx(float a, float b) { return cmp(a, b) == 0; }
bool gt(float a, float b) { return cmp(a, b) > 0; }
bool ge(float a, float b) { return cmp(a, b) >= 0; }
bool lt(float a, float b) { return cmp(a, b) < 0; }

CutSegment segment(float x, float y, float w, float h, int flag) {
    CutSegment s{x, y, w, h, 0, 0, 0, 0};
    if (flag == 0) s.CutLeft = 1;
    if (flag == 1) s.CutTop = 1;
    if (flag == 2) s.CutRight = 1;
    if (flag == 3) s.CutBottom = 1;
    return s;
}

}  // namespace

void DeriveSheetCutLines(List& sheet, int sheetIndex, const std::vector<Detail>& details,
                         const std::vector<RestM>& rests, float kerf, bool placeBottomUp) {
    sheet.Cuts.clear();
    sheet.CutLength = 0;

    std::vector<Rect> rects;
    for (const Detail& d : details)
        if (d.Placed && d.SheetIndex == sheetIndex)
            rects.push_back(d.Rotated ? Rect{d.PosX, d.PosY, d.Y, d.X} : Rect{d.PosX, d.PosY, d.X, d.Y});
    if (rects.empty()) return;
    for (const RestM& r : rests)
        if (r.SheetIndex == sheetIndex && r.Num == sheet.Num) rects.push_back(Rect{r.X, r.Y, r.W, r.H});

    const float X = sheet.X, Y = sheet.Y, TL = sheet.TL, TT = sheet.TT, TR = sheet.TR, TB = sheet.TB;
    // Everything is derived on top-down positions; a bottom-up sheet's
    // segments are mirrored only after the clean-up, which tests positions
    // against the top trim.
    if (placeBottomUp)
        for (Rect& r : rects) r.y = Y - TB - (r.y - TT) - r.h;

    // Used extent. It never reaches past the usable area: a detail flush
    // with its far edge would otherwise push the cuts around the used area
    // one kerf outside the sheet.
    float Q = 0, R = 0;
    for (const Rect& r : rects) {
        if (r.right() > Q) Q = r.right() + kerf;
        if (r.bottom() > R) R = r.bottom() + kerf;
    }
    const float farX = X - TR, farY = Y - TB;
    if (Q > farX) Q = farX;
    if (R > farY) R = farY;

    std::vector<Cut> cuts;
    auto add = [&](const CutSegment& s, bool trim = false) { cuts.push_back(Cut{s, trim, false}); };

    if (TT != 0) add(segment(0, TT, X, 0, 1), true);
    if (TB != 0) add(segment(0, Y - TB, X, 0, 3), true);
    if (TL != 0) add(segment(TL, 0, 0, Y, 0), true);
    if (TR != 0) add(segment(X - TR, 0, 0, Y, 2), true);

    const float UX = X - TL - TR, UY = Y - TT - TB;
    if (R / UY > Q / UX) {
        add(segment(Q, TT, 0, UY, 2));
        add(segment(TL, R, Q - TL, 0, 3));
    } else {
        add(segment(TL, R, UX, 0, 3));
        add(segment(Q, TT, 0, R - TT, 2));
    }

    const std::int64_t last = static_cast<std::int64_t>(rects.size()) - 1;
    HoareSort(rects.data(), 0, last, [](const Rect& r) { return static_cast<double>(r.x); });

    auto horizontalCovered = [&](float x, float y, float U) {
        for (const Cut& c : cuts)
            if (approx(c.s.y, y) && !gt(c.s.x, x) && ge(c.s.w, U)) return true;
        return false;
    };
    auto verticalCovered = [&](float x, float y, float U) {
        for (const Cut& c : cuts)
            if (approx(c.s.x, x) && !gt(c.s.y, y) && ge(c.s.h, U)) return true;
        return false;
    };

    // Top edges.
    for (std::size_t k = 0; k < rects.size(); ++k) {
        const Rect& a = rects[k];
        if (approx(a.y, TT)) continue;
        float U = X - a.x;
        for (std::size_t l = k + 1; l < rects.size(); ++l) {
            const Rect& b = rects[l];
            if (gt(b.bottom(), a.y) && lt(b.y, a.y) && lt(b.x, a.x + U)) {
                U = b.x - a.x;
                break;
            }
        }
        if (approx(a.x + U, X)) U = Q - a.x;
        if (!horizontalCovered(a.x, a.y, U)) {
            if (U == X - a.x) U = X - a.x - TR;
            add(segment(a.x, a.y, U, 0, 1));
        }
    }
    // Bottom edges.
    for (std::size_t k = 0; k < rects.size(); ++k) {
        const Rect& a = rects[k];
        const float line = a.bottom();
        if (approx(line, Y - TB)) continue;
        float U = X - a.x;
        for (std::size_t l = k + 1; l < rects.size(); ++l) {
            const Rect& b = rects[l];
            if (gt(b.bottom(), line) && lt(b.y, line) && lt(b.x, a.x + U)) {
                U = b.x - a.x;
                break;
            }
        }
        if (approx(a.x + U, X)) U = Q - a.x;
        const float at = std::min(line + kerf, farY);
        if (!horizontalCovered(a.x, at, U)) {
            if (U == X - a.x) U = X - a.x - TR;
            add(segment(a.x, at, U, 0, 3));
        }
    }

    HoareSort(rects.data(), 0, last, [](const Rect& r) { return static_cast<double>(r.y); });
    // Left edges.
    for (std::size_t k = 0; k < rects.size(); ++k) {
        const Rect& a = rects[k];
        if (approx(a.x, TL)) continue;
        float U = Y - a.y;
        for (std::size_t l = k + 1; l < rects.size(); ++l) {
            const Rect& b = rects[l];
            if (gt(b.right(), a.x) && lt(b.x, a.x) && lt(b.y, a.y + U)) {
                U = b.y - a.y;
                break;
            }
        }
        if (approx(a.y + U, Y)) U = R - a.y;
        if (!verticalCovered(a.x, a.y, U)) {
            if (U == Y - a.y) U = Y - a.y - TB;
            add(segment(a.x, a.y, 0, U, 0));
        }
    }
    // Right edges.
    for (std::size_t k = 0; k < rects.size(); ++k) {
        const Rect& a = rects[k];
        const float line = a.right();
        if (approx(line, X - TR)) continue;
        float U = Y - a.y;
        for (std::size_t l = k + 1; l < rects.size(); ++l) {
            const Rect& b = rects[l];
            if (gt(b.right(), line) && lt(b.x, line) && lt(b.y, a.y + U)) {
                U = b.y - a.y;
                break;
            }
        }
        if (approx(a.y + U, Y)) U = R - a.y;
        const float at = std::min(line + kerf, farX);
        if (!verticalCovered(at, a.y, U)) {
            if (U == Y - a.y) U = Y - a.y - TB;
            add(segment(at, a.y, 0, U, 2));
        }
    }

    // Clean-up. Of two segments that start at the same point and run the
    // same way the longer is kept: ties in the sort key are ordered by the
    // other extent, and the walk keeps the later entry.
    std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) {
        const int c = cmp(a.s.w, b.s.w);
        return c != 0 ? c < 0 : cmp(a.s.h, b.s.h) < 0;
    });
    for (std::size_t i = cuts.size(); i-- > 0;) {
        Cut& c = cuts[i];
        if (c.marked) continue;
        const bool horizontal = c.s.CutTop || c.s.CutBottom;
        if ((horizontal && (approx(c.s.y, 0) || approx(c.s.y, TT))) || (c.s.CutRight && approx(c.s.x + c.s.w, X)) ||
            (c.s.CutBottom && approx(c.s.y + c.s.h, Y))) {
            c.marked = true;
            continue;
        }
        for (std::size_t j = 0; j < i; ++j)
            if (!cuts[j].marked && approx(cuts[j].s.y, c.s.y) && approx(cuts[j].s.x, c.s.x) && approx(cuts[j].s.w, c.s.w))
                cuts[j].marked = true;
    }
    std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) {
        const int c = cmp(a.s.h, b.s.h);
        return c != 0 ? c < 0 : cmp(a.s.w, b.s.w) < 0;
    });
    for (std::size_t i = cuts.size(); i-- > 0;) {
        Cut& c = cuts[i];
        if (c.marked) continue;
        if ((c.s.CutLeft || c.s.CutRight) && (approx(c.s.x, 0) || approx(c.s.x, TL))) {
            c.marked = true;
            continue;
        }
        for (std::size_t j = 0; j < i; ++j)
            if (!cuts[j].marked && approx(cuts[j].s.y, c.s.y) && approx(cuts[j].s.x, c.s.x) && approx(cuts[j].s.h, c.s.h))
                cuts[j].marked = true;
    }

    float length = 0;
    for (Cut& c : cuts) {
        if (c.marked) continue;
        if (placeBottomUp && !c.trim) c.s.y = Y - TB - (c.s.y - TT) - c.s.h;
        sheet.Cuts.push_back(c.s);
        length = length + c.s.w + c.s.h;
    }
    sheet.CutLength = length;
}

void DeriveCutLines(LayoutStore& store, int slot, bool placeBottomUp) {
    LayoutStore::Slot& s = store.slot(slot);
    for (std::size_t m = 0; m < s.Sheets.size(); ++m) {
        if (m >= s.Computed.size() || !s.Computed[m]) continue;
        const float kerf = m < store.MaterialKerf.size() ? store.MaterialKerf[m] : 0.0f;
        static const std::vector<Detail> none;
        const std::vector<Detail>& details = m < s.Details.size() ? s.Details[m] : none;
        for (std::size_t i = 0; i < s.Sheets[m].size(); ++i)
            DeriveSheetCutLines(s.Sheets[m][i], static_cast<int>(i), details, s.Rests, kerf, placeBottomUp);
    }
}

}  // namespace kalvex
