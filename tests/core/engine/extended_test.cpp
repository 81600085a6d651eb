// Level 3 (extended): checked layouts, never worse than level 2, one result
// per seed, and a stop that still leaves a whole layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>
#include <string>

#include "core/engine/extended/extended.h"
#include "core/engine/search.h"
#include "reference/job_generator.h"
#include "engine_fixture.h"
#include "core/engine/cut_lines.h"
#include "reference/layout_checker.h"
#include "reference/slot_cut_replay.h"

namespace kalvex {
namespace {

struct Measure {
    double unplaced = 0, sheetArea = 0;
};

Measure measure(const LayoutStore& store) {
    Measure r;
    const auto& slot = store.slot(0);
    for (std::size_t m = 0; m < slot.Details.size(); ++m) {
        std::vector<char> holds(slot.Sheets[m].size(), 0);
        for (const Detail& d : slot.Details[m]) {
            if (d.Placed) holds[static_cast<std::size_t>(d.SheetIndex)] = 1;
            else r.unplaced += d.Area;
        }
        for (std::size_t i = 0; i < holds.size(); ++i)
            if (holds[i]) r.sheetArea += slot.Sheets[m][i].Area;
    }
    return r;
}

// Level 3 with a small budget, so that the cases stay quick; a stopped run
// goes through RunSearch's dispatch with the default budget.
SearchOutcome run(LayoutStore& store, const testjobs::JobShape& shape, int level, int cuts, float minRest,
                  std::uint32_t seed, const std::atomic<bool>* stop = nullptr) {
    const int kinds = testjobs::MakeJob(store, shape);
    LcgRandom random(seed);
    SearchControl control;
    control.random = &random;
    control.stop = stop;
    const SearchSettings settings{level, cuts, minRest, kinds};
    if (level == kExtendedLevel && !stop) return extended::RunExtendedSearch(store, 0, settings, control, {3000});
    return RunSearch(store, 0, settings, control);
}

// Sheets of one row with the same kinds become repeats of the first, even
// where the details lie elsewhere: they are cut like it. Another row, or
// other kinds, stay sheets of their own.
TEST(ExtendedLevel, IdenticalSheetsCountedTogether) {
    LayoutStore store;
    testing::BuildJob(store, {{1000, 1000, 4}, {1000, 1000, 1}}, {{500, 500, 0, 9}, {400, 200, 1, 2}}, 0);
    auto& sheets = store.slot(0).Sheets[0];
    auto& details = store.slot(0).Details[0];
    struct At {
        int detail, sheet;
        float x, y;
    };
    // Details 0-8 are 500 x 500 (kind 1), 9 and 10 are 400 x 200 (kind 2).
    const At at[] = {{0, 0, 0, 0},     {1, 0, 500, 0}, {2, 1, 0, 0},   {9, 1, 500, 0}, {3, 2, 500, 500},
                     {4, 2, 0, 0},     {5, 3, 0, 0},   {6, 3, 0, 500}, {7, 4, 0, 0},   {8, 4, 500, 0}};
    for (const At& a : at) {
        Detail& d = details[static_cast<std::size_t>(a.detail)];
        d.Placed = 1;
        d.SheetIndex = a.sheet;
        d.PosX = a.x;
        d.PosY = a.y;
        List& s = sheets[static_cast<std::size_t>(a.sheet)];
        s.Used = 1;
        s.Copies = 1;
        ++s.DetailCount;
        s.WasteArea -= d.Area;
    }
    extended::GroupRepeats(store, 0, 0);

    EXPECT_EQ(sheets[0].Copies, 3);
    for (int r : {2, 3}) {
        EXPECT_EQ(sheets[r].RepeatOf, 0) << r;
        EXPECT_EQ(sheets[r].DetailCount, 0) << r;
        EXPECT_EQ(sheets[r].Copies, 0) << r;
    }
    for (int own : {1, 4}) {
        EXPECT_EQ(sheets[own].RepeatOf, -1) << own;
        EXPECT_EQ(sheets[own].Copies, 1) << own;
    }
    for (int d : {3, 4, 5, 6}) EXPECT_EQ(details[d].PosX, -1) << d;
    EXPECT_EQ(details[0].PosX, 0);
    EXPECT_EQ(details[8].PosX, 500);
    const checker::Report check = checker::checkSlot(store, 0);
    EXPECT_TRUE(check.ok()) << check.text();
}

TEST(ExtendedLevel, CheckedAndNeverWorseThanLevelTwo) {
    const float kerfs[] = {0, 4, 3.2f};
    const float minRests[] = {0, 10, 30};
    int better = 0, cases = 0;
    for (int k = 0; k < 15; ++k) {
        testjobs::JobShape shape;
        shape.seed = 300 + static_cast<std::uint32_t>(k);
        shape.detailInstances = 30 + 9 * k;
        shape.materials = 1 + k % 2;
        shape.rotationRule = k % 4 - 1;
        shape.kerf = kerfs[k % 3];
        shape.trim = k % 2 ? 10 : 0;
        shape.gap = k % 5 == 0 ? 2 : 0;
        shape.integerSizes = k % 3 != 0;
        shape.equalAreas = k % 7 == 3;
        const int cuts = k % 3;
        const float minRest = minRests[(k / 3) % 3];
        LayoutStore standard, extended;
        run(standard, shape, 2, cuts, minRest, 11);
        run(extended, shape, kExtendedLevel, cuts, minRest, 11);
        const std::string what = "case " + std::to_string(k);
        LayoutStore withCuts = extended;
        withCuts.slot(0).Computed.assign(withCuts.slot(0).Sheets.size(), 1);
        DeriveCutLines(withCuts, 0, false);
        const checker::Report check = checker::checkSlot(withCuts, 0);
        ASSERT_TRUE(check.ok()) << what << "\n" << check.text();
        for (const LayoutStore* level : {&standard, &extended}) {
            const replay::Result cutsReplayed = replay::replaySlot(*level, 0);
            EXPECT_TRUE(cutsReplayed.ok()) << what << "\n" << cutsReplayed.text();
        }
        const Measure a = measure(standard), b = measure(extended);
        EXPECT_LE(b.unplaced, a.unplaced + 1e-3) << what;
        if (b.unplaced >= a.unplaced - 1e-3) {
            EXPECT_LE(b.sheetArea, a.sheetArea + 1e-3) << what;
        }
        better += b.unplaced < a.unplaced - 1e-3 || b.sheetArea < a.sheetArea - 1e-3;
        ++cases;
    }
    // The level must earn its time somewhere.
    EXPECT_GT(better, cases / 4);
}

TEST(ExtendedLevel, OneResultPerSeed) {
    testjobs::JobShape shape;
    shape.seed = 77;
    shape.detailInstances = 120;
    shape.rotationRule = 1;
    LayoutStore a, b;
    run(a, shape, kExtendedLevel, 0, 0, 5);
    run(b, shape, kExtendedLevel, 0, 0, 5);
    EXPECT_TRUE(a.slot(0).Details[0] == b.slot(0).Details[0]);
    EXPECT_TRUE(a.slot(0).Sheets[0] == b.slot(0).Sheets[0]);
}

// Stopped before it starts, the level still leaves a whole, checked layout
// from its quick start: level 2 has nothing then.
TEST(ExtendedLevel, StopKeepsACompleteLayout) {
    testjobs::JobShape shape;
    shape.seed = 9;
    shape.detailInstances = 200;
    std::atomic<bool> stop{true};
    LayoutStore store;
    const SearchOutcome outcome = run(store, shape, kExtendedLevel, 0, 0, 3, &stop);
    EXPECT_TRUE(outcome.terminated);
    const checker::Report check = checker::checkSlot(store, 0);
    EXPECT_TRUE(check.ok()) << check.text();
    EXPECT_EQ(measure(store).unplaced, 0.0);
}

// The gauge rises through level 2's half and the extended half and ends full.
TEST(ExtendedLevel, ProgressRisesToTheSheetCount) {
    testjobs::JobShape shape;
    shape.seed = 21;
    shape.detailInstances = 60;
    shape.materials = 2;
    LayoutStore store;
    const int kinds = testjobs::MakeJob(store, shape);
    int sheets = 0;
    for (const auto& s : store.slot(0).Sheets) sheets += static_cast<int>(s.size());
    int details = 0;
    for (const auto& d : store.slot(0).Details) details += static_cast<int>(d.size());
    std::vector<int> seen;
    LcgRandom random(2);
    SearchControl control;
    control.random = &random;
    control.progress = [&](int p) { seen.push_back(p); };
    std::vector<int> placed;
    control.placedProgress = [&](int p) { placed.push_back(p); };
    extended::RunExtendedSearch(store, 0, SearchSettings{kExtendedLevel, 0, 0, kinds}, control, {500});
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), sheets);
    EXPECT_LE(seen.front(), sheets / 2);
    // The same for the details; the gauge ends full even when a detail
    // stays unplaced, as the search is over.
    ASSERT_FALSE(placed.empty());
    EXPECT_TRUE(std::is_sorted(placed.begin(), placed.end()));
    EXPECT_EQ(placed.back(), details);
    EXPECT_LE(placed.front(), details / 2);
}

