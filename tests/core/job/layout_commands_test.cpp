#include <gtest/gtest.h>

#include "core/job/layout_commands.h"

namespace kalvex {
namespace {

TEST(RemoveUsedSheets, TakesTheUsedCopiesFromEachRow) {
    struct Case { std::int32_t q; std::vector<SheetUse> uses; std::vector<std::int32_t> left; };
    const Case cases[] = {
        {3, {{1, 3}}, {}},           // all three used: the row goes
        {5, {{1, 3}}, {2}},          // two stay
        {5, {{1, 2}, {1, 3}}, {}},   // two layouts of the same row use all five
        {2, {{1, 3}}, {}},           // more used than held: never negative
        {4, {{7, 1}}, {4}},          // a row number the table no longer has
        {4, {{1, 0}}, {4}},
    };
    for (const Case& c : cases) {
        SheetTable t;
        SheetRow r;
        r.Q = c.q;
        t.append(r);
        SheetRow other;
        other.Q = 9;
        t.append(other);
        RenumberRows(t);
        RemoveUsedSheets(t, c.uses);
        std::vector<std::int32_t> left;
        for (std::size_t i = 0; i + 1 < t.rows.size(); ++i) left.push_back(t.rows[i].Q);
        EXPECT_EQ(left, c.left) << "Q " << c.q;
        EXPECT_EQ(t.rows.back().Q, 9);
        EXPECT_EQ(t.rows.back().NC, std::int32_t(t.rows.size()));
        EXPECT_EQ(t.current, 0);
    }
}

}  // namespace
}  // namespace kalvex
