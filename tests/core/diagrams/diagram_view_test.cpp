// Where the diagram page puts its diagrams and tiles, and the lines of its
// information panel.
#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <limits>

#include "core/diagrams/diagram_view.h"
#include "core/diagrams/diagrams_fixture.h"

namespace kalvex {
namespace {

using namespace kalvex::test;

// Material 0 has three sheets at zoom 1 on a 1240 px page. The widest sheet, 3000 mm, maps to 600
// px, so the right column starts at 10 + 600 + 10 = 620. The other sheets take the same 0.2 px/mm:
// 2500 x 1500 becomes 500 x 300.
TEST(DiagramLayout, TwoColumnsScaledToTheWidestSheet) {
    LayoutStore store = emptyStore(2);
    setMaterial(store, 0,
                {sheet(1, 3000, 2000, 1, 1), sheet(2, 2500, 1500, 1, 1), sheet(3, 2000, 1000, 1, 1)},
                {placed(0, 1, 0, 600, 400, 100, 50), placed(1, 2, 1, 600, 400, 0, 0), placed(2, 3, 2, 600, 400, 0, 0)});
    // Marks the detail on the second sheet as turned, so its 600 x 400 tile is expected as 80 x
    // 120.
    store.Details(0)[0][1].Rotated = 1;

    const auto plan = PlanDiagrams(store, 0, 1.0f, 1240);
    EXPECT_EQ(plan.widest, 3000.0f);
    EXPECT_FLOAT_EQ(plan.pixelScale, 0.2f);
    EXPECT_EQ(PixelScale(1.0f, 1240, 3000), 0.2f);
    EXPECT_EQ(RightColumnX(plan.pixelScale, 3000), 620);
    ASSERT_EQ(plan.sheets.size(), 3u);
    EXPECT_EQ(plan.sheets[0].rect, (TileRect{10, 10, 600, 400}));
    EXPECT_EQ(plan.sheets[1].rect, (TileRect{620, 10, 500, 300}));
    // The second row starts below the taller of the first two.
    EXPECT_EQ(plan.sheets[2].rect, (TileRect{10, 10 + 400 + 10, 400, 200}));

    ASSERT_EQ(plan.sheets[0].details.size(), 1u);
    // Detail rectangles are relative to their sheet's rectangle: position (100, 50) mm * 0.2 gives
    // (20, 10), and size 600 x 400 gives 120 x 80.
    EXPECT_EQ(plan.sheets[0].details[0].rect, (TileRect{20, 10, 120, 80}));
    ASSERT_EQ(plan.sheets[1].details.size(), 1u);
    EXPECT_EQ(plan.sheets[1].details[0].rect, (TileRect{0, 0, 80, 120}));  // turned
    EXPECT_TRUE(plan.sheets[1].details[0].rotated);
    EXPECT_EQ(plan.sheets[1].details[0].sheetIndex, 1);

    // Zoom 2 doubles everything but the margins.
    const auto zoomed = PlanDiagrams(store, 0, 2.0f, 1240);
    // 10 + 1200 + 10: the sheet widths double, but the 10 px margins do not.
    EXPECT_EQ(zoomed.sheets[1].rect.x, 1220);
    EXPECT_EQ(zoomed.sheets[0].rect.w, 1200);
}

TEST(DiagramLayout, WhichSheetsAreShown) {
    LayoutStore store = emptyStore(3);
    // A group of three (master and two repeats), a sheet without details, and
    // a sheet whose layout was not its own.
    setMaterial(store, 0,
                {sheet(1, 2800, 2070, 2, 3), sheet(1, 2800, 2070, 0, 0, 0), sheet(1, 2800, 2070, 0, 0, 0),
                 sheet(2, 4000, 2070, 0, 1)},
                {placed(0, 1, 0, 600, 400, 0, 0)});
    // Sheets of a material that was not calculated are never shown.
    setMaterial(store, 2, {sheet(1, 5000, 2000, 1, 1)}, {});
    const auto plan = PlanDiagrams(store, 0, 1.0f, 1240);
    EXPECT_EQ(plan.widest, 2800.0f);
    ASSERT_EQ(plan.sheets.size(), 1u);
    EXPECT_EQ(plan.sheets[0].sheetIndex, 0);

    LayoutStore nothing = emptyStore(1);
    // The one sheet here has DetailCount 0 and the only detail is unplaced, so nothing is drawn
    // and widest is 0.
    setMaterial(nothing, 0, {sheet(1, 2800, 2070, 0, 0)}, {unplaced(0, 1, 10, 10)});
    const auto none = PlanDiagrams(nothing, 0, 1.0f, 1240);
    EXPECT_EQ(none.widest, 0.0f);
    EXPECT_TRUE(none.sheets.empty());
}

TEST(DiagramLayout, RestTilesFindTheirDiagramBySheetAndMaterialNumber) {
    LayoutStore store = emptyStore(2);
    setMaterial(store, 0, {sheet(1, 3000, 2000, 1, 1), sheet(2, 3000, 2000, 1, 1)},
                {placed(0, 1, 0, 100, 100, 0, 0), placed(1, 2, 1, 100, 100, 0, 0)});
    setMaterial(store, 1, {sheet(3, 3000, 2000, 1, 1)}, {placed(2, 3, 0, 100, 100, 0, 0)});
    RestM onSecond;
    onSecond.SheetIndex = 1;
    onSecond.Num = 100;
    onSecond.X = 10;   // 2.5 pixels: halves go to even
    onSecond.Y = 14;   // 3.5 pixels
    onSecond.W = 1000;
    onSecond.H = 402;  // 100.5 pixels
    RestM otherMaterial = onSecond;
    otherMaterial.SheetIndex = 0;
    otherMaterial.Num = 101;
    RestM notShown = onSecond;
    notShown.SheetIndex = 5;
    // Rests are matched through Num, which setMaterial sets to 100 + material. onSecond (Num 100)
    // goes to material 0's sheet 1, which is plan.sheets[1]. otherMaterial (Num 101) goes to
    // material 1's only sheet, which is plan.sheets[2]. SheetIndex 5 names no sheet, so that rest
    // gets no tile.
    store.Rests(0) = {onSecond, otherMaterial, notShown};

    // 1540 px puts a 3000 mm sheet at 750 px, which is 0.25 px/mm.
    const auto plan = PlanDiagrams(store, 0, 1.0f, 1540);  // 0.25 pixels per millimetre
    ASSERT_EQ(plan.pixelScale, 0.25f);
    ASSERT_EQ(plan.sheets.size(), 3u);
    EXPECT_TRUE(plan.sheets[0].rests.empty());
    ASSERT_EQ(plan.sheets[1].rests.size(), 1u);
    EXPECT_EQ(plan.sheets[1].rests[0].restIndex, 0);
    // The rest's rect is relative to its sheet: 2.5 rounds to 2, 3.5 to 4 and 100.5 to 100, while
    // 250 is exact.
    EXPECT_EQ(plan.sheets[1].rests[0].rect, (TileRect{2, 4, 250, 100}));
    ASSERT_EQ(plan.sheets[2].rests.size(), 1u);
    EXPECT_EQ(plan.sheets[2].rests[0].restIndex, 1);
}

// Each diagram takes the placed details whose SheetIndex is its sheet, in
// array order; details lying elsewhere, unplaced or naming a sheet that does
// not exist get no tile. Checked against a scan of every detail per sheet
// on mixed layouts.
TEST(DiagramLayout, EverySheetGetsExactlyItsPlacedDetailsInArrayOrder) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const int sheets = 1 + int(seed % 7);
        std::vector<List> list;
        for (int i = 0; i < sheets; ++i) list.push_back(sheet(std::uint16_t(1 + i % 2), 2000, 1000, 1, 1));
        std::vector<Detail> details;
        unsigned r = seed;
        for (int d = 0; d < 60; ++d) {
            // A linear congruential step, so each seed replays the same layout.
            r = r * 1103515245u + 12345u;
            // The range is -1 to sheets + 1, so some details name a sheet that does not exist.
            const int at = int((r >> 8) % unsigned(sheets + 3)) - 1;  // -1 and two past the end as well
            Detail det = placed(d, std::uint16_t(1 + d % 5), at, 100, 50, float((r >> 4) % 1500), 10);
            // About one detail in five is made unplaced while keeping its SheetIndex, so the plan
            // must test Placed as well as the index.
            if ((r >> 20) % 5 == 0) det.Placed = 0;
            details.push_back(det);
        }
        LayoutStore store = emptyStore(1);
        setMaterial(store, 0, list, details);
        const auto plan = PlanDiagrams(store, 0, 1.0f, 1240);
        // Every sheet here is built with DetailCount 1 and RepeatOf -1, and all of them are
        // expected in the plan, even one with no placed detail.
        ASSERT_EQ(plan.sheets.size(), std::size_t(sheets));
        for (const SheetDiagramPlan& diagram : plan.sheets) {
            std::vector<int> expected, got;
            for (std::size_t d = 0; d < details.size(); ++d)
                if (details[d].Placed == 1 && details[d].SheetIndex == diagram.sheetIndex) expected.push_back(int(d));
            for (const DetailTilePlan& tile : diagram.details) got.push_back(tile.detailIndex);
            EXPECT_EQ(got, expected) << "sheet " << diagram.sheetIndex;
        }
    }
}

