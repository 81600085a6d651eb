#include "core/reports/report_file.h"

#include <cmath>
#include <cstring>

#include "core/common/file_io.h"

namespace kalvex::report {

namespace {

constexpr char kSignature[8] = {'K', 'X', '3', 'R', 'E', 'P', 'T', 0x1A};
enum ObjectKind : std::uint8_t { KMemo = 1, KLine = 2, KPicture = 3 };
enum ShapeKind : std::uint8_t { SRect = 1, SLine = 2, SText = 3, SPath = 4 };

class Writer {
public:
    std::vector<std::uint8_t> bytes;
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(v >> (8 * i)));
    }
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }
    void f64(double v) {
        std::uint64_t b;
        std::memcpy(&b, &v, 8);
        for (int i = 0; i < 8; ++i) bytes.push_back(std::uint8_t(b >> (8 * i)));
    }
    void str(const std::string& s) {
        const std::string t = s.size() > kMaxReportString ? s.substr(0, kMaxReportString) : s;
        u32(std::uint32_t(t.size()));
        bytes.insert(bytes.end(), t.begin(), t.end());
    }
    void color(const Color& c) {
        u8(c.r);
        u8(c.g);
        u8(c.b);
    }
    void optColor(const std::optional<Color>& c) {
        u8(c ? 1 : 0);
        color(c.value_or(Color{}));
    }
    void font(const Font& f) {
        str(f.name);
        f64(f.size);
        u8(std::uint8_t((f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0)));
    }
    void box(double x, double y, double w, double h) {
        f64(x);
        f64(y);
        f64(w);
        f64(h);
    }
};

