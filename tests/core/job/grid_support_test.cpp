/*
 * Checks the grid tables that tie each sheet and detail column to its row field, its edit rule and
 * its translated title. It also covers when optional detail columns appear, how cells turn into
 * text and back, and which typed keys a column accepts. Every store either updates the row or
 * leaves it untouched and returns a message. The last test traces the pixel arithmetic that places
 * a floating panel over the grid or beside the pointer.
 */
#include "core/job/grid_support.h"

#include <gtest/gtest.h>

#include "core/job/job_fixture.h"

namespace kalvex {
namespace {

using test::LanguageScope;

TEST(GridSupport, ColumnsCarryTheirFieldsAndTitles) {
    LanguageScope english(LangEnglish);
    struct Case {
        bool sheet;
        int column;
        int field;
        bool editable;
        std::string title;
    };
    // Each column index must point at the expected field. Some columns carry a field but are
    // read-only, such as No, Material, Kerf Width and Edge Trim.
    const Case cases[] = {
        {true, SC_NC, SF_NC, false, "No"},          {true, SC_Name, SF_Name, false, "Material"},
        {true, SC_X, SF_X, true, "X"},              {true, SC_Q, SF_Q, true, "Quantity"},
        {true, SC_PRT, SF_PRT, true, "Priority"},   {true, SC_KW, SF_KW, false, "Kerf Width"},
        {true, SC_PT, SF_PT, false, "Edge Trim"},   {true, SC_Note, SF_Note, true, "Notes"},
        {false, DC_Q, DF_Q, true, "Quantity"},      {false, DC_Rotation, DF_Rotation, true, "Rotation"},
        {false, DC_NameE, DF_NameE, false, "Band Type"}, {false, DC_Zakaz, DF_Zakaz, true, "Order No"},
        {false, DC_SetZ, DF_SetZ, true, "Use Indent"},    {false, DC_Note, DF_Note, true, "Notes"},
        {false, DC_Dist1, DF_Dist1, true, "№ маршрута"},
    };
    // The sizes are checked first, because the loop indexes both tables directly by column
    // constant.
    ASSERT_EQ(SheetGridColumns().size(), 9u);
    ASSERT_EQ(DetailGridColumns().size(), 13u);
    for (const Case& c : cases) {
        const GridColumn& col = (c.sheet ? SheetGridColumns() : DetailGridColumns())[std::size_t(c.column)];
        SCOPED_TRACE(c.title);
        EXPECT_EQ(col.field, c.field);
        EXPECT_EQ(col.editable, c.editable);
        EXPECT_EQ(GridColumnTitle(col), c.title);
    }
    // This inner scope ends before `english` does, so the language is restored in reverse order.
    LanguageScope russian(LangRussian);
    EXPECT_EQ(GridColumnTitle(SheetGridColumns()[SC_PT]), "Обрез листа");
    EXPECT_EQ(GridColumnTitle(DetailGridColumns()[DC_Rotation]), "Вращение");
}

TEST(GridSupport, OptionalDetailColumns) {
    Options o = test::tableOptions();
    EXPECT_FALSE(DetailColumnShown(DC_NameE, o));
    EXPECT_FALSE(DetailColumnShown(DC_Zakaz, o));
    EXPECT_FALSE(DetailColumnShown(DC_SetZ, o));
    EXPECT_TRUE(DetailColumnShown(DC_Note, o));
    // Any non-zero EdgeTape or OrderColumn is enough to show its column. A Gap shows Use Indent
    // only if it is still above 0.01 after rounding to two decimals.
    o.EdgeTape = 1;
    o.OrderColumn = 1;
    o.Gap = 0.02f;
    EXPECT_TRUE(DetailColumnShown(DC_NameE, o));
    EXPECT_TRUE(DetailColumnShown(DC_Zakaz, o));
    EXPECT_TRUE(DetailColumnShown(DC_SetZ, o));
    // These columns stay hidden even with every option turned on.
    for (int hidden : {DC_DateO, DC_NoteG, DC_Dist1}) EXPECT_FALSE(DetailColumnShown(hidden, o));
    o.Gap = 0.01f;  // at two decimals not above 0.01
    EXPECT_FALSE(DetailColumnShown(DC_SetZ, o));
}

TEST(GridSupport, CellTexts) {
    SheetRow s;
    s.NC = 3;
    s.X = 2750.5;
    s.KW = 4.4;
    s.Q = 2;
    EXPECT_EQ(SheetCellText(s, SC_NC), "3");
    EXPECT_EQ(SheetCellText(s, SC_X), "2750.5");
    EXPECT_EQ(SheetCellText(s, SC_Y), "");  // empty until typed
    EXPECT_EQ(SheetCellText(s, SC_KW), "4.4");
    EXPECT_EQ(SheetCellText(s, SC_PT), "");
    DetailRow d;
    d.Rotation = 2;
    d.Y = 0.25;
    EXPECT_EQ(DetailCellText(d, DC_Rotation), "2");
    EXPECT_EQ(DetailCellText(d, DC_Y), "0.25");
    // The band type cell is empty when the row names no tape.
    EXPECT_EQ(DetailCellText(d, DC_NameE), "");
}

// The grid sizes its number columns to this text; the row holding the
// longest value may be anywhere, and a smaller number can be the longer text.
TEST(GridSupport, LongestCellTextOfAColumn) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> quantities;
        std::string longest;
    };
    // Length counts characters, so a minus sign counts. When two values have the same length, the
    // first row found wins.
    const Case cases[] = {
        {"empty table", {}, ""},
        {"largest in the middle", {18, 1835, 7}, "1835"},
        {"largest last", {1, 2, 49999}, "49999"},
        {"negative is longer than a bigger number", {9, -10}, "-10"},
        {"equal lengths keep the first", {12, 99, 10}, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetTable sheets;
        DetailTable details;
        for (std::int32_t q : c.quantities) {
            SheetRow s;
            s.Q = q;
            sheets.append(s);
            DetailRow d;
            d.Q = q;
            details.append(d);
        }
        EXPECT_EQ(LongestSheetCellText(sheets, SC_Q), c.longest);
        EXPECT_EQ(LongestDetailCellText(details, DC_Q), c.longest);
    }
    // Row numbers follow the renumbering: 12,345 rows need five digits
    // (row 10,000 is the first of that length).
    DetailTable many;
    many.rows.resize(12345);
    RenumberRows(many);
    // Row numbers come from NC. RenumberRows sets NC to 1..12345, so the longest value is the
    // first five-digit number.
    EXPECT_EQ(LongestDetailCellText(many, DC_NC), "10000");
}

TEST(GridSupport, StoringSheetCells) {
    struct Case {
        int column;
        std::string text;
        bool ok;
    };
    // Lengths take a single decimal comma, and surrounding spaces are dropped. Quantity must be a
    // whole number. Kerf Width and Material are read-only, so any text is refused there.
    const Case cases[] = {
        {SC_X, "12,5", true}, {SC_Y, "  800 ", true}, {SC_X, "12.5.1", false}, {SC_X, "abc", false},
        {SC_Q, "7", true},    {SC_Q, "1.5", false},   {SC_PRT, "x", false},     {SC_KW, "3", false},
        {SC_Name, "Oak", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SheetRow row;
        row.X = 1;
        const SheetRow before = row;
        CellStore r = StoreSheetCell(row, c.column, c.text);
        EXPECT_EQ(r.ok, c.ok);
        if (!c.ok) {
            EXPECT_EQ(row, before);  // a refused text changes nothing
            // Only an editable column is required to explain a refusal. A refused read-only column
            // may return an empty message.
            if (SheetGridColumns()[std::size_t(c.column)].editable) {
                EXPECT_FALSE(r.message.empty());
            }
        }
    }
    SheetRow row;
    ASSERT_TRUE(StoreSheetCell(row, SC_X, "12,5").ok);
    EXPECT_EQ(row.X, 12.5);
    // An empty text clears the optional length instead of storing zero.
    ASSERT_TRUE(StoreSheetCell(row, SC_X, "").ok);
    EXPECT_FALSE(row.X.has_value());
    // Notes longer than 50 characters are cut, and the store still succeeds.
    ASSERT_TRUE(StoreSheetCell(row, SC_Note, std::string(60, 'n')).ok);
    EXPECT_EQ(row.Note.size(), 50u);
    EXPECT_EQ(StoreSheetCell(row, SC_X, "abc").message, "'abc' is not a valid floating point value");
}

// A size the files cannot carry is refused when it is typed, with the
// readers' wording, instead of stopping the job from being saved at close.
TEST(GridSupport, TypedOutOfRangeCellRefused) {
    struct Case {
        bool sheet;
        int column;
        std::string text;
        const char* message;  // nullptr: stored
    };
    // The limit is 10000000 inclusive, and it applies to both tables. The message shows the parsed
    // value in exponent form, so 10000001 reads as 1e+07.
    const Case cases[] = {
        {true, SC_X, "999999999", "X is 1e+09 (sizes and trims must be finite and at most 10000000)"},
        {true, SC_Y, "1e300", "Y is 1e+300 (sizes and trims must be finite and at most 10000000)"},
        {false, DC_X, "10000001", "X is 1e+07 (sizes and trims must be finite and at most 10000000)"},
        {false, DC_Y, "1e39", "Y is 1e+39 (sizes and trims must be finite and at most 10000000)"},
        {true, SC_X, "10000000", nullptr},  // the largest a file carries
        {false, DC_Y, "", nullptr},
    };
    Options o = test::tableOptions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CellStore r;
        bool unchanged = false;
        if (c.sheet) {
            SheetRow row;
            row.X = row.Y = 5;
            const SheetRow before = row;
            r = StoreSheetCell(row, c.column, c.text);
            unchanged = row == before;
        } else {
            DetailRow row;
            row.X = row.Y = 5;
            const DetailRow before = row;
            JobEditState state;
            // Detail stores also take the options and the edit state, because a stored row is
            // posted and its defaults are remembered.
            r = StoreDetailCell(row, c.column, c.text, o, state);
            unchanged = row == before;
        }
        EXPECT_EQ(r.ok, c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(r.message, c.message);
            EXPECT_TRUE(unchanged);
        }
    }
}

TEST(GridSupport, StoringDetailCellsPostsTheRow) {
    Options o = test::tableOptions();
    o.OrderColumn = 1;
    JobEditState state;
    DetailRow row;
    ASSERT_TRUE(StoreDetailCell(row, DC_Rotation, "12", o, state).ok);
    EXPECT_EQ(row.Rotation, 2);  // above 2 is stored as 2
    EXPECT_EQ(state.defaultRotation, 2);
    // The order number becomes the next row's default only because OrderColumn is set above.
    ASSERT_TRUE(StoreDetailCell(row, DC_Zakaz, "Order 7", o, state).ok);
    EXPECT_EQ(state.lastOrderNumber, "Order 7");
    // Use Indent takes "TRUE" but refuses "yes".
    ASSERT_TRUE(StoreDetailCell(row, DC_SetZ, "TRUE", o, state).ok);
    EXPECT_TRUE(row.SetZ);
    EXPECT_FALSE(StoreDetailCell(row, DC_SetZ, "yes", o, state).ok);
    // A date left as its blank mask is stored as an empty string.
    ASSERT_TRUE(StoreDetailCell(row, DC_DateO, "  /  /  ", o, state).ok);
    EXPECT_EQ(row.DateO, "");
    ASSERT_TRUE(StoreDetailCell(row, DC_DateO, "01/02/09", o, state).ok);
    EXPECT_EQ(row.DateO, "01/02/09");

    const DetailRow before = row;
    CellStore bad = StoreDetailCell(row, DC_Q, "two", o, state);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.message, "'two' is not a valid integer value");
    EXPECT_EQ(row, before);

