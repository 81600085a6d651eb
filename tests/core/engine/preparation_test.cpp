// Job preparation: the table checks, the records made from the rows, and the
// layout store's slots.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/app/messages.h"
#include "core/engine/calculate.h"
#include "core/engine/preparation.h"

namespace kalvex {
namespace {

// Three catalogue materials with number, name and kerf; the kerfs reappear in the store's
// MaterialKerf in catalogue order.
Catalogue catalogue() {
    return Catalogue{{7, "Birch", 4.0}, {9, "Glass", 0.5}, {11, "Oak", 3.2}};
}

// The number follows the name, and any other name gets 11. So the "Steel" row carries Oak's number
// and still must fail.
SheetRow sheet(const std::string& material, std::optional<double> x, std::optional<double> y, int q = 1) {
    SheetRow r;
    r.Name = material;
    r.Num = material == "Birch" ? 7 : material == "Glass" ? 9 : 11;
    r.X = x;
    r.Y = y;
    r.Q = q;
    return r;
}

DetailRow detail(const std::string& material, std::optional<double> x, std::optional<double> y, int q = 1,
                 int rotation = 0) {
    DetailRow r;
    r.Name = material;
    r.Num = material == "Birch" ? 7 : material == "Glass" ? 9 : 11;
    r.X = x;
    r.Y = y;
    r.Q = q;
    r.Rotation = rotation;
    return r;
}

// No gap, so detail sizes stay as given; DetailRecords sets a gap to see them grow.
Options options() {
    Options o;
    o.Gap = 0;
    o.CalcLevel = 0;
    return o;
}

// The tables are kept with the result because preparation edits them: it deletes rows, renumbers
// NC, sets the current row and rewrites Q1.
struct Prepared {
    PreparedJob job;
    LayoutStore store;
    JobTables tables;
};

// The seed feeds the random joint-rotation bit; other results must not depend on it.
Prepared prepare(JobTables tables, Options opts = options(), std::uint32_t seed = 1) {
    Prepared p;
    p.tables = std::move(tables);
    LcgRandom random(seed);
    p.job = PrepareJob(p.tables, catalogue(), opts, p.store, random);
    return p;
}

// Each case names the message row it expects, or 0 for a pass, and how many rows of each table
// remain. Blank or all-zero rows are deleted. A row with one blank, negative or NaN size, an
// unknown material or a negative quantity stays and fails the table. A zero quantity passes unless
// it leaves no material with both sheets and details.
TEST(TableChecks, OutcomesAndDeletions) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<SheetRow> sheets;
        std::vector<DetailRow> details;
        int messageRow;  // 0: passes
        PreparationFailure failure;
        std::size_t sheetsLeft, detailsLeft;
    };
    // In the 500 x 0 case the blank and the zero rows before it are deleted, and checking stops at
    // it, so it and the blank row after it remain: two rows.
    const std::vector<Case> cases = {
        {"empty sheet table", {}, {detail("Birch", 100, 100)}, 94, PreparationFailure::SheetTable, 0, 1},
        {"empty detail table", {sheet("Birch", 1000, 1000)}, {}, 95, PreparationFailure::DetailTable, 1, 0},
        {"blank and zero sheet rows deleted",
         {sheet("Birch", std::nullopt, std::nullopt), sheet("Birch", 0, 0), sheet("Birch", 1000, 800)},
         {detail("Birch", 100, 100)}, 0, PreparationFailure::None, 1, 1},
        {"sheet row with one blank size", {sheet("Birch", 1000, std::nullopt)}, {detail("Birch", 100, 100)}, 263,
         PreparationFailure::SheetTable, 1, 1},
        {"negative sheet length", {sheet("Birch", -5, 100)}, {detail("Birch", 100, 100)}, 263,
         PreparationFailure::SheetTable, 1, 1},
        {"NaN sheet length", {sheet("Birch", nan, 100)}, {detail("Birch", 100, 100)}, 263,
         PreparationFailure::SheetTable, 1, 1},
        {"sheet material not in the catalogue", {sheet("Steel", 1000, 1000)}, {detail("Birch", 100, 100)}, 263,
         PreparationFailure::SheetTable, 1, 1},
        {"negative sheet quantity", {sheet("Birch", 1000, 1000, -1)}, {detail("Birch", 100, 100)}, 263,
         PreparationFailure::SheetTable, 1, 1},
        {"detail 500 x 0 fails after earlier deletions",
         {sheet("Birch", 1000, 1000)},
         {detail("Birch", std::nullopt, std::nullopt), detail("Birch", 0, 0), detail("Birch", 500, 0),
          detail("Birch", std::nullopt, std::nullopt)},
         96, PreparationFailure::DetailTable, 1, 2},
        {"zero quantity passes", {sheet("Birch", 1000, 1000)}, {detail("Birch", 100, 100, 0), detail("Birch", 50, 50)},
         0, PreparationFailure::None, 1, 2},
        {"materials do not meet", {sheet("Birch", 1000, 1000)}, {detail("Oak", 100, 100)}, 81,
         PreparationFailure::Materials, 1, 1},
        {"only zero quantities", {sheet("Birch", 1000, 1000)}, {detail("Birch", 100, 100, 0)}, 81,
         PreparationFailure::Materials, 1, 1},
    };
    for (const Case& c : cases) {
        JobTables t;
        for (const auto& r : c.sheets) t.rxM.append(r);
        for (const auto& r : c.details) t.rxD.append(r);
        Prepared p = prepare(t);
        EXPECT_EQ(p.job.ok, c.messageRow == 0) << c.name;
        EXPECT_EQ(p.job.failure, c.failure) << c.name;
        if (c.messageRow != 0) {
            // A failure shows its table text with the error icon and the value 20.
            EXPECT_EQ(p.job.status, (StatusMessage{Text(c.messageRow), IconError, 20})) << c.name;
        } else {
            // A pass shows the "calculation is running" text with no icon.
            EXPECT_EQ(p.job.status, (StatusMessage{Text(82), IconNone, 0})) << c.name;
        }
        EXPECT_EQ(p.tables.rxM.size(), c.sheetsLeft) << c.name;
        EXPECT_EQ(p.tables.rxD.size(), c.detailsLeft) << c.name;
    }
}

