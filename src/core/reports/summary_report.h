#pragma once
// The summary report ("Сводный отчет"): per material the use of the board,
// then the sheet, detail, edge-tape and rest tables of the shown slot, on
// landscape pages.

#include <map>
#include <string>
#include <vector>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/engine/store.h"
#include "core/reports/report_page.h"

namespace kalvex::report {

struct MaterialTotals {
    double sheetArea = 0;
    double detailArea = 0;
    double placedDetailArea = 0;
    double restArea = 0;
    double wasteArea = 0;
    double cutLength = 0;
    double placedSheetArea = 0;
};

// One entry per material index. A sheet counts its layout as many times as
// it is repeated (Copies); the repeats themselves carry no layout.
std::vector<MaterialTotals> ComputeMaterialTotals(const LayoutStore::Slot& slot);

// One table row number of the sheet or detail table with what its instances
// share. Keyed by the row number itself, so row numbers past 1000 are listed
// like any other.
struct RowEntry {
    int matIndex = -1;
    float X = 0, Y = 0;
    float TL = 0, TT = 0, TR = 0, TB = 0;
    float kerf = 0;
    bool EL = false, ET = false, ER = false, EB = false;
    bool gap = false;
    int rotation = 0;
    std::string note;
    int count = 0;
    int placed = 0;   // sheets: whole sheets cut
    int placed2 = 0;  // sheets: stock rests cut
};
std::map<int, RowEntry> GatherSheetRows(const LayoutStore& store, int slot);
std::map<int, RowEntry> GatherDetailRows(const LayoutStore& store, int slot);

struct TapeTotal {
    std::string name;
    double length = 0;
};
// Placed details add, per side whose tape name is not "-", their Y (left,
// right) or X (top, bottom) to that tape's total; tapes in order of first use.
std::vector<TapeTotal> TapeTotals(const LayoutStore::Slot& slot);

struct SummaryReportInput {
    const LayoutStore* store = nullptr;
    int slot = 0;
    const Options* options = nullptr;
    std::vector<std::string> materialNames;  // by material index
};

// BuildSheetsReport: always landscape, in PrintStyle 1.
Report BuildSheetsReport(const SummaryReportInput& in, const MessageTable& table, const TextMeasurer& measurer,
                         PrintSettings settings);

}  // namespace kalvex::report
