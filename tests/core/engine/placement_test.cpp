// One layout attempt and its steps, driven directly.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "core/engine/search_engine.h"
#include "engine_fixture.h"

namespace kalvex {
namespace {

using testing::BuildJob;
using testing::TestDetail;
using testing::TestSheet;

// Builds a one-sheet job with one material and an Engine on it, then puts the engine by hand in
// the state a search sets before an attempt: joint rotation undecided, the kept remainder very
// high and nothing kept, so the attempt's own result is what run() reads back.
struct Attempt {
    LayoutStore store;
    SearchControl control;
    LcgRandom random{1};
    std::unique_ptr<engine::Engine> engine;

    Attempt(TestSheet sheet, std::vector<TestDetail> details, float kerf, float minRest) {
        const int kinds = BuildJob(store, {sheet}, details, kerf);
        control.random = &random;
        // Level 0 and cuts 0; only the minimal rest varies between tests.
        engine = std::make_unique<engine::Engine>(store, 0, SearchSettings{0, 0, minRest, kinds}, control);
        // init() and loadMaterial(0) must come before any attempt or fit call.
        engine->init();
        engine->loadMaterial(0);
        engine->joint_ = 0;
        engine->bestRemaining_ = 1e16f;
        engine->bestCount_ = 0;
    }
    List& sheet() { return store.slot(0).Sheets[0][0]; }
    // Runs one attempt; returns the kept entries as (Id, x, y, rotated).
    std::vector<std::tuple<int, float, float, int>> run(bool alongX, int variant) {
        engine->startAttempt(sheet());
        if (alongX) engine->layoutBandsAlongX(sheet(), 0, variant);
        else engine->layoutBandsAlongY(sheet(), 0, variant);
        std::vector<std::tuple<int, float, float, int>> out;
        for (int e = 0; e < engine->bestCount_; ++e) {
            const auto& x = engine->best_[e];
            out.emplace_back(x.Id, x.x, x.y, x.rotated);
        }
        return out;
    }
};

using Placed = std::vector<std::tuple<int, float, float, int>>;

TEST(LayoutAttempt, FourSquaresFillTheSheet) {
    // One kind of 500 x 500 with quantity 4 fills 1000 x 1000 row by row, leaving no area.
    Attempt a({1000, 1000}, {{500, 500, 0, 4}}, 0, 0);
    EXPECT_EQ(a.run(true, 0), (Placed{{0, 0, 0, 0}, {1, 500, 0, 0}, {2, 0, 500, 0}, {3, 500, 500, 0}}));
    EXPECT_EQ(a.engine->bestRemaining_, 1000.0f * 1000.0f - 1000000.0f);
}

// A strip left beside a detail that is narrower than the minimal rest spoils the layout, and such
// a layout keeps nothing. A leftover of 1000 - 995 = 5 under rest 10 refuses it, while 10 passes.
// A leftover of 0.0004 counts as none, but 0.002 is a strip. With kerf 4 the exact fit still
// places, because no kerf is needed at the sheet edge. Each case runs in both band directions.
TEST(LayoutAttempt, LeftoverRule) {
    struct Case {
        const char* name;
        TestSheet sheet;
        TestDetail detail;
        float kerf, minRest;
        bool placed;
    };
    const Case cases[] = {
        {"exact fit with kerf: no kerf at the sheet edge", {1000, 600}, {1000, 600}, 4, 0, true},
        {"5 left beside, minimal rest 10", {1000, 1000}, {995, 1000}, 0, 10, false},
        {"10 left beside, minimal rest 10", {1000, 1000}, {990, 1000}, 0, 10, true},
        {"0.0004 left counts as none", {1000, 1000}, {999.9996f, 1000}, 0, 10, true},
        {"0.002 left is a strip", {1000, 1000}, {999.998f, 1000}, 0, 10, false},
        {"too large", {1000, 1000}, {1000.5f, 10}, 0, 0, false},
    };
    for (const Case& c : cases) {
        for (bool alongX : {true, false}) {
            Attempt a(c.sheet, {c.detail}, c.kerf, c.minRest);
            const Placed got = a.run(alongX, 0);
            if (c.placed) EXPECT_EQ(got, (Placed{{0, 0, 0, 0}})) << c.name << " alongX " << alongX;
            else EXPECT_TRUE(got.empty()) << c.name << " alongX " << alongX;
        }
    }
    // bad() directly, with rest 10: magnitudes up to 0.0004 are none, from 0.0006 to 5 are bad in
    // either sign, and 10 or more are fine.
    Attempt a({1000, 1000}, {{10, 10}}, 0, 10);
    struct L {
        float leftover;
        bool bad;
    };
    for (const L& l : {L{0, false}, L{0.0004f, false}, L{-0.0004f, false}, L{0.0006f, true}, L{5, true},
                       L{-5, true}, L{10, false}, L{11, false}})
        EXPECT_EQ(a.engine->bad(l.leftover), l.bad) << l.leftover;
}

// findBestFit scans positions first to last inclusive inside W x H. Rule 0 never turns, rule 1
// prefers unrotated when both ways fit, and an unknown rule never fits. The returned w and h are
// the footprint, swapped when rotated.
TEST(FindBestFit, RotationRules) {
    struct Case {
        const char* name;
        TestDetail detail;
        float W, H;
        bool found;
        float w, h;
        bool rotated;
    };
    const Case cases[] = {
        {"rule 0 fits", {800, 300, 0}, 900, 400, true, 800, 300, false},
        {"rule 0 would fit only turned", {800, 300, 0}, 400, 900, false, 0, 0, false},
        {"rule 1 fits only rotated", {800, 300, 1}, 400, 900, true, 300, 800, true},
        {"rule 1 fits both ways: unrotated", {800, 300, 1}, 900, 900, true, 800, 300, false},
        {"rule 1 fits neither way", {800, 300, 1}, 200, 900, false, 0, 0, false},
        {"unknown rule never fits", {100, 100, 3}, 900, 900, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        Attempt a({1000, 1000}, {c.detail}, 0, 0);
        a.engine->startAttempt(a.sheet());
        const engine::Fit f = a.engine->findBestFit(0, 0, c.W, c.H);
        EXPECT_EQ(f.found, c.found) << c.name;
        if (!c.found) continue;
        EXPECT_EQ(f.w, c.w) << c.name;
        EXPECT_EQ(f.h, c.h) << c.name;
        EXPECT_EQ(f.rotated, c.rotated) << c.name;
    }
}

// Positions follow the given order. Over 0 to 2 the areas are 8100, 10000 and 10000, so the tie
// goes to position 1. Over 0 to 4 the 300 x 300 wins; in 250 x 250 it cannot fit, leaving 150 x
// 150.
TEST(FindBestFit, LargestAreaThenLowerPosition) {
    Attempt a({1000, 1000}, {{90, 90}, {200, 50}, {50, 200}, {300, 300}, {150, 150}}, 0, 0);
    a.engine->startAttempt(a.sheet());
    // 200 x 50 and 50 x 200 have equal areas: the lower position wins.
    EXPECT_EQ(a.engine->findBestFit(0, 2, 1000, 1000).pos, 1);
    EXPECT_EQ(a.engine->findBestFit(0, 4, 1000, 1000).pos, 3);
    EXPECT_EQ(a.engine->findBestFit(0, 4, 250, 250).pos, 4);
    // Placed or in the work list: skipped.
    a.engine->recordPlacement(3, false, 0, 0);
    EXPECT_EQ(a.engine->findBestFit(0, 4, 1000, 1000).pos, 4);
}

TEST(FindBestFit, JointRotationDecidesOnce) {
    // The first joint detail fits only rotated: from then on every joint
    // detail is a candidate only rotated, and only unrotated while turned.
    Attempt a({1000, 1000}, {{600, 200, 2}, {100, 50, 2}}, 0, 0);
    // The 600 x 200 only fits 300 x 700 turned, which fixes joint_ at 2. After that joint details
    // are taken only rotated unless turnedPass_ is set, which flips the allowed orientation.
    auto& e = *a.engine;
    e.startAttempt(a.sheet());
    engine::Fit f = e.findBestFit(0, 1, 300, 700);
    EXPECT_TRUE(f.found);
    EXPECT_EQ(f.pos, 0);
    EXPECT_TRUE(f.rotated);
    EXPECT_EQ(e.joint_, 2);
    f = e.findBestFit(1, 1, 500, 500);  // fits both ways: taken rotated
    EXPECT_TRUE(f.found);
    EXPECT_TRUE(f.rotated);
    EXPECT_EQ(f.w, 50);
    EXPECT_FALSE(e.findBestFit(1, 1, 100, 60).found);  // would fit only unrotated
    e.turnedPass_ = true;
    f = e.findBestFit(1, 1, 500, 500);
    EXPECT_TRUE(f.found);
    EXPECT_FALSE(f.rotated);
    EXPECT_FALSE(e.findBestFit(1, 1, 60, 100).found);

    // A fresh engine whose first joint fit is unrotated records joint_ 1 and then refuses rotated
    // fits.
    Attempt b({1000, 1000}, {{600, 200, 2}, {100, 50, 2}}, 0, 0);
    b.engine->startAttempt(b.sheet());
    f = b.engine->findBestFit(0, 1, 700, 300);  // fits unrotated: decided unrotated
    EXPECT_FALSE(f.rotated);
    EXPECT_EQ(b.engine->joint_, 1);
    EXPECT_FALSE(b.engine->findBestFit(1, 1, 60, 100).found);
}

// chooseExtent returns how far the cut goes along the axis (0 x, 1 y): at the detail's edge if
// some other unplaced detail still fits in the rest after the kerf, else the whole extent. With H
// 600, 600 - 300 - 5 = 295 holds neither 400 x 300 nor 100 x 650. After detail 1 is placed, 900 -
// 300 - 5 = 595 is too short for the 650 of detail 2, so the whole 900 is used.
TEST(ChooseExtent, CutAtTheDetailOnlyWhenSomethingFitsBeyond) {
    Attempt a({1000, 1000}, {{400, 300}, {400, 300}, {100, 650}}, 5, 0);
    auto& e = *a.engine;
    e.startAttempt(a.sheet());
    // Along y: 1000 - 300 - 5 leaves 695, where the 400 x 300 fits.
    EXPECT_EQ(e.chooseExtent(0, 1, 400, 300, 1000, 1000), 300);
    EXPECT_EQ(e.chooseExtent(0, 1, 400, 300, 1000, 600), 600);  // 295 left: nothing
    // Along x: 1000 - 400 - 5 = 595 beside it.
    EXPECT_EQ(e.chooseExtent(0, 0, 400, 300, 1000, 300), 400);
    // 500 - 400 - 5 = 95 holds nothing.
    EXPECT_EQ(e.chooseExtent(0, 0, 400, 300, 500, 300), 500);
    // The excluded detail itself does not count.
    e.recordPlacement(1, false, 0, 0);
    EXPECT_EQ(e.chooseExtent(0, 1, 400, 300, 1000, 900), 900);
}

// 6000 squares of 10 x 10 would fit 10000 on the sheet, yet only 5000 entries are kept, leaving
// 1000000 - 5000 * 100 = 500000.
TEST(LayoutAttempt, WorkListHoldsAtMost5000) {
    Attempt a({1000, 1000}, {{10, 10, 0, 6000}}, 0, 0);
    const Placed got = a.run(true, 0);
    ASSERT_EQ(got.size(), 5000u);
    EXPECT_EQ(a.engine->bestRemaining_, 1000000.0f - 5000 * 100.0f);
    std::set<std::pair<float, float>> corners;
    for (const auto& p : got) corners.emplace(std::get<1>(p), std::get<2>(p));
    EXPECT_EQ(corners.size(), 5000u);  // no two details at one place
}

// Both variants put the band head at the origin, the 300 x 100 beside it at x 600 and the first
// square below that at (600, 100). Both lay out five details, yet the lists differ.
TEST(LayoutAttempt, StackingVariantsAndBandDirections) {
    // One 600 x 400 heads a band; beside it a 300 x 100 piece whose stack
    // area takes 100 x 100 squares. The variants divide that area across
    // or along, and the band directions mirror each other.
    const std::vector<TestDetail> details = {{600, 400}, {300, 100}, {100, 100, 0, 3}};
    Attempt x0({1000, 400}, details, 0, 0);
    const Placed a = x0.run(true, 0);
    Attempt x1({1000, 400}, details, 0, 0);
    const Placed b = x1.run(true, 1);
    for (const Placed& p : {a, b}) {
        ASSERT_GE(p.size(), 3u);
        EXPECT_EQ(p[0], (std::tuple<int, float, float, int>{0, 0, 0, 0}));
        EXPECT_EQ(p[1], (std::tuple<int, float, float, int>{1, 600, 0, 0}));
    }
    EXPECT_EQ(a.size(), 5u);
    EXPECT_EQ(b.size(), 5u);
    // Variant 0 makes columns headed at y 100; variant 1 a row headed at x 600.
    EXPECT_EQ(a[2], (std::tuple<int, float, float, int>{2, 600, 100, 0}));
    EXPECT_EQ(b[2], (std::tuple<int, float, float, int>{2, 600, 100, 0}));
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace kalvex
