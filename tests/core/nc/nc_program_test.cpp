// NC programs for the cutter table: roundings, cut part, gap frames, the
// marking strokes, the program frame and the files written.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/nc/nc_program.h"

namespace kalvex {
namespace {

namespace fs = std::filesystem;

// Both roundings work in tenths: the value times 10 goes to a nearby integer. ncRoundT sends
// halves away from zero (12.25 gives 122.5, then 123; -0.25 gives -3). ncRoundE sends them to the
// even neighbour (122, -2). 12.35 gives 124 both ways because 124 is even, and -0.04 gives -0.4,
// which rounds to 0 in both.
TEST(NcRounding, HalvesAwayForCutsAndToEvenForMarking) {
    struct Case {
        double v;
        std::int64_t t, e;
    };
    const Case cases[] = {
        {12.35f, 124, 124},  // the float lies just above the half
        {12.35, 124, 124},   // the double product is the half itself
        {12.25, 123, 122},  {-12.25, -123, -122}, {-12.35f, -124, -124}, {0.25, 3, 2},
        {-0.25, -3, -2},    {0.35, 4, 4},         {250.04f, 2500, 2500}, {0, 0, 0},
        {-0.04, 0, 0},      {1e6, 10000000, 10000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ncRoundT(c.v), c.t) << c.v;
        EXPECT_EQ(ncRoundE(c.v), c.e) << c.v;
    }
}

// The base name is trimmed of spaces and tabs at both ends and the number padded to at least two
// digits (0 gives 00, 123 stays 123). Then .iso is appended; backslashes in the path are kept as
// they are.
TEST(NcFileName, TrimmedNamePaddedNumberAndExtension) {
    EXPECT_EQ(ncFileName("C:\\Jobs\\order", 0), "C:\\Jobs\\order00.iso");
    EXPECT_EQ(ncFileName("  /tmp/order \t", 1), "/tmp/order01.iso");
    EXPECT_EQ(ncFileName("x", 10), "x10.iso");
    EXPECT_EQ(ncFileName("x", 123), "x123.iso");
}

// Builds a segment at (x, y) of size w x h with exactly one cut flag set: flag 0 left, 1 top, 2
// right, any other value bottom.
CutSegment seg(float x, float y, float w, float h, int flag) {
    CutSegment s{x, y, w, h};
    (flag == 0 ? s.CutLeft : flag == 1 ? s.CutTop : flag == 2 ? s.CutRight : s.CutBottom) = 1;
    return s;
}
// Short names for the flag argument of seg.
constexpr int L = 0, T = 1, R = 2, B = 3;

// Each set flag writes a rapid G00 to the start and a feed G01 along one edge, in tenths. Left
// runs down x from y to y + h, top runs along y from x to x + w, right runs down x + w and bottom
// along y + h. The all-flags case, at 10, 20 with size 40 x 300, puts right at X500 and bottom at
// Y3200.
TEST(NcCutPart, SegmentLinesPerFlag) {
    struct Case {
        const char* name;
        CutSegment s;
        bool g09;
        const char* text;
    };
    CutSegment all = seg(10, 20, 40, 300, L);
    all.CutTop = all.CutRight = all.CutBottom = 1;  // written in the order left, top, right, bottom
    const Case cases[] = {
        {"top, from the example", seg(0, 250.04f, 1200, 0, T), false, "G00 X0 Y2500\r\nG01 X12000\r\n"},
        {"top with G09", seg(0, 250.04f, 1200, 0, T), true, "G00 X0 Y2500\r\nG01 G09 X12000\r\n"},
        {"left", seg(1000, 0, 0, 1000, L), false, "G00 X10000 Y0\r\nG01 Y10000\r\n"},
        {"right", seg(500, 10, 0, 300.5f, R), false, "G00 X5000 Y100\r\nG01 Y3105\r\n"},
        {"bottom", seg(10, 20, 400, 0, B), true, "G00 X100 Y200\r\nG01 G09 X4100\r\n"},
        {"bottom with a height", seg(10, 20, 400, 5, B), false, "G00 X100 Y250\r\nG01 X4100\r\n"},
        {"ends rounded apart: T(x) + T(w)", seg(0.25f, 0, 0.25f, 0, T), false, "G00 X3 Y0\r\nG01 X6\r\n"},
        {"all four flags", all, false,
         "G00 X100 Y200\r\nG01 Y3200\r\nG00 X100 Y200\r\nG01 X500\r\n"
         "G00 X500 Y200\r\nG01 Y3200\r\nG00 X100 Y3200\r\nG01 X500\r\n"},
    };
    for (const Case& c : cases) {
        List sheet;
        sheet.Cuts = {c.s};
        // The option triple is read here as G09 on or off, M02 off and gap 0; G09 adds a G09 word
        // after every G01 of a segment.
        EXPECT_EQ(ncCutPart(sheet, 0, {}, {c.g09, false, 0}), c.text) << c.name;
    }
}

// Segments are written in order of y; y values less than half a unit apart count as equal and keep
// their input order. So 100.3 and 100 stay as given, while -2 moves first and 300 last.
TEST(NcCutPart, SortedByYWithinHalfAUnitKeepingOrder) {
    List sheet;
    sheet.Cuts = {seg(0, 300, 10, 0, T), seg(5, 100.3f, 10, 0, T), seg(7, 100, 10, 0, T), seg(1, -2, 10, 0, T)};
    EXPECT_EQ(ncCutPart(sheet, 0, {}, {}),
              "G00 X10 Y-20\r\nG01 X110\r\n"
              "G00 X50 Y1003\r\nG01 X150\r\n"
              "G00 X70 Y1000\r\nG01 X170\r\n"
              "G00 X0 Y3000\r\nG01 X100\r\n");
}

// Builds a detail placed on the given sheet at (posX, posY) with size x by y; its other fields
// keep their defaults.
Detail placed(float posX, float posY, float x, float y, int sheet = 0) {
    Detail d;
    d.PosX = posX;
    d.PosY = posY;
    d.X = x;
    d.Y = y;
    d.Placed = 1;
    d.SheetIndex = sheet;
    return d;
}

// A detail asking for a gap (SetZ 1) gets a closed frame inset by the gap on every side: plain at
// 100, 200 of size 520 x 320 with gap 10 runs from 110, 210 to 610, 510. Rotated swaps the
// extents, so x reaches 100 + 320 - 10 = 410 and y reaches 200 + 520 - 10 = 710. No frame is
// written without SetZ, on another sheet or when the detail is not placed.
TEST(NcCutPart, GapFramesOfDetailsOnTheSheet) {
    Detail plain = placed(100, 200, 520, 320);
    plain.SetZ = 1;
    Detail turned = plain;
    turned.Rotated = 1;
    Detail noGap = placed(0, 0, 100, 100);
    Detail elsewhere = plain;
    elsewhere.SheetIndex = 1;
    Detail unplaced = plain;
    unplaced.Placed = 0;

    struct Case {
        const char* name;
        Detail d;
        bool g09;
        const char* text;
    };
    const Case cases[] = {
        {"plain", plain, false, "G00 X1100 Y2100\r\nG01 X6100\r\nG01 Y5100\r\nG01 X1100\r\nG01 Y2100\r\n"},
        {"rotated: x extent is Y less twice the gap", turned, false,
         "G00 X1100 Y2100\r\nG01 X4100\r\nG01 Y7100\r\nG01 X1100\r\nG01 Y2100\r\n"},
        {"with G09", plain, true,
         "G00 X1100 Y2100\r\nG01 G09 X6100\r\nG01 G09 Y5100\r\nG01 G09 X1100\r\nG01 G09 Y2100\r\n"},
        {"no gap asked", noGap, false, ""},
        {"on another sheet", elsewhere, false, ""},
        {"not placed", unplaced, false, ""},
    };
    // Every case passes the detail alone with an empty sheet, sheet index 0 and a gap of 10.
    for (const Case& c : cases) EXPECT_EQ(ncCutPart(List{}, 0, {c.d}, {c.g09, false, 10}), c.text) << c.name;

    // Segments come first, then the frames.
    List sheet;
    sheet.Cuts = {seg(0, 50, 100, 0, T)};
    // When both are present, the segment lines come first and the frames after them.
    EXPECT_EQ(ncCutPart(sheet, 0, {plain}, {false, false, 10}),
              "G00 X0 Y500\r\nG01 X1000\r\n"
              "G00 X1100 Y2100\r\nG01 X6100\r\nG01 Y5100\r\nG01 X1100\r\nG01 Y2100\r\n");
}

// A note's marking draws only its first two characters, each from a stroke table, in boxes 400
// tenths apart. For a detail at 100, 0 of size 300 x 500 the first box starts at X1200 and the
// second at X1600, between Y4300 and Y4800. A character without strokes (digit, Latin capital,
// small letter, emoji, malformed byte) leaves an empty line in its place. An empty note gives
// nothing.
TEST(NcMarking, LettersFromTheStrokeTable) {
    const std::string A1000 = "G00 X1200 Y4300\r\nG01 X1350 Y4800\r\nG01 X1500 Y4300\r\nG00 X1260 Y4500\r\nG01 X1440\r\n";
    const std::string A1400 = "G00 X1600 Y4300\r\nG01 X1750 Y4800\r\nG01 X1900 Y4300\r\nG00 X1660 Y4500\r\nG01 X1840\r\n";
    const std::string B1400 =
        "G00 X1900 Y4800\r\nG01 X1600\r\nG01 Y4300\r\nG01 X1900\r\nG01 Y4600\r\nG01 X1600\r\n";
    const std::string Ya1000 =
        "G00 X1500 Y4300\r\nG01 Y4800\r\nG01 X1200\r\nG01 Y4500\r\nG01 X1500\r\nG01 X1200 Y4300\r\n";
    const std::string Ya1400 =
        "G00 X1900 Y4300\r\nG01 Y4800\r\nG01 X1600\r\nG01 Y4500\r\nG01 X1900\r\nG01 X1600 Y4300\r\n";
    // A thousand copies of one letter show that only two of them are drawn.
    std::string thousand;
    for (int i = 0; i < 1000; ++i) thousand += "Я";

    struct Case {
        const char* name;
        std::string noteG;
        std::string text;
    };
    const Case cases[] = {
        {"А and Б", "АБ", A1000 + B1400},
        {"a digit first: one empty line", "5А", "\r\n" + A1400},
        {"one letter", "Г", "G00 X1500 Y4800\r\nG01 X1200\r\nG01 Y4300\r\n"},
        {"Д reaches outside the box", "xД",
         "\r\nG00 X1600 Y4300\r\nG01 X1750 Y4800\r\nG01 X1900 Y4300\r\nG00 X1550\r\nG01 X1950\r\n"},
        {"letters without strokes", "ЙЦ", "\r\n\r\n"},
        {"small letter and Latin capital", "бA", "\r\n\r\n"},
        {"emoji first", "\xF0\x9F\x98\x80Я", "\r\n" + Ya1400},
        {"only two of 1000 characters", thousand, Ya1000 + Ya1400},
        {"a malformed byte", "\xFF", "\r\n"},
        {"empty: nothing", "", ""},
    };
    for (const Case& c : cases) {
        // Each case marks the same unrotated detail; only its NoteG changes.
        Detail d = placed(100, 0, 300, 500);
        d.NoteG = c.noteG;
        EXPECT_EQ(ncMarking(d), c.text) << c.name;
    }
}

// The anchor is a = E(posX) and b = E(posY plus the extent along y), both rounded half to even;
// strokes start 200 tenths right of a and 200 below b. Rotated, the extent along y is X, so b =
// E(12.25 + 100) = 1122 and the first stroke begins at X324, Y922.
TEST(NcMarking, AnchorRoundsHalvesToEvenOnTheRotatedExtent) {
    Detail d = placed(12.35f, 12.25f, 100, 50);
    d.Rotated = 1;  // extent along y is X
    d.NoteG = "Т";
    // a = E(12.35) = 124, b = E(112.25) = 1122
    EXPECT_EQ(ncMarking(d), "G00 X324 Y922\r\nG01 X624\r\nG00 X474 Y922\r\nG01 Y422\r\n");
}

// A sheet program is its cut part (segments, then gap frames), then M02 only when asked and the
// cut part is not empty, then M03, each detail's marking and M04. The gap is 1 here, so framed at
// 0, 0 of 30 x 30 runs from 10, 10 to 290, 290, and its digit note gives an empty marking line.
TEST(NcProgram, FrameOfCutPartM02AndMarking) {
    List withCut;
    withCut.Cuts = {seg(0, 50, 100, 0, T)};
    Detail marked = placed(100, 0, 300, 500);
    marked.NoteG = "Г";
    Detail framed = placed(0, 0, 30, 30);
    framed.SetZ = 1;
    framed.NoteG = "1";
    const std::string cut = "G00 X0 Y500\r\nG01 X1000\r\n";
    const std::string mark = "G00 X1500 Y4800\r\nG01 X1200\r\nG01 Y4300\r\n";
    const std::string frame = "G00 X10 Y10\r\nG01 X290\r\nG01 Y290\r\nG01 X10\r\nG01 Y10\r\n";

    struct Case {
        const char* name;
        List sheet;
        std::vector<Detail> details;
        bool m02;
        std::string text;
    };
    const Case cases[] = {
        {"M02 after the cut part", withCut, {marked}, true, cut + "M02\r\nM03\r\n" + mark + "M04\r\n"},
        {"no M02 unless asked", withCut, {marked}, false, cut + "M03\r\n" + mark + "M04\r\n"},
        {"no cut part: starts with M03 despite M02", List{}, {marked}, true, "M03\r\n" + mark + "M04\r\n"},
        {"a gap frame alone is a cut part", List{}, {framed}, true, frame + "M02\r\nM03\r\n\r\nM04\r\n"},
        {"nothing at all", List{}, {}, true, "M03\r\nM04\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(ncSheetProgram(c.sheet, 0, c.details, {false, c.m02, 1}), c.text) << c.name;
}

// Language 1 gives the Russian text, 2 and 3 the English one. The singular form needs exactly one
// name, so an empty list takes the plural with a blank line between header and ending.
TEST(NcMessage, SingularOnlyForExactlyOneFile) {
    struct Case {
        std::vector<std::string> names;
        int language;
        const char* text;
    };
    const Case cases[] = {
        {{"/j/a00.iso"}, 1, "Файл\r\n/j/a00.iso\r\nуспешно сформирован"},
        {{"/j/a00.iso", "/j/a01.iso"}, 1, "Файлы\r\n/j/a00.iso\r\n/j/a01.iso\r\nуспешно сформированы"},
        {{}, 1, "Файлы\r\n\r\nуспешно сформированы"},
        {{"/j/a00.iso"}, 2, "File\r\n/j/a00.iso\r\nis successfully create"},
        {{"/j/a00.iso", "/j/a01.iso"}, 3, "Files\r\n/j/a00.iso\r\n/j/a01.iso\r\nare successfully create"},
        {{}, 2, "Files\r\n\r\nare successfully create"},
    };
    for (const Case& c : cases) EXPECT_EQ(ncMessageText(c.names, c.language), c.text);

    // Of 103 names the list ends at n100.iso, the 101st, and n101.iso is left out.
    std::vector<std::string> many;
    for (int i = 0; i < 103; ++i) many.push_back(ncFileName("n", i));
    const std::string text = ncMessageText(many, 2);
    EXPECT_NE(text.find("n100.iso\r\nare successfully create"), std::string::npos);
    EXPECT_EQ(text.find("n101.iso"), std::string::npos);
}

// Each test writes into a fresh temporary folder and a store whose shown slot 2 has three
// materials, none computed and each with kerf 0. The helpers read files back and list the folder.
class NcFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random numbers in the name keep concurrent runs from sharing a folder.
        dir_ = fs::temp_directory_path() / ("kalvex_nc_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_);
        store.ShownSlot = 2;
        store.MaterialKerf = {0, 0, 0};
        auto& s = store.slot(2);
        s.Sheets.assign(3, {});
        s.Details.assign(3, {});
        s.Computed.assign(3, 0);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string read(const std::string& name) const {
        // Binary mode keeps the CR LF line ends as they were written.
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        // Directory iteration order is unspecified, so the names are sorted before comparing.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A 2000 x 1000 sheet without trims holding two 1000 x 1000 details, and
    // a repeat of it: the cuts leave one segment, x 1000 from top to bottom.
    void addCutSheetWithRepeat(int m) {
        // Marks material m computed and gives it a used sheet with two copies. A repeat sheet
        // follows (RepeatOf 0, no details or copies), with two details on each of sheets 0 and 1;
        // only the right detail on sheet 0 has a note to mark.
        auto& s = store.slot(2);
        s.Computed[std::size_t(m)] = 1;
        List sheet;
        sheet.X = 2000;
        sheet.Y = 1000;
        sheet.UX = 2000;
        sheet.UY = 1000;
        sheet.Used = 1;
        sheet.DetailCount = 2;
        sheet.Copies = 2;
        sheet.Num = 1;
        s.Sheets[std::size_t(m)].push_back(sheet);
        List repeat = sheet;
        repeat.DetailCount = 0;
        repeat.Copies = 0;
        repeat.RepeatOf = 0;
        s.Sheets[std::size_t(m)].push_back(repeat);
        Detail left = placed(0, 0, 1000, 1000);
        Detail right = placed(1000, 0, 1000, 1000);
        right.NoteG = "О";
        s.Details[std::size_t(m)] = {left, right, placed(0, 0, 1000, 1000, 1), placed(1000, 0, 1000, 1000, 1)};
    }

    LayoutStore store;
    fs::path dir_;
};

TEST_F(NcFiles, SheetAndItsRepeatGiveOneProgram) {
    addCutSheetWithRepeat(1);
    // The spaces around the name are trimmed, and language 1 gives the Russian message; the repeat
    // sheet adds no second file.
    const NcWriteResult r = WriteNcPrograms(store, "  " + path("order") + " ", {}, false, 1);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.files, std::vector<std::string>{path("order00.iso")});
    EXPECT_EQ(r.boxText, "Файл\r\n" + path("order00.iso") + "\r\nуспешно сформирован");
    // The single cut at x 1000 runs the full height, and the right detail's marking follows M03;
    // no M02 is written here.
    EXPECT_EQ(read("order00.iso"),
              "G00 X10000 Y0\r\nG01 Y10000\r\n"
              "M03\r\n"
              "G00 X10200 Y9800\r\nG01 X10500\r\nG01 Y9300\r\nG01 X10200\r\nG01 Y9800\r\n"
              "M04\r\n");
    EXPECT_EQ(listing(), std::vector<std::string>{"order00.iso"});
}

TEST_F(NcFiles, MaterialsInIndexOrderOnlyWhenCalculated) {
    addCutSheetWithRepeat(2);
    addCutSheetWithRepeat(0);
    addCutSheetWithRepeat(1);
    // Material 1 is skipped as uncomputed; files are numbered in the order written, so materials 0
    // and 2 become p00 and p01.
    store.slot(2).Computed[1] = 0;
    const NcWriteResult r = WriteNcPrograms(store, path("p"), {}, false, 2);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.files, (std::vector<std::string>{path("p00.iso"), path("p01.iso")}));
    EXPECT_EQ(r.boxText, "Files\r\n" + path("p00.iso") + "\r\n" + path("p01.iso") + "\r\nare successfully create");
}

// With nothing computed the write still succeeds, with no file and the plural text around an empty
// list.
TEST_F(NcFiles, NothingCalculatedWritesNoFileAndThePluralText) {
    const NcWriteResult r = WriteNcPrograms(store, path("p"), {}, false, 1);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.files.empty());
    EXPECT_EQ(r.boxText, "Файлы\r\n\r\nуспешно сформированы");
    EXPECT_TRUE(listing().empty());
}

TEST_F(NcFiles, AFailureStopsAndKeepsWhatWasWritten) {
    addCutSheetWithRepeat(0);
    addCutSheetWithRepeat(1);
    // A folder in the place of the .kxnew name makes the second program fail, while p00.iso stays
    // and is still reported.
    fs::create_directory(dir_ / "p01.iso.kxnew");  // the second program's temporary cannot be made
    const NcWriteResult r = WriteNcPrograms(store, path("p"), {}, false, 2);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.files, std::vector<std::string>{path("p00.iso")});
    EXPECT_EQ(listing(), (std::vector<std::string>{"p00.iso", "p01.iso.kxnew"}));  // nothing half-written
    EXPECT_TRUE(fs::is_directory(dir_ / "p01.iso.kxnew"));

