// A layout from the real calculation saved, restored, ungrouped and grouped.
#include <gtest/gtest.h>

#include "core/diagrams/diagram_view.h"
#include "core/diagrams/history.h"
#include "core/diagrams/layout_file.h"
#include "core/engine/calculate.h"
#include "core/engine/cut_lines.h"
#include "core/diagrams/diagrams_fixture.h"

namespace kalvex {
namespace {

using namespace kalvex::test;

// Ten 1200 x 800 pieces on 2800 x 2070 sheets: two across (2400) and two down (1600) fit on one
// sheet, so the pieces need several sheets and identical full sheets can be grouped.
TEST(LayoutRoundTrip, CalculatedLayoutComesBackAndRegroups) {
    const Catalogue catalogue = catalogueOf(2);
    JobTables tables;
    SheetRow s;
    s.Num = catalogue[1].Num;
    s.Name = catalogue[1].Mat;
    s.Ind = 1;
    s.X = 2800;
    s.Y = 2070;
    s.Q = 3;
    s.Note = "board";
    tables.rxM.append(s);
    for (auto [x, y, q] : {std::tuple{1200.0, 800.0, 10}}) {
        DetailRow d;
        d.Num = catalogue[1].Num;
        d.Name = catalogue[1].Mat;
        d.Ind = 1;
        d.X = x;
        d.Y = y;
        d.Q = q;
        d.Rotation = 1;
        d.NameEL = "PVC";
        tables.rxD.append(d);
    }
    Options options = defaultOptions("");
    LayoutStore store;
    const CalculationResult calc = CalculateJob(tables, catalogue, options, store, 11);
    ASSERT_TRUE(calc.prepared.ok) << calc.prepared.status.text;
    // The restored layout must go to a different slot (checked below), so the calculated sheets
    // stay available for comparison.
    const int shown = store.ShownSlot;
    const auto& original = store.Sheets(shown)[1];
    ASSERT_FALSE(original.empty());
    int groups = 0;
    // A sheet with Copies above one stands for a group of identical sheets.
    for (const List& l : original) groups += l.Copies > 1;
    // The sheet data is printed before the assertion fails, to show why no group formed.
    if (groups == 0)
        for (const List& l : original)
            ADD_FAILURE() << "sheet DetailCount " << l.DetailCount << " Copies " << l.Copies << " RepeatOf " << l.RepeatOf;
    ASSERT_GT(groups, 0) << "the job should give identical sheets";

    ScratchFolder dir;
    // Saved under "job" and loaded as "job.sl3", so saving adds the extension.
    ASSERT_TRUE(SaveLayoutFile(store, shown, "Job 5", catalogue, dir.file("job")).ok);
    LayoutHistory history;
    const auto r = LoadLayoutFile(store, history, catalogue, dir.file("job.sl3"), "10:15:00");
    ASSERT_TRUE(r.ok) << r.status.text;
    ASSERT_NE(r.slot, shown);
    EXPECT_EQ(*r.header, "Job 5");
    EXPECT_EQ(store.MaterialKerf, (std::vector<float>{3, 4}));

    // The cut lines derived on the restored slot are those of the calculation.
    DeriveCutLines(store, r.slot, false);
    const auto& restored = store.Sheets(r.slot)[1];
    ASSERT_EQ(restored.size(), original.size());
    for (std::size_t i = 0; i < restored.size(); ++i) {
        SCOPED_TRACE(i);
        // SheetId and FirstCut are copied from the restored sheet, so they may differ; every other
        // field must match the calculation.
        List expected = original[i];
        expected.SheetId = restored[i].SheetId;
        expected.FirstCut = restored[i].FirstCut;
        EXPECT_EQ(restored[i], expected);
    }
    EXPECT_EQ(store.Details(r.slot)[1].size(), store.Details(shown)[1].size());
    for (std::size_t i = 0; i < store.Details(r.slot)[1].size(); ++i) {
        EXPECT_EQ(store.Details(r.slot)[1][i].PosX, store.Details(shown)[1][i].PosX);
        EXPECT_EQ(store.Details(r.slot)[1][i].SheetIndex, store.Details(shown)[1][i].SheetIndex);
    }

    // Every sheet with details gets its own diagram, and grouping gives the
    // calculated form back.
    LcgRandom random(3);
    UngroupAllSheets(store, r.slot, 1, random);
    std::size_t withDetails = 0;
    // A sheet counts when it is used and either holds details itself or repeats another sheet.
    for (const List& l : original) withDetails += l.Used == 1 && (l.DetailCount != 0 || l.RepeatOf >= 0);
    EXPECT_EQ(PlanDiagrams(store, r.slot, 1.0f, 1240).sheets.size(), withDetails);
    GroupAllSheets(store, r.slot, 1);
    // restored refers into the store, so it shows the sheets as regrouping left them.
    for (std::size_t i = 0; i < restored.size(); ++i) {
        EXPECT_EQ(restored[i].Copies, original[i].Copies) << i;
        EXPECT_EQ(restored[i].RepeatOf, original[i].RepeatOf) << i;
    }
}

}  // namespace
}  // namespace kalvex
