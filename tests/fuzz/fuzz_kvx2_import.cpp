// The ".kvx2" previous-generation import.
#include "core/files/imports.h"
#include "fuzz_input.h"

using namespace kalvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name = fuzz::scratchFile("job.kvx2");
    fuzz::writeFile(name, data, size);
    JobTables tables;
    JobEditState state;
    const ImportResult r = ImportPreviousGeneration(name, tables, fuzz::fuzzCatalogue(), fuzz::fuzzOptions(0, 0),
                                                    {1, 1, {}}, state);
    // Any length that leaves a remainder when divided by kKvx2RecordSize must end in failure, and
    // every imported detail must keep Rotation at 2 or below.
    if (size % kKvx2RecordSize != 0 && !r.failed) __builtin_trap();
    for (const DetailRow& d : tables.rxD.rows)
        if (d.Rotation > 2) __builtin_trap();
    return 0;
}