    // A folder that does not exist fails with no file reported.
    const NcWriteResult missing = WriteNcPrograms(store, path("no/such/folder/p"), {}, false, 2);
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.files.empty());
}

// A FIFO or a folder at the second program's name refuses the whole set before anything is
// written, and the error starts with that path.
TEST_F(NcFiles, WhatIsNotARegularFileAmongTheNamesRefusesTheWholeSet) {
    addCutSheetWithRepeat(0);
    addCutSheetWithRepeat(1);
    // mkfifo is POSIX, so this test needs a POSIX file system.
    ASSERT_EQ(::mkfifo(path("p01.iso").c_str(), 0644), 0);
    fs::create_directory(dir_ / "q01.iso");
    for (const char* prefix : {"p", "q"}) {
        SCOPED_TRACE(prefix);
        const NcWriteResult r = WriteNcPrograms(store, path(prefix), {}, false, 2);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.files.empty());
        EXPECT_EQ(r.error.rfind(path(std::string(prefix) + "01.iso"), 0), 0u) << r.error;
    }
    EXPECT_EQ(listing(), (std::vector<std::string>{"p01.iso", "q01.iso"}));  // not even the first program
    EXPECT_TRUE(fs::is_fifo(dir_ / "p01.iso"));
    EXPECT_TRUE(fs::is_directory(dir_ / "q01.iso"));
}

}  // namespace
}  // namespace kalvex
