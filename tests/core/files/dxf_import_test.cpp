// Reading shaped details from DXF drawings: the outline records, the
// closing rule, arcs from bulges and their bounding box, the turned copy,
// the refusals, and the detail row "Добавить" appends.

#include <cmath>
#include <numbers>
#include <random>
#include <sstream>

#include "core/files/dxf_import.h"
#include "files_fixture.h"

namespace kalvex {
namespace {

using testing::CountingIds;
using testing::englishMessages;
using testing::sampleCatalogue;
using testing::testOptions;

// One vertex, with its bulge when it has one.
struct V {
    // Coordinates stay text so that a case can write a malformed number.
    std::string x, y;
    // Empty means the vertex has no group 42.
    std::string bulge = "";
};

struct Polyline {
    std::vector<V> vertices;
    // Written as group 70: 1 when closed, 0 when open.
    bool closed = true;
    bool constantWidth = true;  // group 43 written
};

// A drawing as a writer lays it out: a header section, then the entities.
std::string drawing(const std::vector<Polyline>& polylines, const std::string& eol = "\n") {
    // A shorter header than the examples': only the version, then the ENTITIES section.
    std::vector<std::string> l = {"  0", "SECTION", "  2", "HEADER", "  9", "$ACADVER", "  1", "AC1015",
                                  "  0", "ENDSEC", "  0", "SECTION", "  2", "ENTITIES"};
    for (const Polyline& p : polylines) {
        for (const char* s : {"  0", "LWPOLYLINE", "  5", "2F", "100", "AcDbEntity", "  8", "0", "100", "AcDbPolyline"})
            l.push_back(s);
        l.push_back(" 90");
        // Group 90 holds this polyline's vertex count.
        l.push_back(std::to_string(p.vertices.size()));
        l.push_back(" 70");
        l.push_back(p.closed ? "1" : "0");
        if (p.constantWidth) {
            l.push_back(" 43");
            l.push_back("0.0");
        }
        for (const V& v : p.vertices) {
            l.insert(l.end(), {" 10", v.x, " 20", v.y});
            if (!v.bulge.empty()) l.insert(l.end(), {" 42", v.bulge});
        }
    }
    l.insert(l.end(), {"  0", "ENDSEC", "  0", "EOF"});
    std::string out;
    // eol lets a case choose LF or CR LF line ends.
    for (const std::string& s : l) out += s + eol;
    return out;
}

// Reads through ReadDxfOutline with a fresh CountingIds passed by std::ref, so the reader calls
// that one generator. The expected records below carry 1000, the identifier these reads receive.
std::optional<ShapeStore> read(const std::string& text) {
    std::istringstream in(text);
    CountingIds ids;
    return ReadDxfOutline(in, std::ref(ids));
}

// A straight segment record, kind '1'.
ShapeRecord line(float x1, float y1, float x2, float y2) {
    ShapeRecord r;
    r.kind = '1';
    r.x1 = x1, r.y1 = y1, r.x2 = x2, r.y2 = y2;
    r.id = 1000;
    return r;
}
// A record without geometry. The tests use 'b' for the box, with width and height; 'R' between the
// segments as read and the turned copy; and 'E' last.
ShapeRecord marker(char kind, float w = -1, float h = -1) {
    ShapeRecord r;
    r.kind = kind;
    r.width = w, r.height = h;
    r.id = 1000;
    return r;
}

// Runs counter-clockwise from the origin and is closed, so the reader adds the segment back to (0,
// 0).
const Polyline kRectangle{{{"0", "0"}, {"300", "0"}, {"300", "200"}, {"0", "200"}}};

// The closed 300 x 200 rectangle in its three spellings gives the same records.
TEST(DxfOutline, RectangleRecordsInOrder) {
    // The store holds the box, the four segments as read, 'R', the same four turned, then 'E'. For
    // example, (300, 0) turns to (0, 0), the start of the second turned segment.
    const ShapeStore expected = {
        marker('b', 300, 200),
        line(0, 0, 300, 0), line(300, 0, 300, 200), line(300, 200, 0, 200), line(0, 200, 0, 0),
        marker('R'),
        // (x, y) becomes (y, 300 - x)
        line(0, 300, 0, 0), line(0, 0, 200, 0), line(200, 0, 200, 300), line(200, 300, 0, 300),
        marker('E'),
    };
    // In these spellings a closing vertex off by 0.00001 counts as the first one and is dropped.
    // The shifted rectangle is moved back so that its box starts at (0, 0).
    struct Case {
        const char* name;
        Polyline p;
        std::string eol;
    } cases[] = {
        {"closed flag, four vertices", kRectangle, "\n"},
        {"last vertex equals the first", {{{"0", "0"}, {"300", "0"}, {"300", "200"}, {"0", "200"}, {"0.00001", "0"}}}, "\n"},
        {"no constant width group 43", {kRectangle.vertices, true, false}, "\n"},
        {"CR LF line ends", kRectangle, "\r\n"},
        {"moved away from the origin", {{{"1000", "-50"}, {"1300", "-50"}, {"1300", "150"}, {"1000", "150"}}}, "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = read(drawing({c.p}, c.eol));
        ASSERT_TRUE(r);
        // Store equality compares every record, identifiers included.
        EXPECT_EQ(*r, expected);
    }
}

// Polylines follow one another in the table and join into one outline when
// only vertex and bulge codes lie between them.
TEST(DxfOutline, PolylinesJoinAndAnOtherCodeEndsTheOutline) {
    // Two open polylines, (0,0)-(100,0) and (100,50)-(0,50). Only vertex codes lie between them,
    // so they join into one four-vertex outline.
    const auto joined = read(drawing({{{{"0", "0"}, {"100", "0"}}, false}, {{{"100", "50"}, {"0", "50"}}, false}}));
    ASSERT_TRUE(joined);
    // Eleven records: the box, four segments, 'R', four turned segments and 'E'.
    ASSERT_EQ(joined->size(), 11u);
    EXPECT_EQ(joined->front(), marker('b', 100, 50));
    // The segment bridging the two polylines.
    EXPECT_EQ((*joined)[2], line(100, 0, 100, 50));
    EXPECT_EQ((*joined)[4], line(0, 50, 0, 0));  // the closing vertex was appended

    // A start width group between the third and fourth vertex: the outline
    // is the triangle of the first three.
    std::string text = drawing({kRectangle});
    const std::string third = " 10\n300\n 20\n200\n";
    // Group 40 after the third vertex is neither a vertex nor a bulge code, so the outline stops
    // at (300, 200).
    text.insert(text.find(third) + third.size(), " 40\n5.0\n");
    const auto cut = read(text);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), 9u);  // b, 3 segments, R, 3 segments, E
    // The closing segment now runs from the third vertex straight back to (0, 0).
    EXPECT_EQ((*cut)[3], line(300, 200, 0, 0));
}

float distance(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

// The box of an arc, found by walking along it in its own direction.
void sampledBox(double cx, double cy, double r, double startDeg, double spanDeg, double& minX, double& maxX,
                double& minY, double& maxY) {
    // 20001 evenly spaced samples, enough to find the box within a few thousandths.
    for (int i = 0; i <= 20000; ++i) {
        const double a = (startDeg + spanDeg * i / 20000.0) * std::numbers::pi / 180;
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
}

TEST(DxfOutline, HalfCircleOfRadius50LiesBelowItsChord) {
    // Bulge 1 is a half circle. Counter-clockwise from (0,0) to (100,0), it bulges below the chord
    // to y = -50. Shifting the box to start at 0 moves the chord to y = 50 and the centre to (50,
    // 50), giving a 100 x 50 box.
    const auto r = read(drawing({{{{"0", "0", "1"}, {"100", "0"}}}}));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 7u);
    EXPECT_EQ((*r)[0], marker('b', 100, 50));
    const ShapeRecord& arc = (*r)[1];
    // Kind '3' marks a counter-clockwise arc and '2' a clockwise one.
    EXPECT_EQ(arc.kind, '3');
    EXPECT_FLOAT_EQ(arc.x1, 0);
    EXPECT_FLOAT_EQ(arc.y1, 50);
    EXPECT_FLOAT_EQ(arc.x2, 100);
    EXPECT_FLOAT_EQ(arc.y2, 50);
    EXPECT_NEAR(arc.cx, 50, 1e-4);
    EXPECT_NEAR(arc.cy, 50, 1e-4);
    EXPECT_NEAR(arc.radius, 50, 1e-4);
    EXPECT_EQ((*r)[2], line(100, 50, 0, 50));
    EXPECT_EQ((*r)[3], marker('R'));
    // Turned: the centre (50, 50) goes to (50, 100 - 50).
    EXPECT_EQ((*r)[4].kind, '3');
    // The start (0, 50) turns to (50, 100 - 0) = (50, 100), by (x, y) to (y, w - x) with w = 100.
    EXPECT_NEAR((*r)[4].x1, 50, 1e-4);
    EXPECT_NEAR((*r)[4].y1, 100, 1e-4);
    EXPECT_NEAR((*r)[4].x2, 50, 1e-4);
    EXPECT_NEAR((*r)[4].y2, 0, 1e-4);
    EXPECT_NEAR((*r)[4].cx, 50, 1e-4);
    EXPECT_NEAR((*r)[4].cy, 50, 1e-4);

    // The same chord with bulge -1 runs clockwise, above it.
    const auto cw = read(drawing({{{{"0", "0", "-1"}, {"100", "0"}}}}));
    ASSERT_TRUE(cw);
    EXPECT_EQ((*cw)[1].kind, '2');
    EXPECT_EQ((*cw)[0], marker('b', 100, 50));
    EXPECT_NEAR((*cw)[1].y1, 0, 1e-4);  // the chord is now the bottom edge
    EXPECT_NEAR((*cw)[1].cy, 0, 1e-4);
}

// Clockwise arcs on the circle of radius 10 around (0, 0) that pass its
// leftmost point, starting in each quadrant, then a straight line back.
TEST(DxfOutline, ClockwiseArcThroughTheLeftmostPointWidensTheBox) {
    // Each case gives the start angle and the clockwise span; the leftmost point is at 180
    // degrees. Starting at 200 with a span of 40, the arc ends at 160 and crosses it. Starting at
    // 170 with a span of 340, it ends at -170 without reaching it, while a span of 355 ends at
    // -185 and does.
    struct Case {
        double startDeg, spanDeg;  // clockwise span
        bool passesLeft;
    } cases[] = {{200, 40, true}, {300, 210, true}, {45, 270, true}, {135, 325, true}, {170, 355, true},
                 {170, 340, false}, {100, 60, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startDeg);
        const double pi = std::numbers::pi;
        // Clockwise, so the end angle lies below the start.
        const double endDeg = c.startDeg - c.spanDeg;
        auto fmt = [](double v) {
            // Four decimals, as the drawing carries them.
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.4f", v);
            return std::string(buf);
        };
        const double sx = 10 * std::cos(c.startDeg * pi / 180), sy = 10 * std::sin(c.startDeg * pi / 180);
        const double ex = 10 * std::cos(endDeg * pi / 180), ey = 10 * std::sin(endDeg * pi / 180);
        // A negative bulge makes the arc clockwise, and its size is the tangent of a quarter of
        // the span.
        const double bulge = -std::tan(c.spanDeg * pi / 180 / 4);
        const auto r = read(drawing({{{{fmt(sx), fmt(sy), fmt(bulge)}, {fmt(ex), fmt(ey)}}}}));
        ASSERT_TRUE(r);
        EXPECT_EQ((*r)[1].kind, '2');
        // The box starts at the arc's start point. The straight return chord lies inside the box
        // of its two endpoints, so the sampled arc alone gives the outline's box.
        double minX = sx, maxX = sx, minY = sy, maxY = sy;
        sampledBox(0, 0, 10, c.startDeg, -c.spanDeg, minX, maxX, minY, maxY);
        // Guards the case table itself: the sampled arc reaches x = -10 exactly when the case says
        // so.
        EXPECT_EQ(minX < -9.999, c.passesLeft);
        EXPECT_NEAR((*r)[0].width, maxX - minX, 2e-3);
        EXPECT_NEAR((*r)[0].height, maxY - minY, 2e-3);
        // The centre lies as far from the box's left edge as from the circle's leftmost point.
        EXPECT_NEAR((*r)[1].cx, -minX, 2e-3);
        EXPECT_NEAR((*r)[1].radius, 10, 2e-3);
    }
}

// The turned copy of a 300 x 200 outline with arcs lies within 200 x 300.
TEST(DxfOutline, TurnedCopyLiesWithinTheTurnedBox) {
    // A shelf with two rounded corners of radius 50 on the right.
    const auto r = read(drawing({{{{"0", "0"},
                                   {"250", "0", "0.4142"},
                                   {"300", "50"},
                                   {"300", "150", "0.4142"},
                                   {"250", "200"},
                                   {"0", "200"}}}}));
    // 0.4142 is about tan(22.5 degrees), a quarter turn, so each right corner is an arc of radius
    // 50.
    ASSERT_TRUE(r);
    // The width is the w of the turn (x, y) to (y, w - x).
    const float w = r->front().width;
    EXPECT_NEAR(w, 300, 1e-3);
    EXPECT_NEAR(r->front().height, 200, 1e-3);
    std::size_t i = 1;
    std::vector<ShapeRecord> asRead, turned;
    // Records before 'R' are as read; those between 'R' and 'E' are the turned copy.
    for (; (*r)[i].kind != 'R'; ++i) asRead.push_back((*r)[i]);
    for (++i; (*r)[i].kind != 'E'; ++i) turned.push_back((*r)[i]);
    // 'E' must be the last record.
    ASSERT_EQ(i, r->size() - 1);
    // Six segments: four lines and two arcs.
    ASSERT_EQ(asRead.size(), 6u);
    ASSERT_EQ(turned.size(), asRead.size());
    for (std::size_t k = 0; k < turned.size(); ++k) {
        const ShapeRecord &a = asRead[k], &t = turned[k];
        EXPECT_EQ(t.kind, a.kind);
        EXPECT_FLOAT_EQ(t.x1, a.y1);
        EXPECT_FLOAT_EQ(t.y1, w - a.x1);
        EXPECT_FLOAT_EQ(t.x2, a.y2);
        EXPECT_FLOAT_EQ(t.y2, w - a.x2);
        // Turned points must lie inside 200 x 300, with a thousandth of slack.
        for (float x : {t.x1, t.x2}) EXPECT_TRUE(x >= -1e-3 && x <= 200 + 1e-3) << x;
        for (float y : {t.y1, t.y2}) EXPECT_TRUE(y >= -1e-3 && y <= 300 + 1e-3) << y;
        // For arcs, the turned radius stays 50 and the end point lies on the turned circle.
        if (t.kind != '1') {
            EXPECT_NEAR(t.radius, 50, 0.01);
            EXPECT_NEAR(distance(t.x2, t.y2, t.cx, t.cy), t.radius, 0.01);
        }
    }
    // The first corner runs counter-clockwise from (250, 0) to (300, 50) and is centred at (250,
    // 50).
    EXPECT_EQ(asRead[1].kind, '3');
    EXPECT_NEAR(asRead[1].cx, 250, 0.01);
    EXPECT_NEAR(asRead[1].cy, 50, 0.01);
}

TEST(DxfOutline, ZeroBulgeIsAStraightSegment) {
    // Bulge 0 and bulge 0.00001 both give straight lines, so a bulge this small counts as none.
    const auto r = read(drawing({{{{"0", "0", "0"}, {"100", "0", "0.00001"}, {"100", "40"}}}}));
    ASSERT_TRUE(r);
    // Three vertices give nine records: the box, three lines, 'R', three turned lines and 'E'.
    ASSERT_EQ(r->size(), 9u);
    EXPECT_EQ((*r)[0], marker('b', 100, 40));
    EXPECT_EQ((*r)[1], line(0, 0, 100, 0));
    EXPECT_EQ((*r)[2], line(100, 0, 100, 40));
    // The closing segment from the last vertex back to (0, 0).
    EXPECT_EQ((*r)[3], line(100, 40, 0, 0));
}

TEST(DxfOutline, EveryRecordCarriesOneNewIdentifier) {
    std::istringstream in(drawing({kRectangle}));
    int drawn = 0;
    // A generator that counts its calls.
    const auto r = ReadDxfOutline(in, [&] {
        ++drawn;
        return 777999111;
    });
    ASSERT_TRUE(r);
    // One call serves the whole outline, and every record shares the identifier.
    EXPECT_EQ(drawn, 1);
    for (const ShapeRecord& s : *r) EXPECT_EQ(s.id, 777999111);
}

// Replaces the first occurrence only; a missing `from` fails the test and leaves the text
// unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The search resumes after the inserted text, so a `to` that contains `from` is not replaced
// again.
std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Random bytes with the keywords among them.
std::string binaryNoise() {
    // The fixed seed gives the same noise on every run.
    std::mt19937 gen(7);
    std::string s;
    for (int i = 0; i < 4096; ++i) s.push_back(char(gen() & 0xFF));
    // The explicit length keeps the string's bytes exact. The keywords ENTITIES and AcDbPolyline
    // and a vertex code lie among nulls, with bytes above 127 where the coordinate should stand.
    s += std::string("\nENTITIES\n", 10) + std::string(3, '\0') + "\nAcDbPolyline\n 10\n\x80\x81\n";
    for (int i = 0; i < 4096; ++i) s.push_back(char(gen() & 0xFF));
    return s;
}

std::string manyVertices(int n) {
    Polyline p;
    // A zigzag: x counts up, y alternates between 0 and 10, and the polyline is open. Its last
    // point differs from the first, so the reader adds a closing vertex, making n + 1.
    for (int i = 0; i < n; ++i) p.vertices.push_back({std::to_string(i), std::to_string(i % 2 ? 10 : 0)});
    p.closed = false;
    return drawing({p});
}

TEST(DxfOutline, RefusalsTableNeverCrashes) {
    const std::string good = drawing({kRectangle});
    // One million '7' characters, used once as a number and once as an unknown line.
    const std::string hugeLine(1'000'000, '7');
    const std::string binary = binaryNoise();
    // The cases set these limits. Group codes need their leading blanks. A number must be a plain
    // decimal that fits a float, so a comma, a word, NaN, inf, 1e308 and 1e39 all fail. An
    // overlong number fails, while an overlong unrelated line is skipped. A bulge needs a vertex
    // before it, and only one bulge may follow it. An outline needs more than one vertex, and 48
    // vertices plus the closing one pass while 49 plus it fail. Blanks around a number are
    // allowed. The text "300\n 20\n0" is the second vertex's x with its y of 0.
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    } cases[] = {
        {"empty file", "", false},
        {"no ENTITIES", replaced(good, "ENTITIES", "BLOCKS"), false},
        {"ENTITIES without a polyline", replaced(good, "AcDbPolyline", "AcDbLine"), false},
        {"codes without leading blanks", replacedAll(replacedAll(good, " 10\n", "10\n"), " 20\n", "20\n"), false},
        {"a number with a comma", replaced(good, "300\n 20\n0", "300,5\n 20\n0"), false},
        {"a word for a number", replaced(good, "300\n 20\n0", "abc\n 20\n0"), false},
        {"NaN", replaced(good, "300\n 20\n0", "nan\n 20\n0"), false},
        {"inf", replaced(good, "300\n 20\n0", "inf\n 20\n0"), false},
        {"1e308", replaced(good, "300\n 20\n0", "1e308\n 20\n0"), false},
        {"1e39 overflows a float", replaced(good, "300\n 20\n0", "1e39\n 20\n0"), false},
        {"an unreadable bulge", replaced(good, " 10\n300\n 20\n0\n", " 10\n300\n 20\n0\n 42\nx\n"), false},
        {"a million-character number", replaced(good, "300\n 20\n0", hugeLine + "\n 20\n0"), false},
        {"a million-character line between entities", replaced(good, "  0\nLWPOLYLINE", hugeLine + "\n  0\nLWPOLYLINE"), true},
        {"the file ends after a vertex code", good.substr(0, good.find(" 10\n300") + 4), false},
        {"a bulge before the first vertex", replaced(good, " 10\n0\n 20\n0\n", " 42\n1\n 10\n0\n 20\n0\n"), false},
        {"two bulges in a row", replaced(good, " 10\n300\n 20\n0\n", " 10\n300\n 20\n0\n 42\n1\n 42\n1\n"), false},
        {"a single vertex", drawing({{{{"5", "5"}}}}), false},
        {"48 vertices and the closing one", manyVertices(48), true},
        {"49 vertices and the closing one", manyVertices(49), false},
        {"60 vertices", manyVertices(60), false},
        {"binary", binary, false},
        {"binary inside a polyline", replaced(good, " 10\n300\n 20\n0\n", binary), false},
        {"blanks around a number", replaced(good, "300\n 20\n0", "  300.0 \n 20\n0"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only whether an outline comes back is checked; none of these inputs may crash the
        // reader.
        EXPECT_EQ(read(c.text).has_value(), c.ok);
    }
}

class DxfImportFile : public testing::ScratchDir {};

TEST_F(DxfImportFile, MessagesAndThePreviewOfAnImport) {
    const MessageTable table = englishMessages();
    writeText("shelf.dxf", drawing({kRectangle}));
    CountingIds ids;
    // Passed by std::ref, so this generator is shared with the failing imports below.
    const DxfImportResult ok = ImportDxfDetail(path("shelf.dxf"), std::ref(ids), table);
    EXPECT_FALSE(ok.preview.failed);
    EXPECT_TRUE(ok.preview.canAdd);
    // Eleven records: the box, four segments, 'R', four turned segments and 'E'.
    EXPECT_EQ(ok.preview.records.size(), 11u);
    EXPECT_EQ(ok.status, (StatusMessage{"Part from AutoCAD is Loaded. File: \"" + path("shelf.dxf") + "\"", IconInfo, 20}));

    // A missing file is damaged, as the program always said; the folder
    // (an empty name) is not a file at all.
    const std::pair<std::string, std::string> cases[] = {
        {"missing.dxf", "File is Destroyed \"" + path("missing.dxf") + "\""},
        {"", "Not a regular file \"" + path("") + "\". Input Data Error"},
    };
    for (const auto& [name, text] : cases) {
        // A missing file and a folder both fail with no records and the error icon.
        const DxfImportResult bad = ImportDxfDetail(path(name), std::ref(ids), table);
        EXPECT_TRUE(bad.preview.failed);
        EXPECT_TRUE(bad.preview.records.empty());
        EXPECT_EQ(bad.status, (StatusMessage{text, IconError, 20}));
    }
    MessageTable russian;
    russian.setLanguage(LangRussian);
    // The damaged-file text follows the table's language.
    EXPECT_EQ(dxfDamagedMessage("a.dxf", russian).text, "Разрушен файл \"a.dxf\"");
}

// A file of 100 MB whose ENTITIES section never ends is read through to its
// end without holding it in memory, and refused.
TEST_F(DxfImportFile, HundredMegabytesWithoutAPolylineAreRefused) {
    {
        // Written in its own scope, so the stream is flushed and closed before the import opens
        // the file.
        std::ofstream out(path("big.dxf"), std::ios::binary);
        out << "ENTITIES\n";
        const std::string block(1 << 20, 'x');
        // 100 lines of one mebibyte each; no polyline ever follows ENTITIES.
        for (int i = 0; i < 100; ++i) out << block << "\n";
    }
    CountingIds ids;
    const DxfImportResult r = ImportDxfDetail(path("big.dxf"), std::ref(ids), englishMessages());
    EXPECT_TRUE(r.preview.failed);
}

TEST(DxfAdd, AppendsTheDetailRowAndCopiesTheRecords) {
    // The 100.126 width is rounded when it lands on the row.
    const auto records = read(drawing({{{{"0", "0"}, {"100.126", "0"}, {"100.126", "40.5"}, {"0", "40.5"}}}}));
    ASSERT_TRUE(records);
    // The third field is the failure flag, as the refusals below show.
    DxfPreview preview{*records, "/jobs/shelf.dxf", false, true};

    JobTables tables;
    // An existing row, so the new one is appended at index 1 and made current.
    tables.rxD.append(DetailRow{});
    // A record already in the store; the new records follow it.
    ShapeStore shapes = {marker('E')};
    JobEditState state;
    state.defaultRotation = 1;
    const Catalogue catalogue = sampleCatalogue();
    // Material index 3 of the sample catalogue.
    ASSERT_TRUE(AddDxfDetail(preview, tables, shapes, catalogue, 3, testOptions(2), state));
    ASSERT_EQ(tables.rxD.size(), 2u);
    const DetailRow& row = tables.rxD.rows[1];
    EXPECT_EQ(tables.rxD.current, 1);
    EXPECT_EQ(row.NC, 2);
    // PD "A" marks the row as shaped, and Fold holds the outline identifier 1000.
    EXPECT_EQ(row.PD, "A");
    EXPECT_EQ(row.Fold, 1000);
    EXPECT_EQ(row.NF, "/jobs/shelf.dxf");
    EXPECT_EQ(row.NameE, "");
    EXPECT_EQ(row.Name, catalogue[3].Mat);
    EXPECT_EQ(row.Rotation, 1);
    // Rounded to two decimals: 100.126 gives 100.13.
    EXPECT_DOUBLE_EQ(*row.X, 100.13);
    EXPECT_DOUBLE_EQ(*row.Y, 40.5);
    ASSERT_EQ(shapes.size(), 1 + records->size());
    EXPECT_TRUE(std::equal(records->begin(), records->end(), shapes.begin() + 1));

    // Nothing without a file name, after a failure or with nothing read.
    for (DxfPreview p : {DxfPreview{*records, "", false, true}, DxfPreview{*records, "a.dxf", true, true},
                         DxfPreview{{}, "a.dxf", false, true}}) {
        // An empty file name, a failed read and an empty record list are each refused.
        EXPECT_FALSE(AddDxfDetail(p, tables, shapes, catalogue, 0, testOptions(2), state));
    }
    // The refusals add no row and no record.
    EXPECT_EQ(tables.rxD.size(), 2u);
    EXPECT_EQ(shapes.size(), 1 + records->size());
}

TEST(DxfAdd, AnIdentifierAlreadyInTheStoreIsReplaced) {
    const auto records = read(drawing({kRectangle}));
    ASSERT_TRUE(records);
    const DxfPreview preview{*records, "a.dxf", false, true};
    JobTables tables;
    // The store already holds identifier 1000, the one the preview's records carry.
    ShapeStore shapes = {marker('b', 5, 5)};  // identifier 1000, as the preview's
    JobEditState state;
    // The extra generator supplies 4242 as the replacement identifier.
    ASSERT_TRUE(AddDxfDetail(preview, tables, shapes, sampleCatalogue(), 0, testOptions(1), state, [] { return 4242; }));
    EXPECT_EQ(tables.rxD.rows[0].Fold, 4242);
    // The row's Fold and every record after the first carry the new identifier.
    for (std::size_t i = 1; i < shapes.size(); ++i) EXPECT_EQ(shapes[i].id, 4242);
}

TEST(DxfPreviewTitle, NameWithoutItsFolder) {
    const MessageTable english = englishMessages();
    // Both '/' and '\\' separate folders, and a bare name is kept as it is.
    EXPECT_EQ(dxfPreviewTitle("/home/u/parts/shelf.dxf", english), "AutoCad Part \"shelf.dxf\"");
    EXPECT_EQ(dxfPreviewTitle("C:\\Parts\\table.dxf", english), "AutoCad Part \"table.dxf\"");
    EXPECT_EQ(dxfPreviewTitle("plain.dxf", english), "AutoCad Part \"plain.dxf\"");
}

TEST(DxfShow, TakesTheCurrentRowsOutlineAndFileName) {
    ShapeRecord other = marker('b', 1, 1);
    other.id = 5;
    const ShapeStore shapes = {other, marker('b', 300, 200), line(0, 0, 1, 1), marker('E')};
    DetailTable rxD;
    // An empty table has no current row to show.
    EXPECT_FALSE(ShowDxfDetailEnabled(rxD));
    DetailRow plain;
    rxD.append(plain);
    // A plain row is current, so showing is off.
    EXPECT_FALSE(ShowDxfDetailEnabled(rxD));
    DetailRow shaped;
    shaped.PD = "A";
    shaped.Fold = 1000;
    shaped.NF = "c:\\parts\\shelf.dxf";
    rxD.append(shaped);
    // Showing is now on, with the shaped row current.
    EXPECT_TRUE(ShowDxfDetailEnabled(rxD));

    const DxfPreview p = ShowDxfDetail(rxD, shapes);
    // The records whose identifier is the row's Fold, 1000, in store order; the box with
    // identifier 5 is left out.
    EXPECT_EQ(p.records, (ShapeStore{shapes[1], shapes[2], shapes[3]}));
    EXPECT_EQ(p.fileName, "c:\\parts\\shelf.dxf");
    // Showing a stored detail does not offer Add.
    EXPECT_FALSE(p.canAdd);
    EXPECT_FALSE(p.failed);

    // A detail whose outline did not come with it shows an empty box.
    rxD.rows[1].Fold = 42;
    // No record carries identifier 42.
    EXPECT_TRUE(ShowDxfDetail(rxD, shapes).records.empty());
}

TEST(DxfPreviewBox, FitsTheOutlinesProportions) {
    struct Case {
        float w, h;
        int left, width, height;
    } cases[] = {
        {300, 200, 10, 400, 267},
        {200, 300, 76, 267, 400},
        {100, 100, 10, 400, 400},
        {100, 0, 10, 400, 1},  // a flat outline still gets a box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        // A window 420 wide gives a 400 square with margins of 10. 300 x 200 scales to 400 x
        // 266.7, rounded to 267. 200 x 300 gives width 267 and left (420 - 267) / 2 = 76.5, which
        // becomes 76.
        const DxfPreviewBox b = FitDxfPreviewBox(420, {marker('b', c.w, c.h)});
        EXPECT_EQ(b.left, c.left);
        EXPECT_EQ(b.width, c.width);
        EXPECT_EQ(b.height, c.height);
        // The client area is the box plus 55, with the buttons 10 below the box.
        EXPECT_EQ(b.clientHeight, c.height + 55);
        EXPECT_EQ(b.buttonsTop, c.height + 10);
    }
    // With no records the box is the full 400 square.
    const DxfPreviewBox empty = FitDxfPreviewBox(420, {});
    EXPECT_EQ(empty.width, 400);
    EXPECT_EQ(empty.height, 400);
}

// Outline records also come from a job's companion file, where any float may
// stand: the box must stay within the square whatever the 'b' record says.
TEST(DxfPreviewBox, StaysInsideTheSquareForDamagedBoxes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float w, h;
    } cases[] = {
        {-1000, -1}, {-3e38f, -1e-38f}, {nan, 200}, {300, nan}, {nan, nan}, {-inf, 5}, {5, inf}, {-5, -1e-30f},
    };
    // Negative, tiny, NaN and infinite sizes must all still give a box between 1 and 400 each way,
    // at least 10 from the left.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
        const DxfPreviewBox b = FitDxfPreviewBox(420, {marker('b', c.w, c.h)});
        EXPECT_GE(b.width, 1);
        EXPECT_LE(b.width, 400);
        EXPECT_GE(b.height, 1);
        EXPECT_LE(b.height, 400);
        EXPECT_GE(b.left, 10);
        EXPECT_EQ(b.clientHeight, b.height + 55);
    }
}

}  // namespace
}  // namespace kalvex
