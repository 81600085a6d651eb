#pragma once
// A page's text boxes placed into a grid, for the tabular exports (RTF,
// HTML, SpreadsheetML, XLSX): rows by the boxes' tops, columns by their left
// edges, a box spanning the columns its width covers. Pictures and lines do
// not go into a grid.

#include <optional>
#include <string>
#include <vector>

#include "core/reports/report_model.h"

namespace kalvex::report {

// A cell that shows one number and nothing else, as a spreadsheet should
// hold it: "5.796" is 5.796 with three decimals, "67.6%" is 0.676 shown as
// a percentage with one. Order numbers with leading zeros stay texts.
struct CellNumber {
    double value = 0;
    int decimals = 0;
    bool percent = false;
    bool operator==(const CellNumber&) const = default;
};
std::optional<CellNumber> CellNumberOf(const std::string& text);

struct GridCell {
    int column = 0;
    int span = 1;
    std::string text;  // plain text, HTML tags removed
    bool bold = false;
    bool underline = false;
    double fontSize = 10;
    HAlign halign = HAlign::Left;
    bool framed = false;
    std::optional<CellNumber> number;  // set when the text is one number
};

struct GridRow {
    double height = 20;  // report units
    std::vector<GridCell> cells;  // ascending columns, never overlapping
};

struct Grid {
    std::vector<double> columnWidths;  // report units
    std::vector<GridRow> rows;
};

// Boxes without text and empty frames are left out; boxes whose tops differ
// by less than 3 units share a row.
Grid PageGrid(const Page& page);

}  // namespace kalvex::report