    // An imported outline keeps its size.
    DetailRow outline;
    outline.PD = "A";
    outline.X = 100;
    // A row whose PD is "A" has its X and Y locked, while its quantity stays editable.
    EXPECT_FALSE(DetailCellEditable(outline, DC_X));
    EXPECT_FALSE(StoreDetailCell(outline, DC_X, "5", o, state).ok);
    EXPECT_EQ(outline.X, 100);
    EXPECT_TRUE(DetailCellEditable(outline, DC_Q));
}

TEST(GridSupport, KeysByColumn) {
    DetailRow d;
    DetailRow a;
    a.PD = "A";
    struct Case {
        bool sheet;
        const DetailRow* row;
        int column;
        char32_t ch;
        bool accepted;
    };
    // A column that cannot be edited refuses every key. Minus is accepted only where a signed or
    // free text value fits. Rotation takes only digits up to 2 and refuses backspace. An "A" row
    // refuses keys in X and Y.
    const Case cases[] = {
        {true, nullptr, SC_X, U'-', false},      {true, nullptr, SC_PRT, U'-', false},
        {true, nullptr, SC_Note, U'-', true},    {true, nullptr, SC_X, U'5', true},
        {true, nullptr, SC_KW, U'5', false},     {true, nullptr, SC_Name, U'a', false},
        {false, &d, DC_Q, U'-', false},          {false, &d, DC_Rotation, U'3', false},
        {false, &d, DC_Rotation, U'\b', false},  {false, &d, DC_Rotation, U'2', true},
        {false, &d, DC_NameE, U'a', false},      {false, &a, DC_X, U'1', false},
        {false, &a, DC_Y, U'1', false},          {false, &a, DC_Q, U'1', true},
        {false, &d, DC_Note, U'-', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " " << int(c.ch));
        bool got = c.sheet ? SheetCellKeyAccepted(c.column, c.ch) : DetailCellKeyAccepted(*c.row, c.column, c.ch);
        EXPECT_EQ(got, c.accepted);
    }
}

