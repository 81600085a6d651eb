/*
 * Checks loading and saving of the job state, a pair of record files in one folder: Kalvex3.dat
 * with the sheet and detail rows and Kalvex3.dac with the outline shapes. LoadJobState fills the
 * tables and replaces the shape store, reports each file's problem separately in tablesStatus and
 * shapesStatus, and lists dropped records in rowsNotRestored. SaveJobState writes exactly what
 * encodeJobRecords and encodeShapeRecords produce, so a save followed by a load gives back the
 * rows rounded to the decimals of the load.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/files/job_state.h"
#include "core/files/spec_records.h"
#include "files_fixture.h"

namespace kalvex {
namespace {

using testing::ByteRecord;

// load() builds options from the given decimals and saw width; tests reset tables themselves
// between loads.
class JobStateTest : public testing::ScratchDir {
protected:
    Catalogue catalogue = testing::sampleCatalogue();
    MessageTable msgs = testing::englishMessages();
    JobTables tables;
    ShapeStore shapes;

    JobStateLoadResult load(int decimals = 0, float sawWidth = 0) {
        return LoadJobState(dir_.string(), tables, shapes, catalogue, testing::testOptions(decimals, sawWidth), msgs);
    }
};

// One 844-byte record: tag 'M' at 0, x and y floats at 4 and 8, the value 1 at 12, the given
// number at 16 and the name text at 36.
ByteRecord stateSheet(std::int32_t num, const std::string& name, float x, float y) {
    ByteRecord r(844);
    r.u8(0, 'M').f32(4, x).f32(8, y).i32(12, 1).i32(16, num).text(36, name);
    return r;
}

TEST_F(JobStateTest, RestoresRowsWithTheJobStateDifferences) {
    ByteRecord detail(844);
    detail.u8(0, 'D').u8(1, 'A').f32(4, 500).f32(8, 400).i32(12, 2).i32(16, 3).i32(20, 1).i32(24, 4711);
    detail.text(36, "MDF 19 mm").text(138, "whole tape").text(189, "part.dxf");
    // Empty edge names are written here so the load can be seen to turn them into "-", while NameE
    // stays empty.
    detail.text(630, "").text(681, "").text(732, "").text(783, "");
    write("Kalvex3.dat", testing::concat({
                             stateSheet(2, "Chipboard 16 mm white", 2800.46f, 2070),
                             stateSheet(98, "Retired material", 2800, 2070),    // neither number nor name known: dropped
                             stateSheet(99, "Float glass 6 mm", 3210, 2250),    // number unknown, name known
                             detail,
                         }));
    // The outline records carry the detail's Fold value 4711 so both files describe the same
    // detail.
    write("Kalvex3.dac", testing::concat({testing::outlineBytes('b', 4711, 500, 400),
                                          testing::outlineBytes('1', 4711, -1, -1, 0, 0, 500, 0)}));
    // Three entries are preset so the test can tell the load replaced the store rather than adding
    // to it.
    shapes = {ShapeRecord{}, ShapeRecord{}, ShapeRecord{}};

    const JobStateLoadResult r = load(0, 3.5f);
    EXPECT_TRUE(r.tablesStatus.empty());
    EXPECT_EQ(r.rowsNotRestored, (std::vector<std::uint64_t>{2}));
    EXPECT_TRUE(r.shapesStatus.empty());

    ASSERT_EQ(tables.rxM.size(), 2u);
    EXPECT_EQ(tables.rxM.rows[0].Name, "Chipboard 16 mm white");
    EXPECT_EQ(tables.rxM.rows[0].Ind, 1);
    EXPECT_DOUBLE_EQ(*tables.rxM.rows[0].X, 2800.0);  // Decimals 0
    EXPECT_EQ(tables.rxM.rows[1].Num, 1);
    EXPECT_EQ(tables.rxM.rows[1].Name, "Chipboard 16 mm oak");
    EXPECT_EQ(tables.rxM.rows[1].Ind, 0);
    EXPECT_EQ(tables.rxM.rows[1].NC, 2);
    for (const SheetRow& s : tables.rxM.rows) EXPECT_DOUBLE_EQ(s.KW, 3.5);

    ASSERT_EQ(tables.rxD.size(), 1u);
    const DetailRow& d = tables.rxD.rows[0];
    EXPECT_EQ(d.Fold, 4711);  // identifiers are kept
    EXPECT_EQ(d.PD, "A");
    EXPECT_EQ(d.NameE, "");
    EXPECT_EQ(d.NF, "part.dxf");
    EXPECT_EQ(d.NameEL, "-");
    EXPECT_EQ(d.NameET, "-");
    EXPECT_EQ(d.NameER, "-");
    EXPECT_EQ(d.NameEB, "-");
    EXPECT_EQ(r.lastMaterial, 5);  // position of "MDF 19 mm"

    // The store is replaced, and -1 stays -1.
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].width, 500);
    EXPECT_EQ(shapes[0].x1, -1.0f);
    EXPECT_EQ(shapes[1].x2, 500);
}

// With a saw width of 0, KW comes from the stored material instead: HDF 3 mm gives 3.
TEST_F(JobStateTest, KerfFromTheStoredNameWithoutSawWidth) {
    write("Kalvex3.dat", stateSheet(5, "HDF 3 mm", 2800, 2070).b);
    load(0, 0);
    ASSERT_EQ(tables.rxM.size(), 1u);
    EXPECT_DOUBLE_EQ(tables.rxM.rows[0].KW, 3);
}

// SaveJobState with decimals 2 must write exactly the two encoders' bytes; loading with 2 keeps
// 2500.12, clears NameE and gives back an equal shape store.
TEST_F(JobStateTest, SaveWritesBothFilesAndLoadsThemBack) {
    JobTables t;
    SheetRow s;
    s.Num = 4;
    s.Name = "Plywood 18 mm birch";
    s.Ind = 7;
    s.X = 2500.123;
    s.Y = 1250;
    s.KW = 3.2;
    s.NC = 1;
    t.rxM.append(s);
    DetailRow d;
    d.NC = 1;
    d.Num = 4;
    d.Name = "Plywood 18 mm birch";
    d.Ind = 7;
    d.X = 400;
    d.Y = 300;
    d.NameE = "dropped on load";
    d.NameEL = d.NameET = d.NameER = d.NameEB = "-";
    t.rxD.append(d);
    const ShapeStore store = {ShapeRecord{1, 2, -1, -1, -1, -1, -1, -1, -1, 'b', 3}};
    ASSERT_TRUE(SaveJobState(dir_.string(), t, store, 2));
    EXPECT_EQ(read("Kalvex3.dat"), encodeJobRecords(t, 2));
    EXPECT_EQ(read("Kalvex3.dac"), encodeShapeRecords(store));

    load(2, 0);
    ASSERT_EQ(tables.rxM.size(), 1u);
    EXPECT_DOUBLE_EQ(*tables.rxM.rows[0].X, 2500.12);
    EXPECT_DOUBLE_EQ(tables.rxM.rows[0].KW, 3.2);
    EXPECT_EQ(tables.rxD.rows[0].NameE, "");
    EXPECT_EQ(shapes, store);

    // Stored with two decimals, restored with none.
    tables = {};
    load(0, 0);
    EXPECT_DOUBLE_EQ(*tables.rxM.rows[0].X, 2500.0);
}

// Each file is judged on its own: missing gives File not Found, empty or one byte short gives File
// is Destroyed, and a named pipe is refused as Not a regular file. A failing .dat leaves no sheet
// rows, and a failing .dac leaves the shape store as it was. Unlike the imports, these messages
// name only the file, not the folder.
TEST_F(JobStateTest, MissingEmptyOrDamagedFilesGiveTheirMessages) {
    struct Case {
        const char* what;
        int datState, dacState;  // 0 missing, 1 empty, 2 damaged, 3 good, 4 a pipe
        const char* datFirst;
        const char* dacFirst;
    };
    const std::vector<Case> cases = {
        {"both missing", 0, 0, "File not Found", "File not Found"},
        {"both empty", 1, 1, "File is Destroyed", "File is Destroyed"},
        {"both damaged", 2, 2, "File is Destroyed", "File is Destroyed"},
        {"only shapes missing", 3, 0, nullptr, "File not Found"},
        // Opening a pipe would wait for ever; it is said for what it is.
        {"both pipes", 4, 4, "Not a regular file", "Not a regular file"},
        {"shapes a pipe", 3, 4, nullptr, "Not a regular file"},
    };
    // Recreates one file in the requested state, removing it first so a pipe or file from the
    // previous case never lingers; state 2 drops the last byte so the size is no longer a whole
    // record.
    auto put = [&](const char* name, int state, const std::vector<std::uint8_t>& good) {
        std::filesystem::remove(path(name));
        if (state == 0) return;
        if (state == 4) {
            // mkfifo makes a named pipe that only the owner can read and write.
            ASSERT_EQ(::mkfifo(path(name).c_str(), 0600), 0);
            return;
        }
        auto bytes = state == 1 ? std::vector<std::uint8_t>{} : good;
        if (state == 2) bytes.pop_back();
        write(name, bytes);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("Kalvex3.dat", c.datState, stateSheet(1, "Chipboard 16 mm oak", 10, 10).b);
        put("Kalvex3.dac", c.dacState, testing::outlineBytes('E', 1).b);
        tables = {};
        // One preset entry lets the test see that a failed .dac load leaves the store untouched.
        shapes = {ShapeRecord{}};
        const JobStateLoadResult r = load();
        if (c.datFirst) {
            EXPECT_EQ(r.tablesStatus,
                      (StatusMessage{std::string(c.datFirst) + " \"Kalvex3.dat\". Input Data Error", IconError, 20}));
            EXPECT_TRUE(tables.rxM.empty());
        } else {
            EXPECT_TRUE(r.tablesStatus.empty());
            EXPECT_EQ(tables.rxM.size(), 1u);
        }
        EXPECT_EQ(r.shapesStatus,
                  (StatusMessage{std::string(c.dacFirst) + " \"Kalvex3.dac\". Input Data Error", IconError, 20}));
        EXPECT_EQ(shapes.size(), 1u);  // left as it was
    }
}

// With no rows SaveJobState still succeeds and writes a zero-length .dat, which the loader then
// reports as destroyed like any empty file.
TEST_F(JobStateTest, EmptyTablesWriteAnEmptyFileThatLoadsAsDestroyed) {
    ASSERT_TRUE(SaveJobState(dir_.string(), JobTables{}, {}, 0));
    EXPECT_TRUE(read("Kalvex3.dat").empty());
    const JobStateLoadResult r = load();
    EXPECT_EQ(r.tablesStatus.text, "File is Destroyed \"Kalvex3.dat\". Input Data Error");
}

}  // namespace
}  // namespace kalvex
