/*
 * Checks FindFreeRect and PlacementIsClear on a 3000 x 2000 sheet with 10 mm trims and a 4 mm
 * kerf. FindFreeRect takes a point on one sheet and answers the free rectangle around it as x0, y0
 * and its far corner, or none when the point lies in the band along a detail's edge.
 * PlacementIsClear answers whether a rectangle keeps a kerf from every placed detail and stays
 * inside the trims.
 */
#include <gtest/gtest.h>

#include "core/editing/free_rect.h"
#include "core/editing/layout_editor.h"
#include "editing_fixture.h"

namespace kalvex {
namespace {

using namespace editing_test;

// x and y are the clicked point; expected is the rectangle the search must answer, or an empty
// FreeRect for none.
struct FreeRectCase {
    const char* name;
    std::vector<Detail> details;
    std::vector<RestM> rests;
    double x, y;
    FreeRect expected;
};

// Each rest lies on sheet 0 with the fixture's material, which is the sheet and material the
// searches below ask for.
RestM rest(float x, float y, float w, float h) {
    RestM r;
    r.X = x, r.Y = y, r.W = w, r.H = h, r.Area = w * h, r.SheetIndex = 0, r.Num = kNum;
    return r;
}

// The 500 x 300 detail at (10, 10) ends at x 510 and y 310, so a kerf past it gives 514 and 314.
// The cases show the edge band spans points up to 516 on x and from 312 to 316 on y, while the far
// corner always stops at the trims, 2990 and 1990.
TEST(FindFreeRect, SheetOf3000By2000WithTrims10) {
    const Detail d500 = placed(detail(0, 1, 500, 300), 0, 10, 10);
    const FreeRect none{};
    const std::vector<FreeRectCase> cases = {
        {"empty sheet: the usable area", {}, {}, 700, 100, {10, 10, 2990, 1990}},
        {"right of a detail: x0 = 500 + 10 + 4, full height", {d500}, {}, 700, 100, {514, 10, 2990, 1990}},
        {"x = 511 lies in the band of the detail's right edge", {d500}, {}, 511, 100, none},
        {"y = 312 lies in the band of the lower edge across the sheet", {d500}, {}, 2500, 312, none},
        {"y = 316 is the band's last point", {d500}, {}, 2500, 316, none},
        {"y = 317 is past the band", {d500}, {}, 2500, 317, {514, 10, 2990, 1990}},
        {"only a marked rest: the whole usable area", {}, {rest(1000, 10, 500, 500)}, 700, 100, {10, 10, 2990, 1990}},
        {"full-height strip bounded by the nearer of two details",
         {d500, placed(detail(1, 2, 400, 400), 0, 600, 600)}, {}, 1500, 100, {1004, 10, 2990, 1990}},
        {"full-width strip below a detail", {d500}, {}, 200, 1000, {10, 314, 2990, 1990}},
        {"a rest is an obstacle once a detail is placed", {d500}, {rest(1000, 10, 500, 500)}, 700, 100,
         {514, 10, 996, 1990}},
        {"a corner cut keeps the larger area",
         {d500, placed(detail(1, 2, 300, 300), 0, 1000, 500), placed(detail(2, 3, 200, 200), 0, 600, 1200)},
         {}, 200, 600, {10, 314, 596, 1990}},
    };
    for (const FreeRectCase& c : cases) {
        LayoutStore st = store({sheet(3000, 2000, 10)}, c.details);
        st.slot(0).Rests = c.rests;
        // The point is passed y first, then x.
        EXPECT_EQ(FindFreeRect(st.slot(0), 0, kNum, 0, 4, c.y, c.x), c.expected) << c.name;
    }
}

// 516.0006 rounds to 516.001, which is just past the band, so a rectangle is found.
TEST(FindFreeRect, PointAndKerfAreRoundedToThreeDecimals) {
    LayoutStore st = store({sheet(3000, 2000, 10)}, {placed(detail(0, 1, 500, 300), 0, 10, 10)});
    // 4.0004 rounds to 4: x0 stays 514.
    EXPECT_EQ(FindFreeRect(st.slot(0), 0, kNum, 0, 4.0004f, 100, 700).x0, 514);
    // 516.0004 rounds to 516, the last point of the band.
    EXPECT_TRUE(FindFreeRect(st.slot(0), 0, kNum, 0, 4, 100, 516.0004).none());
    EXPECT_FALSE(FindFreeRect(st.slot(0), 0, kNum, 0, 4, 100, 516.0006).none());
}

// Detail 0 occupies 10..510 by 10..310. At x 514 the gap is exactly the kerf, while 513 is one
// short. A 100-wide box at 2890 ends on the right trim at 2990, and one at 2891 runs over it.
TEST(PlacementIsClear, KerfAndUsableArea) {
    LayoutStore st = store({sheet(3000, 2000, 10)}, {placed(detail(0, 1, 500, 300), 0, 10, 10)});
    const auto& s = st.slot(0);
    struct Case {
        const char* name;
        double x, y, w, h;
        bool clear;
    } cases[] = {
        {"a kerf to the right", 514, 10, 100, 100, true},
        {"closer than the kerf", 513, 10, 100, 100, false},
        {"a kerf below", 10, 314, 100, 100, true},
        {"in the top trim", 600, 9, 100, 100, false},
        {"touching the right trim", 2890, 10, 100, 100, true},
        {"over the right trim", 2891, 10, 100, 100, false},
        {"diagonally apart", 514, 314, 10, 10, true},
    };
    for (const Case& c : cases) EXPECT_EQ(PlacementIsClear(s, 0, 0, c.x, c.y, c.w, c.h, 4), c.clear) << c.name;
}

}  // namespace
}  // namespace kalvex
