// Jobs at the edges of what the tables allow: every one ends with a clear
// outcome (a message, unplaced details, the 5000 bound), never a crash or a
// hang the stop request cannot end.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "core/engine/calculate.h"

namespace kalvex {
namespace {

Catalogue catalogue() { return Catalogue{{1, "Board", 4.0}}; }

JobTables job(double sheetX, double sheetY, int sheets, std::vector<std::tuple<double, double, int, int>> details) {
    JobTables t;
    SheetRow s;
    s.Name = "Board";
    s.Num = 1;
    s.X = sheetX;
    s.Y = sheetY;
    s.Q = sheets;
    t.rxM.append(s);
    for (const auto& [x, y, q, rule] : details) {
        DetailRow d;
        d.Name = "Board";
        d.Num = 1;
        d.X = x;
        d.Y = y;
        d.Q = q;
        d.Rotation = rule;
        t.rxD.append(d);
    }
    return t;
}

// Every placed detail lies inside the usable area of its sheet.
void expectPlacedInside(const LayoutStore& store, int slot) {
    const auto& s = store.slot(slot);
    for (std::size_t m = 0; m < s.Details.size(); ++m)
        for (const Detail& d : s.Details[m]) {
            if (!d.Placed || d.PosX < 0) continue;  // repeats take their places from the original
            const List& sheet = s.Sheets[m][static_cast<std::size_t>(d.SheetIndex)];
            const float w = d.Rotated ? d.Y : d.X, h = d.Rotated ? d.X : d.Y;
            EXPECT_GE(d.PosX, sheet.TL);
            EXPECT_GE(d.PosY, sheet.TT);
            EXPECT_LE(d.PosX + w, sheet.X - sheet.TR + 0.001f);
            EXPECT_LE(d.PosY + h, sheet.Y - sheet.TB + 0.001f);
        }
}

int placed(const LayoutStore& store, int slot) {
    int n = 0;
    for (const auto& details : store.slot(slot).Details)
        for (const Detail& d : details) n += d.Placed;
    return n;
}

TEST(BadInput, ExtremeSizes) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        JobTables tables;
        bool prepared;
        int placedDetails;  // -1: not checked
    };
    std::vector<Case> cases;
    cases.push_back({"tiny details vanish beside the sheet's area", job(1000, 1000, 1, {{0.0001, 0.0001, 3, 1}}), true, 0});
    cases.push_back({"tiny sheet and tiny details", job(0.0002, 0.0001, 1, {{0.0001, 0.0001, 2, 0}}), true, -1});
    // Beyond 1e7 a size is refused as a bad row: it would place nothing and
    // still pass for a finished calculation.
    cases.push_back({"largest sheet covered whole", job(1e7, 1e7, 1, {{1e7, 1e7, 1, 0}}), true, 1});
    cases.push_back({"largest sheet, half covered", job(1e7, 1e7, 1, {{1e7, 5e6, 1, 0}}), true, 1});
    cases.push_back({"huge sheet is a bad row", job(1e9, 1e9, 1, {{1e9, 5e8, 1, 0}}), false, -1});
    cases.push_back({"huge details are a bad row", job(2800, 2070, 2, {{1e9, 500, 2, 1}}), false, -1});
    cases.push_back({"infinite sheet is a bad row", job(inf, 1000, 1, {{100, 100, 2, 1}}), false, -1});
    cases.push_back({"infinite detail is a bad row", job(1000, 1000, 1, {{inf, 100, 1, 1}, {100, 100, 1, 0}}), false, -1});
    cases.push_back({"NaN detail size is a bad row", job(1000, 1000, 1, {{std::nan(""), 100, 1, 1}}), false, -1});
    cases.push_back({"detail larger than every sheet", job(1000, 1000, 3, {{1001, 10, 1, 1}, {10, 10, 1, 0}}), true, 1});
    for (Case& c : cases) {
        LayoutStore store;
        Options o;
        o.CalcLevel = 1;
        const CalculationResult r = CalculateJob(c.tables, catalogue(), o, store, 7);
        EXPECT_EQ(r.prepared.ok, c.prepared) << c.name;
        if (!r.prepared.ok) {
            EXPECT_FALSE(r.prepared.status.empty()) << c.name;
            continue;
        }
        if (c.placedDetails >= 0) {
            EXPECT_EQ(placed(store, r.slot), c.placedDetails) << c.name;
        }
        expectPlacedInside(store, r.slot);
    }
}

TEST(BadInput, HundredThousandInstances) {
    // 5000 per sheet at most; identical sheets repeat the first layout.
    JobTables t = job(1000, 1000, 25, {{10, 10, 100000, 0}});
    LayoutStore store;
    Options o;
    o.CalcLevel = 0;
    const CalculationResult r = CalculateJob(t, catalogue(), o, store, 7);
    ASSERT_TRUE(r.prepared.ok);
    const auto& sheets = store.slot(r.slot).Sheets[0];
    EXPECT_EQ(sheets[0].DetailCount, 5000);
    EXPECT_EQ(sheets[0].Copies, 20);
    EXPECT_EQ(placed(store, r.slot), 100000);
    EXPECT_EQ(sheets[19].RepeatOf, 0);
    // Nothing is left for sheet 20; the sheets after it repeat its empty layout.
    EXPECT_EQ(sheets[20].Used, 0);
    EXPECT_EQ(sheets[20].Copies, 4);
    EXPECT_EQ(sheets[24].RepeatOf, 20);
    EXPECT_EQ(sheets[0].CutLength, sheets[5].CutLength);  // a repeat has its original's cuts
}

TEST(BadInput, StopEndsALongCalculation) {
    // Many different details at the highest level: far too long to wait for,
    // but the stop request ends it at the next check.
    std::vector<std::tuple<double, double, int, int>> rows;
    for (int i = 0; i < 400; ++i) rows.emplace_back(20 + (i * 37) % 300, 15 + (i * 53) % 250, 25, i % 3);
    JobTables t = job(2800, 2070, 2000, rows);
    LayoutStore store;
    Options o;
    o.CalcLevel = 2;
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const CalculationResult r = CalculateJob(t, catalogue(), o, store, 7, &stop);
    stopper.join();
    ASSERT_TRUE(r.prepared.ok);
    EXPECT_TRUE(r.outcome.terminated);
    // A hang detector, not a speed check.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
}

}  // namespace
}  // namespace kalvex
