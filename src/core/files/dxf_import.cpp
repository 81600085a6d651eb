#include "core/files/dxf_import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <vector>

#include "core/common/file_io.h"
#include "core/common/rounding.h"
#include "core/files/imports.h"

namespace kalvex {
namespace {

constexpr double kUnused = -999999;

// One entry of the working table.
struct Entry {
    double x = kUnused, y = kUnused;    // the point; a segment's start
    double x2 = kUnused, y2 = kUnused;  // a segment's end
    double cx = kUnused, cy = kUnused;  // an arc's centre
    double bulge = kUnused;
    // '1' vertex (a straight segment once walked), 'A' bulge, 'P' consumed
    // vertex, 'N' unused; walked bulges become '2', '3' arcs or '1'.
    char kind = 'N';
};

// Text lines as the DXF writer put them: a line ends at LF, CR LF or a lone
// CR. Only the first kDxfMaxLineChars characters are kept; `cut` says more
// followed, so such a line matches nothing.
class LineReader {
public:
    explicit LineReader(std::istream& in) : buf_(in.rdbuf()) {}

    bool next(std::string& line, bool& cut) {
        if (pushedBack_) {
            pushedBack_ = false;
            line = std::move(back_);
            cut = backCut_;
            return true;
        }
        line.clear();
        cut = false;
        if (!buf_) return false;
        using Traits = std::char_traits<char>;
        int c = buf_->sbumpc();
        if (c == Traits::eof()) return false;
        while (c != Traits::eof()) {
            if (c == '\n') break;
            if (c == '\r') {
                if (buf_->sgetc() == '\n') buf_->sbumpc();
                break;
            }
            if (line.size() < kDxfMaxLineChars) line.push_back(char(c));
            else cut = true;
            c = buf_->sbumpc();
        }
        return true;
    }

