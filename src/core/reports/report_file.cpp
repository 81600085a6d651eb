/*
 * Serialises a prepared report to bytes and back: an 8-byte signature, a 32-bit format version,
 * then every page, object and picture element field by field. Writer and Reader expose the same
 * calls, and each record type has one generic fields overload that calls them in file order, so
 * encoding and decoding follow one list. Writer appends little-endian bytes and ignores every
 * limit. Reader walks the buffer with a position and checks each value; on its first failure it
 * records why, and from then on it reads zeros without moving. DecodeReport accepts the result
 * only when reading ends without failure exactly at the buffer's end.
 */
#include "core/reports/report_file.h"

#include <cmath>
#include <concepts>
#include <cstring>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/common/file_io.h"

namespace kalvex::report {

namespace {

// These are the first eight bytes of every file, and DecodeReport compares them before anything
// else is read.
constexpr char kSignature[8] = {'K', 'X', '3', 'R', 'E', 'P', 'T', 0x1A};

// The writer and the reader share one interface, so that each record's
// fields are listed once (the `fields` overloads below) in file order. The
// writer takes values and ignores the limits; the reader fills references
// and checks every value against the limits given with it.

class Writer {
public:
    std::vector<std::uint8_t> bytes;
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(v >> (8 * i)));
    }
    // The double's raw bits go out in little-endian order, so the reader rebuilds the same bit
    // pattern.
    void f64(double v, double /*lo*/ = 0, double /*hi*/ = 0) {
        std::uint64_t b;
        std::memcpy(&b, &v, 8);
        for (int i = 0; i < 8; ++i) bytes.push_back(std::uint8_t(b >> (8 * i)));
    }
    void str(const std::string& s) {
        // Texts longer than kMaxReportString are cut to that length, so every written text passes
        // the reader's length check.
        const std::string t = s.size() > kMaxReportString ? s.substr(0, kMaxReportString) : s;
        u32(std::uint32_t(t.size()));
        bytes.insert(bytes.end(), t.begin(), t.end());
    }
    template <typename E>
    void enumeration(E v, std::uint8_t /*max*/) {
        u8(std::uint8_t(v));
    }
    template <typename... B>
    void flags(std::uint8_t /*max*/, B... bits) {
        std::uint8_t v = 0;
        int i = 0;
        ((v = std::uint8_t(v | (bits ? 1 << i : 0)), ++i), ...);
        u8(v);
    }
    // The rotation is stored as a 32-bit two's-complement pattern and read back through int32.
    void rotation(int r) { u32(std::uint32_t(std::int32_t(r))); }
    void color(const Color& c) {
        u8(c.r);
        u8(c.g);
        u8(c.b);
    }
    void optColor(const std::optional<Color>& c) {
        u8(c ? 1 : 0);
        // The colour bytes are written even when there is no colour, so the record has the same
        // size either way.
        color(c.value_or(Color{}));
    }
    void font(const Font& f) {
        str(f.name);
        f64(f.size);
        flags(7, f.bold, f.italic, f.underline);
    }
    void box(double x, double y, double w, double h) {
        f64(x);
        f64(y);
        f64(w);
        f64(h);
    }
    template <typename T, typename Each>
    void sequence(const std::vector<T>& items, std::size_t /*minBytes*/, Each&& each) {
        u32(std::uint32_t(items.size()));
        for (const T& item : items) each(item);
    }
    // The kind byte is the alternative's place in the variant, from 1.
    template <typename... A, typename Each>
    void variant(const std::variant<A...>& v, const char* /*unknown*/, Each&& each) {
        u8(std::uint8_t(v.index() + 1));
        std::visit(each, v);
    }
};

