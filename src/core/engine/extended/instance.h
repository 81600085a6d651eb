#pragma once
// The extended level's view of one material: the details still to be laid
// out and the sheets in array order, in plain arrays, apart from the store's
// records. Sizes are working sizes (the gap included); areas nominal.

#include <cstdint>
#include <vector>

#include "core/engine/store.h"

namespace kalvex::extended {

struct Item {
    float w = 0, h = 0;  // working size, unrotated
    float area = 0;      // nominal area
    std::uint8_t rule = 0;
    std::int32_t id = 0;  // the detail's Id
};

struct Bin {
    float W = 0, H = 0;  // usable area
    float area = 0;      // whole sheet
    std::int32_t index = 0;  // index in the material's sheet array
    bool rest = false;       // a piece moved in from the stock: used up before whole sheets
};

struct Instance {
    int material = 0;
    std::vector<Item> items;
    std::vector<Bin> bins;
    float kerf = 0;
    float minRest = 0;
    int firstCut = 0;        // 0 any, 1 first cuts along X, 2 along Y
    bool hasJoint = false;   // some detail has the joint-rotation rule
    bool hasRests = false;   // some bin is a rest from the stock
    double itemArea = 0;     // nominal area of all items
};

// A sheet row moved in from the stock carries "R" in `Pr`.
inline bool IsStockRest(const List& sheet) { return sheet.Pr == 'R'; }

// The view of material m of a prepared slot (nothing placed yet).
Instance MakeInstance(const LayoutStore& store, int slot, int m, float minRest, int firstCut);

// A leftover next to a detail is fine when it is no strip at all or at
// least the minimal rest.
bool BadLeftover(float leftover, float minRest);

}  // namespace kalvex::extended
