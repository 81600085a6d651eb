#include <gtest/gtest.h>

#include "core/common/text.h"

namespace kalvex {
namespace {

TEST(FirstCharacters, CountsCharacters) {
    EXPECT_EQ(firstCharacters("abcdef", 3), "abc");
    EXPECT_EQ(firstCharacters("ЖЖЖЖ", 2), "ЖЖ");
    EXPECT_EQ(firstCharacters("ab", 5), "ab");
    EXPECT_EQ(firstCharacters("Жab", 0), "");
}

TEST(TrimRules, TextTrimsControlCharactersCellsOnlySpacesAndTabs) {
    EXPECT_EQ(trimText(" \t\r\nOak 16\r\n"), "Oak 16");
    EXPECT_EQ(trimSpaces(" \t12.5\t "), "12.5");
    EXPECT_EQ(trimSpaces("12.5\r"), "12.5\r");
    EXPECT_EQ(trimText(""), "");
}

}  // namespace
}  // namespace kalvex
