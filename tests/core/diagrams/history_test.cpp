// The list of previous layouts, grouping and ungrouping of identical sheets,
// and the detail placement list.
#include <gtest/gtest.h>

#include <deque>

#include "core/diagrams/diagram_view.h"
#include "core/diagrams/history.h"
#include "core/diagrams/diagrams_fixture.h"

namespace kalvex {
namespace {

using namespace kalvex::test;

// Each case fills the list with itemsBefore entries named "t0", "t1" and so on, then adds one
// entry for the given slot. Below slot 100 the new text is appended and selected: four items plus
// slot 4 give five items with index 4 selected. Slot 100 leaves a full list of 100 as it is, still
// puts the text into editText and keeps index 99 selected.
TEST(LayoutHistory, EntriesAndTheHundredthSlot) {
    struct Case {
        const char* name;
        int itemsBefore;
        int slot;
        std::size_t itemsAfter;
        int selected;
    };
    const std::vector<Case> cases = {
        {"first layout", 0, 0, 1, 0},
        {"fifth layout", 4, 4, 5, 4},
        {"slot 99", 99, 99, 100, 99},
        {"slot 100 does not extend the list", 100, 100, 100, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutHistory h;
        // Entry i holds "t" plus i, so in the slot-100 case entry 99 must still read "t99" to show
        // nothing was overwritten.
        for (int i = 0; i < c.itemsBefore; ++i) h.items.push_back("t" + std::to_string(i));
        AddHistoryEntry(h, c.slot, "new");
        EXPECT_EQ(h.items.size(), c.itemsAfter);
        EXPECT_EQ(h.selected, c.selected);
        EXPECT_EQ(h.editText, "new");
        // Only slots below 100 get an entry of their own, so only then is the last entry the new
        // text.
        if (c.slot < 100) {
            EXPECT_EQ(h.items.back(), "new");
        } else {
            EXPECT_EQ(h.items[99], "t99");
        }
    }
}

// Runs 102 calculations the way the program does: read NextSlot, show it, record it, then finish.
// The expectations show that the slot stops at 100 and the list at 100 entries, while each later
// add still updates editText, ending at "t101".
TEST(LayoutHistory, HundredAndOneLayoutsOfOneRun) {
    LayoutStore store;
    LayoutHistory h;
    for (int i = 0; i < 102; ++i) {
        // The slot is read before finishCalculation, which moves NextSlot on for the following
        // run.
        const int slot = store.NextSlot;
        store.ShownSlot = slot;
        AddHistoryEntry(h, slot, "t" + std::to_string(i));
        store.finishCalculation();
    }
    EXPECT_EQ(store.ShownSlot, 100);
    EXPECT_EQ(h.items.size(), 100u);
    EXPECT_EQ(h.items[99], "t99");
    EXPECT_EQ(h.editText, "t101");
    EXPECT_EQ(h.selected, 99);

    // Picking shows the item's slot; slot 100 cannot be picked again.
    ASSERT_TRUE(PickHistoryItem(h, store));
    EXPECT_EQ(store.ShownSlot, 99);
    h.selected = 3;
    ASSERT_TRUE(PickHistoryItem(h, store));
    EXPECT_EQ(store.ShownSlot, 3);
    // With no selection the pick reports false and leaves the shown slot at its previous value of
    // 3.
    h.selected = -1;
    EXPECT_FALSE(PickHistoryItem(h, store));
    EXPECT_EQ(store.ShownSlot, 3);
}

// Stands in for the random source with a fixed queue. Every bound passed to Random is recorded in
// draws, queued answers come out in order, and 0 is returned once the queue is empty.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::deque<std::int32_t> values) : values_(std::move(values)) {}
    std::int32_t Random(std::int32_t n) override {
        draws.push_back(n);
        if (values_.empty()) return 0;
        const auto v = values_.front();
        values_.pop_front();
        return v;
    }
    std::vector<std::int32_t> draws;

private:
    std::deque<std::int32_t> values_;
};

// Gives each sheet a rest of the same geometry but its own number and matching "R" name, so the
// tests can tell afterwards which rest survived grouping and which were made anew.
RestM restOn(int sheetIndex, std::int32_t number) {
    RestM r;
    r.X = 2000;
    r.Y = 0;
    r.W = 500;
    r.H = 300;
    r.Area = 150000;
    r.Pieces = 1;
    r.Number = number;
    r.SheetIndex = sheetIndex;
    r.Num = 100;
    r.MatIndex = 0;
    r.Name = "R" + std::to_string(number);
    return r;
}

// Three sheets of table row 1, each with two of detail 1 and one of detail 4,
// each its own diagram with a rest; detail Ids 0..8.
LayoutStore threeIdenticalSheets() {
    LayoutStore store = emptyStore(1);
    std::vector<Detail> details;
    for (int s = 0; s < 3; ++s) {
        // Detail Ids run from 3s to 3s+2 on sheet s, so detail i lies on sheet i / 3 and matches
        // detail i % 3 on sheet 0.
        details.push_back(placed(3 * s, 1, s, 600, 400, 0, 0));
        details.push_back(placed(3 * s + 1, 4, s, 300, 200, 600, 0));
        details.push_back(placed(3 * s + 2, 1, s, 600, 400, 0, 400));
    }
    setMaterial(store, 0, {sheet(1, 2800, 2070, 3, 1), sheet(1, 2800, 2070, 3, 1), sheet(1, 2800, 2070, 3, 1)},
                details);
    for (int s = 0; s < 3; ++s) {
        // Distinct SheetIds and cut positions per sheet let the ungrouping checks show that each
        // sheet gets back its own values, not the master's.
        store.Sheets(0)[0][std::size_t(s)].SheetId = 10 + s;
        store.Sheets(0)[0][std::size_t(s)].Cuts = {CutSegment{float(s), 0, 1, 0, 1, 0, 0, 0}};
        store.Rests(0).push_back(restOn(s, 50 + s));
    }
    return store;
}

// Groups the three equal sheets, checks the grouped form, ungroups with a scripted random source,
// checks every sheet and rest, then groups once more to show the round trip repeats.
TEST(SheetGrouping, ThreeIdenticalSheetsBecomeOneDiagramAndBack) {
    LayoutStore store = threeIdenticalSheets();
    MessageTable russian;
    russian.setLanguage(LangRussian);
    Options options;
    options.SheetLenScale = options.SheetAreaScale = 1;

    // Arguments are slot 0, material 0 and 4 detail kinds. The master keeps RepeatOf -1 and counts
    // all three sheets, while each repeat points at index 0 with no copies and no details of its
    // own, yet stays marked as used.
    GroupAllSheets(store, 0, 4);
    const auto& sheets = store.Sheets(0)[0];
    EXPECT_EQ(sheets[0].Copies, 3);
    EXPECT_EQ(sheets[0].RepeatOf, -1);
    for (std::size_t j : {1u, 2u}) {
        EXPECT_EQ(sheets[j].RepeatOf, 0);
        EXPECT_EQ(sheets[j].Copies, 0);
        EXPECT_EQ(sheets[j].DetailCount, 0);
        EXPECT_EQ(sheets[j].Used, 1);
    }
    // The three rests of one size fold into a single rest on the master with Pieces 3, so the
    // single diagram carries exactly one rest.
    ASSERT_EQ(store.Rests(0).size(), 1u);
    EXPECT_EQ(store.Rests(0)[0].SheetIndex, 0);
    EXPECT_EQ(store.Rests(0)[0].Pieces, 3);
    const auto grouped = PlanDiagrams(store, 0, 1.0f, 1240);
    ASSERT_EQ(grouped.sheets.size(), 1u);
    EXPECT_EQ(grouped.sheets[0].rests.size(), 1u);
    // SheetBlockLines gives the text block of a sheet; its fifth entry carries the copy count in
    // the table's language.
    EXPECT_EQ(SheetBlockLines(sheets[0], "ДСП", options, russian)[4], "Количество копий: 3");

    // In the grouped form the repeats' own details may lie anywhere.
    for (Detail& d : store.Details(0)[0])
        if (d.SheetIndex > 0) d.PosX += 7;

    // Each repeat draws twice, first with bound 214748364 and then with 9000. The first answer
    // plus one becomes the new rest's Number and the second plus one its name. So 1233 and 41 give
    // 1234 and "R42" on sheet 1, and 4999 and 7 give 5000 and "R8" on sheet 2.
    ScriptedRandom random({1233, 41, 4999, 7});
    UngroupAllSheets(store, 0, 4, random);
    for (std::size_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(sheets[j].Copies, 1);
        EXPECT_EQ(sheets[j].RepeatOf, -1);
        EXPECT_EQ(sheets[j].DetailCount, 3);
        EXPECT_EQ(sheets[j].SheetId, 10 + int(j));  // cut lengths still reach its diagram
        ASSERT_EQ(sheets[j].Cuts.size(), 1u);
        EXPECT_EQ(sheets[j].Cuts[0].x, float(j));
    }
    const auto& details = store.Details(0)[0];
    // Ids come out 0 to 8 again in sheet order, and every repeat's details sit exactly where the
    // master's matching detail sits, which undoes the 7 added to PosX above.
    for (std::size_t i = 0; i < details.size(); ++i) {
        EXPECT_EQ(details[i].Id, int(i));
        EXPECT_EQ(details[i].SheetIndex, int(i / 3));
        EXPECT_EQ(details[i].PosX, details[i % 3].PosX);
        EXPECT_EQ(details[i].PosY, details[i % 3].PosY);
    }
    ASSERT_EQ(store.Rests(0).size(), 3u);
    // The master's rest keeps its original name and number; only the repeats' rests are new.
    EXPECT_EQ(store.Rests(0)[0].Pieces, 1);
    EXPECT_EQ(store.Rests(0)[0].Name, "R50");
    EXPECT_EQ(store.Rests(0)[1].SheetIndex, 1);
    EXPECT_EQ(store.Rests(0)[1].Number, 1234);
    EXPECT_EQ(store.Rests(0)[1].Name, "R42");
    EXPECT_EQ(store.Rests(0)[2].SheetIndex, 2);
    EXPECT_EQ(store.Rests(0)[2].Number, 5000);
    EXPECT_EQ(store.Rests(0)[2].Name, "R8");
    for (const RestM& r : store.Rests(0)) {
        EXPECT_EQ(r.Pieces, 1);
        EXPECT_EQ(r.X, 2000.0f);
        EXPECT_EQ(r.W, 500.0f);
    }
    // Four draws in all, two per repeat sheet, in the order the new rests are made.
    EXPECT_EQ(random.draws, (std::vector<std::int32_t>{214748364, 9000, 214748364, 9000}));
    const auto ungrouped = PlanDiagrams(store, 0, 1.0f, 1240);
    ASSERT_EQ(ungrouped.sheets.size(), 3u);
    // After ungrouping, each of the three diagrams has its own single rest.
    for (const auto& d : ungrouped.sheets) EXPECT_EQ(d.rests.size(), 1u);

    // And grouped again.
    GroupAllSheets(store, 0, 4);
    EXPECT_EQ(sheets[0].Copies, 3);
    ASSERT_EQ(store.Rests(0).size(), 1u);
    EXPECT_EQ(store.Rests(0)[0].Pieces, 3);
}

// Each case changes sheet 1, or one of its details, in a fresh copy of the three equal sheets. It
// then checks how many copies the master counts and whether sheet 1 became its repeat.
TEST(SheetGrouping, WhatStaysSeparate) {
    struct Case {
        const char* name;
        void (*change)(LayoutStore&);
        std::int32_t masterCopies;
        std::int32_t sheet1RepeatOf;
    };
    // Detail 4 is the middle detail of sheet 1, so changing it changes only sheet 1. NC 9 lies
    // beyond the 4 detail kinds passed to grouping and is ignored. A material whose Computed flag
    // is 0 is not grouped at all, which leaves the master at one copy.
    const std::vector<Case> cases = {
        {"identical", [](LayoutStore&) {}, 3, 0},
        {"positions are not compared",
         [](LayoutStore& s) {
             for (Detail& d : s.Details(0)[0])
                 if (d.SheetIndex == 1) d.PosY += 100;
         },
         3, 0},
        {"another table row", [](LayoutStore& s) { s.Sheets(0)[0][1].NC = 2; }, 2, -1},
        {"one detail fewer", [](LayoutStore& s) { s.Details(0)[0][4].Placed = 0; }, 2, -1},
        {"another detail number", [](LayoutStore& s) { s.Details(0)[0][4].NC = 2; }, 2, -1},
        {"detail number beyond the table counts for nothing",
         [](LayoutStore& s) { s.Details(0)[0].push_back(placed(99, 9, 1, 10, 10, 2000, 1500)); }, 3, 0},
        {"sheet without a layout",
         [](LayoutStore& s) {
             // Both fields are cleared so that sheet 1 counts as a sheet without a layout; it
             // stays out of the group and leaves the master at two copies.
             s.Sheets(0)[0][1].Used = 0;
             s.Sheets(0)[0][1].DetailCount = 0;
         },
         2, -1},
        {"material not calculated", [](LayoutStore& s) { s.Computed(0)[0] = 0; }, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutStore store = threeIdenticalSheets();
        c.change(store);
        GroupAllSheets(store, 0, 4);
        EXPECT_EQ(store.Sheets(0)[0][0].Copies, c.masterCopies);
        EXPECT_EQ(store.Sheets(0)[0][1].RepeatOf, c.sheet1RepeatOf);
    }
}

// Running the whole grouping twice, or grouping the master again by hand, must not add the repeats
// a second time to Copies or to the folded rest's Pieces.
TEST(SheetGrouping, GroupingAGroupedLayoutCountsEverySheetOnce) {
    // A restored layout may already be grouped while the menu offers grouping.
    LayoutStore store = threeIdenticalSheets();
    GroupAllSheets(store, 0, 4);
    GroupAllSheets(store, 0, 4);
    EXPECT_EQ(store.Sheets(0)[0][0].Copies, 3);
    EXPECT_EQ(store.Rests(0).at(0).Pieces, 3);
    // Grouping one master by hand does not count its repeats again either.
    GroupRepeats(store, 0, 0, 0, 4);
    EXPECT_EQ(store.Sheets(0)[0][0].Copies, 3);
}

// After grouping, detail 7 of sheet 2 is taken off. On ungrouping, sheet 1 becomes its own sheet
// again, while sheet 2 stays a repeat of sheet 0 with no copies and the master's count drops to 1,
// so only two diagrams remain.
TEST(SheetGrouping, EditedRepeatStaysHiddenAfterUngrouping) {
    LayoutStore store = threeIdenticalSheets();
    GroupAllSheets(store, 0, 4);
    store.Details(0)[0][7].Placed = 0;  // a detail of sheet 2 moved off
    // An empty queue makes every draw return 0.
    ScriptedRandom random({});
    UngroupAllSheets(store, 0, 4, random);
    const auto& sheets = store.Sheets(0)[0];
    EXPECT_EQ(sheets[0].Copies, 1);
    EXPECT_EQ(sheets[1].RepeatOf, -1);
    EXPECT_EQ(sheets[1].Copies, 1);
    EXPECT_EQ(sheets[2].RepeatOf, 0);
    EXPECT_EQ(sheets[2].Copies, 0);
    EXPECT_EQ(PlanDiagrams(store, 0, 1.0f, 1240).sheets.size(), 2u);
}

// Builds rows across all materials of slot 0, one row per detail number, ordered by number.
// Quantity counts the records of that number and placed counts those lying on a sheet. Sizes are
// divided by DetailLenScale, so 1200 x 800 shows as "120 x 80", and imageIndex and material follow
// the material index that holds the detail.
TEST(DetailPlacementList, RowsPerDetailNumber) {
    LayoutStore store = emptyStore(3);
    std::vector<Detail> details = {placed(0, 3, 0, 1200, 800, 0, 0), unplaced(1, 1, 500, 500),
                                   unplaced(2, 3, 1200, 800), placed(3, 2, 0, 700, 300, 0, 800)};
    details[2].Note = "last of 3";
    setMaterial(store, 1, {sheet(1, 2800, 2070, 2, 1)}, details);
    setMaterial(store, 2, {}, {unplaced(4, 5, 100.5f, 99.5f)});
    Catalogue catalogue = catalogueOf(3);
    Options options;
    options.DetailLenScale = 10;
    options.Decimals = 0;

    const auto rows = DetailPlacementRows(store, 0, catalogue, options);
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<std::int32_t> numbers = {1, 2, 3, 5};
    const std::vector<int> quantities = {1, 1, 2, 1};
    const std::vector<int> placedCounts = {0, 1, 1, 0};
    // With zero decimals, 100.5 / 10 and 99.5 / 10 both round to 10.
    const std::vector<std::string> sizes = {"50 x 50", "70 x 30", "120 x 80", "10 x 10"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].NC, numbers[i]);
        EXPECT_EQ(rows[i].quantity, quantities[i]);
        EXPECT_EQ(rows[i].placed, placedCounts[i]);
        EXPECT_EQ(rows[i].size, sizes[i]);
        EXPECT_EQ(rows[i].imageIndex, i < 3 ? 1 : 2);
        EXPECT_EQ(rows[i].material, catalogue[i < 3 ? 1 : 2].Mat);
    }
    // The row's note is the one on the record at index 3 after sorting, which is one of the two
    // records of number 3.
    EXPECT_EQ(rows[2].note, store.Details(0)[1][3].Note);
    // The shown slot's records are left sorted by detail number.
    for (std::size_t i = 1; i < store.Details(0)[1].size(); ++i)
        EXPECT_LE(store.Details(0)[1][i - 1].NC, store.Details(0)[1][i].NC);

