// Pixel lines of cut segments and the placing of tile labels.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/diagrams/diagram_drawing.h"

namespace kalvex {
namespace {

// Builds a CutSegment with exactly one cut flag set: 0 sets CutLeft, 1 CutTop, 2 CutRight and 3
// CutBottom; any other value leaves all four flags false.
CutSegment segment(float x, float y, float w, float h, int flag) {
    CutSegment c{x, y, w, h};
    c.CutLeft = flag == 0;
    c.CutTop = flag == 1;
    c.CutRight = flag == 2;
    c.CutBottom = flag == 3;
    return c;
}

// Worked numbers: "left" takes x 1000 mm * 0.5 = 500 px, less 1 px, giving 499, and runs from y 0
// to 600 * 0.5 = 300. "right" starts from x + w = 500 mm, giving 249. "bottom" uses y + h, which
// equals y when h is 0, giving 202 - 1 = 201. The bottom-up cases show the half-kerf offset
// changing sign (199 becomes 201).
TEST(CutSegmentPixels, LinesSitHalfAKerfBeforeTheCut) {
    struct Case {
        const char* name;
        CutSegment c;
        bool bottomUp;
        PixelLine expected;
    };
    // Kerf 4 at 0.5 px/mm: half a kerf is 1 px.
    const Case cases[] = {
        {"left", segment(1000, 0, 0, 600, 0), false, {499, 0, 499, 300}},
        {"top", segment(100, 400, 800, 0, 1), false, {50, 199, 450, 199}},
        {"top bottom-up", segment(100, 400, 800, 0, 1), true, {50, 201, 450, 201}},
        {"right at x + w", segment(200, 100, 300, 500, 2), false, {249, 50, 249, 300}},
        {"bottom on the same ordinate as top", segment(0, 404, 1000, 0, 3), false, {0, 201, 500, 201}},
        {"bottom bottom-up", segment(0, 404, 1000, 0, 3), true, {0, 203, 500, 203}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Kerf 4 mm at 0.5 px per mm, so every expected line sits 1 px off the scaled cut.
        const auto lines = CutSegmentPixelLines(c.c, 4, 0.5f, c.bottomUp);
        // ASSERT rather than EXPECT, so lines[0] is never read from an empty result.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.expected);
    }
}

TEST(CutSegmentPixels, HalvesRoundToEvenAndEveryFlagDraws) {
    // Halves go to even: x (3 - 1) * 0.25 = 0.5 -> 0, y 6 * 0.25 = 1.5 -> 2, (6 + 4) * 0.25 = 2.5 -> 2.
    CutSegment c{3, 6, 0, 4};
    // The half-kerf of 1 mm is taken off x before scaling, which is why the x traced above is (3 -
    // 1) * 0.25.
    c.CutLeft = 1;
    EXPECT_EQ(CutSegmentPixelLines(c, 2, 0.25f, false)[0], (PixelLine{0, 2, 0, 2}));
    // All four flags set on a zero-size segment with zero kerf still gives one line per flag.
    CutSegment all{10, 10, 0, 0, 1, 1, 1, 1};
    EXPECT_EQ(CutSegmentPixelLines(all, 0, 1, false).size(), 4u);
    // A default CutSegment has no flag set and yields no lines.
    EXPECT_TRUE(CutSegmentPixelLines(CutSegment{}, 0, 1, false).empty());
}

// The number fits only when it is strictly narrower and strictly shorter than the tile. Sizes are
// never shown without the number, and they also need the height and width rules noted below.
TEST(TileLabelPlacement, FitRules) {
    const TextExtent number{10, 12}, a{24, 12}, b{24, 12};
    struct Case {
        const char* name;
        int w, h;
        TextExtent center;
        bool number, sizes;
    };
    const Case cases[] = {
        {"large tile: everything", 200, 100, number, true, true},
        {"number wider than the tile: nothing", 30, 100, {35, 12}, false, false},
        {"number as wide as the tile: nothing", 35, 100, {35, 12}, false, false},
        {"number as tall as the tile: nothing", 100, 12, number, false, false},
        // 3 * 12 + 5 = 41 must stay below the height.
        {"too low for the horizontal size", 200, 41, number, true, false},
        {"just high enough", 200, 42, number, true, true},
        // 24 + 12 + 10 = 46 must stay below the width.
        {"too narrow for both sizes", 46, 100, number, true, false},
        {"just wide enough", 47, 100, number, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The final false keeps the number upright, so only the fit rules decide the result.
        const TileLabels l = PlaceTileLabels(c.w, c.h, c.center, a, b, false);
        EXPECT_EQ(l.number, c.number);
        EXPECT_EQ(l.sizes, c.sizes);
    }
    // The vertical size needs width(B) + 5 below the height.
    EXPECT_FALSE(PlaceTileLabels(200, 45, number, a, {40, 12}, false).sizes);
    EXPECT_TRUE(PlaceTileLabels(200, 46, number, a, {40, 12}, false).sizes);
}

// Tile 101 x 61 with a 30 px wide A. A sits 3 px in from the right edge and 2 px from the top. B
// sits 2 px from the left edge and 3 px up from the bottom. The number is centred with integer
// halves: 101 / 2 - 11 / 2 = 45 and 61 / 2 - 13 / 2 = 24.
TEST(TileLabelPlacement, Positions) {
    const TileLabels l = PlaceTileLabels(101, 61, {11, 13}, {30, 12}, {20, 12}, false);
    EXPECT_EQ(l.aX, 101 - 30 - 3);
    EXPECT_EQ(l.aY, 2);
    EXPECT_EQ(l.bX, 2);
    EXPECT_EQ(l.bY, 61 - 3);
    EXPECT_EQ(l.numberX, 50 - 5);
    EXPECT_EQ(l.numberY, 30 - 6);
    EXPECT_FALSE(l.numberTurned);
    // Turning the number keeps its x and moves numberY down by 10 px for this extent.
    const TileLabels turned = PlaceTileLabels(101, 61, {11, 13}, {30, 12}, {20, 12}, true);
    EXPECT_TRUE(turned.numberTurned);
    EXPECT_EQ(turned.numberY, 30 - 6 + 10);
    // A rest always shows its letter, even on a tile smaller than the letter.
    const TileLabels rest = PlaceTileLabels(6, 6, {8, 13}, {30, 12}, {20, 12}, false, true);
    EXPECT_TRUE(rest.number);
    EXPECT_FALSE(rest.sizes);
}

TEST(TileDrawing, GapFrameAndScheme) {
    // 5 mm * 0.5 = 2.5 px, which rounds to even, giving 2. A return of -1 means no gap frame is
    // drawn.
    EXPECT_EQ(GapFrameInset(5, true, 'D', 0.5f), 2);    // 2.5 rounds to even
    EXPECT_EQ(GapFrameInset(6, true, 'D', 0.5f), 3);
    EXPECT_EQ(GapFrameInset(5, false, 'D', 0.5f), -1);  // the gap does not apply
    EXPECT_EQ(GapFrameInset(5, true, 'A', 0.5f), -1);   // a drawing shape has none
    // A 0.004 mm gap gives no frame. A 0.3 mm gap (0.15 px) is still drawn, at inset 0.
    EXPECT_EQ(GapFrameInset(0.004, true, 'D', 0.5f), -1);
    EXPECT_EQ(GapFrameInset(0.3, true, 'D', 0.5f), 0);  // drawn, on the outer frame
    // Of the indices checked, only 7 and 23 select the dark scheme.
    for (int i : {0, 6, 8, 22, 24}) EXPECT_FALSE(DarkTileScheme(i)) << i;
    EXPECT_TRUE(DarkTileScheme(7));
    EXPECT_TRUE(DarkTileScheme(23));
}

// Packs the colour as one opaque 0xAARRGGBB pixel, so MeanLuminance always has a value and
// .value() returns the linear luminance of that colour.
double relative(Rgba c) {
    return MeanLuminance({0xFF000000u | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b}).value();
}

// Lighter luminance over darker, each plus 0.05: 1 for equal colours, and 1.05 / 0.05 = 21 for
// white against black.
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

TEST(TileColoursTest, MeanLuminanceOfTexturePixels) {
    // With no pixels, or only transparent ones, there is no mean.
    EXPECT_FALSE(MeanLuminance({}).has_value());
    EXPECT_FALSE(MeanLuminance({0x00FFFFFFu, 0x00000000u}).has_value());  // transparent only
    EXPECT_DOUBLE_EQ(*MeanLuminance({0xFFFFFFFFu}), 1.0);
    EXPECT_DOUBLE_EQ(*MeanLuminance({0xFF000000u}), 0.0);
    // The pixel with alpha 0 is skipped, so the mean is (1 + 0) / 2.
    EXPECT_DOUBLE_EQ(*MeanLuminance({0xFFFFFFFFu, 0xFF000000u, 0x00000000u}), 0.5);
    EXPECT_NEAR(*MeanLuminance({0xFF808080u}), 0.2159, 1e-3);  // sRGB mid grey is dark in linear light
}

TEST(TileColoursTest, LabelsAreReadableOnEveryGrey) {
    // Whatever the texture, the label colour keeps the contrast of ordinary
    // body text (4.5 : 1); the old white labels fail on light boards.
    for (int v = 0; v <= 255; ++v) {
        const double l = relative({std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)});
        const TileColours c = ChooseTileColours(0, l);
        EXPECT_GE(contrast(relative(c.text), l), 4.5) << v;
        EXPECT_GE(contrast(relative(c.cutUnder), l), 3.0) << v;
        EXPECT_GT(c.wasteShade.a, 0) << v;
        EXPECT_GT(c.wasteHatch.a, c.wasteShade.a) << v;
    }
}

TEST(TileColoursTest, LightBoardsDarkTextDarkBoardsWhiteText) {
    struct Case {
        const char* name;
        int matIndex;
        Rgba texture;
        Rgba text;
    };
    const Rgba black{0, 0, 0}, white{255, 255, 255};
    // Indices 7 and 23 are the dark schemes, and they give black text even on the dark wenge
    // board. The other indices follow the board's lightness.
    const Case cases[] = {
        {"white chipboard", 0, {236, 234, 228}, black},
        {"clear glass", 2, {205, 228, 232}, black},
        {"dark oak", 1, {96, 62, 34}, white},
        {"wenge", 3, {50, 38, 30}, white},
        {"dark scheme on a dark board", 7, {50, 38, 30}, black},
        {"dark scheme on a light board", 23, {236, 234, 228}, black},
    };
    for (const Case& c : cases) {
        const TileColours colours = ChooseTileColours(c.matIndex, relative(c.texture));
        EXPECT_EQ(colours.text, c.text) << c.name;
        // The cut-dot colour stays the same for every material and board.
        EXPECT_EQ(colours.cutDots, (Rgba{166, 202, 240})) << c.name;
    }
}

}  // namespace
}  // namespace kalvex
