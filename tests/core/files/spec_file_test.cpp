/*
 * Tests the specification reader and writer: encodeJobRecords and encodeShapeRecords lay out fixed
 * 844-byte job records and outline records, AddSpecification reads a main .spc file and its .spca
 * companion into JobTables and a ShapeStore, and SaveSpecification writes them back. The helpers
 * build records byte by byte so the reader is checked against offsets rather than against the
 * writer. The fixture keeps one set of tables, shapes, edit state and identifier counter per test,
 * so several add calls in one test append to the same job. The last test ties both directions
 * together with a save followed by an add.
 */
#include <gtest/gtest.h>

#include "core/common/file_io.h"
#include "core/files/spec_file.h"
#include "files_fixture.h"

namespace kalvex {
namespace {

using testing::ByteRecord;
using testing::CountingIds;
using testing::outlineBytes;
using testing::sampleCatalogue;

// A sheet record laid out by hand from the offset table.
ByteRecord sheetBytes(std::int32_t num, const std::string& name, float x, float y, std::int32_t q = 1) {
    // Tag 'M' at 0, width at 4, height at 8, quantity at 12, number at 16 and name at 36. Offset
    // 28, which the writer fills from Ind, gets 77; the reading test expects Ind from the
    // catalogue instead, so this value is not taken back.
    ByteRecord r(844);
    r.u8(0, 'M').f32(4, x).f32(8, y).i32(12, q).i32(16, num).i32(28, 77).text(36, name);
    return r;
}

// Tag 'D' at 0, the one-letter kind at 1 and the outline identifier at 24, which is what the
// companion's outlines are matched against.
ByteRecord detailBytes(char pd, std::int32_t num, const std::string& name, float x, float y, std::int32_t fold = 0) {
    ByteRecord r(844);
    r.u8(0, 'D').u8(1, std::uint8_t(pd)).f32(4, x).f32(8, y).i32(12, 1).i32(16, num).i32(24, fold).text(36, name);
    // The four edge-band names sit 51 bytes apart, one length byte plus fifty characters each.
    for (std::size_t off : {630u, 681u, 732u, 783u}) r.text(off, "PVC 22");
    return r;
}

// Each expected byte is set by hand, so a field moved to another offset fails here even if reading
// and writing stay in step.
TEST(SpecRecords, WriterPlacesEveryFieldAtItsOffset) {
    JobTables t;
    SheetRow s;
    s.Num = 2;
    s.Name = "Chipboard 16 mm white";
    // Written as 2800.5: lengths are kept to one decimal.
    s.X = 2800.456;
    s.Y = 2070;
    s.Q = 3;
    s.PRT = 4;
    // Written at offset 87 as one byte per letter, five bytes for five letters.
    s.Note = "Фасад";
    s.PT = 5;
    // Written as 10.2 at offset 284.
    s.TL = 10.25;
    s.TR = 10;
    s.Ind = 1;
    // No expected byte carries 4.4, so the kerf is not part of the written record.
    s.KW = 4.4;
    t.rxM.append(s);
    DetailRow d;
    d.NC = 1;
    d.Q = 2;
    d.X = 720;
    d.Y = 559.96;
    d.Num = 3;
    d.Rotation = 1;
    d.NameE = "tape";
    d.EL = true;
    d.EB = true;
    d.Name = "MDF 19 mm";
    d.PD = "A";
    d.Note = "door";
    // Lands at offset 24, the same place detailBytes puts the outline identifier.
    d.Fold = 123456;
    d.NF = "c:\\a.dxf";
    d.SetZ = true;
    d.Zakaz = "Z-7";
    d.NoteG = "g";
    d.NameEL = "PVC 2";
    d.NameET = "-";
    d.NameER = "-";
    d.NameEB = "PVC 0.4";
    d.Dist1 = "s1";
    // No offset in the expected record holds this text; only Dist1 is written, at 477.
    d.Dist2 = "never stored";
    d.Ind = 5;
    t.rxD.append(d);

    ByteRecord m(844);
    m.u8(0, 'M').f32(4, 2800.5f).f32(8, 2070).i32(12, 3).i32(16, 2).i32(28, 1).text(36, "Chipboard 16 mm white");
    m.text(87, "\xD4\xE0\xF1\xE0\xE4").i32(244, 5).i32(248, 4).f32(284, 10.2f).f32(292, 10);
    ByteRecord dd(844);
    // Y 559.96 becomes 560, and Rotation 1 is at 20, Ind 5 at 28.
    dd.u8(0, 'D').u8(1, 'A').f32(4, 720).f32(8, 560).i32(12, 2).i32(16, 3).i32(20, 1).i32(24, 123456).i32(28, 5);
    // The edge flags occupy 32 to 35 in the order left, top, right, bottom; here only left and
    // bottom are set.
    dd.u8(32, 1).u8(35, 1).text(36, "MDF 19 mm").text(87, "door").text(138, "tape").text(189, "c:\\a.dxf");
    dd.u8(240, 1).text(324, "Z-7").text(426, "g").text(477, "s1");
    dd.text(630, "PVC 2").text(681, "-").text(732, "-").text(783, "PVC 0.4");

    // Sheets come first, then details, one 844-byte record each.
    EXPECT_EQ(encodeJobRecords(t, 1), testing::concat({m, dd}));

    // An outline record ends with its kind letter and its identifier; -1 fills the coordinates a
    // kind does not use.
    ShapeStore shapes = {{300, 200, -1, -1, -1, -1, -1, -1, -1, 'b', 9},
                         {-1, -1, 0, 0, 100, 0, 50, 0, 50, '3', 9}};
    EXPECT_EQ(encodeShapeRecords(shapes),
              testing::concat({outlineBytes('b', 9, 300, 200), outlineBytes('3', 9, -1, -1, 0, 0, 100, 0, 50, 0, 50)}));
}

// Offset 36 holds the text's length byte; 60 characters are stored with length 50, and the next
// field starts at 87 = 36 + 1 + 50.
TEST(SpecRecords, TextsAreCutToFiftyCharacters) {
    JobTables t;
    SheetRow s;
    s.Name = std::string(60, 'x');
    t.rxM.append(s);
    const auto bytes = encodeJobRecords(t, 0);
    EXPECT_EQ(bytes[36], 50);
    EXPECT_EQ(decodeSpecRecord(bytes).Name, std::string(50, 'x'));
}

// Members persist across add calls within one test; std::ref hands AddSpecification the fixture's
// own counter, so identifiers given out accumulate across adds instead of restarting in a copy.
class SpecFileTest : public testing::ScratchDir {
protected:
    Catalogue catalogue = sampleCatalogue();
    MessageTable msgs = testing::englishMessages();
    CountingIds ids;
    Options options = testing::testOptions(1);
    JobEditState editState;
    JobTables tables;
    ShapeStore shapes;

