/*
 * Exercises the two job imports, the text specification and the older binary record format,
 * against a sample catalogue, English messages and a fixed edit state. Each test writes a file
 * into the scratch folder through tc3 or kvx2, imports it into the shared tables, then checks the
 * rows, the status and the failed flag. The fixture fields feed every import, so a test that
 * changes options or editState before calling a helper changes what the import sees. editState is
 * passed in and updated by the import, which the rotation test relies on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/files/imports.h"
#include "files_fixture.h"

namespace kalvex {
namespace {

using testing::ByteRecord;

// Holds one set of import inputs per test. tables starts empty and keeps collecting rows across
// imports until a test resets it with tables = {}.
class ImportTest : public testing::ScratchDir {
protected:
    Catalogue catalogue = testing::sampleCatalogue();
    MessageTable msgs = testing::englishMessages();
    // testOptions(0) gives Decimals 0, which the whole-number expectations below depend on; only
    // OrderColumn is changed on top of it.
    Options options = [] {
        Options o = testing::testOptions(0);
        o.OrderColumn = 1;
        return o;
    }();
    // Rows the imports create before any material is applied take their material from these
    // selections: sheets from kvx2 take the first, and details take the second, as the name checks
    // below show.
    PickerSelection pickers{4, 6, {}};  // "HDF 3 mm" and "Mirror 4 mm"
    // lastOrderNumber is what a new detail row starts with in Zakaz, and defaultRotation is the
    // starting Rotation a line without its own field keeps.
    JobEditState editState = [] {
        JobEditState e;
        e.defaultRotation = 1;
        e.lastOrderNumber = "K-12";
        return e;
    }();
    JobTables tables;

    // Writes the text to job.tc3 and imports it with the fixture state; the name is fixed, so each
    // call overwrites the previous file.
    ImportResult tc3(const std::string& text) {
        writeText("job.tc3", text);
        return ImportTextSpecification(path("job.tc3"), tables, catalogue, options, pickers, editState, msgs);
    }
    // Same as tc3 for raw bytes written to old.kvx2.
    ImportResult kvx2(const std::vector<std::uint8_t>& bytes) {
        write("old.kvx2", bytes);
        return ImportPreviousGeneration(path("old.kvx2"), tables, catalogue, options, pickers, editState, msgs);
    }
    // The exact error status both imports return for a malformed file and also for a missing one,
    // with the full scratch path in the text.
    StatusMessage destroyed(const std::string& name) const {
        return {"File is Destroyed \"" + path(name) + "\". Input Data Error", IconError, 20};
    }
};

// A [Detail] line gives X, Y, a material position counted from 1, a quantity and a fifth field;
// position 2 gives Num 2 and Ind 1 and the catalogue name at that position, not any name from the
// file.
TEST_F(ImportTest, TextDetailLineTakesTheListPosition) {
    const ImportResult r = tc3("[Detail]\n500 400 2 3 1\n");
    EXPECT_FALSE(r.failed);
    EXPECT_TRUE(r.status.empty());  // a good text import shows nothing
    ASSERT_EQ(tables.rxD.size(), 1u);
    const DetailRow& d = tables.rxD.rows[0];
    EXPECT_EQ(*d.X, 500);
    EXPECT_EQ(*d.Y, 400);
    EXPECT_EQ(d.Ind, 1);
    EXPECT_EQ(d.Num, 2);
    EXPECT_EQ(d.Name, "Chipboard 16 mm white");
    EXPECT_EQ(d.Q, 3);
    EXPECT_EQ(d.Rotation, 1);
    // New-row values for everything the line does not carry.
    EXPECT_EQ(d.PD, "D");
    // Zakaz comes from editState.lastOrderNumber because the line has no order field.
    EXPECT_EQ(d.Zakaz, "K-12");
    EXPECT_EQ(d.NC, 1);
    EXPECT_FALSE(d.SetZ);
}

// Lines before the first section header and blank lines are skipped, and CRLF endings are read. A
// [Material] line is X, Y, position, quantity, one word not kept in Note, four trims and then note
// words; the second line, with only five fields, leaves PT at 0.
TEST_F(ImportTest, TextSheetLineWithTrimsAndNoteWordsAndExtraBlanks) {
    const ImportResult r = tc3(
        "header line ignored\r\n"
        "\r\n"
        "[Material]\r\n"
        "3000   2000  1 5 word   10 10 0 0  left over extra ignored\r\n"
        "1000.26 500 8 2 x\r\n");
    EXPECT_FALSE(r.failed);
    ASSERT_EQ(tables.rxM.size(), 2u);
    const SheetRow& s = tables.rxM.rows[0];
    EXPECT_EQ(*s.X, 3000);
    EXPECT_EQ(*s.Y, 2000);
    EXPECT_EQ(s.Name, "Chipboard 16 mm oak");
    EXPECT_EQ(s.Num, 1);
    EXPECT_EQ(s.Ind, 0);
    // KW follows the material position, not the line: position 1 gives 4.4 here and position 8
    // gives 3.2 below.
    EXPECT_DOUBLE_EQ(s.KW, 4.4);
    EXPECT_EQ(s.Q, 5);
    EXPECT_EQ(s.TL, 10);
    EXPECT_EQ(s.TT, 10);
    EXPECT_EQ(s.TR, 0);
    EXPECT_EQ(s.TB, 0);
    // PT is 3 only because this line has nine or more fields.
    EXPECT_EQ(s.PT, 3);
    EXPECT_EQ(s.Note, "left over extra ");  // words 10 to 12; the thirteenth is ignored
    const SheetRow& t = tables.rxM.rows[1];
    EXPECT_EQ(*t.X, 1000);  // Decimals 0
    EXPECT_EQ(t.PT, 0);     // fewer than nine fields
    EXPECT_EQ(t.Name, "Plywood 18 mm birch");
    EXPECT_DOUBLE_EQ(t.KW, 3.2);
}

// Each case must fail with the same destroyed status, and the counts show the import stops at the
// bad line: rows from earlier lines stay, and the row being filled when the error is found is kept
// too. In the first case the good line gives one row, the line with position 0 leaves a second,
// partial row, and the third line is never read, so details is 2.
TEST_F(ImportTest, TextFailuresKeepEarlierRowsAndThePartialRow) {
    struct Case {
        const char* what;
        const char* text;
        std::size_t sheets, details;
    };
    const std::vector<Case> cases = {
        {"material position 0", "[Detail]\n100 100 1 1\n200 200 0 1\n300 300 1 1\n", 0, 2},
        {"position beyond the list", "[Material]\n100 100 9 1\n", 1, 0},
        {"number that does not convert", "[Detail]\n100 1O0 1 1\n", 0, 1},
        {"quantity not whole", "[Detail]\n100 100 1 2.5\n", 0, 1},
        {"comma decimal", "[Material]\n100,5 100 1 1\n", 1, 0},
        {"trim that does not convert", "[Material]\n100 100 1 1 x 5 y 0 0\n", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset so each case counts only its own rows.
        tables = {};
        const ImportResult r = tc3(c.text);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.status, destroyed("job.tc3"));
        EXPECT_EQ(tables.rxM.size(), c.sheets);
        EXPECT_EQ(tables.rxD.size(), c.details);
    }
    // The row being read keeps what was stored before the error.
    tables = {};
    // X and Y are stored before position 0 is rejected, so they hold the line's values while Name
    // keeps the picker material that was never replaced.
    tc3("[Detail]\n100 100 1 1\n250 260 0 1\n");
    ASSERT_EQ(tables.rxD.size(), 2u);
    EXPECT_EQ(*tables.rxD.rows[1].X, 250);
    EXPECT_EQ(*tables.rxD.rows[1].Y, 260);
    EXPECT_EQ(tables.rxD.rows[1].Name, "Mirror 4 mm");  // still the new-row material
    EXPECT_EQ(tables.rxD.rows[1].Q, 1);

    tables = {};
    // A missing file gives the destroyed status, not a separate not-found message.
    const ImportResult missing = ImportTextSpecification(path("none.tc3"), tables, catalogue, options, pickers, editState, msgs);
    EXPECT_EQ(missing.status, destroyed("none.tc3"));
}

// The lower-case [detail] header is not recognised, so its line adds nothing and only the line
// under [Detail] lands. Note keeps three words after the fifth field, each followed by a space,
// and drops the fourth.
TEST_F(ImportTest, TextSectionsAreExactAndRoundingFollowsDecimals) {
    options.Decimals = 1;
    tc3("[detail]\n1 1 1 1\n[Material] \n[Detail]\n10.25 10.35 3 1 7 a b c d\n");
    ASSERT_EQ(tables.rxD.size(), 1u);
    EXPECT_DOUBLE_EQ(*tables.rxD.rows[0].X, 10.2);  // halves to even
    EXPECT_DOUBLE_EQ(*tables.rxD.rows[0].Y, 10.4);
    EXPECT_EQ(tables.rxD.rows[0].Rotation, 2);
    EXPECT_EQ(tables.rxD.rows[0].Note, "a b c ");
}

// parseDecimal takes only a whole plain number with an optional sign, optional point and optional
// exponent; a comma, hex, nan or inf text, a trailing blank, a bare sign or exponent, or a value
// like 1e999 that overflows all give nullopt. parseWholeNumber also refuses a point and anything
// beyond 32 bits, such as 2147483648.
TEST(NumberText, ConversionsTakeOnlyPlainNumbers) {
    const std::vector<std::pair<std::string, std::optional<double>>> decimals = {
        {"12.5", 12.5}, {"-3", -3}, {"+4.", 4}, {".5", 0.5}, {"1e3", 1000}, {"1,5", std::nullopt},
        {"", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"0x10", std::nullopt},
        {"1e999", std::nullopt}, {"5 ", std::nullopt}, {"-", std::nullopt}, {"1e", std::nullopt},
    };
    for (const auto& [text, want] : decimals) EXPECT_EQ(parseDecimal(text), want) << text;
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> wholes = {
        {"7", 7}, {"+7", 7}, {"-2", -2}, {"2147483648", std::nullopt}, {"3.0", std::nullopt},
        {"+-1", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, want] : wholes) EXPECT_EQ(parseWholeNumber(text), want) << text;

    struct R {
        float v;
        int d;
        std::optional<double> want;
    };
    // 2.675f gives 2.67 because the nearest float lies just below 2.675; a digit count of 200
    // leaves 7 as it is, and NaN or infinity give nullopt.
    const std::vector<R> rounding = {
        {2.5f, 0, 3.0}, {-2.5f, 0, -3.0}, {0.25f, 1, 0.3}, {12.345f, 1, 12.3}, {2.675f, 2, 2.67},
        {1234.5678f, 2, 1234.57}, {7.f, 200, 7.0}, {std::numeric_limits<float>::quiet_NaN(), 1, std::nullopt},
        {std::numeric_limits<float>::infinity(), 0, std::nullopt},
    };
    for (const R& r : rounding) EXPECT_EQ(roundThroughText(r.v, r.d), r.want) << r.v << " " << r.d;
}

// A ".kvx2" record laid out by hand.
ByteRecord oldRecord(const std::string& key, float x = 0, float y = 0, std::uint16_t q = 0, std::uint8_t rot = 0,
                     const std::string& note = "") {
    // Each record is 156 bytes: key text at 0, x and y as 32-bit floats at 52 and 56, a 16-bit
    // quantity at 60, the rot byte at 67 and note text at 104. Section records carry a key and
    // data rows an empty one.
    ByteRecord r(156);
    r.text(0, key).f32(52, x).f32(56, y).u16(60, q).u8(67, rot).text(104, note);
    r.b[62] = 0xEE;  // places that are not read
    r.b[80] = 0xEE;
    return r;
}

// KalvexMaterial records switch to sheet rows and KalvexDetail records to detail rows, the key
// matched with trailing blanks trimmed; a record with any other key is skipped. Sizes are whole
// numbers until a material record is read, so 100.6 becomes 101; that record's quantity 1 then
// sets one decimal for later rows, so 719.96 becomes 720.0 and 2800.26 becomes 2800.3. Notes are
// trimmed at both ends.
TEST_F(ImportTest, PreviousGenerationTakesDecimalsFromTheMaterialRecord) {
    const ImportResult r = kvx2(testing::concat({
        oldRecord("ignored", 1, 1, 1),
        oldRecord("KalvexDetail"),
        oldRecord("", 100.6f, 50.4f, 3, 1, "  before any material  "),
        oldRecord("KalvexMaterial   ", 0, 0, 1),
        oldRecord("", 2800.26f, 2070.04f, 4, 0, "board"),
        oldRecord("KalvexDetail"),
        oldRecord("", 719.96f, 396.45f, 2, 7, "\xC4\xE2\xE5\xF0\xFC"),
    }));
    EXPECT_FALSE(r.failed);
    // A good kvx2 import reports that the project was added, unlike a good text import, which
    // shows nothing.
    EXPECT_EQ(r.status, (StatusMessage{"Project is Added \"" + path("old.kvx2") + "\" .", IconInfo, 20}));

    ASSERT_EQ(tables.rxD.size(), 2u);
    const DetailRow& d0 = tables.rxD.rows[0];
    EXPECT_EQ(*d0.X, 101);  // whole numbers before any material record
    EXPECT_EQ(*d0.Y, 50);
    EXPECT_EQ(d0.Q, 3);
    EXPECT_EQ(d0.Rotation, 1);
    EXPECT_EQ(d0.Note, "before any material");
    EXPECT_EQ(d0.Name, "Mirror 4 mm");  // the selected picker entry
    EXPECT_EQ(d0.Ind, 6);
    EXPECT_EQ(d0.Zakaz, "K-12");
    const DetailRow& d1 = tables.rxD.rows[1];
    EXPECT_DOUBLE_EQ(*d1.X, 720.0);
    EXPECT_DOUBLE_EQ(*d1.Y, 396.5);
    EXPECT_EQ(d1.Rotation, 2);
    EXPECT_EQ(d1.Note, "Дверь");
    EXPECT_EQ(d1.PD, "D");
    EXPECT_EQ(d1.NC, 2);

    ASSERT_EQ(tables.rxM.size(), 1u);
    const SheetRow& s = tables.rxM.rows[0];
    EXPECT_DOUBLE_EQ(*s.X, 2800.3);
    EXPECT_DOUBLE_EQ(*s.Y, 2070.0);
    EXPECT_EQ(s.Q, 4);
    EXPECT_EQ(s.Note, "board");
    EXPECT_EQ(s.Name, "HDF 3 mm");
    EXPECT_EQ(s.Num, 5);
    EXPECT_DOUBLE_EQ(s.KW, 3);
    EXPECT_EQ(s.PT, 0);
}

// A trailing 100 bytes, less than one record, fails the import while the detail row from the
// complete records before it stays. A NaN size also fails: its row stays without an X and the
// record after it is never read, so two sheet rows remain.
TEST_F(ImportTest, PreviousGenerationFailuresKeepRowsBefore) {
    auto good = testing::concat({oldRecord("KalvexDetail"), oldRecord("", 10, 10, 1)});
    auto truncated = good;
    truncated.resize(truncated.size() + 100, 0);
    const ImportResult r = kvx2(truncated);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.status, destroyed("old.kvx2"));
    EXPECT_EQ(tables.rxD.size(), 1u);

    tables = {};
    const ImportResult nan = kvx2(testing::concat({oldRecord("KalvexMaterial", 0, 0, 2), oldRecord("", 5, 5, 1),
                                                   oldRecord("", std::numeric_limits<float>::quiet_NaN(), 5, 1),
                                                   oldRecord("", 7, 7, 1)}));
    EXPECT_TRUE(nan.failed);
    EXPECT_EQ(tables.rxM.size(), 2u);  // the failing row stays with its new-row values
    EXPECT_FALSE(tables.rxM.rows[1].X.has_value());

    tables = {};
    const ImportResult missing =
        ImportPreviousGeneration(path("none.kvx2"), tables, catalogue, options, pickers, editState, msgs);
    EXPECT_EQ(missing.status, destroyed("none.kvx2"));
    EXPECT_TRUE(tables.rxM.empty());
}

}  // namespace
}  // namespace kalvex

namespace kalvex {
namespace {

// After each detail line the row is posted, writing its Rotation back to
// editState.defaultRotation, and the next line without a fifth field starts from it: 7 gives 2,
// the bare line keeps 2, 0 gives 0, and the default ends at 0. The kvx2 import posts the same way,
// so its last row's Rotation of 2 becomes the default.
TEST_F(ImportTest, EachImportedDetailIsPostedSoTheNextTakesItsRotation) {
    tc3("[Detail]\n100 100 1 1 7\n200 200 1 1\n300 300 1 1 0\n");
    ASSERT_EQ(tables.rxD.size(), 3u);
    EXPECT_EQ(tables.rxD.rows[0].Rotation, 2);
    EXPECT_EQ(tables.rxD.rows[1].Rotation, 2);  // new-row value: the rotation just posted
    EXPECT_EQ(tables.rxD.rows[2].Rotation, 0);
    EXPECT_EQ(editState.defaultRotation, 0);

    tables = {};
    kvx2(testing::concat({oldRecord("KalvexDetail"), oldRecord("", 1, 1, 1, 2)}));
    EXPECT_EQ(editState.defaultRotation, 2);
}

}  // namespace
}  // namespace kalvex
