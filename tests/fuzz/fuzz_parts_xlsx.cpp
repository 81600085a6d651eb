// The cells of an XLSX workbook: the zip, the workbook, its links, the
// shared strings and the first sheet.
#include "core/files/parts_grid.h"
#include "fuzz_input.h"

using namespace kalvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name = fuzz::scratchFile("list.xlsx");
    fuzz::writeFile(name, data, size);
    const PartsGridResult g = readXlsxFile(name);
    if (g.ok) {
        int last = 0;
        for (const PartsRow& r : g.grid.rows) {
            if (r.line <= last || r.cells.size() > kMaxPartsColumns) __builtin_trap();
            last = r.line;
        }
    } else if (!g.grid.rows.empty()) {
        __builtin_trap();
    }
    return 0;
}