    void pushBack(std::string line, bool cut) {
        back_ = std::move(line);
        backCut_ = cut;
        pushedBack_ = true;
    }

private:
    std::streambuf* buf_;
    bool pushedBack_ = false;
    std::string back_;
    bool backCut_ = false;
};

// A number line: blanks around the number are allowed, the point is the
// decimal separator; the value must stay finite when rounded to 4 places.
std::optional<double> readNumber(LineReader& lines) {
    std::string line;
    bool cut = false;
    if (!lines.next(line, cut) || cut) return std::nullopt;
    std::string_view v(line);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    const auto n = parseDecimal(v);
    if (!n) return std::nullopt;
    const double r = roundTo(*n, 4);
    if (!std::isfinite(r)) return std::nullopt;
    return r;
}

bool skipLine(LineReader& lines) {
    std::string line;
    bool cut = false;
    return lines.next(line, cut);
}

// The polyline header groups that precede the first vertex: vertex count,
// flags and the optional constant width.
bool isHeaderGroup(const std::string& code) { return code == " 90" || code == " 70" || code == " 43"; }

// Reads the ENTITIES section into `table` (1-based); false on anything that
// cannot be read or does not fit the table.
bool readEntries(std::istream& in, std::array<Entry, kDxfTableEntries + 1>& table) {
    LineReader lines(in);
    std::string line;
    bool cut = false;
    bool inEntities = false;
    int counter = 1;
    auto entry = [&](int at) -> Entry* { return at >= 1 && at <= kDxfTableEntries ? &table[std::size_t(at)] : nullptr; };

    while (lines.next(line, cut)) {
        if (cut) continue;
        if (!inEntities) {
            inEntities = line == "ENTITIES";
            continue;
        }
        if (line == "ENDSEC") break;
        if (line != "AcDbPolyline") continue;

        // Skip the header groups by their codes, so a polyline without the
        // optional constant width keeps its first vertex.
        while (lines.next(line, cut)) {
            if (cut || !isHeaderGroup(line)) {
                lines.pushBack(line, cut);
                break;
            }
            if (!skipLine(lines)) return true;
        }

        while (lines.next(line, cut)) {
            if (cut) {
                if (counter <= kDxfTableEntries) ++counter;
                continue;
            }
            if (line == " 10") {
                const auto x = readNumber(lines);
                if (!x || !skipLine(lines)) return false;
                const auto y = readNumber(lines);
                if (!y) return false;
                Entry* e = entry(counter);
                if (!e) return false;
                e->x = *x;
                e->y = *y;
                e->kind = '1';
            } else if (line == " 42") {
                const auto b = readNumber(lines);
                if (!b) return false;
                Entry* e = entry(counter);
                if (!e) return false;
                e->bulge = *b;
                e->kind = 'A';
            } else if (line == "  0") {
                break;  // the next polyline continues in the next free entry
            }
            // Any other line leaves an unused entry, which ends the outline.
            // Past the table the counter stays put: a later vertex cannot fit.
            if (counter <= kDxfTableEntries) ++counter;
        }
    }
    return true;
}

int firstUnused(const std::array<Entry, kDxfTableEntries + 1>& table) {
    for (int i = 1; i <= kDxfTableEntries; ++i)
        if (table[std::size_t(i)].kind == 'N') return i;
    return kDxfTableEntries + 1;
}

double angleOf(double x, double y, double cx, double cy) { return std::atan2(y - cy, x - cx); }

// The counter-clockwise turn from angle a to angle b, in [0, 2π).
double ccwTurn(double a, double b) {
    double t = std::fmod(b - a, 2 * std::numbers::pi);
    if (t < 0) t += 2 * std::numbers::pi;
    return t;
}

struct Box {
    double minX = std::numeric_limits<double>::max(), minY = std::numeric_limits<double>::max();
    double maxX = std::numeric_limits<double>::lowest(), maxY = std::numeric_limits<double>::lowest();
    bool any = false;
    void add(double x, double y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        any = true;
    }
};

// Adds the points centre ± radius that an arc passes while turning from its
// start to its end in its own direction.
void addArcExtremes(Box& box, const Entry& e, double r) {
    const double start = angleOf(e.x, e.y, e.cx, e.cy);
    const double end = angleOf(e.x2, e.y2, e.cx, e.cy);
    const bool ccw = e.kind == '3';
    const double span = ccw ? ccwTurn(start, end) : ccwTurn(end, start);
    const double pi = std::numbers::pi;
    const double directions[4] = {0, pi / 2, pi, 3 * pi / 2};
    const double dx[4] = {r, 0, -r, 0};
    const double dy[4] = {0, r, 0, -r};
    for (int k = 0; k < 4; ++k) {
        const double turn = ccw ? ccwTurn(start, directions[k]) : ccwTurn(directions[k], start);
        if (turn <= span) box.add(e.cx + dx[k], e.cy + dy[k]);
    }
}

bool finiteFloat(double v) { return std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<float>::max()); }

}  // namespace

