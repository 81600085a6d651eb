#pragma once
// The stock print: the stock rows of one material as a numbered table, on
// pages of their own set-up (A4 portrait, positions from the page corner).

#include <string>
#include <vector>

#include "core/app/messages.h"
#include "core/reports/report_model.h"
#include "core/stock/stock.h"

namespace kalvex::report {

struct StockPrintInput {
    std::vector<StockItem> rows;  // the chosen material's rows in the grid's order
    std::string materialName;     // the caption of the chosen material
    std::string dateTime;
    double pageWidth = 210 * kUnitsPerMm;
    double pageHeight = 297 * kUnitsPerMm;
};

Report BuildStockPrint(const StockPrintInput& in, const MessageTable& table);

}  // namespace kalvex::report