    SpecAddResult add(const std::string& name) {
        return AddSpecification(path(name), tables, shapes, catalogue, options, editState, std::ref(ids), msgs);
    }
};

// Each input has a length the reader could accept, so only the content decides that nothing is
// recognised.
TEST_F(SpecFileTest, FileWithoutSheetsOrDetailsIsNotReportedAsAdded) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::string text;
    while (text.size() < 2 * 844) text += "Shopping list: glue, screws, hinges.\n";
    // Exactly 1688 bytes, two whole records, so the text is not refused for its size.
    text.resize(2 * 844);
    ByteRecord unknown(844);
    unknown.u8(0, 'X').f32(4, 1);
    const Case cases[] = {
        {"plain text of two records' length", std::vector<std::uint8_t>(text.begin(), text.end())},
        {"garbage", std::vector<std::uint8_t>(844, 0xA5)},
        {"records of no known tag", testing::concat({unknown, unknown})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("junk.spc", c.bytes);
        // A row already in the detail table must survive an add that finds nothing; the table
        // grows by one per case and is compared against its own size.
        tables.rxD.append(DetailRow{});  // a job already being edited
        const std::size_t before = tables.rxD.size();
        const SpecAddResult r = add("junk.spc");
        EXPECT_FALSE(r.added);
        EXPECT_EQ(r.status.icon, IconError);
        EXPECT_EQ(r.status.text.find("Project is Added"), std::string::npos);
        EXPECT_EQ(tables.rxD.size(), before);
        EXPECT_EQ(tables.rxM.size(), 0u);
    }
}

// The file is still written, but the status carries the error icon and lists, per field, every
// character the single-byte text could not keep.
TEST_F(SpecFileTest, SaveSaysWhichTextTheFileCannotKeep) {
    JobTables t;
    DetailRow d;
    d.NC = 1;
    d.Name = "MDF 19 mm";
    d.Note = "Łódź";
    d.X = 100;
    d.Y = 100;
    t.rxD.append(d);
    SheetRow s;
    s.NC = 1;
    s.Name = "Szkło float 4 mm";
    s.X = 100;
    s.Y = 100;
    t.rxM.append(s);
    // The empty shape store and 0 are the same arguments the other save calls in this file pass.
    const SpecSaveResult r = SaveSpecification(specFileNamesForSave(path("pl")), t, {}, 0, msgs);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(r.status.icon, IconError);
    EXPECT_NE(r.status.text.find("saved"), std::string::npos) << r.status.text;
    // Every field is named, not only the first.
    // Rows named as "Sheet" (row 106) and the detail word (row 69) name them.
    EXPECT_NE(r.status.text.find("Characters lost in the file: ł (" + msgs.text(106) + " 1, Material), Łóź (" +
                                 msgs.text(69) + " 1, Notes)"),
              std::string::npos)
        << r.status.text;
}

// One record of each kind, with out-of-range and junk values, checks every conversion the reader
// applies.
TEST_F(SpecFileTest, ReadsHandMadeRecordsWithEveryRule) {
    ByteRecord sheet = sheetBytes(4, "Plywood old name", 2440.26f, 1220.04f, 2);
    // Note at 87, PT at 244, PRT at 248, then TL, TT and the next two trims as floats from 284;
    // 15.55 reads back as 15.6 and 0.04 as 0.0.
    sheet.text(87, "stock").i32(244, 9).i32(248, 3).f32(284, 15.55f).f32(288, 0.04f).f32(292, 15).f32(296, 0);
    ByteRecord unknownSheet = sheetBytes(99, "Chipboard 16 mm oak", 1000, 500);
    ByteRecord detail(844);
    // Rotation 7 at 20 and identifier 55 at 24 test the rotation clamp and the rule that only "A"
    // details are renumbered.
    detail.u8(0, 'D').u8(1, 'D').f32(4, 715.44f).f32(8, 396).i32(12, 4).i32(16, 3).i32(20, 7).i32(24, 55);
    // Edge flags 2, 0, 255, 1 read as true, false, true, true: any non-zero byte sets the edge.
    detail.u8(32, 2).u8(33, 0).u8(34, 255).u8(35, 1).text(36, "MDF 19 mm").text(87, "\xC4\xF3\xE1");
    detail.text(138, "band").text(189, "nf").u8(240, 9).text(324, "order 5").text(426, "G").text(477, "d1");
    // Empty, all-blank and single-blank edge names all read back as "-".
    detail.text(630, "").text(681, "   ").text(732, "PVC").text(783, std::string(1, ' '));
    detail.b[3] = 0x5A;    // unused places carry no meaning
    detail.b[300] = 0x77;
    // An 'X' record is skipped without failing the add, unlike files with no known record at all.
    ByteRecord other(844);
    other.u8(0, 'X').f32(4, 1);
    // Details may come before sheets.
    write("job.spc", testing::concat({detail, other, sheet, unknownSheet}));

    // With the option at 0 the kerf comes from the catalogue, as the next test contrasts.
    options.SawWidth = 0;
    const SpecAddResult r = add("job.spc");
    ASSERT_TRUE(r.added);
    EXPECT_EQ(r.status, (StatusMessage{"Project is Added \"" + path("job.spc") + "\" .", IconInfo, 20}));

    ASSERT_EQ(tables.rxM.size(), 2u);
    const SheetRow& s = tables.rxM.rows[0];
    EXPECT_EQ(s.Num, 4);
    // The stored name is replaced by the catalogue entry found by number 4, here index 7.
    EXPECT_EQ(s.Name, "Plywood 18 mm birch");
    EXPECT_EQ(s.Ind, 7);
    // The stored name is not in the catalogue any more; the kerf is that of
    // the material found by number, as the calculation takes it.
    EXPECT_EQ(s.KW, catalogue[std::size_t(s.Ind)].KW);
    EXPECT_NE(s.KW, 0);
    EXPECT_DOUBLE_EQ(*s.X, 2440.3);
    EXPECT_DOUBLE_EQ(*s.Y, 1220.0);
    EXPECT_DOUBLE_EQ(s.TL, 15.6);
    EXPECT_DOUBLE_EQ(s.TT, 0.0);
    EXPECT_EQ(s.Q, 2);
    EXPECT_EQ(s.PT, 9);
    EXPECT_EQ(s.PRT, 3);
    EXPECT_EQ(s.Note, "stock");
    // Pr and NC are set by the reader; NC counts the sheet rows 1, 2 in file order.
    EXPECT_EQ(s.Pr, "L");
    EXPECT_EQ(s.NC, 1);
    // Number 99 is unknown: the first picker entry; the kerf follows the stored name.
    const SheetRow& u = tables.rxM.rows[1];
    // An unknown number falls back to catalogue index 0 and Num 1 while keeping the stored name.
    EXPECT_EQ(u.Num, 1);
    EXPECT_EQ(u.Name, "Chipboard 16 mm oak");
    EXPECT_EQ(u.Ind, 0);
    EXPECT_DOUBLE_EQ(u.KW, 4.4);
    EXPECT_EQ(u.NC, 2);
    // The batch tool refuses such a row; both learn which one it was.
    ASSERT_EQ(r.remapped.size(), 1u);
    EXPECT_TRUE(r.remapped[0].sheet);
    // Rows in the remapping report count from 1.
    EXPECT_EQ(r.remapped[0].row, 2u);
    EXPECT_EQ(r.remapped[0].storedNum, 99);
    EXPECT_EQ(RemappedRowsText(r.remapped), "\"Chipboard 16 mm oak, No 99\" (sheet rows 2)");

    ASSERT_EQ(tables.rxD.size(), 1u);
    const DetailRow& d = tables.rxD.rows[0];
    EXPECT_EQ(d.PD, "D");
    EXPECT_DOUBLE_EQ(*d.X, 715.4);
    EXPECT_EQ(d.Q, 4);
    EXPECT_EQ(d.Num, 3);
    EXPECT_EQ(d.Name, "MDF 19 mm");
    EXPECT_EQ(d.Ind, 5);
    EXPECT_EQ(d.Rotation, 2);  // posting stores a rotation above 2 as 2
    EXPECT_EQ(d.Fold, 55);     // only "A" details get new identifiers
    EXPECT_TRUE(d.EL);
    EXPECT_FALSE(d.ET);
    EXPECT_TRUE(d.ER);
    EXPECT_TRUE(d.EB);
    EXPECT_TRUE(d.SetZ);
    EXPECT_EQ(d.Note, "Дуб");
    EXPECT_EQ(d.NameE, "band");
    EXPECT_EQ(d.NF, "nf");
    EXPECT_EQ(d.Zakaz, "order 5");
    EXPECT_EQ(d.NoteG, "G");
    EXPECT_EQ(d.Dist1, "d1");
    EXPECT_EQ(d.NameEL, "-");
    EXPECT_EQ(d.NameET, "-");
    EXPECT_EQ(d.NameER, "PVC");
    EXPECT_EQ(d.NameEB, "-");

    // The last row of each table is current and marked.
    EXPECT_EQ(tables.rxM.current, 1);
    EXPECT_EQ(tables.rxM.marked, (std::set<std::size_t>{1}));
    EXPECT_EQ(tables.rxD.marked, (std::set<std::size_t>{0}));
}

// A non-zero saw width overrides the catalogue kerf for every read sheet row.
TEST_F(SpecFileTest, SawWidthOptionReplacesTheKerf) {
    write("job.spc", sheetBytes(6, "Float glass 4 mm", 3210, 2250).b);
    options.SawWidth = 3.5f;
    ASSERT_TRUE(add("job.spc").added);
    EXPECT_DOUBLE_EQ(tables.rxM.rows[0].KW, 3.5);
}

TEST_F(SpecFileTest, FailuresLeaveTablesAndStoreUntouched) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> main;  // empty vector with writeMain false: no file
        bool writeMain;
        std::vector<std::uint8_t> companion;
        bool writeCompanion;
        int firstText;
        const char* reportedName;
    };
    // 845 bytes is no whole number of 844-byte records, so the main file counts as destroyed.
    const auto good = sheetBytes(1, "x", 10, 10).b;
    auto plusOne = good;
    plusOne.push_back(0);
    const auto outline = outlineBytes('b', 1, 5, 5).b;
    auto brokenOutline = outline;
    // 47 = 44 + 3, a companion with a partial outline record; the error then names the .spca file.
    brokenOutline.resize(47);
    const std::vector<Case> cases = {
        {"main missing", {}, false, {}, false, 78, "bad.spc"},
        {"main missing, companion fine", {}, false, outline, true, 78, "bad.spc"},
        {"main empty", {}, true, {}, false, 80, "bad.spc"},
        {"main 844 x n + 1", plusOne, true, {}, false, 80, "bad.spc"},
        {"companion 44 x n + 3", good, true, brokenOutline, true, 80, "bad.spca"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are removed so each case sees only what it writes itself.
        std::filesystem::remove(path("bad.spc"));
        std::filesystem::remove(path("bad.spca"));
        if (c.writeMain) write("bad.spc", c.main);
        if (c.writeCompanion) write("bad.spca", c.companion);
        // The tables and shapes are seeded with a row, a mark and a record so any partial change
        // by a failed add shows.
        tables = {};
        tables.rxM.append(SheetRow{});
        tables.rxM.marked = {0};
        shapes = {ShapeRecord{}};
        const JobTables before = tables;
        const ShapeStore shapesBefore = shapes;

        const SpecAddResult r = add("bad.spc");
        EXPECT_FALSE(r.added);
        // 78 selects "File not Found", any other value "File is Destroyed".
        const std::string first = c.firstText == 78 ? "File not Found" : "File is Destroyed";
        EXPECT_EQ(r.status,
                  (StatusMessage{first + " \"" + path(c.reportedName) + "\". Input Data Error", IconError, 20}));
        EXPECT_EQ(tables.rxM.rows, before.rxM.rows);
        EXPECT_EQ(tables.rxM.marked, before.rxM.marked);
        EXPECT_TRUE(tables.rxD.empty());
        EXPECT_EQ(shapes, shapesBefore);
    }
}

// ".spc" is appended unless the name already ends with lowercase ".spc", so "plan.SPC" and
// "a.spcx" gain it while ".spc" stays; the companion is always main plus "a".
TEST_F(SpecFileTest, SaveNamesFollowTheCaseSensitiveSuffixRule) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plan", "plan.spc"}, {"plan.spc", "plan.spc"}, {"plan.SPC", "plan.SPC.spc"},
        {"a.spcx", "a.spcx.spc"}, {".spc", ".spc"}, {"spc", "spc.spc"},
    };
    for (const auto& [chosen, main] : cases) {
        const SpecFileNames n = specFileNamesForSave(chosen);
        EXPECT_EQ(n.main, main) << chosen;
        EXPECT_EQ(n.companion, main + "a") << chosen;
    }

    JobTables t;
    t.rxM.append(SheetRow{});
    const SpecFileNames names = specFileNamesForSave(path("plan.SPC"));
    // The question is only needed once the target main file exists, as the call after the save
    // shows.
    EXPECT_FALSE(specSaveNeedsConfirmation(names));
    const SpecSaveResult r = SaveSpecification(names, t, {}, 0, msgs);
    EXPECT_TRUE(r.saved);
    EXPECT_TRUE(fileExists(path("plan.SPC.spc")));
    EXPECT_TRUE(fileExists(path("plan.SPC.spca")));
    // The name as typed, without the added suffix, is never created.
    EXPECT_FALSE(fileExists(path("plan.SPC")));
    EXPECT_TRUE(specSaveNeedsConfirmation(names));
    EXPECT_EQ(specOverwriteQuestion(msgs), "Such File Exists. To Rewrite");
    // Two blanks before "is" in English.
    EXPECT_EQ(r.status, (StatusMessage{"Project \"" + path("plan.SPC.spc") + "\"  is saved", IconInfo, 20}));
}

