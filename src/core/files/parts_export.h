#pragma once
// The sheet and detail tables saved as a parts list that spreadsheets open
// and the parts-list import reads back into the same rows: one header row
// in the table's language, then the sheets and the details, told apart by
// the kind column.

#include <optional>
#include <string>
#include <vector>

#include "core/app/messages.h"
#include "core/job/tables.h"

namespace kalvex {

struct PartsExportCell {
    std::string text;               // what a CSV holds
    std::optional<double> number;   // set: an XLSX number cell
};

struct PartsExportSheet {
    std::vector<std::string> header;
    std::vector<std::vector<PartsExportCell>> rows;
};

// The columns: kind, material, length, width, quantity, rotation, the four
// edges, order, note and the four trims of a sheet. "A" details are written as their sizes: their
// outlines stay with the job.
PartsExportSheet partsExportSheet(const JobTables& tables, const MessageTable& table = messages());

// UTF-8 with a byte-order mark, semicolons, CR LF, fields quoted when they
// need it; numbers with `decimalSign` ('.' or ',').
std::string partsCsvText(const PartsExportSheet& sheet, char decimalSign);

// The decimal sign a spreadsheet of the language's locale expects.
char localeDecimalSign(const MessageTable& table);

// Writes FILE.csv or FILE.xlsx (by the extension) through the atomic
// writers. False with `error` set when it cannot be written.
bool writePartsFile(const std::string& path, const JobTables& tables, const MessageTable& table,
                    std::string* error);

inline constexpr int kMsgPartsWorksheet = 546;

}  // namespace kalvex
