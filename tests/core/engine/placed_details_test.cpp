#include <gtest/gtest.h>

#include "core/engine/placed_details.h"

namespace kalvex {
namespace {

TEST(PlacedDetails, OnlyPlacedInstancesOfComputedMaterials) {
    LayoutStore store;
    LayoutStore::Slot& slot = store.slot(3);
    slot.Details.resize(3);
    slot.Computed = {1, 0, 1};
    auto detail = [](std::uint16_t nc, bool placed) {
        Detail d;
        d.NC = nc;
        d.Placed = placed ? 1 : 0;
        return d;
    };
    slot.Details[0] = {detail(1, true), detail(1, false), detail(2, true)};
    slot.Details[1] = {detail(3, true)};  // a material that was not computed
    slot.Details[2] = {detail(4, true), detail(4, true)};
    EXPECT_EQ(PlacedDetailRowNumbers(store, 3), (std::vector<std::int32_t>{1, 2, 4, 4}));
    EXPECT_TRUE(PlacedDetailRowNumbers(store, 0).empty());
}

}  // namespace
}  // namespace kalvex
