// Whatever a writer saves its reader reads back: one record limit per format,
// checked before writing; sizes a float cannot carry, or no sheet can have,
// are refused with the row named instead of being saved as infinity.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/files/batch.h"
#include "core/files/imports.h"
#include "core/files/job_state.h"
#include "core/files/spec_file.h"
#include "files_fixture.h"

namespace kalvex {
namespace {

// Shared inputs for the limit checks; sparse() makes a file of any size by writing one byte and
// extending it, so limits in the millions of records take no disk space.
class LimitsTest : public testing::ScratchDir {
protected:
    Catalogue catalogue = testing::sampleCatalogue();
    Options options = testing::testOptions(0);
    JobEditState state;
    MessageTable msgs = testing::englishMessages();

    void sparse(const std::string& name, std::uintmax_t size) {
        write(name, {'M'});
        std::filesystem::resize_file(path(name), size);
    }
};

// checkRecordFile accepts a file of exactly limit records and calls one more record damaged, for
// both the specification and its shape companion, so each reader's bound matches what its writer
// may produce.
TEST_F(LimitsTest, ReadersAcceptExactlyWhatTheWritersMayWrite) {
    // A million detail rows is an ordinary big job.
    EXPECT_GE(kMaxJobRows, 1000000u);
    struct Case {
        const char* name;
        std::size_t recordSize;
        std::uint64_t limit;
    };
    for (const Case& c : {Case{"job.spc", kSpecRecordSize, kMaxJobRows},
                          Case{"job.spca", kShapeFileRecordSize, kMaxShapeRecords}}) {
        SCOPED_TRACE(c.name);
        sparse(c.name, c.limit * c.recordSize);
        EXPECT_EQ(checkRecordFile(path(c.name), c.recordSize, c.limit, false), RecordFileCheck::Ok);
        sparse(c.name, (c.limit + 1) * c.recordSize);
        EXPECT_EQ(checkRecordFile(path(c.name), c.recordSize, c.limit, false), RecordFileCheck::Damaged);
    }
}

// jobSaveProblem returns empty text when everything fits and a sentence with the count otherwise;
// the third argument bounds the job rows and the fourth the outline records, so 3 rows pass a
// limit of 3, fail a limit of 2, and 4 shapes fail a limit of 3.
TEST_F(LimitsTest, SaveBeyondTheLimitIsRefusedBeforeWriting) {
    JobTables t;
    for (int i = 0; i < 3; ++i) t.rxD.append(DetailRow{});
    EXPECT_EQ(jobSaveProblem(t, {}, 3, 10), "");
    EXPECT_EQ(jobSaveProblem(t, {}, 2, 10), "the job holds 3 records; at most 2 can be saved");
    EXPECT_EQ(jobSaveProblem(t, ShapeStore(4), 3, 3), "the outline store holds 4 records; at most 3 can be saved");
}

// Values a 32-bit float cannot hold, such as 1e39 which becomes inf, infinities, NaN, and sizes
// beyond any sheet such as 2e7 stop the save with an error naming the row counted from 1 and the
// field. The existing job.spc must keep its bytes, and SaveJobState must refuse the same tables
// without creating Kalvex3.dat.
TEST_F(LimitsTest, ValuesAFileCannotCarryAreRefusedWithTheRowNamed) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        void (*set)(JobTables&, double);
        double value;
        const char* expected;  // the start of the error
    };
    const Case cases[] = {
        {"detail X 1e39", [](JobTables& t, double v) { t.rxD.rows[1].X = v; }, 1e39, "cannot save detail row 2: X is inf"},
        {"detail X -inf", [](JobTables& t, double v) { t.rxD.rows[1].X = v; }, -inf, "cannot save detail row 2: X is -inf"},
        {"sheet TL nan", [](JobTables& t, double v) { t.rxM.rows[1].TL = v; }, nan, "cannot save sheet row 2: TL is nan"},
        {"sheet Y 2e7", [](JobTables& t, double v) { t.rxM.rows[1].Y = v; }, 2e7, "cannot save sheet row 2: Y is 2e+07"},
    };
    // Old contents that every refused save must leave unchanged.
    write("job.spc", {'o', 'l', 'd'});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobTables t;
        // Two rows of each kind so the bad value sits in the second row and is named as row 2.
        for (int i = 0; i < 2; ++i) {
            t.rxM.append(SheetRow{});
            t.rxD.append(DetailRow{});
        }
        c.set(t, c.value);
        const SpecSaveResult r = SaveSpecification(specFileNamesForSave(path("job")), t, {}, 0, msgs);
        EXPECT_FALSE(r.saved);
        // rfind(prefix, 0) == 0 checks that the error starts with the expected text.
        EXPECT_EQ(r.error.rfind(c.expected, 0), 0u) << r.error;
        EXPECT_EQ(read("job.spc"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
        // The state written at close is checked the same way: the state the
        // next start can read stays.
        std::string error;
        EXPECT_FALSE(SaveJobState(dir_.string(), t, {}, 0, &error));
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
        EXPECT_FALSE(fileExists(path("Kalvex3.dat")));
    }
}

TEST_F(LimitsTest, TextImportRefusesSizesBeyondAnySheetAndNamesTheLine) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"[Detail]\n500 400 1 1 0\n1e39 400 1 1 0\n", "line 3: X: value is 1e+39"},
        {"[Material]\n2800 2070 1 1 x 0 0 0 0\n2800 1e8 1 1 x 0 0 0 0\n", "line 3: Y: value is 1e+08"},
        {"[Material]\n2800 2070 1 1 x 0 0 0 2e7\n", "line 2: TB: value is 2e+07"},
        {"[Detail]\n500 400 9 1 0\n", "line 2: material position '9' is not 1 to 8"},
        {"[Detail]\n500 abc 1 1 0\n", "line 2: Y 'abc' is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeText("job.tc3", c.text);
        JobTables t;
        const ImportResult r = ImportTextSpecification(path("job.tc3"), t, catalogue, options, {}, state, msgs);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.problem.rfind(c.problem, 0), 0u) << r.problem;
        EXPECT_EQ(r.status.text, "File is Destroyed \"" + path("job.tc3") + "\". Input Data Error");
    }
}

