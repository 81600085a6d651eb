/*
 * Reads CSV bytes into a PartsGrid of rows and cells. parseCsv strips a byte-order mark, settles
 * the encoding, converts code page 1251 to UTF-8 and picks the delimiter. It then splits the
 * records with splitCsv, drops blank rows and trailing empty fields, and refuses a file over the
 * column or cell limits. detectDelimiter runs the same splitter once per candidate separator.
 * readPartsFile sends a path to the CSV or XLSX reader by its extension.
 */
#include "core/files/parts_grid.h"

#include <array>

#include "core/common/cp1251.h"
#include "core/common/file_io.h"
#include "core/common/text.h"

namespace kalvex {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Each decodeUtf8 call moves `pos` past one character, and a negative result marks bytes that are
// not UTF-8; empty text counts as valid.
bool validUtf8(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size())
        if (decodeUtf8(s, pos) < 0) return false;
    return true;
}

// Splits CSV text into records of fields. Calls `row(fields)` for each
// record; stops early when it returns false.
template <class RowFn>
void splitCsv(std::string_view text, char delimiter, RowFn&& row) {
    std::vector<std::string> fields;
    std::string field;
    // `quoted` marks a field that opened with a quote, so a later quote in it is plain text.
    // `inQuotes` means inside the quotes now. `any` means the record has content, so text ending
    // without a line break still yields it.
    bool quoted = false, inQuotes = false, any = false;
    std::size_t i = 0;
    auto endField = [&] {
        fields.push_back(std::move(field));
        field.clear();
        quoted = false;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (inQuotes) {
            if (c == '"') {
                // A doubled quote inside quotes is one literal quote; a single one closes the
                // quotes.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    i += 2;
                    continue;
                }
                inQuotes = false;
            } else {
                field += c;
            }
            ++i;
            continue;
        }
        // A quote opens quoting only at the start of a field.
        if (c == '"' && field.empty() && !quoted) {
            inQuotes = quoted = any = true;
        } else if (c == delimiter) {
            endField();
            any = true;
        } else if (c == '\r' || c == '\n') {
            // Every line break ends a record, even on an empty line, which yields one empty field;
            // callers skip such records themselves.
            endField();
            if (!row(fields)) return;
            fields.clear();
            any = false;
            // CR LF counts as one break, so it does not yield an extra empty record.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            // Text after a closing quote is kept as it stands: a spreadsheet does the same.
            field += c;
            any = true;
        }
        ++i;
    }
    // E.g. "a;b" with no final line break still yields [a, b], while text ending in a break yields
    // no extra record.
    if (any || !field.empty()) {
        endField();
        row(fields);
    }
}

}  // namespace

TextEncoding detectEncoding(std::string_view bytes) {
    if (bytes.substr(0, 3) == kBom) return TextEncoding::Utf8;
    return validUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Cp1251;
}

char detectDelimiter(std::string_view text) {
    constexpr std::array<char, 3> candidates = {'\t', ';', ','};
    constexpr int kRowsLooked = 20;
    char best = ',';
    long bestScore = -1;
    // Each candidate splits up to 20 non-blank records. If all have the same count above one, the
    // score is 1000 × count + records; otherwise it is the number of records with more than one
    // field. A later candidate must score strictly higher, so ties go to the earlier one. E.g.
    // "a;b;c\n1;2;3" scores 3002 for ';' and 0 for tab and ',', giving ';'.
    for (char d : candidates) {
        std::vector<std::size_t> counts;
        splitCsv(text, d, [&](const std::vector<std::string>& f) {
            if (f.size() == 1 && f[0].empty()) return true;
            counts.push_back(f.size());
            return counts.size() < kRowsLooked;
        });
        long score = 0;
        if (!counts.empty()) {
            bool same = true;
            for (std::size_t c : counts) same = same && c == counts[0];
            if (same && counts[0] > 1) {
                score = 1000 * long(counts[0]) + long(counts.size());
            } else {
                for (std::size_t c : counts) score += c > 1 ? 1 : 0;
            }
        }
        if (score > bestScore) {
            bestScore = score;
            best = d;
        }
    }
    return best;
}

