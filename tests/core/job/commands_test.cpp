/*
 * Checks the grid and main-menu commands on sheet and detail tables. These cover sorting with
 * per-field direction switches kept in JobEditState, marking, and deleting, including which row
 * becomes current afterwards. They also cover clearing with and without the shape store, material,
 * rotation, quantity, trim and tape edits, removal of placed details, and which commands are
 * enabled. The helpers build detail rows told apart by their notes n0, n1 and so on, and read back
 * notes and NC. After most edits, NC is expected to run 1, 2, 3 by position.
 */
#include "core/job/commands.h"

#include <gtest/gtest.h>

#include "core/job/job_fixture.h"

namespace kalvex {
namespace {

using test::detail;
using test::sampleCatalogue;
using test::sheet;
using test::tableOptions;

// Collects NC row by row in table order, to check renumbering.
std::vector<std::int32_t> ncs(const DetailTable& t) {
    std::vector<std::int32_t> out;
    for (const DetailRow& r : t.rows) out.push_back(r.NC);
    return out;
}

template <class Table>
std::vector<std::string> notes(const Table& t) {
    std::vector<std::string> out;
    for (const auto& r : t.rows) out.push_back(r.Note);
    return out;
}

// "n<i>", built without operator+ on a literal (g++ 12 -Wrestrict false positive).
std::string label(int i) {
    std::string s(1, 'n');
    s += std::to_string(i);
    return s;
}

// Builds Board white rows with the given X (nullopt for none) and Y 100. NC starts at 11 because i
// is increased before it is used, so a later renumber to 1, 2 and so on is visible.
DetailTable detailsByX(std::initializer_list<std::optional<double>> xs) {
    DetailTable t;
    int i = 0;
    for (auto x : xs) {
        DetailRow r = detail("Board white", 0, x, 100);
        r.Note = label(i++);
        r.NC = 10 + i;
        t.rows.push_back(r);
    }
    return t;
}

TEST(Sorting, EachUseFlipsTheDirectionAndRenumbers) {
    DetailTable t = detailsByX({300, std::nullopt, 100, 200});
    JobEditState state;
    // The first use sorts ascending: the row without X comes first, then 100, 200 and 300, giving
    // n1, n2, n3, n0. The next use reverses to descending, and the one after returns to ascending.
    // NC follows the new order each time.
    SortDetailTable(t, DetailSortKey::X, state);
    EXPECT_EQ(notes(t), (std::vector<std::string>{"n1", "n2", "n3", "n0"}));
    EXPECT_EQ(ncs(t), (std::vector<std::int32_t>{1, 2, 3, 4}));
    SortDetailTable(t, DetailSortKey::X, state);
    EXPECT_EQ(notes(t), (std::vector<std::string>{"n0", "n3", "n2", "n1"}));
    EXPECT_EQ(ncs(t), (std::vector<std::int32_t>{1, 2, 3, 4}));
    SortDetailTable(t, DetailSortKey::X, state);
    EXPECT_EQ(notes(t), (std::vector<std::string>{"n1", "n2", "n3", "n0"}));
}

TEST(Sorting, SwitchesAreKeptPerTableAndField) {
    DetailTable t = detailsByX({300, 100, 200});
    t.rows[0].Q = 1;
    t.rows[1].Q = 3;
    t.rows[2].Q = 2;
    JobEditState state;
    SortDetailTable(t, DetailSortKey::X, state);  // X ascending
    SortDetailTable(t, DetailSortKey::Q, state);  // Q: its own first use, ascending
    // Q values 1, 3 and 2 on n0, n1 and n2 sort ascending to n0, n2, n1. X descending (300, 200,
    // 100) happens to give the same order.
    EXPECT_EQ(notes(t), (std::vector<std::string>{"n0", "n2", "n1"}));
    SortDetailTable(t, DetailSortKey::X, state);  // X's second use: descending
    EXPECT_EQ(notes(t), (std::vector<std::string>{"n0", "n2", "n1"}));
    EXPECT_FALSE(state.rotationSortChecked);
    // Only a sort by rotation sets rotationSortChecked.
    SortDetailTable(t, DetailSortKey::Rotation, state);
    EXPECT_TRUE(state.rotationSortChecked);
    EXPECT_FALSE(state.sheetSortDescending[1]);  // the sheet switch of X is untouched
}

TEST(Sorting, MainMenuFlipsBothTables) {
    JobTables tables;
    tables.rxM.rows = {sheet("Board beech", 1, 10, 10), sheet("Board white", 0, 20, 20)};
    tables.rxM.rows[0].Note = "beech";
    tables.rxD = detailsByX({1, 2});
    tables.rxD.rows[0].Num = 30;
    JobEditState state;
    // The first use sorts ascending by Num (10 before 20) and leaves slot 0 of both direction
    // switches set. So the second use sorts both tables descending, putting 20 and 30 first.
    SortBothTables(tables, SheetSortKey::Num, state);
    EXPECT_EQ(tables.rxM.rows[0].Num, 10);
    EXPECT_EQ(tables.rxD.rows[0].Num, 10);
    EXPECT_TRUE(state.sheetSortDescending[0]);
    EXPECT_TRUE(state.detailSortDescending[0]);
    SortBothTables(tables, SheetSortKey::Num, state);
    EXPECT_EQ(tables.rxM.rows[0].Num, 20);
    EXPECT_EQ(tables.rxD.rows[0].Num, 30);
}

TEST(Sorting, CurrentRowAndMarksStayWithTheirRows) {
    DetailTable t = detailsByX({300, 100, 200});
    t.current = 0;     // n0
    t.marked = {1};    // n1
    JobEditState state;
    SortDetailTable(t, DetailSortKey::X, state);
    // Current and marks are indexes, and they are remapped as rows move. X 300, 100, 200 ascend to
    // n1, n2, n0, so current now points at index 2.
    EXPECT_EQ(t.rows[static_cast<std::size_t>(t.current)].Note, "n0");
    ASSERT_EQ(t.marked.size(), 1u);
    EXPECT_EQ(t.rows[*t.marked.begin()].Note, "n1");
}

TEST(Marking, GridMarksAllAndMainMenuMarksBoth) {
    JobTables tables;
    tables.rxM.rows.resize(2);
    tables.rxD.rows.resize(3);
    tables.rxM.marked = {5};  // stale mark beyond the table
    // MarkAll replaces the mark set with every row index, so the stale 5 is dropped. MarkAllBoth
    // marks the detail table too.
    MarkAll(tables.rxM);
    EXPECT_EQ(tables.rxM.marked, (std::set<std::size_t>{0, 1}));
    MarkAllBoth(tables);
    EXPECT_EQ(tables.rxD.marked, (std::set<std::size_t>{0, 1, 2}));
}

TEST(Deleting, SheetsWithoutMarksDeleteNothing) {
    SheetTable t;
    t.rows = {sheet("Board white", 0, 1, 1), sheet("Board white", 0, 2, 2)};
    t.current = 1;
    // Unlike the detail grid, the sheet grid deletes nothing when no row is marked, even though a
    // current row exists.
    DeleteMarkedSheets(t);
    EXPECT_EQ(t.size(), 2u);
}

TEST(Deleting, MarkedRowsGoAndTheFollowingRowBecomesCurrent) {
    struct Case {
        std::set<std::size_t> marked;
        int current;
        std::vector<std::string> left;
        std::string currentNote;  // empty: no current row
    };
    // The row right after the highest marked row becomes current. If the last row went, the new
    // last row becomes current: {0, 2} leaves n1 and n3 with n3 current, and {3} makes n2 current.
    // A surviving current row does not stay current. Marks past the end, such as 9, are ignored.
    const Case cases[] = {
        {{1}, 0, {"n0", "n2", "n3"}, "n2"},
        {{0, 2}, 3, {"n1", "n3"}, "n3"},
        {{3}, 0, {"n0", "n1", "n2"}, "n2"},
        {{0, 1, 2, 3}, 0, {}, ""},
        {{2, 9}, 0, {"n0", "n1", "n3"}, "n3"},
    };
    for (const Case& c : cases) {
        SheetTable t;
        for (int i = 0; i < 4; ++i) {
            SheetRow r = sheet("Board white", 0, 100, 100);
            r.Note = label(i);
            t.rows.push_back(r);
        }
        t.marked = c.marked;
        t.current = c.current;
        DeleteMarkedSheets(t);
        EXPECT_EQ(notes(t), c.left);
        EXPECT_TRUE(t.marked.empty());
        if (c.currentNote.empty()) {
            EXPECT_EQ(t.current, -1);
        } else {
            ASSERT_TRUE(t.validCurrent());
            EXPECT_EQ(t.currentRow()->Note, c.currentNote);
        }
        for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t.rows[i].NC, static_cast<int>(i + 1));
    }
}

TEST(Deleting, DetailsWithoutMarksDeleteTheCurrentRowAndOutlinesOfARows) {
    DetailTable t = detailsByX({1, 2, 3});
    t.rows[1].PD = "A";
    t.rows[1].Fold = 55;
    t.rows[2].PD = "D";
    t.rows[2].Fold = 66;  // not an outline detail: its records stay
    ShapeStore shapes(5);
    shapes[0].id = 55;
    shapes[1].id = 55;
    shapes[2].id = 66;
    shapes[3].id = 77;
    shapes[4].id = 55;
    t.current = 1;
    // With no marks, the current row is deleted. That is n1, an "A" row with Fold 55, and every
    // record with id 55 goes from the whole store. The "D" row's 66 and the unrelated 77 stay, in
    // their order. The following row, n2, becomes current.
    DeleteMarkedDetails(t, shapes);
    EXPECT_EQ(notes(t), (std::vector<std::string>{"n0", "n2"}));
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].id, 66);
    EXPECT_EQ(shapes[1].id, 77);
    EXPECT_EQ(t.currentRow()->Note, "n2");
    EXPECT_EQ(ncs(t), (std::vector<std::int32_t>{1, 2}));

    // Deleting the two rows that remain removes no records. On an empty table the call changes
    // nothing.
    t.marked = {0, 1};
    DeleteMarkedDetails(t, shapes);
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.current, -1);
    EXPECT_EQ(shapes.size(), 2u);
    DeleteMarkedDetails(t, shapes);  // empty table: nothing to do
}

