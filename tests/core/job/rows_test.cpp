/*
 * Checks the row rules shared by the sheet and detail tables. These cover default kerf, how new
 * rows are filled and numbered, and how posting clamps rotation and remembers defaults. They also
 * cover reattaching rows to a reloaded catalogue by material number and reporting materials that
 * have gone. The conversions that turn typed text into lengths and whole numbers are checked,
 * along with the key filters. Output is checked with FormatTableNumber, which writes the shortest
 * point-separated text.
 */
#include "core/job/rows.h"

#include <gtest/gtest.h>

#include "core/job/job_fixture.h"

namespace kalvex {
namespace {

using test::sampleCatalogue;
using test::tableOptions;

TEST(SheetKerfWidth, FollowsSawWidthElseCatalogueByName) {
    struct Case {
        float sawWidth;
        std::string material;
        double expected;
    };
    // A non-zero saw width wins for every material. Otherwise the kerf is looked up by material
    // name, and an unknown name gives 0.
    const Case cases[] = {
        {0.0f, "Board white", 4.4},
        {0.0f, "Board beech", 3.2},
        {0.0f, "Unknown", 0.0},
        {3.0f, "Board white", 3.0},
        {3.0f, "Unknown", 3.0},
        // Rounds to 0 at three decimals: the catalogue decides.
        {0.0004f, "Board beech", 3.2},
        {0.0006f, "Board beech", static_cast<double>(0.0006f)},
    };
    for (const Case& c : cases) {
        Options o = tableOptions();
        o.SawWidth = c.sawWidth;
        EXPECT_DOUBLE_EQ(SheetKerfWidth(o, sampleCatalogue(), c.material), c.expected)
            << c.material << " saw " << c.sawWidth;
    }
}

TEST(NewRows, SheetRowTakesPickerEntryAndDefaults) {
    SheetTable t;
    // Picker entry 1 is {20, "Board beech", 3.2}, so the new row takes its number, name, position
    // and kerf.
    SheetRow& r = AppendNewSheetRow(t, sampleCatalogue(), 1, tableOptions());
    EXPECT_EQ(r.NC, 1);
    EXPECT_EQ(r.Q, 1);
    EXPECT_EQ(r.Ind, 1);
    EXPECT_EQ(r.Num, 20);
    EXPECT_EQ(r.Name, "Board beech");
    EXPECT_DOUBLE_EQ(r.KW, 3.2);
    EXPECT_EQ(r.Pr, "L");
    EXPECT_EQ(r.PRT, 0);
    EXPECT_EQ(r.PT, 0);
    EXPECT_FALSE(r.X.has_value());
    EXPECT_FALSE(r.Y.has_value());
    EXPECT_EQ(r.TL + r.TT + r.TR + r.TB, 0);
    // Appending does not move the current row. The second append is numbered 2 from its position.
    EXPECT_EQ(t.current, 0);
    EXPECT_EQ(AppendNewSheetRow(t, sampleCatalogue(), 0, tableOptions()).NC, 2);
}

TEST(NewRows, SheetRowWithoutPickerEntryHasNoMaterialAndNoKerf) {
    // Entry -1 in an empty catalogue leaves the row with no name, number 0 and kerf 0.
    SheetRow r = NewSheetRow(1, Catalogue{}, -1, tableOptions());
    EXPECT_EQ(r.Name, "");
    EXPECT_EQ(r.Num, 0);
    EXPECT_EQ(r.KW, 0);
}

TEST(NewRows, DetailRowInEmptyTable) {
    struct Case {
        bool orderColumn;
        std::string expectedZakaz;
    };
    for (const Case& c : {Case{false, ""}, Case{true, "A-17"}}) {
        Options o = tableOptions();
        o.OrderColumn = c.orderColumn;
        JobEditState state;
        state.defaultRotation = 2;
        state.lastOrderNumber = "A-17";
        DetailTable t;
        DetailRow& r = AppendNewDetailRow(t, sampleCatalogue(), 2, o, state);
        EXPECT_EQ(r.NC, 1);
        EXPECT_EQ(r.Q, 1);
        EXPECT_EQ(r.PD, "D");
        EXPECT_FALSE(r.SetZ);
        EXPECT_EQ(r.Rotation, 2);
        EXPECT_EQ(r.Num, 30);
        EXPECT_EQ(r.Name, "Стекло");
        EXPECT_EQ(r.Ind, 2);
        // The last order number is copied into a new row only while the order column is on.
        EXPECT_EQ(r.Zakaz, c.expectedZakaz);
        EXPECT_EQ(r.Fold, 0);
        EXPECT_FALSE(r.EL || r.ET || r.ER || r.EB);
    }
}

TEST(NewRows, InsertGoesBeforeCurrentRowAndMarksFollowTheirRows) {
    DetailTable t;
    JobEditState state;
    for (int i = 0; i < 3; ++i) AppendNewDetailRow(t, sampleCatalogue(), 0, tableOptions(), state);
    t.rows[2].Note = "third";
    t.current = 1;
    t.marked = {0, 2};
    // The new row takes index 1, before the current row, and is numbered 2. Marks at or after
    // index 1 shift by one, so {0, 2} becomes {0, 3}.
    DetailRow& r = InsertNewDetailRow(t, sampleCatalogue(), 1, tableOptions(), state);
    EXPECT_EQ(r.NC, 2);
    EXPECT_EQ(r.Num, 20);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t.current, 1);
    EXPECT_EQ(t.marked, (std::set<std::size_t>{0, 3}));
    EXPECT_EQ(t.rows[3].Note, "third");
    // Insert into an empty table appends.
    SheetTable s;
    EXPECT_EQ(InsertNewSheetRow(s, sampleCatalogue(), 0, tableOptions()).NC, 1);
}

TEST(PostDetail, ClampsRotationAndRemembersDefaults) {
    struct Case {
        int rotation;
        bool orderColumn;
        std::string zakaz;
        int storedRotation;
        std::string lastOrder;
    };
    const std::string longOrder(60, 'x');
    // Rotation above 2 is stored as 2 and becomes the default. The last order number is updated
    // only when the order column is on, even to an empty string, and is cut to 50 characters.
    const Case cases[] = {
        {0, false, "Z1", 0, "before"},
        {1, true, "Z1", 1, "Z1"},
        {2, true, "", 2, ""},
        {3, false, "", 2, "before"},
        {77, true, longOrder, 2, std::string(50, 'x')},
    };
    for (const Case& c : cases) {
        Options o = tableOptions();
        o.OrderColumn = c.orderColumn;
        JobEditState state;
        state.defaultRotation = 1;
        state.lastOrderNumber = "before";
        DetailRow row;
        row.Rotation = c.rotation;
        row.Zakaz = c.zakaz;
        PostDetail(row, o, state);
        EXPECT_EQ(row.Rotation, c.storedRotation) << c.rotation;
        EXPECT_EQ(state.defaultRotation, c.storedRotation) << c.rotation;
        EXPECT_EQ(state.lastOrderNumber, c.lastOrder) << c.rotation;
    }
}

TEST(PostDetail, OrderNumberIsCutByCharactersNotBytes) {
    Options o = tableOptions();
    o.OrderColumn = 1;
    JobEditState state;
    DetailRow row;
    std::string cyr;
    // Each "Ж" is two bytes in UTF-8, so a byte limit would keep only 25 letters.
    for (int i = 0; i < 55; ++i) cyr += "Ж";
    row.Zakaz = cyr;
    PostDetail(row, o, state);
    EXPECT_EQ(state.lastOrderNumber.size(), 100u);  // 50 two-byte letters
}

TEST(InitialDefaultRotation, LastRowOrZero) {
    DetailTable t;
    EXPECT_EQ(InitialDefaultRotation(t), 0);
    t.rows.resize(2);
    t.rows[0].Rotation = 2;
    t.rows[1].Rotation = -1;
    // Only the last row counts. Its -1 is out of range, so the result is 0 and the first row's 2
    // is ignored.
    EXPECT_EQ(InitialDefaultRotation(t), 0);
    t.rows[1].Rotation = 1;
    EXPECT_EQ(InitialDefaultRotation(t), 1);
}

TEST(RenumberRows, SetsPositions) {
    SheetTable t;
    t.rows.resize(3);
    t.rows[0].NC = 7;
    t.rows[2].NC = -1;
    // Numbers are set from position, whatever NC held before.
    RenumberRows(t);
    EXPECT_EQ(t.rows[0].NC, 1);
    EXPECT_EQ(t.rows[1].NC, 2);
    EXPECT_EQ(t.rows[2].NC, 3);
}

// Every reload looks a row up by its number: the name and the position (Ind)
// follow the catalogue, a row whose material has gone keeps its name and
// number and is marked, and only a row without a material takes the first
// entry.
TEST(RefreshMaterialNames, NameAndPositionFollowTheNumber) {
    struct Case {
        const char* what;
        std::int32_t num;
        std::string name;
        int ind;  // before the reload
        std::int32_t expectedNum;
        std::string expectedName;
        int expectedInd;
        bool reported;  // named in the reload's message
    };
    // The catalogue after "Board white" was renamed "Veneer" (now last) and
    // number 99 was deleted.
    const Catalogue after = {{20, "Board beech", 3.2}, {30, "Стекло", 0}, {10, "Veneer", 4.4}};
    // The positions follow the catalogue above: 20 is at 0, 30 at 1 and 10 at 2. A number missing
    // from it sets Ind to -1. Only a row that had a valid Ind before counts as newly gone. Number
    // 0 takes entry 0.
    const Case cases[] = {
        {"renamed, moved in the name order", 10, "Board white", 0, 10, "Veneer", 2, false},
        {"not renamed but moved up", 20, "Board beech", 1, 20, "Board beech", 0, false},
        {"a stale position beyond the list", 30, "Стекло", 7, 30, "Стекло", 1, false},
        {"deleted elsewhere", 99, "HDF 3 mm", 3, 99, "HDF 3 mm", -1, true},
        {"already marked: not told again", 99, "HDF 3 mm", -1, 99, "HDF 3 mm", -1, false},
        {"a material that came back", 20, "Board beech", -1, 20, "Board beech", 0, false},
        {"no material yet", 0, "", -1, 20, "Board beech", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JobTables tables;
        SheetRow s;
        s.Num = c.num;
        s.Name = c.name;
        s.Ind = c.ind;
        tables.rxM.rows = {s};
        DetailRow d;
        d.Num = c.num;
        d.Name = c.name;
        d.Ind = c.ind;
        tables.rxD.rows = {d, d};
        // Both detail rows are identical copies, so checking the second also shows the whole table
        // is updated.
        const PickerSelection sel = RefreshMaterialNames(tables, after);
        EXPECT_EQ(tables.rxM.rows[0].Num, c.expectedNum);
        EXPECT_EQ(tables.rxM.rows[0].Name, c.expectedName);
        EXPECT_EQ(tables.rxM.rows[0].Ind, c.expectedInd);
        EXPECT_EQ(tables.rxD.rows[1].Num, c.expectedNum);
        EXPECT_EQ(tables.rxD.rows[1].Name, c.expectedName);
        EXPECT_EQ(tables.rxD.rows[1].Ind, c.expectedInd);
        // Each picker shows the position of its table's row, including -1 when that material has
        // gone.
        EXPECT_EQ(sel.sheetPicker, c.expectedInd);
        EXPECT_EQ(sel.detailPicker, c.expectedInd);
        if (c.reported) {
            ASSERT_EQ(sel.newlyGone.size(), 1u);
            EXPECT_EQ(sel.newlyGone[0].name, c.expectedName);
            // Report row numbers start at 1 and list every affected row of each table.
            EXPECT_EQ(sel.newlyGone[0].sheetRows, std::vector<int>{1});
            EXPECT_EQ(sel.newlyGone[0].detailRows, (std::vector<int>{1, 2}));
        } else {
            EXPECT_TRUE(sel.newlyGone.empty());
        }
        // Whether a material has gone agrees with the Ind the refresh left behind.
        EXPECT_EQ(MaterialGone(tables.rxM.rows[0], after), c.expectedInd < 0);
    }

    JobTables empty;
    const PickerSelection sel = RefreshMaterialNames(empty, test::sampleCatalogue());
    // With no rows, each picker falls back to the first entry.
    EXPECT_EQ(sel.sheetPicker, 0);
    EXPECT_EQ(sel.detailPicker, 0);

    // Without a catalogue there is no entry to fall back on: the rows keep
    // their material, marked.
    JobTables kept;
    SheetRow s;
    s.Num = 10;
    s.Name = "Board white";
    kept.rxM.rows = {s};
    // With an empty catalogue there is no first entry to use, so the row keeps its Num and Name
    // and only its Ind becomes -1.
    RefreshMaterialNames(kept, Catalogue{});
    EXPECT_EQ(kept.rxM.rows[0].Num, 10);
    EXPECT_EQ(kept.rxM.rows[0].Name, "Board white");
    EXPECT_EQ(kept.rxM.rows[0].Ind, -1);
}

TEST(GoneMaterials, TextNamesEachMaterialAndItsRows) {
    test::LanguageScope english(LangEnglish);
    const Catalogue catalogue = test::sampleCatalogue();
    JobTables tables;
    auto sheetOf = [](std::int32_t num, const std::string& name, int ind) {
        SheetRow r;
        r.Num = num;
        r.Name = name;
        r.Ind = ind;
        return r;
    };
    auto detailOf = [](std::int32_t num, const std::string& name, int ind) {
        DetailRow r;
        r.Num = num;
        r.Name = name;
        r.Ind = ind;
        return r;
    };
    tables.rxM.rows = {sheetOf(10, "Board white", 0), sheetOf(77, "HDF", -1), sheetOf(77, "HDF", -1)};
    // The last detail row has Ind -1, but its number 20 is in the catalogue, so it is not gone.
    // Goneness follows the number, not Ind.
    tables.rxD.rows = {detailOf(88, "Oak", -1), detailOf(77, "HDF", -1), detailOf(20, "Board beech", -1)};
    const std::vector<GoneMaterial> gone = GoneMaterialRows(tables, catalogue);
    ASSERT_EQ(gone.size(), 2u);
    // Sheet rows are scanned before detail rows, so HDF, first seen in the sheets, comes before
    // Oak. Each material lists its 1-based rows per table.
    EXPECT_EQ(GoneMaterialsText(gone), "\"HDF\" (sheet rows 2, 3, detail rows 2); \"Oak\" (detail rows 1)");
    // The same lookup also works on one table alone. Here the order follows the detail rows, so
    // Oak at row 1 comes first.
    EXPECT_EQ(GoneMaterialRows(tables.rxM, catalogue).size(), 1u);
    EXPECT_EQ(GoneMaterialsText(GoneMaterialRows(tables.rxD, catalogue)),
              "\"Oak\" (detail rows 1); \"HDF\" (detail rows 2)");
}

TEST(CellConversion, Lengths) {
    struct Case {
        std::string text;
        bool ok;
        std::optional<double> value;
    };
    // Only one comma is taken as the decimal point. Blank text means no value. A trailing letter,
    // a bare point, inf, nan, an overflowing exponent and an embedded NUL are all refused.
    const Case cases[] = {
        {"12,5", true, 12.5},
        {"12.5", true, 12.5},
        {" 7 ", true, 7.0},
        {"", true, std::nullopt},
        {"   ", true, std::nullopt},
        {"1e3", true, 1000.0},
        {".5", true, 0.5},
        {"5.", true, 5.0},
        {"+4", true, 4.0},
        {"1,2,3", false, std::nullopt},
        {"abc", false, std::nullopt},
        {"12a", false, std::nullopt},
        {".", false, std::nullopt},
        {"inf", false, std::nullopt},
        {"nan", false, std::nullopt},
        {"1e999", false, std::nullopt},
        {"1e", false, std::nullopt},
        {std::string("1\0", 2), false, std::nullopt},
    };
    for (const Case& c : cases) {
        FloatCell cell = ConvertLengthCell(c.text);
        EXPECT_EQ(cell.ok, c.ok) << c.text;
        EXPECT_EQ(cell.value, c.value) << c.text;
        EXPECT_EQ(cell.message.empty(), c.ok) << c.text;
    }
    // The message quotes the text after the comma has become a point.
    EXPECT_EQ(ConvertLengthCell("ab,c").message, "'ab.c' is not a valid floating point value");
    // Only lengths take the comma.
    EXPECT_FALSE(ConvertFloatText("12,5").ok);
}

TEST(CellConversion, WholeNumbers) {
    struct Case {
        std::string text;
        bool ok;
        std::optional<std::int32_t> value;
    };
    // A single sign is allowed and spaces are trimmed. Values must fit a signed 32-bit integer:
    // 2147483647 is kept and 2147483648 is refused.
    const Case cases[] = {
        {"12", true, 12},       {" 3 ", true, 3},         {"-3", true, -3},
        {"+5", true, 5},        {"", true, std::nullopt}, {"1.5", false, std::nullopt},
        {"1,5", false, std::nullopt}, {"x", false, std::nullopt}, {"+", false, std::nullopt},
        {"-", false, std::nullopt},   {"++1", false, std::nullopt},
        {"2147483647", true, 2147483647}, {"2147483648", false, std::nullopt},
        {"99999999999999999999999", false, std::nullopt},
    };
    for (const Case& c : cases) {
        IntegerCell cell = ConvertIntegerText(c.text);
        EXPECT_EQ(cell.ok, c.ok) << c.text;
        EXPECT_EQ(cell.value, c.value) << c.text;
    }
    EXPECT_EQ(ConvertIntegerText("1.5").message, "'1.5' is not a valid integer value");
}

TEST(KeyFilters, IgnoredKeys) {
    struct Case {
        bool sheet;
        int field;
        char32_t ch;
        std::string pd;
        bool accepted;
    };
    // These filters work by field. SF_Name and DF_Num accept '-' here, while the column filters
    // refuse keys in read-only columns. Rotation accepts 0 and 2 but refuses 3 and backspace.
    const Case cases[] = {
        {true, SF_X, U'-', "", false},        {true, SF_PRT, U'-', "", false},
        {true, SF_Q, U'5', "", true},         {true, SF_Note, U'-', "", true},
        {true, SF_Name, U'-', "", true},
        {false, DF_Q, U'-', "D", false},      {false, DF_X, U'-', "D", false},
        {false, DF_Y, U'3', "D", true},       {false, DF_Num, U'-', "D", true},
        {false, DF_Rotation, U'0', "D", true}, {false, DF_Rotation, U'2', "D", true},
        {false, DF_Rotation, U'3', "D", false}, {false, DF_Rotation, U'\b', "D", false},
        {false, DF_NameE, U'a', "D", false},
        {false, DF_X, U'5', "A", false},      {false, DF_Y, U'\b', "A", false},
        {false, DF_Q, U'5', "A", true},       {false, DF_Note, U'-', "D", true},
    };
    for (const Case& c : cases) {
        bool got = c.sheet ? SheetKeyAccepted(c.field, c.ch) : DetailKeyAccepted(c.field, c.ch, c.pd);
        EXPECT_EQ(got, c.accepted) << (c.sheet ? "sheet " : "detail ") << c.field << " " << int(c.ch);
    }
}

TEST(FormatTableNumber, ShortestPointText) {
    struct Case {
        double value;
        const char* text;
    };
    // The text is the shortest that reads back as the same value, so 0.1 + 0.2 prints as "0.3".
    // Negative zero prints as "0". Very small or very large values use an uppercase E with no plus
    // sign.
    const Case cases[] = {
        {12.5, "12.5"}, {2980, "2980"}, {0.1 + 0.2, "0.3"}, {-0.0, "0"}, {-4.25, "-4.25"},
        {11.8416, "11.8416"}, {1e-5, "1E-5"}, {1e20, "1E20"}, {123456789012.5, "123456789012.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatTableNumber(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace kalvex
