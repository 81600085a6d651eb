/*
 * Tests reading job files by kind, converting them to a specification file, and reading back the
 * job state saved in a folder. The BatchTest fixture builds one JobReadSetup from the sample
 * catalogue and test options, with a newShapeId that always returns 42. It uses English messages
 * so that status texts can be compared literally.
 */
#include <gtest/gtest.h>

#include "core/common/file_io.h"
#include "core/files/batch.h"
#include "core/files/job_state.h"
#include "files_fixture.h"

namespace kalvex {
namespace {

class BatchTest : public testing::ScratchDir {
protected:
    MessageTable msgs = testing::englishMessages();
    JobReadSetup setup = [] {
        JobReadSetup s;
        s.catalogue = testing::sampleCatalogue();
        s.options = testing::testOptions(1);
        s.newShapeId = [] { return 42; };
        return s;
    }();
};

TEST_F(BatchTest, KindFollowsTheExtension) {
    EXPECT_EQ(jobFileKind("a/b.spc"), JobFileKind::Specification);
    EXPECT_EQ(jobFileKind("B.SPC"), JobFileKind::Specification);
    EXPECT_EQ(jobFileKind("x.tc3"), JobFileKind::TextSpecification);
    EXPECT_EQ(jobFileKind("x.Kvx2"), JobFileKind::PreviousGeneration);
    EXPECT_EQ(jobFileKind("x.spca"), JobFileKind::Unknown);
    // The kind is decided by the extension after the dot, ignoring case. The companion extension
    // .spca and a bare "spc" with no dot are Unknown.
    EXPECT_EQ(jobFileKind("spc"), JobFileKind::Unknown);

    // a.txt is never written; a file of unknown kind fails with the error icon.
    const LoadedJob unknown = readJobFile(path("a.txt"), setup, msgs);
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.status.icon, IconError);
}

TEST_F(BatchTest, ConvertsATextSpecificationAndReadsItBack) {
    writeText("job.tc3", "[Material]\n2800 2070 2 3\n[Detail]\n600.25 400 2 4 1 side panel\n");
    // The target "out" has no extension, and the status names out.spc, so .spc is added.
    const ConvertResult c = convertToSpecification(path("job.tc3"), path("out"), setup, msgs);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.status.text, "Project \"" + path("out.spc") + "\"  is saved");
    // A text specification carries no shapes, so nothing is read from the companion out.spca.
    EXPECT_TRUE(read("out.spca").empty());

    const LoadedJob back = readJobFile(path("out.spc"), setup, msgs);
    ASSERT_TRUE(back.ok);
    ASSERT_EQ(back.tables.rxM.size(), 1u);
    ASSERT_EQ(back.tables.rxD.size(), 1u);
    EXPECT_EQ(back.tables.rxM.rows[0].Name, "Chipboard 16 mm white");
    // 600.25 comes back as 600.2, and the note keeps its trailing blank.
    EXPECT_DOUBLE_EQ(*back.tables.rxD.rows[0].X, 600.2);
    EXPECT_EQ(back.tables.rxD.rows[0].Note, "side panel ");
}

TEST_F(BatchTest, FailedReadWritesNothing) {
    writeText("bad.tc3", "[Detail]\n1 1 99 1\n");
    const ConvertResult c = convertToSpecification(path("bad.tc3"), path("out.spc"), setup, msgs);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.status.text, "File is Destroyed \"" + path("bad.tc3") + "\". Input Data Error");
    // A rejected read leaves no output file behind.
    EXPECT_FALSE(fileExists(path("out.spc")));

    write("empty.kvx2", {});
    const ConvertResult e = convertToSpecification(path("empty.kvx2"), path("e.spc"), setup, msgs);
    EXPECT_FALSE(e.ok);  // nothing to save
    EXPECT_FALSE(fileExists(path("e.spc")));
}

TEST_F(BatchTest, JobStateFilesOfAFolder) {
    JobTables t;
    SheetRow s;
    s.Name = "MDF 19 mm";
    s.Num = 3;
    s.X = 2800;
    s.Y = 2070;
    t.rxM.append(s);
    ASSERT_TRUE(SaveJobState(dir_.string(), t, {}, 1));
    const LoadedJob job = readJobStateFiles(dir_.string(), setup, msgs);
    EXPECT_TRUE(job.ok);
    // An empty store writes an empty file, which the next start reports.
    EXPECT_EQ(job.shapesStatus.text, "File is Destroyed \"Kalvex3.dac\". Input Data Error");
    ASSERT_EQ(job.tables.rxM.size(), 1u);
    // The saved row never set Ind, yet it reads back as 5.
    EXPECT_EQ(job.tables.rxM.rows[0].Ind, 5);
}

}  // namespace
}  // namespace kalvex
