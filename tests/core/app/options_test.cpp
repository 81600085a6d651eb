/*
 * Checks how Options are defaulted, read from the fixed 676-byte records of the options file, and
 * written back. LoadOptions and LoadOptionsFile accept only a file made of whole records and take
 * their fields from the last record tagged 'G'. They also report an outcome and a status message
 * built from MessageTable rows. makeOptionsRecord, or beginOptionsRecord followed by
 * finishOptionsRecord, turns Options back into a record that writeOptionsFile stores. Expected
 * bytes come from the tests' own little-endian helpers and from a sample record whose fields all
 * differ, so a field read at a wrong offset shows up.
 */
#include "core/app/options.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <vector>

#include "core/app/messages.h"

namespace kalvex {
namespace {

namespace fs = std::filesystem;
using Rec = std::vector<std::uint8_t>;

// Little-endian writers of our own, so the tests do not lean on the code under test.
void i32At(Rec& r, std::size_t off, std::int32_t v) {
    // Going through unsigned makes the shifts well defined for negative values; byte i gets bits
    // 8i to 8i+7, so -7 is stored as F9 FF FF FF.
    const auto u = std::uint32_t(v);
    for (int i = 0; i < 4; ++i) r[off + i] = std::uint8_t(u >> (8 * i));
}
// Stores the float's bit pattern through the int writer, so NaN and infinities reach the record
// unchanged.
void f32At(Rec& r, std::size_t off, float v) { i32At(r, off, std::bit_cast<std::int32_t>(v)); }
// Raw code-page bytes; `len` may differ from the text (stored length byte).
void strAt(Rec& r, std::size_t off, const std::string& raw, int len = -1) {
    // Writes only raw.size() bytes after the length byte, so the rest of the field keeps what the
    // record already held, zero in a new record.
    r[off] = std::uint8_t(len < 0 ? int(raw.size()) : len);
    std::memcpy(r.data() + off + 1, raw.data(), raw.size());
}

// A record as the earlier program writes it, every field distinct.
Rec sampleRecord() {
    // Layout used throughout: tag byte at 0, length-prefixed texts at 1 and 22 and every 51 bytes
    // from 156 to 615, 32-bit values from 36 to 64, single bytes 68 to 73, ten int32 at 76, ten
    // floats at 116 and ten flag bytes at 666.
    Rec r(676, 0);
    r[0] = 'G';
    strAt(r, 1, "vista");
    strAt(r, 22, "cm");
    f32At(r, 36, 3.5f);    // SawWidth
    f32At(r, 40, 0.25f);   // Gap
    i32At(r, 44, -7);      // reserved
    i32At(r, 48, 123456);  // reserved
    i32At(r, 52, 2);       // CalcLevel
    i32At(r, 56, 1);       // InitialCuts
    i32At(r, 60, 311);     // SectionListWidth
    i32At(r, 64, 422);     // SheetBoxWidth
    r[68] = 1;             // EdgeTape
    r[69] = 1, r[70] = 0, r[71] = 5;
    r[72] = 2;  // Decimals
    r[73] = 9;  // LastMaterial
    // In order StockBoxWidth, Language, then the scales and then the digit counts of detail
    // length, detail area, sheet length and sheet area, as EveryFieldIsReadFromItsOffset reads
    // them back.
    const std::int32_t ints[10] = {270, 1, 10, 100, 1000, 10000, 1, 2, 4, 5};
    for (int i = 0; i < 10; ++i) i32At(r, 76 + 4 * i, ints[i]);
    // MinRest, PrintStyle, PageWidth, PageHeight, the left, top, right and bottom margins,
    // FrameTwo and FrameThree; the integral fields among them are stored as floats and rounded on
    // loading.
    const float floats[10] = {12.5f, 2.0f, 20990.0f, 29690.0f, 510.0f, 620.0f, 730.0f, 840.0f, 1.5f, 2.5f};
    for (int i = 0; i < 10; ++i) f32At(r, 116 + 4 * i, floats[i]);
    strAt(r, 156, "mm");
    strAt(r, 207, "m2");
    strAt(r, 258, "km");
    strAt(r, 309, "ha");
    strAt(r, 360, "\xCE\xCE\xCE \"\xD0\xEE\xEC\xE0\xF8\xEA\xE0\"");  // ООО "Ромашка" in cp1251
    strAt(r, 411, "Times New Roman");
    strAt(r, 462, "C:\\Kalvex\\");
    strAt(r, 513, "GOST 1");
    strAt(r, 564, "D:\\db\\k3.db");
    strAt(r, 615, " ");
    // Distinct values 7, 8 and 9 at 669, 671 and 675 make a read from a neighbouring byte show up.
    const std::uint8_t flags[10] = {1, 1, 1, 7, 1, 8, 1, 1, 1, 9};
    for (int i = 0; i < 10; ++i) r[666 + i] = flags[i];
    return r;
}

class OptionsFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kalvex_opt_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The folder keeps its trailing slash because loading stores it as given for a blank
        // program folder and for defaults, and the tests compare against this exact text.
        folder_ = dir_.string() + "/";
        // Status texts are compared in English, so the table's language is fixed before each test.
        table_.setLanguage(LangEnglish);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string optPath() const { return (dir_ / "Kalvex3.opt").string(); }
    void writeFile(const Rec& bytes) const {
        std::ofstream(optPath(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                         std::streamsize(bytes.size()));
    }
    LoadOptionsResult load() const { return LoadOptions(folder_, table_); }
    // Writes the given bytes as the whole file, loads them and requires a Loaded outcome with no
    // status message before returning the options.
    Options loadRecord(const Rec& r) {
        writeFile(r);
        const LoadOptionsResult res = load();
        EXPECT_EQ(res.outcome, OptionsOutcome::Loaded);
        EXPECT_TRUE(res.status.empty());
        return res.options;
    }

    fs::path dir_;
    std::string folder_;
    MessageTable table_;
};

// defaultOptions gives every field its working default and stores the folder it receives as
// ProgramFolder; processStartOptions equals a value-initialised Options with only Language set to
// 2, so its texts are empty and its page sizes 0.
TEST(OptionsDefaults, DefaultsAndProcessStart) {
    const Options d = defaultOptions("/opt/kalvex/");
    EXPECT_EQ(d.UnitName, "mm.");
    EXPECT_EQ(d.SawWidth, 0.0f);
    EXPECT_EQ(d.Gap, 0.0f);
    EXPECT_EQ(d.MinRest, 0.0f);
    EXPECT_EQ(d.CalcLevel, 1);
    EXPECT_EQ(d.InitialCuts, 0);
    EXPECT_EQ(d.EdgeTape, 1);
    EXPECT_EQ(d.Decimals, 0);
    EXPECT_EQ(d.Language, 2);
    EXPECT_EQ(d.PrintStyle, 1);
    EXPECT_EQ(d.PlaceBottomUp, 0);
    EXPECT_EQ(d.SignRests, 0);
    EXPECT_EQ(d.OrderColumn, 0);
    EXPECT_EQ(d.DetailLenScale, 1);
    EXPECT_EQ(d.DetailAreaScale, 1000000);
    EXPECT_EQ(d.SheetLenScale, 1000);
    EXPECT_EQ(d.SheetAreaScale, 1000000);
    EXPECT_EQ(d.DetailLenDigits, 0);
    EXPECT_EQ(d.DetailAreaDigits, 3);
    EXPECT_EQ(d.SheetLenDigits, 3);
    EXPECT_EQ(d.SheetAreaDigits, 3);
    EXPECT_EQ(d.DetailLenUnit, "mm.");
    EXPECT_EQ(d.DetailAreaUnit, "sq.m.");
    EXPECT_EQ(d.SheetLenUnit, "m.");
    EXPECT_EQ(d.SheetAreaUnit, "sq.m.");
    EXPECT_EQ(d.OrgName, "");
    EXPECT_EQ(d.PrintFont, "Arial");
    EXPECT_EQ(d.ProgramFolder, "/opt/kalvex/");
    EXPECT_EQ(d.DbPath, "");
    EXPECT_EQ(d.DbPathSet, 0);
    EXPECT_EQ(d.PageWidth, 21000);
    EXPECT_EQ(d.PageHeight, 29700);
    EXPECT_EQ(d.MarginLeft, 1000);
    EXPECT_EQ(d.MarginTop, 1000);
    EXPECT_EQ(d.MarginRight, 1000);
    EXPECT_EQ(d.MarginBottom, 1000);
    EXPECT_EQ(d.SectionListWidth, 250);
    EXPECT_EQ(d.SheetBoxWidth, 400);
    EXPECT_EQ(d.StockBoxWidth, 250);
    EXPECT_EQ(d.ReservedText, "vista");
    EXPECT_EQ(d.ReservedFlags, (std::array<std::uint8_t, 3>{1, 1, 1}));

    const Options s = processStartOptions();
    Options zero;
    zero.Language = 2;
    EXPECT_EQ(s, zero);
    EXPECT_EQ(s.UnitName, "");
    EXPECT_EQ(s.PageWidth, 0);
}

// The gap column is hidden for gaps from 0 up to 0.014 and shown from 0.016 on; a
// value-initialised Options has StockBoxWidth 0, which is shown as 250, while a set width of 180
// is shown as is.
TEST(OptionsShown, GapColumnAndStockBoxWidth) {
    const std::pair<float, bool> gaps[] = {{0.0f, false}, {0.01f, false}, {0.014f, false},
                                           {0.016f, true}, {0.02f, true},  {5.0f, true}};
    for (const auto& [gap, visible] : gaps) {
        Options o;
        o.Gap = gap;
        EXPECT_EQ(gapColumnVisible(o), visible) << gap;
    }
    Options o;
    EXPECT_EQ(shownStockBoxWidth(o), 250);
    o.StockBoxWidth = 180;
    EXPECT_EQ(shownStockBoxWidth(o), 180);
}

// Each expectation is the value sampleRecord put at that field's offset, and the cp1251
// organisation name comes back as UTF-8.
TEST_F(OptionsFile, EveryFieldIsReadFromItsOffset) {
    const Options o = loadRecord(sampleRecord());
    EXPECT_EQ(o.ReservedText, "vista");
    EXPECT_EQ(o.UnitName, "cm");
    EXPECT_EQ(o.SawWidth, 3.5f);
    EXPECT_EQ(o.Gap, 0.25f);
    EXPECT_EQ(o.Reserved44, -7);
    EXPECT_EQ(o.Reserved48, 123456);
    EXPECT_EQ(o.CalcLevel, 2);
    EXPECT_EQ(o.InitialCuts, 1);
    EXPECT_EQ(o.SectionListWidth, 311);
    EXPECT_EQ(o.SheetBoxWidth, 422);
    EXPECT_EQ(o.EdgeTape, 1);
    EXPECT_EQ(o.ReservedFlags, (std::array<std::uint8_t, 3>{1, 0, 5}));
    EXPECT_EQ(o.Decimals, 2);
    EXPECT_EQ(o.LastMaterial, 9);
    EXPECT_EQ(o.StockBoxWidth, 270);
    EXPECT_EQ(o.Language, 1);
    EXPECT_EQ(o.DetailLenScale, 10);
    EXPECT_EQ(o.DetailAreaScale, 100);
    EXPECT_EQ(o.SheetLenScale, 1000);
    EXPECT_EQ(o.SheetAreaScale, 10000);
    EXPECT_EQ(o.DetailLenDigits, 1);
    EXPECT_EQ(o.DetailAreaDigits, 2);
    EXPECT_EQ(o.SheetLenDigits, 4);
    EXPECT_EQ(o.SheetAreaDigits, 5);
    EXPECT_EQ(o.MinRest, 12.5f);
    EXPECT_EQ(o.PrintStyle, 2);
    EXPECT_EQ(o.PageWidth, 20990);
    EXPECT_EQ(o.PageHeight, 29690);
    EXPECT_EQ(o.MarginLeft, 510);
    EXPECT_EQ(o.MarginTop, 620);
    EXPECT_EQ(o.MarginRight, 730);
    EXPECT_EQ(o.MarginBottom, 840);
    EXPECT_EQ(o.FrameTwo, 1.5f);
    EXPECT_EQ(o.FrameThree, 2.5f);
    EXPECT_EQ(o.DetailLenUnit, "mm");
    EXPECT_EQ(o.DetailAreaUnit, "m2");
    EXPECT_EQ(o.SheetLenUnit, "km");
    EXPECT_EQ(o.SheetAreaUnit, "ha");
    EXPECT_EQ(o.OrgName, "\u041e\u041e\u041e \"\u0420\u043e\u043c\u0430\u0448\u043a\u0430\"");
    EXPECT_EQ(o.PrintFont, "Times New Roman");
    EXPECT_EQ(o.ProgramFolder, "C:\\Kalvex\\");
    EXPECT_EQ(o.NormDoc, "GOST 1");
    EXPECT_EQ(o.DbPath, "D:\\db\\k3.db");
    EXPECT_EQ(o.GenG09, 1);
    EXPECT_EQ(o.GenM02, 1);
    EXPECT_EQ(o.PlaceBottomUp, 1);
    EXPECT_EQ(o.Reserved669, 7);
    EXPECT_EQ(o.SortByCustomerChecked, 0) << "the sort check state is not read back";
    EXPECT_EQ(o.Reserved671, 8);
    EXPECT_EQ(o.OrderColumn, 1);
    EXPECT_EQ(o.SignRests, 1);
    EXPECT_EQ(o.DbPathSet, 1);
    EXPECT_EQ(o.Reserved675, 9);
}

// Each case edits a fresh copy of the sample record, loads it and checks only the fields the edit
// touches; SCOPED_TRACE names the case in any failure.
TEST_F(OptionsFile, LoadingRules) {
    struct Case {
        const char* name;
        void (*edit)(Rec&);
        void (*check)(const Options&, const std::string& folder);
    };
    // A page width that rounds to 1000, as from 1000.0 or 1000.4, or a negative one resets width
    // and height to 21000 by 29700 whatever the stored height, while 1000.6 gives 1001 and keeps
    // the height 500.4 rounded to 500.
    const Case cases[] = {
        {"page width 1000 gives A4 whatever the height",
         [](Rec& r) { f32At(r, 124, 1000.0f), f32At(r, 128, 5.0f); },
         [](const Options& o, const std::string&) { EXPECT_EQ(o.PageWidth, 21000); EXPECT_EQ(o.PageHeight, 29700); }},
        {"page width rounding to 1000 gives A4",
         [](Rec& r) { f32At(r, 124, 1000.4f), f32At(r, 128, 500.0f); },
         [](const Options& o, const std::string&) { EXPECT_EQ(o.PageWidth, 21000); EXPECT_EQ(o.PageHeight, 29700); }},
        {"page width rounding to 1001 is taken with its height",
         [](Rec& r) { f32At(r, 124, 1000.6f), f32At(r, 128, 500.4f); },
         [](const Options& o, const std::string&) { EXPECT_EQ(o.PageWidth, 1001); EXPECT_EQ(o.PageHeight, 500); }},
        {"negative page width gives A4",
         [](Rec& r) { f32At(r, 124, -30000.0f); },
         [](const Options& o, const std::string&) { EXPECT_EQ(o.PageWidth, 21000); EXPECT_EQ(o.PageHeight, 29700); }},
        {"unit names whose fourth character is = take their defaults",
         [](Rec& r) { strAt(r, 156, "abc=x"), strAt(r, 207, "sq.=m"), strAt(r, 258, "xyz="), strAt(r, 309, "a b=c"); },
         [](const Options& o, const std::string&) {
             // A unit name whose fourth stored character is '=' falls back to that field's own
             // default, so "abc=x" gives "mm." and "xyz=" gives "m.".
             EXPECT_EQ(o.DetailLenUnit, "mm.");
             EXPECT_EQ(o.DetailAreaUnit, "sq.m.");
             EXPECT_EQ(o.SheetLenUnit, "m.");
             EXPECT_EQ(o.SheetAreaUnit, "sq.m.");
         }},
        {"an = elsewhere, or beyond the stored length, keeps the name",
         [](Rec& r) { strAt(r, 156, "ab="), strAt(r, 207, "abcd="), strAt(r, 258, "=m"), strAt(r, 309, "abc=", 3); },
         [](const Options& o, const std::string&) {
             // An '=' at index 2, 4 or 0 leaves the name as stored, and "abc=" with length byte 3
             // reads as "abc" because the '=' lies past the stored length.
             EXPECT_EQ(o.DetailLenUnit, "ab=");
             EXPECT_EQ(o.DetailAreaUnit, "abcd=");
             EXPECT_EQ(o.SheetLenUnit, "=m");
             EXPECT_EQ(o.SheetAreaUnit, "abc");
         }},
        {"blank print font gives Arial, blank program folder the program's folder",
         [](Rec& r) { strAt(r, 411, "  \t "), strAt(r, 462, "   "); },
         [](const Options& o, const std::string& folder) {
             // A print font or program folder holding only blanks or tabs counts as empty and
             // takes "Arial" and the folder passed to LoadOptions.
             EXPECT_EQ(o.PrintFont, "Arial");
             EXPECT_EQ(o.ProgramFolder, folder);
         }},
        {"empty print font and program folder",
         [](Rec& r) { strAt(r, 411, ""), strAt(r, 462, ""); },
         [](const Options& o, const std::string& folder) {
             // A zero length byte is treated like an all-blank text.
             EXPECT_EQ(o.PrintFont, "Arial");
             EXPECT_EQ(o.ProgramFolder, folder);
         }},
        {"print font with blanks around it is kept as stored",
         [](Rec& r) { strAt(r, 411, " Courier "); },
         [](const Options& o, const std::string&) { EXPECT_EQ(o.PrintFont, " Courier "); }},
        {"print style and margins are rounded, halves to even",
         [](Rec& r) {
             // PrintStyle at 120 and the margins from 132 to 144 round halves to even: 2.5 gives
             // 2, 1000.5 gives 1000, 1001.5 gives 1002, and 999.4 and 1200.6 go to the nearest
             // whole number.
             f32At(r, 120, 2.5f), f32At(r, 132, 1000.5f), f32At(r, 136, 1001.5f), f32At(r, 140, 999.4f),
                 f32At(r, 144, 1200.6f);
         },
         [](const Options& o, const std::string&) {
             EXPECT_EQ(o.PrintStyle, 2);
             EXPECT_EQ(o.MarginLeft, 1000);
             EXPECT_EQ(o.MarginTop, 1002);
             EXPECT_EQ(o.MarginRight, 999);
             EXPECT_EQ(o.MarginBottom, 1201);
         }},
        {"print style 2.6 rounds up",
         [](Rec& r) { f32At(r, 120, 2.6f); },
         [](const Options& o, const std::string&) { EXPECT_EQ(o.PrintStyle, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rec r = sampleRecord();
        c.edit(r);
        c.check(loadRecord(r), folder_);
    }
}

// A missing Kalvex3.opt yields defaults and a status joined from row 78, the quoted file name and
// row 79 in the table's language, with IconError and 20; the Russian table gives the Russian rows
// around the same name.
TEST_F(OptionsFile, MissingFileGivesDefaultsAndMessage) {
    const LoadOptionsResult res = load();
    EXPECT_EQ(res.outcome, OptionsOutcome::Missing);
    EXPECT_EQ(res.options, defaultOptions(folder_));
    EXPECT_EQ(res.status, (StatusMessage{"File not Found \"Kalvex3.opt\". Input Data Error", IconError, 20}));

    MessageTable russian;
    russian.setLanguage(LangRussian);
    EXPECT_EQ(LoadOptions(folder_, russian).status.text,
              "\u041d\u0435 \u043d\u0430\u0439\u0434\u0435\u043d \u0444\u0430\u0439\u043b \"Kalvex3.opt\". "
              "\u041e\u0448\u0438\u0431\u043a\u0430 \u0432 \u0438\u0441\u0445\u043e\u0434\u043d\u044b\u0445 "
              "\u0434\u0430\u043d\u043d\u044b\u0445");
}

// A zero-length file yields defaults like a missing one, but without any status message.
TEST_F(OptionsFile, EmptyFileGivesDefaultsWithoutMessage) {
    writeFile({});
    const LoadOptionsResult res = load();
    EXPECT_EQ(res.outcome, OptionsOutcome::Empty);
    EXPECT_EQ(res.options, defaultOptions(folder_));
    EXPECT_TRUE(res.status.empty());
}

// Sizes 1, 675, 677 and 1351 are no multiple of 676, so each load is Damaged with defaults and a
// status from rows 80 and 79; padding with 'G' shows that a tag byte in the extra bytes does not
// change this.
TEST_F(OptionsFile, LengthNotAWholeNumberOfRecordsIsDamaged) {
    for (std::size_t size : {std::size_t(1), std::size_t(675), std::size_t(677), std::size_t(2 * 676 - 1)}) {
        SCOPED_TRACE(size);
        Rec bytes = sampleRecord();
        bytes.resize(size, 'G');
        writeFile(bytes);
        const LoadOptionsResult res = load();
        EXPECT_EQ(res.outcome, OptionsOutcome::Damaged);
        EXPECT_EQ(res.options, defaultOptions(folder_));
        EXPECT_EQ(res.status,
                  (StatusMessage{"File is Destroyed \"Kalvex3.opt\". Input Data Error", IconError, 20}));
    }
}

// A directory at the file's path is reported as Damaged, not Missing.
TEST_F(OptionsFile, FolderInPlaceOfTheFileIsDamaged) {
    fs::create_directories(optPath());
    EXPECT_EQ(load().outcome, OptionsOutcome::Damaged);
}

// Two whole records tagged 'g' and 0: the tag must be an upper-case 'G', and with no such record
// the result is processStartOptions rather than defaultOptions, with no status.
TEST_F(OptionsFile, NoGRecordLeavesProcessStartOptions) {
    Rec a = sampleRecord(), b = sampleRecord();
    a[0] = 'g';
    b[0] = 0;
    Rec both = a;
    both.insert(both.end(), b.begin(), b.end());
    writeFile(both);
    const LoadOptionsResult res = load();
    EXPECT_EQ(res.outcome, OptionsOutcome::NoGRecord);
    EXPECT_EQ(res.options, processStartOptions());
    EXPECT_EQ(res.options.Language, 2);
    EXPECT_TRUE(res.status.empty());
}

// Of two 'G' records the later one supplies the fields (saw width 4, unit "in", language 3), and a
// following 'H' record is skipped even though it comes last.
TEST_F(OptionsFile, LastGRecordWinsAndOtherTagsAreSkipped) {
    Rec first = sampleRecord(), second = sampleRecord(), other = sampleRecord();
    f32At(second, 36, 4.0f);
    strAt(second, 22, "in");
    i32At(second, 80, 3);
    other[0] = 'H';
    f32At(other, 36, 9.0f);
    Rec file = first;
    file.insert(file.end(), second.begin(), second.end());
    file.insert(file.end(), other.begin(), other.end());
    const Options o = loadRecord(file);
    EXPECT_EQ(o.SawWidth, 4.0f);
    EXPECT_EQ(o.UnitName, "in");
    EXPECT_EQ(o.Language, 3);
}

// LoadOptionsFile takes a full path and puts only its file name into the status text.
TEST_F(OptionsFile, LoadOptionsFileNamesTheFileItWasGiven) {
    const std::string path = (dir_ / "other.opt").string();
    const LoadOptionsResult res = LoadOptionsFile(path, folder_, table_);
    EXPECT_EQ(res.outcome, OptionsOutcome::Missing);
    EXPECT_EQ(res.status.text, "File not Found \"other.opt\". Input Data Error");
}

// The record the saved options must give, written from the offset table.
TEST(OptionsSave, BytesAtEveryOffset) {
    Options o = defaultOptions("/prog/");
    o.ReservedText = "vista";
    o.UnitName = "mm.";
    o.SawWidth = 4.2f;
    o.Gap = 1.5f;
    o.Reserved44 = 11;
    o.Reserved48 = -12;
    o.CalcLevel = 2;
    o.InitialCuts = 1;
    o.SectionListWidth = 260;
    o.SheetBoxWidth = 410;
    o.EdgeTape = 1;
    o.ReservedFlags = {1, 2, 3};
    o.Decimals = 3;
    o.LastMaterial = 4;
    o.StockBoxWidth = 0;
    o.Language = 1;
    o.MinRest = 50.25f;
    o.PrintStyle = 3;
    o.PageWidth = 29700;
    o.PageHeight = 21000;
    o.MarginLeft = 500;
    o.MarginTop = 600;
    o.MarginRight = 700;
    o.MarginBottom = 2000;
    o.FrameTwo = 6.0f;
    o.FrameThree = 8.0f;
    o.DetailLenUnit = "";
    o.OrgName = "  \u041e\u041e\u041e  ";  // trimmed on saving
    o.PrintFont = " Arial ";              // not trimmed
    o.ProgramFolder = "";
    o.NormDoc = " ";
    o.DbPath = " /data/k.db\t";
    o.DbPathSet = 1;
    o.GenG09 = 1;
    o.GenM02 = 0;
    o.PlaceBottomUp = 1;
    o.Reserved669 = 6;
    o.SortByCustomerChecked = 1;
    o.Reserved671 = 7;
    o.OrderColumn = 1;
    o.SignRests = 0;
    o.Reserved675 = 8;

    // Built independently of the code under test: StockBoxWidth 0 is saved as 0, not the 250 it is
    // shown as; OrgName is trimmed and written in cp1251; DbPath is trimmed while PrintFont keeps
    // its blanks; NormDoc of one blank saves as empty.
    Rec e(676, 0);
    e[0] = 'G';
    strAt(e, 1, "vista");
    strAt(e, 22, "mm.");
    f32At(e, 36, 4.2f);
    f32At(e, 40, 1.5f);
    i32At(e, 44, 11);
    i32At(e, 48, -12);
    i32At(e, 52, 2);
    i32At(e, 56, 1);
    i32At(e, 60, 260);
    i32At(e, 64, 410);
    e[68] = 1, e[69] = 1, e[70] = 2, e[71] = 3, e[72] = 3, e[73] = 4;
    const std::int32_t ints[10] = {0, 1, 1, 1000000, 1000, 1000000, 0, 3, 3, 3};
    for (int i = 0; i < 10; ++i) i32At(e, 76 + 4 * i, ints[i]);
    // Integral fields such as PrintStyle 3, the page sizes and the margins are written as floats.
    const float floats[10] = {50.25f, 3, 29700, 21000, 500, 600, 700, 2000, 6, 8};
    for (int i = 0; i < 10; ++i) f32At(e, 116 + 4 * i, floats[i]);
    strAt(e, 156, " ", 0);  // empty: the blank stays behind the zero length
    strAt(e, 207, "sq.m.");
    strAt(e, 258, "m.");
    strAt(e, 309, "sq.m.");
    strAt(e, 360, "\xCE\xCE\xCE");
    strAt(e, 411, " Arial ");
    // ProgramFolder "" and NormDoc " " both save as length 0 with a blank behind it, like
    // DetailLenUnit above.
    strAt(e, 462, " ", 0);
    strAt(e, 513, " ", 0);
    strAt(e, 564, "/data/k.db");
    // This field holds one blank in the saved record, just as in sampleRecord, without taking it
    // from the options.
    strAt(e, 615, " ");
    // Byte 670 is written from SortByCustomerChecked, even though loading does not read it back.
    const std::uint8_t flags[10] = {1, 0, 1, 6, 1, 7, 1, 0, 1, 8};
    for (int i = 0; i < 10; ++i) e[666 + i] = flags[i];

    const OptionsRecord rec = makeOptionsRecord(o);
    ASSERT_EQ(rec.size(), 676u);
    for (std::size_t i = 0; i < 676; ++i) EXPECT_EQ(rec[i], e[i]) << "offset " << i;
}

// UnitName has 10 bytes after its length byte and OrgName 50, so longer texts are cut and the
// length byte holds the capacity; byte 33 after the cut unit name and bytes 417 to 461 after the
// five-byte font stay zero.
TEST(OptionsSave, LongTextIsCutAtItsCapacityAndTailsStayZero) {
    Options o = defaultOptions("/p/");
    o.UnitName = "millimetres";           // 11 > 10
    o.OrgName = std::string(60, 'x');     // 60 > 50
    o.PrintFont = "Arial";
    const OptionsRecord rec = makeOptionsRecord(o);
    EXPECT_EQ(rec[22], 10);
    EXPECT_EQ(std::string(rec.begin() + 23, rec.begin() + 33), "millimetre");
    EXPECT_EQ(rec[33], 0);
    EXPECT_EQ(rec[360], 50);
    EXPECT_EQ(rec[411], 5);
    EXPECT_EQ(std::string(rec.begin() + 412, rec.begin() + 417), "Arial");
    for (std::size_t i = 417; i < 462; ++i) EXPECT_EQ(rec[i], 0) << i;
}

// beginOptionsRecord fills the record from the options as they were before the settings page's OK
// action, and finishOptionsRecord overwrites only offsets 76 onward from the options after it.
// Edits below 76, such as saw width, unit name, calc level and decimals, therefore do not reach
// the record, while those from 76 on do.
TEST(OptionsSave, FieldsFromOffset76AreTakenAfterTheSettingsPageAction) {
    const Options before = defaultOptions("/p/");
    Options after = before;
    // Settings page edits, applied by its OK action between the two steps.
    after.SawWidth = 7.0f;          // 36
    after.UnitName = "in";          // 22
    after.CalcLevel = 2;            // 52
    after.Decimals = 2;             // 72
    after.StockBoxWidth = 300;      // 76
    after.Language = 1;             // 80
    after.SheetLenScale = 1;        // 92
    after.MinRest = 30.0f;          // 116
    after.FrameThree = 4.0f;        // 152
    after.DetailLenUnit = "cm";     // 156
    after.DbPath = "x.db";          // 564
    after.PlaceBottomUp = 1;        // 668

    OptionsRecord rec = beginOptionsRecord(before);
    finishOptionsRecord(rec, after);

    const OptionsRecord b = makeOptionsRecord(before), a = makeOptionsRecord(after);
    for (std::size_t i = 0; i < 676; ++i) EXPECT_EQ(rec[i], i < 76 ? b[i] : a[i]) << "offset " << i;

    // Saw width at 36 still holds the earlier 0.0 and MinRest at 116 the new 30.0.
    Rec saw(4), minRest(4);
    f32At(saw, 0, 0.0f);
    f32At(minRest, 0, 30.0f);
    EXPECT_TRUE(std::equal(saw.begin(), saw.end(), rec.begin() + 36));
    EXPECT_TRUE(std::equal(minRest.begin(), minRest.end(), rec.begin() + 116));
    EXPECT_EQ(rec[80], 1);
    EXPECT_EQ(rec[22], 3);  // "mm." from before
}

// writeOptionsFile stores exactly one 676-byte record, which loads back equal to the saved
// options, reserved values and the cp1251 organisation name included.
TEST_F(OptionsFile, SaveAndRestartKeepsEveryOption) {
    Options o = defaultOptions(folder_);
    o.UnitName = "cm";
    o.SawWidth = 3.2f;
    o.Gap = 0.5f;
    o.MinRest = 100.0f;
    o.CalcLevel = 2;
    o.InitialCuts = 2;
    o.Language = 3;
    o.PrintStyle = 2;
    o.MarginLeft = 510;
    o.MarginTop = 520;
    o.MarginRight = 530;
    o.MarginBottom = 1990;
    o.PageWidth = 29700;
    o.PageHeight = 42000;
    o.OrgName = "\u041e\u041e\u041e";
    o.ProgramFolder = "/home/u/jobs/";
    o.DetailAreaUnit = "cm2";
    o.Reserved44 = 5;
    o.Reserved675 = 1;
    o.SignRests = 1;
    std::string error;
    ASSERT_TRUE(writeOptionsFile(folder_, makeOptionsRecord(o), &error)) << error;
    EXPECT_EQ(fs::file_size(optPath()), 676u);

    const LoadOptionsResult res = load();
    EXPECT_EQ(res.outcome, OptionsOutcome::Loaded);
    EXPECT_EQ(res.options, o);
}

// Defaults come back unchanged too, including the A4 page size and the texts that have fallbacks
// of their own.
TEST_F(OptionsFile, DefaultsSurviveASaveAndRestart) {
    const Options d = defaultOptions(folder_);
    ASSERT_TRUE(writeOptionsFile(folder_, makeOptionsRecord(d)));
    EXPECT_EQ(load().options, d);
}

// Length bytes of 255 are cut to each field's capacity, so ReservedText reads 20 bytes, UnitName
// 10 and ProgramFolder 50, its zero tail included. Float-to-integer conversion saturates: NaN
// becomes 0, +inf and 1e30 the int32 maximum, and -inf its minimum. A NaN saw width stays NaN
// because the field remains a float.
TEST_F(OptionsFile, HostileRecordsNeverCrash) {
    Rec r = sampleRecord();
    for (std::size_t off : {1u, 22u, 156u, 207u, 258u, 309u, 360u, 411u, 462u, 513u, 564u, 615u}) r[off] = 255;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    f32At(r, 36, nan);
    f32At(r, 120, nan);  // PrintStyle
    f32At(r, 124, inf);  // PageWidth
    f32At(r, 128, -inf);
    f32At(r, 132, nan);
    f32At(r, 136, 1e30f);
    const Options o = loadRecord(r);
    EXPECT_TRUE(std::isnan(o.SawWidth));
    EXPECT_EQ(o.PrintStyle, 0);
    EXPECT_EQ(o.PageWidth, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(o.PageHeight, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(o.MarginLeft, 0);
    EXPECT_EQ(o.MarginTop, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(o.ReservedText.size(), 20u);
    EXPECT_EQ(o.UnitName.size(), 10u);
    EXPECT_EQ(o.ProgramFolder.size(), 50u);  // read up to the capacity, zero tail included
}

TEST_F(OptionsFile, RandomBytesNeverCrash) {
    // The fixed seed makes the 200 rounds identical on every run: one to three records, with every
    // fifth round adding a partial record so that the length is no multiple of 676 unless the
    // extra count comes out 0, and even rounds forcing a 'G' tag so that random field contents get
    // parsed.
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; ++round) {
        const std::size_t records = 1 + rng() % 3;
        Rec bytes(records * 676 + (round % 5 == 0 ? rng() % 676 : 0));
        for (auto& b : bytes) b = std::uint8_t(rng());
        if (bytes.size() >= 676 && round % 2 == 0) bytes[0] = 'G';
        writeFile(bytes);
        const LoadOptionsResult res = load();
        if (bytes.size() % 676 != 0) {
            EXPECT_EQ(res.outcome, OptionsOutcome::Damaged);
        }
        // Whatever was read can be saved again.
        (void)makeOptionsRecord(res.options);
    }
}

}  // namespace
}  // namespace kalvex