// The texts depend on the language, so it is set first.
TEST(TableChecks, MessagesAreTheTableTexts) {
    // The English texts of the rows the checks use.
    messages().setLanguage(LangEnglish);
    EXPECT_EQ(Text(94), "No material is Assigned");
    EXPECT_EQ(Text(263), "Error in Dimensioning and Quantity of Materials");
    EXPECT_EQ(Text(95), "No Parts are Assigned");
    EXPECT_EQ(Text(96), "Error in Dimensioning and Quantity of Parts");
    EXPECT_EQ(Text(81), "Materials in Tables of Sheets and Parts do not Correspond");
    EXPECT_EQ(Text(82), "Please, wait. Calculation is Running");
    // An empty time shows as 0:00.
    EXPECT_EQ(CompletionMessage(true, "1:11:12"),
              (StatusMessage{"Calculation Interrupted. Time of Calculation - 1:11:12", IconInfo, 20}));
    EXPECT_EQ(CompletionMessage(false, ""),
              (StatusMessage{"Calculation Completed. Time of Calculation - 0:00", IconInfo, 20}));
    // Details left over turn the message into a warning that counts them.
    EXPECT_EQ(CompletionMessage(false, "0:07", 3),
              (StatusMessage{"Calculation Completed. Time of Calculation - 0:07. Parts left unplaced: 3", IconWarning, 20}));
    EXPECT_EQ(CompletionMessage(true, "0:07", 1),
              (StatusMessage{"Calculation Interrupted. Time of Calculation - 0:07. Parts left unplaced: 1", IconWarning, 20}));
}