// At 0.2 px/mm, the five unplaced copies of NC 7 become one column of 40 x 20 tiles, each 3 px
// lower than the last, and each tile carries the group count. The two NC 9 details form a second
// column 5 px after the first. Rotation 1 on the last one does not turn its tile.
TEST(DiagramLayout, UnplacedStripStacksCopiesOfOneDetail) {
    LayoutStore store = emptyStore(2);
    std::vector<Detail> details = {placed(0, 1, 0, 100, 100, 0, 0)};
    for (int i = 0; i < 5; ++i) details.push_back(unplaced(1 + i, 7, 200, 100));
    details.push_back(unplaced(6, 9, 100, 300));
    details.push_back(unplaced(7, 9, 100, 300));
    details.back().Rotation = 1;
    setMaterial(store, 0, {sheet(1, 2800, 2070, 1, 1)}, details);

    const auto tiles = PlanUnplacedBox(store, 0, 0.2f);
    ASSERT_EQ(tiles.size(), 7u);
    const std::vector<int> ys = {5, 8, 11, 14, 17};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(tiles[i].rect, (TileRect{5, ys[i], 40, 20}));
        EXPECT_EQ(tiles[i].unplacedCount, 5);
        EXPECT_EQ(tiles[i].sheetIndex, -1);
    }
    // The second column starts after the first one's width.
    EXPECT_EQ(tiles[5].rect, (TileRect{5 + 40 + 5, 5, 20, 60}));
    EXPECT_EQ(tiles[6].rect, (TileRect{50, 8, 20, 60}));
    EXPECT_EQ(tiles[5].unplacedCount, 2);

    LayoutStore allPlaced = emptyStore(1);
    setMaterial(allPlaced, 0, {sheet(1, 2800, 2070, 1, 1)}, {placed(0, 1, 0, 100, 100, 0, 0)});
    // When every detail is placed, the strip has no tiles.
    EXPECT_TRUE(PlanUnplacedBox(allPlaced, 0, 0.2f).empty());
}

