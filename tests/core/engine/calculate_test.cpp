// The one-call calculation and the layout JSON.

#include <gtest/gtest.h>

#include "core/engine/calculate.h"

namespace kalvex {
namespace {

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
    EXPECT_EQ(r.outcome.progress, 2);
    const List& sheet = store.slot(0).Sheets[0][0];
    EXPECT_EQ(sheet.DetailCount, 3);
    EXPECT_GT(sheet.CutLength, 0);
    EXPECT_FALSE(sheet.Cuts.empty());
    // Bottom-up: the details stand on the bottom trim.
    float lowest = 0;
    for (const Detail& d : store.slot(0).Details[0]) lowest = std::max(lowest, d.PosY + (d.Rotated ? d.X : d.Y));
    EXPECT_EQ(lowest, 2070 - 10);

    // The same seed gives the same layout.
    JobTables again = sampleJob();
    LayoutStore other;
    CalculateJob(again, catalogue, o, other, 99);
    EXPECT_EQ(other.slot(0).Details, store.slot(0).Details);
    EXPECT_EQ(other.slot(0).Sheets, store.slot(0).Sheets);
}

TEST(CalculateJob, NotPrepared) {
    JobTables t;
    LayoutStore store;
    const CalculationResult r = CalculateJob(t, Catalogue{{7, "Birch", 4}}, Options{}, store, 1);
    EXPECT_FALSE(r.prepared.ok);
    EXPECT_EQ(r.prepared.failure, PreparationFailure::SheetTable);
    EXPECT_EQ(r.slot, -1);
    EXPECT_EQ(store.NextSlot, 0);
}

TEST(LayoutJson, CarriesTheRecordFields) {
    LayoutStore store;
    auto& slot = store.slot(2);
    slot.Computed = {0, 1};
    slot.Sheets.resize(2);
    slot.Details.resize(2);
    store.MaterialKerf = {0, 4};
    store.MaterialNum = {3, 1};
    store.LayoutSawWidth = 4.2f;
    List s;
    s.X = 2800;
    s.Y = 2070;
    s.UX = 2780;
    s.UY = 2050;
    s.TL = s.TT = s.TR = s.TB = 10;
    s.Used = 1;
    s.DetailCount = 1;
    s.Copies = 1;
    s.Area = 5796000;
    s.NC = 1;
    s.Cuts.push_back(CutSegment{0, 10, 2800, 0, 0, 1, 0, 0});
    slot.Sheets[1].push_back(s);
    Detail d;
    d.X = 600;
    d.Y = 400;
    d.Area = 240000;
    d.PosX = 10;
    d.PosY = 10;
    d.SheetIndex = 0;
    d.Rotation = 1;
    d.Placed = 1;
    d.NC = 1;
    slot.Details[1].push_back(d);
    EXPECT_EQ(LayoutToJson(store, 2),
              "{\"LayoutSawWidth\":4.2,\"materials\":[{\"MatIndex\":1,\"Num\":1,\"Computed\":true,\"MaterialKerf\":4,"
              "\"sheets\":[{\"index\":0,\"SheetId\":0,\"NC\":1,\"X\":2800,\"Y\":2070,\"UX\":2780,\"UY\":2050,"
              "\"TL\":10,\"TT\":10,\"TR\":10,\"TB\":10,\"Used\":1,\"DetailCount\":1,\"Copies\":1,\"RepeatOf\":-1,"
              "\"Area\":5796000,\"WasteArea\":0,\"RestArea\":0,\"CutLength\":0,\"Cuts\":[{\"x\":0,\"y\":10,"
              "\"w\":2800,\"h\":0,\"CutLeft\":0,\"CutTop\":1,\"CutRight\":0,\"CutBottom\":0}]}],\"details\":[{\"Id\":0,"
              "\"NC\":1,\"X\":600,\"Y\":400,\"Area\":240000,\"PosX\":10,\"PosY\":10,\"SheetIndex\":0,\"Rotation\":1,"
              "\"Rotated\":0,\"Placed\":1}]}]}");
}

}  // namespace
}  // namespace kalvex