TEST_F(SpecFileTest, SaveWritesSheetsThenDetailsAndAnEmptyCompanion) {
    JobTables t;
    for (int i = 0; i < 3; ++i) t.rxM.append(SheetRow{});
    const SpecFileNames names = specFileNamesForSave(path("three"));
    ASSERT_TRUE(SaveSpecification(names, t, {}, 0, msgs).saved);
    const auto main = read("three.spc");
    ASSERT_EQ(main.size(), 3 * 844u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(main[std::size_t(i) * 844], 'M');
    // With no shapes the companion is still written, as an empty file.
    EXPECT_TRUE(read("three.spca").empty());

    // Both tables empty: nothing is written.
    const SpecSaveResult none = SaveSpecification(specFileNamesForSave(path("none")), JobTables{}, {}, 0, msgs);
    EXPECT_FALSE(none.saved);
    EXPECT_TRUE(none.status.empty());
    EXPECT_FALSE(fileExists(path("none.spc")));
}

// The companion is left as it was, so the save stops at the main file before touching the
// companion.
TEST_F(SpecFileTest, FailedSaveStopsAndKeepsThePreviousFiles) {
    // The main file cannot be replaced (a folder holds its name): the save
    // stops there and the old companion stays as it was.
    std::filesystem::create_directory(path("keep.spc"));
    write("keep.spc/inside", {1});
    const auto oldCompanion = outlineBytes('b', 3, 1, 1).b;
    write("keep.spca", oldCompanion);
    JobTables t;
    t.rxD.append(DetailRow{});
    const SpecSaveResult r = SaveSpecification(specFileNamesForSave(path("keep")), t, {}, 0, msgs);
    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(r.status.empty());
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(read("keep.spca"), oldCompanion);
    // A failed save leaves no file with ".kx" in its name in the folder.
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        EXPECT_EQ(e.path().string().find(".kx"), std::string::npos) << e.path();

    // A folder that does not exist also yields saved false and no file.
    const SpecSaveResult r2 = SaveSpecification(specFileNamesForSave(path("missing/dir/x")), t, {}, 0, msgs);
    EXPECT_FALSE(r2.saved);
    EXPECT_FALSE(fileExists(path("missing/dir/x.spc")));
}

// Outline 7 has three records, b, 1 and E; outline 8 belongs to no detail.
TEST_F(SpecFileTest, OutlinesAreClaimedOnceAndRenewedOnEveryAdd) {
    // Two "A" details share identifier 7; identifier 8 has no detail.
    write("shapes.spc", testing::concat({detailBytes('A', 3, "MDF 19 mm", 300, 200, 7),
                                         detailBytes('A', 3, "MDF 19 mm", 300, 200, 7),
                                         detailBytes('A', 3, "MDF 19 mm", 300, 200, 42)}));
    write("shapes.spca", testing::concat({outlineBytes('b', 7, 300, 200), outlineBytes('1', 7, -1, -1, 0, 0, 300, 0),
                                          outlineBytes('E', 7), outlineBytes('b', 8, 10, 10), outlineBytes('E', 8)}));
    ASSERT_TRUE(add("shapes.spc").added);
    ASSERT_TRUE(add("shapes.spc").added);

    ASSERT_EQ(tables.rxD.size(), 6u);
    const auto& d = tables.rxD.rows;
    // The first add's claiming detail gets 1000 and the second add's gets 1003, so every add
    // renumbers and no identifier is shared between the copies.
    EXPECT_EQ(d[0].Fold, 1000);
    EXPECT_EQ(d[1].Fold, 0);  // identifier already claimed by the first detail
    EXPECT_EQ(d[2].Fold, 0);  // no outline carries 42
    EXPECT_EQ(d[3].Fold, 1003);
    EXPECT_EQ(d[4].Fold, 0);
    EXPECT_EQ(d[5].Fold, 0);
    // NC carries on from the first add: the fourth row is numbered 4.
    EXPECT_EQ(d[3].NC, 4);

    // Each copy owns its outline; the unclaimed outline 8 is dropped.
    ASSERT_EQ(shapes.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shapes[i].id, 1000);
        EXPECT_EQ(shapes[i + 3].id, 1003);
        EXPECT_EQ(shapes[i].kind, shapes[i + 3].kind);
    }
    // The '1' record keeps its coordinates; its x2 was stored as 300.
    EXPECT_EQ(shapes[1].x2, 300);
}

