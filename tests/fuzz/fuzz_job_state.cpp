// Restoring the job state: the input is split into "Kalvex3.dac" and "Kalvex3.dat".
#include <filesystem>

#include "core/files/job_state.h"
#include "fuzz_input.h"

using namespace kalvex;

// The shapes file is removed first so that one left by an earlier input cannot be read when this
// input says it should not exist; the tables file is always written, even when empty.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::TwoFiles f = fuzz::splitInput(data, size);
    const std::string folder = fuzz::scratchFolder();
    const std::string dac = folder + "/" + kJobStateShapesFile;
    std::filesystem::remove(dac);
    if (f.firstExists) fuzz::writeFile(dac, f.first, f.firstSize);
    fuzz::writeFile(folder + "/" + kJobStateTablesFile, f.second, f.secondSize);

    JobTables tables;
    ShapeStore shapes;
    const JobStateLoadResult r = LoadJobState(folder, tables, shapes, fuzz::fuzzCatalogue(), fuzz::fuzzOptions(1, 3.5f));
    // A non-empty tablesStatus marks refused tables, and then neither table may hold rows; every
    // restored sheet row must carry the options' saw width of 3.5 and a non-negative Ind.
    if (!r.tablesStatus.empty() && (!tables.rxM.empty() || !tables.rxD.empty())) __builtin_trap();
    for (const SheetRow& s : tables.rxM.rows)
        if (s.KW != 3.5 || s.Ind < 0) __builtin_trap();
    return 0;
}
