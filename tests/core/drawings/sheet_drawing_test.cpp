// The sheet description and its drawings: shape outlines joined into paths
// with the arcs' bulges (their sign survives the DXF and SVG conventions),
// the numbered file names and the formats an output name asks for.

#include <gtest/gtest.h>

#include "core/drawings/drawing_files.h"
#include "core/drawings/sheet_drawing.h"

namespace kalvex {
namespace {

ShapeRecord box(std::int32_t id, float w, float h) {
    ShapeRecord r;
    r.kind = 'b';
    r.width = w, r.height = h;
    r.id = id;
    return r;
}
ShapeRecord line(std::int32_t id, float x1, float y1, float x2, float y2) {
    ShapeRecord r;
    r.kind = '1';
    r.x1 = x1, r.y1 = y1, r.x2 = x2, r.y2 = y2;
    r.id = id;
    return r;
}
ShapeRecord arc(std::int32_t id, char kind, float x1, float y1, float x2, float y2, float cx, float cy, float radius) {
    ShapeRecord r = line(id, x1, y1, x2, y2);
    r.kind = kind;
    r.cx = cx, r.cy = cy, r.radius = radius;
    return r;
}
ShapeRecord marker(std::int32_t id, char kind) {
    ShapeRecord r;
    r.kind = kind;
    r.id = id;
    return r;
}

//   .-~~-.      a half-round table top 200 x 100: the straight edge along
//  /      \     the bottom, the arc over the top, counter-clockwise from
//  +------+     (200, 0) to (0, 0) as seen on paper
TEST(OutlinePaths, ArcsBecomeBulgesWhicheverWayTheyAreStored) {
    struct Case {
        const char* name;
        ShapeStore shapes;
        std::vector<OutlineVertex> vertices;
        bool closed;
    };
    const std::vector<Case> cases = {
        {"counter-clockwise record", {box(5, 200, 100), line(5, 0, 0, 200, 0), arc(5, '3', 200, 0, 0, 0, 100, 0, 100)},
         {{0, 0, 0}, {200, 0, 1}}, true},
        // '2' runs counter-clockwise from its second point to its first.
        {"clockwise record", {box(5, 200, 100), line(5, 0, 0, 200, 0), arc(5, '2', 0, 0, 200, 0, 100, 0, 100)},
         {{0, 0, 0}, {200, 0, 1}}, true},
        // The arc stored first: the path starts where it does.
        {"line stored backwards", {box(5, 200, 100), arc(5, '3', 200, 0, 0, 0, 100, 0, 100), line(5, 200, 0, 0, 0)},
         {{200, 0, 1}, {0, 0, 0}}, true},
        {"lower half", {box(5, 200, 100), line(5, 0, 0, 200, 0), arc(5, '2', 200, 0, 0, 0, 100, 0, 100)},
         {{0, 0, 0}, {200, 0, -1}}, true},
        {"quarter arc", {box(5, 100, 100), line(5, 0, 0, 100, 0), arc(5, '3', 100, 0, 0, 100, 0, 0, 100),
                         line(5, 0, 100, 0, 0)},
         {{0, 0, 0}, {100, 0, 0.41421356}, {0, 100, 0}}, true},
        {"open run", {box(5, 200, 100), line(5, 0, 0, 200, 0), line(5, 200, 0, 200, 50)},
         {{0, 0, 0}, {200, 0, 0}, {200, 50, 0}}, false},
        {"records of other shapes left out",
         {box(5, 200, 100), line(9, 7, 7, 8, 8), line(5, 0, 0, 200, 0), arc(5, '3', 200, 0, 0, 0, 100, 0, 100)},
         {{0, 0, 0}, {200, 0, 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<OutlinePath> paths = OutlinePaths(c.shapes, 5, false, 0);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(paths[0].closed, c.closed);
        ASSERT_EQ(paths[0].vertices.size(), c.vertices.size());
        for (std::size_t i = 0; i < c.vertices.size(); ++i) {
            EXPECT_NEAR(paths[0].vertices[i].x, c.vertices[i].x, 1e-4) << i;
            EXPECT_NEAR(paths[0].vertices[i].y, c.vertices[i].y, 1e-4) << i;
            EXPECT_NEAR(paths[0].vertices[i].bulge, c.vertices[i].bulge, 1e-6) << i;
        }
    }
}

TEST(OutlinePaths, TurnedCopyGapAndGaps) {
    const ShapeStore shapes = {box(5, 200, 100), line(5, 0, 0, 200, 0), line(5, 300, 0, 300, 50), marker(5, 'R'),
                               line(5, 0, 0, 0, 200), marker(5, 'E')};
    // Two runs that do not meet stay two paths.
    EXPECT_EQ(OutlinePaths(shapes, 5, false, 0).size(), 2u);
    const std::vector<OutlinePath> turned = OutlinePaths(shapes, 5, true, 2);
    ASSERT_EQ(turned.size(), 1u);
    ASSERT_EQ(turned[0].vertices.size(), 2u);
    EXPECT_DOUBLE_EQ(turned[0].vertices[1].y, 202);  // the gap shifts the outline inside its box
    EXPECT_TRUE(OutlinePaths(shapes, 6, false, 0).empty());
}

TEST(Drawings, HalfRoundOutlineInBothFormats) {
    SheetDrawing s;
    s.X = 1000, s.Y = 500;
    DrawnDetail d;
    d.number = 3;
    d.x = 100, d.y = 50, d.w = 200, d.h = 100, d.sizeA = 200, d.sizeB = 100;
    d.outline = OutlinePaths({box(5, 200, 100), line(5, 0, 0, 200, 0), arc(5, '3', 200, 0, 0, 0, 100, 0, 100)}, 5,
                             false, 0);
    s.details.push_back(d);
    const std::string dxf = DxfDrawing(s, {});
    // y upward: the straight edge at the box's bottom, 500 - 50 - 100.
    EXPECT_NE(dxf.find(" 10\n100.000\n 20\n350.000\n"), std::string::npos);
    EXPECT_NE(dxf.find(" 42\n1.000000000\n"), std::string::npos);
    EXPECT_EQ(dxf.find("CUTNUMBERS"), std::string::npos);
    EXPECT_EQ(dxf.substr(dxf.size() - 8), "  0\nEOF\n");
    // SVG y grows downward: from (300, 150) over the top to (100, 150) runs
    // counter-clockwise on paper, sweep flag 0.
    const std::string svg = SvgDrawing(s, {});
    EXPECT_NE(svg.find("d=\"M 100 150 L 300 150 A 100 100 0 0 0 100 150 Z\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("width=\"1000mm\" height=\"500mm\" viewBox=\"0 0 1000 500\""), std::string::npos);
}

TEST(Drawings, FileNamesAndFormats) {
    struct Case {
        const char* name;
        bool ok;
        DrawingFormat format;
    };
    for (const Case& c : std::vector<Case>{{"a.dxf", true, DrawingFormat::Dxf},
                                           {"dir.svg/A.SVG", true, DrawingFormat::Svg},
                                           {"a.Dxf", true, DrawingFormat::Dxf},
                                           {".dxf", false, DrawingFormat::Dxf},
                                           {"a.dxf.png", false, DrawingFormat::Dxf},
                                           {"dxf", false, DrawingFormat::Dxf}}) {
        DrawingFormat f = DrawingFormat::Dxf;
        EXPECT_EQ(DrawingFormatOf(c.name, f), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(f, c.format) << c.name;
        }
    }
    EXPECT_EQ(NumberedDrawingName("out.d/kitchen.dxf", 1), "out.d/kitchen-01.dxf");
    EXPECT_EQ(NumberedDrawingName("k.SVG", 12), "k-12.SVG");
    EXPECT_EQ(NumberedDrawingName("k.svg", 123), "k-123.svg");
    EXPECT_EQ(DrawingNumber(2070), "2070");
    EXPECT_EQ(DrawingNumber(5.6000001), "5.6");
    EXPECT_EQ(DrawingNumber(-0.0001), "0");
}

}  // namespace
}  // namespace kalvex
