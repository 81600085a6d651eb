/*
 * Renders one sheet layout as DXF release 12 text or as an SVG document, and writes one file per
 * sheet. The Dxf class collects group-code/value pairs, which polyline, box and text assemble into
 * entities. DxfDrawing emits the header, the tables and the entities, flipping record y (downward
 * from the top edge) with fy. SvgDrawing keeps record y as it is and groups its elements under the
 * same layer names. WriteDrawings takes the format from the extension and stops at the first file
 * that fails to write.
 */
#include "core/drawings/drawing_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>

#include "core/app/messages.h"
#include "core/common/file_io.h"
#include "core/common/text.h"

namespace kalvex {
namespace {

constexpr int kMsgSheet = 106;
constexpr int kMsgPieces = 470;

// Non-finite values print as 0, and a negative value that rounds to zero, such as -0.0004, loses
// its sign.
std::string fixed3(double v) {
    if (!std::isfinite(v)) v = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    if (s == "-0.000") s = "0.000";
    return s;
}

// The height of the texts of a box: readable, yet inside the box when it can.
double labelHeight(double w, double h, double sheetSize) {
    // wanted is at least 8, so the lower bound is always 4. On a 2800 sheet wanted is 28: a 60 x
    // 400 box gets 15, an 8 x 300 box gets 4 (more than a quarter of it), and a 400 x 600 box gets
    // 28.
    const double wanted = std::max(sheetSize / 100, 8.0);
    return std::clamp(std::min(w, h) / 4, std::min(wanted, 4.0), wanted);
}

// A 2800 sheet gives 2800 / 120 ≈ 23.3; sheets under 720 get the floor of 6.
double numberRadius(const SheetDrawing& s) { return std::max(std::max(s.X, s.Y) / 120, 6.0); }

std::string sizeText(double a, double b) { return DrawingNumber(a) + " x " + DrawingNumber(b); }

// The middle of a cut's kerf band and its ends, in record coordinates.
struct CutLine {
    double x1, y1, x2, y2;
};
// pos 100 with kerf 4 puts the line at 102. A vertical cut runs in y from `from` to `to` at x =
// mid, and a horizontal one the other way round.
CutLine cutLine(const SequenceCut& c) {
    const double mid = c.pos + c.kerf / 2;
    if (c.direction == CutDirection::Vertical) return {mid, c.from, mid, c.to};
    return {c.from, mid, c.to, mid};
}

// ---- DXF ----

class Dxf {
public:
    // Group codes are right-aligned to three characters ("  8", " 40", "100"), each followed by
    // its value on the next line.
    void pair(int code, const std::string& value) { out_ << (code < 10 ? "  " : code < 100 ? " " : "") << code << "\n" << value << "\n"; }
    void pair(int code, double value) { pair(code, fixed3(value)); }
    void integer(int code, int value) { pair(code, std::to_string(value)); }
    // x, y and z go under base, base + 10 and base + 20: 10/20/30 for a first point, 11/21/31 for
    // a second.
    void point(double x, double y, int base = 10) {
        pair(base, x);
        pair(base + 10, y);
        pair(base + 20, 0.0);
    }
    std::string text() const { return out_.str(); }

private:
    std::ostringstream out_;
};

// Uses nine decimals, more than fixed3's three, since the bulge (the tangent of a quarter of the
// included angle) sets the arc's curvature.
std::string bulgeText(double b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9f", b);
    return buf;
}

// Release 12 files have one code page; characters beyond ASCII go as
// \U+XXXX, which CAD programs read whatever their code page.
std::string dxfText(const std::string& utf8) {
    // Control characters become spaces, so no value can break the one-line-per-value layout. A
    // lead byte from 0xC0, 0xE0 or 0xF0 takes one, two or three continuation bytes. A stray or
    // cut-short sequence becomes U+FFFD. For example, é (C3 A9) gives (0x03 << 6) | 0x29 = 0xE9.
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += c < 0x20 ? ' ' : char(c);
            ++i;
            continue;
        }
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        std::uint32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
        std::size_t j = i + 1;
        for (int k = 0; k < extra && j < utf8.size() && (static_cast<unsigned char>(utf8[j]) & 0xC0) == 0x80; ++k, ++j)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
        if (extra == 0 || j - i != std::size_t(extra) + 1) cp = 0xFFFD;
        char buf[16];
        std::snprintf(buf, sizeof buf, "\\U+%04X", unsigned(cp));
        out += buf;
        i = j;
    }
    return out;
}