class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& b) : b_(b) {}
    bool ok = true;
    std::string error;

    // Only the first reason is kept; later failures that follow from it do not overwrite it.
    void fail(const std::string& why) {
        if (ok) error = why;
        ok = false;
    }
    bool atEnd() const { return pos_ == b_.size(); }

    // After a failure, need refuses, so every later read returns 0 and the position stays put.
    std::uint8_t u8() { return need(1) ? b_[pos_++] : 0; }
    std::uint32_t u32() {
        if (!need(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(b_[pos_ + std::size_t(i)]) << (8 * i);
        pos_ += 4;
        return v;
    }
    void f64(double& out, double lo = -1e7, double hi = 1e7) {
        out = 0;
        if (!need(8)) return;
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t(b_[pos_ + std::size_t(i)]) << (8 * i);
        pos_ += 8;
        double d;
        std::memcpy(&d, &v, 8);
        // Each number must be finite and within its bounds; the default bounds are ±1e7.
        if (!std::isfinite(d) || d < lo || d > hi) {
            fail("a number is out of range");
            return;
        }
        out = d;
    }
    void str(std::string& out) {
        out.clear();
        const std::uint32_t n = u32();
        // A length that is too long fails here, and need then refuses, so no text is copied for
        // it.
        if (n > kMaxReportString) fail("a text is too long");
        if (!need(n)) return;
        out.assign(reinterpret_cast<const char*>(b_.data() + pos_), n);
        pos_ += n;
    }
    template <typename E>
    void enumeration(E& out, std::uint8_t max) {
        const std::uint8_t v = u8();
        if (v > max) fail("an unknown value");
        // On failure the enumeration gets 0 instead of the unknown value.
        out = static_cast<E>(ok ? v : 0);
    }
    template <typename... B>
    void flags(std::uint8_t max, B&... bits) {
        const std::uint8_t v = u8();
        if (v > max) fail("an unknown value");
        int i = 0;
        ((bits = (v >> i) & 1, ++i), ...);
    }
    void rotation(int& out) {
        const std::int32_t r = std::int32_t(u32());
        // Only 0 and 90 are accepted.
        if (r != 0 && r != 90) fail("an unknown rotation");
        out = r;
    }
    void color(Color& c) {
        c.r = u8();
        c.g = u8();
        c.b = u8();
    }
    void optColor(std::optional<Color>& out) {
        const std::uint8_t has = u8();
        Color c;
        color(c);
        // The three colour bytes are consumed before the presence byte is checked, matching the
        // writer's fixed layout.
        if (has > 1) fail("an unknown value");
        out = has ? std::optional<Color>(c) : std::nullopt;
    }
    void font(Font& f) {
        str(f.name);
        f64(f.size, 0.5, 500);
        flags(7, f.bold, f.italic, f.underline);
    }
    void box(double& x, double& y, double& w, double& h) {
        f64(x);
        f64(y);
        f64(w, 0, 1e7);
        f64(h, 0, 1e7);
    }
    // A count, then that many items each at least `minBytes` long: a count
    // the rest of the file cannot hold is refused before anything is made.
    template <typename T, typename Each>
    void sequence(std::vector<T>& items, std::size_t minBytes, Each&& each) {
        const std::uint32_t n = u32();
        // For example, a count of 1000 points at 16 bytes each needs 16000 bytes left; with fewer,
        // the read fails before any item is created.
        if (ok && std::uint64_t(n) * minBytes > left()) fail("a count exceeds the file");
        // Each item is appended default-built and then filled in place, and the loop stops as soon
        // as a read fails.
        for (std::uint32_t k = 0; k < n && ok; ++k) each(items.emplace_back());
    }
    template <typename... A, typename Each>
    void variant(std::variant<A...>& v, const char* unknown, Each&& each) {
        const std::uint8_t kind = u8();
        // Kind 0 and kinds past the last alternative are refused.
        if (kind == 0 || kind > sizeof...(A)) {
            fail(unknown);
            return;
        }
        // Builds the alternative whose index matches the kind, so that visit then reads that
        // alternative's fields.
        emplaceAt(v, kind - 1u, std::index_sequence_for<A...>{});
        std::visit(each, v);
    }

private:
    const std::vector<std::uint8_t>& b_;
    std::size_t pos_ = 0;

    std::size_t left() const { return b_.size() - pos_; }
    // This is the single guard for every read: it returns false once reading has failed, and
    // records a failure when fewer than n bytes remain.
    bool need(std::size_t n) {
        if (!ok) return false;
        if (left() < n) {
            fail("the file ends too early");
            return false;
        }
        return true;
    }
    template <typename V, std::size_t... I>
    static void emplaceAt(V& v, std::size_t index, std::index_sequence<I...>) {
        ((index == I ? void(v.template emplace<I>()) : void()), ...);
    }
};

// A record, writable or readable: `T` or `const T`.
template <typename R, typename T>
concept Record = std::same_as<std::remove_const_t<R>, T>;

void fields(auto& io, Record<ShapeRect> auto& s) {
    io.f64(s.x);
    io.f64(s.y);
    io.f64(s.w);
    io.f64(s.h);
    io.optColor(s.fill);
    io.enumeration(s.stroke, 1);
    io.color(s.color);
    io.f64(s.width, 0, 1000);
    io.enumeration(s.style, 5);
}

void fields(auto& io, Record<ShapeLine> auto& s) {
    io.f64(s.x1);
    io.f64(s.y1);
    io.f64(s.x2);
    io.f64(s.y2);
    io.color(s.color);
    io.f64(s.width, 0, 1000);
    io.enumeration(s.style, 5);
}

void fields(auto& io, Record<ShapeText> auto& s) {
    io.f64(s.x);
    io.f64(s.y);
    io.f64(s.w);
    io.f64(s.h);
    io.str(s.text);
    io.font(s.font);
    io.color(s.color);
    io.enumeration(s.halign, 2);
    io.enumeration(s.valign, 2);
    io.rotation(s.rotation);
}

void fields(auto& io, Record<ShapePath> auto& s) {
    // Each point is two doubles, hence at least 16 bytes per point.
    io.sequence(s.points, 16, [&](auto& p) {
        io.f64(p.x);
        io.f64(p.y);
    });
    io.enumeration(s.closed, 1);
    io.optColor(s.fill);
    io.color(s.color);
    io.f64(s.width, 0, 1000);
}

void fields(auto& io, Record<Shape> auto& s) {
    io.variant(s, "an unknown picture element", [&](auto& e) { fields(io, e); });
}

void fields(auto& io, Record<Memo> auto& m) {
    io.str(m.name);
    io.box(m.x, m.y, m.w, m.h);
    io.str(m.text);
    io.font(m.font);
    io.color(m.color);
    io.enumeration(m.halign, 2);
    io.enumeration(m.valign, 2);
    io.rotation(m.rotation);
    // Two flags: word wrap is bit 0 and HTML is bit 1, so 3 is the largest valid byte.
    io.flags(3, m.wordWrap, m.html);
    io.enumeration(m.frame.sides, SideAll);
    io.enumeration(m.frame.style, 5);
    io.f64(m.frame.width, 0, 1000);
    io.color(m.frame.color);
    io.optColor(m.fill);
}

void fields(auto& io, Record<Line> auto& l) {
    io.str(l.name);
    io.f64(l.x1);
    io.f64(l.y1);
    io.f64(l.x2);
    io.f64(l.y2);
    io.enumeration(l.style, 5);
    io.f64(l.width, 0, 1000);
    io.color(l.color);
}

void fields(auto& io, Record<Picture> auto& pic) {
    io.str(pic.name);
    io.box(pic.x, pic.y, pic.w, pic.h);
    // Shapes in a picture are counted at a 20-byte minimum, which no element kind goes under: a
    // path with no points takes 21.
    io.sequence(pic.shapes, 20, [&](auto& s) { fields(io, s); });
}

void fields(auto& io, Record<Object> auto& o) {
    io.variant(o, "an unknown object kind", [&](auto& e) { fields(io, e); });
}

void fields(auto& io, Record<Page> auto& p) {
    io.str(p.name);
    // Pages must be at least 1 unit wide and 1 unit high.
    io.f64(p.width, 1, 1e6);
    io.f64(p.height, 1, 1e6);
    io.enumeration(p.orientation, 1);
    io.f64(p.margins.left, 0, 1e6);
    io.f64(p.margins.top, 0, 1e6);
    io.f64(p.margins.right, 0, 1e6);
    io.f64(p.margins.bottom, 0, 1e6);
    io.sequence(p.objects, 8, [&](auto& o) { fields(io, o); });
}

void fields(auto& io, Record<Report> auto& r) {
    io.str(r.title);
    io.sequence(r.pages, 40, [&](auto& p) { fields(io, p); });
}

}  // namespace

