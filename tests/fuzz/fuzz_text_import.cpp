// The ".tc3" text import.
#include "core/files/imports.h"
#include "fuzz_input.h"

using namespace kalvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name = fuzz::scratchFile("job.tc3");
    fuzz::writeFile(name, data, size);
    JobTables tables;
    JobEditState state;
    const ImportResult r = ImportTextSpecification(name, tables, fuzz::fuzzCatalogue(), fuzz::fuzzOptions(1, 0),
                                                   {0, 2, {}}, state);
    // Every kept detail must have Rotation at most 2 and Ind from 0 to 2; the import result itself
    // is not checked.
    for (const DetailRow& d : tables.rxD.rows)
        if (d.Rotation > 2 || d.Ind < 0 || d.Ind > 2) __builtin_trap();
    (void)r;
    return 0;
}