struct Layer {
    const char* name;
    int colour;  // AutoCAD colour index
};

// An R12 polyline: 66 = 1 announces the VERTEX entities, a dummy 0, 0 point follows, flag 70 = 1
// closes it, and SEQEND ends it. A vertex's bulge (code 42, left out when zero) shapes the segment
// to the next vertex.
void polyline(Dxf& d, const char* layer, const std::vector<OutlineVertex>& vertices, bool closed) {
    d.pair(0, "POLYLINE");
    d.pair(8, layer);
    d.integer(66, 1);
    d.point(0, 0);
    d.integer(70, closed ? 1 : 0);
    for (const OutlineVertex& v : vertices) {
        d.pair(0, "VERTEX");
        d.pair(8, layer);
        d.point(v.x, v.y);
        if (v.bulge != 0) d.pair(42, bulgeText(v.bulge));
    }
    d.pair(0, "SEQEND");
    d.pair(8, layer);
}

void box(Dxf& d, const char* layer, double x0, double y0, double x1, double y1) {
    polyline(d, layer, {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}, true);
}

void text(Dxf& d, const char* layer, double x, double y, double height, const std::string& value, bool centred) {
    d.pair(0, "TEXT");
    d.pair(8, layer);
    d.point(x, y);
    d.pair(40, height);
    d.pair(1, dxfText(value));
    // Centring sets horizontal alignment 72 = 1 (centre) and vertical alignment 73 = 2 (middle).
    // Aligned text is placed at the second point (11/21), so that point repeats the first.
    if (centred) {
        d.integer(72, 1);
        d.point(x, y, 11);
        d.integer(73, 2);
    }
}

// ---- SVG ----

std::string xmlEscape(const std::string& s) {
    // Only the four characters that could end a tag or a double-quoted attribute are replaced; all
    // other bytes, UTF-8 included, pass through.
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string n(double v) { return DrawingNumber(v); }

}  // namespace

// sheetIndex is 0-based and shown from 1. Material "Oak", index 2 and 4 copies give "Oak, ", the
// sheet message, " 3: ", the size and then ", 4 " with the pieces message.
std::string DrawingTitle(const SheetDrawing& s, int language) {
    const MessageTable& t = messages();
    std::string title = s.materialName.empty() ? std::string() : s.materialName + ", ";
    title += t.text(kMsgSheet, language) + " " + std::to_string(s.sheetIndex + 1) + ": " + sizeText(s.X, s.Y);
    if (s.copies > 1) title += ", " + std::to_string(s.copies) + " " + t.text(kMsgPieces, language);
    return title;
}

