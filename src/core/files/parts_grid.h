#pragma once
// A parts list as a spreadsheet holds it: rows of cells read from a CSV or
// XLSX file, before any column is given a meaning (parts_columns.h) and
// before the rows become table rows (parts_import.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kalvex {

// Limits that keep a hostile file from taking the memory: whatever is
// larger is refused, never cut short.
inline constexpr std::uint64_t kMaxPartsFileBytes = 256ull << 20;      // a CSV, or a compressed XLSX
inline constexpr std::uint64_t kMaxXlsxPartBytes = 256ull << 20;       // one unpacked part of an XLSX
inline constexpr std::uint64_t kMaxPartsCells = 5'000'000;             // cells of one list, gaps included
inline constexpr std::size_t kMaxPartsColumns = 256;
// Text of all cells: one long shared string named by many cells must not
// multiply into gigabytes.
inline constexpr std::uint64_t kMaxPartsTextBytes = 128ull << 20;

struct PartsCell {
    std::string text;     // UTF-8
    bool number = false;  // a numeric XLSX cell: `text` is in point notation, whatever the locale
};

// One non-empty row. `line` is the row's number as a spreadsheet shows it
// (1 for the first row); a quoted line break in a CSV field does not start
// a new row.
struct PartsRow {
    int line = 0;
    std::vector<PartsCell> cells;
};

enum class TextEncoding { Auto, Utf8, Cp1251 };

struct PartsGrid {
    std::vector<PartsRow> rows;  // in file order; rows without any text are left out
    std::size_t columns = 0;     // cells of the widest row
    // What a CSV was read with (detected or given).
    char delimiter = 0;
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false;
};

struct PartsGridResult {
    bool ok = false;
    PartsGrid grid;
    std::string problem;  // why the file was refused (English, for the log and the batch tool)
};

struct CsvReadSettings {
    char delimiter = 0;  // ',', ';' or '\t'; 0: detected from the first rows
    TextEncoding encoding = TextEncoding::Auto;
};

// Text as UTF-8: a byte-order mark says UTF-8; valid UTF-8 is UTF-8;
// anything else is code page 1251.
TextEncoding detectEncoding(std::string_view bytes);

// The separator that splits the first rows into the same number of
// fields, more than one; ties go to tab, then semicolon, then comma.
char detectDelimiter(std::string_view utf8Text);

// A CSV held in memory: quoted fields with doubled quotes and line breaks
// inside quotes, CR LF or LF line ends.
PartsGridResult parseCsv(std::string_view bytes, const CsvReadSettings& settings);
PartsGridResult readCsvFile(const std::string& path, const CsvReadSettings& settings);

// The first worksheet of an XLSX, or the one named `sheetName`: shared and
// inline strings, numbers and booleans (as "TRUE"/"FALSE"); formulas give
// their cached values. Entities and document type declarations are refused.
PartsGridResult readXlsxFile(const std::string& path, const std::string& sheetName = {});

// The names of an XLSX's worksheets in workbook order; empty with `problem`
// set when the workbook cannot be read.
std::vector<std::string> xlsxSheetNames(const std::string& path, std::string& problem);

enum class PartsFileKind { Unknown, Csv, Xlsx };
// By the extension, letter case ignored: ".csv" and ".txt" are CSV.
PartsFileKind partsFileKind(const std::string& path);

// A CSV or an XLSX by its extension (`sheetName` for an XLSX, `csv` for a CSV).
PartsGridResult readPartsFile(const std::string& path, const CsvReadSettings& csv, const std::string& sheetName);

// Spreadsheet column name of a 0-based column: A, B, ..., Z, AA, ...
std::string columnLetters(std::size_t column);

}  // namespace kalvex
