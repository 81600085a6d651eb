/*
 * Adds up, per catalogue material, the usable area of the sheets and the area of the details, once
 * both tables have passed the same check as a calculation. The tables are changed along the way:
 * the check may delete empty rows, both tables are sorted by Ind, and the first row of each is
 * made current. Sums are kept as floats per material in ss, and each material with any area
 * becomes a list item.
 */
#include "core/job/summary.h"

#include "core/app/messages.h"
#include "core/common/rounding.h"
#include "core/job/commands.h"
#include "core/job/rows.h"
#include "core/engine/preparation.h"

namespace kalvex {

SummaryResult ComputeSummary(JobTables& tables, const Catalogue& catalogue, const Options& options) {
    SummaryResult result;
    tables.rxM.current = tables.rxM.empty() ? -1 : 0;
    tables.rxD.current = tables.rxD.empty() ? -1 : 0;
    result.status = CheckSheetTable(tables.rxM, catalogue);
    if (!result.status.empty()) return result;
    result.status = CheckDetailTable(tables.rxD, catalogue);
    if (!result.status.empty()) return result;

    result.ss.reserve(catalogue.size());
    // ss is indexed by Ind, so it needs one zeroed entry per catalogue position.
    for (const CatalogueMaterial& m : catalogue) result.ss.push_back({m.Mat, 0, 0});

    SortSheetsByInd(tables.rxM);
    SortDetailsByInd(tables.rxD);
    // Sorting moves rows, so the first row is made current again.
    tables.rxM.current = tables.rxM.empty() ? -1 : 0;
    tables.rxD.current = tables.rxD.empty() ? -1 : 0;

    auto entry = [&](int ind) -> SummaryEntry* {
        if (ind < 0 || static_cast<std::size_t>(ind) >= result.ss.size()) return nullptr;
        return &result.ss[static_cast<std::size_t>(ind)];
    };
    for (const SheetRow& r : tables.rxM.rows) {
        SummaryEntry* e = entry(r.Ind);
        // Rows whose Ind lies outside the catalogue, or whose X or Y is empty, add nothing.
        if (!e || !r.X || !r.Y) continue;
        // Trims are taken off: X 2800 with TL and TR 10, and Y 2070 with TT and TB 10, give 2780
        // by 2050, so a row with Q 2 adds 11398000.
        auto w = static_cast<float>(roundTo(*r.X - r.TL - r.TR, 3));
        auto h = static_cast<float>(roundTo(*r.Y - r.TT - r.TB, 3));
        double area = roundTo(static_cast<double>(r.Q) * w * h, 3);
        e->sheetArea = static_cast<float>(e->sheetArea + area);
    }
    for (const DetailRow& r : tables.rxD.rows) {
        SummaryEntry* e = entry(r.Ind);
        if (!e || !r.X || !r.Y) continue;
        double area = roundTo(*r.Y * *r.X * r.Q, 3);
        e->detailArea = static_cast<float>(e->detailArea + area);
    }

    // The scales only divide what is shown; the shortfall test below compares the unscaled sums.
    double sheetScale = options.SheetAreaScale >= 1 ? options.SheetAreaScale : 1;
    double detailScale = options.DetailAreaScale >= 1 ? options.DetailAreaScale : 1;
    bool mayNotSuffice = false;
    for (std::size_t i = 0; i < result.ss.size(); ++i) {
        const SummaryEntry& e = result.ss[i];
        if (e.sheetArea == 0 && e.detailArea == 0) continue;
        result.items.push_back({static_cast<int>(i), e.name, FormatTableNumber(roundTo(e.sheetArea / sheetScale, 3)),
                                FormatTableNumber(roundTo(e.detailArea / detailScale, 3))});
        // Warns when a material's sheets cover no more than its details, which includes a material
        // that has details and no sheets.
        if (e.sheetArea <= e.detailArea) mayNotSuffice = true;
    }
    result.show = true;
    result.status = mayNotSuffice ? StatusMessage{Text(kMsgMaterialMayNotSuffice), IconError, 20} : StatusMessage{};
    return result;
}

}  // namespace kalvex
