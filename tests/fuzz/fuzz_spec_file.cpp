// Adding a specification: the input is split into the companion and the main file.
#include <filesystem>

#include "core/files/spec_file.h"
#include "fuzz_input.h"

using namespace kalvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::TwoFiles f = fuzz::splitInput(data, size);
    const std::string main = fuzz::scratchFile("job.spc");
    const std::string companion = specCompanionName(main);
    std::filesystem::remove(companion);
    if (f.firstExists) fuzz::writeFile(companion, f.first, f.firstSize);
    fuzz::writeFile(main, f.second, f.secondSize);

    JobTables tables;
    ShapeStore shapes = {ShapeRecord{}};
    std::int32_t next = 1;
    JobEditState state;
    const SpecAddResult r = AddSpecification(main, tables, shapes, fuzz::fuzzCatalogue(), fuzz::fuzzOptions(2, 0),
                                             state, [&] { return next++; });
    if (!r.added && (!tables.rxM.empty() || !tables.rxD.empty() || shapes.size() != 1)) __builtin_trap();
    // Whatever was read must save again.
    if (r.added) (void)encodeJobRecords(tables, 2);
    return 0;
}
