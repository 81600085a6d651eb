// The one-call calculation and the layout JSON.

#include <gtest/gtest.h>

#include "core/engine/calculate.h"

namespace kalvex {
namespace {

// One material with Num 7: two 2800 x 2070 sheets trimmed by 10 on every side, and three 600 x 400
// details that may be rotated.
JobTables sampleJob() {
    JobTables t;
    SheetRow s;
    s.Name = "Birch";
    s.Num = 7;
    s.X = 2800;
    s.Y = 2070;
    s.Q = 2;
    s.TL = s.TT = s.TR = s.TB = 10;
    t.rxM.append(s);
    DetailRow d;
    d.Name = "Birch";
    d.Num = 7;
    d.X = 600;
    d.Y = 400;
    d.Q = 3;
    d.Rotation = 1;
    t.rxD.append(d);
    return t;
}

// Checks the single call end to end. The shapes pass through, slot 0 is filled and shown, and
// NextSlot advances. The saw width is kept and the first sheet gets cuts. Details stand bottom-up,
// and seed 99 repeats itself.
TEST(CalculateJob, PreparesSearchesAndCuts) {
    JobTables t = sampleJob();
    LayoutStore store;
    Options o;
    o.SawWidth = 4.5f;
    o.PlaceBottomUp = 1;
    const Catalogue catalogue{{7, "Birch", 4}};
    ShapeStore shapes(2);
    shapes[0].kind = 'b';
    shapes[0].id = 4;
    const CalculationResult r = CalculateJob(t, catalogue, o, store, 99, nullptr, shapes);
    ASSERT_TRUE(r.prepared.ok);
    EXPECT_EQ(store.slot(0).Shapes, shapes);
    EXPECT_EQ(r.slot, 0);
    EXPECT_EQ(store.ShownSlot, 0);
    EXPECT_EQ(store.NextSlot, 1);
    EXPECT_EQ(store.LayoutSawWidth, 4.5f);
    // The progress equals the two sheets of the job.
    EXPECT_EQ(r.outcome.progress, 2);
    const List& sheet = store.slot(0).Sheets[0][0];
    EXPECT_EQ(sheet.DetailCount, 3);
    EXPECT_GT(sheet.CutLength, 0);
    EXPECT_FALSE(sheet.Cuts.empty());
    // Bottom-up: the details stand on the bottom trim.
    float lowest = 0;
    // The lowest bottom edge of any detail must be the bottom trim line, 2070 - 10 = 2060.
    for (const Detail& d : store.slot(0).Details[0]) lowest = std::max(lowest, d.PosY + (d.Rotated ? d.X : d.Y));
    EXPECT_EQ(lowest, 2070 - 10);

    // The same seed gives the same layout.
    JobTables again = sampleJob();
    LayoutStore other;
    // Run again without shapes. Only Details and Sheets are compared.
    CalculateJob(again, catalogue, o, other, 99);
    EXPECT_EQ(other.slot(0).Details, store.slot(0).Details);
    EXPECT_EQ(other.slot(0).Sheets, store.slot(0).Sheets);
}

// Empty tables fail at the sheet table. No slot is taken, so slot is -1 and NextSlot stays 0.
TEST(CalculateJob, NotPrepared) {
    JobTables t;
    LayoutStore store;
    const CalculationResult r = CalculateJob(t, Catalogue{{7, "Birch", 4}}, Options{}, store, 1);
    EXPECT_FALSE(r.prepared.ok);
    EXPECT_EQ(r.prepared.failure, PreparationFailure::SheetTable);
    EXPECT_EQ(r.slot, -1);
    EXPECT_EQ(store.NextSlot, 0);
}

}  // namespace
}  // namespace kalvex