// Two copies of the first row make four sheet records, which is the progress maximum. SheetId
// follows row order across materials: the Birch row copies get 0 and 1, Oak 2, the last Birch row
// 3. NC is the row number, so the preset 9 becomes 1.
TEST(Preparation, SheetRecords) {
    JobTables t;
    SheetRow a = sheet("Birch", 2800, 2070, 2);
    a.TL = 10;
    a.TT = 12;
    a.TR = 14;
    a.TB = 16;
    a.PRT = 3;
    a.Note = "n";
    a.Pr = "R";
    t.rxM.append(a);
    t.rxM.append(sheet("Oak", 1000, 500, 1));
    t.rxM.append(sheet("Birch", 1500, 600, 1));
    t.rxM.rows[0].NC = 9;  // renumbered by the preparation
    t.rxD.append(detail("Birch", 100, 100));
    Prepared p = prepare(t);
    ASSERT_TRUE(p.job.ok);
    const auto& birch = p.store.slot(0).Sheets[0];
    const auto& oak = p.store.slot(0).Sheets[2];
    ASSERT_EQ(birch.size(), 3u);
    ASSERT_EQ(oak.size(), 1u);
    EXPECT_EQ(p.job.progressMaximum, 4);
    // Row order across materials gives SheetId; NC is the row number.
    EXPECT_EQ(birch[0].SheetId, 0);
    EXPECT_EQ(birch[1].SheetId, 1);
    EXPECT_EQ(oak[0].SheetId, 2);
    EXPECT_EQ(birch[2].SheetId, 3);
    EXPECT_EQ(birch[0].NC, 1);
    EXPECT_EQ(birch[1].NC, 1);
    EXPECT_EQ(oak[0].NC, 2);
    EXPECT_EQ(birch[2].NC, 3);
    const List& s = birch[0];
    // Usable sizes subtract the trims: 2800 - 10 - 14 = 2776 and 2070 - 12 - 16 = 2042.
    EXPECT_EQ(s.UX, 2800 - 10 - 14);
    EXPECT_EQ(s.UY, 2070 - 12 - 16);
    EXPECT_EQ(s.Area, 2800.0f * 2070.0f);
    EXPECT_EQ(s.WasteArea, s.Area);
    EXPECT_EQ(s.Pr, 'R');
    EXPECT_EQ(s.PRT, 3);
    EXPECT_EQ(s.Num, 7);
    EXPECT_EQ(s.MatIndex, 0);
    // Before any search a sheet is no repeat, has no copies, is unused and holds no cuts.
    EXPECT_EQ(s.RepeatOf, -1);
    EXPECT_EQ(s.Copies, 0);
    EXPECT_EQ(s.Used, 0);
    EXPECT_TRUE(s.Cuts.empty());
    // Sheet counts are kept per catalogue material, Birch, Glass and Oak; only Birch has details,
    // so only it is computed.
    EXPECT_EQ(p.store.SheetCount, (std::vector<std::int32_t>{3, 0, 1}));
    EXPECT_EQ(p.store.slot(0).Computed, (std::vector<std::uint8_t>{1, 0, 0}));
    EXPECT_EQ(p.store.MaterialKerf, (std::vector<float>{4.0f, 0.5f, 3.2f}));
    EXPECT_EQ(p.tables.rxM.rows[0].NC, 1);
}

// Each refusal must start its reason with the given text and leave the current row on the faulty
// one, zero-based. 2147483647 + 5 = 2147483652 sheets does not fit in 32 bits. Only the unexpected
// failures leave the status message empty.
TEST(Preparation, RefusalsNameTheirReason) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const int most = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* name;
        std::vector<SheetRow> sheets;
        std::vector<DetailRow> details;
        PreparationFailure failure;
        std::string reason;  // the start of it
        int currentSheet, currentDetail;
    };
    // A Birch sheet whose left trim is the given value.
    auto trimmed = [&](double tl) {
        SheetRow s = sheet("Birch", 1000, 1000);
        s.TL = tl;
        return s;
    };
    const Case cases[] = {
        {"quantities past 32 bits", {sheet("Birch", 1000, 1000, most), sheet("Birch", 1000, 1000, 5)},
         {detail("Birch", 100, 100)}, PreparationFailure::Unexpected, "the job asks for 2147483652 sheets and 1 details", 0, 0},
        {"more pieces than a layout holds", {sheet("Birch", 1000, 1000)}, {detail("Birch", 10, 10, 2000000000)},
         PreparationFailure::Unexpected, "the job asks for 1 sheets and 2000000000 details", 0, 0},
        {"sheet trim not a number", {sheet("Birch", 1000, 1000), trimmed(nan)}, {detail("Birch", 100, 100)},
         PreparationFailure::SheetTable, "sheet row 2: TL is nan", 1, -1},
        {"sheet beyond 1e7", {sheet("Birch", 2e7, 2e7)}, {detail("Birch", 100, 100)}, PreparationFailure::SheetTable,
         "sheet row 1: X is 2e+07", 0, -1},
        {"detail of infinite length", {sheet("Birch", 1000, 1000)}, {detail("Birch", 100, 100), detail("Birch", inf, 5)},
         PreparationFailure::DetailTable, "detail row 2: X is inf", 0, 1},
        {"no material with both", {sheet("Birch", 1000, 1000)}, {detail("Oak", 100, 100)}, PreparationFailure::Materials,
         Text(81), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobTables t;
        for (const SheetRow& s : c.sheets) t.rxM.append(s);
        for (const DetailRow& d : c.details) t.rxD.append(d);
        Prepared p = prepare(t);
        EXPECT_FALSE(p.job.ok);
        EXPECT_EQ(p.job.failure, c.failure);
        // rfind at position 0 tests that the reason starts with the expected text.
        EXPECT_EQ(p.job.reason.rfind(c.reason, 0), 0u) << p.job.reason;
        EXPECT_EQ(p.tables.rxM.current, c.currentSheet);
        // Where the detail table is never reached, its current row is not checked.
        if (c.currentDetail >= 0) {
            EXPECT_EQ(p.tables.rxD.current, c.currentDetail);
        }
        // The window's message stays the table's text; the silent case stays silent.
        EXPECT_EQ(p.job.status.empty(), c.failure == PreparationFailure::Unexpected);
    }
}

