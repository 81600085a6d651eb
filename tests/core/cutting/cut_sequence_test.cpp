// The saw operator's sequence: hand-drawn sheets with the cuts a sawyer
// makes, the sheets that cannot be cut so, the replay that must reject
// wrong sequences, and the sample jobs (shaped details included) at every
// level, top-down and bottom-up.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/cutting/cut_sequence.h"
#include "core/engine/calculate.h"
#include "core/files/batch.h"
#include "core/files/files_fixture.h"
#include "reference/slot_cut_replay.h"

namespace kalvex {
namespace {

constexpr CutDirection V = CutDirection::Vertical;
constexpr CutDirection H = CutDirection::Horizontal;

CutItem part(std::int32_t id, double x, double y, double w, double h) {
    return CutItem{CutItemKind::Detail, id, id, x, y, w, h};
}

struct Expected {
    int stage;
    CutDirection dir;
    double pos, from, to;
};

struct SheetCase {
    const char* name;
    SheetCutInput input;
    std::vector<Expected> cuts;
};

SheetCutInput sheet(double x, double y, double tl, double tt, double tr, double tb, double kerf,
                    std::vector<CutItem> items) {
    return SheetCutInput{x, y, tl, tt, tr, tb, kerf, std::move(items)};
}

std::vector<replay::Target> targetsOf(const SheetCutInput& in) {
    std::vector<replay::Target> t;
    for (const CutItem& it : in.items)
        t.push_back({"item " + std::to_string(it.id), {it.x, it.y, it.x + it.w, it.y + it.h}});
    return t;
}

TEST(CutSequence, HandDrawnSheets) {
    const std::vector<SheetCase> cases = {
        // +----+----+   kerf 0: one cut between the halves; no trims, no
        // | 1  | 2  |   cut along the sheet's own edges.
        // +----+----+
        {"two halves", sheet(2000, 1000, 0, 0, 0, 0, 0, {part(1, 0, 0, 1000, 1000), part(2, 1000, 0, 1000, 1000)}),
         {{1, V, 1000, 0, 1000}}},
        // A part filling the usable area: only the four trims, each kerf
        // inside its trimmed strip; the pair along the longer side first.
        {"trims only", sheet(1000, 500, 10, 10, 5, 5, 4, {part(1, 10, 10, 985, 485)}),
         {{0, H, 6, 0, 1000}, {0, H, 495, 0, 1000}, {0, V, 6, 10, 495}, {0, V, 995, 10, 495}}},
        // A trim narrower than the kerf: the cut starts before the sheet.
        {"narrow trim", sheet(1000, 500, 2, 0, 0, 0, 4, {part(1, 2, 0, 998, 500)}), {{0, V, -2, 0, 500}}},
        //  0   300 310      710        1000
        //  +----+-+---------+-----------+ 0
        //  | 1  | |    3    |           |
        //  +----+ |         |           | 200 / 210
        //  | 2  | |         |   waste   |
        //  +----+ |         |           | 410
        //  |      |         |           |
        //  +------+---------+-----------+ 600     kerf 10
        {"strips then pieces",
         sheet(1000, 600, 0, 0, 0, 0, 10, {part(1, 0, 0, 300, 200), part(2, 0, 210, 300, 200), part(3, 310, 0, 400, 600)}),
         {{1, V, 300, 0, 600}, {1, V, 710, 0, 600}, {2, H, 200, 0, 300}, {2, H, 410, 0, 300}}},
        // A part floating in waste: cut free on all four sides, two stages.
        {"floating part", sheet(500, 300, 0, 0, 0, 0, 5, {part(1, 100, 50, 200, 100)}),
         {{1, H, 45, 0, 500}, {1, H, 150, 0, 500}, {2, V, 95, 50, 150}, {2, V, 300, 50, 150}}},
        //  +------+-----+
        //  |  1   |     |
        //  +--+---+  4  |   three stages: the strip left of 4 is cut
        //  |2 | 3 |     |   across, and its lower piece once more
        //  +--+---+-----+
        {"third stage",
         sheet(600, 400, 0, 0, 0, 0, 0,
          {part(1, 0, 0, 300, 200), part(2, 0, 200, 150, 200), part(3, 150, 200, 150, 200), part(4, 300, 0, 300, 400)}),
         {{1, V, 300, 0, 400}, {2, H, 200, 0, 300}, {3, V, 150, 200, 400}}},
        //  +----+------+
        //  | 1  |  3   |   depth first: the pieces of strip 1 (down to
        //  +-+--+      |   stage 3) before the cuts of strip 2
        //  | |  +------+
        //  |2|5 |  4   |
        //  +-+--+------+
        {"depth first",
         sheet(400, 400, 0, 0, 0, 0, 0,
          {part(1, 0, 0, 200, 100), part(2, 0, 100, 100, 300), part(5, 100, 100, 100, 300), part(3, 200, 0, 200, 250),
           part(4, 200, 250, 200, 150)}),
         {{1, V, 200, 0, 400}, {2, H, 100, 0, 200}, {3, V, 100, 100, 400}, {2, H, 250, 200, 400}}},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SheetCutSequence s = BuildCutSequence(c.input);
        ASSERT_TRUE(s.ok()) << CutSequenceFaultText(s, LangEnglish);
        ASSERT_EQ(s.count(), static_cast<int>(c.cuts.size()));
        double total = 0;
        int deepest = 0;
        for (std::size_t i = 0; i < c.cuts.size(); ++i) {
            const SequenceCut& got = s.cuts[i];
            const Expected& want = c.cuts[i];
            EXPECT_EQ(got.number, static_cast<int>(i) + 1);
            EXPECT_EQ(got.stage, want.stage) << "cut " << i + 1;
            EXPECT_EQ(got.direction, want.dir) << "cut " << i + 1;
            EXPECT_NEAR(got.pos, want.pos, 1e-9) << "cut " << i + 1;
            EXPECT_NEAR(got.from, want.from, 1e-9) << "cut " << i + 1;
            EXPECT_NEAR(got.to, want.to, 1e-9) << "cut " << i + 1;
            EXPECT_EQ(got.kerf, c.input.kerf);
            total += want.to - want.from;
            deepest = std::max(deepest, want.stage);
        }
        EXPECT_NEAR(s.totalLength, total, 1e-9);
        EXPECT_EQ(s.deepestStage, deepest);
        const replay::Result r =
            replay::replay(c.input.X, c.input.Y, c.input.kerf, targetsOf(c.input), replay::plainCuts(s));
        EXPECT_TRUE(r.ok()) << r.text();
    }
}

TEST(CutSequence, SheetsThatCannotBeCutGetNoSequence) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        SheetCutInput input;
        CutSequenceFault fault;
        const char* text;
    };
    const std::vector<Case> cases = {
        // Four parts around a hole: every line across meets a part.
        {"pinwheel",
         {300, 300, 0, 0, 0, 0, 0,
          {part(1, 0, 0, 200, 100), part(2, 200, 0, 100, 200), part(3, 100, 200, 200, 100), part(4, 0, 100, 100, 200)}},
         CutSequenceFault::NotGuillotine,
         "No cut sequence: no guillotine cut frees part "},
        {"overlap", {1000, 500, 0, 0, 0, 0, 4, {part(1, 0, 0, 300, 300), part(2, 200, 100, 300, 300)}},
         CutSequenceFault::NotGuillotine, "No cut sequence: no guillotine cut frees part "},
        // Closer than the kerf: the saw would take a strip of one of them.
        {"closer than the kerf", {1000, 500, 0, 0, 0, 0, 4, {part(1, 0, 0, 300, 300), part(2, 302, 0, 300, 300)}},
         CutSequenceFault::NotGuillotine, "No cut sequence: no guillotine cut frees part "},
        {"in the left trim", {1000, 500, 10, 10, 10, 10, 4, {part(1, 5, 20, 100, 100)}},
         CutSequenceFault::OutsideUsableArea, "No cut sequence: outside the usable area: part 1"},
        {"beyond the sheet", {1000, 500, 0, 0, 0, 0, 4, {part(1, 0, 0, 300, 300), part(7, 900, 0, 300, 300)}},
         CutSequenceFault::OutsideUsableArea, "No cut sequence: outside the usable area: part 7"},
        {"size not a number", {1000, 500, 0, 0, 0, 0, 4, {part(3, 0, 0, nan, 300)}},
         CutSequenceFault::OutsideUsableArea, "No cut sequence: outside the usable area: part 3"},
        {"rest over a part",
         {1000, 500, 0, 0, 0, 0, 4, {part(1, 0, 0, 300, 300), CutItem{CutItemKind::Rest, 2, 2, 100, 100, 400, 300}}},
         CutSequenceFault::NotGuillotine, "No cut sequence: no guillotine cut frees "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SheetCutSequence s = BuildCutSequence(c.input);
        EXPECT_EQ(s.fault, c.fault);
        EXPECT_TRUE(s.cuts.empty());
        EXPECT_EQ(s.totalLength, 0);
        EXPECT_EQ(CutSequenceFaultText(s, LangEnglish).rfind(c.text, 0), 0u) << CutSequenceFaultText(s, LangEnglish);
    }
}

// A spiral of strips, each the next piece's first cut: thousands of stages
// deep, as only a hand-made layout gets, still cut and replayed.
TEST(CutSequence, ThousandsOfNestedPieces) {
    SheetCutInput in = sheet(4000, 4000, 0, 0, 0, 0, 0, {});
    double x0 = 0, y0 = 0;
    for (int k = 0; k < 3000; ++k) {
        if (k % 2 == 0) in.items.push_back(part(k, x0, y0, 1, 4000 - y0)), x0 += 1;
        else in.items.push_back(part(k, x0, y0, 4000 - x0, 1)), y0 += 1;
    }
    const SheetCutSequence s = BuildCutSequence(in);
    ASSERT_TRUE(s.ok()) << CutSequenceFaultText(s, LangEnglish);
    EXPECT_EQ(s.count(), 3000);  // the last cut frees the last strip from the waste
    EXPECT_EQ(s.deepestStage, 3000);
    const replay::Result r = replay::replay(4000, 4000, 0, targetsOf(in), replay::plainCuts(s));
    EXPECT_TRUE(r.ok()) << r.text().substr(0, 500);
}

// The replay is the judge of every other test here: it must catch each
// kind of wrong sequence.
TEST(CutReplay, RejectsWrongSequences) {
    const SheetCutInput in{1000, 600, 0, 0, 0, 0, 10,
                           {part(1, 0, 0, 300, 200), part(2, 0, 210, 300, 200), part(3, 310, 0, 400, 600)}};
    const std::vector<replay::Cut> good = replay::plainCuts(BuildCutSequence(in));
    ASSERT_EQ(good.size(), 4u);
    ASSERT_TRUE(replay::replay(1000, 600, 10, targetsOf(in), good).ok());
    struct Case {
        const char* name;
        void (*mutate)(std::vector<replay::Cut>&);
        const char* fault;
    };
    const std::vector<Case> cases = {
        {"last cut left out", [](std::vector<replay::Cut>& c) { c.pop_back(); }, "item 2 is not freed"},
        {"cut longer than its piece", [](std::vector<replay::Cut>& c) { c[2].to = 1000, c[2].length = 1000; },
         "spans no piece"},
        {"cut shorter than its piece", [](std::vector<replay::Cut>& c) { c[0].to = 500, c[0].length = 500; },
         "spans no piece"},
        {"cut through a part", [](std::vector<replay::Cut>& c) { c[0].pos = 250; }, "runs through item 1"},
        {"kerf band into a part", [](std::vector<replay::Cut>& c) { c[1].pos = 705; }, "runs through item 3"},
        {"strip cut before the strip exists",
         [](std::vector<replay::Cut>& c) {
             std::swap(c[0], c[2]);
             std::swap(c[0].number, c[2].number);
         },
         "spans no piece"},
        {"numbers out of order", [](std::vector<replay::Cut>& c) { std::swap(c[2].number, c[3].number); },
         "numbered out of order"},
        {"wrong kerf", [](std::vector<replay::Cut>& c) { c[1].kerf = 4; }, "wrong kerf"},
        {"trim after the usable area", [](std::vector<replay::Cut>& c) { c[3].stage = 0; }, "trim after"},
        {"length not the span", [](std::vector<replay::Cut>& c) { c[3].length = 100; }, "length"},
    };
    for (const Case& c : cases) {
        std::vector<replay::Cut> cuts = good;
        c.mutate(cuts);
        const replay::Result r = replay::replay(1000, 600, 10, targetsOf(in), cuts);
        EXPECT_NE(r.text().find(c.fault), std::string::npos) << c.name << ":\n" << r.text();
    }
    // Two parts left in one piece are freed by nothing.
    const SheetCutInput pair{600, 200, 0, 0, 0, 0, 0, {part(1, 0, 0, 300, 200), part(2, 300, 0, 300, 200)}};
    EXPECT_FALSE(replay::replay(600, 200, 0, targetsOf(pair), {}).ok());
    // A cut of kerf 0 along a part's inside is still a cut through it.
    EXPECT_FALSE(replay::replay(600, 200, 0, targetsOf(pair), {{1, 1, true, 150, 0, 200, 0, 200}}).ok());
}

// The sample catalogue: the examples are made for it.
Catalogue sampleCatalogue() {
    return {
        {2, "Chipboard 16 mm oak", 4.4}, {1, "Chipboard 16 mm white", 4.4}, {6, "Float glass 4 mm", 0},
        {7, "Float glass 6 mm", 0},      {5, "HDF 3 mm", 3},                {3, "MDF 19 mm", 4},
        {8, "Mirror 4 mm", 0},           {4, "Plywood 18 mm birch", 3.2},
    };
}

TEST(CutSequence, SampleJobsAtEveryLevel) {
    const std::string examples = std::string(KALVEX_SOURCE_DIR) + "/examples/";
    MessageTable msgs = testing::englishMessages();
    JobReadSetup setup;
    setup.catalogue = sampleCatalogue();
    setup.options = testing::testOptions(1);
    std::int32_t next = 500;
    setup.newShapeId = [&] { return next++; };
    for (const char* file : {"kitchen.spc", "glass.spc", "shaped_parts.spc"}) {
        LoadedJob job = readJobFile(examples + file, setup, msgs);
        ASSERT_TRUE(job.ok) << file << ": " << job.status.text;
        for (int level = 0; level <= 3; ++level)
            for (bool bottomUp : {false, true}) {
                const std::string what = std::string(file) + " level " + std::to_string(level) +
                                         (bottomUp ? " bottom-up" : "");
                Options options = setup.options;
                options.CalcLevel = std::uint8_t(level);
                options.PlaceBottomUp = bottomUp;
                LayoutStore store;
                JobTables tables = job.tables;
                const CalculationResult r =
                    CalculateJob(tables, setup.catalogue, options, store, 7, nullptr, job.shapes);
                ASSERT_GE(r.slot, 0) << what;
                const replay::Result cuts = replay::replaySlot(store, r.slot);
                EXPECT_TRUE(cuts.ok()) << what << "\n" << cuts.text();
                int sheetsCut = 0;
                for (std::size_t m = 0; m < store.slot(r.slot).Sheets.size(); ++m)
                    for (std::size_t i = 0; i < store.slot(r.slot).Sheets[m].size(); ++i)
                        sheetsCut += BuildCutSequence(SheetCutInputOf(store, r.slot, int(m), int(i))).count() > 0;
                EXPECT_GT(sheetsCut, 0) << what;
            }
    }
}

}  // namespace
}  // namespace kalvex