class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& b) : b_(b) {}
    bool ok = true;
    std::string error;

    void fail(const std::string& why) {
        if (ok) error = why;
        ok = false;
    }
    std::size_t left() const { return b_.size() - pos_; }
    bool need(std::size_t n) {
        if (!ok) return false;
        if (left() < n) {
            fail("the file ends too early");
            return false;
        }
        return true;
    }
    std::uint8_t u8() { return need(1) ? b_[pos_++] : 0; }
    std::uint32_t u32() {
        if (!need(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(b_[pos_ + std::size_t(i)]) << (8 * i);
        pos_ += 4;
        return v;
    }
    std::int32_t i32() { return std::int32_t(u32()); }
    double f64(double lo = -1e7, double hi = 1e7) {
        if (!need(8)) return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t(b_[pos_ + std::size_t(i)]) << (8 * i);
        pos_ += 8;
        double d;
        std::memcpy(&d, &v, 8);
        if (!std::isfinite(d) || d < lo || d > hi) {
            fail("a number is out of range");
            return 0;
        }
        return d;
    }
    std::string str() {
        const std::uint32_t n = u32();
        if (n > kMaxReportString) fail("a text is too long");
        if (!need(n)) return {};
        std::string s(reinterpret_cast<const char*>(b_.data() + pos_), n);
        pos_ += n;
        return s;
    }
    // A count of elements each at least `minBytes` long.
    std::uint32_t count(std::size_t minBytes) {
        const std::uint32_t n = u32();
        if (ok && std::uint64_t(n) * minBytes > left()) fail("a count exceeds the file");
        return ok ? n : 0;
    }
    template <typename E>
    E enumeration(std::uint8_t max) {
        const std::uint8_t v = u8();
        if (v > max) fail("an unknown value");
        return static_cast<E>(ok ? v : 0);
    }
    Color color() {
        Color c;
        c.r = u8();
        c.g = u8();
        c.b = u8();
        return c;
    }
    std::optional<Color> optColor() {
        const std::uint8_t has = u8();
        const Color c = color();
        if (has > 1) fail("an unknown value");
        return has ? std::optional<Color>(c) : std::nullopt;
    }
    Font font() {
        Font f;
        f.name = str();
        f.size = f64(0.5, 500);
        const std::uint8_t flags = u8();
        if (flags > 7) fail("an unknown value");
        f.bold = flags & 1;
        f.italic = flags & 2;
        f.underline = flags & 4;
        return f;
    }
    int rotation() {
        const std::int32_t r = i32();
        if (r != 0 && r != 90) fail("an unknown rotation");
        return r;
    }
    void box(double& x, double& y, double& w, double& h) {
        x = f64();
        y = f64();
        w = f64(0, 1e7);
        h = f64(0, 1e7);
    }
    bool atEnd() const { return pos_ == b_.size(); }

private:
    const std::vector<std::uint8_t>& b_;
    std::size_t pos_ = 0;
};

void writeShape(Writer& w, const Shape& shape) {
    if (const auto* r = std::get_if<ShapeRect>(&shape)) {
        w.u8(SRect);
        w.box(r->x, r->y, r->w, r->h);
        w.optColor(r->fill);
        w.u8(r->stroke);
        w.color(r->color);
        w.f64(r->width);
        w.u8(std::uint8_t(r->style));
    } else if (const auto* l = std::get_if<ShapeLine>(&shape)) {
        w.u8(SLine);
        w.box(l->x1, l->y1, l->x2, l->y2);
        w.color(l->color);
        w.f64(l->width);
        w.u8(std::uint8_t(l->style));
    } else if (const auto* t = std::get_if<ShapeText>(&shape)) {
        w.u8(SText);
        w.box(t->x, t->y, t->w, t->h);
        w.str(t->text);
        w.font(t->font);
        w.color(t->color);
        w.u8(std::uint8_t(t->halign));
        w.u8(std::uint8_t(t->valign));
        w.i32(t->rotation);
    } else if (const auto* p = std::get_if<ShapePath>(&shape)) {
        w.u8(SPath);
        w.u32(std::uint32_t(p->points.size()));
        for (const Point& pt : p->points) {
            w.f64(pt.x);
            w.f64(pt.y);
        }
        w.u8(p->closed);
        w.optColor(p->fill);
        w.color(p->color);
        w.f64(p->width);
    }
}

Shape readShape(Reader& r) {
    switch (r.u8()) {
        case SRect: {
            ShapeRect s;
            s.x = r.f64();
            s.y = r.f64();
            s.w = r.f64(-1e7, 1e7);
            s.h = r.f64(-1e7, 1e7);
            s.fill = r.optColor();
            s.stroke = r.enumeration<std::uint8_t>(1);
            s.color = r.color();
            s.width = r.f64(0, 1000);
            s.style = r.enumeration<LineStyle>(5);
            return s;
        }
        case SLine: {
            ShapeLine s;
            s.x1 = r.f64();
            s.y1 = r.f64();
            s.x2 = r.f64();
            s.y2 = r.f64();
            s.color = r.color();
            s.width = r.f64(0, 1000);
            s.style = r.enumeration<LineStyle>(5);
            return s;
        }
        case SText: {
            ShapeText s;
            s.x = r.f64();
            s.y = r.f64();
            s.w = r.f64(-1e7, 1e7);
            s.h = r.f64(-1e7, 1e7);
            s.text = r.str();
            s.font = r.font();
            s.color = r.color();
            s.halign = r.enumeration<HAlign>(2);
            s.valign = r.enumeration<VAlign>(2);
            s.rotation = r.rotation();
            return s;
        }
        case SPath: {
            ShapePath s;
            const std::uint32_t n = r.count(16);
            s.points.reserve(n);
            for (std::uint32_t k = 0; k < n && r.ok; ++k) {
                Point p;
                p.x = r.f64();
                p.y = r.f64();
                s.points.push_back(p);
            }
            s.closed = r.enumeration<std::uint8_t>(1);
            s.fill = r.optColor();
            s.color = r.color();
            s.width = r.f64(0, 1000);
            return s;
        }
        default: r.fail("an unknown picture element"); return ShapeRect{};
    }
}

}  // namespace

std::vector<std::uint8_t> EncodeReport(const Report& report) {
    Writer w;
    w.bytes.insert(w.bytes.end(), kSignature, kSignature + 8);
    w.u32(kReportFileVersion);
    w.str(report.title);
    w.u32(std::uint32_t(report.pages.size()));
    for (const Page& p : report.pages) {
        w.str(p.name);
        w.f64(p.width);
        w.f64(p.height);
        w.u8(std::uint8_t(p.orientation));
        w.box(p.margins.left, p.margins.top, p.margins.right, p.margins.bottom);
        w.u32(std::uint32_t(p.objects.size()));
        for (const Object& o : p.objects) {
            if (const auto* m = std::get_if<Memo>(&o)) {
                w.u8(KMemo);
                w.str(m->name);
                w.box(m->x, m->y, m->w, m->h);
                w.str(m->text);
                w.font(m->font);
                w.color(m->color);
                w.u8(std::uint8_t(m->halign));
                w.u8(std::uint8_t(m->valign));
                w.i32(m->rotation);
                w.u8(std::uint8_t((m->wordWrap ? 1 : 0) | (m->html ? 2 : 0)));
                w.u8(m->frame.sides);
                w.u8(std::uint8_t(m->frame.style));
                w.f64(m->frame.width);
                w.color(m->frame.color);
                w.optColor(m->fill);
            } else if (const auto* l = std::get_if<Line>(&o)) {
                w.u8(KLine);
                w.str(l->name);
                w.box(l->x1, l->y1, l->x2, l->y2);
                w.u8(std::uint8_t(l->style));
                w.f64(l->width);
                w.color(l->color);
            } else if (const auto* pic = std::get_if<Picture>(&o)) {
                w.u8(KPicture);
                w.str(pic->name);
                w.box(pic->x, pic->y, pic->w, pic->h);
                w.u32(std::uint32_t(pic->shapes.size()));
                for (const Shape& s : pic->shapes) writeShape(w, s);
            }
        }
    }
    return std::move(w.bytes);
}

