// File pairs are replaced together or not at all: a failure at any step, or
// a process that dies between the renames, leaves the old pair; a replaced
// file keeps its mode and a symbolic link keeps pointing at its file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/common/file_io.h"
#include "core/diagrams/layout_file.h"
#include "core/files/job_state.h"
#include "core/files/spec_file.h"
#include "files_fixture.h"

namespace kalvex {
namespace {

// Turns text into the byte vector the writers take and read() returns.
std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

class PairSaveTest : public testing::ScratchDir {
protected:
    // Clears the replace hook so a failing test cannot leave it active for the next one.
    void TearDown() override {
        setReplaceHookForTests({});
        ScratchDir::TearDown();
    }

    // Everything in the folder but the two files of the pair.
    std::vector<std::string> leftovers(const std::vector<std::string>& keep) const {
        std::vector<std::string> out;
        // Any temporary or kept old copy that replaceFiles left behind would show up here, so an
        // empty result proves the cleanup.
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (std::find(keep.begin(), keep.end(), name) == keep.end()) out.push_back(name);
        }
        return out;
    }

    // Replaces both files with fixed new contents through one replaceFiles call, so they become
    // new together or stay old together.
    bool savePair(const std::string& a, const std::string& b, std::string* error = nullptr) {
        const std::vector<std::uint8_t> newA = bytesOf("new main"), newB = bytesOf("new companion");
        return replaceFiles({{path(a), wholeBytes(newA)}, {path(b), wholeBytes(newB)}}, error);
    }
};

// One fault to inject: the hook returns action when replaceFiles reaches step for the chosen file,
// and Proceed everywhere else.
struct Injected {
    const char* name;
    ReplaceStep step;
    int fileIndex;  // which file of the pair the step fails for
    ReplaceHookAction action;
};

// For each step and each file of the pair, a failure must return false with an error, keep the old
// bytes in both files and leave nothing else in the folder; a no-space failure must also say No
// space in the error.
TEST_F(PairSaveTest, AFailureAtAnyStepLeavesTheOldPair) {
    const Injected cases[] = {
        {"main temporary, disk full", ReplaceStep::WriteTemporary, 0, ReplaceHookAction::FailNoSpace},
        {"companion temporary, disk full", ReplaceStep::WriteTemporary, 1, ReplaceHookAction::FailNoSpace},
        {"keeping the old main", ReplaceStep::KeepOld, 0, ReplaceHookAction::Fail},
        {"keeping the old companion", ReplaceStep::KeepOld, 1, ReplaceHookAction::Fail},
        {"renaming the main", ReplaceStep::Rename, 0, ReplaceHookAction::Fail},
        {"renaming the companion", ReplaceStep::Rename, 1, ReplaceHookAction::Fail},
    };
    for (const Injected& c : cases) {
        SCOPED_TRACE(c.name);
        write("job.spc", bytesOf("old main"));
        write("job.spca", bytesOf("old companion"));
        const std::string target = path(c.fileIndex == 0 ? "job.spc" : "job.spca");
        setReplaceHookForTests([&](ReplaceStep step, const std::string& file) {
            return step == c.step && file == target ? c.action : ReplaceHookAction::Proceed;
        });
        std::string error;
        EXPECT_FALSE(savePair("job.spc", "job.spca", &error));
        EXPECT_FALSE(error.empty());
        if (c.action == ReplaceHookAction::FailNoSpace) {
            EXPECT_NE(error.find("No space"), std::string::npos) << error;
        }
        EXPECT_EQ(read("job.spc"), bytesOf("old main"));
        EXPECT_EQ(read("job.spca"), bytesOf("old companion"));
        EXPECT_EQ(leftovers({"job.spc", "job.spca"}), std::vector<std::string>{});
        // Cleared after each case so only the current fault is active.
        setReplaceHookForTests({});
    }
}

// When neither file existed, a failure on the second rename must also take away the first file
// already renamed into place, leaving an empty folder.
TEST_F(PairSaveTest, ANewPairFailingHalfWayLeavesNoFile) {
    setReplaceHookForTests([&](ReplaceStep step, const std::string& file) {
        return step == ReplaceStep::Rename && file == path("b.kw3") ? ReplaceHookAction::Fail
                                                                    : ReplaceHookAction::Proceed;
    });
    EXPECT_FALSE(savePair("b.sl3", "b.kw3"));
    EXPECT_EQ(leftovers({}), std::vector<std::string>{});
}

// Die stops replaceFiles the way a killed process would, after the main file is already new.
// Whatever runs next must restore a consistent pair: recoverFileGroup brings back both old files,
// and a new save ends with both new files and no leftover copies.
TEST_F(PairSaveTest, AKillBetweenTheRenamesIsUndoneByTheNextReadOrSave) {
    // The process "dies" after the main file was renamed into place.
    for (const bool nextIsSave : {false, true}) {
        SCOPED_TRACE(nextIsSave ? "next save" : "next read");
        write("job.spc", bytesOf("old main"));
        write("job.spca", bytesOf("old companion"));
        setReplaceHookForTests([&](ReplaceStep step, const std::string& file) {
            return step == ReplaceStep::Rename && file == path("job.spca") ? ReplaceHookAction::Die
                                                                           : ReplaceHookAction::Proceed;
        });
        EXPECT_FALSE(savePair("job.spc", "job.spca"));
        setReplaceHookForTests({});
        ASSERT_EQ(read("job.spc"), bytesOf("new main"));  // the torn state the kill left
        ASSERT_EQ(read("job.spca"), bytesOf("old companion"));

        if (nextIsSave) {
            ASSERT_TRUE(savePair("job.spc", "job.spca"));
            EXPECT_EQ(read("job.spc"), bytesOf("new main"));
            EXPECT_EQ(read("job.spca"), bytesOf("new companion"));
        } else {
            recoverFileGroup({path("job.spc"), path("job.spca")});
            EXPECT_EQ(read("job.spc"), bytesOf("old main"));
            EXPECT_EQ(read("job.spca"), bytesOf("old companion"));
        }
        EXPECT_EQ(leftovers({"job.spc", "job.spca"}), std::vector<std::string>{});
    }
}

TEST_F(PairSaveTest, AKillBeforeTheOldCopiesAreGoneUndoesTheWholeSave) {
    write("job.spc", bytesOf("old main"));
    write("job.spca", bytesOf("old companion"));
    setReplaceHookForTests([&](ReplaceStep step, const std::string&) {
        return step == ReplaceStep::Commit ? ReplaceHookAction::Die : ReplaceHookAction::Proceed;
    });
    EXPECT_FALSE(savePair("job.spc", "job.spca"));
    setReplaceHookForTests({});
    // Both renames were done but the old copies are still there: that is
    // not yet a finished save, so it is undone as a whole.
    recoverFileGroup({path("job.spc"), path("job.spca")});
    EXPECT_EQ(read("job.spc"), bytesOf("old main"));
    EXPECT_EQ(read("job.spca"), bytesOf("old companion"));
    // Recovery also removes the kept old copies.
    EXPECT_EQ(leftovers({"job.spc", "job.spca"}), std::vector<std::string>{});
}

// Reading through AddSpecification undoes a torn save, so after a two-row job died halfway over a
// one-row job, the one-row job is read.
TEST_F(PairSaveTest, ReadersUndoATornSpecificationSave) {
    JobTables oldJob, newJob;
    oldJob.rxD.append(DetailRow{});
    oldJob.rxD.rows[0].X = 100;
    oldJob.rxD.rows[0].Y = 50;
    newJob = oldJob;
    // The new job has two rows, so the row count tells which job was read.
    newJob.rxD.append(newJob.rxD.rows[0]);
    const SpecFileNames names = specFileNamesForSave(path("job"));
    ASSERT_TRUE(SaveSpecification(names, oldJob, {}, 0).saved);
    setReplaceHookForTests([&](ReplaceStep step, const std::string& file) {
        return step == ReplaceStep::Rename && file == names.companion ? ReplaceHookAction::Die
                                                                      : ReplaceHookAction::Proceed;
    });
    EXPECT_FALSE(SaveSpecification(names, newJob, {}, 0).saved);
    setReplaceHookForTests({});

    JobTables read;
    ShapeStore shapes;
    JobEditState state;
    const SpecAddResult r = AddSpecification(names.main, read, shapes, testing::sampleCatalogue(),
                                             testing::testOptions(0), state, [] { return 1; });
    EXPECT_TRUE(r.added);
    EXPECT_EQ(read.rxD.size(), 1u);  // the old job, not the new main file
}

TEST_F(PairSaveTest, LayoutWhoseCompanionCannotBeWrittenKeepsTheOldLayout) {
    // A folder holds the companion's name: nothing may be replaced.
    std::filesystem::create_directory(path("out.kw3"));
    write("out.sl3", bytesOf("old layout"));
    LayoutStore store;
    const Catalogue catalogue = testing::sampleCatalogue();
    // The layout file and its companion out.kw3 are replaced as a pair; since the companion's name
    // is taken by a folder, the save fails and out.sl3 keeps its old bytes.
    const SaveLayoutResult r = SaveLayoutFile(store, 0, "", catalogue, path("out.sl3"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(read("out.sl3"), bytesOf("old layout"));
    EXPECT_EQ(leftovers({"out.sl3", "out.kw3"}), std::vector<std::string>{});
}

// SaveJobState replaces .dat and .dac as one pair, so running out of space on the .dac temporary
// leaves the old .dat too.
TEST_F(PairSaveTest, JobStateFailingOnTheShapesKeepsBothOldFiles) {
    write("Kalvex3.dat", bytesOf("old dat"));
    write("Kalvex3.dac", bytesOf("old dac"));
    setReplaceHookForTests([&](ReplaceStep step, const std::string& file) {
        return step == ReplaceStep::WriteTemporary && file == path("Kalvex3.dac") ? ReplaceHookAction::FailNoSpace
                                                                                  : ReplaceHookAction::Proceed;
    });
    JobTables t;
    t.rxM.append(SheetRow{});
    std::string error;
    EXPECT_FALSE(SaveJobState(dir_.string(), t, {}, 0, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(read("Kalvex3.dat"), bytesOf("old dat"));
    EXPECT_EQ(read("Kalvex3.dac"), bytesOf("old dac"));
}

// A file reached through a symbolic link is replaced at its target: the link stays a link, and the
// target gets the new bytes and keeps its 0600 mode. Both the single-file writer and the pair
// writer are checked, with a relative link for .spc and an absolute one for .spca.
TEST_F(PairSaveTest, ReplacedFileKeepsItsModeAndSymbolicLinksAreWrittenThrough) {
    for (const bool pair : {false, true}) {
        SCOPED_TRACE(pair ? "pair" : "single file");
        std::filesystem::create_directories(path("real"));
        write("real/target.spc", bytesOf("old"));
        write("real/target.spca", bytesOf("old"));
        // The mode is set so the test can check that it survives the replace.
        ASSERT_EQ(::chmod(path("real/target.spc").c_str(), 0600), 0);
        // Links from the previous pass are removed first because create_symlink fails when the
        // name already exists.
        std::filesystem::remove(path("link.spc"));
        std::filesystem::remove(path("link.spca"));
        std::filesystem::create_symlink("real/target.spc", path("link.spc"));
        std::filesystem::create_symlink(path("real/target.spca"), path("link.spca"));

        const std::vector<std::uint8_t> fresh = bytesOf("fresh");
        if (pair) {
            ASSERT_TRUE(replaceFiles({{path("link.spc"), wholeBytes(fresh)}, {path("link.spca"), wholeBytes(fresh)}}));
        } else {
            ASSERT_TRUE(writeFileAtomically(path("link.spc"), std::span<const std::uint8_t>(fresh)));
        }
        EXPECT_TRUE(std::filesystem::is_symlink(path("link.spc")));
        EXPECT_EQ(read("real/target.spc"), fresh);
        struct stat st {};
        ASSERT_EQ(::stat(path("real/target.spc").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        if (pair) {
            EXPECT_TRUE(std::filesystem::is_symlink(path("link.spca")));
            EXPECT_EQ(read("real/target.spca"), fresh);
        }
    }
}

}  // namespace
}  // namespace kalvex