std::string DxfDrawing(const SheetDrawing& s, const DrawingSettings& settings) {
    std::vector<Layer> layers = {{"0", 7},      {"SHEET", 7},  {"TRIM", 8},  {"PARTS", 5},
                                 {"SHAPES", 6}, {"RESTS", 3},  {"LABELS", 7}, {"CUTS", 1}};
    if (settings.cutNumbers) layers.push_back({"CUTNUMBERS", 1});
    const double size = std::max(s.X, s.Y);
    // Record y grows downward from the top edge; DXF y upward from the bottom.
    auto fy = [&](double y) { return s.Y - y; };

    Dxf d;
    d.pair(0, "SECTION");
    d.pair(2, "HEADER");
    d.pair(9, "$ACADVER");
    d.pair(1, "AC1009");
    d.pair(9, "$INSBASE");
    d.point(0, 0);
    d.pair(9, "$EXTMIN");
    d.point(0, 0);
    d.pair(9, "$EXTMAX");
    d.point(s.X, s.Y);
    d.pair(9, "$INSUNITS");
    d.integer(70, 4);  // millimetres
    d.pair(0, "ENDSEC");

    d.pair(0, "SECTION");
    d.pair(2, "TABLES");
    d.pair(0, "TABLE");
    d.pair(2, "LTYPE");
    // One solid linetype (alignment 65, no dash elements, total length 0), which every layer below
    // names.
    d.integer(70, 1);
    d.pair(0, "LTYPE");
    d.pair(2, "CONTINUOUS");
    d.integer(70, 0);
    d.pair(3, "Solid line");
    d.integer(72, 65);
    d.integer(73, 0);
    d.pair(40, 0.0);
    d.pair(0, "ENDTAB");
    d.pair(0, "TABLE");
    d.pair(2, "LAYER");
    // The entry count has to match the layers written next, which include CUTNUMBERS only when it
    // is enabled.
    d.integer(70, int(layers.size()));
    for (const Layer& l : layers) {
        d.pair(0, "LAYER");
        d.pair(2, l.name);
        d.integer(70, 0);
        d.integer(62, l.colour);
        d.pair(6, "CONTINUOUS");
    }
    d.pair(0, "ENDTAB");
    d.pair(0, "TABLE");
    d.pair(2, "STYLE");
    d.integer(70, 1);
    d.pair(0, "STYLE");
    d.pair(2, "STANDARD");
    d.integer(70, 0);
    d.pair(40, 0.0);
    d.pair(41, 1.0);
    d.pair(50, 0.0);
    d.integer(71, 0);
    d.pair(42, 2.5);
    d.pair(3, "txt");
    d.pair(4, "");
    d.pair(0, "ENDTAB");
    d.pair(0, "ENDSEC");

    d.pair(0, "SECTION");
    d.pair(2, "ENTITIES");
    box(d, "SHEET", 0, 0, s.X, s.Y);
    // The trim box is inset by TL and TR from the sides, TB from the bottom and TT from the top,
    // matching the SVG rectangle placed TT below the top.
    box(d, "TRIM", s.TL, s.TB, s.X - s.TR, s.Y - s.TT);
    const double titleHeight = std::max(size / 80, 10.0);
    text(d, "LABELS", 0, s.Y + titleHeight / 2, titleHeight, DrawingTitle(s, settings.language), false);
    for (const DrawnDetail& p : s.details) {
        // A record box's lower edge is at y + h, which fy turns into the DXF bottom: with Y 2070,
        // y 100 and h 500 the box spans 1470 to 1970.
        const double left = p.x, bottom = fy(p.y + p.h);
        box(d, "PARTS", left, bottom, left + p.w, bottom + p.h);
        for (const OutlinePath& path : p.outline) {
            // Outline vertices are relative to the box's bottom-left corner with y upward, so a
            // copy shifted by that corner is written.
            std::vector<OutlineVertex> v = path.vertices;
            for (OutlineVertex& e : v) e.x += left, e.y += bottom;
            polyline(d, "SHAPES", v, path.closed);
        }
        const double h = labelHeight(p.w, p.h, size);
        // The number sits 0.7 h above the box's middle and the size sits 0.7 h below it at 0.8 h.
        text(d, "LABELS", left + p.w / 2, bottom + p.h / 2 + h * 0.7, h, std::to_string(p.number), true);
        text(d, "LABELS", left + p.w / 2, bottom + p.h / 2 - h * 0.7, h * 0.8, sizeText(p.sizeA, p.sizeB), true);
    }
    for (const DrawnRest& r : s.rests) {
        const double bottom = fy(r.y + r.h);
        box(d, "RESTS", r.x, bottom, r.x + r.w, bottom + r.h);
        const double h = labelHeight(r.w, r.h, size);
        text(d, "LABELS", r.x + r.w / 2, bottom + r.h / 2 + h * 0.7, h, r.name, true);
        text(d, "LABELS", r.x + r.w / 2, bottom + r.h / 2 - h * 0.7, h * 0.8, sizeText(r.w, r.h), true);
    }
    const double radius = numberRadius(s);
    for (const SequenceCut& c : s.sequence.cuts) {
        const CutLine l = cutLine(c);
        d.pair(0, "LINE");
        d.pair(8, "CUTS");
        d.point(l.x1, fy(l.y1));
        d.point(l.x2, fy(l.y2), 11);
        // Cut lines are always written; circles and numbers are written only when the CUTNUMBERS
        // layer was declared.
        if (!settings.cutNumbers) continue;
        const double mx = (l.x1 + l.x2) / 2, my = fy((l.y1 + l.y2) / 2);
        d.pair(0, "CIRCLE");
        d.pair(8, "CUTNUMBERS");
        d.point(mx, my);
        d.pair(40, radius);
        text(d, "CUTNUMBERS", mx, my, radius, std::to_string(c.number), true);
    }
    d.pair(0, "ENDSEC");
    d.pair(0, "EOF");
    return d.text();
}