TEST(GridSupport, PanelPlacement) {
    // Grid at (10, 40) of 400 x 300, panel 200 x 100: centred 20 left, 20 down.
    EXPECT_EQ(PanelCentredOver(10, 40, 400, 300, 200, 100, -20, 20), (PanelPoint{90, 160}));
    // Fits below with 20 to spare: top at the pointer.
    EXPECT_EQ(PanelAtPointer(300, 100, 150, 270, 80), (PanelPoint{220, 100}));
    // Exactly 20 to spare still fits; one pixel less puts the bottom at the pointer.
    EXPECT_EQ(PanelAtPointer(300, 100, 150, 270, 200), (PanelPoint{100, 100}));
    // Here 101 + 150 + 20 = 271 is over the limit, so the top moves to 101 - 150 = -49.
    EXPECT_EQ(PanelAtPointer(300, 101, 150, 270, 200), (PanelPoint{100, -49}));
    // The panel is pulled back inside the area: x rises from -30 to 0, and y falls to 550 - 100 =
    // 450 so its bottom edge touches 550.
    EXPECT_EQ(KeepPanelInside({-30, 500}, 200, 100, 800, 550), (PanelPoint{0, 450}));
    EXPECT_EQ(KeepPanelInside({50, 60}, 200, 100, 800, 550), (PanelPoint{50, 60}));
}

}  // namespace
}  // namespace kalvex
