/*
 * Checks the catalogue's order. compareMaterialNames compares names without letter case, Cyrillic
 * included, with Latin before Cyrillic. Names that differ only in case put capitals first.
 * sortCatalogue orders by name and keeps entries with the very same name in number order.
 */
#include <gtest/gtest.h>

#include "core/job/catalogue_order.h"

namespace kalvex {
namespace {

TEST(CatalogueOrder, NamesCompareWithoutLetterCase) {
    struct Case { const char* a; const char* b; int sign; };
    const Case cases[] = {
        {"apple", "Banana", -1}, {"MDF", "mdf", -1},     {"mdf", "MDF", 1},   {"Дуб", "дуб", -1},
        {"дуб", "Ель", -1},      {"Ёлка", "ёж", 1},       {"ab", "abc", -1},   {"Zeta", "Альфа", -1},
        {"same", "same", 0},
    };
    for (const auto& c : cases) {
        const int r = compareMaterialNames(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(CatalogueOrder, EqualNamesKeepNumberOrder) {
    // The two entries named exactly "oak" (numbers 5 and 1) must come out as 1 then 5; the third
    // field takes no part in the order.
    Catalogue c = {{5, "oak", 3}, {2, "Birch", 3}, {1, "oak", 4}, {3, "Oak", 2}};
    sortCatalogue(c);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].Num, 2);
    EXPECT_EQ(c[1].Num, 3);  // "Oak" sorts before "oak" on the exact text
    EXPECT_EQ(c[2].Num, 1);
    EXPECT_EQ(c[3].Num, 5);
}

}  // namespace
}  // namespace kalvex
