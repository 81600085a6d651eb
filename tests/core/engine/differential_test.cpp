// The engine against the literal reference: on generated jobs both must give
// the same layout, record for record.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/engine/cut_lines.h"
#include "core/engine/search.h"
#include "reference/job_generator.h"
#include "reference/layout_checker.h"
#include "reference/reference_engine.h"
#include "reference/slot_cut_replay.h"

namespace kalvex {
namespace {

// The generator's job shape plus the search settings. `bottomUp` mirrors both layouts after the
// search, before they are compared.
struct Case {
    testjobs::JobShape shape;
    int level;
    int initialCuts;
    float minRest;
    bool bottomUp = false;
};

// Sums the Placed flags over every material of slot 0. The result shows whether the jobs placed
// anything at all.
int placedCount(LayoutStore& store) {
    int n = 0;
    for (const auto& details : store.slot(0).Details)
        for (const Detail& d : details) n += d.Placed;
    return n;
}

// Every parameter is put on one line, so a failing case can be rebuilt from the message alone.
std::string describe(const Case& c) {
    return "seed " + std::to_string(c.shape.seed) + " n " + std::to_string(c.shape.detailInstances) + " mats " +
           std::to_string(c.shape.materials) + " rule " + std::to_string(c.shape.rotationRule) + " kerf " +
           std::to_string(c.shape.kerf) + " trim " + std::to_string(c.shape.trim) + " gap " +
           std::to_string(c.shape.gap) + " level " + std::to_string(c.level) + " cuts " +
           std::to_string(c.initialCuts) + " minrest " + std::to_string(c.minRest);
}

// Both stores must match material by material, in record order, for sheets and for details. The
// ASSERTs stop at the first difference. A detail mismatch prints Id, position, sheet and rotation
// from both sides.
void expectSameLayout(LayoutStore& a, LayoutStore& b, const std::string& what) {
    const auto& sa = a.slot(0);
    const auto& sb = b.slot(0);
    ASSERT_EQ(sa.Sheets.size(), sb.Sheets.size()) << what;
    for (std::size_t m = 0; m < sa.Sheets.size(); ++m) {
        ASSERT_EQ(sa.Sheets[m].size(), sb.Sheets[m].size()) << what;
        for (std::size_t s = 0; s < sa.Sheets[m].size(); ++s)
            ASSERT_TRUE(sa.Sheets[m][s] == sb.Sheets[m][s]) << what << " material " << m << " sheet " << s;
        ASSERT_EQ(sa.Details[m].size(), sb.Details[m].size()) << what;
        for (std::size_t i = 0; i < sa.Details[m].size(); ++i) {
            const Detail& x = sa.Details[m][i];
            const Detail& y = sb.Details[m][i];
            ASSERT_TRUE(x == y) << what << " material " << m << " position " << i << ": engine Id " << x.Id
                                << " at " << x.PosX << "," << x.PosY << " sheet " << x.SheetIndex << " rot "
                                << int(x.Rotated) << "; reference Id " << y.Id << " at " << y.PosX << ","
                                << y.PosY << " sheet " << y.SheetIndex << " rot " << int(y.Rotated);
        }
    }
}

// Applied to both stores after the job is made.
using Tamper = void (*)(LayoutStore&);

// The same shape is built twice, so both stores start identical. Each side draws from its own
// generator with the same seed. After both searches, attempts, progress and layouts are compared.
// Untampered runs also check the derived cut lines and replay the cuts. The return value is the
// engine's placed count.
int runCase(const Case& c, Tamper tamper = nullptr) {
    LayoutStore engineStore, referenceStore;
    const int kinds = testjobs::MakeJob(engineStore, c.shape);
    testjobs::MakeJob(referenceStore, c.shape);
    // The tamper is applied to both stores, so they still start equal.
    if (tamper) {
        tamper(engineStore);
        tamper(referenceStore);
    }

    // The generators are separate so that each run sees the same sequence. A single shared
    // generator would give the second run later draws.
    LcgRandom engineRandom(c.shape.seed * 7919u), referenceRandom(c.shape.seed * 7919u);
    // The fields are level, initial cuts, minimum rest, and the number of detail kinds.
    SearchSettings settings{c.level, c.initialCuts, c.minRest, kinds};
    SearchControl control;
    control.random = &engineRandom;
    const SearchOutcome outcome = RunSearch(engineStore, 0, settings, control);

    reference::ReferenceEngine ref(referenceStore, 0, {c.level, c.initialCuts, c.minRest, kinds}, referenceRandom);
    ref.run();

    // The mirroring happens after both searches and on both sides, so it is the bottom-up layouts
    // that are compared.
    if (c.bottomUp) {
        MirrorBottomUp(engineStore, 0);
        ref.mirrorBottomUp();
    }
    // NaN never equals itself: the records are compared with it replaced.
    for (LayoutStore* store : {&engineStore, &referenceStore})
        for (auto& details : store->slot(0).Details)
            for (Detail& d : details) {
                // Only X and Area are replaced, the two fields that the NaN cases set.
                if (d.X != d.X) d.X = -7;
                if (d.Area != d.Area) d.Area = -7;
            }
    const std::string what = describe(c);
    EXPECT_EQ(outcome.attempts, ref.attempts) << what;
    EXPECT_EQ(outcome.progress, ref.progress) << what;
    expectSameLayout(engineStore, referenceStore, what);
    // Tampered sizes are skipped here, since preparation would refuse them.
    if (!tamper) {
        // With the cut lines the window and the NC programs would use.
        LayoutStore withCuts = engineStore;
        withCuts.slot(0).Computed.assign(withCuts.slot(0).Sheets.size(), 1);
        DeriveCutLines(withCuts, 0, c.bottomUp);
        const checker::Report check = checker::checkSlot(withCuts, 0);
        EXPECT_TRUE(check.ok()) << what << "\n" << check.text();
        const replay::Result cuts = replay::replaySlot(engineStore, 0);
        EXPECT_TRUE(cuts.ok()) << what << "\n" << cuts.text();
    }
    return placedCount(engineStore);
}

// The grid is levels 0 to 1, rules -1 to 2, cuts 0 to 2, with 24 variants at level 0 and 5 at
// level 1. That gives 288 + 60 = 348 cases, and the loop below adds 60 more.
TEST(EngineMatchesReference, GeneratedJobs) {
    std::uint32_t seed = 1;
    int cases = 0, placed = 0;
    const float kerfs[] = {0, 4, 3.2f};
    const float trims[] = {0, 10, 12.5f};
    const float gaps[] = {0, 2};
    const float minRests[] = {0, 10, 55.5f};
    for (int level = 0; level <= 1; ++level)
        for (int rule = -1; rule <= 2; ++rule)
            for (int cuts = 0; cuts <= 2; ++cuts)
                for (int variant = 0; variant < (level == 0 ? 24 : 5); ++variant) {
                    Case c;
                    // The shape gets the old seed, but the later fields read the incremented one.
                    // For the first case the shape seed is 1 and the other fields use 2: one
                    // material, 14 instances, kerf 3.2, trim 0, gap 2, integer sizes, minimum rest
                    // 0, and top-down.
                    c.shape.seed = seed++;
                    c.shape.rotationRule = rule;
                    c.shape.materials = 1 + static_cast<int>(seed % 2);
                    c.shape.detailInstances = level == 0 ? 12 + static_cast<int>(seed % 40) : 10 + static_cast<int>(seed % 14);
                    c.shape.kerf = kerfs[seed % 3];
                    c.shape.trim = trims[(seed / 3) % 3];
                    c.shape.gap = gaps[(seed / 2) % 2];
                    c.shape.integerSizes = seed % 5 != 0;
                    c.level = level;
                    c.initialCuts = cuts;
                    c.minRest = minRests[(seed / 5) % 3];
                    c.bottomUp = seed % 4 == 0;
                    placed += runCase(c);
                    ++cases;
                    // A failed ASSERT inside runCase returns only from that helper, so the loop
                    // checks for it and stops here.
                    if (HasFatalFailure()) return;
                }
    // Equal areas of different shapes, and larger jobs at the lowest level.
    for (int k = 0; k < 60; ++k) {
        // For k below 40: equal areas and 20 to 49 instances, with level 1 every fifth k. From k
        // 40 on: 120 to 190 instances at level 0. Rule -1 is used when k % 4 is 3, and k % 3
        // otherwise.
        Case c;
        c.shape.seed = seed++;
        c.shape.equalAreas = k < 40;
        c.shape.rotationRule = k % 4 == 3 ? -1 : k % 3;
        c.shape.materials = 1 + k % 3;
        c.shape.detailInstances = k < 40 ? 20 + k % 30 : 120 + 10 * (k % 8);
        c.shape.kerf = kerfs[k % 3];
        c.shape.trim = trims[(k / 3) % 3];
        c.shape.gap = gaps[k % 2];
        c.level = k < 40 && k % 5 == 0 ? 1 : 0;
        c.initialCuts = k % 3;
        c.minRest = minRests[(k / 2) % 3];
        c.bottomUp = k % 2 == 1;
        placed += runCase(c);
        ++cases;
        if (HasFatalFailure()) return;
    }
    // The comparison means nothing if the jobs placed nothing.
    EXPECT_GT(placed, cases * 5);
    // Stores the case count in the test's recorded output.
    RecordProperty("cases", cases);
}

// Sizes that preparation refuses, set straight into the records: the
// sorts over ranks and the scans over lanes of types give way to the plain
// comparisons, which must still give the reference's layout. Signed zeros
// must rank as equal, as the sizes compare equal.
TEST(EngineMatchesReference, SizesThatAreNotPlainNumbers) {
    // Each tamper writes into fixed detail indices of material 0, which all lie within the 40
    // instances built below. The signed-zero case sets every third Area: index 0 gets -0, index 3
    // gets +0, index 6 gets -0, and so on.
    const struct {
        const char* name;
        Tamper tamper;
    } cases[] = {
        {"NaN width", [](LayoutStore& s) { s.slot(0).Details[0][3].X = std::nanf(""); }},
        {"NaN area", [](LayoutStore& s) { s.slot(0).Details[0][5].Area = std::nanf(""); }},
        {"infinite length", [](LayoutStore& s) { s.slot(0).Details[0][2].Y = std::numeric_limits<float>::infinity(); }},
        {"signed zeros",
         [](LayoutStore& s) {
             auto& d = s.slot(0).Details[0];
             for (std::size_t i = 0; i < d.size(); i += 3) d[i].Area = i % 2 ? 0.0f : -0.0f;
         }},
    };
    // Each tamper runs twice: level 0 with rule 1 and no initial cuts, then level 1 with rule -1
    // and one initial cut.
    std::uint32_t seed = 9000;
    for (const auto& k : cases)
        for (int level = 0; level <= 1; ++level) {
            Case c;
            c.shape.seed = seed++;
            c.shape.detailInstances = 40;
            c.shape.rotationRule = level == 0 ? 1 : -1;
            c.level = level;
            c.initialCuts = level;
            c.minRest = 0;
            // Names the tamper in any failure inside runCase.
            SCOPED_TRACE(k.name);
            runCase(c, k.tamper);
            if (HasFatalFailure()) return;
        }
}

// Large jobs: the scans, the type index and the draws ahead at full size.
// Most run on a few sheets, as the reference needs minutes for a whole large
// job at the higher levels.
TEST(EngineMatchesReference, LargeJobs) {
    // `sheets` feeds lastRowSheets, with a single sheet row. `minRest` is 10 only in the level 1
    // case.
    const struct {
        int instances, level, cuts, rule, sheets;
        float minRest;
    } cases[] = {
        {3000, 0, 0, -1, 0, 0},  {10000, 0, 1, 1, 12, 0}, {3000, 1, 0, -1, 6, 10}, {5000, 1, 2, 2, 3, 0},
        {3000, 2, 0, 0, 3, 0},   {10000, 2, 0, -1, 1, 0},
    };
    std::uint32_t seed = 5000;
    for (const auto& k : cases) {
        Case c;
        c.shape.seed = seed++;
        c.shape.detailInstances = k.instances;
        c.shape.rotationRule = k.rule;
        c.shape.lastRowSheets = k.sheets;
        c.shape.sheetRows = 1;
        c.shape.kerf = 4;
        c.shape.trim = 10;
        // The seed was already incremented, so gap and bottom-up alternate in opposite phase and
        // each case gets exactly one of them. For example, the first case has shape seed 5000; the
        // counter then reads 5001, giving gap 2 and a top-down layout.
        c.shape.gap = seed % 2 ? 2.0f : 0.0f;
        c.level = k.level;
        c.initialCuts = k.cuts;
        c.minRest = k.minRest;
        c.bottomUp = seed % 2 == 0;
        // Besides matching the reference, each large job must place more than four details.
        EXPECT_GT(runCase(c), 4) << describe(c);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace kalvex
