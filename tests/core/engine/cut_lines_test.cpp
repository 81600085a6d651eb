// Cut lines derived from placed details and rests.

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "core/engine/cut_lines.h"

namespace kalvex {
namespace {

// A detail's rectangle in the top-down coordinates that the cases are written in.
struct Box {
    float x, y, w, h;
};

// One table row: sheet size X by Y, trims TL and TR taken off X and TT and TB taken off Y, the
// kerf, and the details' boxes.
struct SheetCase {
    const char* name;
    float X, Y, TL, TT, TR, TB, kerf;
    std::vector<Box> details;
};

// Usable size is the sheet less both trims on each axis. For example, X 1015 with TR 15 gives UX
// 1000. Num 1 is the material number that rests are matched against in RestsCountAsRectangles.
List makeSheet(const SheetCase& c) {
    List s;
    s.X = c.X;
    s.Y = c.Y;
    s.TL = c.TL;
    s.TT = c.TT;
    s.TR = c.TR;
    s.TB = c.TB;
    s.UX = c.X - c.TL - c.TR;
    s.UY = c.Y - c.TT - c.TB;
    s.Num = 1;
    return s;
}

// Every box becomes a placed detail on sheet 0. For bottom-up, y is mirrored within the usable
// height. For example, with Y 800, TT 12, TB 16, and a box at y 12 of height 300, PosY = 800 - 16
// - 0 - 300 = 484, so the box sits against the bottom trim instead of the top one.
std::vector<Detail> makeDetails(const std::vector<Box>& boxes, bool bottomUp, const List& s) {
    std::vector<Detail> out;
    for (const Box& b : boxes) {
        Detail d;
        d.X = b.w;
        d.Y = b.h;
        d.PosX = b.x;
        d.PosY = bottomUp ? s.Y - s.TB - (b.y - s.TT) - b.h : b.y;
        d.Placed = 1;
        d.SheetIndex = 0;
        out.push_back(d);
    }
    return out;
}

using Seg = std::tuple<float, float, float, float, int, int, int, int>;
// Segments are flattened to tuples and sorted, so comparisons ignore the order in which the
// derivation emits them.
std::vector<Seg> segs(const List& s) {
    std::vector<Seg> out;
    for (const CutSegment& c : s.Cuts) out.emplace_back(c.x, c.y, c.w, c.h, c.CutLeft, c.CutTop, c.CutRight, c.CutBottom);
    std::sort(out.begin(), out.end());
    return out;
}

// The sheet is always index 0, and rests are passed through unchanged.
List derive(const SheetCase& c, bool bottomUp = false, const std::vector<RestM>& rests = {}) {
    List s = makeSheet(c);
    const std::vector<Detail> details = makeDetails(c.details, bottomUp, s);
    DeriveSheetCutLines(s, 0, details, rests, c.kerf, bottomUp);
    return s;
}

// Each expected tuple is x, y, w, h followed by the CutLeft, CutTop, CutRight and CutBottom flags.
// Every segment has w or h equal to 0, and the expected length equals the sum of all w and h. For
// example, the last case gives 404 + 708 + 506 + 204 + 304 + 600 = 2726.
TEST(CutLines, SheetCases) {
    struct Case {
        SheetCase sheet;
        std::vector<Seg> expected;
        float length;
    };
    std::vector<Case> cases;
    auto add = [&cases](SheetCase sheet, std::vector<Seg> expected, float length) {
        cases.push_back(Case{std::move(sheet), std::move(expected), length});
    };
    // A single full-height cut at x 1000 carries the CutLeft flag. Nothing is cut beyond the
    // second square, because it ends at the sheet edge.
    add({"two squares side by side, kerf 0", 2000, 1000, 0, 0, 0, 0, 0, {{0, 0, 1000, 1000}, {1000, 0, 1000, 1000}}},
        {{1000, 0, 0, 1000, 1, 0, 0, 0}}, 1000);
    // With kerf 4 the second square starts at 1004, so the shared cut lies there and not at 1000.
    add({"second square flush with the far edge, kerf 4", 2004, 1000, 0, 0, 0, 0, 4,
         {{0, 0, 1000, 1000}, {1004, 0, 1000, 1000}}},
        {{1004, 0, 0, 1000, 1, 0, 0, 0}}, 1000);
    // The detail runs from the trims to the far sheet edges, so no segment is produced at all.
    add({"top and left trims leave no trim cut", 1010, 1010, 10, 10, 0, 0, 0, {{10, 10, 1000, 1000}}}, {}, 0);
    // The detail ends at 1000 and the remaining 15 is trim, so a CutRight line spans the full
    // height there.
    add({"right trim cut stays", 1015, 1000, 0, 0, 15, 0, 0, {{0, 0, 1000, 1000}}}, {{1000, 0, 0, 1000, 0, 0, 1, 0}},
        1000);
    // The horizontal cut lies at 300 + 4 = 304 across the whole width. The vertical cut lies at
    // 600 + 4 = 604 and runs only down to 304, giving a length of 1000 + 304.
    add({"detail in the corner of a larger sheet", 1000, 800, 0, 0, 0, 0, 4, {{0, 0, 600, 300}}},
        {{0, 304, 1000, 0, 0, 0, 0, 1}, {604, 0, 0, 304, 0, 0, 1, 0}}, 1304);
    // Length 3012 = 804 + 1000 + 604 + 604. The inner row cut stops at 804, the kerf past the
    // second column.
    add({"two rows of two, kerf 2", 1000, 1000, 0, 0, 0, 0, 2,
         {{0, 0, 400, 300}, {402, 0, 400, 300}, {0, 302, 400, 300}, {402, 302, 400, 300}}},
        {{0, 302, 804, 0, 0, 1, 0, 0}, {0, 604, 1000, 0, 0, 0, 0, 1}, {402, 0, 0, 604, 1, 0, 0, 0},
         {804, 0, 0, 604, 0, 0, 1, 0}},
        3012);
    // The first detail's bottom cut lies a kerf below it, where the second
    // detail already begins: the cut stops at the second detail.
    add({"a neighbour within a kerf below an edge stops its cut, kerf 4", 1000, 600, 0, 0, 0, 0, 4,
         {{0, 0, 400, 300}, {404, 302, 300, 200}}},
        {{0, 304, 404, 0, 0, 0, 0, 1}, {0, 506, 708, 0, 0, 0, 0, 1}, {404, 0, 0, 506, 0, 0, 1, 0},
         {404, 302, 0, 204, 1, 0, 0, 0}, {404, 302, 304, 0, 0, 1, 0, 0}, {708, 0, 0, 600, 0, 0, 1, 0}},
        2726);
    for (const Case& c : cases) {
        const List s = derive(c.sheet);
        EXPECT_EQ(segs(s), c.expected) << c.sheet.name;
        EXPECT_FLOAT_EQ(s.CutLength, c.length) << c.sheet.name;
        for (const CutSegment& g : s.Cuts) {
            // Every segment must carry exactly one side flag.
            EXPECT_EQ(g.CutLeft + g.CutTop + g.CutRight + g.CutBottom, 1) << c.sheet.name;
            // Nothing outside the sheet.
            EXPECT_GE(g.x, 0) << c.sheet.name;
            // Far edges are bounded by the full sheet size, since trim cuts may reach it.
            EXPECT_LE(g.x + g.w, c.sheet.X) << c.sheet.name;
            EXPECT_LE(g.y + g.h, c.sheet.Y) << c.sheet.name;
        }
    }
}

// With a kerf of 4, 510 + 500 reaches 1010 = 1030 - 20, the usable right edge. The tall detail's
// 10 + 1000 likewise reaches 1025 - 15.
TEST(CutLines, FlushDetailsStayInsideTheUsableArea) {
    // Details reaching the far usable edges with trims: every segment but the
    // trim cuts lies within the usable area.
    const SheetCase c{"flush with trims", 1030, 1025, 10, 10, 20, 15, 4,
                      {{10, 10, 496, 1000}, {510, 10, 500, 500}, {510, 514, 500, 496}}};
    const List s = derive(c);
    ASSERT_FALSE(s.Cuts.empty());
    for (const CutSegment& g : s.Cuts) {
        // A trim cut is recognised as a segment spanning the full sheet width or height.
        const bool trim = (g.w == c.X) || (g.h == c.Y);
        if (trim) continue;
        EXPECT_GE(g.x, c.TL);
        EXPECT_LE(g.x + g.w, c.X - c.TR);
        EXPECT_GE(g.y, c.TT);
        EXPECT_LE(g.y + g.h, c.Y - c.TB);
    }
}

// Derivation on mirrored details must give the same cuts mirrored, with equal total length.
TEST(CutLines, BottomUpMirrorsTopDown) {
    const std::vector<SheetCase> cases = {
        {"lead case: one tall detail", 1000, 1000, 10, 0, 0, 10, 0, {{10, 0, 600, 990}}},
        {"corner detail with trims", 1000, 800, 10, 12, 14, 16, 4, {{10, 12, 600, 300}}},
        {"two rows", 1000, 1000, 0, 0, 0, 0, 2,
         {{0, 0, 400, 300}, {402, 0, 400, 300}, {0, 302, 400, 300}, {402, 302, 400, 300}}},
        {"uneven stack", 1200, 900, 5, 5, 5, 5, 3, {{5, 5, 500, 200}, {5, 208, 300, 300}, {508, 5, 400, 600}}},
    };
    for (const SheetCase& c : cases) {
        const List top = derive(c, false);
        const List bottom = derive(c, true);
        EXPECT_FLOAT_EQ(top.CutLength, bottom.CutLength) << c.name;
        std::vector<Seg> mirrored;
        for (const CutSegment& g : top.Cuts) {
            // A trim cut is a full-height line at x = TL or X - TR, or a full-width line at y = TT
            // or Y - TB, counted only when that trim is nonzero. Such cuts keep their y.
            const bool trim = (g.h == c.Y && ((c.TL != 0 && g.x == c.TL) || (c.TR != 0 && g.x == c.X - c.TR))) ||
                              (g.w == c.X && ((c.TT != 0 && g.y == c.TT) || (c.TB != 0 && g.y == c.Y - c.TB)));
            // Other segments mirror y within the usable height. For example, in the trimmed corner
            // case a horizontal cut at y 316 maps to 800 - 16 - 304 - 0 = 480.
            const float y = trim ? g.y : c.Y - c.TB - (g.y - c.TT) - g.h;
            mirrored.emplace_back(g.x, y, g.w, g.h, g.CutLeft, g.CutTop, g.CutRight, g.CutBottom);
        }
        std::sort(mirrored.begin(), mirrored.end());
        EXPECT_EQ(segs(bottom), mirrored) << c.name;
    }
}

// The detail touches the TL 20 and TT 30 trims, so those edges need no cut of their own.
TEST(CutLines, FlushWithTopAndLeftGetsNoCutThere) {
    const List s = derive({"flush", 1000, 1000, 20, 30, 0, 0, 0, {{20, 30, 500, 400}}});
    for (const CutSegment& g : s.Cuts) {
        EXPECT_FALSE(g.CutTop && g.y == 30);
        EXPECT_FALSE(g.CutLeft && g.x == 20);
    }
}

// The rest counts only when its Num equals the sheet's Num (1 from makeSheet) and its SheetIndex
// is 0.
TEST(CutLines, RestsCountAsRectangles) {
    const SheetCase c{"rest beside a detail", 1000, 1000, 0, 0, 0, 0, 0, {{0, 0, 500, 1000}}};
    RestM rest;
    rest.X = 500;
    rest.Y = 0;
    rest.W = 300;
    rest.H = 1000;
    rest.SheetIndex = 0;
    rest.Num = 1;
    const List with = derive(c, false, {rest});
    const List without = derive(c);
    EXPECT_NE(segs(with), segs(without));
    rest.Num = 2;  // another material's rest is not on this sheet
    EXPECT_EQ(segs(derive(c, false, {rest})), segs(without));
}

// Slot 3 has two materials, with Computed {1, 0}. Material 0 is derived and material 1 is skipped.
// All details lie on sheet 0, so sheet [0][1] holds none: its old cuts are cleared and its length
// is reset to 0.
TEST(CutLines, StoreWide) {
    LayoutStore store;
    auto& slot = store.slot(3);
    slot.Sheets.assign(2, {});
    slot.Details.assign(2, {});
    slot.Computed = {1, 0};
    store.MaterialKerf = {0, 0};
    const SheetCase c{"", 2000, 1000, 0, 0, 0, 0, 0, {{0, 0, 1000, 1000}, {1000, 0, 1000, 1000}}};
    slot.Sheets[0] = {makeSheet(c), makeSheet(c)};
    slot.Details[0] = makeDetails(c.details, false, slot.Sheets[0][0]);
    slot.Sheets[0][1].Cuts.push_back(CutSegment{1, 1, 1, 0, 0, 1, 0, 0});  // stale, from an earlier derivation
    slot.Sheets[0][1].CutLength = 5;
    slot.Sheets[1] = {makeSheet(c)};
    slot.Sheets[1][0].CutLength = 7;  // not calculated: left alone
    DeriveCutLines(store, 3, false);
    EXPECT_EQ(slot.Sheets[0][0].CutLength, 1000);
    EXPECT_TRUE(slot.Sheets[0][1].Cuts.empty());
    EXPECT_EQ(slot.Sheets[0][1].CutLength, 0);
    EXPECT_EQ(slot.Sheets[1][0].CutLength, 7);
}

// The hover panel's cut length: the real one before any derivation (a
// layout opened from a file), a repeat's from its original, nothing for a
// sheet without details or out of range.
TEST(CutLines, SheetCutLengthWithoutDerivedCutLines) {
    LayoutStore store;
    auto& slot = store.slot(0);
    slot.Sheets.assign(1, {});
    slot.Details.assign(1, {});
    slot.Computed = {1};
    store.MaterialKerf = {0};
    const SheetCase c{"", 2000, 1000, 0, 0, 0, 0, 0, {{0, 0, 1000, 1000}, {1000, 0, 1000, 1000}}};
    slot.Sheets[0] = {makeSheet(c), makeSheet(c), makeSheet(c)};
    // Sheet 1 repeats sheet 0. Sheet 2 holds no details, because makeDetails puts every detail on
    // sheet 0.
    slot.Sheets[0][1].RepeatOf = 0;
    slot.Details[0] = makeDetails(c.details, false, slot.Sheets[0][0]);
    // No derivation has run yet, so the 1000 expected below must come from the call itself.
    ASSERT_EQ(slot.Sheets[0][0].CutLength, 0);
    EXPECT_EQ(SheetCutLength(store, 0, 0, 0, false), 1000);
    EXPECT_EQ(SheetCutLength(store, 0, 0, 1, false), 1000);
    EXPECT_EQ(SheetCutLength(store, 0, 0, 2, false), 0);
    // Index 7 in the fourth argument lies past the three sheets. Index 4 in the third argument, on
    // the next line, lies past the one material.
    EXPECT_EQ(SheetCutLength(store, 0, 0, 7, false), 0);
    EXPECT_EQ(SheetCutLength(store, 0, 4, 0, false), 0);
    EXPECT_EQ(slot.Sheets[0][0].CutLength, 0);  // the store is only read
    DeriveCutLines(store, 0, false);
    // After derivation, the computed value agrees with the stored one.
    EXPECT_EQ(SheetCutLength(store, 0, 0, 0, false), slot.Sheets[0][0].CutLength);
}

}  // namespace
}  // namespace kalvex