// A specification record with an unusable float makes the whole file count as damaged: nothing is
// added, not even the good first record, and the problem names the record counted from 1 and its
// kind. Each case writes its float at the offset of the field the problem names.
TEST_F(LimitsTest, SpecificationRecordsWithUnusableSizesCountAsDamaged) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        char tag;
        std::size_t offset;
        float value;
        const char* problem;
    };
    const Case cases[] = {
        {"sheet X inf", 'M', 4, inf, "record 2 (sheet): X is inf"},
        {"sheet TR nan", 'M', 292, nan, "record 2 (sheet): TR is nan"},
        {"detail Y 1e30", 'D', 8, 1e30f, "record 2 (detail): Y is 1e+30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ByteRecord good(844), bad(844);
        good.u8(0, 'D').f32(4, 100).f32(8, 100).i32(12, 1).text(36, "MDF 19 mm");
        bad.u8(0, std::uint8_t(c.tag)).f32(4, 100).f32(8, 100).i32(12, 1).text(36, "MDF 19 mm").f32(c.offset, c.value);
        write("job.spc", testing::concat({good, bad}));
        JobTables t;
        ShapeStore shapes;
        const SpecAddResult r = AddSpecification(path("job.spc"), t, shapes, catalogue, options, state,
                                                 [] { return 1; }, msgs);
        EXPECT_FALSE(r.added);
        EXPECT_EQ(r.problem.rfind(c.problem, 0), 0u) << r.problem;
        EXPECT_TRUE(t.rxM.empty());
        EXPECT_TRUE(t.rxD.empty());

        // The job state file is the same record format.
        write("Kalvex3.dat", testing::concat({good, bad}));
        const JobStateLoadResult js = LoadJobState(dir_.string(), t, shapes, catalogue, options, msgs);
        EXPECT_EQ(js.tablesStatus.text, "File is Destroyed \"Kalvex3.dat\". Input Data Error");
        EXPECT_EQ(js.problem.rfind(c.problem, 0), 0u) << js.problem;
        EXPECT_TRUE(t.rxD.empty());
    }
}

// readJobStateFiles sets shapesDamaged for a .dac of 45 zero bytes, but a missing .dac only gives
// a status without the damaged flag.
TEST_F(LimitsTest, DamagedOutlineFileOfTheJobStateIsReportedAsDamaged) {
    testing::ByteRecord sheet(844);
    sheet.u8(0, 'M').f32(4, 2800).f32(8, 2070).i32(12, 1).text(36, "MDF 19 mm");
    write("Kalvex3.dat", sheet.b);
    JobReadSetup setup;
    setup.catalogue = catalogue;
    setup.options = options;
    write("Kalvex3.dac", std::vector<std::uint8_t>(45, 0));
    LoadedJob job = readJobStateFiles(dir_.string(), setup, msgs);
    EXPECT_TRUE(job.shapesDamaged);
    std::filesystem::remove(path("Kalvex3.dac"));
    job = readJobStateFiles(dir_.string(), setup, msgs);
    EXPECT_FALSE(job.shapesDamaged);  // a missing file is not a damaged one
    EXPECT_FALSE(job.shapesStatus.empty());
}

}  // namespace
}  // namespace kalvex
