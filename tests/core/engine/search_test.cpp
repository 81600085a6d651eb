// The search driver: passes, orientations, writing the best layout, repeats.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/engine/cut_lines.h"
#include "core/engine/detail_sort.h"
#include "core/engine/search.h"
#include "engine_fixture.h"

namespace kalvex {
namespace {

using testing::BuildJob;
using testing::TestDetail;
using testing::TestSheet;

// Runs slot 0 with a fixed seed of 3, so each test's layout is repeatable.
SearchOutcome search(LayoutStore& store, int kinds, int level = 0, int cuts = 0, float minRest = 0) {
    LcgRandom random(3);
    SearchControl control;
    control.random = &random;
    return RunSearch(store, 0, SearchSettings{level, cuts, minRest, kinds}, control);
}

const Detail& byId(const LayoutStore& store, int id) {
    for (const Detail& d : store.slot(0).Details[0])
        if (d.Id == id) return d;
    // Throws rather than returning an invalid reference, so a missing id fails the test.
    throw std::runtime_error("no such detail");
}

TEST(SearchDriver, AttemptsPerSheet) {
    struct Case {
        int level, cuts;
        std::int64_t attempts;
    };
    // Level 0 gives 56 attempts and level 2 gives 1200. With cuts 1 or 2 these halve to 28 and
    // 600.
    for (const Case& c : {Case{0, 0, 56}, Case{0, 1, 28}, Case{0, 2, 28}, Case{1, 0, 400}, Case{2, 0, 1200},
                          Case{2, 1, 600}}) {
        LayoutStore store;
        const int kinds = BuildJob(store, {{1000, 1000}}, {{100, 100, 1, 3}}, 4);
        EXPECT_EQ(search(store, kinds, c.level, c.cuts).attempts, c.attempts) << c.level << " " << c.cuts;
        // Cuts 1 records 'X' as the first cut, cuts 2 records 'Y', and cuts 0 leaves it unset.
        EXPECT_EQ(store.slot(0).Sheets[0][0].FirstCut, c.cuts == 1 ? 'X' : c.cuts == 2 ? 'Y' : '\0');
    }
}

TEST(SearchDriver, WritesTheBestLayout) {
    LayoutStore store;
    // The sheet's four trims are 5, 6, 7 and 8. The loop below reads them as left, top, right and
    // bottom.
    const int kinds = BuildJob(store, {{1000, 1000, 1, 5, 6, 7, 8}}, {{400, 300, 0, 2}, {150, 100, 1, 1}}, 4);
    const SearchOutcome out = search(store, kinds);
    EXPECT_FALSE(out.terminated);
    EXPECT_EQ(out.progress, 1);
    const List& sheet = store.slot(0).Sheets[0][0];
    EXPECT_EQ(sheet.Used, 1);
    EXPECT_EQ(sheet.Copies, 1);
    EXPECT_EQ(sheet.DetailCount, 3);
    // 1,000,000 - 2 * 120,000 - 15,000 = 745,000: the sheet's area minus two 400 x 300 details and
    // one 150 x 100.
    EXPECT_EQ(sheet.WasteArea, 1000.0f * 1000.0f - 2 * 120000.0f - 15000.0f);
    EXPECT_EQ(sheet.Turned, 0);
    // The usable width is 1000 - 5 - 7 = 988.
    EXPECT_EQ(sheet.UX, 1000 - 5 - 7);
    for (const Detail& d : store.slot(0).Details[0]) {
        EXPECT_EQ(d.Placed, 1);
        EXPECT_EQ(d.SheetIndex, 0);
        // A rotated detail swaps its sides for the bounds check.
        const float w = d.Rotated ? d.Y : d.X, h = d.Rotated ? d.X : d.Y;
        EXPECT_GE(d.PosX, 5);
        EXPECT_GE(d.PosY, 6);
        EXPECT_LE(d.PosX + w, 1000 - 7);
        EXPECT_LE(d.PosY + h, 1000 - 8);
    }
}

TEST(SearchDriver, TurnedPassGivesRealCoordinates) {
    // Two rule-0 details on a usable strip 600 x 200: whichever orientation
    // wins, the details stand side by side along x in real coordinates.
    LayoutStore store;
    // Trims of 10, 20, 10 and 20 on 620 x 240 leave the 600 x 200 strip.
    const int kinds = BuildJob(store, {{620, 240, 1, 10, 20, 10, 20}}, {{300, 200, 0, 2}}, 0);
    search(store, kinds);
    std::set<std::pair<float, float>> corners;
    for (const Detail& d : store.slot(0).Details[0]) {
        EXPECT_EQ(d.Rotated, 0);
        EXPECT_EQ(d.X, 300);  // turning the sheet left the detail as it was
        EXPECT_EQ(d.Y, 200);
        corners.emplace(d.PosX, d.PosY);
    }
    EXPECT_EQ(corners, (std::set<std::pair<float, float>>{{10, 20}, {310, 20}}));
    const List& sheet = store.slot(0).Sheets[0][0];
    EXPECT_EQ(sheet.Turned, 0);
    // `UX` and `UY` are given in the unturned frame.
    EXPECT_EQ(sheet.UX, 600);
    EXPECT_EQ(sheet.UY, 200);
}

TEST(SearchDriver, RuleOneDetailEndsRotated) {
    // 200 x 300 fits the 600 x 200 strip only lying: rotated in the normal
    // pass, unrotated in the turned one; either way it ends Rotated.
    LayoutStore store;
    const int kinds = BuildJob(store, {{600, 200}}, {{200, 300, 1}}, 0);
    search(store, kinds);
    const Detail& d = store.slot(0).Details[0][0];
    EXPECT_EQ(d.Placed, 1);
    EXPECT_EQ(d.Rotated, 1);
    EXPECT_EQ(d.PosX, 0);
    EXPECT_EQ(d.PosY, 0);
}

TEST(SearchDriver, UnplacedDetails) {
    LayoutStore store;
    // The 1200 x 100 detail exceeds 1000 in either orientation. The test takes id 0 to be the
    // first detail listed.
    const int kinds = BuildJob(store, {{1000, 1000}}, {{1200, 100, 1}, {500, 500}}, 0);
    search(store, kinds);
    const Detail& big = byId(store, 0);
    EXPECT_EQ(big.Placed, 0);
    EXPECT_EQ(big.PosX, -1);
    EXPECT_EQ(big.PosY, -1);
    EXPECT_EQ(big.SheetIndex, -1);
    EXPECT_EQ(byId(store, 1).Placed, 1);
}

TEST(SearchDriver, RepeatsOfIdenticalSheets) {
    // Two identical layouts of four squares, and two squares left for the
    // third sheet.
    LayoutStore store;
    // Four 500 x 500 squares fill a sheet, so 10 squares give 4 + 4 (the repeat) + 2.
    const int kinds = BuildJob(store, {{1000, 1000, 3}}, {{500, 500, 0, 10}}, 0);
    const SearchOutcome out = search(store, kinds);
    const auto& sheets = store.slot(0).Sheets[0];
    EXPECT_EQ(sheets[0].Used, 1);
    EXPECT_EQ(sheets[0].Copies, 2);
    EXPECT_EQ(sheets[0].DetailCount, 4);
    EXPECT_EQ(sheets[1].Used, 1);
    EXPECT_EQ(sheets[1].RepeatOf, 0);
    EXPECT_EQ(sheets[1].Copies, 0);
    EXPECT_EQ(sheets[2].Used, 1);
    // -1 means the sheet is not a repeat.
    EXPECT_EQ(sheets[2].RepeatOf, -1);
    EXPECT_EQ(sheets[2].DetailCount, 2);
    EXPECT_EQ(out.progress, 3);
    int onRepeat = 0;
    for (const Detail& d : store.slot(0).Details[0]) {
        EXPECT_EQ(d.Placed, 1);
        if (d.SheetIndex == 1) {
            ++onRepeat;
            EXPECT_EQ(d.PosX, -1);  // a repeat's details take their places from sheet 0
        }
    }
    EXPECT_EQ(onRepeat, 4);

    // A repeat is cut like its original; its details keep their unset
    // positions through the bottom-up mirror.
    MirrorBottomUp(store, 0);
    DeriveCutLines(store, 0, true);
    for (const Detail& d : store.slot(0).Details[0])
        if (d.SheetIndex == 1) {
            EXPECT_EQ(d.PosY, -1);
        }
    EXPECT_FALSE(sheets[0].Cuts.empty());
    EXPECT_EQ(sheets[1].Cuts, sheets[0].Cuts);
    EXPECT_EQ(sheets[1].CutLength, sheets[0].CutLength);
}

TEST(SearchDriver, EmptySheetStillCountsItsRepeats) {
    LayoutStore store;
    // The 1500 x 1500 detail fits none of the three 1000 x 1000 sheets. They stay empty, with
    // sheet 0 counting two copies, and the 2000 x 2000 sheet (index 3) takes the detail.
    const int kinds = BuildJob(store, {{1000, 1000, 3}, {2000, 2000}}, {{1500, 1500}}, 0);
    const SearchOutcome out = search(store, kinds);
    const auto& sheets = store.slot(0).Sheets[0];
    EXPECT_EQ(sheets[0].Used, 0);
    EXPECT_EQ(sheets[0].Copies, 2);
    EXPECT_EQ(sheets[1].RepeatOf, 0);
    EXPECT_EQ(sheets[2].RepeatOf, 0);
    EXPECT_EQ(sheets[3].Used, 1);
    EXPECT_EQ(byId(store, 0).SheetIndex, 3);
    EXPECT_EQ(out.progress, 4);
}

// The window's gauge follows the placed details, sheet by sheet: repeats
// count their copies' details, an empty or spare sheet adds nothing, and a
// detail no sheet holds never counts.
TEST(SearchDriver, PlacedProgressCountsDetailsSheetBySheet) {
    struct Case {
        const char* name;
        std::vector<TestSheet> sheets;
        std::vector<TestDetail> details;
        std::vector<int> placed;  // after each sheet
    };
    // Ten squares give 4, then 8 with the repeat, then 10. Five give 4 and then 5 on each later
    // sheet. The 1500 square never counts, so only the two 400 squares do.
    const Case cases[] = {
        {"repeats and a last partial sheet", {{1000, 1000, 3}}, {{500, 500, 0, 10}}, {4, 8, 10}},
        {"spare sheets close at the end", {{1000, 1000, 4}}, {{500, 500, 0, 5}}, {4, 5, 5, 5}},
        {"too big for every sheet", {{1000, 1000, 2}}, {{1500, 1500}, {400, 400, 0, 2}}, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutStore store;
        const int kinds = BuildJob(store, c.sheets, c.details, 0);
        LcgRandom random(3);
        SearchControl control;
        control.random = &random;
        std::vector<int> seen;
        // Collects one value per sheet, in order.
        control.placedProgress = [&](int placed) { seen.push_back(placed); };
        const SearchOutcome out = RunSearch(store, 0, SearchSettings{0, 0, 0, kinds}, control);
        EXPECT_EQ(seen, c.placed);
        // The outcome agrees with both the last reported value and the `Placed` flags.
        EXPECT_EQ(out.placed, c.placed.back());
        int placed = 0;
        for (const Detail& d : store.slot(0).Details[0]) placed += d.Placed;
        EXPECT_EQ(out.placed, placed);
    }
}

TEST(SearchDriver, MoreThan5000OnOneSheet) {
    LayoutStore store;
    const int kinds = BuildJob(store, {{1000, 1000}}, {{10, 10, 0, 5200}}, 0);
    search(store, kinds);
    const List& sheet = store.slot(0).Sheets[0][0];
    // By area, 10,000 of these would fit, but the sheet takes 5000 of the 5200.
    EXPECT_EQ(sheet.DetailCount, 5000);
    int placed = 0;
    for (const Detail& d : store.slot(0).Details[0]) placed += d.Placed;
    EXPECT_EQ(placed, 5000);
}

TEST(SearchDriver, BottomUpMirror) {
    struct Case {
        TestSheet sheet;
        TestDetail detail;
        float expectedY;
    };
    // Height 200 at the top of a 1000-high sheet ends at 800; trims keep the
    // mirror inside the usable height.
    for (const Case& c : {Case{{500, 1000}, {100, 200}, 800}, Case{{500, 1000, 1, 0, 30, 0, 20}, {100, 200}, 780},
                          Case{{500, 1000, 1, 0, 30, 0, 20}, {200, 100, 1}, 780}}) {
        LayoutStore store;
        BuildJob(store, {c.sheet}, {c.detail}, 0);
        Detail& d = store.slot(0).Details[0][0];
        d.Placed = 1;
        d.SheetIndex = 0;
        d.PosX = 0;
        // `TT`, the fifth sheet field, is the top trim. The detail starts at the top of the usable
        // area.
        d.PosY = c.sheet.TT;
        d.Rotated = c.detail.rule == 1;
        MirrorBottomUp(store, 0);
        EXPECT_EQ(d.PosY, c.expectedY);
    }
}

TEST(SearchDriver, SameSeedSameLayout) {
    auto run = [](std::uint32_t seed) {
        LayoutStore store;
        const int kinds = BuildJob(store, {{2000, 1000, 3}}, {{330, 270, 1, 7}, {510, 190, 2, 5}, {120, 95, 0, 9}}, 4);
        LcgRandom random(seed);
        SearchControl control;
        control.random = &random;
        RunSearch(store, 0, SearchSettings{1, 0, 0, kinds}, control);
        return store.slot(0).Details[0];
    };
    // The whole detail table, positions included, must match between runs.
    EXPECT_EQ(run(11), run(11));
}

TEST(DetailSort, HoareOrderOfEqualKeys) {
    // Keys 2, 1, 2, 1 end as the partitioning leaves them: the second 1
    // before the first. A stable sort would give B, D, A, C.
    std::vector<Detail> d(4);
    const float keys[] = {2, 1, 2, 1};
    for (int i = 0; i < 4; ++i) {
        d[i].Id = i;
        d[i].X = keys[i];
    }
    SortDetails(d, SortX);
    std::vector<int> ids;
    for (const Detail& x : d) ids.push_back(x.Id);
    // Ids 3 and 1 (key 1) come before 0 and 2 (key 2).
    EXPECT_EQ(ids, (std::vector<int>{3, 1, 0, 2}));
}

TEST(DetailSort, EveryKeyAscending) {
    for (int key = 0; key <= 9; ++key) {
        std::vector<Detail> d(200);
        // Each field a key may read gets the same pseudo-random value in 0..49, so every key sorts
        // a varied list.
        std::uint32_t x = 12345;
        for (auto& r : d) {
            x = x * 1103515245u + 12345u;
            const int v = static_cast<int>((x >> 16) % 50);
            r.X = r.Y = r.Area = r.PosX = r.PosY = static_cast<float>(v);
            r.Num = r.Aux1 = r.SheetIndex = r.Aux3 = v;
            r.NC = static_cast<std::uint16_t>(v);
        }
        SortDetails(d, key);
        for (std::size_t i = 1; i < d.size(); ++i) EXPECT_LE(DetailKey(d[i - 1], key), DetailKey(d[i], key)) << key;
    }
    std::vector<Detail> sorted(100000);
    for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i].X = static_cast<float>(i % 3);
    SortDetails(sorted, SortX);  // long runs of equal keys: no deep recursion
    // A key of i % 3 over 100,000 records leaves 2 as the largest key.
    EXPECT_EQ(sorted.back().X, 2);
}

}  // namespace
}  // namespace kalvex