PartsGridResult parseCsv(std::string_view bytes, const CsvReadSettings& settings) {
    PartsGridResult r;
    PartsGrid& g = r.grid;
    // The mark is removed before detection and conversion, and under Auto its presence alone
    // settles UTF-8.
    g.byteOrderMark = bytes.substr(0, 3) == kBom;
    if (g.byteOrderMark) bytes.remove_prefix(3);
    g.encoding = settings.encoding == TextEncoding::Auto
                     ? (g.byteOrderMark ? TextEncoding::Utf8 : detectEncoding(bytes))
                     : settings.encoding;
    std::string converted;
    std::string_view text = bytes;
    if (g.encoding == TextEncoding::Cp1251) {
        converted = cp1251ToUtf8(bytes);
        text = converted;
    } else if (!validUtf8(bytes)) {
        r.problem = "the file is not UTF-8 text (try code page 1251)";
        return r;
    }
    g.delimiter = settings.delimiter ? settings.delimiter : detectDelimiter(text);

    std::uint64_t cells = 0;
    int line = 0;
    splitCsv(text, g.delimiter, [&](std::vector<std::string>& fields) {
        // Counted before the blank check, so `line` follows the file's rows, blank ones included.
        ++line;
        bool blank = true;
        for (const std::string& f : fields) blank = blank && trimSpaces(f).empty();
        if (blank) return true;
        // Trailing empty fields are no columns (spreadsheets pad rows with them).
        while (!fields.empty() && fields.back().empty()) fields.pop_back();
        if (fields.size() > kMaxPartsColumns) {
            r.problem = "line " + std::to_string(line) + " has " + std::to_string(fields.size()) +
                        " fields; a parts list has at most " + std::to_string(kMaxPartsColumns);
            return false;
        }
        // Counted after trailing empties are dropped; empty fields between values still count
        // toward the limit.
        cells += fields.size();
        if (cells > kMaxPartsCells) {
            r.problem = "the file holds more than " + std::to_string(kMaxPartsCells) + " cells";
            return false;
        }
        PartsRow row;
        row.line = line;
        row.cells.reserve(fields.size());
        for (std::string& f : fields) row.cells.push_back({std::move(f), false});
        g.columns = std::max(g.columns, row.cells.size());
        g.rows.push_back(std::move(row));
        return true;
    });
    if (!r.problem.empty()) {
        // A refused file returns no rows and `ok` false.
        g.rows.clear();
        return r;
    }
    r.ok = true;
    return r;
}

PartsGridResult readCsvFile(const std::string& path, const CsvReadSettings& settings) {
    PartsGridResult r;
    // Checked in this order: not a regular file, missing, then unreadable or over the size limit.
    if (auto why = notRegularFileProblem(path); !why.empty()) {
        r.problem = why;
        return r;
    }
    if (!fileExists(path)) {
        r.problem = "file not found: " + path;
        return r;
    }
    const auto bytes = readWholeFile(path, kMaxPartsFileBytes);
    if (!bytes) {
        r.problem = "cannot read " + path + " (or it is larger than " + std::to_string(kMaxPartsFileBytes >> 20) +
                    " MiB)";
        return r;
    }
    return parseCsv(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), settings);
}

PartsFileKind partsFileKind(const std::string& path) {
    // Searching for '.' or '/' keeps a dot in a folder name from being taken as an extension:
    // "v1.2/list" is Unknown, and "list.CSV" is Csv.
    const auto dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return PartsFileKind::Unknown;
    const std::string ext = lowerAscii(path.substr(dot));
    if (ext == ".csv" || ext == ".txt") return PartsFileKind::Csv;
    if (ext == ".xlsx") return PartsFileKind::Xlsx;
    return PartsFileKind::Unknown;
}

PartsGridResult readPartsFile(const std::string& path, const CsvReadSettings& csv, const std::string& sheetName) {
    switch (partsFileKind(path)) {
        case PartsFileKind::Csv: return readCsvFile(path, csv);
        case PartsFileKind::Xlsx: return readXlsxFile(path, sheetName);
        case PartsFileKind::Unknown: break;
    }
    PartsGridResult r;
    r.problem = "a parts list is a .csv or .xlsx file: " + path;
    return r;
}

std::string columnLetters(std::size_t column) {
    std::string s;
    // Bijective base 26: each round takes a letter from (column − 1) % 26. E.g. 0 → A, 25 → Z, 26
    // → AA, 701 → ZZ.
    ++column;
    while (column > 0) {
        --column;
        s.insert(s.begin(), char('A' + column % 26));
        column /= 26;
    }
    return s;
}

}  // namespace kalvex
