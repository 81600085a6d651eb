/*
 * Lays out the items in a given order with guillotine free rectangles. Each placement takes one
 * free rectangle, splits off what remains with one full cut and one shorter cut, and keeps the
 * pieces that could hold the smallest item side. Open bins are searched first: all of them, or
 * only up to the first that fits when firstFit is set. Otherwise the first closed bin in array
 * order that takes the item is opened. free_ and open_ are reset on each call, and the score is
 * built from the unplaced area and the fill of each opened bin.
 */
#include "core/engine/extended/packer.h"

#include <algorithm>
#include <limits>

namespace kalvex::extended {

bool Packer::allowed(const Item& item, bool rotated, std::uint8_t joint) const {
    switch (item.rule) {
        case 0: return !rotated;
        case 1: return true;
        // Rule 2 rotates exactly when joint is 2, so within one pack every joint-rule item has the
        // same orientation. An unknown rule never fits.
        case 2: return rotated == (joint == 2);
        default: return false;
    }
}

void Packer::pack(const std::vector<std::int32_t>& order, const PackParams& params, Packing& out) {
    const std::size_t B = in_.bins.size();
    free_.assign(B, {});
    open_.assign(B, 0);
    out.placements.clear();
    out.binFill.assign(B, 0.0);
    out.binOfItem.assign(in_.items.size(), -1);
    out.binsUsed = 0;
    const float kerf = in_.kerf;
    const float minRest = in_.minRest;
    float minSide = std::numeric_limits<float>::infinity();
    // minSide is taken over all items, placed or not; smaller pieces are dropped because no item
    // could use them.
    for (const Item& it : in_.items) minSide = std::min(minSide, std::min(it.w, it.h));

    struct Choice {
        int bin = -1;
        int rect = -1;
        bool rotated = false;
        double s1 = 0, s2 = 0;
    };
    auto fitsIn = [&](const Free& f, float w, float h) {
        // Both leftover strips must be zero or at least minRest; the kerf is not subtracted here.
        return w <= f.w && h <= f.h && !BadLeftover(f.w - w, minRest) && !BadLeftover(f.h - h, minRest);
    };
    auto scoreOf = [&](const Free& f, float w, float h, double& s1, double& s2) {
        const double dw = static_cast<double>(f.w) - w, dh = static_cast<double>(f.h) - h;
        const double shortSide = std::min(dw, dh), longSide = std::max(dw, dh);
        // A smaller s1, then a smaller s2, wins. Fit 1 prefers the least short-side leftover, fit
        // 2 the least long-side leftover, and the default the least wasted area.
        switch (params.fit) {
            case 1: s1 = shortSide; s2 = longSide; break;
            case 2: s1 = longSide; s2 = shortSide; break;
            default: s1 = static_cast<double>(f.w) * f.h - static_cast<double>(w) * h; s2 = shortSide; break;
        }
    };

    for (const std::int32_t idx : order) {
        const Item& item = in_.items[static_cast<std::size_t>(idx)];
        Choice best;
        auto consider = [&](int b) {
            const std::vector<Free>& rects = free_[static_cast<std::size_t>(b)];
            for (int r = 0; r < static_cast<int>(rects.size()); ++r) {
                const Free& f = rects[static_cast<std::size_t>(r)];
                for (int o = 0; o < 2; ++o) {
                    const bool rot = o == 1;
                    if (!allowed(item, rot, params.joint)) continue;
                    const float w = rot ? item.h : item.w, h = rot ? item.w : item.h;
                    if (!fitsIn(f, w, h)) continue;
                    double s1, s2;
                    scoreOf(f, w, h, s1, s2);
                    // On equal scores the first one found stays: the lower bin, then the lower
                    // rectangle, then unrotated before rotated.
                    if (best.bin < 0 || s1 < best.s1 || (s1 == best.s1 && s2 < best.s2)) best = Choice{b, r, rot, s1, s2};
                }
            }
        };
        for (int b = 0; b < static_cast<int>(B); ++b) {
            if (!open_[static_cast<std::size_t>(b)]) continue;
            consider(b);
            if (params.firstFit && best.bin >= 0) break;
        }
        if (best.bin < 0) {
            // A fresh sheet: the first one, in array order, that takes it.
            for (int b = 0; b < static_cast<int>(B) && best.bin < 0; ++b) {
                if (open_[static_cast<std::size_t>(b)]) continue;
                const Bin& bin = in_.bins[static_cast<std::size_t>(b)];
                // A closed bin gets a single root rectangle for the trial, which is cleared again
                // if the item does not fit, so the bin stays closed.
                free_[static_cast<std::size_t>(b)].assign(1, Free{0, 0, bin.W, bin.H, true});
                consider(b);
                if (best.bin >= 0) {
                    open_[static_cast<std::size_t>(b)] = 1;
                    ++out.binsUsed;
                } else {
                    free_[static_cast<std::size_t>(b)].clear();
                }
            }
        }
        // An item that fits nowhere is skipped and keeps binOfItem -1.
        if (best.bin < 0) continue;
        std::vector<Free>& rects = free_[static_cast<std::size_t>(best.bin)];
        const Free f = rects[static_cast<std::size_t>(best.rect)];
        // The rectangle is removed by moving the last one into its place, which reorders the list
        // and so changes later tie-breaks.
        rects[static_cast<std::size_t>(best.rect)] = rects.back();
        rects.pop_back();
        const float w = best.rotated ? item.h : item.w, h = best.rotated ? item.w : item.h;
        out.placements.push_back(Placement{idx, best.bin, f.x, f.y, best.rotated});
        out.binFill[static_cast<std::size_t>(best.bin)] += item.area;
        out.binOfItem[static_cast<std::size_t>(idx)] = best.bin;

        // rw and bh may go negative when the item nearly fills the rectangle; such pieces fail the
        // minSide check below.
        const float rw = f.w - w - kerf, bh = f.h - h - kerf;
        bool horizontal;  // the cut below the item runs across the whole rectangle
        // A root rectangle obeys firstCut. The piece that spans the full cut inherits root, so
        // firstCut governs it again.
        if (f.root && in_.firstCut == 1) horizontal = true;
        else if (f.root && in_.firstCut == 2) horizontal = false;
        else {
            const double dw = static_cast<double>(f.w) - w, dh = static_cast<double>(f.h) - h;
            switch (params.split) {
                // For a 100×50 rectangle and a 30×20 item: dw = 70 and dh = 30, so split 1 cuts
                // vertically and split 2 cuts horizontally. The default, with a kerf of 0,
                // compares 100·30 = 3000 with 70·50 = 3500 and cuts vertically.
                case 1: horizontal = dw < dh; break;
                case 2: horizontal = dw >= dh; break;
                default: {
                    // Keep the larger of the two possible rests in one piece.
                    const double bottomWhole = static_cast<double>(f.w) * bh, rightWhole = static_cast<double>(rw) * f.h;
                    horizontal = bottomWhole >= rightWhole;
                    break;
                }
            }
        }
        Free right, bottom;
        if (horizontal) {
            bottom = Free{f.x, f.y + h + kerf, f.w, bh, f.root};
            right = Free{f.x + w + kerf, f.y, rw, h, false};
        } else {
            right = Free{f.x + w + kerf, f.y, rw, f.h, f.root};
            bottom = Free{f.x, f.y + h + kerf, w, bh, false};
        }
        // A piece is kept only if both of its sides reach the smallest item side.
        if (right.w >= minSide && right.h >= minSide) rects.push_back(right);
        if (bottom.w >= minSide && bottom.h >= minSide) rects.push_back(bottom);
    }

    Score& s = out.score;
    s = Score{};
    for (std::size_t i = 0; i < in_.items.size(); ++i)
        if (out.binOfItem[i] < 0) s.unplacedArea += in_.items[i].area;
    for (std::size_t b = 0; b < B; ++b) {
        // Only opened bins are scored, so a bin that is tried but not opened adds no sheet area.
        if (open_[b]) s.addBin(in_.bins[b], out.binFill[b]);
    }
}

}  // namespace kalvex::extended
