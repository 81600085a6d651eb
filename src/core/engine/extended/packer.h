#pragma once
// Lays a sequence of items out on the bins with guillotine cuts. Every bin
// keeps a list of free rectangles; an item goes into a free rectangle at
// its corner, and the rest of that rectangle is split by one cut into two
// new free rectangles, so every layout is a tree of edge-to-edge cuts.

#include <cstdint>
#include <vector>

#include "core/engine/extended/instance.h"

namespace kalvex::extended {

struct PackParams {
    std::uint8_t fit = 0;    // 0 least area left, 1 shortest side left, 2 longest side left
    std::uint8_t split = 0;  // 0 the larger rest whole, 1 cut along the shorter leftover, 2 along the longer
    bool firstFit = true;    // the lowest bin that takes the item, else the best over all open bins
    std::uint8_t joint = 1;  // joint-rotation details: 1 unrotated, 2 rotated
};

struct Placement {
    std::int32_t item = -1;  // index into Instance::items
    std::int32_t bin = -1;   // index into Instance::bins
    float x = 0, y = 0;      // within the usable area
    bool rotated = false;
};

// Better is less, field by field, except restFill: a shop uses up its rests
// before it opens a whole sheet, so whole sheets count first, then what the
// rests take, then the area of all bins. A job without rests has no rest
// fields and is scored as before.
struct Score {
    double unplacedArea = 0;  // nominal area left over
    double sheetArea = 0;     // area of the whole sheets used (rests from the stock not counted)
    double restFill = 0;      // nominal area laid on rests from the stock: more is better
    double binArea = 0;       // area of all sheets used, rests included
    double spread = 0;        // minus the sum of squared fill ratios

    // Counts bin `b`, used and holding `fill` of nominal area.
    void addBin(const Bin& b, double fill) {
        if (b.rest) restFill += fill;
        else sheetArea += b.area;
        binArea += b.area;
        const double ratio = fill / b.area;
        spread -= ratio * ratio;
    }
    bool operator<(const Score& o) const {
        if (unplacedArea != o.unplacedArea) return unplacedArea < o.unplacedArea;
        if (sheetArea != o.sheetArea) return sheetArea < o.sheetArea;
        if (restFill != o.restFill) return restFill > o.restFill;
        if (binArea != o.binArea) return binArea < o.binArea;
        return spread < o.spread;
    }
    bool operator<=(const Score& o) const { return !(o < *this); }
};

struct Packing {
    std::vector<Placement> placements;   // in placing order
    std::vector<double> binFill;          // nominal area per bin
    std::vector<std::int32_t> binOfItem;  // -1 unplaced
    Score score;
    int binsUsed = 0;
};

class Packer {
public:
    explicit Packer(const Instance& instance) : in_(instance) {}
    void pack(const std::vector<std::int32_t>& order, const PackParams& params, Packing& out);

private:
    struct Free {
        float x, y, w, h;
        bool root;  // the rest of the sheet beyond its first cuts
    };
    bool allowed(const Item& item, bool rotated, std::uint8_t joint) const;

    const Instance& in_;
    std::vector<std::vector<Free>> free_;  // per bin
    std::vector<std::uint8_t> open_;
};

}  // namespace kalvex::extended