std::string SvgDrawing(const SheetDrawing& s, const DrawingSettings& settings) {
    const double size = std::max(s.X, s.Y);
    // Printed on A4 the sheet shrinks about tenfold: lines and texts are
    // sized from the sheet so they stay visible there.
    const double line = std::max(size / 1000, 0.5);
    std::ostringstream o;
    // width and height in mm, with a viewBox of the same numbers, make one user unit one
    // millimetre. Record y already grows downward, so nothing is flipped here.
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << n(s.X) << "mm\" height=\"" << n(s.Y)
      << "mm\" viewBox=\"0 0 " << n(s.X) << " " << n(s.Y) << "\">\n"
      << "<title>" << xmlEscape(DrawingTitle(s, settings.language)) << "</title>\n"
      << "<rect x=\"0\" y=\"0\" width=\"" << n(s.X) << "\" height=\"" << n(s.Y) << "\" fill=\"#ffffff\"/>\n"
      << "<g id=\"SHEET\"><rect x=\"0\" y=\"0\" width=\"" << n(s.X) << "\" height=\"" << n(s.Y)
      << "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"" << n(line * 2) << "\"/></g>\n"
      << "<g id=\"TRIM\"><rect x=\"" << n(s.TL) << "\" y=\"" << n(s.TT) << "\" width=\"" << n(s.X - s.TL - s.TR)
      << "\" height=\"" << n(s.Y - s.TT - s.TB) << "\" fill=\"none\" stroke=\"#808080\" stroke-width=\"" << n(line)
      << "\" stroke-dasharray=\"" << n(line * 6) << "\"/></g>\n";
    o << "<g id=\"PARTS\" font-family=\"DejaVu Sans, Arial, sans-serif\" text-anchor=\"middle\">\n";
    for (const DrawnDetail& p : s.details) {
        const double h = labelHeight(p.w, p.h, size);
        o << "<g id=\"part-" << p.id << "\"><rect x=\"" << n(p.x) << "\" y=\"" << n(p.y) << "\" width=\"" << n(p.w)
          << "\" height=\"" << n(p.h) << "\" fill=\"#ded6c6\" stroke=\"#000000\" stroke-width=\"" << n(line) << "\"/>";
        for (const OutlinePath& path : p.outline) {
            // Outline y grows upward from the box's bottom edge.
            auto px = [&](const OutlineVertex& v) { return n(p.x + v.x) + " " + n(p.y + p.h - v.y); };
            o << "<path fill=\"none\" stroke=\"#5a3c1e\" stroke-width=\"" << n(line) << "\" d=\"M " << px(path.vertices[0]);
            const std::size_t count = path.vertices.size();
            // A closed path has one segment per vertex, the last one wrapping to vertex 0 through
            // the modulo; an open path has one segment fewer.
            for (std::size_t i = 0; i < (path.closed ? count : count - 1); ++i) {
                const OutlineVertex& a = path.vertices[i];
                const OutlineVertex& b = path.vertices[(i + 1) % count];
                if (a.bulge == 0) {
                    o << " L " << px(b);
                    continue;
                }
                // The bulge is the tangent of a quarter of the included angle. Bulge 1 gives θ =
                // π, a semicircle, and a chord of 100 then gives radius 50. The large-arc flag is
                // set past π, that is when |bulge| > 1.
                const double theta = 4 * std::atan(std::abs(a.bulge));
                const double chord = std::hypot(b.x - a.x, b.y - a.y);
                const double radius = chord / (2 * std::sin(theta / 2));
                // Counter-clockwise seen on paper is the negative sweep of
                // SVG's downward y.
                o << " A " << n(radius) << " " << n(radius) << " 0 " << (theta > std::numbers::pi ? 1 : 0) << " "
                  << (a.bulge > 0 ? 0 : 1) << " " << px(b);
            }
            o << (path.closed ? " Z" : "") << "\"/>";
        }
        o << "<text x=\"" << n(p.x + p.w / 2) << "\" y=\"" << n(p.y + p.h / 2) << "\" font-size=\"" << n(h)
          << "\" fill=\"#000000\">" << p.number << "</text>";
        // The size line sits one text height below the number, whose baseline is at the box's
        // centre.
        o << "<text x=\"" << n(p.x + p.w / 2) << "\" y=\"" << n(p.y + p.h / 2 + h) << "\" font-size=\"" << n(h * 0.8)
          << "\" fill=\"#000000\">" << sizeText(p.sizeA, p.sizeB) << "</text></g>\n";
    }
    o << "</g>\n<g id=\"RESTS\" font-family=\"DejaVu Sans, Arial, sans-serif\" text-anchor=\"middle\">\n";
    for (const DrawnRest& r : s.rests) {
        const double h = labelHeight(r.w, r.h, size);
        o << "<rect x=\"" << n(r.x) << "\" y=\"" << n(r.y) << "\" width=\"" << n(r.w) << "\" height=\"" << n(r.h)
          << "\" fill=\"#000080\" stroke=\"#ffffff\" stroke-width=\"" << n(line) << "\"/>"
          << "<text x=\"" << n(r.x + r.w / 2) << "\" y=\"" << n(r.y + r.h / 2) << "\" font-size=\"" << n(h)
          << "\" fill=\"#ffffff\">" << xmlEscape(r.name) << "</text>"
          << "<text x=\"" << n(r.x + r.w / 2) << "\" y=\"" << n(r.y + r.h / 2 + h) << "\" font-size=\"" << n(h * 0.8)
          << "\" fill=\"#ffffff\">" << sizeText(r.w, r.h) << "</text>\n";
    }
    o << "</g>\n<g id=\"CUTS\" stroke=\"#d00000\" stroke-width=\"" << n(line * 1.5) << "\">\n";
    for (const SequenceCut& c : s.sequence.cuts) {
        const CutLine l = cutLine(c);
        o << "<line x1=\"" << n(l.x1) << "\" y1=\"" << n(l.y1) << "\" x2=\"" << n(l.x2) << "\" y2=\"" << n(l.y2)
          << "\"/>\n";
    }
    o << "</g>\n";
    if (settings.cutNumbers) {
        const double radius = numberRadius(s);
        o << "<g id=\"CUTNUMBERS\" font-family=\"DejaVu Sans, Arial, sans-serif\" text-anchor=\"middle\">\n";
        for (const SequenceCut& c : s.sequence.cuts) {
            const CutLine l = cutLine(c);
            const double mx = (l.x1 + l.x2) / 2, my = (l.y1 + l.y2) / 2;
            o << "<circle cx=\"" << n(mx) << "\" cy=\"" << n(my) << "\" r=\"" << n(radius)
              << "\" fill=\"#ffffff\" stroke=\"#d00000\" stroke-width=\"" << n(line) << "\"/><text x=\"" << n(mx)
              << "\" y=\"" << n(my + radius * 0.35) << "\" font-size=\"" << n(radius) << "\" fill=\"#d00000\">"
              << c.number << "</text>\n";
        }
        o << "</g>\n";
    }
    o << "</svg>\n";
    return o.str();
}