std::optional<ShapeStore> ReadDxfOutline(std::istream& in, const ShapeIdSource& newShapeId) {
    std::array<Entry, kDxfTableEntries + 1> table{};
    if (!readEntries(in, table)) return std::nullopt;
    auto at = [&](int i) -> Entry& { return table[std::size_t(i)]; };

    // Everything after the first unused entry is not part of the outline.
    int end = firstUnused(table);
    for (int i = end; i <= kDxfTableEntries; ++i) at(i) = Entry{};
    if (end == 1) return std::nullopt;
    // An outline starts at a vertex, and every bulge stands between two vertices.
    if (at(1).kind != '1') return std::nullopt;

    // Closing: back to the first vertex unless the last one already is it.
    const Entry& last = at(end - 1);
    const bool open = last.kind == 'A' || roundTo(last.x - at(1).x, 4) != 0 || roundTo(last.y - at(1).y, 4) != 0;
    if (open) {
        if (end > kDxfTableEntries) return std::nullopt;
        at(end).kind = '1';
        at(end).x = at(1).x;
        at(end).y = at(1).y;
        ++end;
    }
    if (end - 1 > kDxfMaxOutlineEntries) return std::nullopt;

    // Segments and arcs.
    for (int i = 1; i < end; ++i) {
        Entry& e = at(i);
        if (e.kind == 'A') return std::nullopt;  // a bulge not preceded by a vertex
        if (e.kind != '1') continue;
        Entry& next = at(i + 1);
        if (next.kind == 'N') {
            e.kind = 'N';
            break;
        }
        if (next.kind == '1') {
            e.x2 = next.x;
            e.y2 = next.y;
            continue;
        }
        // next is a bulge: the arc runs from this vertex to the vertex after it.
        const Entry& to = at(i + 2);
        if (i + 2 >= end || to.kind != '1') return std::nullopt;
        e.kind = 'P';
        next.x = e.x;
        next.y = e.y;
        next.x2 = to.x;
        next.y2 = to.y;
        const double b = next.bulge;
        if (b == 0) {
            next.kind = '1';  // no arc: a straight segment
        } else {
            // With θ = 4·atan|b| the centre lies (half chord) / tan(θ/2) from the
            // chord's midpoint; 1 / tan(θ/2) = (1/|b| - |b|) / 2 exactly, and
            // this form keeps a half circle's centre on its chord.
            const double ab = std::fabs(b);
            const double halfChord = std::hypot(to.x - e.x, to.y - e.y) / 2;
            const double midX = (e.x + to.x) / 2, midY = (e.y + to.y) / 2;
            const double dist = halfChord * (1 / ab - ab) / 2;
            // Unit normal on the left of the chord, seen from start to end.
            double nx = 0, ny = 0;
            if (halfChord > 0) {
                nx = -(to.y - e.y) / (2 * halfChord);
                ny = (to.x - e.x) / (2 * halfChord);
            }
            const double side = b > 0 ? 1 : -1;
            next.cx = midX + side * dist * nx;
            next.cy = midY + side * dist * ny;
            next.kind = b >= 0 ? '3' : '2';
        }
        ++i;  // the bulge entry is done; the walk goes on from the vertex after it
    }

    // The segments in outline order.
    std::vector<Entry> segments;
    for (int i = 1; i < end; ++i) {
        const Entry& e = at(i);
        if (e.kind == '1' || e.kind == '2' || e.kind == '3') segments.push_back(e);
    }

    Box box;
    for (const Entry& e : segments) {
        box.add(e.x, e.y);
        box.add(e.x2, e.y2);
        if (e.kind != '1') addArcExtremes(box, e, std::hypot(e.x - e.cx, e.y - e.cy));
    }
    const double width = box.any ? box.maxX - box.minX : -1;
    const double height = box.any ? box.maxY - box.minY : -1;
    if (width < 0 && height < 0) return std::nullopt;
    if (!finiteFloat(width) || !finiteFloat(height)) return std::nullopt;

    for (Entry& e : segments) {
        e.x -= box.minX, e.y -= box.minY;
        e.x2 -= box.minX, e.y2 -= box.minY;
        if (e.kind != '1') e.cx -= box.minX, e.cy -= box.minY;
    }

    const std::int32_t id = newShapeId();
    ShapeStore out;
    ShapeRecord b;
    b.kind = 'b';
    b.width = float(width);
    b.height = float(height);
    b.id = id;
    out.push_back(b);

    auto record = [&](const Entry& e) {
        ShapeRecord r;
        r.kind = e.kind;
        r.x1 = float(e.x), r.y1 = float(e.y);
        r.x2 = float(e.x2), r.y2 = float(e.y2);
        if (e.kind != '1') {
            r.cx = float(e.cx), r.cy = float(e.cy);
            r.radius = float(std::hypot(e.x - e.cx, e.y - e.cy));
        }
        r.id = id;
        return r;
    };
    for (const Entry& e : segments) out.push_back(record(e));
    ShapeRecord marker;
    marker.kind = 'R';
    marker.id = id;
    out.push_back(marker);
    // The turned copy: (x, y) becomes (y, W - x) for every point.
    for (Entry e : segments) {
        auto turn = [width](double& x, double& y) {
            const double nx = y, ny = width - x;
            x = nx, y = ny;
        };
        turn(e.x, e.y);
        turn(e.x2, e.y2);
        if (e.kind != '1') turn(e.cx, e.cy);
        out.push_back(record(e));
    }
    ShapeRecord close;
    close.kind = 'E';
    close.id = id;
    out.push_back(close);

    for (const ShapeRecord& r : out)
        for (float v : {r.width, r.height, r.x1, r.y1, r.x2, r.y2, r.cx, r.cy, r.radius})
            if (!std::isfinite(v)) return std::nullopt;
    return out;
}