TEST(Deleting, MainMenuDeletesOnlyMarkedRowsAndGoesToFirstRow) {
    JobTables tables;
    tables.rxM.rows = {sheet("Board white", 0, 1, 1), sheet("Board white", 0, 2, 2)};
    tables.rxM.current = 1;
    tables.rxD = detailsByX({1, 2, 3});
    tables.rxD.rows[2].PD = "A";
    tables.rxD.rows[2].Fold = 9;
    tables.rxD.marked = {2};
    tables.rxD.current = 1;
    // The main-menu delete keeps the sheet table's unmarked rows, so the detail grid's current-row
    // rule does not apply there. Only the marked "A" row leaves the detail table, and both tables
    // end with row 0 current.
    DeleteMarkedBoth(tables);
    EXPECT_EQ(tables.rxM.size(), 2u);
    EXPECT_EQ(tables.rxM.current, 0);
    EXPECT_EQ(notes(tables.rxD), (std::vector<std::string>{"n0", "n1"}));
    EXPECT_EQ(tables.rxD.current, 0);
}

TEST(Clearing, DetailClearsEmptyTheShapeStore) {
    JobTables tables;
    tables.rxM.rows.resize(2);
    tables.rxD.rows.resize(2);
    ShapeStore shapes(3);
    // Clearing sheets leaves the shape store alone, while clearing details empties it. ClearBoth
    // also drops the marks and leaves no current row.
    ClearSheets(tables.rxM);
    EXPECT_TRUE(tables.rxM.empty());
    EXPECT_EQ(shapes.size(), 3u);
    ClearDetails(tables.rxD, shapes);
    EXPECT_TRUE(tables.rxD.empty());
    EXPECT_TRUE(shapes.empty());

    tables.rxM.rows.resize(1);
    tables.rxD.rows.resize(1);
    tables.rxD.marked = {0};
    shapes.resize(1);
    ClearBoth(tables, shapes);
    EXPECT_TRUE(tables.rxM.empty() && tables.rxD.empty() && shapes.empty());
    EXPECT_TRUE(tables.rxD.marked.empty());
    EXPECT_EQ(tables.rxD.current, -1);
}

