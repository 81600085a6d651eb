// A pipe in the place of a job file, a layout or one of their companions is
// refused at once with "Not a regular file", never opened (the open of a FIFO
// waits for a writer for ever) and never taken for a missing companion.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/diagrams/layout_file.h"
#include "core/engine/calculate.h"
#include "core/files/dxf_import.h"
#include "core/files/imports.h"
#include "core/files/spec_file.h"
#include "files_fixture.h"

namespace kalvex {
namespace {

class PipesRefused : public testing::ScratchDir {
protected:
    Catalogue catalogue = testing::sampleCatalogue();
    Options options = testing::testOptions(0);
    MessageTable msgs = testing::englishMessages();

    void fifo(const std::string& name) const { ASSERT_EQ(::mkfifo(path(name).c_str(), 0644), 0) << name; }
    std::string notRegular(const std::string& name) const {
        return "Not a regular file \"" + path(name) + "\". Input Data Error";
    }
    void copyExample(const std::string& from, const std::string& to) const {
        std::filesystem::copy_file(std::string(KALVEX_SOURCE_DIR) + "/examples/" + from, path(to));
    }

    // The status text `read` gives, or a failure instead of a hang.
    std::string statusOf(const std::vector<std::string>& fifos, const std::function<std::string()>& read) const {
        auto done = std::async(std::launch::async, read);
        if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the reader waits on a FIFO";
            for (const std::string& f : fifos) {
                const int fd = ::open(path(f).c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
        }
        return done.get();
    }

    std::string addSpecification(const std::string& name, JobTables& tables) const {
        ShapeStore shapes;
        JobEditState state;
        return AddSpecification(path(name), tables, shapes, catalogue, options, state, [] { return 1; }, msgs)
            .status.text;
    }
};

TEST_F(PipesRefused, JobReadersSayNotARegularFile) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string& file)> read;
    };
    const Case cases[] = {
        {"job.spc",
         [&](const std::string& f) {
             JobTables t;
             return addSpecification(f, t);
         }},
        {"job.tc3",
         [&](const std::string& f) {
             JobTables t;
             JobEditState s;
             return ImportTextSpecification(path(f), t, catalogue, options, {}, s, msgs).status.text;
         }},
        {"job.kvx2",
         [&](const std::string& f) {
             JobTables t;
             JobEditState s;
             return ImportPreviousGeneration(path(f), t, catalogue, options, {}, s, msgs).status.text;
         }},
        {"part.dxf", [&](const std::string& f) { return ImportDxfDetail(path(f), [] { return 1; }, msgs).status.text; }},
        {"cut.sl3",
         [&](const std::string& f) {
             LayoutStore store;
             return RestoreLayoutFile(store, catalogue, path(f), msgs).status.text;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fifo(c.name);
        EXPECT_EQ(statusOf({c.name}, [&] { return c.read(c.name); }), notRegular(c.name));
    }
    // A file that is not there is still "not found".
    JobTables t;
    EXPECT_EQ(addSpecification("none.spc", t), "File not Found \"" + path("none.spc") + "\". Input Data Error");
}

TEST_F(PipesRefused, ASpecificationWhosePartnerIsAPipeAddsNothing) {
    copyExample("shaped_parts.spc", "job.spc");
    fifo("job.spca");
    JobTables tables;
    EXPECT_EQ(statusOf({"job.spca"}, [&] { return addSpecification("job.spc", tables); }), notRegular("job.spca"));
    EXPECT_TRUE(tables.rxM.empty());
    EXPECT_TRUE(tables.rxD.empty());

    // Without the partner the job is read, its outlines dropped, as before.
    std::filesystem::remove(path("job.spca"));
    addSpecification("job.spc", tables);
    EXPECT_FALSE(tables.rxD.empty());
}

TEST_F(PipesRefused, ALayoutWhoseKerfFileIsAPipeIsNotRestored) {
    // The glass job calculated and saved by the program itself.
    copyExample("glass.spc", "glass.spc");
    JobTables job;
    ASSERT_EQ(addSpecification("glass.spc", job), "Project is Added \"" + path("glass.spc") + "\" .");
    LayoutStore saved;
    const CalculationResult calculated = CalculateJob(job, catalogue, options, saved, 1);
    ASSERT_GE(calculated.slot, 0);
    ASSERT_TRUE(SaveLayoutFile(saved, calculated.slot, "", catalogue, path("cut.sl3"), msgs).ok);

    std::filesystem::remove(path("cut.kw3"));
    fifo("cut.kw3");
    LayoutStore store;
    bool restored = true;
    EXPECT_EQ(statusOf({"cut.kw3"},
                       [&] {
                           const RestoreLayoutResult r = RestoreLayoutFile(store, catalogue, path("cut.sl3"), msgs);
                           restored = r.ok;
                           return r.status.text;
                       }),
              notRegular("cut.kw3"));
    EXPECT_FALSE(restored);

    // With no kerf file at all the layout is restored with its own saw width.
    std::filesystem::remove(path("cut.kw3"));
    EXPECT_TRUE(RestoreLayoutFile(store, catalogue, path("cut.sl3"), msgs).ok);
}

}  // namespace
}  // namespace kalvex
