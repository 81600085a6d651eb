// The cut lines against their literal quadratic reference: on engine layouts
// of generated jobs and on dense grids, brick rows and lone rows, segment for
// segment.

#include <gtest/gtest.h>

#include <string>

#include "core/engine/cut_lines.h"
#include "core/engine/search.h"
#include "reference/job_generator.h"
#include "reference/reference_cut_lines.h"

namespace kalvex {
namespace {

// The sheet is taken by value. A copy goes through the reference and the original through
// DeriveSheetCutLines. The cut count, each cut and CutLength must match.
void expectSameCuts(List sheet, int index, const std::vector<Detail>& details, const std::vector<RestM>& rests,
                    float kerf, bool bottomUp, const std::string& what) {
    List expected = sheet;
    reference::ReferenceSheetCutLines(expected, index, details, rests, kerf, bottomUp);
    DeriveSheetCutLines(sheet, index, details, rests, kerf, bottomUp);
    ASSERT_EQ(sheet.Cuts.size(), expected.Cuts.size()) << what;
    // Cuts are compared one by one so that a failure names the cut index.
    for (std::size_t i = 0; i < sheet.Cuts.size(); ++i) ASSERT_TRUE(sheet.Cuts[i] == expected.Cuts[i]) << what << " cut " << i;
    EXPECT_EQ(sheet.CutLength, expected.CutLength) << what;
}

// Covers 24 seeds of generated jobs, searched at level 0. The whole-slot derivation is checked
// against the reference per sheet. Then every sheet is checked alone, top-down and bottom-up, with
// a rest added on every third seed.
TEST(CutLinesDifferential, EngineLayoutsOfGeneratedJobs) {
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        testjobs::JobShape shape;
        shape.seed = seed;
        // The instance count is 40 to 280. For seed 4, 4 % 5 = 4 gives 280.
        shape.detailInstances = 40 + int(seed % 5) * 60;
        shape.kerf = float(seed % 3) * 2.5f;
        shape.trim = seed % 4 == 0 ? 10 : 0;
        shape.integerSizes = seed % 2 == 0;
        shape.equalAreas = seed % 6 == 0;
        LayoutStore store;
        const int kinds = testjobs::MakeJob(store, shape);
        LcgRandom random(seed);
        SearchControl control;
        control.random = &random;
        RunSearch(store, 0, SearchSettings{0, 0, 0, kinds}, control);
        // The whole slot at once, as the window derives it.
        LayoutStore whole = store;
        // Marks every material as to be derived before deriving the whole slot.
        whole.slot(0).Computed.assign(whole.slot(0).Sheets.size(), 1);
        DeriveCutLines(whole, 0, false);
        for (std::size_t m = 0; m < whole.slot(0).Sheets.size(); ++m)
            for (std::size_t s = 0; s < whole.slot(0).Sheets[m].size(); ++s) {
                const List& sheet = whole.slot(0).Sheets[m][s];
                // Sheets repeating another sheet are skipped. One whose RepeatOf is its own index
                // is still compared.
                if (sheet.RepeatOf >= 0 && std::size_t(sheet.RepeatOf) != s) continue;
                List expected = store.slot(0).Sheets[m][s];
                // The reference gets no rests and top-down order, matching the false passed to
                // DeriveCutLines.
                reference::ReferenceSheetCutLines(expected, int(s), store.slot(0).Details[m], {},
                                                  store.MaterialKerf[m], false);
                ASSERT_EQ(sheet.Cuts, expected.Cuts) << "seed " << seed << " whole slot, sheet " << s;
            }

        const auto& slot = store.slot(0);
        // A rest on the first sheet counts as a rectangle too.
        std::vector<RestM> rests(1);
        rests[0].SheetIndex = 0;
        rests[0].X = 0;
        rests[0].Y = 0;
        rests[0].W = 50;
        rests[0].H = 40;
        for (std::size_t m = 0; m < slot.Sheets.size(); ++m) {
            // The rest takes the Num of the material's first sheet so that it matches there, or 0
            // when the material has no sheets.
            rests[0].Num = slot.Sheets[m].empty() ? 0 : slot.Sheets[m][0].Num;
            for (std::size_t s = 0; s < slot.Sheets[m].size(); ++s)
                for (const bool bottomUp : {false, true})
                    expectSameCuts(slot.Sheets[m][s], int(s), slot.Details[m], seed % 3 == 0 ? rests : std::vector<RestM>{},
                                   store.MaterialKerf[m], bottomUp,
                                   "seed " + std::to_string(seed) + " material " + std::to_string(m) + " sheet " +
                                       std::to_string(s) + (bottomUp ? " bottom-up" : ""));
        }
    }
}

// Hand-built one-sheet layouts: grids, brick rows shifted by half a detail, a single row and a
// single column.
TEST(CutLinesDifferential, GridsBricksAndRows) {
    struct Case {
        const char* name;
        int cols, rows;
        float w, h, kerf;
        bool brick;  // every other row shifted by half a detail
    };
    const Case cases[] = {
        {"grid, no kerf", 40, 30, 10, 10, 0, false},   {"grid, kerf", 40, 30, 10, 7, 3.2f, false},
        {"bricks", 30, 40, 20, 10, 0, true},           {"bricks, kerf", 30, 40, 20, 10, 4, true},
        {"one row", 600, 1, 5, 30, 0, false},          {"one column", 1, 600, 30, 5, 1, false},
    };
    for (const Case& c : cases) {
        List sheet;
        // The width leaves a spare column plus 7, so shifted brick rows still fit. With "grid,
        // kerf" that is 41 * 13.2 + 7 = 548.2.
        sheet.X = float(c.cols + 1) * (c.w + c.kerf) + 7;
        sheet.Y = float(c.rows) * (c.h + c.kerf) + 5;
        sheet.TL = 2;
        sheet.TB = 3;
        std::vector<Detail> details;
        for (int r = 0; r < c.rows; ++r)
            for (int k = 0; k < c.cols; ++k) {
                Detail d;
                d.X = c.w;
                d.Y = c.h;
                // On brick cases, odd rows start half a detail width further right.
                d.PosX = sheet.TL + float(k) * (c.w + c.kerf) + (c.brick && r % 2 ? c.w / 2 : 0);
                d.PosY = float(r) * (c.h + c.kerf);
                d.Placed = 1;
                d.SheetIndex = 0;
                details.push_back(d);
            }
        expectSameCuts(sheet, 0, details, {}, c.kerf, false, c.name);
    }
}

}  // namespace
}  // namespace kalvex
