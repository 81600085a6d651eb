// Page set-up and header of the reports built in code, the page list parser
// and the HTML subset of memos.
#include <gtest/gtest.h>

#include "core/app/options.h"
#include "core/reports/page_range.h"
#include "core/reports/report_file.h"
#include "core/reports/report_page.h"

namespace kalvex::report {
namespace {

// Units per millimetre, kept short so the expected sizes below read as millimetres times u.
constexpr double u = kUnitsPerMm;

// Each case expects the usable height to lose both margins and the header strip T. When the top
// margin is at least 20 units, the header line sits at -20 inside the margin and T is 20.
// Otherwise it sits at 0 and T grows to 40. The expectations take the default bottom margin as 10
// mm.
TEST(PageGeometry, HeaderInTheMarginAndUsableSizePerStyle) {
    struct Case {
        const char* name;
        int style;
        Orientation orientation;
        int marginTop;  // hundredths of a millimetre
        // Expected page width and height, usable width W and height H, header top b and header
        // strip T, all in report units.
        double pageW, pageH, W, H, b, T;
    };
    const double m10 = 10 * u, m4 = 4 * u, m5 = 5 * u;
    const Case cases[] = {
        // 10 mm = 37.8 units >= 20: the header sits in the margin.
        {"style 1 portrait", 1, Orientation::Portrait, 1000, 210 * u, 297 * u, 210 * u - 2 * m10,
         297 * u - 2 * m10 - 20, -20, 20},
        {"style 2 landscape turns the page", 2, Orientation::Landscape, 1000, 297 * u, 210 * u, 297 * u - 2 * m10,
         210 * u - 2 * m10 - 20, -20, 20},
        // 4 mm = 15.1 units < 20: the header takes 20 from the usable height.
        {"small top margin", 1, Orientation::Portrait, 400, 210 * u, 297 * u, 210 * u - 2 * m10,
         297 * u - (m4 + m10) - 40, 0, 40},
        // Style 3: A4, 5 mm margins, no header strip.
        {"style 3", 3, Orientation::Landscape, 1000, 297 * u, 210 * u, 297 * u - 2 * m5, 210 * u - 2 * m5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o = defaultOptions("");
        o.MarginTop = c.marginTop;
        o.MarginLeft = 1000;
        o.MarginRight = 700;  // the usable width takes the left margin twice
        // Landscape swaps the page's width and height. Style 3 ignores the option margins and uses
        // 5 mm on every side with no strip.
        const PageGeometry g = ComputePageGeometry(o, c.style, c.orientation);
        EXPECT_NEAR(g.pageWidth, c.pageW, 1e-6);
        EXPECT_NEAR(g.pageHeight, c.pageH, 1e-6);
        EXPECT_NEAR(g.W, c.W, 1e-6);
        EXPECT_NEAR(g.H, c.H, 1e-6);
        EXPECT_DOUBLE_EQ(g.headerTop, c.b);
        EXPECT_DOUBLE_EQ(g.T, c.T);
        // None of these options is out of range, so the geometry must come back as computed rather
        // than replaced.
        EXPECT_FALSE(g.sanitized);
    }
}

// Each case breaks the options in one way, and the result must be flagged sanitized and fall back
// to an A4 width with a usable area of real size. In the last case, 90 mm taken twice from 210 mm
// leaves 30 mm, about 113 units, far below the 500 the check asks for.
TEST(PageGeometry, DamagedPageOptionsGiveAnA4PageWithMargins) {
    struct Case {
        const char* name;
        // Page width and height, left and top margin, in the hundredths of a millimetre the
        // options use.
        int pw, ph, ml, mt;
    };
    const Case cases[] = {{"zero page", 0, 0, 1000, 1000},
                          {"negative page", -21000, 29700, 1000, 1000},
                          {"negative margin", 21000, 29700, -500, 1000},
                          {"margins eat the page", 21000, 29700, 9000, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o = defaultOptions("");
        o.PageWidth = c.pw;
        o.PageHeight = c.ph;
        o.MarginLeft = c.ml;
        o.MarginTop = c.mt;
        const PageGeometry g = ComputePageGeometry(o, 1, Orientation::Portrait);
        EXPECT_TRUE(g.sanitized);
        EXPECT_GT(g.W, 500);
        EXPECT_GT(g.H, 800);
        EXPECT_NEAR(g.pageWidth, 210 * u, 0.01);
    }
}

// Two calls give two pages of three memos each: the centred header line, the bold right-aligned
// page number and the title from settings.header. Pages and memos draw names from the same count,
// so page 0 holds Memo1 to Memo3, and Page4 holds Memo5 to Memo7.
TEST(NewReportPage, HeaderObjectsNamesAndPageNumbers) {
    Options o = defaultOptions("");
    MessageTable table;
    table.setLanguage(LangRussian);
    FixedPitchMeasurer m;
    PrintSettings settings;
    settings.dateTime = "13.12.2026 10:00:00";
    // Cyrillic and Polish letters and a dash check that a UTF-8 title passes through unchanged.
    settings.header = "Кухня Ковальских — zażółć";
    ReportBuilder rb(o, table, m, settings, 1);
    rb.NewReportPage(KindCutReport);
    rb.NewReportPage(KindCutReport);
    const Report& r = rb.report();
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(r.pages[0].name, "Page0");
    ASSERT_EQ(r.pages[0].objects.size(), 3u);
    const auto& line = std::get<Memo>(r.pages[0].objects[0]);
    EXPECT_EQ(line.name, "Memo1");
    // The header line joins the report title, the program line and settings.dateTime with bullet
    // separators, in the chosen language.
    EXPECT_EQ(line.text, "Результаты раскроя \u2022\u2022\u2022 Kalvex 3 Net \u2022 Версия 1.50.1, ноябрь, 2008 \u2022 "
                         "13.12.2026 10:00:00");
    // -20 is the header top that the default margins give, so the line sits in the top margin.
    EXPECT_DOUBLE_EQ(line.y, -20);
    EXPECT_EQ(line.halign, HAlign::Center);
    const auto& number = std::get<Memo>(r.pages[1].objects[1]);
    // The page label ends in a blank and one more blank precedes the number, hence the two blanks.
    EXPECT_EQ(number.text, "Стр.  2");
    EXPECT_TRUE(number.font.bold);
    EXPECT_EQ(number.halign, HAlign::Right);
    const auto& title = std::get<Memo>(r.pages[1].objects[2]);
    EXPECT_EQ(title.text, settings.header);
    // The title opens the usable area at y 0.
    EXPECT_DOUBLE_EQ(title.y, 0);
    // One counter for pages and objects.
    EXPECT_EQ(r.pages[1].name, "Page4");
    EXPECT_EQ(title.name, "Memo7");
}

// With Polish chosen, a row that has a Polish text uses it, as row 144 gives the page label "Str.
// ". A row left without one, such as 143, falls back to its English text.
TEST(NewReportPage, PolishRowsWithoutTermsFallBackToEnglish) {
    Options o = defaultOptions("");
    MessageTable table;
    table.setLanguage(LangPolish);
    table.setPolish(144, "Str. ");
    FixedPitchMeasurer m;
    // Empty print settings are enough here, since only the page label and one row are checked.
    ReportBuilder rb(o, table, m, {}, 1);
    rb.NewReportPage(KindLabels);
    EXPECT_EQ(std::get<Memo>(rb.report().pages[0].objects[1]).text, "Str.  1");
    EXPECT_EQ(rb.text(143), "Layout");
}

// ParsePageList returns the page numbers sorted and without duplicates. An empty or blank text
// gives an empty list, and anything malformed gives no value at all.
TEST(PageList, ParsesNumbersAndRanges) {
    struct Case {
        const char* text;
        std::optional<std::vector<int>> pages;
    };
    using V = std::vector<int>;
    // Blanks around numbers and dashes are ignored. An empty item, a zero, a descending or open
    // range, a sign, a second dash, a decimal point, a number too large for an int or any
    // separator but the comma rejects the whole text.
    const Case cases[] = {
        {"1,3,5-12", V{1, 3, 5, 6, 7, 8, 9, 10, 11, 12}},
        {" 2 , 4 - 5 ", V{2, 4, 5}},
        {"3,1,3,2-3", V{1, 2, 3}},
        {"7", V{7}},
        {"", V{}},
        {"   ", V{}},
        {"1,,3", std::nullopt},
        {"1,", std::nullopt},
        {"a", std::nullopt},
        {"5-3", std::nullopt},
        {"0", std::nullopt},
        {"-4", std::nullopt},
        {"4-", std::nullopt},
        {"1-2-3", std::nullopt},
        {"1.5", std::nullopt},
        {"999999999999", std::nullopt},
        {"1;2", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParsePageList(c.text), c.pages);
    }
}

// PagesToPrint turns a text that fails to parse, and also an empty list, into every page from 1 to
// the count, and drops pages past the count. When every listed page lies past it, as 9 of 5 does,
// the result is empty rather than all pages.
TEST(PageList, PagesToPrintFallsBackToAllAndDropsPagesBeyondTheReport) {
    // The range 5-12 against 6 pages keeps only 5 and 6.
    EXPECT_EQ(PagesToPrint("1,3,5-12", 6), (std::vector<int>{1, 3, 5, 6}));
    EXPECT_EQ(PagesToPrint("x", 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(PagesToPrint("", 2), (std::vector<int>{1, 2}));
    EXPECT_EQ(PagesToPrint("3", 5), (std::vector<int>{3}));
    EXPECT_TRUE(PagesToPrint("9", 5).empty());
}

// Each change of underline or colour starts a new run, and entities decode inside a run. A named
// colour and a #RRGGBB value both resolve, and a font tag left open runs to the end of the text.
TEST(MemoHtml, RunsCarryUnderlineAndColour) {
    const auto runs = parseMemoHtml("<u>Детали</u> a &lt;b&gt; <font color=silver>note</font><font color=#FF0000>!");
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "Детали");
    EXPECT_TRUE(runs[0].underline);
    EXPECT_EQ(runs[1].text, " a <b> ");
    EXPECT_FALSE(runs[1].underline);
    EXPECT_EQ(runs[2].text, "note");
    EXPECT_EQ(runs[2].color, kSilver);
    EXPECT_EQ(runs[3].color, (Color{255, 0, 0}));
    Memo m;
    m.html = true;
    // A '<' followed by a blank is no tag and stays as text, while <b> and </b> vanish.
    m.text = "x <b>y</b> < z";
    EXPECT_EQ(plainText(m), "x y < z");
}

// A prepared report file may hold a text of the longest length made of
// nothing but '<': each one is text, and reading them must stay a single
// pass over the text (it took minutes when every '<' searched the rest).
TEST(MemoHtml, ALongRunOfLoneOpeningBracketsIsText) {
    Memo m;
    m.html = true;
    // Eight characters of tags and text, then enough '<' to reach kMaxReportString exactly.
    m.text = "<b>x</b>" + std::string(kMaxReportString - 8, '<');
    const std::string text = plainText(m);
    // Dropping the 7 characters of the two tags leaves 'x' and the kMaxReportString - 8 brackets.
    EXPECT_EQ(text.size(), kMaxReportString - 7);
    EXPECT_EQ(text.front(), 'x');
    // Past the first character, nothing but '<' may remain.
    EXPECT_EQ(text.find_first_not_of('<', 1), std::string::npos);
}

// escapeMemoHtml turns '&' into &amp; as well as the brackets into entities. A text that already
// holds &lt; therefore comes back as those four characters rather than as '<', and the parse
// yields one plain run equal to the input.
TEST(MemoHtml, AnEscapedTextReadsBackAsItself) {
    const std::string text = "a<b>c</b> & <u>d &lt; e";
    EXPECT_EQ(escapeMemoHtml(text), "a&lt;b&gt;c&lt;/b&gt; &amp; &lt;u&gt;d &amp;lt; e");
    const auto runs = parseMemoHtml(escapeMemoHtml(text));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, text);
    EXPECT_FALSE(runs[0].underline || runs[0].bold);
}

}  // namespace
}  // namespace kalvex::report

#include "core/reports/report_grid.h"

namespace kalvex::report {
namespace {

// Builds a memo with only its box and text set, to stand as a table cell for PageGrid.
Memo cellMemo(double x, double y, double w, double h, const std::string& text) {
    Memo m;
    m.x = x;
    m.y = y;
    m.w = w;
    m.h = h;
    m.text = text;
    return m;
}

TEST(PageGrid, TableCellsKeepTheirColumnsAndAWideHeadingSpans) {
    Page p;
    p.objects.emplace_back(cellMemo(5, 0, 500, 20, "Детали"));  // heading over the table
    p.objects.emplace_back(cellMemo(5, 25, 75, 40, "No"));
    p.objects.emplace_back(cellMemo(80, 25, 85, 40, "Material"));
    p.objects.emplace_back(cellMemo(165, 25, 100, 40, "Size"));
    p.objects.emplace_back(cellMemo(5, 65.5, 75, 20, "1"));
    p.objects.emplace_back(cellMemo(80, 66, 85, 20, "MDF"));
    p.objects.emplace_back(cellMemo(165, 64, 100, 20, "600 x 400"));
    p.objects.emplace_back(cellMemo(300, 90, 10, 10, "   "));  // empty: left out
    Line l;
    p.objects.emplace_back(l);
    const Grid g = PageGrid(p);
    ASSERT_EQ(g.rows.size(), 3u);
    EXPECT_EQ(g.columnWidths, (std::vector<double>{75, 85, 100, 240}));
    ASSERT_EQ(g.rows[0].cells.size(), 1u);
    EXPECT_EQ(g.rows[0].cells[0].span, 4);
    ASSERT_EQ(g.rows[2].cells.size(), 3u);
    EXPECT_EQ(g.rows[2].cells[1].column, 1);
    EXPECT_EQ(g.rows[2].cells[1].text, "MDF");
    EXPECT_EQ(g.rows[2].cells[2].text, "600 x 400");
    // The row of column names takes the height 40 of its cells.
    EXPECT_DOUBLE_EQ(g.rows[1].height, 40);
}

// Two boxes starting at the same point make one cell whose text joins both, in object order, with
// a blank. A page without objects gives no rows.
TEST(PageGrid, OverlappingBoxesDoNotShareAColumn) {
    Page p;
    p.objects.emplace_back(cellMemo(0, 0, 700, 20, "header"));
    p.objects.emplace_back(cellMemo(0, 0, 700, 50, "Page No 1"));
    const Grid g = PageGrid(p);
    ASSERT_EQ(g.rows.size(), 1u);
    ASSERT_EQ(g.rows[0].cells.size(), 1u);
    EXPECT_EQ(g.rows[0].cells[0].text, "header Page No 1");
    EXPECT_TRUE(PageGrid(Page{}).rows.empty());
}

// Where a box has room for more lines the text wraps at blanks first; only
// the last line may end in "…".
TEST(FitToWidth, WrapsBeforeItCuts) {
    FixedPitchMeasurer m;
    const Font f{"Arial", 10};
    // The width of one character; the cases count widths in characters, each one ch wide, Cyrillic
    // letters as well.
    const double ch = m.measure("x", f).w;
    struct Case {
        const char* what;
        std::string text;
        double width;
        // How many lines the box has room for.
        int lines;
        std::string expected;
    } cases[] = {
        {"fits on one", "No 3 720x560", 12 * ch, 2, "No 3 720x560"},
        {"at the blank", "No 3 720x560 Боковина", 14 * ch, 2, "No 3 720x560\nБоковина"},
        {"long word split", "Боковина_левая_длинная", 10 * ch, 2, "Боковина_л\nевая_длин\u2026"},
        {"three lines", "aa bb cc dd", 5 * ch, 3, "aa bb\ncc dd"},
        {"one line only", "aa bb cc dd", 5 * ch, 1, "aa b\u2026"},
    };
    // With width 10, the long word keeps its first 10 letters on line one, and the last line keeps
    // 9 plus the ellipsis to reach 10. With one line only, 'aa b' plus the ellipsis fills the 5
    // characters.
    for (const Case& c : cases) EXPECT_EQ(wrapToWidth(c.text, f, c.width, c.lines, m), c.expected) << c.what;
}

// What the spreadsheets take for a number: one number alone, with the
// report's decimal sign (either), or a share in percent.
TEST(CellNumber, OneNumberAloneIsANumber) {
    // CellNumber holds the value, the count of decimals as written and whether the text was a
    // percentage, in which case the value is the share: 67.6% gives 0.676 with 1 decimal.
    struct Case {
        const char* text;
        std::optional<CellNumber> expected;
    } cases[] = {
        {"5.796", CellNumber{5.796, 3, false}}, {" 12 ", CellNumber{12, 0, false}},
        {"3,210", CellNumber{3.21, 3, false}},  {"67.6%", CellNumber{0.676, 1, true}},
        {"-4.5", CellNumber{-4.5, 1, false}},   {"0", CellNumber{0, 0, false}},
        {"0.06", CellNumber{0.06, 2, false}},   {"0012", std::nullopt},
        {"720 x 560", std::nullopt},            {"5.796 (50.0%)", std::nullopt},
        {"R1", std::nullopt},                   {"1.", std::nullopt},
        {"", std::nullopt},                     {"2/0", std::nullopt},
        {"1 234", std::nullopt},                {"-", std::nullopt},
    };
    // Leading zeros, a trailing point, a blank as thousands separator, a lone minus, two numbers
    // or a number with other text all leave the cell as text.
    for (const Case& c : cases) EXPECT_EQ(CellNumberOf(c.text), c.expected) << c.text;
}

// Each report gets its own orientation, whatever was printed before it.
TEST(ReportOrientation, EachReportItsOwn) {
    using O = Orientation;
    struct Case {
        int kind, style;
        O chosen, expected;
    } cases[] = {
        {KindSheetsReport, 1, O::Portrait, O::Landscape}, {KindLabels, 1, O::Landscape, O::Portrait},
        {KindCutReport, 1, O::Portrait, O::Portrait},     {KindCutReport, 2, O::Landscape, O::Landscape},
        {KindCutReport, 3, O::Portrait, O::Landscape},    {KindCutReport, 1, O::Landscape, O::Landscape},
    };
    // Sheets reports always come out landscape and labels portrait. Cut reports follow the chosen
    // orientation, except style 3, which is landscape.
    for (const Case& c : cases)
        EXPECT_EQ(ReportOrientation(c.kind, c.style, c.chosen), c.expected) << c.kind << " " << c.style;
}

// A text too wide for its box keeps its beginning and ends in "…"; each
// line is fitted on its own and a text that fits comes back whole.
TEST(FitToWidth, KeepsTheBeginningAndEndsInAnEllipsis) {
    FixedPitchMeasurer m;
    const Font f{"Arial", 10};
    const double ch = m.measure("x", f).w;
    const std::string longName = "ДСП Белый премиум шагрень очень длинное название материала 16";
    // 61 characters, though more bytes in UTF-8, so the widths below count characters.
    ASSERT_EQ(characterCount(longName), 61u);
    struct Case {
        const char* what;
        std::string text;
        double width;
        std::string expected;
    } cases[] = {
        {"fits", "Birch 18", 8 * ch, "Birch 18"},
        {"empty", "", 3 * ch, ""},
        {"cyrillic cut", longName, 20 * ch, "ДСП Белый премиум ш\u2026"},
        {"blank before the ellipsis dropped", longName, 19 * ch, "ДСП Белый премиум\u2026"},
        {"one letter", "Боковина", 2 * ch, "Б\u2026"},
        {"no room", "Боковина", 0.5 * ch, "\u2026"},
        {"lines apart", "Oak\nBoковина_левая", 6 * ch, "Oak\nBoков\u2026"},
    };
    // At 20 characters the cut keeps 19 plus the ellipsis. At 19, the 18th character is the blank
    // after "премиум", and it is dropped, so the result is one shorter than the width. In the last
    // case 'Oak' fits and stays while the second line is cut on its own.
    for (const Case& c : cases) {
        const std::string out = fitToWidth(c.text, f, c.width, m);
        EXPECT_EQ(out, c.expected) << c.what;
        // A lone ellipsis may be wider than a box of half a character, so that case skips the
        // width check.
        if (out != "\u2026")
            for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
                // On the last line end becomes npos, so substr takes the rest and the loop then
                // stops.
                end = out.find('\n', start);
                EXPECT_LE(m.measure(out.substr(start, end - start), f).w, c.width) << c.what;
            }
    }
}

}  // namespace
}  // namespace kalvex::report