std::vector<std::uint8_t> EncodeReport(const Report& report) {
    Writer w;
    // The signature comes first, then the version, both outside the records so that DecodeReport
    // can check them before parsing.
    w.bytes.insert(w.bytes.end(), kSignature, kSignature + 8);
    w.u32(kReportFileVersion);
    fields(w, report);
    return std::move(w.bytes);
}

DecodedReport DecodeReport(const std::vector<std::uint8_t>& bytes) {
    DecodedReport out;
    // Twelve bytes hold the signature and the version; anything shorter, or with another
    // signature, is not taken as a report.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
        out.error = "not a Kalvex 3 Net report";
        return out;
    }
    Reader r(bytes);
    // Skips the signature already compared, so the reader's position lines up with the version.
    for (int i = 0; i < 8; ++i) r.u8();
    const std::uint32_t version = r.u32();
    // Version 0 and any version above kReportFileVersion are refused, with the number in the
    // message.
    if (version == 0 || version > kReportFileVersion) {
        out.error = "a report of format version " + std::to_string(version) + ", newer than this program reads";
        return out;
    }
    Report report;
    fields(r, report);
    // Trailing data counts as damage, so a file must end exactly after its last page.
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
    // A path that is not a regular file is reported with the helper's reason before any bytes are
    // read.
    if (std::string problem = notRegularFileProblem(path); !problem.empty()) return {std::nullopt, problem};
    // The read is capped at kMaxReportFileBytes, and a larger file yields no bytes.
    const auto bytes = readWholeFile(path, kMaxReportFileBytes);
    if (!bytes) return {std::nullopt, "cannot read the file, or it is too large"};
    return DecodeReport(*bytes);
}

}  // namespace kalvex::report
