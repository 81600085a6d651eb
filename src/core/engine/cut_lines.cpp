#include "core/engine/cut_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "core/engine/detail_sort.h"
#include "core/engine/slot_materials.h"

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

// Comparisons on the difference rounded to three decimals, halves to even:
// the rounded value is 0 exactly when |difference| * 1000 <= 0.5, so the
// sign needs no rounding call (a NaN difference counts as equal, as there).
int cmp(float a, float b) {
    const double v = (static_cast<double>(a) - static_cast<double>(b)) * 1000.0;
    return v > 0.5 ? 1 : v < -0.5 ? -1 : 0;
}

// Segments filed by a position rounded to thousandths: two positions that
// compare equal lie in the same or a neighbouring bucket.
std::int64_t bucket(float v) {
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
// Segments filed by their start point, both coordinates rounded to
// thousandths: the clean-up compares segments starting at the same point,
// and a line holding thousands of segments must not be walked for each.
class StartIndex {
public:
    void add(float x, float y, std::size_t i) { buckets_[key(bucket(x), bucket(y))].push_back(i); }
    template <class F>
    void each(float x, float y, F&& f) const {
        const std::int64_t bx = bucket(x), by = bucket(y);
        constexpr std::int64_t kNan = std::numeric_limits<std::int64_t>::min();
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            if (bx == kNan && dx != 0) continue;
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                if (by == kNan && dy != 0) continue;
                const auto it = buckets_.find(key(bx + dx, by + dy));
                if (it == buckets_.end()) continue;
                for (std::size_t i : it->second) f(i);
            }
        }
    }

private:
    struct Key {
        std::int64_t x, y;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::int64_t>()(k.x) * 1000003u ^ std::hash<std::int64_t>()(k.y);
        }
    };
    static Key key(std::int64_t x, std::int64_t y) { return Key{x, y}; }
    std::unordered_map<Key, std::vector<std::size_t>, Hash> buckets_;
};

// For each rectangle k of a sorted list, the first later rectangle whose
// extent [lo, hi) strictly crosses k's line (hi > line and lo < line, in
// the rounded comparison). Answered offline from the last rectangle to the
// first: a segment tree over the sorted lines keeps, for every line, the
// smallest index inserted so far that crosses it. n log n where a scan of
// the later rectangles would be quadratic.
class FirstCrossing {
public:
    // lines[k], lo[k], hi[k] for each rectangle in sorted order.
    FirstCrossing(const std::vector<float>& lines, const std::vector<float>& lo, const std::vector<float>& hi)
        : n_(lines.size()), answer_(lines.size(), kNone) {
        std::vector<double> points;
        for (float v : lines)
            if (!std::isnan(v)) points.push_back(v);
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
        size_ = points.size();
        tree_.assign(2 * std::max<std::size_t>(size_, 1), kNone);
        for (std::size_t k = n_; k-- > 0;) {
            if (!std::isnan(lines[k])) {
                const std::size_t at =
                    static_cast<std::size_t>(std::lower_bound(points.begin(), points.end(), double(lines[k])) - points.begin());
                answer_[k] = query(at);
            }
            // Lines l with hi > l form a prefix of the sorted lines, lines
            // with lo < l a suffix: their overlap is the crossed range.
            // (The points were floats: converting them back is exact.)
            const auto end = std::partition_point(points.begin(), points.end(),
                                                  [&](double l) { return cmp(hi[k], float(l)) > 0; });
            const auto begin = std::partition_point(points.begin(), points.end(),
                                                    [&](double l) { return cmp(lo[k], float(l)) >= 0; });
            if (begin < end) assign(std::size_t(begin - points.begin()), std::size_t(end - points.begin()), k);
        }
    }
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::size_t operator[](std::size_t k) const { return answer_[k]; }

private:
    void assign(std::size_t from, std::size_t to, std::size_t value) {
        for (std::size_t l = from + size_, r = to + size_; l < r; l >>= 1, r >>= 1) {
            if (l & 1) tree_[l] = std::min(tree_[l], value), ++l;
            if (r & 1) --r, tree_[r] = std::min(tree_[r], value);
        }
    }
    std::size_t query(std::size_t at) const {
        std::size_t best = kNone;
        for (std::size_t i = at + size_; i >= 1; i >>= 1) best = std::min(best, tree_[i]);
        return best;
    }

    std::size_t n_, size_ = 0;
    std::vector<std::size_t> answer_;
    std::vector<std::size_t> tree_;
};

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

bool isRepeat(const std::vector<List>& sheets, std::size_t i) {
    const std::int32_t a = sheets[i].RepeatOf;
    return a >= 0 && static_cast<std::size_t>(a) < sheets.size() && static_cast<std::size_t>(a) != i &&
           sheets[static_cast<std::size_t>(a)].RepeatOf < 0;
}