TEST(DiagramLayout, EveryUnplacedDetailGetsAVisibleStripTile) {
    // Sizes no sheet takes: each still gets a tile of drawable size, its
    // record keeping the true size.
    LayoutStore store = emptyStore(1);
    // Huge, tiny and NaN sizes still get tiles clamped between kStripTileMin and kStripTileMax,
    // with x never negative.
    std::vector<Detail> details = {unplaced(0, 1, 99999999999999.0f, 1e30f), unplaced(1, 2, 1e-3f, 0.5f),
                                   unplaced(2, 3, std::nanf(""), 300), unplaced(3, 4, 400, 300)};
    List unused = sheet(1, 1000, 500, 0, 1);
    unused.Used = 0;
    setMaterial(store, 0, {unused}, details);
    // The only sheet has Used = 0, so no diagram is shown and widest is 0.
    EXPECT_EQ(PlanDiagrams(store, 0, 1, 1040).widest, 0);
    // No sheet is shown: the strip is drawn as the widest sheet would be.
    const float scale = StripScale(store, 0, 1, 1040);
    // The unused 1000 mm sheet sets the scale as a shown sheet would: 1040 px gives 500 px for
    // 1000 mm.
    EXPECT_FLOAT_EQ(scale, 0.5f);
    const auto tiles = PlanUnplacedBox(store, 0, scale);
    ASSERT_EQ(tiles.size(), 4u);
    for (const DetailTilePlan& t : tiles) {
        EXPECT_GE(t.rect.w, kStripTileMin);
        EXPECT_LE(t.rect.w, kStripTileMax);
        EXPECT_GE(t.rect.h, kStripTileMin);
        EXPECT_LE(t.rect.h, kStripTileMax);
        EXPECT_GE(t.rect.x, 0);
    }
    EXPECT_EQ(tiles[0].rect.w, kStripTileMax);
    EXPECT_EQ(tiles[1].rect.w, kStripTileMin);
    // 400 x 300 * 0.5 gives 200 x 150, placed 5 px after the previous column and at the top margin
    // of 5.
    EXPECT_EQ(tiles[3].rect, (TileRect{tiles[2].rect.x + tiles[2].rect.w + 5, 5, 200, 150}));

    // Without any sheet the widest unplaced detail sets it; absurd ones give a floor.
    LayoutStore noSheets = emptyStore(1);
    setMaterial(noSheets, 0, {}, {unplaced(0, 1, 2000, 100)});
    // With no sheets, the widest unplaced detail, 2000 mm, gives 500 / 2000 = 0.25.
    EXPECT_FLOAT_EQ(StripScale(noSheets, 0, 1, 1040), 0.25f);
    setMaterial(noSheets, 0, {}, {unplaced(0, 1, std::numeric_limits<float>::infinity(), 100)});
    EXPECT_GT(StripScale(noSheets, 0, 1, 1040), 0.0f);
}