DecodedReport DecodeReport(const std::vector<std::uint8_t>& bytes) {
    DecodedReport out;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
        out.error = "not a Kalvex 3 Net report";
        return out;
    }
    Reader r(bytes);
    for (int i = 0; i < 8; ++i) r.u8();
    const std::uint32_t version = r.u32();
    if (version == 0 || version > kReportFileVersion) {
        out.error = "a report of format version " + std::to_string(version) + ", newer than this program reads";
        return out;
    }
    Report report;
    report.title = r.str();
    const std::uint32_t pages = r.count(40);
    for (std::uint32_t p = 0; p < pages && r.ok; ++p) {
        Page page;
        page.name = r.str();
        page.width = r.f64(1, 1e6);
        page.height = r.f64(1, 1e6);
        page.orientation = r.enumeration<Orientation>(1);
        page.margins.left = r.f64(0, 1e6);
        page.margins.top = r.f64(0, 1e6);
        page.margins.right = r.f64(0, 1e6);
        page.margins.bottom = r.f64(0, 1e6);
        const std::uint32_t objects = r.count(8);
        for (std::uint32_t k = 0; k < objects && r.ok; ++k) {
            switch (r.u8()) {
                case KMemo: {
                    Memo m;
                    m.name = r.str();
                    r.box(m.x, m.y, m.w, m.h);
                    m.text = r.str();
                    m.font = r.font();
                    m.color = r.color();
                    m.halign = r.enumeration<HAlign>(2);
                    m.valign = r.enumeration<VAlign>(2);
                    m.rotation = r.rotation();
                    const std::uint8_t flags = r.u8();
                    if (flags > 3) r.fail("an unknown value");
                    m.wordWrap = flags & 1;
                    m.html = flags & 2;
                    m.frame.sides = r.u8();
                    if (m.frame.sides > SideAll) r.fail("an unknown value");
                    m.frame.style = r.enumeration<LineStyle>(5);
                    m.frame.width = r.f64(0, 1000);
                    m.frame.color = r.color();
                    m.fill = r.optColor();
                    page.objects.emplace_back(std::move(m));
                    break;
                }
                case KLine: {
                    Line l;
                    l.name = r.str();
                    l.x1 = r.f64();
                    l.y1 = r.f64();
                    l.x2 = r.f64();
                    l.y2 = r.f64();
                    l.style = r.enumeration<LineStyle>(5);
                    l.width = r.f64(0, 1000);
                    l.color = r.color();
                    page.objects.emplace_back(std::move(l));
                    break;
                }
                case KPicture: {
                    Picture pic;
                    pic.name = r.str();
                    r.box(pic.x, pic.y, pic.w, pic.h);
                    const std::uint32_t n = r.count(20);
                    pic.shapes.reserve(n);
                    for (std::uint32_t s = 0; s < n && r.ok; ++s) pic.shapes.push_back(readShape(r));
                    page.objects.emplace_back(std::move(pic));
                    break;
                }
                default: r.fail("an unknown object kind");
            }
        }
        report.pages.push_back(std::move(page));
    }
    if (r.ok && !r.atEnd()) r.fail("bytes follow the last page");
    if (!r.ok) {
        out.error = "the report file is damaged: " + r.error;
        return out;
    }
    out.report = std::move(report);
    return out;
}

bool SaveReportFile(const Report& report, const std::string& path, std::string* error) {
    return writeFileAtomically(path, EncodeReport(report), error);
}

DecodedReport LoadReportFile(const std::string& path) {
    const auto bytes = readWholeFile(path, kMaxReportFileBytes);
    if (!bytes) return {std::nullopt, "cannot read the file, or it is too large"};
    return DecodeReport(*bytes);
}

}  // namespace kalvex::report
