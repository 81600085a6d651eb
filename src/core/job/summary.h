#pragma once
// Total areas of sheets and details per material, as the "Суммарные
// площади" window lists them.

#include <string>
#include <vector>

#include "core/app/options.h"
#include "core/common/status.h"
#include "core/job/catalogue.h"
#include "core/job/tables.h"

namespace kalvex {

// `ss`: one entry per catalogue material, in catalogue order.
struct SummaryEntry {
    std::string name;
    float sheetArea = 0;
    float detailArea = 0;
};

// A line of the list: material `Ind`, its name and the two sums as shown
// (divided by the area scales, rounded to 3 decimals).
struct SummaryItem {
    int Ind = 0;
    std::string name;
    std::string sheetArea;
    std::string detailArea;
};

struct SummaryResult {
    // False when a table check failed: `status` holds its message and the
    // window is not shown.
    bool show = false;
    // When shown: the status panel is cleared, then shows this when it is not
    // empty ("Внимание! Может не хватить исходного материала").
    StatusMessage status;
    std::vector<SummaryEntry> ss;
    std::vector<SummaryItem> items;
};

// Checks both tables as a calculation does, sorts both by Ind (renumbered,
// the order stays), sums the areas and builds the list. A scale option below
// 1 is taken as 1.
SummaryResult ComputeSummary(JobTables& tables, const Catalogue& catalogue, const Options& options);

inline constexpr int kMsgMaterialMayNotSuffice = 92;

}  // namespace kalvex
