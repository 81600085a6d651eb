// The prepared report file: written and read back equal; foreign, cut and
// damaged files are refused without harm.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <filesystem>

#include "core/common/file_io.h"
#include "core/reports/report_file.h"

namespace kalvex::report {
namespace {

// A report with each object kind and each shape kind, using non-ASCII text. The second page is a
// copy that differs only in its name and orientation.
Report sample() {
    Report r;
    r.title = "Результаты раскроя";
    Page p;
    p.name = "Page0";
    p.width = 793.7;
    p.height = 1122.5;
    p.margins = {37.8, 37.8, 26.5, 37.8};
    Memo m;
    m.name = "Memo1";
    m.x = 0;
    m.y = -20;
    m.w = 700;
    m.h = 20;
    m.text = "Zażółć gęślą jaźń\nвторая строка";
    m.font = {"DejaVu Sans", 9.5, true, false, true};
    m.halign = HAlign::Right;
    m.valign = VAlign::Center;
    m.rotation = 90;
    m.html = true;
    m.frame = {SideLeft | SideBottom, LineStyle::DashDot, 1.5, kSilver};
    m.fill = kSheetFill;
    p.objects.emplace_back(m);
    Line l{"Line2", 1, 2, 3, 4, LineStyle::Double, 2, kGrey};
    p.objects.emplace_back(l);
    Picture pic;
    pic.name = "Mvp3";
    pic.x = 5;
    pic.y = 25;
    pic.w = 400;
    pic.h = 300;
    pic.shapes.emplace_back(ShapeRect{0, 0, 400, 300, kSheetFill, true, kBlack, 0, LineStyle::Solid});
    pic.shapes.emplace_back(ShapeLine{1, 1, 50, 1, kGrey, 0.8, LineStyle::Dot});
    pic.shapes.emplace_back(ShapeText{1, 2, 3, 4, "12", {"Arial", 7}, kGrey, HAlign::Left, VAlign::Bottom, 90});
    pic.shapes.emplace_back(ShapePath{{{0, 0}, {10, 0}, {10, 10}}, true, kWhite, kBlack, 1});
    p.objects.emplace_back(pic);
    r.pages.push_back(p);
    p.name = "Page4";
    p.orientation = Orientation::Landscape;
    r.pages.push_back(p);
    return r;
}

TEST(ReportFile, SavedReportOpensEqual) {
    const std::string path = (std::filesystem::temp_directory_path() / "kx3_report_test.fr3").string();
    const Report r = sample();
    std::string error;
    // On failure the error text is filled in and printed with the assertion.
    ASSERT_TRUE(SaveReportFile(r, path, &error)) << error;
    const DecodedReport back = LoadReportFile(path);
    ASSERT_TRUE(back.report) << back.error;
    // Compared with Report's operator==, so every compared field must survive the file.
    EXPECT_EQ(*back.report, r);
    std::remove(path.c_str());
}

TEST(ReportFile, SignatureAndVersionAreAtTheStart) {
    // An empty report is 20 bytes: the 8-byte signature, u32 version 1, u32 title length 0 and u32
    // page count 0.
    const auto bytes = EncodeReport(Report{});
    const std::vector<std::uint8_t> head = {'K', 'X', '3', 'R', 'E', 'P', 'T', 0x1A, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes, head);
}

// Bytes written by hand in file order, little-endian.
struct Bytes {
    std::vector<std::uint8_t> b;
    Bytes& u8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& u32(std::uint32_t v) {
        // Low byte first, giving little-endian order.
        for (int i = 0; i < 4; ++i) u8(std::uint8_t(v >> (8 * i)));
        return *this;
    }
    Bytes& f64(double v) {
        std::uint64_t bits;
        // memcpy takes the double's bit pattern as an integer so it can be written low byte first.
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i) u8(std::uint8_t(bits >> (8 * i)));
        return *this;
    }
    Bytes& f64s(std::initializer_list<double> vs) {
        for (double v : vs) f64(v);
        return *this;
    }
    Bytes& str(const std::string& s) {
        // The length prefix is the byte count, so a UTF-8 string's prefix is its byte size.
        u32(std::uint32_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& rgb(std::uint8_t r, std::uint8_t g, std::uint8_t bl) { return u8(r).u8(g).u8(bl); }
};

// Every object and picture element once, with values that tell the fields
// apart: the exact bytes, and those bytes read back as the report.
TEST(ReportFile, EveryRecordHasItsBytesInFileOrder) {
    Report r;
    r.title = "T";
    Page p;
    p.name = "P";
    p.width = 10;
    p.height = 20;
    p.orientation = Orientation::Landscape;
    p.margins = {1, 2, 3, 4};
    Memo m;
    m.name = "M";
    m.x = 1, m.y = 2, m.w = 3, m.h = 4;
    m.text = "x";
    m.font = {"F", 9, true, false, true};
    m.color = {1, 2, 3};
    m.halign = HAlign::Right;
    m.valign = VAlign::Bottom;
    m.rotation = 90;
    m.wordWrap = true;
    m.html = true;
    m.frame = {SideLeft | SideRight, LineStyle::Dot, 0.5, {4, 5, 6}};
    m.fill = Color{7, 8, 9};
    p.objects.emplace_back(m);
    p.objects.emplace_back(Line{"L", 5, 6, 7, 8, LineStyle::Dash, 2, {9, 9, 9}});
    Picture pic{"Q", 0, 0, 100, 50, {}};
    pic.shapes.emplace_back(ShapeRect{1, 2, 3, 4, std::nullopt, false, {1, 1, 1}, 0.25, LineStyle::DashDotDot});
    pic.shapes.emplace_back(ShapeLine{1, 2, 3, 4, {2, 2, 2}, 1, LineStyle::Solid});
    pic.shapes.emplace_back(ShapeText{1, 2, 3, 4, "t", {"G", 7}, {3, 3, 3}, HAlign::Center, VAlign::Top, 0});
    pic.shapes.emplace_back(ShapePath{{{1, 2}, {3, 4}}, true, Color{5, 5, 5}, {6, 6, 6}, 1.5});
    p.objects.emplace_back(pic);
    r.pages.push_back(p);

    Bytes want;
    for (char c : {'K', 'X', '3', 'R', 'E', 'P', 'T', '\x1A'}) want.u8(std::uint8_t(c));
    // Version 1, title "T", then one page.
    want.u32(1).str("T").u32(1);
    // Page record: name, width, height, orientation byte 1 for Landscape, four margins and three
    // objects.
    want.str("P").f64s({10, 20}).u8(1).f64s({1, 2, 3, 4}).u32(3);
    // Memo: font flags bold | underline, word wrap | html, frame sides 1 | 4.
    want.u8(1).str("M").f64s({1, 2, 3, 4}).str("x").str("F").f64(9).u8(5).rgb(1, 2, 3).u8(2).u8(2).u32(90);
    // The second flags byte is wordWrap | html = 3. Frame sides 5 and style 2 for Dot follow, then
    // width and colour, then 1 marking a fill followed by its colour.
    want.u8(3).u8(5).u8(2).f64(0.5).rgb(4, 5, 6).u8(1).rgb(7, 8, 9);
    // Line record: tag 2, name, four coordinates, style 1 for Dash, width and colour.
    want.u8(2).str("L").f64s({5, 6, 7, 8}).u8(1).f64(2).rgb(9, 9, 9);
    want.u8(3).str("Q").f64s({0, 0, 100, 50}).u32(4);
    // A rect with no fill still writes a 0 flag and three zero colour bytes. Stroke flag 0, stroke
    // colour, width and style 4 follow.
    want.u8(1).f64s({1, 2, 3, 4}).u8(0).rgb(0, 0, 0).u8(0).rgb(1, 1, 1).f64(0.25).u8(4);
    want.u8(2).f64s({1, 2, 3, 4}).rgb(2, 2, 2).f64(1).u8(0);
    // Text shape: halign 1 for Center, valign 0 for Top, and the rotation as a u32.
    want.u8(3).f64s({1, 2, 3, 4}).str("t").str("G").f64(7).u8(0).rgb(3, 3, 3).u8(1).u8(0).u32(0);
    // Path shape: point count 2, then four coordinates, closed 1, fill flag 1, fill and stroke
    // colours, and width.
    want.u8(4).u32(2).f64s({1, 2, 3, 4}).u8(1).u8(1).rgb(5, 5, 5).rgb(6, 6, 6).f64(1.5);

    EXPECT_EQ(EncodeReport(r), want.b);
    const DecodedReport back = DecodeReport(want.b);
    ASSERT_TRUE(back.report) << back.error;
    EXPECT_EQ(*back.report, r);
}

TEST(ReportFile, ReadAndWrittenAgainTheBytesAreTheSame) {
    const auto bytes = EncodeReport(sample());
    const DecodedReport back = DecodeReport(bytes);
    ASSERT_TRUE(back.report) << back.error;
    // Decoding then encoding must give the same bytes, so no field is dropped or changed on the
    // way through.
    EXPECT_EQ(EncodeReport(*back.report), bytes);
}

TEST(ReportFile, ForeignCutAndDamagedFilesAreRefused) {
    const auto good = EncodeReport(sample());
    EXPECT_FALSE(DecodeReport({}).report);
    // XML-looking bytes fail at the signature.
    EXPECT_FALSE(DecodeReport(std::vector<std::uint8_t>{'<', '?', 'x', 'm', 'l', ' ', 'v', 'e', 'r', 's', 'i', 'o'}).report);
    // Every cut of a good file is refused.
    for (std::size_t n = 0; n < good.size(); ++n) {
        // n runs from 0 to size - 1, so the empty prefix is tried as well.
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        EXPECT_FALSE(DecodeReport(cut).report) << n;
    }
    // A newer version.
    auto newer = good;
    // Offset 8 is the low byte of the u32 version after the 8-byte signature, and the error must
    // name the version it found.
    newer[8] = 2;
    const DecodedReport v = DecodeReport(newer);
    EXPECT_FALSE(v.report);
    EXPECT_NE(v.error.find("version 2"), std::string::npos);
    // A page count far beyond the file.
    auto huge = good;
    const std::size_t titleLen = sample().title.size();
    // 8 signature bytes plus 4 version bytes make 12. After them come the 4-byte title length and
    // the title's UTF-8 bytes, which lead to the page count.
    const std::size_t pagesAt = 12 + 4 + titleLen;
    // Setting its high byte to 0x7F makes the count at least 0x7F000000, far more pages than the
    // remaining bytes can hold.
    huge[pagesAt + 3] = 0x7F;
    EXPECT_FALSE(DecodeReport(huge).report);
    // Trailing bytes.
    auto longer = good;
    // One extra byte after the last record must make the whole file fail.
    longer.push_back(0);
    EXPECT_FALSE(DecodeReport(longer).report);
    // Every single byte flipped: refused or read, never a crash.
    for (std::size_t k = 0; k < good.size(); ++k) {
        auto bad = good;
        // The result is ignored; each call only has to return.
        bad[k] ^= 0xFF;
        (void)DecodeReport(bad);
    }
}

}  // namespace
}  // namespace kalvex::report
