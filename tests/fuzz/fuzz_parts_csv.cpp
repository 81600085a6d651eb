// A parts list from CSV bytes, through the column rules into table rows.
#include <cmath>

#include "core/files/parts_columns.h"
#include "core/files/parts_grid.h"
#include "core/files/parts_import.h"
#include "core/job/value_limits.h"
#include "fuzz_input.h"

using namespace kalvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Input that the CSV parser or the column recognition refuses ends the run early, so only a
    // recognised grid reaches the conversion.
    const PartsGridResult g =
        parseCsv(std::string_view(reinterpret_cast<const char*>(data), size), CsvReadSettings{});
    if (!g.ok) return 0;
    const PartsColumnsResult cols = recogniseColumns(g.grid);
    if (!cols.ok) return 0;
    PartsImportSettings s;
    // The input's size picks the settings, so the corpus covers both row policies and all four
    // length units: a size of 7 skips bad rows and uses LengthUnit(3).
    s.skipBadRows = size % 2 == 1;
    s.units = LengthUnit(size % 4);
    const PartsConversion c = convertPartsList(g.grid, cols.columns, s, fuzz::fuzzCatalogue(), {"ABS", "PVC"},
                                               fuzz::fuzzOptions(1, 0), {0, 2, {}}, JobEditState{});
    // Whatever is taken can be laid out and saved.
    for (const DetailRow& d : c.details)
        if (!d.X || !d.Y || !(*d.X > 0) || !(*d.Y > 0) || !lengthInRange(*d.X) || !lengthInRange(*d.Y) || d.Q < 1 ||
            d.Rotation < 0 || d.Rotation > 2)
            __builtin_trap();
    // Sheets need positive X and Y and a quantity of at least 1, but are not held to lengthInRange
    // as details are.
    for (const SheetRow& r : c.sheets)
        if (!r.X || !r.Y || !(*r.X > 0) || !(*r.Y > 0) || r.Q < 1) __builtin_trap();
    // A refused conversion must not also report skipped lines.
    if (c.refused && (!c.skippedLines.empty())) __builtin_trap();
    return 0;
}
