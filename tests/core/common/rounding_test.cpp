/*
 * Checks the rounding helpers. roundTo rounds to a number of decimals, sending halves to the even
 * digit. roundHalfEven, roundHalfAway and truncate each turn a double into a 64-bit integer under
 * their own rule, with NaN giving 0 and huge values clamped to the int64 limits. nearlyEqual calls
 * two values equal when their difference rounds to zero at three decimals.
 */
#include <gtest/gtest.h>

#include "core/common/rounding.h"

namespace kalvex {
namespace {

TEST(Rounding, RoundToHalvesGoToEven) {
    struct Case { double value; int decimals; double expected; };
    // 0.0015 and 0.0025 both become 0.002, the even last digit. The negative half goes the same
    // way in magnitude, and -0.0004 rounds to zero.
    const Case cases[] = {
        {0.0005, 3, 0.0},   {0.0015, 3, 0.002}, {0.0025, 3, 0.002}, {-0.0015, 3, -0.002},
        {2.5, 0, 2.0},      {3.5, 0, 4.0},      {1.2345, 2, 1.23},  {1.236, 2, 1.24},
        {12.0, 0, 12.0},    {-0.0004, 3, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(roundTo(c.value, c.decimals), c.expected) << c.value << " @" << c.decimals;
}

TEST(Rounding, IntegerRules) {
    struct Case { double value; std::int64_t even, away, trunc; };
    // 12.25 * 10 is 122.5, where half-even gives 122 and half-away gives 123. truncate drops
    // toward zero, so -2.6 gives -2 while both rounding rules give -3.
    const Case cases[] = {
        {12.35 * 10, 124, 124, 123}, {12.25 * 10, 122, 123, 122}, {0.5, 0, 1, 0},
        {1.5, 2, 2, 1},              {-0.5, 0, -1, 0},             {-2.5, -2, -3, -2},
        {-2.6, -3, -3, -2},          {7.49, 7, 7, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundHalfEven(c.value), c.even) << c.value;
        EXPECT_EQ(roundHalfAway(c.value), c.away) << c.value;
        EXPECT_EQ(truncate(c.value), c.trunc) << c.value;
    }
}

TEST(Rounding, HugeAndNanDoNotOverflow) {
    // NaN has no integer value and becomes 0, and ±1e300 clamp to the int64 limits instead of
    // overflowing.
    EXPECT_EQ(roundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(truncate(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(roundHalfAway(-1e300), std::numeric_limits<std::int64_t>::min());
}

TEST(Rounding, NearlyEqualUsesThreeDecimals) {
    // The difference 0.0004 rounds to 0.000, so the values count as equal; 0.0016 rounds to 0.002
    // and does not.
    EXPECT_TRUE(nearlyEqual(100.0, 100.0004));
    EXPECT_TRUE(nearlyEqual(0.0, 0.0005));  // the difference rounds to 0.000, halves to even
    // 0.0015 is a half and goes to the even digit, giving 0.002, so these are not equal.
    EXPECT_FALSE(nearlyEqual(0.0, 0.0015));
    EXPECT_FALSE(nearlyEqual(100.0, 100.0016));
    EXPECT_FALSE(nearlyEqual(0.0, 0.001));
}

}  // namespace
}  // namespace kalvex
