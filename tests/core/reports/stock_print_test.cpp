// The stock print: its header, numbering over pages and the page breaks.
#include <gtest/gtest.h>

#include "core/reports/stock_print.h"
#include "report_rows.h"

namespace kalvex::report {
namespace {

using testing::framedRows;

// X falls by one from 2800, quantities cycle 0 to 3 and only the first row has a note, so each
// row's cells can be predicted.
std::vector<StockItem> stock(int n) {
    std::vector<StockItem> rows;
    for (int i = 0; i < n; ++i) {
        StockItem r;
        r.Num = 3;
        r.X = 2800 - i;
        r.Y = 2070;
        r.Q = i % 4;
        r.N = i == 0 ? "whole sheet" : "";
        rows.push_back(r);
    }
    return rows;
}

MessageTable inLanguage(int language) {
    MessageTable table;
    table.setLanguage(language);
    return table;
}

// Builds a stock print of the given number of rows, in English unless another table is passed.
Report build(int rows, const MessageTable& table = inLanguage(LangEnglish)) {
    StockPrintInput in;
    in.rows = stock(rows);
    in.materialName = "MDF 19 mm";
    in.dateTime = "13.12.2026 02:00";
    return BuildStockPrint(in, table);
}

TEST(StockPrint, HeaderAndFirstRows) {
    const Report r = build(2);
    ASSERT_EQ(r.pages.size(), 1u);
    const auto rows = framedRows(r.pages[0]);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"No", "X", "Y", "Quantity", "Notes"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "2800", "2070", "0", "whole sheet"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"2", "2799", "2070", "1", ""}));
    const auto texts = testing::memoTexts(r.pages[0]);
    EXPECT_EQ(texts[0], "Material Storehouse \u2022\u2022\u2022 Kalvex 3 Net \u2022 version 1.50.1, November, 2008 \u2022 13.12.2026 02:00");
    EXPECT_EQ(texts[1], "Page No  1");  // the message ends in a blank, and a blank follows
    EXPECT_EQ(texts[2], "MDF 19 mm");
}

// 120 rows fill three pages. The first column must count from 1 to 120 without a gap, and only
// page 0 starts with the column names.
TEST(StockPrint, NumberingRunsOverPagesWithoutARepeatedTableHeader) {
    const Report r = build(120);
    ASSERT_EQ(r.pages.size(), 3u);
    int expected = 1;
    for (std::size_t p = 0; p < r.pages.size(); ++p) {
        const auto rows = framedRows(r.pages[p]);
        std::size_t k = 0;
        if (p == 0) {
            ASSERT_EQ(rows[0][0], "No");
            k = 1;
        }
        for (; k < rows.size(); ++k) EXPECT_EQ(rows[k][0], std::to_string(expected++));
        const auto texts = testing::memoTexts(r.pages[p]);
        EXPECT_EQ(texts[1], "Page No  " + std::to_string(p + 1));
        EXPECT_EQ(texts[2], "MDF 19 mm");
        // Rows stay above the foot of the page.
        for (const Object& o : r.pages[p].objects)
            if (const auto* m = std::get_if<Memo>(&o); m) {
                EXPECT_LE(m->y, r.pages[p].height - 25 - 30);
            }
    }
    // One past the last number, so every row was seen exactly once.
    EXPECT_EQ(expected, 121);
}

// Polish rows without a text show the English words, while row 144 carries the Polish page label.
TEST(StockPrint, PolishRowsWithoutTermsFallBackToEnglish) {
    MessageTable polish = inLanguage(LangPolish);
    polish.setPolish(144, "Str. ");
    const Report r = build(1, polish);
    EXPECT_EQ(r.title, "Material Storehouse");
    EXPECT_EQ(framedRows(r.pages[0])[0], (std::vector<std::string>{"No", "X", "Y", "Quantity", "Notes"}));
    EXPECT_EQ(testing::memoTexts(r.pages[0])[1], "Str.  1");
}

TEST(StockPrint, AListEndingAtAPageFootLeavesNoEmptyPage) {
    // The first page holds the table header and 49 rows (y 100 ... 1060).
    EXPECT_EQ(build(49).pages.size(), 1u);
    // One row more than the first page holds starts a second page, and an empty list still gives
    // one page.
    EXPECT_EQ(build(50).pages.size(), 2u);
    EXPECT_EQ(build(0).pages.size(), 1u);
}

}  // namespace
}  // namespace kalvex::report