// Identifier 1000 is already in the store, so the new one is 1001.
TEST_F(SpecFileTest, NewIdentifierNeverReusesOneInTheStore) {
    shapes = {ShapeRecord{10, 10, -1, -1, -1, -1, -1, -1, -1, 'b', 1000}};
    write("one.spc", detailBytes('A', 3, "MDF 19 mm", 10, 10, 5).b);
    write("one.spca", outlineBytes('b', 5, 10, 10).b);
    ASSERT_TRUE(add("one.spc").added);
    EXPECT_EQ(tables.rxD.rows[0].Fold, 1001);
    EXPECT_EQ(shapes.back().id, 1001);
}

// The companion is found whatever the letter case of either suffix.
TEST_F(SpecFileTest, CompanionCopiedInAnotherCaseIsRead) {
    for (const char* names : {"ONE.SPC|ONE.SPCA", "two.SPC|two.spca", "three.spc|three.SPCA"}) {
        const std::string pair = names;
        const std::string main = pair.substr(0, pair.find('|')), companion = pair.substr(pair.find('|') + 1);
        tables = {};
        shapes.clear();
        write(main, detailBytes('A', 3, "MDF 19 mm", 10, 10, 5).b);
        write(companion, outlineBytes('b', 5, 10, 10).b);
        ASSERT_TRUE(add(main).added) << main;
        EXPECT_NE(tables.rxD.rows[0].Fold, 0) << main;  // the outline was found and claimed
        EXPECT_EQ(shapes.size(), 1u) << main;
    }
}