// A rest moved in from the stock ("R") takes what fits in it before a whole
// sheet is opened, even though the whole sheet alone would hold everything
// and use less area in all.
//
//   rest 344 x 2050        sheet 2800 x 2070 (x2)
//   +----+                 +---------------------+
//   |266 |                 | 716 x 596 doors ... |
//   |x596| x3              |                     |
//   +----+                 +---------------------+
TEST(ExtendedLevel, RestsFromTheStockComeBeforeWholeSheets) {
    for (const bool rest : {true, false}) {
        LayoutStore store;
        const int kinds = testing::BuildJob(store, {{344, 2050, 1}, {2800, 2070, 2, 10, 10, 10, 10}},
                                            {{716, 596, 0, 6}, {716, 396, 0, 3}, {266, 596, 0, 3}}, 4.4f);
        if (rest) store.slot(0).Sheets[0][0].Pr = 'R';
        LcgRandom random(7);
        SearchControl control;
        control.random = &random;
        extended::RunExtendedSearch(store, 0, SearchSettings{kExtendedLevel, 0, 0, kinds}, control, {3000});

        int onRest = 0;
        for (const Detail& d : store.slot(0).Details[0]) {
            EXPECT_TRUE(d.Placed) << d.Id;
            if (d.Placed && d.SheetIndex == 0) ++onRest;
        }
        // Without the mark the smaller total area wins and the piece stays whole.
        EXPECT_EQ(onRest, rest ? 3 : 0) << (rest ? "rest" : "ordinary sheet");
        const checker::Report check = checker::checkSlot(store, 0);
        EXPECT_TRUE(check.ok()) << check.text();
    }
}

TEST(ExtendedLevel, TextsInThreeLanguages) {
    EXPECT_EQ(ExtendedLevelText(1), "Расширенный");
    EXPECT_EQ(ExtendedLevelText(2), "Extended");
    EXPECT_EQ(ExtendedLevelText(3), "Rozszerzony");
}

}  // namespace
}  // namespace kalvex