bool DrawingFormatOf(const std::string& outputName, DrawingFormat& format) {
    const std::string lower = lowerAscii(outputName);
    // The size > 4 test rejects a bare ".dxf". When false is returned, `format` is left unchanged.
    auto ends = [&](const char* ext) { return lower.size() > 4 && lower.compare(lower.size() - 4, 4, ext) == 0; };
    if (ends(".dxf")) format = DrawingFormat::Dxf;
    else if (ends(".svg")) format = DrawingFormat::Svg;
    else return false;
    return true;
}

std::string NumberedDrawingName(const std::string& outputName, int k) {
    // Needs a four-character extension, as DrawingFormatOf accepts. "out/plan.DXF" with k 3 gives
    // "out/plan-03.DXF", and k 123 gives "-123".
    const std::size_t dot = outputName.size() - 4;
    char number[16];
    std::snprintf(number, sizeof number, "-%02d", k);
    return outputName.substr(0, dot) + number + outputName.substr(dot);
}

DrawingWriteResult WriteDrawings(const std::vector<SheetDrawing>& sheets, const std::string& outputName,
                                 const DrawingSettings& settings) {
    DrawingWriteResult r;
    DrawingFormat format;
    if (!DrawingFormatOf(outputName, format)) {
        r.ok = false;
        r.error = outputName + ": not a .dxf or .svg name";
        return r;
    }
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        // Files are named by each sheet's layoutNumber, not by its position in `sheets`.
        const std::string name = NumberedDrawingName(outputName, sheets[k].layoutNumber);
        const std::string body =
            format == DrawingFormat::Dxf ? DxfDrawing(sheets[k], settings) : SvgDrawing(sheets[k], settings);
        std::string error;
        if (!writeFileAtomically(name, body, &error)) {
            r.ok = false;
            // The writer's message is used when it gives one, else the file name. Files already
            // written stay listed in r.files.
            r.error = error.empty() ? name : error;
            return r;
        }
        r.files.push_back(name);
    }
    return r;
}

}  // namespace kalvex