TEST(MaterialChoice, SheetRowsTakeEntryAndKerf) {
    SheetTable t;
    t.rows = {sheet("Board white", 0, 1, 1), sheet("Board white", 0, 2, 2), sheet("Board white", 0, 3, 3)};
    t.current = 2;
    t.marked = {0, 1};
    // The marked rows take catalogue entry 1 (Board beech, Num 20, Ind 1, KW 3.2). Because marks
    // exist, the unmarked current row keeps Num 10. Entry 7 lies outside the catalogue and changes
    // nothing.
    ChooseSheetMaterial(t, sampleCatalogue(), 1, tableOptions());
    for (std::size_t i : {0u, 1u}) {
        EXPECT_EQ(t.rows[i].Name, "Board beech");
        EXPECT_EQ(t.rows[i].Num, 20);
        EXPECT_EQ(t.rows[i].Ind, 1);
        EXPECT_DOUBLE_EQ(t.rows[i].KW, 3.2);
    }
    EXPECT_EQ(t.rows[2].Num, 10);
    EXPECT_EQ(t.current, 2);
    ChooseSheetMaterial(t, sampleCatalogue(), 7, tableOptions());  // no such entry
    EXPECT_EQ(t.rows[0].Num, 20);
}

TEST(MaterialChoice, DetailPickerAndMainMenu) {
    JobTables tables;
    tables.rxM.rows = {sheet("Board white", 0, 1, 1)};
    tables.rxM.current = 0;
    tables.rxD.rows = {detail("Board white", 0, 1, 1)};
    tables.rxD.current = 0;
    JobEditState state;
    // The detail picker's entry decides, whatever the sheet picker shows.
    ChooseDetailMaterial(tables.rxD, sampleCatalogue(), 2, tableOptions(), state);
    EXPECT_EQ(tables.rxD.rows[0].Num, 30);
    EXPECT_EQ(tables.rxM.rows[0].Num, 10);
    // ChooseMaterialBoth sets the current row of each table to entry 1.
    ChooseMaterialBoth(tables, sampleCatalogue(), 1, tableOptions(), state);
    EXPECT_EQ(tables.rxD.rows[0].Num, 20);
    EXPECT_EQ(tables.rxM.rows[0].Num, 20);
    EXPECT_EQ(tables.rxM.rows[0].Name, "Board beech");
}

