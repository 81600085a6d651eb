/*
 * Exercises the rules of the stock table, which holds pieces per material with a length X, a
 * height Y, a quantity Q, a quantity to load QM and a note. The tests cover the filter by
 * material, new-row values, holding QM within Q, key and cell rules, copying rows to tab-separated
 * text and pasting it back, sorting with a direction switch for each key, and moving pieces into
 * the sheet table and back. They also check the batch tool's take and add calls, and that integers
 * and lengths stored out of range are marked damaged and never used. The fixture switches the
 * messages to Russian for each test and back to English afterwards, so the expected texts are
 * Russian unless a test switches language.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "core/app/messages.h"
#include "core/job/layout_commands.h"
#include "core/stock/stock.h"

namespace kalvex {
namespace {

Catalogue catalogue() { return {{10, "Board white", 4.4}, {20, "Board beech", 3.2}, {30, "Стекло", 0}}; }

// Decimals = 1 sets the rounding of marked rows moved to sheets, so 2800.04 becomes 2800; SawWidth
// is kept at 0.
Options options() {
    Options o;
    o.SawWidth = 0;
    o.Decimals = 1;
    return o;
}

// Arguments follow the field order id, material number, X, Y, Q, QM, note; std::nullopt stands for
// an empty cell.
StockItem item(std::int64_t id, std::int32_t num, std::optional<double> x, std::optional<double> y,
               std::optional<std::int32_t> q, std::optional<std::int32_t> qm, std::string n = {}) {
    return {id, num, x, y, q, qm, std::move(n)};
}

StockTable table(std::vector<StockItem> rows, std::set<std::size_t> marked = {}, int current = 0) {
    StockTable t;
    t.rows = std::move(rows);
    t.marked = std::move(marked);
    // A table with no rows has no current row, shown as -1.
    t.current = t.rows.empty() ? -1 : current;
    return t;
}

class StockTest : public ::testing::Test {
protected:
    void SetUp() override { messages().setLanguage(LangRussian); }
    void TearDown() override { messages().setLanguage(LangEnglish); }
};

// A row is shown only when its material number equals the chosen one; with no material chosen,
// none is shown.
TEST_F(StockTest, FilterNewRowAndQmRule) {
    EXPECT_TRUE(StockRowShown(item(1, 20, 1, 1, 1, 1), 20));
    EXPECT_FALSE(StockRowShown(item(1, 20, 1, 1, 1, 1), 10));
    EXPECT_FALSE(StockRowShown(item(1, 20, 1, 1, 1, 1), std::nullopt));

    EXPECT_FALSE(NewStockItem(std::nullopt));  // no material: the new row is cancelled
    const StockItem fresh = *NewStockItem(30);
    // A new row has id 0, empty X and Y, and Q and QM both 1.
    EXPECT_EQ(fresh, item(0, 30, std::nullopt, std::nullopt, 1, 1));

    // StockBeforePost holds QM within 0..Q: 7 with Q 5 gives 5, -3 gives 0, Q 0 forces 0; an empty
    // Q leaves QM as it is, and an empty QM stays empty.
    struct Case { std::optional<std::int32_t> q, qm, expected; };
    const Case cases[] = {
        {5, 7, 5}, {5, 5, 5}, {5, 2, 2}, {5, -3, 0}, {0, 4, 0}, {std::nullopt, 4, 4}, {3, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        StockItem r = item(1, 10, 1, 1, c.q, c.qm);
        StockBeforePost(r);
        EXPECT_EQ(r.QM, c.expected) << "Q " << c.q.value_or(-99) << " QM " << c.qm.value_or(-99);
    }
}

TEST_F(StockTest, KeysAndCells) {
    // A minus is refused only in X, Y and Q; the material number, QM and the note accept it.
    for (int field : {STF_X, STF_Y, STF_Q}) EXPECT_FALSE(StockKeyAccepted(field, U'-'));
    for (int field : {STF_Num, STF_QM, STF_N}) EXPECT_TRUE(StockKeyAccepted(field, U'-'));
    EXPECT_TRUE(StockKeyAccepted(STF_X, U'5'));

    StockItem r = *NewStockItem(10);
    EXPECT_TRUE(StoreStockCell(r, MC_X, "1200,5").ok);  // a typed comma is the point
    EXPECT_EQ(r.X, 1200.5);
    // A refused cell keeps its old value, here the new-row Q of 1, and gives the message to show.
    const StockCellStore bad = StoreStockCell(r, MC_Q, "3x");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.message, "'3x' is not a valid integer value");
    EXPECT_EQ(r.Q, 1);
    // A longer note is cut to kStockNoteSize characters.
    EXPECT_TRUE(StoreStockCell(r, MC_N, std::string(60, 'n')).ok);
    EXPECT_EQ(r.N.size(), kStockNoteSize);
    EXPECT_EQ(StockCellText(r, MC_X), "1200.5");
    EXPECT_EQ(StockCellText(r, MC_Y), "");

    EXPECT_EQ(StockColumnTitle(MC_Q), "Количество");
    EXPECT_EQ(StockColumnTitle(MC_QM), "Сколько загрузить");
    EXPECT_EQ(StockColumnTitle(MC_N), "Заметки");
}

// With no marks, the current row is copied without a line end; with marks, every marked row is
// copied in table order, each ended by CR LF, and the current row is left out unless marked. Notes
// are trimmed of outer blanks.
TEST_F(StockTest, CopyText) {
    const std::vector<StockItem> rows = {item(1, 20, 2800, 2070.5, 5, 2, " rest A "), item(2, 20, 1000, 500, 3, 3)};
    struct Case { std::set<std::size_t> marked; int current; std::string text; };
    const Case cases[] = {
        {{}, 0, "20\t2800\t2070.5\t5\t2\trest A"},  // the current row, no line end
        {{}, 1, "20\t1000\t500\t3\t3\t"},
        {{0, 1}, 1, "20\t2800\t2070.5\t5\t2\trest A\r\n20\t1000\t500\t3\t3\t\r\n"},
        {{1}, 0, "20\t1000\t500\t3\t3\t\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(CopyStockRows(table(rows, c.marked, c.current)), c.text);
    EXPECT_EQ(CopyStockRows(StockTable{}), "");
}

// Copying then pasting must give the same row except the id, which a pasted row leaves at 0 until
// stored.
TEST_F(StockTest, CopiedRowPastesBack) {
    const StockTable t = table({item(7, 20, 2800.25, 2070, 5, 2, "R12")});
    const StockPaste p = PasteStockRows(CopyStockRows(t), 20, catalogue());
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_TRUE(p.status.empty());
    StockItem expected = t.rows[0];
    expected.id = 0;
    EXPECT_EQ(p.rows[0], expected);
}

// Pasted numbers take a point only, so "12,5" is refused here though a typed comma is accepted in
// a cell. A paste stops at the first bad line and keeps the rows before it, and a QM above Q is
// held to Q as when posting: 9 with Q 4 gives 4.
TEST_F(StockTest, PasteRules) {
    // The refusals name the field or the material, and the line.
    const std::string bad = "Не правильный формат буфера обмена. ";
    const std::string invalid = bad + "Неверное значение в поле ";
    const std::string negative = bad + "Отрицательное значение в поле ";
    const std::string line = ", строка буфера обмена ";
    struct Case {
        const char* name;
        std::string text;
        std::vector<StockItem> rows;
        std::string message;  // empty: every line taken
    };
    const Case cases[] = {
        {"two lines, CR LF after the last adds nothing", "20\t100\t50\t2\t1\ta\r\n20\t300\t200\t4\t9\tb\r\n",
         {item(0, 20, 100, 50, 2, 1, "a"), item(0, 20, 300, 200, 4, 4, "b")}, ""},
        {"CR, LF and CR LF each end one line", "20\t1\t1\r20\t2\t2\n20\t3\t3",
         {item(0, 20, 1, 1, 1, 1), item(0, 20, 2, 2, 1, 1), item(0, 20, 3, 3, 1, 1)}, ""},
        {"short line keeps new-row values", "20\t1500", {item(0, 20, 1500, std::nullopt, 1, 1)}, ""},
        {"runs of blanks fold", "20\t1\t1\t1\t1\tbig    rest", {item(0, 20, 1, 1, 1, 1, "big rest")}, ""},
        {"another material is stored too", "10\t1\t2", {item(0, 10, 1, 2, 1, 1)}, ""},
        {"second field a word", "20\t5\t5\r\n20\tabc\t5\r\n20\t6\t6", {item(0, 20, 5, 5, 1, 1)},
         invalid + "X" + line + "2"},
        {"1e999", "20\t1e999\t5", {}, invalid + "X" + line + "1"},
        {"nan", "20\t5\tnan", {}, invalid + "Y" + line + "1"},
        {"12,5 is not a number here", "20\t12,5\t5", {}, invalid + "X" + line + "1"},
        {"-0 is zero", "20\t-0\t5", {item(0, 20, 0, 5, 1, 1)}, ""},
        {"negative length", "20\t-5\t5", {}, negative + "X" + line + "1"},
        {"negative height on the third line", "20\t1\t1\r\n20\t2\t2\r\n20\t3\t-3",
         {item(0, 20, 1, 1, 1, 1), item(0, 20, 2, 2, 1, 1)}, negative + "Y" + line + "3"},
        {"negative quantity", "20\t5\t5\t-2", {}, negative + "Количество" + line + "1"},
        {"negative quantity to load is held to 0, as typed", "20\t5\t5\t2\t-1", {item(0, 20, 5, 5, 2, 0)}, ""},
        {"fractional quantity", "20\t5\t5\t2.5", {}, invalid + "Количество" + line + "1"},
        {"quantity beyond the integer range", "20\t5\t5\t99999999999", {}, invalid + "Количество" + line + "1"},
        {"quantity to load a word", "20\t5\t5\t2\tall", {}, invalid + "Сколько загрузить" + line + "1"},
        {"material number a word", "x20\t5\t5", {}, invalid + "Номер материала" + line + "1"},
        {"unknown material: the lines before it stay",
         "20\t1\t1\r\n10\t2\t2\r\n99\t3\t3\r\n20\t4\t4",
         {item(0, 20, 1, 1, 1, 1), item(0, 10, 2, 2, 1, 1)}, "Нет в каталоге материала с номером 99" + line + "3"},
        {"material number 0 is no material", "0\t3\t3", {}, "Нет в каталоге материала с номером 0" + line + "1"},
        {"an empty line is a row of new-row values", "20\t1\t1\r\n\r\n20\t2\t2",
         {item(0, 20, 1, 1, 1, 1), item(0, 20, std::nullopt, std::nullopt, 1, 1), item(0, 20, 2, 2, 1, 1)}, ""},
    };
    // A case with no message must also leave the icon at IconNone; any refusal sets IconError.
    for (const Case& c : cases) {
        const StockPaste p = PasteStockRows(c.text, 20, catalogue());
        EXPECT_EQ(p.rows, c.rows) << c.name;
        EXPECT_EQ(p.status.text, c.message) << c.name;
        EXPECT_EQ(p.status.icon, c.message.empty() ? int(IconNone) : int(IconError)) << c.name;
    }
    // English: the same parts in the other language.
    messages().setLanguage(LangEnglish);
    EXPECT_EQ(PasteStockRows("20\t1\t1\r\n77\t1\t1", 20, catalogue()).status.text,
              "The catalogue has no material number 77, clipboard line 2");
    EXPECT_EQ(PasteStockRows("20\t1\t1\t-4", 20, catalogue()).status.text,
              "Clipboard format is corrupted. Negative value in the field Quantity, clipboard line 1");
}

// Large, wide and binary clipboards must finish without failing: every line is taken, fields past
// the sixth are ignored, and binary text is refused at its first line.
TEST_F(StockTest, PasteOfHostileText) {
    // 100,000 lines: all taken.
    std::string many;
    for (int i = 0; i < 100000; ++i) many += "20\t" + std::to_string(i + 1) + "\t10\r\n";
    const StockPaste big = PasteStockRows(many, 20, catalogue());
    ASSERT_EQ(big.rows.size(), 100000u);
    EXPECT_EQ(big.rows.back().X, 100000);

    // 1,000 fields: the first six count.
    std::string wide = "20\t1\t2\t3\t1\tn";
    for (int i = 6; i < 1000; ++i) wide += "\tjunk";
    const StockPaste w = PasteStockRows(wide, 20, catalogue());
    ASSERT_EQ(w.rows.size(), 1u);
    EXPECT_EQ(w.rows[0], item(0, 20, 1, 2, 3, 1, "n"));

    // Binary bytes: refused at the first line, nothing added.
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary += char((i * 7919) & 0xFF);
    const StockPaste b = PasteStockRows(binary, 20, catalogue());
    EXPECT_TRUE(b.rows.empty());
    EXPECT_EQ(b.status.icon, IconError);

    // No material chosen: nothing can be added.
    const StockPaste none = PasteStockRows("20\t1\t1", std::nullopt, catalogue());
    EXPECT_TRUE(none.rows.empty());
    EXPECT_TRUE(none.noMaterial);
}

// The first sort by a key goes downwards and each later sort by the same key flips it. Marks move
// with their rows, and sorting by X keeps the same item current, while the other keys make row 0
// current. Here the item with X 700 is marked and current, at index 2, and after the downward X
// sort it sits at index 1.
TEST_F(StockTest, SortDirectionSwitchesAndCurrentRow) {
    auto xs = [](const StockTable& t) {
        std::vector<double> v;
        for (const StockItem& r : t.rows) v.push_back(r.X.value_or(-1));
        return v;
    };
    StockTable t = table({item(1, 20, 500, 30, 2, 1, "b"), item(2, 20, 900, 10, 7, 1, "A"),
                          item(3, 20, 700, 20, 1, 1, "c")},
                         {2}, 2);
    StockSortState state;
    SortStock(t, StockSortKey::X, state);  // first use: downwards
    EXPECT_EQ(xs(t), (std::vector<double>{900, 700, 500}));
    EXPECT_EQ(t.rows[std::size_t(t.current)].id, 3);  // X keeps the current row
    EXPECT_EQ(t.marked, std::set<std::size_t>{1});    // marks stay on their rows
    SortStock(t, StockSortKey::X, state);             // then upwards
    EXPECT_EQ(xs(t), (std::vector<double>{500, 700, 900}));
    SortStock(t, StockSortKey::X, state);
    EXPECT_EQ(xs(t), (std::vector<double>{900, 700, 500}));

    // Each item has its own switch; the others make the first row current.
    SortStock(t, StockSortKey::Y, state);
    EXPECT_EQ(xs(t), (std::vector<double>{500, 700, 900}));
    EXPECT_EQ(t.current, 0);
    SortStock(t, StockSortKey::Q, state);
    EXPECT_EQ(xs(t), (std::vector<double>{900, 500, 700}));
    // Names b, A, c sorted downwards ignoring case give c, b, A, that is X 700, 500, 900.
    SortStock(t, StockSortKey::N, state);  // letter case ignored
    EXPECT_EQ(xs(t), (std::vector<double>{700, 500, 900}));
    SortStock(t, StockSortKey::N, state);
    EXPECT_EQ(xs(t), (std::vector<double>{900, 500, 700}));

    // Rows read again keep the order last applied.
    std::vector<StockItem> fresh = {item(1, 20, 500, 30, 2, 1, "b"), item(3, 20, 700, 20, 1, 1, "c"),
                                    item(2, 20, 900, 10, 7, 1, "A")};
    // The last sort applied was by name, upwards, so A (id 2) comes first and c (id 3) last.
    ApplyStockOrder(fresh, state);
    EXPECT_EQ(fresh[0].id, 2);
    EXPECT_EQ(fresh[2].id, 3);

    EXPECT_FALSE(StockSortEnabled(StockTable{}, StockSortKey::X));
    EXPECT_TRUE(StockSortEnabled(StockTable{}, StockSortKey::N));
    EXPECT_TRUE(StockSortEnabled(t, StockSortKey::Q));
}

// The fourth argument picks catalogue entry 1, "Board beech" with number 20, whose name and 3.2 go
// to Name and KW of each moved row. Each marked piece gives a sheet row with Q equal to its QM.
// The moved rows go above the existing one and all rows are renumbered, so the old row becomes NC
// 3.
TEST_F(StockTest, MoveToSheetsTwoMarkedRows) {
    SheetTable rxM;
    SheetRow existing;
    existing.Name = "Board white";
    existing.X = 2000;
    existing.Y = 1000;
    rxM.append(existing);
    RenumberRows(rxM);

    StockTable stock = table({item(11, 20, 2800.04, 2070, 5, 2, "first"), item(12, 20, 1000, 500, 3, 3, "second")},
                             {0, 1}, 0);
    const StockTransfer tr = MoveStockToSheets(stock, rxM, catalogue(), 1, options());
    EXPECT_EQ(tr.moved, 2);
    ASSERT_EQ(rxM.size(), 3u);
    // The last moved ends up first.
    EXPECT_EQ(rxM.rows[0].Q, 3);
    EXPECT_EQ(rxM.rows[0].Note, "second");
    EXPECT_EQ(rxM.rows[1].Q, 2);
    EXPECT_EQ(rxM.rows[1].X, 2800);  // marked rows: rounded to Decimals
    for (int i = 0; i < 2; ++i) {
        const SheetRow& r = rxM.rows[std::size_t(i)];
        EXPECT_EQ(r.Pr, "R");
        EXPECT_EQ(r.Num, 20);
        EXPECT_EQ(r.Ind, 1);
        EXPECT_EQ(r.Name, "Board beech");
        EXPECT_DOUBLE_EQ(r.KW, 3.2);
        EXPECT_EQ(r.NC, i + 1);
    }
    EXPECT_EQ(rxM.rows[2].NC, 3);
    EXPECT_EQ(rxM.current, 0);

    // Piece 11 had Q 5 and gave 2, so 3 are left and QM becomes 3; piece 12 gave all 3 and is
    // deleted. The mark left on piece 11 moves to its new index 0.
    ASSERT_EQ(stock.size(), 1u);
    EXPECT_EQ(stock.rows[0].Q, 3);
    EXPECT_EQ(stock.rows[0].QM, 3);
    EXPECT_EQ(stock.current, 0);
    EXPECT_EQ(stock.marked, std::set<std::size_t>{0});
    ASSERT_EQ(tr.updated.size(), 1u);
    EXPECT_EQ(tr.updated[0].id, 11);
    EXPECT_EQ(tr.deleted, std::vector<std::int64_t>{12});
    // What leaves each row is stored as a decrement of what the database holds then.
    EXPECT_EQ(tr.taken, (std::vector<StockTaking>{{11, 20, 2}, {12, 20, 3}}));
}

// With no marks the current row is moved and keeps its X unrounded. A piece with no length, a QM
// of 0 or no quantity is refused.
TEST_F(StockTest, MoveToSheetsCurrentRowAndRefusedPieces) {
    struct Case {
        const char* name;
        StockItem piece;
        int moved;
        std::optional<double> sheetX;
    };
    const Case cases[] = {
        {"current row copied as it is", item(1, 20, 2800.04, 2070, 4, 1), 1, 2800.04},
        {"no length", item(1, 20, std::nullopt, 2070, 4, 1), 0, std::nullopt},
        {"nothing to take", item(1, 20, 2800, 2070, 4, 0), 0, std::nullopt},
        {"no quantity", item(1, 20, 2800, 2070, std::nullopt, 1), 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SheetTable rxM;
        StockTable stock = table({c.piece, item(2, 20, 100, 100, 0, 0)});
        const StockTransfer tr = MoveStockToSheets(stock, rxM, catalogue(), 1, options());
        EXPECT_EQ(tr.moved, c.moved) << c.name;
        EXPECT_EQ(tr.refused, 1 - c.moved) << c.name;
        EXPECT_EQ(rxM.size(), std::size_t(c.moved)) << c.name;
        if (c.moved) {
            EXPECT_EQ(rxM.rows[0].X, c.sheetX) << c.name;
        }
        // A shown row already at 0 goes in any case.
        EXPECT_EQ(tr.deleted, std::vector<std::int64_t>{2}) << c.name;
    }
    // No rows shown, or no material chosen: nothing happens.
    SheetTable rxM;
    StockTable empty;
    EXPECT_EQ(MoveStockToSheets(empty, rxM, catalogue(), 1, options()).moved, 0);
    StockTable one = table({item(1, 20, 5, 5, 1, 1)});
    // -1 as the fourth argument means no material chosen, so nothing moves.
    EXPECT_EQ(MoveStockToSheets(one, rxM, catalogue(), -1, options()).moved, 0);
    EXPECT_TRUE(rxM.empty());
}

// Rows 0 and 2 are marked, and row 2 has no length, so only row a returns; the returned row keeps
// its own material 30, not the chosen 20, and its QM is set to its Q of 4.
TEST_F(StockTest, ReturnSheetsToStock) {
    SheetTable rxM;
    SheetRow a;
    a.Num = 30;
    a.X = 3210;
    a.Y = 2250;
    a.Q = 4;
    a.Note = "from job 7";
    SheetRow b = a;
    b.Q = 1;
    b.Note.clear();
    SheetRow noSize = a;
    noSize.X.reset();
    rxM.append(a);
    rxM.append(b);
    rxM.append(noSize);
    RenumberRows(rxM);

    rxM.marked = {0, 2};
    rxM.current = 1;
    // The chosen material is another one: the row keeps its own.
    const SheetReturn r = SheetsToStock(rxM, 20);
    ASSERT_EQ(r.added.size(), 1u);
    EXPECT_EQ(r.added[0], item(0, 30, 3210, 2250, 4, 4, "from job 7"));
    EXPECT_EQ(r.refused, 1);
    // After row a is removed, the rows are renumbered, the current row follows row b to index 0,
    // and the mark on the refused row moves from index 2 to 1.
    RemoveReturnedSheets(rxM, r.returnedSheets);
    ASSERT_EQ(rxM.size(), 2u);
    EXPECT_EQ(rxM.rows[0].NC, 1);
    EXPECT_EQ(rxM.rows[1].NC, 2);
    EXPECT_FALSE(rxM.rows[1].X);  // the refused row stays
    EXPECT_EQ(rxM.current, 0);    // still on row b
    EXPECT_EQ(rxM.marked, std::set<std::size_t>{1});

    // None marked: the current row.
    rxM.marked.clear();
    rxM.current = 0;
    const SheetReturn current = SheetsToStock(rxM, 20);
    ASSERT_EQ(current.added.size(), 1u);
    EXPECT_EQ(current.added[0].Q, 1);

    // No material chosen: nothing leaves the sheet table.
    const SheetReturn none = SheetsToStock(rxM, std::nullopt);
    EXPECT_TRUE(none.added.empty());
    EXPECT_TRUE(none.noMaterial);
}

// Each pair gives a row's NC and the copies cut from it: when the copies equal Q the row goes, and
// 3 copies from a Q of 5 leave a row with Q 2.
TEST_F(StockTest, RemoveCutOutMaterial) {
    struct Case { std::int32_t q, copies; std::vector<std::int32_t> left; };
    const Case cases[] = {{3, 3, {}}, {5, 3, {2}}};
    for (const Case& c : cases) {
        SheetTable rxM;
        SheetRow r;
        r.Q = c.q;
        rxM.append(r);
        RenumberRows(rxM);
        RemoveUsedSheets(rxM, {{1, c.copies}});
        std::vector<std::int32_t> left;
        for (const SheetRow& s : rxM.rows) left.push_back(s.Q);
        EXPECT_EQ(left, c.left) << "Q " << c.q;
    }
}

// TakeFromStock returns an empty text when it succeeds; a take is refused when it exceeds Q or is
// 0, and a refused take changes nothing. After 2 are taken from 5, QM 4 is held to the 3 left.
TEST_F(StockTest, TakeAndAddForTheBatchTool) {
    struct Case { std::int32_t q, take; bool ok; std::int32_t left, qmLeft; };
    const Case cases[] = {{5, 2, true, 3, 3}, {5, 5, true, 0, 0}, {5, 6, false, 5, 4}, {5, 0, false, 5, 4}};
    for (const Case& c : cases) {
        StockItem r = item(1, 20, 1, 1, c.q, 4);
        EXPECT_EQ(TakeFromStock(r, c.take).empty(), c.ok) << c.take;
        EXPECT_EQ(r.Q, c.left);
        EXPECT_EQ(r.QM, c.qmLeft);
    }
    // An empty text means the new piece is accepted; a Q of 0 or an X of 0 gets a message.
    EXPECT_EQ(CheckNewStockItem(item(0, 20, 10, 10, 1, 1)), "");
    EXPECT_NE(CheckNewStockItem(item(0, 20, 10, 10, 0, 0)), "");
    EXPECT_NE(CheckNewStockItem(item(0, 20, 0, 10, 1, 1)), "");

    // The rest piece comes out with X 1996.04 as 1996 and QM equal to its Q of 3.
    const StockItem rest = RestStockItem(20, 1996.04, 2000, 3, "R17", 1);
    EXPECT_EQ(rest, item(0, 20, 1996, 2000, 3, 3, "R17"));
}

// Another program stored a Q of 5000000000: the row shows it as damaged, and
// no command reads it as 0 or as a cut-off number.
TEST_F(StockTest, QuantityBeyondRangeIsDamagedNeverUsed) {
    StockItem r = item(7, 20, 2800, 2070, std::nullopt, 2, "far");
    struct Case { std::int64_t stored; std::optional<std::int32_t> value; bool damaged; };
    const Case cases[] = {
        {5000000000LL, std::nullopt, true}, {-5000000000LL, std::nullopt, true}, {4294967297LL, std::nullopt, true},
        {2147483647LL, 2147483647, false},  {-2147483648LL, INT32_MIN, false},   {0, 0, false},
    };
    for (const Case& c : cases) {
        StockItem probe = r;
        EXPECT_EQ(StoredStockInteger(probe, STF_Q, c.stored), c.value) << c.stored;
        EXPECT_EQ(probe.isDamaged(STF_Q), c.damaged) << c.stored;
    }
    EXPECT_EQ(StoredStockLength(r, STF_X, 1e308), 1e308);
    StockItem inf = r;
    EXPECT_EQ(StoredStockLength(inf, STF_Y, HUGE_VAL), std::nullopt);
    EXPECT_TRUE(inf.isDamaged(STF_Y));

    // Only Q is damaged, so QM still shows its own value.
    r.Q = StoredStockInteger(r, STF_Q, 5000000000LL);
    EXPECT_EQ(StockCellText(r, MC_Q), "повреждено");
    EXPECT_EQ(StockCellText(r, MC_QM), "2");
    // Copied as the damaged word, which a paste refuses rather than reading 1.
    const std::string copied = CopyStockRows(table({r}));
    EXPECT_EQ(copied, "20\t2800\t2070\tповреждено\t2\tfar");
    EXPECT_TRUE(PasteStockRows(copied, 20, catalogue()).rows.empty());

    // The take is refused and the row stays equal to r, damaged field included.
    StockItem taken = r;
    EXPECT_NE(TakeFromStock(taken, 1), "");
    EXPECT_EQ(taken, r);

    SheetTable rxM;
    StockTable stock = table({r});
    // A damaged piece is refused by the move and is not deleted, unlike a sound row at 0.
    const StockTransfer tr = MoveStockToSheets(stock, rxM, catalogue(), 1, options());
    EXPECT_EQ(tr.moved, 0);
    EXPECT_EQ(tr.refused, 1);
    EXPECT_TRUE(tr.deleted.empty());
    EXPECT_TRUE(rxM.empty());

    // A number typed over it mends the field.
    ASSERT_TRUE(StoreStockCell(r, MC_Q, "6").ok);
    EXPECT_FALSE(r.isDamaged(STF_Q));
    EXPECT_EQ(StockCellText(r, MC_Q), "6");
    EXPECT_EQ(TakeFromStock(r, 1), "");
}

}  // namespace
}  // namespace kalvex
