/*
 * Exercises LayoutEditor the way the window drives it. StartDrag begins a drag, DragOverSheet
 * checks each cursor position and records where the tile would land, and dropOnSheet or
 * dropOnStrip then applies the move. Turning, emptying sheets, marking and unmarking rests,
 * turning rests into stock rows and the undo history are checked on fixture stores. Refused and
 * undone edits are verified by comparing the slot's details, sheets and rests against a copy taken
 * beforehand.
 */
#include <gtest/gtest.h>

#include "core/app/messages.h"
#include "core/editing/layout_editor.h"
#include "core/editing/rest_names.h"
#include "core/editing/saved_rests.h"
#include "editing_fixture.h"

namespace kalvex {
namespace {

using namespace editing_test;

// Pixel scale 1: client pixels are millimetres.
EditAnswer overAnswer(const LayoutStore& st, DragState& drag, int sheet, int x, int y, bool bottomUp = false) {
    // The sheet's own X and Y are passed as the client size, so the drawn sheet fills the client
    // area exactly.
    const List& s = st.slot(0).Sheets[0][std::size_t(sheet)];
    return DragOverSheet(st, drag, 0, sheet, x, y, int(s.X), int(s.Y), 1.0f, bottomUp);
}

bool over(const LayoutStore& st, DragState& drag, int sheet, int x, int y, bool bottomUp = false) {
    // Collapses the answer to accepted or refused, for tests that need no reason.
    return bool(overAnswer(st, drag, sheet, x, y, bottomUp));
}

DragState fromStrip(const LayoutStore& st, std::int32_t id, int unplacedCount, bool rotated = false) {
    // A strip tile carries no sheet copies, only how many unplaced details of its kind stand
    // behind it. A drop must find enough of these to fill the target sheet and its repeats.
    return StartDrag(byId(st, id), rotated, TileSource::Strip, 0, unplacedCount);
}

DragState fromSheet(const LayoutStore& st, std::int32_t id) {
    const Detail& d = byId(st, id);
    // A sheet tile keeps the detail's current turn and carries the Copies of the sheet it lies on,
    // which a target sheet must match.
    return StartDrag(d, d.Rotated == 1, TileSource::Sheet, st.slot(0).Sheets[0][std::size_t(d.SheetIndex)].Copies, 0);
}

// The empty sheet's free rectangle is the usable area from (10, 10), 1980 high, so the tile goes
// to one of its corners. Bottom-up, that corner is the lower one, 1990 - 300 = 1690. Waste then
// falls by 500 x 300 = 150000.
TEST(DragAndDrop, StripTileOntoAnEmptySheetGoesToTheCornerOfTheFreeRectangle) {
    for (bool bottomUp : {false, true}) {
        LayoutStore st = store({sheet(3000, 2000, 10)}, {detail(0, 1, 500, 300)});
        LayoutEditor editor(st);
        DragState drag = fromStrip(st, 0, 1);
        ASSERT_TRUE(over(st, drag, 0, 1500, 1000, bottomUp));
        EXPECT_EQ(drag.DropX, 10);
        EXPECT_EQ(drag.DropY, 10);
        EXPECT_EQ(drag.DropHeight, 1980);
        ASSERT_TRUE(editor.dropOnSheet(drag, 0, 0, bottomUp));
        const Detail& d = byId(st, 0);
        EXPECT_EQ(d.Placed, 1);
        EXPECT_EQ(d.SheetIndex, 0);
        EXPECT_EQ(d.PosX, 10);
        EXPECT_EQ(d.PosY, bottomUp ? 1690 : 10);
        const List& s = st.slot(0).Sheets[0][0];
        EXPECT_EQ(s.DetailCount, 1);
        EXPECT_EQ(s.WasteArea, 3000.0f * 2000 - 150000);
    }
}

TEST(DragAndDrop, RefusalsLeaveTheLayoutUnchanged) {
    // Sheet 1 is a plain second sheet of material 2, so only sheet 0, holding detail 0 at 10..510
    // by 10..310, is dragged over.
    const LayoutStore original = store({sheet(3000, 2000, 10), sheet(3000, 2000, 10, 2)},
                                       {placed(detail(0, 1, 500, 300), 0, 10, 10), detail(1, 2, 2990, 100),
                                        detail(2, 3, 300, 300)});
    // The reason of the drag-over, and of a drop made with what that
    // drag-over left behind (the window drops only after an accepted one).
    struct Case {
        const char* name;
        std::int32_t id;
        int x, y;
        std::int32_t num;
        // over is what DragOverSheet answers, and drop is what dropOnSheet answers afterwards with
        // the same drag. Detail 1 is 2990 wide, but right of detail 0 only 514..2990, 2476 mm, is
        // free. The point (260, 160) lies inside detail 0.
        EditRefusal over, drop;
    } cases[] = {
        {"cursor in the band of a detail's edge", 2, 511, 100, kNum, EditRefusal::EdgeBand, EditRefusal::EdgeBand},
        {"cursor in the left trim", 2, 5, 1000, kNum, EditRefusal::WithinTrims, EditRefusal::EdgeBand},
        {"free rectangle narrower than the detail", 1, 700, 100, kNum, EditRefusal::TooSmall, EditRefusal::Overlap},
        {"cursor over the placed detail", 2, 260, 160, kNum, EditRefusal::Overlap, EditRefusal::Overlap},
        {"a detail of another material", 2, 1500, 1000, kNum + 1, EditRefusal::OtherMaterial,
         EditRefusal::OtherMaterial},
    };
    for (const Case& c : cases) {
        LayoutStore st = original;
        LayoutEditor editor(st);
        DragState drag = fromStrip(st, c.id, 1);
        // Overriding DragNum makes the dragged detail count as another material without building a
        // new one.
        drag.DragNum = c.num;
        EXPECT_EQ(overAnswer(st, drag, 0, c.x, c.y).refusal, c.over) << c.name;
        EXPECT_EQ(editor.dropOnSheet(drag, 0, 0, false).refusal, c.drop) << c.name;
        // Every refusal the drag-over gives here has a message to show.
        EXPECT_FALSE(EditRefusalMessage(c.over).text.empty()) << c.name;
        EXPECT_EQ(st.slot(0).Details, original.slot(0).Details) << c.name;
        EXPECT_EQ(st.slot(0).Sheets, original.slot(0).Sheets) << c.name;
        // A refused edit leaves no step to undo.
        EXPECT_FALSE(editor.canUndo()) << c.name;
    }
    // A strip tile dropped back on the strip does nothing.
    LayoutStore st = original;
    LayoutEditor editor(st);
    // dropOnStrip answers false for a tile that came from the strip itself.
    EXPECT_FALSE(editor.dropOnStrip(fromStrip(st, 2, 1)));
    EXPECT_EQ(st.slot(0).Details, original.slot(0).Details);
}

// Sheets 0/1: NC 1, copies 2 (1 repeats 0); sheet 2: NC 2, copies 1;
// sheets 3/4: NC 3, copies 2 (4 repeats 3). Detail kind 1 lies on 0 and 1.
LayoutStore repeatedSheets(std::vector<Detail> extra = {}) {
    // Details 0 and 1 are the same kind, on sheet 0 and on its repeat. store() counts details only
    // on sheets 0, 2 and 3, because sheets 1 and 4 repeat others. Extra details are appended as
    // given.
    std::vector<Detail> details = {placed(detail(0, 1, 500, 300), 0, 10, 10), placed(detail(1, 1, 500, 300), 1, 10, 10),
                                   placed(detail(2, 2, 100, 100), 2, 10, 10), placed(detail(3, 3, 100, 100), 3, 10, 10),
                                   placed(detail(4, 3, 100, 100), 4, 10, 10)};
    details.insert(details.end(), extra.begin(), extra.end());
    return store({sheet(3000, 2000, 10, 1, 2), sheet(3000, 2000, 10, 1, 0, 0), sheet(3000, 2000, 10, 2, 1),
                  sheet(3000, 2000, 10, 3, 2), sheet(3000, 2000, 10, 3, 0, 3)},
                 details);
}

TEST(DragAndDrop, CopiesOfTheSourceDiagramMustMatchAndTheRepeatFollows) {
    LayoutStore st = repeatedSheets();
    LayoutEditor editor(st);
    DragState drag = fromSheet(st, 0);
    EXPECT_EQ(drag.DragCount, 2);
    // The answer carries the target's count first and the drag's second: sheet 2 has copies 1,
    // while detail 0 comes from a sheet with copies 2.
    EXPECT_EQ(overAnswer(st, drag, 2, 1500, 1000), (EditAnswer{EditRefusal::CopiesDiffer, 1, 2}))
        << "copies 2 onto copies 1";
    EXPECT_EQ(editor.dropOnSheet(drag, 0, 2, false).refusal, EditRefusal::CopiesDiffer);
    ASSERT_TRUE(over(st, drag, 3, 1500, 1000));
    ASSERT_TRUE(editor.dropOnSheet(drag, 0, 3, false));
    EXPECT_EQ(byId(st, 0).SheetIndex, 3);
    // Sheet 3 already holds a 100 x 100 detail at (10, 10), so the free rectangle starts at 10 +
    // 100 + 4 = 114.
    EXPECT_EQ(byId(st, 0).PosX, 114);
    EXPECT_EQ(byId(st, 1).Placed, 1);
    EXPECT_EQ(byId(st, 1).SheetIndex, 4) << "the copy on the repeat moved to the target's repeat";
    const auto& sheets = st.slot(0).Sheets[0];
    // Sheet 0 lost its only detail, so it is no longer used and all its area is waste. Sheet 3 now
    // counts its own detail and the moved one.
    EXPECT_EQ(sheets[0].DetailCount, 0);
    EXPECT_EQ(sheets[0].Used, 0);
    EXPECT_EQ(sheets[0].WasteArea, sheets[0].Area);
    EXPECT_EQ(sheets[3].DetailCount, 2);
}

// Sheet 0 is repeated once as sheet 1, so a strip drop needs two unplaced details of the kind. One
// is refused with the answer 2 needed and 1 had. Three give a detail on each sheet and leave the
// third on the strip.
TEST(DragAndDrop, UnplacedCountMustCoverTheSheetAndItsRepeats) {
    const std::vector<Detail> three = {detail(10, 9, 200, 200), detail(11, 9, 200, 200), detail(12, 9, 200, 200)};
    {
        LayoutStore st = repeatedSheets(three);
        DragState drag = fromStrip(st, 10, 1);
        EXPECT_EQ(overAnswer(st, drag, 0, 1500, 1000), (EditAnswer{EditRefusal::TooFewCopies, 2, 1}))
            << "one unplaced detail for a diagram of two sheets";
    }
    LayoutStore st = repeatedSheets(three);
    LayoutEditor editor(st);
    DragState drag = fromStrip(st, 10, 3);
    ASSERT_TRUE(over(st, drag, 0, 1500, 1000));
    ASSERT_TRUE(editor.dropOnSheet(drag, 0, 0, false));
    EXPECT_EQ(byId(st, 10).SheetIndex, 0);
    EXPECT_EQ(byId(st, 11).Placed, 1);
    EXPECT_EQ(byId(st, 11).SheetIndex, 1);
    EXPECT_EQ(byId(st, 12).Placed, 0);
}

// The detail and its copy on the repeat both come off, yet keep their positions, and sheet 0
// counts no details.
TEST(DragAndDrop, SheetTileOntoTheStripUnplacesItAndItsRepeatCopy) {
    LayoutStore st = repeatedSheets();
    LayoutEditor editor(st);
    ASSERT_TRUE(editor.dropOnStrip(fromSheet(st, 0)));
    EXPECT_EQ(byId(st, 0).Placed, 0);
    EXPECT_EQ(byId(st, 0).PosX, 10) << "position stays";
    EXPECT_EQ(byId(st, 1).Placed, 0);
    EXPECT_EQ(st.slot(0).Sheets[0][0].DetailCount, 0);
}

TEST(DragAndDrop, TurnedStripTileIsCheckedAndPlacedTurned) {
    // The free rectangle right of the two details is 2018..2990, 972 wide:
    // 980 x 100 fits it only turned.
    LayoutStore st = store({sheet(3000, 2000, 10)},
                           {placed(detail(0, 1, 1000, 1980), 0, 10, 10), placed(detail(1, 1, 1000, 1980), 0, 1014, 10),
                            detail(2, 2, 980, 100, 1)});
    LayoutEditor editor(st);
    // Flat, the 980 mm width does not fit the 972 mm free width; turned, the tile is only 100
    // wide. Detail 2 has rule 1, which allows the turn.
    DragState flat = fromStrip(st, 2, 1, false);
    EXPECT_FALSE(over(st, flat, 0, 2500, 500));
    DragState turned = fromStrip(st, 2, 1, true);
    ASSERT_TRUE(over(st, turned, 0, 2500, 500));
    ASSERT_TRUE(editor.dropOnSheet(turned, 0, 0, false));
    EXPECT_EQ(byId(st, 2).Rotated, 1);
}

// Rule 1 turns by a click, rule 2 and rule 0 are refused as not turnable, and an unknown id is
// Gone. Detail 3, 800 x 100 at (600, 10), turned covers 600..700 by 10..810 and meets nothing. A
// refused turn leaves Rotated as it was.
TEST(Turning, ByRuleAndOnlyWhereTheTurnedDetailIsFree) {
    LayoutStore st = store({sheet(3000, 2000, 10)},
                           {placed(detail(0, 1, 500, 300, 1), 0, 10, 10), placed(detail(1, 2, 500, 300, 2), 0, 10, 600),
                            placed(detail(2, 3, 500, 300, 0), 0, 10, 1000), placed(detail(3, 4, 800, 100, 1), 0, 600, 10),
                            detail(4, 5, 100, 50, 1), placed(detail(5, 6, 500, 300, 1), 0, 1000, 1000),
                            placed(detail(6, 7, 100, 100, 0), 0, 1000, 1400)});
    LayoutEditor editor(st);
    // A second turn of the same detail brings it back flat.
    EXPECT_TRUE(editor.turn(0, 0));
    EXPECT_EQ(byId(st, 0).Rotated, 1);
    EXPECT_TRUE(editor.turn(0, 0));
    EXPECT_EQ(byId(st, 0).Rotated, 0);
    EXPECT_EQ(editor.turn(0, 1).refusal, EditRefusal::NotTurnable) << "joint rotation never turns by a click";
    EXPECT_EQ(editor.turn(0, 2).refusal, EditRefusal::NotTurnable) << "rule 0 never turns";
    EXPECT_EQ(editor.turn(0, 99).refusal, EditRefusal::Gone);
    EXPECT_TRUE(editor.turn(0, 3)) << "100 x 800 at (600, 10) is free";
    // Turned, detail 5 would reach y = 1500 over detail 6 at y = 1400.
    EXPECT_EQ(editor.turn(0, 5).refusal, EditRefusal::TurnOverlap);
    EXPECT_EQ(byId(st, 5).Rotated, 0);
    EXPECT_TRUE(editor.turn(0, 4)) << "a strip detail turns freely";
    EXPECT_EQ(byId(st, 4).Rotated, 1);
}

TEST(EmptyingASheet, TwoDetailsAndARestGoTheSheetShowsFullWaste) {
    LayoutStore st = store({sheet(3000, 2000, 10), sheet(3000, 2000, 10)},
                           {placed(detail(0, 1, 500, 300, 1), 0, 10, 10), placed(detail(1, 2, 400, 300, 2), 0, 514, 10),
                            placed(detail(2, 3, 100, 100), 1, 10, 10)});
    // Detail 0 is set turned by hand so the test can see that emptying also clears Rotated.
    st.slot(0).Details[0][0].Rotated = 1;
    st.slot(0).Details[0][0].Placed = 1;
    // Two zero draws are enough to number and name the two rests; further draws would answer 0
    // anyway.
    ScriptedRandom random({0, 0});
    LayoutEditor editor(st);
    ASSERT_TRUE(editor.markRest(0, 0, 2000, 1000, 3000, 2000, 1.0f, random, {}));
    // One rest is marked on each sheet, and only sheet 0's goes with the emptying.
    ASSERT_TRUE(editor.markRest(0, 1, 2000, 1000, 3000, 2000, 1.0f, random, {}));
    ASSERT_TRUE(editor.emptySheet(0, 0));
    const List& s = st.slot(0).Sheets[0][0];
    EXPECT_EQ(s.DetailCount, 0);
    EXPECT_EQ(s.Used, 0);
    EXPECT_EQ(s.WasteArea, s.Area);
    // An emptied sheet shows a waste of 100 percent and no rest area.
    EXPECT_EQ(WastePercent(s), 100);
    EXPECT_EQ(s.RestArea, 0);
    EXPECT_EQ(byId(st, 0).Placed, 0);
    EXPECT_EQ(byId(st, 0).Rotated, 0);
    EXPECT_EQ(byId(st, 1).Placed, 0);
    ASSERT_EQ(st.slot(0).Rests.size(), 1u) << "the rest of the other sheet stays";
    EXPECT_EQ(st.slot(0).Rests[0].SheetIndex, 1);
}

TEST(EmptyingASheet, RepeatsLoseTheirDetailsToo) {
    LayoutStore st = repeatedSheets();
    LayoutEditor editor(st);
    // Emptying sheet 0 also unplaces detail 1 on its repeat, sheet 1.
    ASSERT_TRUE(editor.emptySheet(0, 0));
    EXPECT_EQ(byId(st, 0).Placed, 0);
    EXPECT_EQ(byId(st, 1).Placed, 0);
    EXPECT_EQ(byId(st, 3).Placed, 1) << "other sheets keep theirs";
}

// ---- rests ----

TEST(Rests, ClickRightOfAFullHeightDetailMarksTheRestOfTheSheet) {
    // No trims here: the detail covers 0..1000 over the full height, so the free rectangle right
    // of it starts at 1000 + 4 = 1004 and is 3000 - 1004 = 1996 wide.
    LayoutStore st = store({sheet(3000, 2000, 0)}, {placed(detail(0, 1, 1000, 2000), 0, 0, 0)});
    const float wasteBefore = st.slot(0).Sheets[0][0].WasteArea;
    // Draws are 0-based: 41 gives the rest number 42 and 4 gives the name R5, drawn in that order.
    ScriptedRandom random({41, 4});
    LayoutEditor editor(st);
    const auto rest = editor.markRest(0, 0, 2000, 1000, 3000, 2000, 1.0f, random, {});
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->X, 1004);
    EXPECT_EQ(rest->Y, 0);
    EXPECT_EQ(rest->W, 1996);
    EXPECT_EQ(rest->H, 2000);
    EXPECT_EQ(rest->Area, 1996.0f * 2000);
    EXPECT_EQ(rest->Number, 42);
    EXPECT_EQ(rest->Name, "R5");
    EXPECT_EQ(rest->Pieces, 1);
    ASSERT_EQ(st.slot(0).Rests.size(), 1u);
    EXPECT_EQ(st.slot(0).Rests[0], *rest);
    const List& s = st.slot(0).Sheets[0][0];
    // The rest's area moves from waste to RestArea.
    EXPECT_EQ(s.WasteArea, wasteBefore - 1996.0f * 2000);
    EXPECT_EQ(s.RestArea, 1996.0f * 2000);
    // The same place again: the rest is now an obstacle.
    EXPECT_EQ(editor.markRest(0, 0, 2000, 1000, 3000, 2000, 1.0f, random, {}).refusal, EditRefusal::RestOverlap);
    // x 1003 lies in the band right of the detail's edge at 1000.
    EXPECT_EQ(editor.markRest(0, 0, 1003, 1000, 3000, 2000, 1.0f, random, {}).refusal, EditRefusal::EdgeBand);
    // Outside the trims nothing is marked.
    LayoutStore trimmed = store({sheet(3000, 2000, 10)}, {placed(detail(0, 1, 1000, 1980), 0, 10, 10)});
    LayoutEditor trimmedEditor(trimmed);
    // x 2995 falls in the right trim, 2990..3000.
    EXPECT_EQ(trimmedEditor.markRest(0, 0, 2995, 1000, 3000, 2000, 1.0f, random, {}).refusal,
              EditRefusal::WithinTrims);
    EXPECT_TRUE(trimmed.slot(0).Rests.empty());
}

TEST(Rests, PiecesFollowTheDiagramsCopiesIntoStock) {
    // A diagram of three copies gives a rest of three pieces. Its stock row has Q and QM both 3,
    // the rest's 1996 width as X, and the rest's name as N.
    LayoutStore st = store({sheet(3000, 2000, 0, 1, 3)}, {placed(detail(0, 1, 1000, 2000), 0, 0, 0)});
    ScriptedRandom random({});
    LayoutEditor editor(st);
    ASSERT_TRUE(editor.markRest(0, 0, 2000, 1000, 3000, 2000, 1.0f, random, {}));
    EXPECT_EQ(st.slot(0).Rests[0].Pieces, 3);
    const auto rows = StockRowsForRests(st.slot(0).Rests, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Q, 3);
    EXPECT_EQ(rows[0].QM, 3);
    EXPECT_EQ(rows[0].X, 1996);
    EXPECT_EQ(rows[0].N, st.slot(0).Rests[0].Name);
}

// With one decimal, 1234.5678 becomes 1234.6, and the rest's MatIndex becomes the row's Ind.
TEST(Rests, StockRowsAreRoundedToTheDecimalsOption) {
    RestM r;
    r.W = 1234.5678f, r.H = 99.25f, r.Pieces = 2, r.Num = 5, r.MatIndex = 3, r.Name = "R7";
    const auto rows = StockRowsForRests({r}, 1);
    EXPECT_DOUBLE_EQ(rows[0].X, 1234.6);
    EXPECT_DOUBLE_EQ(rows[0].Y, 99.2) << "halves to even";
    EXPECT_EQ(rows[0].Ind, 3);
}

// For every capital R followed by digits, each prefix of the digit run is listed as a number: R305
// gives 3, 30 and 305. A lower-case r gives nothing, and R0 and a bare R give nothing either.
TEST(RestNames, NumbersContainedInANote) {
    struct Case {
        std::string note;
        std::vector<long long> numbers;
    } cases[] = {
        {"R12", {1, 12}},
        {"old R305 and R7", {3, 30, 305, 7}},
        {"R0 R", {}},
        {"r12", {}},
        {"xR9x", {9}},
    };
    for (const Case& c : cases) EXPECT_EQ(RestNumbersIn(c.note), c.numbers) << c.note;
}

TEST(RestNames, DrawsAgainWhileAStockNoteContainsTheName) {
    // Draws 0 (R1) and 11 (R12) are contained in "R12"; 4 gives R5.
    ScriptedRandom random({0, 11, 4});
    // A drawn name is kept only when no note's numbers contain it.
    EXPECT_EQ(FreeRestName(random, {"R12"}), "R5");
}

// With R1 to R9000 all taken, the name is the first number above 9000 that no note contains.
// R90012 contains 9001 among its prefixes, so R9001 is taken as well and R9002 follows.
TEST(RestNames, EveryNameUpTo9000TakenGivesTheNextFreeNumberAbove) {
    std::vector<std::string> notes;
    for (int n = 1; n <= 9000; ++n) notes.push_back("R" + std::to_string(n));
    ScriptedRandom random({});
    EXPECT_EQ(FreeRestName(random, notes), "R9001");
    notes.push_back("R90012");  // holds R9001 as well
    EXPECT_EQ(FreeRestName(random, notes), "R9002");
    // One free name up to 9000 keeps the drawing rule.
    notes.erase(notes.begin() + 8999);  // R9000 free again
    ScriptedRandom draws({0, 4, 8999});
    // Draws 0 and 4 give R1 and R5, both still taken, and 8999 gives the free R9000.
    EXPECT_EQ(FreeRestName(draws, notes), "R9000");
}

// unmarkRest needs the sheet the rest lies on as well as its number. unmarkAllRests returns the
// waste to 6000000 less the detail's 2000000, and answers false once there is nothing left to
// unmark.
TEST(Rests, UnmarkRenameAndUnmarkAll) {
    LayoutStore st = store({sheet(3000, 2000, 0), sheet(3000, 2000, 0)},
                           {placed(detail(0, 1, 1000, 2000), 0, 0, 0), placed(detail(1, 1, 1000, 2000), 1, 0, 0)});
    ScriptedRandom random({100, 200, 300});
    LayoutEditor editor(st);
    const auto a = editor.markRest(0, 0, 2000, 1000, 3000, 2000, 1.0f, random, {});
    const auto b = editor.markRest(0, 1, 2000, 1000, 3000, 2000, 1.0f, random, {});
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(editor.renameRest(b->Number, "Offcut B"));
    EXPECT_EQ(st.slot(0).Rests[1].Name, "Offcut B");
    EXPECT_FALSE(editor.unmarkRest(1, a->Number)) << "the rest lies on sheet 0";
    EXPECT_TRUE(editor.unmarkRest(0, a->Number));
    ASSERT_EQ(st.slot(0).Rests.size(), 1u);
    EXPECT_EQ(st.slot(0).Sheets[0][0].RestArea, 0);
    EXPECT_TRUE(editor.unmarkAllRests());
    EXPECT_TRUE(st.slot(0).Rests.empty());
    EXPECT_EQ(st.slot(0).Sheets[0][1].RestArea, 0);
    EXPECT_EQ(st.slot(0).Sheets[0][1].WasteArea, 3000.0f * 2000 - 2000000);
    EXPECT_FALSE(editor.unmarkAllRests());
}

// The sheets are compared with == after each round, so the areas must come back bit for bit and
// not merely close.
TEST(Areas, MarkUnmarkAndMoveAwayAndBackGiveTheSameFloats) {
    // Sizes whose areas and differences are not exact in float.
    LayoutStore st = store({sheet(4111.3f, 2077.7f, 7.3f), sheet(4111.3f, 2077.7f, 7.3f)},
                           {placed(detail(0, 1, 333.3f, 222.7f), 0, 7.3f, 7.3f),
                            placed(detail(1, 2, 1000.1f, 2063.1f), 0, 344.6f, 7.3f),
                            placed(detail(2, 3, 123.4f, 56.7f), 1, 7.3f, 7.3f)},
                           4.4f);
    const auto original = st.slot(0).Sheets[0];
    ScriptedRandom random({});
    LayoutEditor editor(st);
    for (int round = 0; round < 3; ++round) {
        const auto r1 = editor.markRest(0, 0, 3000, 1000, 4111, 2077, 1.0f, random, {});
        const auto r2 = editor.markRest(0, 0, 100, 1500, 4111, 2077, 1.0f, random, {});
        ASSERT_TRUE(r1 && r2);
        EXPECT_NE(st.slot(0).Sheets[0][0].WasteArea, original[0].WasteArea);
        ASSERT_TRUE(editor.unmarkRest(0, r1->Number));
        ASSERT_TRUE(editor.unmarkRest(0, r2->Number));
        EXPECT_EQ(st.slot(0).Sheets[0], original);
    }
    // Detail 2 to sheet 0 and back to sheet 1 (it was the only one there).
    DragState there = fromSheet(st, 2);
    ASSERT_TRUE(over(st, there, 0, 3000, 1500));
    ASSERT_TRUE(editor.dropOnSheet(there, 0, 0, false));
    DragState back = fromSheet(st, 2);
    // The drop back needs an accepted drag-over first; either point will do.
    ASSERT_TRUE(over(st, back, 1, 7, 7) || over(st, back, 1, 2000, 1000));
    ASSERT_TRUE(editor.dropOnSheet(back, 0, 1, false));
    EXPECT_EQ(st.slot(0).Sheets[0][0].WasteArea, original[0].WasteArea);
    EXPECT_EQ(st.slot(0).Sheets[0][0].RestArea, original[0].RestArea);
    EXPECT_EQ(st.slot(0).Sheets[0][1].WasteArea, original[1].WasteArea);
}

// Appending numbers the rows 1, 2, 3 in NC, and every sort renumbers them in the new order.
// Material sorts by Num (2, 5, 9), Length by X (200, 500, 900), Width by Y (100, 300, 700) and
// Quantity by Q (1, 2, 3).
TEST(SavedRests, StoringThreeRestsNumbersTheRowsAndTheTableSortsAndDeletes) {
    SavedRests table;
    RestM a, b, c;
    a.W = 900, a.H = 300, a.Pieces = 1, a.Num = 5, a.Name = "R10";
    b.W = 200, b.H = 700, b.Pieces = 3, b.Num = 2, b.Name = "R20";
    c.W = 500, c.H = 100, c.Pieces = 2, c.Num = 9, c.Name = "R30";
    for (const RestStockRow& row : StockRowsForRests({a, b, c}, 0)) table.append(row);
    ASSERT_EQ(table.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(table.rows()[std::size_t(i)].NC, i + 1);
    EXPECT_EQ(table.rows()[1].Note, "R20");
    EXPECT_EQ(table.rows()[1].Q, 3);

    struct Case {
        SavedRestSort key;
        std::vector<std::string> order;
    } cases[] = {
        {SavedRestSort::Material, {"R20", "R10", "R30"}},
        {SavedRestSort::Length, {"R20", "R30", "R10"}},
        {SavedRestSort::Width, {"R30", "R10", "R20"}},
        {SavedRestSort::Quantity, {"R10", "R30", "R20"}},
    };
    for (const Case& k : cases) {
        table.sort(k.key);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(table.rows()[std::size_t(i)].Note, k.order[std::size_t(i)]);
            EXPECT_EQ(table.rows()[std::size_t(i)].NC, i + 1);
        }
    }
    // After the Quantity sort, rows 0 and 2 are R10 and R20, so R30 remains and is renumbered 1.
    const auto removed = table.removeRows({0, 2});
    ASSERT_EQ(removed.size(), 2u);
    ASSERT_EQ(table.size(), 1);
    EXPECT_EQ(table.rows()[0].Note, "R30");
    EXPECT_EQ(table.rows()[0].NC, 1);
}

TEST(SavedRests, ARestOnceStoredIsNotStoredAgain) {
    messages().setLanguage(LangEnglish);
    RestM a, b;
    a.W = 900, a.H = 300, a.Pieces = 1, a.Num = 5, a.Name = "R10";
    b.W = 200, b.H = 700, b.Pieces = 3, b.Num = 5, b.Name = "R20", b.StockId = 31;
    // b already has a StockId, so it is left out and counted as already stored, while a becomes a
    // rest and a stock row.
    const RestsToStore some = PickRestsToStore({a, b}, 0);
    ASSERT_EQ(some.rests.size(), 1u);
    EXPECT_EQ(some.rests[0].Name, "R10");
    ASSERT_EQ(some.rows.size(), 1u);
    EXPECT_EQ(some.rows[0].N, "R10");
    EXPECT_EQ(some.alreadyStored, 1);
    EXPECT_EQ(SkippedRestsMessage(some), (StatusMessage{"Already in stock, offcuts skipped: 1", IconInfo, 20}));
    const RestsToStore none = PickRestsToStore({b}, 0);
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(SkippedRestsMessage(none).text, "Every marked offcut is already in stock");
    // With nothing skipped there is no message.
    EXPECT_TRUE(SkippedRestsMessage(PickRestsToStore({a}, 0)).empty());
}

TEST(SavedRests, TheStockRowIsComparedWithWhatStoringWrote) {
    SavedRestRow saved;
    saved.X = 496, saved.Y = 1000, saved.Q = 2, saved.Num = 11, saved.Note = "R12", saved.StockId = 8;
    // The fields in order are the stock id, Num, X, Y, Q, QM and N, which match the saved row.
    const StockItem same{8, 11, 496.0, 1000.0, 2, 2, "R12"};
    auto changed = [&](auto edit) {
        StockItem item = same;
        edit(item);
        return std::optional<StockItem>(item);
    };
    struct Case {
        const char* name;
        std::optional<StockItem> now;
        StoredRowState expected;
    } cases[] = {
        {"as stored", same, StoredRowState::Unchanged},
        {"only the pieces to load changed", changed([](StockItem& i) { i.QM = 1; }), StoredRowState::Unchanged},
        {"a piece taken", changed([](StockItem& i) { i.Q = 1; }), StoredRowState::Changed},
        {"cut shorter", changed([](StockItem& i) { i.X = 300.0; }), StoredRowState::Changed},
        {"height cleared", changed([](StockItem& i) { i.Y.reset(); }), StoredRowState::Changed},
        {"renamed", changed([](StockItem& i) { i.N = "R12 kept"; }), StoredRowState::Changed},
        {"another material", changed([](StockItem& i) { i.Num = 12; }), StoredRowState::Changed},
        {"deleted", std::nullopt, StoredRowState::Gone},
    };
    // QM alone may change without the row counting as changed. Q, X, Y, the note and the material
    // each count, and a row that is no longer in stock is Gone.
    for (const Case& c : cases) EXPECT_EQ(CompareStoredRow(saved, c.now), c.expected) << c.name;

    messages().setLanguage(LangEnglish);
    SavedRestRow other = saved;
    other.Note = "R7";
    const std::string question =
        ChangedStoredRowsQuestion({{saved, changed([](StockItem& i) { i.Q = 1; })}, {other, std::nullopt}});
    // The figures in parentheses are the stock row as it is now, so R12 shows Q 1 and not the
    // stored 2.
    EXPECT_EQ(question, "The stock rows of these offcuts have changed since they were stored. Delete them as they are "
                        "now?\nR12 (496 x 1000, 1)\nR7 (no longer in stock)");
}

// ---- history ----

TEST(History, UndoAllReturnsToTheCalculatedLayoutAndRedoReplays) {
    // Five edits follow: a drop, a turn, a mark, a rename and an emptying. Each of them is one
    // undo step, renaming included.
    LayoutStore st = repeatedSheets({detail(10, 9, 200, 200, 1), detail(11, 9, 200, 200, 1)});
    const LayoutStore::Slot original = st.slot(0);
    ScriptedRandom random({});
    LayoutEditor editor(st);
    DragState drag = fromSheet(st, 0);
    ASSERT_TRUE(over(st, drag, 3, 1500, 1000));
    ASSERT_TRUE(editor.dropOnSheet(drag, 0, 3, false));
    // Detail 10 lies on the strip with rule 1, so it turns freely.
    ASSERT_TRUE(editor.turn(0, 10));
    ASSERT_TRUE(editor.markRest(0, 2, 1500, 1000, 3000, 2000, 1.0f, random, {}));
    ASSERT_TRUE(editor.renameRest(st.slot(0).Rests[0].Number, "Kept"));
    ASSERT_TRUE(editor.emptySheet(0, 2));
    const LayoutStore::Slot edited = st.slot(0);

    int steps = 0;
    while (editor.undo()) ++steps;
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(st.slot(0).Sheets, original.Sheets);
    EXPECT_EQ(st.slot(0).Details, original.Details);
    EXPECT_EQ(st.slot(0).Rests, original.Rests);
    while (editor.redo()) --steps;
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(st.slot(0).Sheets, edited.Sheets);
    EXPECT_EQ(st.slot(0).Details, edited.Details);
    EXPECT_EQ(st.slot(0).Rests, edited.Rests);
    // A new edit after an undo drops what could be redone.
    ASSERT_TRUE(editor.undo());
    ASSERT_TRUE(editor.turn(0, 11));
    // Turning detail 11 after the undo clears the redo of the emptying.
    EXPECT_FALSE(editor.canRedo());
}

// Storing is not an edit: a rest stored after it was marked stays stored
// through an undo and a redo of the marking and of its unmarking.
TEST(History, StoredMarkSurvivesUndoAndRedo) {
    // Storing is not an undo step: after one undo of the unmark-all, the next undo already reaches
    // the marking.
    LayoutStore st = store({sheet(3000, 2000, 0)}, {placed(detail(0, 1, 1000, 2000), 0, 0, 0)});
    ScriptedRandom random({});
    LayoutEditor editor(st);
    const auto rest = editor.markRest(0, 0, 2000, 1000, 3000, 2000, 1.0f, random, {});
    ASSERT_TRUE(rest);
    editor.markStored({{*rest, 77}});
    auto& rests = st.slot(0).Rests;
    ASSERT_EQ(rests.size(), 1u);
    EXPECT_EQ(rests[0].StockId, 77);
    ASSERT_TRUE(editor.unmarkAllRests());
    ASSERT_TRUE(editor.undo());
    ASSERT_EQ(rests.size(), 1u);
    EXPECT_EQ(rests[0].StockId, 77);
    ASSERT_TRUE(editor.undo()) << "the marking is undone although the rest was stored since";
    EXPECT_TRUE(rests.empty());
    ASSERT_TRUE(editor.redo());
    ASSERT_EQ(rests.size(), 1u);
    EXPECT_EQ(rests[0].StockId, 77) << "a redone marking must not bring the rest back as not stored";
    // Another rest at another place is not taken for the stored one.
    RestM elsewhere = *rest;
    elsewhere.X += 1;
    editor.markStored({{elsewhere, 99}});
    EXPECT_EQ(rests[0].StockId, 77);
}

TEST(History, BelongsToTheSlotAndEndsWhenSomethingElseWritesIt) {
    LayoutStore st = repeatedSheets({detail(10, 9, 200, 200, 1)});
    // Slot 1 holds the same layout as slot 0 but gets an editor history of its own.
    st.slot(1) = st.slot(0);
    LayoutEditor editor(st);
    ASSERT_TRUE(editor.turn(0, 10));
    // Showing slot 1 shows its own untouched details and history, and showing slot 0 again brings
    // its history back.
    st.ShownSlot = 1;
    EXPECT_FALSE(editor.canUndo()) << "slot 1 has no edits";
    EXPECT_EQ(byId(st, 10).Rotated, 0);
    st.ShownSlot = 0;
    EXPECT_TRUE(editor.canUndo());
    // Cut lines and a report's sort do not end the history.
    st.slot(0).Sheets[0][0].Cuts.push_back({1, 2, 3, 0, 1, 0, 0, 0});
    std::swap(st.slot(0).Details[0][0], st.slot(0).Details[0][1]);
    // The undo still works after the added cut and the swapped detail order.
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(byId(st, 10).Rotated, 0);
    ASSERT_TRUE(editor.redo());
    // A new calculation into the slot does.
    st.slot(0).Details[0][0].PosX += 1;
    EXPECT_FALSE(editor.undo());
    EXPECT_FALSE(editor.canUndo());
    EXPECT_EQ(byId(st, 10).Rotated, 1);
}

}  // namespace
}  // namespace kalvex