TEST(DiagramLayout, JointRotationTurnsStripTiles) {
    struct Case {
        const char* name;
        std::uint8_t placedRotated;
        bool tileRotated;
    };
    // Both details share NC 1 and Rotation 2. The unplaced tile turns only when the placed detail
    // of that number is Rotated: 500 x 200 at 0.1 gives 50 x 20 upright, or 20 x 50 turned.
    for (const Case& c : {Case{"placed ones turned", 1, true}, Case{"placed ones upright", 0, false}}) {
        SCOPED_TRACE(c.name);
        LayoutStore store = emptyStore(1);
        Detail on = placed(0, 1, 0, 500, 200, 0, 0);
        on.Rotation = 2;
        on.Rotated = c.placedRotated;
        Detail off = unplaced(1, 1, 500, 200);
        off.Rotation = 2;
        setMaterial(store, 0, {sheet(1, 2800, 2070, 1, 1)}, {on, off});
        const auto tiles = PlanUnplacedBox(store, 0, 0.1f);
        ASSERT_EQ(tiles.size(), 1u);
        EXPECT_EQ(tiles[0].rotated, c.tileRotated);
        EXPECT_EQ(tiles[0].rect.w, c.tileRotated ? 20 : 50);
        EXPECT_EQ(tiles[0].rect.h, c.tileRotated ? 50 : 20);
    }
}

TEST(DiagramLayout, ZoomSliderAndWheelMoveInEvenRatios) {
    // The track maps onto zoom 25 to 1000, and positions below 0 give 25.
    EXPECT_EQ(ZoomFromTrack(0), 25);
    EXPECT_EQ(ZoomFromTrack(kZoomTrackSteps), 1000);
    EXPECT_EQ(ZoomFromTrack(-5), 25);
    for (int zoom : {25, 40, 100, 250, 1000}) EXPECT_NEAR(ZoomFromTrack(TrackFromZoom(zoom)), zoom, zoom * 0.02) << zoom;
    // No step of the slider changes the zoom by more than 5 %.
    for (int p = 0; p < kZoomTrackSteps; ++p) EXPECT_LE(ZoomFromTrack(p + 1), ZoomFromTrack(p) * 1.05 + 1) << p;

    // Entries are {zoom, wheel delta, expected}. They match a factor of 1.1 per 120 units, applied
    // in part for smaller deltas: 100 / 1.1 = 90.9, giving 91, and 100 * 1.1^0.1 = 100.96, giving
    // 101. Results stay between 25 and 1000: 950 * 1.1 = 1045 gives 1000, 25 * 1.1 = 27.5 gives
    // 28, and 25 / 1.1 stays at 25.
    const std::vector<std::array<int, 3>> wheel = {
        {100, 120, 110}, {100, -120, 91}, {100, 240, 121}, {1000, 120, 1000}, {25, -120, 25},
        {25, 120, 28}, {100, 12, 101}, {950, 120, 1000}, {100, 0, 100},
    };
    for (const auto& [zoom, delta, expected] : wheel) EXPECT_EQ(ZoomAfterWheel(zoom, delta), expected) << zoom << " " << delta;
}

