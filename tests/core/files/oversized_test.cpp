// Files far beyond any real job are refused by their size before anything is
// read, so a hostile multi-gigabyte file cannot exhaust memory.

#include <gtest/gtest.h>

#include "core/files/imports.h"
#include "core/files/job_state.h"
#include "core/files/spec_file.h"
#include "files_fixture.h"

namespace kalvex {
namespace {

// tables and shapes are shared by every reader in the test, so the final checks show that none of
// them added anything.
class OversizedTest : public testing::ScratchDir {
protected:
    Catalogue catalogue = testing::sampleCatalogue();
    Options options = testing::testOptions(0);
    JobEditState state;
    MessageTable msgs = testing::englishMessages();
    JobTables tables;
    ShapeStore shapes;

    // A sparse file: its size costs no disk space.
    void sparse(const std::string& name, std::uintmax_t size) {
        write(name, {'M'});
        std::filesystem::resize_file(path(name), size);
    }
    std::string destroyed(const std::string& name) const {
        return "File is Destroyed \"" + path(name) + "\". Input Data Error";
    }
};

TEST_F(OversizedTest, EveryReaderRefusesAHugeFile) {
    constexpr std::uintmax_t kHuge = 6ull * 1024 * 1024 * 1024;  // a multiple of neither record size
    constexpr std::uintmax_t kHugeWhole = 844ull * 44 * 156 * 1000;  // whole records of every kind

    // Both sizes are tried so that a size holding only whole records is still refused by its size
    // alone, not merely by a remainder.
    for (std::uintmax_t size : {kHuge, kHugeWhole}) {
        SCOPED_TRACE(size);
        sparse("big.spc", size);
        EXPECT_EQ(AddSpecification(path("big.spc"), tables, shapes, catalogue, options, state, [] { return 1; }, msgs)
                      .status.text,
                  destroyed("big.spc"));

        std::filesystem::remove(path("big.spc"));
        // The main file is replaced by 844 zero bytes so the refusal that comes back names the
        // oversized .spca companion.
        write("big.spc", std::vector<std::uint8_t>(844, 0));
        sparse("big.spca", size);
        EXPECT_EQ(AddSpecification(path("big.spc"), tables, shapes, catalogue, options, state, [] { return 1; }, msgs)
                      .status.text,
                  destroyed("big.spca"));
        std::filesystem::remove(path("big.spca"));

        // Both job state files are oversized, and each gets its own destroyed message.
        sparse("Kalvex3.dat", size);
        sparse("Kalvex3.dac", size);
        const JobStateLoadResult js = LoadJobState(dir_.string(), tables, shapes, catalogue, options, msgs);
        EXPECT_EQ(js.tablesStatus.text, "File is Destroyed \"Kalvex3.dat\". Input Data Error");
        EXPECT_EQ(js.shapesStatus.text, "File is Destroyed \"Kalvex3.dac\". Input Data Error");

        sparse("big.tc3", size);
        EXPECT_EQ(ImportTextSpecification(path("big.tc3"), tables, catalogue, options, {}, state, msgs).status.text,
                  destroyed("big.tc3"));
        sparse("big.kvx2", size);
        EXPECT_EQ(ImportPreviousGeneration(path("big.kvx2"), tables, catalogue, options, {}, state, msgs).status.text,
                  destroyed("big.kvx2"));

        // Every reader refused before reading, so nothing reached the shared tables or store.
        EXPECT_TRUE(tables.rxM.empty());
        EXPECT_TRUE(tables.rxD.empty());
        EXPECT_TRUE(shapes.empty());
    }
}

}  // namespace
}  // namespace kalvex
