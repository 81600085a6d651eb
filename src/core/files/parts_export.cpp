/*
 * Turns a job's sheet and detail tables into a grid of cells and writes it as a CSV or XLSX parts
 * list, chosen by the path's extension. partsExportSheet builds one header of column titles, then
 * one row per sheet and one per detail. Each cell holds text for CSV and an optional value that
 * XLSX writes as a number. Both formats reach disk through writeFileAtomically; XLSX first goes
 * through a temporary file that libxlsxwriter writes and this code reads back.
 */
#include "core/files/parts_export.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <random>

#include "core/common/file_io.h"
#include "core/files/parts_columns.h"
#include "core/files/parts_grid.h"
#include "core/files/parts_import.h"
#include "core/job/rows.h"

namespace kalvex {
namespace {

// The header order. Each row built in partsExportSheet lists its sixteen cells in this same order,
// so a column added here needs a cell added to both row lists.
const PartsField kColumns[] = {PartsField::Kind,     PartsField::Material,  PartsField::Length,
                               PartsField::Width,    PartsField::Quantity,  PartsField::Rotation,
                               PartsField::EdgeLeft, PartsField::EdgeTop,   PartsField::EdgeRight,
                               PartsField::EdgeBottom, PartsField::Order,   PartsField::Note,
                               PartsField::TrimLeft, PartsField::TrimTop,   PartsField::TrimRight,
                               PartsField::TrimBottom};

// The table-formatted text serves CSV; the value lets XLSX write a numeric cell.
PartsExportCell numberCell(double v) { return {FormatTableNumber(v), v}; }
// An unset size gives an empty cell: writeXlsx writes nothing there and CSV writes an empty field.
PartsExportCell sizeCell(const std::optional<double>& v) { return v ? numberCell(*v) : PartsExportCell{}; }
PartsExportCell textCell(const std::string& s) { return {s, std::nullopt}; }
// "-" marks a side without tape (convertPartsList stores it that way) and is exported empty; the
// import reads empty and "-" alike as no tape.
PartsExportCell tapeCell(const std::string& s) { return textCell(s == "-" ? std::string() : s); }

std::string csvField(const std::string& s) {
    // Quoting is needed for the delimiter, a quote, a line break, or a space at either end; e.g.
    // say "hi" becomes "say ""hi""" with the inner quotes doubled.
    const bool quote = s.find_first_of(";\"\r\n") != std::string::npos ||
                       (!s.empty() && (s.front() == ' ' || s.back() == ' '));
    if (!quote) return s;
    std::string q = "\"";
    for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

bool writeXlsx(const std::string& path, const PartsExportSheet& sheet, const std::string& sheetName,
               std::string* error) {
    // libxlsxwriter writes to a file name: a temporary beside the target,
    // then the atomic writer puts its bytes in place.
    std::random_device rd;
    const auto slash = path.find_last_of('/');
    // A path without '/' gives an empty folder, so the temporary lands in the current directory.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string tmp = folder + ".parts." + std::to_string(rd()) + ".xlsx.tmp";
    lxw_workbook* wb = workbook_new(tmp.c_str());
    if (!wb) {
        if (error) *error = "cannot create " + tmp;
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName.c_str());
    // A sheet name the library rejects gives a null worksheet; the workbook's default name is used
    // instead.
    if (!ws) ws = workbook_add_worksheet(wb, nullptr);
    for (std::size_t c = 0; c < sheet.header.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), sheet.header[c].c_str(), nullptr);
    for (std::size_t r = 0; r < sheet.rows.size(); ++r)
        for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
            const PartsExportCell& cell = sheet.rows[r][c];
            // Row 0 holds the header, so data row r goes to spreadsheet row r + 1.
            const auto row = lxw_row_t(r + 1);
            // A cell with no number and empty text is not written at all and stays blank.
            if (cell.number) worksheet_write_number(ws, row, lxw_col_t(c), *cell.number, nullptr);
            else if (!cell.text.empty()) worksheet_write_string(ws, row, lxw_col_t(c), cell.text.c_str(), nullptr);
        }
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        std::remove(tmp.c_str());
        if (error) *error = std::string("cannot write the workbook: ") + lxw_strerror(rc);
        return false;
    }
    // Read back under the same size limit the parts reader uses, so a workbook too large to import
    // is not saved either.
    const auto bytes = readWholeFile(tmp, kMaxPartsFileBytes);
    // The temporary is removed whether or not the read-back worked.
    std::remove(tmp.c_str());
    if (!bytes) {
        if (error) *error = "cannot read back the workbook " + tmp;
        return false;
    }
    return writeFileAtomically(path, *bytes, error);
}

}  // namespace

PartsExportSheet partsExportSheet(const JobTables& tables, const MessageTable& table) {
    PartsExportSheet s;
    for (PartsField f : kColumns) s.header.push_back(partsFieldTitle(f, table));
    // Sheets come first, then details; a sheet leaves rotation, edges and order empty, and a
    // detail leaves the trims empty.
    for (const SheetRow& r : tables.rxM.rows)
        s.rows.push_back({textCell(partsText(kMsgKindSheet, table)), textCell(r.Name), sizeCell(r.X), sizeCell(r.Y),
                          numberCell(r.Q), {}, {}, {}, {}, {}, {}, textCell(r.Note), numberCell(r.TL),
                          numberCell(r.TT), numberCell(r.TR), numberCell(r.TB)});
    for (const DetailRow& r : tables.rxD.rows)
        s.rows.push_back({textCell(partsText(kMsgKindDetail, table)), textCell(r.Name), sizeCell(r.X), sizeCell(r.Y),
                          numberCell(r.Q), numberCell(r.Rotation), tapeCell(r.NameEL), tapeCell(r.NameET),
                          tapeCell(r.NameER), tapeCell(r.NameEB), textCell(r.Zakaz), textCell(r.Note), {}, {}, {},
                          {}});
    return s;
}

// English gets a point, every other language a comma.
char localeDecimalSign(const MessageTable& table) { return table.language() == LangEnglish ? '.' : ','; }

std::string partsCsvText(const PartsExportSheet& sheet, char decimalSign) {
    // The byte-order mark comes first, so parseCsv takes the text as UTF-8 without detection.
    std::string out = "\xEF\xBB\xBF";
    auto line = [&](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? ";" : "") + csvField(fields[i]);
        out += "\r\n";
    };
    line(sheet.header);
    for (const auto& row : sheet.rows) {
        std::vector<std::string> fields;
        for (const PartsExportCell& c : row) {
            std::string t = c.text;
            // Only number cells have their points changed, so a note such as 1.5 mm keeps its
            // text; e.g. number text 12.5 becomes 12,5 under a comma sign.
            if (c.number && decimalSign == ',')
                for (char& ch : t)
                    if (ch == '.') ch = ',';
            fields.push_back(std::move(t));
        }
        line(fields);
    }
    return out;
}

bool writePartsFile(const std::string& path, const JobTables& tables, const MessageTable& table,
                    std::string* error) {
    const PartsExportSheet sheet = partsExportSheet(tables, table);
    // The extension decides the format; an unknown one writes nothing and sets `error`.
    switch (partsFileKind(path)) {
        case PartsFileKind::Csv:
            return writeFileAtomically(path, partsCsvText(sheet, localeDecimalSign(table)), error);
        case PartsFileKind::Xlsx:
            return writeXlsx(path, sheet, partsText(kMsgPartsWorksheet, table), error);
        case PartsFileKind::Unknown:
            break;
    }
    if (error) *error = "a parts list is saved as .csv or .xlsx: " + path;
    return false;
}

}  // namespace kalvex
