// The prepared report file: written and read back equal; foreign, cut and
// damaged files are refused without harm.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "core/common/file_io.h"
#include "core/reports/report_file.h"

namespace kalvex::report {
namespace {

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
    ASSERT_TRUE(SaveReportFile(r, path, &error)) << error;
    const DecodedReport back = LoadReportFile(path);
    ASSERT_TRUE(back.report) << back.error;
    EXPECT_EQ(*back.report, r);
    std::remove(path.c_str());
}

TEST(ReportFile, SignatureAndVersionAreAtTheStart) {
    const auto bytes = EncodeReport(Report{});
    const std::vector<std::uint8_t> head = {'K', 'X', '3', 'R', 'E', 'P', 'T', 0x1A, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes, head);
}

TEST(ReportFile, ForeignCutAndDamagedFilesAreRefused) {
    const auto good = EncodeReport(sample());
    EXPECT_FALSE(DecodeReport({}).report);
    EXPECT_FALSE(DecodeReport(std::vector<std::uint8_t>{'<', '?', 'x', 'm', 'l', ' ', 'v', 'e', 'r', 's', 'i', 'o'}).report);
    // Every cut of a good file is refused.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        EXPECT_FALSE(DecodeReport(cut).report) << n;
    }
    // A newer version.
    auto newer = good;
    newer[8] = 2;
    const DecodedReport v = DecodeReport(newer);
    EXPECT_FALSE(v.report);
    EXPECT_NE(v.error.find("version 2"), std::string::npos);
    // A page count far beyond the file.
    auto huge = good;
    const std::size_t titleLen = sample().title.size();
    const std::size_t pagesAt = 12 + 4 + titleLen;
    huge[pagesAt + 3] = 0x7F;
    EXPECT_FALSE(DecodeReport(huge).report);
    // Trailing bytes.
    auto longer = good;
    longer.push_back(0);
    EXPECT_FALSE(DecodeReport(longer).report);
    // Every single byte flipped: refused or read, never a crash.
    for (std::size_t k = 0; k < good.size(); ++k) {
        auto bad = good;
        bad[k] ^= 0xFF;
        (void)DecodeReport(bad);
    }
}

}  // namespace
}  // namespace kalvex::report
