// The summary report: totals with repeated sheets, stock rests and rests,
// the row tables and their page breaks.
#include <gtest/gtest.h>

#include <set>

#include "core/reports/summary_report.h"
#include "report_rows.h"

namespace kalvex::report {
namespace {

using testing::framedRows;
using testing::hasRow;

// A sheet whose area is x times y. Copies is how many times it is cut, and Pr is 'L' rather than
// the stock rest's 'R'.
List sheet(std::uint16_t nc, float x, float y, bool used, std::uint16_t count, int copies) {
    List s;
    s.X = x;
    s.Y = y;
    s.NC = nc;
    s.Area = x * y;
    s.Used = used ? 1 : 0;
    s.DetailCount = count;
    s.Copies = copies;
    s.Pr = 'L';
    return s;
}

// An unplaced detail gets SheetIndex -1, and every edge tape name is '-'.
Detail detail(std::uint16_t nc, int mat, float x, float y, bool placed) {
    Detail d;
    d.NC = nc;
    d.MatIndex = mat;
    d.X = x;
    d.Y = y;
    d.Area = x * y;
    d.Placed = placed ? 1 : 0;
    d.SheetIndex = placed ? 0 : -1;
    d.NameEL = d.NameER = d.NameET = d.NameEB = "-";
    return d;
}

// Material 0: a 1000 x 500 sheet cut twice (the second copy is a repeat
// without a layout of its own), an unused 800 x 600 sheet; four 400 x 300
// details placed, three 200 x 200 of which two placed.
// Material 1: a stock rest (Pr R) carrying one detail.
// Material 2: sheets and details, nothing placed.
LayoutStore sample() {
    LayoutStore store;
    auto& s = store.slot(0);
    s.Computed = {1, 1, 1};
    store.MaterialKerf = {4, 3.2f, 0};
    s.Sheets.resize(3);
    s.Details.resize(3);
    List a = sheet(1, 1000, 500, true, 3, 2);
    a.RestArea = 50000;
    a.WasteArea = 30000;
    a.CutLength = 2500;
    a.TL = 10;
    a.Note = " first ";
    List repeat = sheet(1, 1000, 500, true, 0, 0);
    repeat.RepeatOf = 0;
    repeat.RestArea = 99999;  // a repeat's own figures never count
    s.Sheets[0] = {a, repeat, sheet(2, 800, 600, false, 0, 1)};
    for (int i = 0; i < 4; ++i) s.Details[0].push_back(detail(1, 0, 400, 300, true));
    s.Details[0].push_back(detail(2, 0, 200, 200, true));
    s.Details[0].push_back(detail(2, 0, 200, 200, false));
    s.Details[0].push_back(detail(2, 0, 200, 200, true));
    s.Details[0][0].EL = 1;
    s.Details[0][0].EB = 1;
    s.Details[0][0].NameEL = "PVC 2";
    s.Details[0][0].NameEB = "ABS 1";
    s.Details[0][1].NameEL = "PVC 2";

    List rest = sheet(3, 600, 500, true, 1, 1);
    rest.Pr = 'R';
    rest.WasteArea = 210000;
    s.Sheets[1] = {rest};
    s.Details[1] = {detail(4, 1, 300, 300, true)};

    s.Sheets[2] = {sheet(5, 2000, 1000, false, 0, 0)};
    s.Details[2] = {detail(6, 2, 500, 500, false)};

    RestM r1;
    r1.Num = 30, r1.MatIndex = 2, r1.W = 250, r1.H = 100, r1.Pieces = 2, r1.Name = "R3";
    RestM r2;
    r2.Num = 10, r2.MatIndex = 0, r2.W = 400, r2.H = 150, r2.Pieces = 1, r2.Name = "R1";
    RestM r3;
    r3.Num = 20, r3.MatIndex = 1, r3.W = 300, r3.H = 120, r3.Pieces = 1, r3.Name = "R2";
    s.Rests = {r1, r2, r3};
    return store;
}

// Divides areas by a million, with 2 digits for sheets and 3 for details, and sheet lengths by a
// thousand. Detail lengths are shown as given, and edge tape is on.
Options units() {
    Options o;
    o.SheetAreaScale = 1000000;
    o.SheetAreaDigits = 2;
    o.DetailAreaScale = 1000000;
    o.DetailAreaDigits = 3;
    o.SheetLenScale = 1000;
    o.SheetLenDigits = 2;
    o.DetailLenScale = 1;
    o.DetailLenDigits = 0;
    o.EdgeTape = 1;
    o.Decimals = 1;
    o.UnitName = "mm";
    return o;
}

Report build(const LayoutStore& store, const Options& o) {
    MessageTable table;
    table.setLanguage(LangEnglish);
    FixedPitchMeasurer m;
    SummaryReportInput in;
    in.store = &store;
    in.options = &o;
    in.materialNames = {"Birch", "Oak", "Glass"};
    return BuildSheetsReport(in, table, m, PrintSettings{});
}

// Sheet a counts twice through Copies 2, adding 2 x 500000 beside the unused 480000 sheet. The
// repeat entry adds nothing, not even its RestArea of 99999. Details give 4 x 120000 + 3 x 40000 =
// 600000 in all, of which 560000 are placed.
TEST(SummaryReport, TotalsCountRepeatsOnceEachAndNeverTheRepeatsThemselves) {
    const LayoutStore store = sample();
    const auto totals = ComputeMaterialTotals(store.slot(0));
    ASSERT_EQ(totals.size(), 3u);
    const MaterialTotals& t = totals[0];
    EXPECT_DOUBLE_EQ(t.sheetArea, 500000 + 500000 + 480000);
    EXPECT_DOUBLE_EQ(t.placedSheetArea, 2 * 500000);
    EXPECT_DOUBLE_EQ(t.restArea, 2 * 50000);
    EXPECT_DOUBLE_EQ(t.wasteArea, 2 * 30000);
    EXPECT_DOUBLE_EQ(t.cutLength, 2 * 2500);
    EXPECT_DOUBLE_EQ(t.detailArea, 4 * 120000 + 3 * 40000);
    EXPECT_DOUBLE_EQ(t.placedDetailArea, 4 * 120000 + 2 * 40000);
    // Material 2 placed no sheet.
    EXPECT_DOUBLE_EQ(totals[2].placedSheetArea, 0);
}

TEST(SummaryReport, MaterialRowsShowTheTotalsAndSkipMaterialsWithoutPlacedSheets) {
    const Report r = build(sample(), units());
    ASSERT_FALSE(r.pages.empty());
    EXPECT_EQ(r.pages[0].orientation, Orientation::Landscape);
    // Birch's 1.48 of sheets with 1.00 placed gives 67.6%, and 0.600 of details with 0.560 placed
    // gives 93.3%. Rest 0.10 and waste 0.06 are 10.0% and 6.0% of the placed sheets. The waste is
    // 10.7% of the placed details, which fill 56.0% of the placed sheets. The cut length 5000
    // shows as 5.00, and for Oak the 0.21 of waste is 233.3% of its 0.090 of details.
    const auto rows = framedRows(r);
    // Each share has a cell of its own beside its figure.
    EXPECT_TRUE(hasRow(rows, {"Birch", "1.48", "1.00", "67.6%", "0.600", "0.560", "93.3%", "0.10", "10.0%", "0.06",
                              "6.0%", "10.7%", "56.0%", "5.00"}));
    // No rest area and no cut length: blanks.
    EXPECT_TRUE(hasRow(rows, {"Oak", "0.30", "0.30", "100.0%", "0.090", "0.090", "100.0%", " ", "0.21", "70.0%",
                              "233.3%", "30.0%", " "}));
    // Glass placed no sheet, so no material row may carry its name. Its sheet and detail rows are
    // shorter, hence the check on the row length.
    for (const auto& row : rows) EXPECT_FALSE(!row.empty() && row[0] == "Glass" && row.size() >= 13);
}

TEST(SummaryReport, SheetDetailTapeAndRestTables) {
    const Report r = build(sample(), units());
    const auto rows = framedRows(r);
    // Sheets by row number, each listed once with its count; placed whole sheets / stock rests.
    EXPECT_TRUE(hasRow(rows, {"Birch", "1", "1.00 x 0.50", "10.0", "0.0", "0.0", "0.0", "2", "2/0", "4.0", "first"}));
    EXPECT_TRUE(hasRow(rows, {"Birch", "2", "0.80 x 0.60", "0.0", "0.0", "0.0", "0.0", "1", "0/0", "4.0", ""}));
    EXPECT_TRUE(hasRow(rows, {"Oak", "3", "0.60 x 0.50", "0.0", "0.0", "0.0", "0.0", "1", "0/1", "3.2", ""}));
    EXPECT_TRUE(hasRow(rows, {"Glass", "5", "2.00 x 1.00", "0.0", "0.0", "0.0", "0.0", "1", "0/0", "0.0", ""}));
    // Details: count and placed.
    EXPECT_TRUE(hasRow(rows, {"Birch", "2", "200 x 200", "3", "2", "Do Not Rotate", "", ""}));
    EXPECT_TRUE(hasRow(rows, {"Glass", "6", "500 x 500", "1", "0", "Do Not Rotate", "", ""}));
    // Tapes: left/right add Y, top/bottom add X, over placed details.
    EXPECT_TRUE(hasRow(rows, {"PVC 2", "0.60"}));
    EXPECT_TRUE(hasRow(rows, {"ABS 1", "0.40"}));
    // Rests grouped by material number.
    std::vector<std::string> restOrder;
    for (const auto& row : rows)
        if (row.size() == 4 && row[1].find(" x ") != std::string::npos) restOrder.push_back(row[3]);
    // Rests are listed by Num (10, 20, 30), not in their stored order.
    EXPECT_EQ(restOrder, (std::vector<std::string>{"R1", "R2", "R3"}));
    EXPECT_TRUE(hasRow(rows, {"Glass", "250 x 100", "2", "R3"}));

    // The tape square shows the taped sides of detail 1 only.
    int squares = 0;
    for (const Page& p : r.pages)
        for (const Object& o : p.objects)
            if (const auto* m = std::get_if<Memo>(&o); m && m->fill == kSilver) {
                ++squares;
                // Only detail 0 has EL and EB set, so there is one square, 12 wide and framed on
                // its left and bottom sides.
                EXPECT_EQ(m->frame.sides, SideLeft | SideBottom);
                EXPECT_EQ(m->w, 12);
            }
    EXPECT_EQ(squares, 1);
}

// A name too long for its cell, even in the smallest type, keeps its
// beginning and ends in "…".
TEST(SummaryReport, LongNamesKeepTheirBeginningInTheirCell) {
    const std::string name = "ДСП Белый премиум шагрень очень длинное название материала 16";
    const Options o = units();
    MessageTable table;
    table.setLanguage(LangEnglish);
    FixedPitchMeasurer m;
    const LayoutStore store = sample();
    SummaryReportInput in;
    in.store = &store;
    in.options = &o;
    in.materialNames = {name + name, "Oak", "Glass"};
    const Report r = BuildSheetsReport(in, table, m, PrintSettings{});
    int cut = 0;
    for (const Page& p : r.pages)
        for (const Object& obj : p.objects)
            if (const auto* c = std::get_if<Memo>(&obj); c && c->frame.color == kSilver && c->text.rfind("ДСП", 0) == 0) {
                EXPECT_EQ(c->text.rfind("ДСП Белый премиум", 0), 0u) << c->text;
                // The cut text must fit inside the cell less 4 across and 2 down.
                EXPECT_LE(m.measure(c->text, c->font).w, c->w - 4) << c->text;
                EXPECT_LE(m.measure(c->text, c->font).h, c->h - 2) << c->text;
                // Counts the cells where the doubled name had to be shortened.
                cut += c->text.size() < 2 * name.size();
            }
    EXPECT_GT(cut, 0);
}

// The rotation column speaks the words of the detail table in the report's
// language, and the Polish heading names sheets and rests.
TEST(SummaryReport, RotationInWordsAndThePlacedHeading) {
    // Rotations 1 and 2 on two details, beside the 0 of the rest, make all three words appear. The
    // Polish case checks only the heading.
    LayoutStore store = sample();
    store.slot(0).Details[0][0].Rotation = 1;
    store.slot(0).Details[1][0].Rotation = 2;
    const Options o = units();
    struct Case {
        int language;
        std::vector<std::string> words;
        std::string heading;
    } cases[] = {
        {LangRussian, {"Не вращать", "Вращать", "Совместное вращение"}, "Листы/Остат."},
        {LangEnglish, {"Do Not Rotate", "Rotate", "Joint Rotation"}, "List/Rest"},
        {LangPolish, {}, "P\u0142yty/Resztki"},
    };
    for (const Case& c : cases) {
        MessageTable table;
        table.setLanguage(c.language);
        FixedPitchMeasurer m;
        SummaryReportInput in;
        in.store = &store;
        in.options = &o;
        in.materialNames = {"Birch", "Oak", "Glass"};
        const Report r = BuildSheetsReport(in, table, m, PrintSettings{});
        const auto rows = framedRows(r);
        std::set<std::string> rotations;
        bool heading = false;
        for (const auto& row : rows) {
            // Detail rows have 8 cells with the size in the third, and the sixth holds the
            // rotation.
            if (row.size() == 8 && row[2].find(" x ") != std::string::npos) rotations.insert(row[5]);
            for (const std::string& cell : row) heading |= cell.find(c.heading) != std::string::npos;
        }
        for (const std::string& w : c.words) EXPECT_TRUE(rotations.count(w)) << w;
        // No rotation may show as its bare number in any language.
        EXPECT_FALSE(rotations.count("0") || rotations.count("1") || rotations.count("2")) << c.language;
        EXPECT_TRUE(heading) << c.heading;
    }
}

// With EdgeTape 0, neither the tape table nor any filled memo remains.
TEST(SummaryReport, EdgeTapeOffDropsSquaresAndTapeTable) {
    Options o = units();
    o.EdgeTape = 0;
    const Report r = build(sample(), o);
    const auto rows = framedRows(r);
    EXPECT_FALSE(hasRow(rows, {"PVC 2", "0.60"}));
    for (const Page& p : r.pages)
        for (const Object& obj : p.objects)
            if (const auto* m = std::get_if<Memo>(&obj); m) {
                EXPECT_FALSE(m->fill.has_value());
            }
}

// A nonzero Gap adds a detail column with '+' where SetZ is set and a blank otherwise, plus a note
// of the indent in UnitName on page 0.
TEST(SummaryReport, GapAddsItsColumnAndUnitsNote) {
    Options o = units();
    o.Gap = 2.5f;
    LayoutStore store = sample();
    store.slot(0).Details[2][0].SetZ = 1;
    const Report r = build(store, o);
    const auto rows = framedRows(r);
    EXPECT_TRUE(hasRow(rows, {"Glass", "6", "500 x 500", "1", "0", "Do Not Rotate", "", "+", ""}));
    EXPECT_TRUE(hasRow(rows, {"Birch", "2", "200 x 200", "3", "2", "Do Not Rotate", "", " ", ""}));
    bool noted = false;
    for (const std::string& t : testing::memoTexts(r.pages[0]))
        noted |= t.find("Value of Indent: 2.5 mm") != std::string::npos;
    EXPECT_TRUE(noted);
}

TEST(SummaryReport, LongTablesBreakWithoutRepeatedHeaderAndRowNumbersPast1000Stay) {
    LayoutStore store;
    auto& s = store.slot(0);
    s.Computed = {1};
    s.Sheets = {{sheet(1, 1000, 1000, false, 0, 0)}};
    s.Details.resize(1);
    // Numbers 1, 11, up to 1491 give 150 details, plus one at the largest uint16_t value, enough
    // for more than two pages.
    for (int nc = 1; nc <= 1500; nc += 10) s.Details[0].push_back(detail(std::uint16_t(nc), 0, 100, 100, false));
    s.Details[0].push_back(detail(65535, 0, 100, 100, false));
    const Report r = build(store, units());
    ASSERT_GT(r.pages.size(), 2u);
    const auto rows = framedRows(r);
    EXPECT_TRUE(hasRow(rows, {"Birch", "1491", "100 x 100", "1", "0", "Do Not Rotate", "", ""}));
    EXPECT_TRUE(hasRow(rows, {"Birch", "65535", "100 x 100", "1", "0", "Do Not Rotate", "", ""}));
    // Only the first page carries the detail table's header.
    int headers = 0;
    // The detail header row is told apart by its first and fourth cells.
    for (const auto& row : rows) headers += row.size() == 8 && row[0] == "Name of Material" && row[3] == "Quantity";
    EXPECT_EQ(headers, 1);
    // Every row lies within the page.
    for (const Page& p : r.pages)
        for (const Object& o : p.objects)
            if (const auto* m = std::get_if<Memo>(&o); m) {
                // Tops count from the usable area, so the bottom of each memo must stay within the
                // page height less both margins.
                EXPECT_LE(m->y + m->h, p.height - p.margins.top - p.margins.bottom);
            }
}

// A default LayoutStore has nothing computed, yet the report still has one page.
TEST(SummaryReport, EmptySlotGivesTitleUnitsAndHeaders) {
    LayoutStore store;
    const Report r = build(store, units());
    ASSERT_EQ(r.pages.size(), 1u);
    const auto rows = framedRows(r);
    // Material header, sheet header (two levels), detail header.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0], "Name of Material");
    EXPECT_EQ(rows[2][0], "Left Trim");
}

}  // namespace
}  // namespace kalvex::report