// A row whose material left the catalogue (deleted on another workstation)
// keeps its name and number, marked by Ind -1: the calculation refuses it,
// naming the material and the rows, and never lays it out on another
// material of the same name.
TEST(Preparation, RowsOfAMaterialGoneFromTheCatalogueAreRefusedByName) {
    messages().setLanguage(LangEnglish);
    // Marks a row as gone from the catalogue with the given number and name.
    auto gone = [](auto row, std::int32_t num, const std::string& name) {
        row.Num = num;
        row.Name = name;
        row.Ind = -1;
        return row;
    };
    const SheetRow birch = sheet("Birch", 1000, 1000);
    const DetailRow part = detail("Birch", 100, 100);
    SheetRow notSized = gone(sheet("Birch", std::nullopt, std::nullopt), 40, "HDF 3 mm");
    // Ind -1 with a number still in the catalogue must pass, so the number decides, not the mark.
    SheetRow markedButKnown = birch;  // Ind not yet recomputed, the number is in the catalogue
    markedButKnown.Ind = -1;
    struct Case {
        const char* name;
        std::vector<SheetRow> sheets;
        std::vector<DetailRow> details;
        PreparationFailure failure;
        std::string text;  // the status text, or the start of it
    };
    // Gone rows are listed by one-based row number and grouped by material in the order they first
    // appear. A gone row named Birch under number 70 is refused, not matched by name. A sizing
    // fault in another row shows its own text instead, and a gone row without sizes is deleted
    // like any blank row.
    const Case cases[] = {
        {"a gone sheet row", {birch, gone(birch, 40, "HDF 3 mm")}, {part}, PreparationFailure::SheetTable,
         Text(375) + "\"HDF 3 mm\" (sheet rows 2)"},
        {"gone detail rows of two materials", {birch},
         {gone(part, 40, "HDF 3 mm"), part, gone(part, 41, "Pine"), gone(part, 40, "HDF 3 mm")},
         PreparationFailure::DetailTable, Text(375) + "\"HDF 3 mm\" (detail rows 1, 4); \"Pine\" (detail rows 3)"},
        {"a name that came back under another number", {gone(birch, 70, "Birch")}, {part},
         PreparationFailure::SheetTable, Text(375) + "\"Birch\" (sheet rows 1)"},
        {"another fault keeps its own message", {gone(birch, 40, "HDF 3 mm"), sheet("Birch", 500, 0)}, {part},
         PreparationFailure::SheetTable, Text(263)},
        {"a gone row without sizes is deleted as any", {notSized, birch}, {part}, PreparationFailure::None, ""},
        {"a row marked before its number came back", {markedButKnown}, {part}, PreparationFailure::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobTables t;
        for (const SheetRow& s : c.sheets) t.rxM.append(s);
        for (const DetailRow& d : c.details) t.rxD.append(d);
        Prepared p = prepare(t);
        EXPECT_EQ(p.job.failure, c.failure);
        EXPECT_EQ(p.job.ok, c.failure == PreparationFailure::None);
        if (c.failure != PreparationFailure::None) {
            // A refusal shows the exact text with the error icon.
            EXPECT_EQ(p.job.status.text, c.text);
            EXPECT_EQ(p.job.status.icon, IconError);
        }
    }
}

// A kerf the catalogue editor would refuse, stored by another program, stops
// the calculation of that material with its name; a material that is not
// calculated may keep it.
TEST(Preparation, KerfOutOfRangeInTheCatalogueIsRefusedNamingTheMaterial) {
    // Kerfs of 25, -1 and NaN must refuse Birch with its name. The same catalogue must still allow
    // an Oak-only job, since Birch is not computed there.
    messages().setLanguage(LangEnglish);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double kw : {25.0, -1.0, nan}) {
        SCOPED_TRACE(kw);
        Catalogue withBadKerf = catalogue();
        withBadKerf[0].KW = kw;  // Birch
        JobTables t;
        t.rxM.append(sheet("Birch", 1000, 1000));
        t.rxD.append(detail("Birch", 100, 100));
        LayoutStore store;
        LcgRandom random(1);
        const PreparedJob refused = PrepareJob(t, withBadKerf, options(), store, random);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.failure, PreparationFailure::Materials);
        EXPECT_EQ(refused.status.icon, IconError);
        EXPECT_EQ(refused.status.text, "Input Data Error: Kerf Width 0 - 20: Birch");

        JobTables other;
        other.rxM.append(sheet("Oak", 1000, 1000));
        other.rxD.append(detail("Oak", 100, 100));
        EXPECT_TRUE(PrepareJob(other, withBadKerf, options(), store, random).ok);
    }
}

