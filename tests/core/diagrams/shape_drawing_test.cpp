// The strokes of an outline in a tile, the preview box and a report box:
// which records are drawn, the mapping, and the direction of arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/diagrams/shape_drawing.h"

namespace kalvex {
namespace {

ShapeRecord rec(char kind, std::int32_t id, float x1 = -1, float y1 = -1, float x2 = -1, float y2 = -1,
                float cx = -1, float cy = -1, float r = -1) {
    ShapeRecord s;
    s.kind = kind;
    s.id = id;
    s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2, s.cx = cx, s.cy = cy, s.radius = r;
    return s;
}

ShapeRecord box(std::int32_t id, float w, float h) {
    ShapeRecord s = rec('b', id);
    s.width = w, s.height = h;
    return s;
}

// The 300 x 200 rectangle as the reader writes it, with its turned copy.
ShapeStore rectangle(std::int32_t id) {
    return {box(id, 300, 200),          rec('1', id, 0, 0, 300, 0),   rec('1', id, 300, 0, 300, 200),
            rec('1', id, 300, 200, 0, 200), rec('1', id, 0, 200, 0, 0), rec('R', id),
            rec('1', id, 0, 300, 0, 0), rec('1', id, 0, 0, 200, 0),   rec('1', id, 200, 0, 200, 300),
            rec('1', id, 200, 300, 0, 300), rec('E', id)};
}

// A half circle of radius 50 over the chord (0, 50) - (100, 50), drawn
// counter-clockwise ('3', below the chord) or clockwise ('2', same records
// mirrored so the arc lies above the chord at y = 0).
ShapeStore halfCircle(std::int32_t id, char kind) {
    const float chordY = kind == '3' ? 50 : 0;
    return {box(id, 100, 50), rec(kind, id, 0, chordY, 100, chordY, 50, chordY, 50),
            rec('1', id, 100, chordY, 0, chordY), rec('R', id), rec('E', id)};
}

OutlineStroke line(double x1, double y1, double x2, double y2) {
    OutlineStroke s;
    s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2;
    return s;
}

// The point halfway along an arc stroke, on the target.
void midpoint(const OutlineStroke& s, double& x, double& y) {
    const double t = (s.startDeg + s.spanDeg / 2) * std::numbers::pi / 180;
    x = s.left + s.width / 2 + s.width / 2 * std::cos(t);
    y = s.top + s.height / 2 - s.height / 2 * std::sin(t);
}

TEST(OutlineStrokes, TileDrawsTheRecordsOfItsTurn) {
    ShapeStore store = rectangle(7);
    const ShapeStore other = rectangle(8);
    store.insert(store.begin(), other.begin(), other.end());
    struct Case {
        const char* name;
        bool turned;
        double gap;
        int height;
        std::vector<OutlineStroke> expected;
    } cases[] = {
        // 0.5 px/mm, a tile of 150 x 100: y grows downward from the tile's top.
        {"as read", false, 0, 100,
         {line(0, 100, 150, 100), line(150, 100, 150, 0), line(150, 0, 0, 0), line(0, 0, 0, 100)}},
        // A rotated tile is 100 x 150 and draws the turned copy.
        {"turned", true, 0, 150,
         {line(0, 0, 0, 150), line(0, 150, 100, 150), line(100, 150, 100, 0), line(100, 0, 0, 0)}},
        // The gap of 2 mm moves the outline by one pixel right and up.
        {"gap", false, 2, 100,
         {line(1, 99, 151, 99), line(151, 99, 151, -1), line(151, -1, 1, -1), line(1, -1, 1, 99)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OutlineStrokes(store, 7, c.turned, TileOutlineMapping(0.5, c.gap, c.height)), c.expected);
    }
    EXPECT_TRUE(OutlineStrokes(store, 9, false, TileOutlineMapping(0.5, 0, 100)).empty());
}

TEST(OutlineStrokes, PixelsRoundHalvesToEven) {
    const ShapeStore store = {box(1, 5, 5), rec('1', 1, 1, 3, 5, 5)};
    // 0.5 * 1 = 0.5 -> 0, 0.5 * 3 = 1.5 -> 2, 0.5 * 5 = 2.5 -> 2.
    EXPECT_EQ(OutlineStrokes(store, 1, false, TileOutlineMapping(0.5, 0, 10)),
              (std::vector<OutlineStroke>{line(0, 8, 2, 8)}));
}

TEST(OutlineStrokes, ArcsRunInTheirDirection) {
    struct Case {
        char kind;
        double midX, midY;  // the arc's middle on the target
    } cases[] = {
        {'3', 50, 50},  // counter-clockwise from (0, 50): below the chord, which is the tile's top
        {'2', 50, 0},   // clockwise from (0, 0): above the chord, the tile's bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto strokes = OutlineStrokes(halfCircle(3, c.kind), 3, false, TileOutlineMapping(1, 0, 50));
        ASSERT_EQ(strokes.size(), 2u);
        const OutlineStroke& arc = strokes[0];
        ASSERT_TRUE(arc.arc);
        EXPECT_DOUBLE_EQ(arc.left, 0);
        EXPECT_DOUBLE_EQ(arc.width, 100);
        EXPECT_DOUBLE_EQ(arc.height, 100);
        EXPECT_DOUBLE_EQ(arc.spanDeg, 180);
        double x = 0, y = 0;
        midpoint(arc, x, y);
        EXPECT_NEAR(x, c.midX, 1e-9);
        EXPECT_NEAR(y, c.midY, 1e-9);
        EXPECT_FALSE(strokes[1].arc);
    }
}

TEST(OutlineStrokes, QuarterArcsAndTheWholeCircle) {
    // Counter-clockwise quarter from (10, 0) to (0, 10) around (0, 0), drawn
    // at 1 px/mm in an area 20 high with the outline moved by (10, 10).
    const ShapeStore quarter = {box(1, 10, 10), rec('3', 1, 20, 10, 10, 20, 10, 10, 10)};
    const auto q = OutlineStrokes(quarter, 1, false, TileOutlineMapping(1, 0, 20));
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].startDeg, 0, 1e-9);
    EXPECT_NEAR(q[0].spanDeg, 90, 1e-9);
    // The same quarter clockwise covers the other three quarters.
    ShapeStore cw = quarter;
    cw[1].kind = '2';
    const auto w = OutlineStrokes(cw, 1, false, TileOutlineMapping(1, 0, 20));
    EXPECT_NEAR(w[0].startDeg, 90, 1e-9);
    EXPECT_NEAR(w[0].spanDeg, 270, 1e-9);
    // Start and end on the same radial: the whole circle.
    const ShapeStore full = {box(1, 20, 20), rec('3', 1, 20, 10, 20, 10, 10, 10, 10)};
    EXPECT_NEAR(OutlineStrokes(full, 1, false, TileOutlineMapping(1, 0, 20))[0].spanDeg, 360, 1e-9);
}

TEST(OutlineStrokes, PreviewBoxAndReportBox) {
    // The preview box 400 x 267 for 300 x 200: line ends stay inside the box.
    const auto preview = OutlineStrokes(rectangle(1), 1, false, PreviewOutlineMapping(400, 267, 300, 200));
    ASSERT_EQ(preview.size(), 4u);
    EXPECT_EQ(preview[0], line(0, 266, 399, 266));
    EXPECT_EQ(preview[2], line(399, 0, 0, 0));
    // A report box is not rounded: 30 x 20 units for the 300 x 200 detail.
    const auto report = OutlineStrokes(rectangle(1), 1, false, BoxOutlineMapping(30.5, 20.25, 300, 200));
    EXPECT_DOUBLE_EQ(report[0].x2, 30.5);
    EXPECT_DOUBLE_EQ(report[0].y1, 20.25);
    EXPECT_DOUBLE_EQ(report[1].y2, 0);
}

TEST(OutlineStrokes, DamagedRecordsDrawNothingAndHugeArcsStayDrawable) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    const ShapeStore damaged = {box(1, 10, 10), rec('1', 1, nan, 0, 1, 1), rec('3', 1, 0, 0, 1, 1, 0, inf, 5),
                                rec('9', 1, 0, 0, 5, 5), rec('1', 1, 0, 0, 3e38f, -3e38f), rec('1', 1, 0, 0, 10, 10)};
    const auto strokes = OutlineStrokes(damaged, 1, false, TileOutlineMapping(1, 0, 10));
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_LE(std::fabs(strokes[0].x2), 100000.0);  // clipped to the band around the tile
    EXPECT_EQ(strokes[1], line(0, 10, 10, 0));

    // A shallow arc of a circle of radius 1e7 mm over a chord of 1000 mm,
    // counter-clockwise from the right end over the top to the left end.
    const double r = 1e7, half = 500;
    const double sag = r - std::sqrt(r * r - half * half);
    const ShapeStore shallow = {box(1, 1000, float(sag)), rec('3', 1, 1000, 0, 0, 0, 500, float(sag - r), float(r))};
    const auto lines = OutlineStrokes(shallow, 1, false, TileOutlineMapping(1, 0, 10));
    ASSERT_GE(lines.size(), 8u);
    for (const OutlineStroke& s : lines) {
        EXPECT_FALSE(s.arc);
        for (double v : {s.x1, s.y1, s.x2, s.y2}) EXPECT_LE(std::fabs(v), 100010.0);
    }
    EXPECT_NEAR(lines.front().x1, 1000, 1);  // counter-clockwise: from the right end
    EXPECT_NEAR(lines.back().x2, 0, 1);
}

}  // namespace
}  // namespace kalvex