Rect detailRect(const Detail& d) {
    return d.Rotated ? Rect{d.PosX, d.PosY, d.Y, d.X} : Rect{d.PosX, d.PosY, d.X, d.Y};
}

// One sheet from its rectangles: its placed details in array order, then
// its rests in list order.
void deriveFromRects(List& sheet, std::vector<Rect> rects, float kerf, bool placeBottomUp);

}  // namespace

void DeriveSheetCutLines(List& sheet, int sheetIndex, const std::vector<Detail>& details,
                         const std::vector<RestM>& rests, float kerf, bool placeBottomUp) {
    sheet.Cuts.clear();
    sheet.CutLength = 0;
    std::vector<Rect> rects;
    for (const Detail& d : details)
        if (d.Placed && d.SheetIndex == sheetIndex) rects.push_back(detailRect(d));
    if (rects.empty()) return;
    for (const RestM& r : rests)
        if (r.SheetIndex == sheetIndex && r.Num == sheet.Num) rects.push_back(Rect{r.X, r.Y, r.W, r.H});
    deriveFromRects(sheet, std::move(rects), kerf, placeBottomUp);
}

namespace {

void deriveFromRects(List& sheet, std::vector<Rect> rects, float kerf, bool placeBottomUp) {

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

    // The first later rectangle that crosses a rectangle's line, per pass.
    auto crossings = [&](auto line, auto lo, auto hi) {
        std::vector<float> lines(rects.size()), los(rects.size()), his(rects.size());
        for (std::size_t k = 0; k < rects.size(); ++k) {
            lines[k] = line(rects[k]);
            los[k] = lo(rects[k]);
            his[k] = hi(rects[k]);
        }
        return FirstCrossing(lines, los, his);
    };
    auto y0 = [](const Rect& r) { return r.y; };
    auto y1 = [](const Rect& r) { return r.bottom(); };
    auto x0 = [](const Rect& r) { return r.x; };
    auto x1 = [](const Rect& r) { return r.right(); };
    // A bottom or right edge's cut is drawn a kerf beyond the edge: what it
    // may run into is tested on that line, so it never scores a detail.
    auto yCut = [&](const Rect& r) { return std::min(r.bottom() + kerf, farY); };
    auto xCut = [&](const Rect& r) { return std::min(r.right() + kerf, farX); };

    // Top edges.
    {
        const FirstCrossing crossing = crossings(y0, y0, y1);
        for (std::size_t k = 0; k < rects.size(); ++k) {
            const Rect& a = rects[k];
            if (approx(a.y, TT)) continue;
            float U = X - a.x;
            // Later rectangles lie no further left, so only the first
            // crossing one can stop the cut.
            if (const std::size_t l = crossing[k]; l != FirstCrossing::kNone && lt(rects[l].x, a.x + U))
                U = rects[l].x - a.x;
            if (approx(a.x + U, X)) U = Q - a.x;
            if (!horizontalCovered(a.x, a.y, U)) {
                if (U == X - a.x) U = X - a.x - TR;
                add(segment(a.x, a.y, U, 0, 1));
            }
        }
    }
    // Bottom edges.
    {
        const FirstCrossing crossing = crossings(yCut, y0, y1);
        for (std::size_t k = 0; k < rects.size(); ++k) {
            const Rect& a = rects[k];
            const float line = a.bottom();
            if (approx(line, Y - TB)) continue;
            float U = X - a.x;
            if (const std::size_t l = crossing[k]; l != FirstCrossing::kNone && lt(rects[l].x, a.x + U))
                U = rects[l].x - a.x;
            if (approx(a.x + U, X)) U = Q - a.x;
            const float at = yCut(a);
            if (!horizontalCovered(a.x, at, U)) {
                if (U == X - a.x) U = X - a.x - TR;
                add(segment(a.x, at, U, 0, 3));
            }
        }
    }

    HoareSort(rects.data(), 0, last, [](const Rect& r) { return static_cast<double>(r.y); });
    // Left edges.
    {
        const FirstCrossing crossing = crossings(x0, x0, x1);
        for (std::size_t k = 0; k < rects.size(); ++k) {
            const Rect& a = rects[k];
            if (approx(a.x, TL)) continue;
            float U = Y - a.y;
            if (const std::size_t l = crossing[k]; l != FirstCrossing::kNone && lt(rects[l].y, a.y + U))
                U = rects[l].y - a.y;
            if (approx(a.y + U, Y)) U = R - a.y;
            if (!verticalCovered(a.x, a.y, U)) {
                if (U == Y - a.y) U = Y - a.y - TB;
                add(segment(a.x, a.y, 0, U, 0));
            }
        }
    }
    // Right edges.
    {
        const FirstCrossing crossing = crossings(xCut, x0, x1);
        for (std::size_t k = 0; k < rects.size(); ++k) {
            const Rect& a = rects[k];
            const float line = a.right();
            if (approx(line, X - TR)) continue;
            float U = Y - a.y;
            if (const std::size_t l = crossing[k]; l != FirstCrossing::kNone && lt(rects[l].y, a.y + U))
                U = rects[l].y - a.y;
            if (approx(a.y + U, Y)) U = R - a.y;
            const float at = xCut(a);
            if (!verticalCovered(at, a.y, U)) {
                if (U == Y - a.y) U = Y - a.y - TB;
                add(segment(at, a.y, 0, U, 2));
            }
        }
    }

    // Clean-up. Of two segments that start at the same point and run the
    // same way the longer is kept: ties in the sort key are ordered by the
    // other extent, and the walk keeps the later entry.
    // Marks every entry before i that starts where entry i starts and
    // passes `same`.
    StartIndex starts;
    auto markEarlier = [&starts](std::vector<Cut>& list, std::size_t i, auto&& same) {
        const CutSegment& c = list[i].s;
        starts.each(c.x, c.y, [&](std::size_t j) {
            Cut& e = list[j];
            if (j < i && !e.marked && approx(e.s.y, c.y) && approx(e.s.x, c.x) && same(e.s)) e.marked = true;
        });
    };
    auto fileStarts = [&] {
        starts = StartIndex{};
        for (std::size_t i = 0; i < cuts.size(); ++i) starts.add(cuts[i].s.x, cuts[i].s.y, i);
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

}  // namespace

float SheetCutLength(const LayoutStore& store, int slot, int material, int sheet, bool placeBottomUp) {
    if (store.slotBusy(slot)) return 0;
    const LayoutStore::Slot& s = store.slot(slot);
    if (material < 0 || std::size_t(material) >= s.Sheets.size() || std::size_t(material) >= s.Details.size()) return 0;
    const std::vector<List>& sheets = s.Sheets[std::size_t(material)];
    if (sheet < 0 || std::size_t(sheet) >= sheets.size()) return 0;
    int own = sheet;
    if (isRepeat(sheets, std::size_t(sheet))) own = sheets[std::size_t(sheet)].RepeatOf;
    List copy = sheets[std::size_t(own)];
    DeriveSheetCutLines(copy, own, s.Details[std::size_t(material)], s.Rests, SlotKerf(store, slot, material),
                        placeBottomUp);
    return copy.CutLength;
}

void DeriveCutLines(LayoutStore& store, int slot, bool placeBottomUp) {
    if (store.slotBusy(slot)) return;  // the worker owns it
    LayoutStore::Slot& s = store.slot(slot);
    for (std::size_t m = 0; m < s.Sheets.size(); ++m) {
        if (m >= s.Computed.size() || !s.Computed[m]) continue;
        const float kerf = SlotKerf(store, slot, int(m));
        static const std::vector<Detail> none;
        const std::vector<Detail>& details = m < s.Details.size() ? s.Details[m] : none;
        std::vector<List>& sheets = s.Sheets[m];
        // The rectangles of every sheet in one pass over the details and
        // rests, in the order a sheet-by-sheet scan would find them.
        std::vector<std::vector<Rect>> rects(sheets.size());
        for (const Detail& d : details)
            if (d.Placed && d.SheetIndex >= 0 && static_cast<std::size_t>(d.SheetIndex) < sheets.size())
                rects[static_cast<std::size_t>(d.SheetIndex)].push_back(detailRect(d));
        for (const RestM& r : s.Rests)
            if (r.SheetIndex >= 0 && static_cast<std::size_t>(r.SheetIndex) < sheets.size() &&
                !rects[static_cast<std::size_t>(r.SheetIndex)].empty() &&
                r.Num == sheets[static_cast<std::size_t>(r.SheetIndex)].Num)
                rects[static_cast<std::size_t>(r.SheetIndex)].push_back(Rect{r.X, r.Y, r.W, r.H});
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            if (isRepeat(sheets, i)) continue;
            sheets[i].Cuts.clear();
            sheets[i].CutLength = 0;
            if (!rects[i].empty()) deriveFromRects(sheets[i], std::move(rects[i]), kerf, placeBottomUp);
        }
        // A repeat's details carry no positions of their own: the sheet is
        // cut like the sheet it repeats.
        for (std::size_t i = 0; i < sheets.size(); ++i)
            if (isRepeat(sheets, i)) {
                const List& original = sheets[static_cast<std::size_t>(sheets[i].RepeatOf)];
                sheets[i].Cuts = original.Cuts;
                sheets[i].CutLength = original.CutLength;
            }
    }
}

}  // namespace kalvex
