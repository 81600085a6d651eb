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
    // The unplaced strip shows every material's leftovers, calculated or not.
    slot.Details[1].push_back(detail(5, false));
    EXPECT_EQ(UnplacedDetailCount(store, 3), 2);
    EXPECT_EQ(UnplacedDetailCount(store, 0), 0);
}

}  // namespace
}  // namespace kalvex

namespace kalvex {
namespace {

TEST(UsedSheets, SheetsInUseWithDetailsOfComputedMaterials) {
    LayoutStore store;
    LayoutStore::Slot& slot = store.slot(0);
    slot.Sheets.resize(2);
    slot.Computed = {1, 0};
    auto sheet = [](std::uint16_t nc, bool used, std::uint16_t details, std::int32_t copies) {
        List s;
        s.NC = nc;
        s.Used = used ? 1 : 0;
        s.DetailCount = details;
        s.Copies = copies;
        return s;
    };
    // A repeat is in use but holds no details of its own; its original counts it in Copies.
    slot.Sheets[0] = {sheet(1, true, 4, 2), sheet(1, true, 0, 0), sheet(2, false, 0, 1), sheet(3, true, 1, 1)};
    slot.Sheets[1] = {sheet(4, true, 2, 1)};
    const std::vector<UsedSheet> used = UsedSheets(store, 0);
    ASSERT_EQ(used.size(), 2u);
    EXPECT_EQ(used[0].rowNumber, 1);
    EXPECT_EQ(used[0].copies, 2);
    EXPECT_EQ(used[1].rowNumber, 3);
    EXPECT_EQ(used[1].copies, 1);
}

}  // namespace
}  // namespace kalvex