StatusMessage dxfDamagedMessage(const std::string& fileName, const MessageTable& table) {
    return {table.text(80) + " \"" + fileName + "\"", IconError, 20};
}

DxfImportResult ImportDxfDetail(const std::string& fileName, const ShapeIdSource& newShapeId,
                                const MessageTable& table) {
    DxfImportResult result;
    result.preview.fileName = fileName;
    std::optional<ShapeStore> records;
    if (isNotRegular(pathKind(fileName))) {
        result.preview.failed = true;
        result.status = notRegularFileMessage(fileName, table);
        return result;
    }
    if (regularFileSize(fileName)) {
        std::ifstream in(fileName, std::ios::binary);
        if (in.is_open()) records = ReadDxfOutline(in, newShapeId);
    }
    if (!records) {
        result.preview.failed = true;
        result.status = dxfDamagedMessage(fileName, table);
        return result;
    }
    result.preview.records = std::move(*records);
    result.preview.canAdd = true;
    result.status = {table.text(89) + "\"" + fileName + "\"", IconInfo, 20};
    return result;
}

DxfPreview ShowDxfDetail(const DetailTable& rxD, const ShapeStore& shapes) {
    DxfPreview preview;
    const DetailRow* row = rxD.currentRow();
    if (!row) return preview;
    for (const ShapeRecord& r : shapes)
        if (r.id == row->Fold) preview.records.push_back(r);
    preview.fileName = row->NF;
    return preview;
}

bool ShowDxfDetailEnabled(const DetailTable& rxD) {
    const DetailRow* row = rxD.currentRow();
    return !rxD.empty() && row && row->PD == "A";
}

bool AddDxfDetail(const DxfPreview& preview, JobTables& tables, ShapeStore& shapes, const Catalogue& catalogue,
                  int picker, const Options& options, JobEditState& state, const ShapeIdSource& newShapeId) {
    if (preview.fileName.empty() || preview.failed || preview.records.empty()) return false;
    const ShapeRecord& box = preview.records.front();
    std::int32_t id = box.id;
    auto taken = [&shapes](std::int32_t v) {
        return std::any_of(shapes.begin(), shapes.end(), [v](const ShapeRecord& r) { return r.id == v; });
    };
    for (int tries = 0; newShapeId && taken(id) && tries < 1000; ++tries) id = newShapeId();

    DetailRow& row = AppendNewDetailRow(tables.rxD, catalogue, picker, options, state);
    row.PD = "A";
    row.Fold = id;
    row.NF = preview.fileName;
    row.NameE.clear();
    row.X = roundTo(double(box.width), options.Decimals);
    row.Y = roundTo(double(box.height), options.Decimals);
    PostDetail(row, options, state);
    for (ShapeRecord r : preview.records) {
        r.id = id;
        shapes.push_back(r);
    }
    return true;
}

std::string dxfPreviewTitle(const std::string& fileName, const MessageTable& table) {
    const auto slash = fileName.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    return table.text(138) + " \"" + name + "\"";
}

DxfPreviewBox FitDxfPreviewBox(int clientWidth, const ShapeStore& preview) {
    DxfPreviewBox box;
    const int side = std::max(clientWidth - 20, 1);
    box.width = side;
    box.height = side;
    if (!preview.empty()) {
        const double w = preview.front().width, h = preview.front().height;
        if (w >= h) {
            const double fitted = h > 0 ? w * box.height / h : std::numeric_limits<double>::infinity();
            if (fitted >= side) {
                box.width = side;
                box.height = w > 0 ? int(roundHalfAway(box.width * h / w)) : side;
            } else {
                box.width = int(roundHalfAway(fitted));
            }
        } else {
            box.width = int(roundHalfAway(w * box.height / h));
        }
        // A damaged box (negative or not a number) from a job's companion
        // file must not make the picture larger than the square.
        box.width = std::clamp(box.width, 1, side);
        box.height = std::clamp(box.height, 1, side);
    }
    box.left = (clientWidth - box.width) / 2;
    box.clientHeight = box.height + 55;
    box.buttonsTop = box.height + 10;
    return box;
}

}  // namespace kalvex