TEST(DiagramLayout, ZoomBelowTwentyFiveIsRaised) {
    const std::vector<std::pair<int, int>> cases = {{10, 25}, {25, 25}, {0, 25}, {-3, 25}, {26, 26}, {1000, 1000}};
    // Anything below 25, including 0 and negatives, becomes 25; values from 25 up to 1000 are
    // kept.
    for (const auto& [typed, taken] : cases) EXPECT_EQ(ClampZoomValue(typed), taken) << typed;
}

Options panelOptions() {
    // Sheet lengths are in mm with no decimals. Areas are divided by 1,000,000 with two decimals
    // (579600 gives 0.58). Detail lengths are divided by 10 into cm with one decimal (605 gives
    // 60.5).
    Options o;
    o.SheetLenScale = 1;
    o.SheetLenDigits = 0;
    o.SheetLenUnit = "mm";
    o.SheetAreaScale = 1000000;
    o.SheetAreaDigits = 2;
    o.DetailLenScale = 10;
    o.DetailLenDigits = 1;
    o.DetailLenUnit = "cm";
    return o;
}

List panelSheet() {
    // 2800 x 2070 = 5,796,000, so 579600 of waste is 10 % and 1159200 of offcuts is 20 %. The cut
    // length 15432.6 shows as 15433 with no decimals.
    List s = sheet(4, 2800, 2070, 12, 3);
    s.WasteArea = 579600;  // 10 %
    s.RestArea = 1159200;  // 20 %
    s.CutLength = 15432.6f;
    s.Note = "oak";
    return s;
}

TEST(InformationPanel, SheetDetailAndRestLines) {
    MessageTable english;
    english.setLanguage(LangEnglish);
    const Options o = panelOptions();
    const List s = panelSheet();
    const std::vector<std::string> block = {
        "Sheet No 4",
        "Size: 2800 x 2070 mm",
        "Material: Oak 16",
        "Quantity of Parts: 12",
        "Quantity of Copies: 3",
        "Waste: 0.58 (10.0%)",
        "Marked Offcuts: 1.16 (20.0%)",
        "Cut Length: 15433 mm",
        "Notes: oak",
    };
    EXPECT_EQ(SheetBlockLines(s, "Oak 16", o, english), block);
    std::vector<std::string> overSheet = {" "};
    overSheet.insert(overSheet.end(), block.begin(), block.end());
    // The panel over a sheet is the sheet block after one blank line.
    EXPECT_EQ(SheetInfoLines(s, "Oak 16", o, english), overSheet);

    Detail d = placed(0, 7, 0, 605, 400, 0, 0);
    d.Note = "door";
    std::vector<std::string> onSheet = {" ", "Part No 7", "Size: 60.5 x 40.0 cm", "Rotated", "Notes: door", " ", " "};
    onSheet.insert(onSheet.end(), block.begin(), block.end());
    // For a detail on a sheet, the panel has its own lines, then two blank lines, then the block
    // of the sheet given by pointer.
    EXPECT_EQ(DetailInfoLines(d, true, "Oak 16", &s, "Oak 16", 0, o, english), onSheet);

    d.PD = 'A';
    // Off a sheet there is no block. The material name and the count passed as 5 appear in the
    // detail's own lines instead.
    EXPECT_EQ(DetailInfoLines(d, false, "Oak 16", nullptr, "", 5, o, english),
              (std::vector<std::string>{" ", "Part No7 (AutoCad)", "Size: 60.5 x 40.0 cm", "Not Rotated",
                                        "Material: Oak 16", "Quantity of Parts: 5", "Notes: door"}));

    RestM r;
    r.W = 1000;
    r.H = 333;
    r.Name = "R17";
    // 1000 x 333 mm becomes 100.0 x 33.3 cm, followed by the rest's name and the same two blanks
    // and sheet block.
    std::vector<std::string> overRest = {" ", "Size: 100.0 x 33.3 cm", "R17", " ", " "};
    overRest.insert(overRest.end(), block.begin(), block.end());
    EXPECT_EQ(RestInfoLines(r, s, "Oak 16", o, english), overRest);

    MessageTable russian;
    russian.setLanguage(LangRussian);
    EXPECT_EQ(SheetBlockLines(s, "Дуб", o, russian)[0], "Лист № 4");
    // Two sheets of one table row are told apart by their place, as in the reports.
    EXPECT_EQ(SheetBlockLines(s, "Дуб", o, russian, 2)[0], "Лист № 4 (2)");
    EXPECT_EQ(SheetBlockLines(s, "Дуб", o, russian)[7], "Длина реза: 15433 mm");
}

}  // namespace
}  // namespace kalvex