    // With two decimals the same detail shows unrounded as 10.05 x 9.95.
    options.Decimals = 2;
    EXPECT_EQ(DetailPlacementRows(store, 0, catalogue, options)[3].size, "10.05 x 9.95");
}

}  // namespace
}  // namespace kalvex

namespace kalvex {
namespace {

// Grouping as the menu command was first written: every sheet in turn as a
// master, compared with every other sheet. Slow, but plainly right.
void groupSheetBySheet(LayoutStore& store, int slot, int detailKinds) {
    // Walks every computed material sheet by sheet and groups each sheet that has details and is
    // not yet a repeat as a master. Materials past the end of the Computed list count as not
    // computed.
    LayoutStore::Slot& s = store.slot(slot);
    for (std::size_t m = 0; m < s.Sheets.size(); ++m) {
        if (m >= s.Computed.size() || !s.Computed[m]) continue;
        for (std::size_t j = 0; j < s.Sheets[m].size(); ++j) {
            const List& sheet = s.Sheets[m][j];
            if (sheet.DetailCount != 0 && sheet.RepeatOf == -1) GroupRepeats(store, slot, int(m), int(j), detailKinds);
        }
    }
}

// Random layouts with repeated sheets, sheets already grouped, unused ones,
// rests and a second material: the one-pass grouping must match the rule.
TEST(SheetGrouping, OnePassMatchesSheetBySheet) {
    // A fixed linear congruential generator makes the 60 rounds the same on every run; next(n)
    // takes the state's bits from 16 up and reduces them below n.
    std::uint32_t state = 12345;
    auto next = [&state](int n) {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % std::uint32_t(n));
    };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        LayoutStore store;
        auto& slot = store.slot(0);
        // Each round has one or two materials and one to six detail kinds.
        const int materials = 1 + next(2), kinds = 1 + next(6);
        slot.Sheets.assign(std::size_t(materials), {});
        slot.Details.assign(std::size_t(materials), {});
        slot.Computed.assign(std::size_t(materials), 1);
        // Every seventh round leaves material 0 uncalculated, which both groupings must skip.
        if (round % 7 == 6) slot.Computed[0] = 0;
        for (int m = 0; m < materials; ++m) {
            const int sheets = 1 + next(12);
            std::int32_t id = 0;
            for (int j = 0; j < sheets; ++j) {
                List sheet;
                sheet.NC = std::uint16_t(1 + next(2));
                // About one sheet in eight is marked unused.
                sheet.Used = next(8) == 0 ? 0 : 1;
                sheet.Copies = 1;
                // A few patterns only, so that many sheets repeat one.
                const int pattern = next(3);
                int count = 0;
                for (int k = 0; k <= pattern; ++k) {
                    // With pattern 0 to 2 and k running from 0 to pattern, a sheet holds one to
                    // three details whose numbers cycle over 1 to kinds+1; for example, kinds 1
                    // with pattern 2 gives numbers 1, 2, 1.
                    const int nc = 1 + (pattern + k) % (kinds + 1);  // kinds + 1 lies beyond the table
                    slot.Details[std::size_t(m)].push_back(placed(id++, std::uint16_t(nc), j, 100, 100, 0, 0));
                    ++count;
                }
                // Taking the last detail off also lowers count, so DetailCount keeps matching the
                // placed details unless the next line zeroes it.
                if (next(10) == 0) slot.Details[std::size_t(m)].back().Placed = 0, --count;
                // About one sheet in nine gets DetailCount 0 although details remain on it.
                sheet.DetailCount = std::uint16_t(next(9) == 0 ? 0 : count);
                slot.Sheets[std::size_t(m)].push_back(sheet);
                // Each sheet gets zero to two rests with random numbers, so that differences in
                // folding and order show up in the comparison.
                for (int r = next(3); r > 0; --r) {
                    RestM rest;
                    rest.MatIndex = m;
                    rest.SheetIndex = j;
                    rest.Pieces = 1;
                    rest.Number = next(1000);
                    slot.Rests.push_back(rest);
                }
            }
        }
        // Grouping sheet 0 of material 0 beforehand leaves some layouts already grouped.
        if (round % 5 == 4) GroupRepeats(store, 0, 0, 0, kinds);  // some already grouped
        // The copy is taken after the pre-grouping so that both ways start from the same state.
        LayoutStore expected = store;
        groupSheetBySheet(expected, 0, kinds);
        GroupAllSheets(store, 0, kinds);
        for (int m = 0; m < materials; ++m)
            for (std::size_t j = 0; j < store.Sheets(0)[std::size_t(m)].size(); ++j) {
                const List& got = store.Sheets(0)[std::size_t(m)][j];
                const List& want = expected.Sheets(0)[std::size_t(m)][j];
                EXPECT_EQ(got.RepeatOf, want.RepeatOf) << "material " << m << " sheet " << j;
                EXPECT_EQ(got.Copies, want.Copies) << "material " << m << " sheet " << j;
                EXPECT_EQ(got.DetailCount, want.DetailCount) << "material " << m << " sheet " << j;
            }
        // Rests are compared whole, so the one pass must fold them in the same order and with the
        // same pieces as the sheet-by-sheet way.
        EXPECT_EQ(store.Rests(0), expected.Rests(0));
    }
}

}  // namespace
}  // namespace kalvex