// Three rows of two copies give six records: SheetId 0 to 5, and NC 1, 1, 2, 2, 3, 3.
TEST(Preparation, ThreeRowsOfTwoSheets) {
    JobTables t;
    for (int i = 0; i < 3; ++i) t.rxM.append(sheet("Birch", 1000 + i, 1000, 2));
    t.rxD.append(detail("Birch", 100, 100));
    Prepared p = prepare(t);
    ASSERT_TRUE(p.job.ok);
    const auto& sheets = p.store.slot(0).Sheets[0];
    ASSERT_EQ(sheets.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(sheets[i].SheetId, i);
        EXPECT_EQ(sheets[i].NC, i / 2 + 1);
    }
}

// A gap of 3 widens each side by twice the gap, 1000 + 6 = 1006 and 500 + 6 = 506, while Area
// keeps the net 1000 * 500. Ids follow row order across materials: the Birch copies 0 and 1, Oak
// 2, then the last Birch row 3. A new detail is unplaced, with position, sheet and Aux3 at -1. Q1
// is overwritten with the row's quantity, and DetailKinds counts the three rows.
TEST(Preparation, DetailRecords) {
    JobTables t;
    t.rxM.append(sheet("Birch", 2000, 1000));
    DetailRow gap = detail("Birch", 1000, 500, 2, 1);
    gap.SetZ = true;
    gap.PD = "A";
    gap.Fold = 5;
    gap.Zakaz = "Z1";
    gap.EL = true;
    gap.NameEL = "tape";
    gap.Q1 = 99;
    t.rxD.append(gap);
    t.rxD.append(detail("Oak", 300, 200));
    t.rxD.append(detail("Birch", 400, 300, 1, 0));
    Options o = options();
    o.Gap = 3;
    Prepared p = prepare(t, o);
    ASSERT_TRUE(p.job.ok);
    const auto& birch = p.store.slot(0).Details[0];
    ASSERT_EQ(birch.size(), 3u);
    const Detail& d = birch[0];
    EXPECT_EQ(d.X, 1006);
    EXPECT_EQ(d.Y, 506);
    EXPECT_EQ(d.Area, 500000);
    EXPECT_EQ(d.Id, 0);
    EXPECT_EQ(birch[1].Id, 1);
    EXPECT_EQ(p.store.slot(0).Details[2][0].Id, 2);
    EXPECT_EQ(birch[2].Id, 3);
    EXPECT_EQ(birch[2].NC, 3);
    EXPECT_EQ(d.PD, 'A');
    EXPECT_EQ(d.Fold, 5);
    EXPECT_EQ(d.Zakaz, "Z1");
    EXPECT_EQ(d.EL, 1);
    EXPECT_EQ(d.NameEL, "tape");
    EXPECT_EQ(d.Rotation, 1);
    EXPECT_EQ(d.Rotated, 0);
    EXPECT_EQ(d.Placed, 0);
    EXPECT_EQ(d.PosX, -1);
    EXPECT_EQ(d.PosY, -1);
    EXPECT_EQ(d.SheetIndex, -1);
    EXPECT_EQ(d.Aux3, -1);
    EXPECT_EQ(p.tables.rxD.rows[0].Q1, 2);
    EXPECT_EQ(p.job.settings.DetailKinds, 3);
    // Oak has details but no sheets: not calculated, and the gauge of
    // placed details does not wait for its detail.
    EXPECT_EQ(p.store.slot(0).Computed, (std::vector<std::uint8_t>{1, 0, 0}));
    // Three Birch instances; Oak's detail is left out of the maximum.
    EXPECT_EQ(p.job.detailMaximum, 3);
}