TEST(RotationRule, SetsRowsAndTheDefault) {
    DetailTable t = detailsByX({1, 2, 3});
    t.marked = {0, 2};
    JobEditState state;
    // Only marked rows 0 and 2 take rotation 1. The same value also becomes state.defaultRotation.
    SetRotation(t, 1, tableOptions(), state);
    EXPECT_EQ(t.rows[0].Rotation, 1);
    EXPECT_EQ(t.rows[1].Rotation, 0);
    EXPECT_EQ(t.rows[2].Rotation, 1);
    EXPECT_EQ(state.defaultRotation, 1);
}

TEST(Multiply, QuantitiesTimesTheWholeNumber) {
    struct Case {
        std::string text;
        bool ok;
        std::int32_t q;
    };
    const Case cases[] = {
        {"4", true, 12}, {" 2 ", true, 6}, {"1", true, 3}, {"0", true, 0},
        {"", false, 3},  {"2.5", false, 3}, {"x", false, 3}, {"1000000000", false, 3},
    };
    for (const Case& c : cases) {
        DetailTable t = detailsByX({1, 2});
        t.rows[0].Q = 3;
        t.rows[1].Q = 5;
        t.current = 0;
        JobEditState state;
        StatusMessage m = MultiplyQuantities(t, c.text, tableOptions(), state);
        EXPECT_EQ(m.empty(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(m.icon, IconError) << c.text;
        }
        EXPECT_EQ(t.rows[0].Q, c.q) << c.text;
        EXPECT_EQ(t.rows[1].Q, 5) << c.text;  // not marked, not current
    }
}

TEST(Trims, BitsFollowTheSides) {
    struct Case {
        TrimValues trims;
        bool all;
        double allValue;
        std::int32_t pt;
        double tl, tt, tr, tb;
    };
    // The trim value gets bit 1, 2, 4 or 8 for each nonzero TL, TT, TR or TB. So 10 on TL and TR
    // gives 5, and even 0.001 on TL sets bit 1. With all set, allValue goes to every side and the
    // per-side trims are ignored: 15 gives PT 15 and 0 gives PT 0.
    const Case cases[] = {
        {{10, 0, 10, 0}, false, 0, 5, 10, 0, 10, 0},
        {{0, 5, 0, 5}, false, 0, 10, 0, 5, 0, 5},
        {{1, 2, 3, 4}, true, 15, 15, 15, 15, 15, 15},
        {{1, 2, 3, 4}, true, 0, 0, 0, 0, 0, 0},
        {{0.001, 0, 0, 0}, false, 0, 1, 0.001, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SheetTable t;
        t.rows = {sheet("Board white", 0, 1, 1), sheet("Board white", 0, 1, 1)};
        t.marked = {0, 1};
        ApplyTrims(t, c.trims, c.all, c.allValue);
        for (const SheetRow& r : t.rows) {
            EXPECT_EQ(r.PT, c.pt);
            EXPECT_EQ(r.TL, c.tl);
            EXPECT_EQ(r.TT, c.tt);
            EXPECT_EQ(r.TR, c.tr);
            EXPECT_EQ(r.TB, c.tb);
        }
    }
}

TEST(Tapes, CurrentRowOnlyWhenItIsARectangle) {
    DetailTable t = detailsByX({1, 2});
    t.rows[1].PD = "A";
    JobEditState state;
    t.current = 1;
    // An "A" current row is refused: the call returns false and the row's tape names stay as they
    // were.
    EXPECT_FALSE(ApplyTapes(t, {"T1", "-", "T2", "-"}, tableOptions(), state));
    EXPECT_EQ(t.rows[1].NameEL, "");
    t.current = 0;
    // A side's flag is on unless its name is "-", so T1 and T2 set EL and ER.
    EXPECT_TRUE(ApplyTapes(t, {"T1", "-", "T2", "-"}, tableOptions(), state));
    const DetailRow& r = t.rows[0];
    EXPECT_EQ(r.NameEL, "T1");
    EXPECT_EQ(r.NameET, "-");
    EXPECT_TRUE(r.EL);
    EXPECT_FALSE(r.ET);
    EXPECT_TRUE(r.ER);
    EXPECT_FALSE(r.EB);

    // All sides "-" clear every flag.
    EXPECT_TRUE(ApplyTapes(t, {"-", "-", "-", "-"}, tableOptions(), state));
    EXPECT_FALSE(r.EL || r.ET || r.ER || r.EB);
}

TEST(Tapes, MarkedRectanglesOnlyAndUnselectedSidesAreNone) {
    DetailTable t = detailsByX({1, 2, 3});
    t.rows[1].PD = "A";
    t.marked = {0, 1, 2};
    JobEditState state;
    // Only marked rows that are not "A" change. An empty side name becomes "-" with its flag off,
    // and the "A" row n1 is skipped.
    EXPECT_TRUE(ApplyTapes(t, {"", "T", "", "-"}, tableOptions(), state));
    for (std::size_t i : {0u, 2u}) {
        EXPECT_EQ(t.rows[i].NameEL, "-");
        EXPECT_EQ(t.rows[i].NameET, "T");
        EXPECT_FALSE(t.rows[i].EL);
        EXPECT_TRUE(t.rows[i].ET);
    }
    EXPECT_EQ(t.rows[1].NameET, "");
    EXPECT_FALSE(t.rows[1].ET);
}

TEST(Tapes, PickerEntryOfARowsTape) {
    const std::vector<std::string> entries = {"-", "Edge 0.4", "Edge 2"};
    // Returns the index of the tape name among the picker entries. An unknown name falls back to
    // 0, the "-" entry.
    EXPECT_EQ(TapePickerEntry(entries, "Edge 2"), 2);
    EXPECT_EQ(TapePickerEntry(entries, "-"), 0);
    EXPECT_EQ(TapePickerEntry(entries, "Gone"), 0);
}

TEST(RemovePlacedDetails, EachPlacedInstanceTakesOneFromItsRow) {
    struct Case {
        std::vector<std::int32_t> placed;
        std::vector<std::int32_t> leftQ;
    };
    // Placed numbers are row positions counting from 1, not NC (which detailsByX sets to 11 and
    // 12). Each occurrence takes 1 from that row's Q, and a row that reaches 0 is removed. Numbers
    // outside 1 to 2 are ignored. Row 0 then becomes current, or -1 if the table is empty.
    const Case cases[] = {
        {{1, 1}, {3}},          // row 1 (Q 2) fully placed: removed
        {{2, 2}, {2, 1}},       // row 2 (Q 3) leaves 1
        {{1, 2, 2, 2}, {1}},    // row 2 fully placed, row 1 once
        {{2, 1, 2, 1, 2}, {}},  // both rows fully placed, in any order
        {{}, {2, 3}},
        {{0, 3, -1}, {2, 3}},   // numbers outside the table
    };
    for (const Case& c : cases) {
        DetailTable t = detailsByX({1, 2});
        t.rows[0].Q = 2;
        t.rows[1].Q = 3;
        t.current = 1;
        RemovePlacedDetails(t, c.placed);
        std::vector<std::int32_t> q;
        for (const DetailRow& r : t.rows) q.push_back(r.Q);
        EXPECT_EQ(q, c.leftQ);
        EXPECT_EQ(t.current, t.empty() ? -1 : 0);
        for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t.rows[i].NC, static_cast<int>(i + 1));
    }
}

TEST(Enabling, CommandsFollowTablesAndLayout) {
    JobTables tables;
    // With empty tables, commands that need rows are off. Clear, paste, trims and the picker stay
    // on for sheets, and clear, copy and paste stay on for details.
    SheetCommandsEnabled s = SheetCommandsState(tables.rxM, true);
    EXPECT_FALSE(s.sort || s.selectAll || s.deleteMarked || s.moveToStock || s.copy || s.removeCutMaterial);
    EXPECT_TRUE(s.clear && s.paste && s.trims && s.picker);
    DetailCommandsEnabled d = DetailCommandsState(tables.rxD, true);
    EXPECT_FALSE(d.sort || d.rotation || d.selectAll || d.deleteMarked || d.multiply || d.removeCutParts);
    EXPECT_TRUE(d.clear && d.copy && d.paste);
    EXPECT_FALSE(MainMenuState(tables).deleteMarked);
    EXPECT_FALSE(MainMenuState(tables).sort);

    // One detail row is enough to enable the main-menu delete and sort. Removing cut parts or cut
    // material needs rows and a true second argument. In the sheet grid, moving to stock needs
    // only rows.
    tables.rxD.rows.resize(1);
    EXPECT_TRUE(MainMenuState(tables).deleteMarked);
    EXPECT_TRUE(MainMenuState(tables).sort);
    d = DetailCommandsState(tables.rxD, false);
    EXPECT_TRUE(d.sort && d.multiply && d.deleteMarked);
    EXPECT_FALSE(d.removeCutParts);
    EXPECT_TRUE(DetailCommandsState(tables.rxD, true).removeCutParts);

    tables.rxM.rows.resize(1);
    EXPECT_FALSE(SheetCommandsState(tables.rxM, false).removeCutMaterial);
    EXPECT_TRUE(SheetCommandsState(tables.rxM, true).removeCutMaterial);
    EXPECT_TRUE(SheetCommandsState(tables.rxM, false).moveToStock);
}

}  // namespace
}  // namespace kalvex