// Without a companion the detail keeps kind "A" but has no outline identifier.
TEST_F(SpecFileTest, MissingCompanionGivesFoldZero) {
    write("nocomp.spc", detailBytes('A', 3, "MDF 19 mm", 300, 200, 7).b);
    ASSERT_TRUE(add("nocomp.spc").added);
    EXPECT_EQ(tables.rxD.rows[0].Fold, 0);
    EXPECT_EQ(tables.rxD.rows[0].PD, "A");
    EXPECT_TRUE(shapes.empty());
}

// Lengths with at most one decimal and edge names already "-" read back unchanged, so the rows
// compare equal after the round trip.
TEST_F(SpecFileTest, SaveThenAddRestoresTheJob) {
    JobTables t;
    SheetRow s;
    s.Num = 6;
    s.Name = "Float glass 4 mm";
    s.Ind = 2;
    s.X = 3210;
    s.Y = 2250;
    s.Q = 2;
    s.TL = s.TT = 10;
    s.PT = 3;
    s.NC = 1;
    t.rxM.append(s);
    DetailRow d;
    d.NC = 1;
    d.Num = 8;
    d.Name = "Mirror 4 mm";
    d.Ind = 6;
    d.X = 1200;
    d.Y = 600;
    d.Note = "bathroom";
    d.NameEL = d.NameET = d.NameER = d.NameEB = "-";
    t.rxD.append(d);
    ASSERT_TRUE(SaveSpecification(specFileNamesForSave(path("rt")), t, {}, 1, msgs).saved);
    ASSERT_TRUE(add("rt.spc").added);
    EXPECT_EQ(tables.rxM.rows, t.rxM.rows);
    EXPECT_EQ(tables.rxD.rows, t.rxD.rows);
}

}  // namespace
}  // namespace kalvex