TEST(Preparation, JointRotationStartsAlike) {
    // Whatever the seed, every joint-rotation detail starts with one value.
    std::set<int> seen;
    // Sixteen seeds: within each one, all rule-2 details share one Rotated value and the others
    // start unrotated. Over all seeds both values must appear.
    for (std::uint32_t seed = 0; seed < 16; ++seed) {
        JobTables t;
        t.rxM.append(sheet("Birch", 2000, 1000));
        t.rxD.append(detail("Birch", 100, 50, 3, 2));
        t.rxD.append(detail("Birch", 70, 50, 2, 1));
        t.rxD.append(detail("Birch", 60, 50, 2, 2));
        Prepared p = prepare(t, options(), seed);
        ASSERT_TRUE(p.job.ok);
        int rotatedJoint = -1;
        for (const Detail& d : p.store.slot(0).Details[0]) {
            if (d.Rotation != 2) {
                EXPECT_EQ(d.Rotated, 0);
                continue;
            }
            if (rotatedJoint < 0) rotatedJoint = d.Rotated;
            EXPECT_EQ(d.Rotated, rotatedJoint) << "seed " << seed;
        }
        seen.insert(rotatedJoint);
    }
    EXPECT_EQ(seen.size(), 2u);  // the bit is drawn, not fixed
}

// A hundred calculations fill slots 0 to 99, each under a detail length 100 + calc. Later ones
// keep reusing slot 100 and leave the earlier slots as they were.
TEST(LayoutStoreSlots, HistoryFillsThenReusesLastSlot) {
    JobTables t;
    t.rxM.append(sheet("Birch", 1000, 1000));
    t.rxD.append(detail("Birch", 100, 100));
    LayoutStore store;
    Options o = options();
    for (int calc = 0; calc < 100; ++calc) {
        t.rxD.rows[0].X = 100 + calc;
        const CalculationResult r = CalculateJob(t, catalogue(), o, store, 1);
        ASSERT_TRUE(r.prepared.ok);
        ASSERT_EQ(r.slot, calc);
    }
    EXPECT_EQ(store.NextSlot, 100);
    for (int calc = 100; calc < 103; ++calc) {
        t.rxD.rows[0].X = 100 + calc;
        const CalculationResult r = CalculateJob(t, catalogue(), o, store, 1);
        EXPECT_EQ(r.slot, 100);
        EXPECT_EQ(store.ShownSlot, 100);
        EXPECT_EQ(store.NextSlot, 100);
        EXPECT_EQ(store.slot(100).Details[0][0].X, 100 + calc);
    }
    for (int s = 0; s < 100; ++s) EXPECT_EQ(store.slot(s).Details[0][0].X, 100 + s);
}

// Changing the detail to Oak leaves no material with both tables, so preparation fails. The shown
// slot, the next slot and slot 0's placed layout must stay as the first calculation left them.
TEST(LayoutStoreSlots, FailedPreparationKeepsShownLayout) {
    JobTables t;
    t.rxM.append(sheet("Birch", 1000, 1000));
    t.rxD.append(detail("Birch", 100, 100));
    LayoutStore store;
    ASSERT_TRUE(CalculateJob(t, catalogue(), options(), store, 1).prepared.ok);
    t.rxD.rows[0].Name = "Oak";
    const CalculationResult r = CalculateJob(t, catalogue(), options(), store, 1);
    EXPECT_FALSE(r.prepared.ok);
    EXPECT_EQ(store.ShownSlot, 0);
    EXPECT_EQ(store.NextSlot, 1);
    EXPECT_EQ(store.slot(0).Details[0][0].Placed, 1);
}

}  // namespace
}  // namespace kalvex
