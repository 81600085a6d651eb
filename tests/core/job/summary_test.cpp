/*
 * Checks ComputeSummary, which turns a job's sheet rows (rxM) and detail rows (rxD), a material
 * catalogue and options into per-material areas: raw float totals in ss, display strings in items,
 * a show flag and a status message. The fixture helpers sheet() and detail() build the rows, and
 * LanguageScope picks the message language for one test. The tests also show that ComputeSummary
 * sorts and renumbers both tables in place. They show too that a failed input check leaves no
 * items at all.
 */
#include "core/job/summary.h"

#include <gtest/gtest.h>

#include "core/job/job_fixture.h"

namespace kalvex {
namespace {

using test::detail;
using test::LanguageScope;
using test::sampleCatalogue;
using test::sheet;
using test::tableOptions;

TEST(Summary, SheetAreaUsesTrimsAndScale) {
    JobTables tables;
    SheetRow s = sheet("Board white", 0, 3000, 2000, 2);
    // Trims of 10 on every side shrink 3000 x 2000 to 2980 x 1980, and the sheet count of 2
    // doubles it: 2 x 2980 x 1980 = 11800800.
    s.TL = s.TT = s.TR = s.TB = 10;
    tables.rxM.rows = {s};
    tables.rxD.rows = {detail("Board white", 0, 1000, 500, 3)};
    SummaryResult r = ComputeSummary(tables, sampleCatalogue(), tableOptions());
    ASSERT_TRUE(r.show);
    // ss has three entries although only material 0 is used; the sample catalogue's materials take
    // positions 0, 1 and 2 in these tests.
    ASSERT_EQ(r.ss.size(), 3u);
    EXPECT_EQ(r.ss[0].sheetArea, 11800800.0f);  // 2 x 2980 x 1980
    // Detail area is 1000 x 500 x 3; trims do not touch it.
    EXPECT_EQ(r.ss[0].detailArea, 1500000.0f);
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].name, "Board white");
    EXPECT_EQ(r.items[0].sheetArea, "11.801");  // 11.8008 at three decimals
    // With the default scale the shown value is the area over 1000000 with trailing zeros dropped,
    // so 1500000 shows as 1.5.
    EXPECT_EQ(r.items[0].detailArea, "1.5");
    EXPECT_TRUE(r.status.empty());
}

TEST(Summary, RoundingStepsAndScales) {
    struct Case {
        double x, tl, tr;
        int scale;
        std::string shown;
    };
    // Each case is one sheet of width x less trims tl and tr and height 10, shown as area / scale
    // at three decimals: 1000 - 0.5 - 0.2 = 999.3, so 9993 / 1000 = 9.993; 1234.5678 x 10 /
    // 1000000 is about 0.0123, shown as 0.012.
    const Case cases[] = {
        // w = 100.0004 - 0 - 0 -> 100 at three decimals; area 100 x 10.
        {100.0004, 0, 0, 1, "1000"},
        {100.0006, 0, 0, 1, "1000.01"},
        {1000, 0.5, 0.2, 1000, "9.993"},
        // 9.9925 is not exact in binary and rounds down.
        {1000, 0.5, 0.25, 1000, "9.992"},
        {1234.5678, 0, 0, 1000000, "0.012"},
        {100, 0, 0, 0, "1000"},  // a scale below 1 is taken as 1
    };
    for (const Case& c : cases) {
        JobTables tables;
        SheetRow s = sheet("Board beech", 1, c.x, 10, 1);
        s.TL = c.tl;
        s.TR = c.tr;
        tables.rxM.rows = {s};
        tables.rxD.rows = {detail("Board beech", 1, 1, 1, 1)};
        Options o = tableOptions();
        o.SheetAreaScale = c.scale;
        SummaryResult r = ComputeSummary(tables, sampleCatalogue(), o);
        ASSERT_EQ(r.items.size(), 1u);
        EXPECT_EQ(r.items[0].sheetArea, c.shown) << c.x;
        // Ind carries the material's catalogue position, 1 for the beech board.
        EXPECT_EQ(r.items[0].Ind, 1);
    }
}

TEST(Summary, WarningListingAndOrder) {
    LanguageScope ru(LangRussian);
    JobTables tables;
    // The sheets arrive with glass (material 2) before white (material 0), so the checks below can
    // see the sort.
    tables.rxM.rows = {sheet("Стекло", 2, 100, 100), sheet("Board white", 0, 1000, 1000)};
    tables.rxD.rows = {detail("Board beech", 1, 10, 10), detail("Стекло", 2, 10, 10),
                       detail("Board white", 0, 10, 10, 2)};
    SummaryResult r = ComputeSummary(tables, sampleCatalogue(), tableOptions());
    ASSERT_TRUE(r.show);
    // Beech has details but no sheets.
    ASSERT_EQ(r.items.size(), 3u);
    EXPECT_EQ(r.items[1].name, "Board beech");
    EXPECT_EQ(r.items[1].sheetArea, "0");
    // The warning comes from beech: it has 100 of detail area against a sheet area of 0.
    EXPECT_EQ(r.status.text, "Внимание! Может не хватить исходного материала");
    EXPECT_EQ(r.status.icon, IconError);
    EXPECT_EQ(r.status.seconds, 20);
    // Both tables stay ordered by material position, renumbered.
    EXPECT_EQ(tables.rxM.rows[0].Ind, 0);
    EXPECT_EQ(tables.rxM.rows[1].Ind, 2);
    EXPECT_EQ(tables.rxM.rows[1].NC, 2);
    EXPECT_EQ(tables.rxD.rows[0].Ind, 0);
    EXPECT_EQ(tables.rxD.rows[2].Ind, 2);
    EXPECT_EQ(tables.rxD.rows[2].NC, 3);

    // Equal areas warn too; a material with nothing is not listed.
    JobTables equal;
    // A 10 x 10 sheet against a 10 x 10 detail: the sheet area is not greater, so the warning
    // still shows; beech and glass have no rows and get no item.
    equal.rxM.rows = {sheet("Board white", 0, 10, 10)};
    equal.rxD.rows = {detail("Board white", 0, 10, 10)};
    r = ComputeSummary(equal, sampleCatalogue(), tableOptions());
    EXPECT_EQ(r.items.size(), 1u);
    EXPECT_FALSE(r.status.empty());
}

TEST(Summary, FailedCheckShowsNothing) {
    LanguageScope ru(LangRussian);
    JobTables tables;
    // With details but no sheet rows the check fails first on the missing material, and nothing is
    // shown.
    tables.rxD.rows = {detail("Board white", 0, 10, 10)};
    SummaryResult r = ComputeSummary(tables, sampleCatalogue(), tableOptions());
    EXPECT_FALSE(r.show);
    EXPECT_EQ(r.status.text, "Не задан материал");
    EXPECT_TRUE(r.items.empty());

    tables.rxM.rows = {sheet("Board white", 0, 10, 10)};
    // A detail without a count fails the size and quantity check, even once sheets are present.
    tables.rxD.rows.push_back(detail("Board white", 0, 10, std::nullopt));
    r = ComputeSummary(tables, sampleCatalogue(), tableOptions());
    EXPECT_FALSE(r.show);
    EXPECT_EQ(r.status.text, "Ошибка в задании размеров и количестве деталей");
}

}  // namespace
}  // namespace kalvex
