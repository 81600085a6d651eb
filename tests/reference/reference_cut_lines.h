#pragma once
// The cut-line derivation as first written, with its quadratic scans: the
// literal reference the faster derivation must match segment for segment.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "core/engine/detail_sort.h"
#include "core/engine/records.h"

namespace kalvex::reference {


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

// Comparisons on the difference rounded to three decimals, halves to even:
// the rounded value is 0 exactly when |difference| * 1000 <= 0.5, so the
// sign needs no rounding call (a NaN difference counts as equal, as there).
inline int cmp(float a, float b) {
    const double v = (static_cast<double>(a) - static_cast<double>(b)) * 1000.0;
    return v > 0.5 ? 1 : v < -0.5 ? -1 : 0;
}

// Segments filed by a position rounded to thousandths: two positions that
// compare equal lie in the same or a neighbouring bucket.
inline std::int64_t bucket(float v) {
    const double k = std::floor(static_cast<double>(v) * 1000.0 + 0.5);
    if (!(k > -4e18 && k < 4e18)) return std::numeric_limits<std::int64_t>::min();  // NaN and beyond
    return static_cast<std::int64_t>(k);
}

class SegmentIndex {
public:
    void add(float key, std::size_t i) { buckets_[bucket(key)].push_back(i); }
    template <class F>
    bool any(float key, F&& f) const {
        const std::int64_t k = bucket(key);
        for (std::int64_t d = -1; d <= 1; ++d) {
            if (k == std::numeric_limits<std::int64_t>::min() && d != 0) continue;
            const auto it = buckets_.find(k + d);
            if (it == buckets_.end()) continue;
            for (std::size_t i : it->second)
                if (f(i)) return true;
        }
        return false;
    }

private:
    std::unordered_map<std::int64_t, std::vector<std::size_t>> buckets_;
};
inline bool approx(float a, float b) { return cmp(a, b) == 0; }
inline bool gt(float a, float b) { return cmp(a, b) > 0; }
inline bool ge(float a, float b) { return cmp(a, b) >= 0; }
inline bool lt(float a, float b) { return cmp(a, b) < 0; }

inline CutSegment segment(float x, float y, float w, float h, int flag) {
    CutSegment s{x, y, w, h, 0, 0, 0, 0};
    if (flag == 0) s.CutLeft = 1;
    if (flag == 1) s.CutTop = 1;
    if (flag == 2) s.CutRight = 1;
    if (flag == 3) s.CutBottom = 1;
    return s;
}

inline bool isRepeat(const std::vector<List>& sheets, std::size_t i) {
    const std::int32_t a = sheets[i].RepeatOf;
    return a >= 0 && static_cast<std::size_t>(a) < sheets.size() && static_cast<std::size_t>(a) != i &&
           sheets[static_cast<std::size_t>(a)].RepeatOf < 0;
}

inline void ReferenceSheetCutLines(List& sheet, int sheetIndex, const std::vector<Detail>& details,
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
    SegmentIndex byY, byX;
    auto add = [&](const CutSegment& s, bool trim = false) {
        byY.add(s.y, cuts.size());
        byX.add(s.x, cuts.size());
        cuts.push_back(Cut{s, trim, false});
    };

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
        return byY.any(y, [&](std::size_t i) {
            const CutSegment& c = cuts[i].s;
            return approx(c.y, y) && !gt(c.x, x) && ge(c.w, U);
        });
    };
    auto verticalCovered = [&](float x, float y, float U) {
        return byX.any(x, [&](std::size_t i) {
            const CutSegment& c = cuts[i].s;
            return approx(c.x, x) && !gt(c.y, y) && ge(c.h, U);
        });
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
        // Crossing tested where the cut is drawn, a kerf below the edge.
        const float at = std::min(line + kerf, farY);
        for (std::size_t l = k + 1; l < rects.size(); ++l) {
            const Rect& b = rects[l];
            if (gt(b.bottom(), at) && lt(b.y, at) && lt(b.x, a.x + U)) {
                U = b.x - a.x;
                break;
            }
        }
        if (approx(a.x + U, X)) U = Q - a.x;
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
        const float at = std::min(line + kerf, farX);
        for (std::size_t l = k + 1; l < rects.size(); ++l) {
            const Rect& b = rects[l];
            if (gt(b.right(), at) && lt(b.x, at) && lt(b.y, a.y + U)) {
                U = b.y - a.y;
                break;
            }
        }
        if (approx(a.y + U, Y)) U = R - a.y;
        if (!verticalCovered(at, a.y, U)) {
            if (U == Y - a.y) U = Y - a.y - TB;
            add(segment(at, a.y, 0, U, 2));
        }
    }

    // Clean-up. Of two segments that start at the same point and run the
    // same way the longer is kept: ties in the sort key are ordered by the
    // other extent, and the walk keeps the later entry.
    // Marks every entry before i that starts where entry i starts and
    // passes `same`.
    SegmentIndex starts;
    auto markEarlier = [&starts](std::vector<Cut>& list, std::size_t i, auto&& same) {
        const CutSegment& c = list[i].s;
        starts.any(c.y, [&](std::size_t j) {
            Cut& e = list[j];
            if (j < i && !e.marked && approx(e.s.y, c.y) && approx(e.s.x, c.x) && same(e.s)) e.marked = true;
            return false;
        });
    };
    auto fileStarts = [&] {
        starts = SegmentIndex{};
        for (std::size_t i = 0; i < cuts.size(); ++i) starts.add(cuts[i].s.y, i);
    };
    std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) {
        const int c = cmp(a.s.w, b.s.w);
        return c != 0 ? c < 0 : cmp(a.s.h, b.s.h) < 0;
    });
    fileStarts();
    for (std::size_t i = cuts.size(); i-- > 0;) {
        Cut& c = cuts[i];
        if (c.marked) continue;
        const bool horizontal = c.s.CutTop || c.s.CutBottom;
        if ((horizontal && (approx(c.s.y, 0) || approx(c.s.y, TT))) || (c.s.CutRight && approx(c.s.x + c.s.w, X)) ||
            (c.s.CutBottom && approx(c.s.y + c.s.h, Y))) {
            c.marked = true;
            continue;
        }
        markEarlier(cuts, i, [&](const CutSegment& e) { return approx(e.w, c.s.w); });
    }
    std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) {
        const int c = cmp(a.s.h, b.s.h);
        return c != 0 ? c < 0 : cmp(a.s.w, b.s.w) < 0;
    });
    fileStarts();
    for (std::size_t i = cuts.size(); i-- > 0;) {
        Cut& c = cuts[i];
        if (c.marked) continue;
        if ((c.s.CutLeft || c.s.CutRight) && (approx(c.s.x, 0) || approx(c.s.x, TL))) {
            c.marked = true;
            continue;
        }
        markEarlier(cuts, i, [&](const CutSegment& e) { return approx(e.h, c.s.h); });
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

}  // namespace kalvex::reference
