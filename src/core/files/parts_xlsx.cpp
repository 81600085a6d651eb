// Reading the cells of one worksheet of an XLSX: a zip of XML parts, read
// with minizip and parsed with expat as they are unpacked, so neither the
// unpacked parts nor their DOM are ever held whole.

#include <expat.h>
#include <minizip/unzip.h>

#include <functional>
#include <map>
#include <memory>

#include "core/common/file_io.h"
#include "core/common/text.h"
#include "core/files/parts_grid.h"

namespace kalvex {
namespace {

// The highest row number accepted in a sheet's "r" attribute; a larger one stops the parse as out
// of range.
constexpr int kMaxSpreadsheetRows = 1'048'576;

// Drops any namespace prefix after the last colon, so "x:row" gives "row" and "r:id" gives "id".
// The view points into expat's string and is only valid during the callback.
std::string_view localName(const XML_Char* name) {
    std::string_view n(name);
    const auto colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// An attribute by its local name (the prefix of "r:id" varies).
const XML_Char* attribute(const XML_Char** atts, std::string_view name) {
    // `atts` is expat's null-terminated array of name and value pairs: names sit at even indices,
    // each followed by its value. The first match is returned.
    for (int i = 0; atts[i]; i += 2)
        if (localName(atts[i]) == name) return atts[i + 1];
    return nullptr;
}

// The callbacks of one parse. Any of them may be left empty and is then skipped. Only after a
// start or end callback is `error` checked and the parser stopped.
struct XmlHandlers {
    std::function<void(std::string_view, const XML_Char**)> start;
    std::function<void(std::string_view)> end;
    std::function<void(std::string_view)> text;
    std::string error;  // set by a handler to stop the parse
};

// The user data given to expat. It lets the C callbacks reach both the handlers and the parser
// they must stop. `refused` records a document type or entity declaration, so that parse() can
// report that case instead of expat's own error.
struct ParseState {
    XmlHandlers* h;
    XML_Parser parser;
    bool refused = false;
};

// Stopping the parser makes the pending XML_Parse call return an error, and parse() then reports
// the handler's text.
void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** atts) {
    auto* s = static_cast<ParseState*>(data);
    if (s->h->start) s->h->start(localName(name), atts);
    if (!s->h->error.empty()) XML_StopParser(s->parser, XML_FALSE);
}
void XMLCALL onEnd(void* data, const XML_Char* name) {
    auto* s = static_cast<ParseState*>(data);
    if (s->h->end) s->h->end(localName(name));
    if (!s->h->error.empty()) XML_StopParser(s->parser, XML_FALSE);
}
// Expat may deliver one run of text in several calls, which is why every text handler appends
// rather than assigns.
void XMLCALL onText(void* data, const XML_Char* text, int len) {
    auto* s = static_cast<ParseState*>(data);
    if (s->h->text) s->h->text(std::string_view(text, std::size_t(len)));
}
// Office never writes a document type: one here can only declare entities,
// the way to blow a few bytes up into gigabytes. It is refused outright.
void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* s = static_cast<ParseState*>(data);
    s->refused = true;
    XML_StopParser(s->parser, XML_FALSE);
}
// Entity declarations are refused the same way as a document type, a second guard if a declaration
// is ever reported.
void XMLCALL onEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                          const XML_Char*, const XML_Char*) {
    auto* s = static_cast<ParseState*>(data);
    s->refused = true;
    XML_StopParser(s->parser, XML_FALSE);
}

// Owns one minizip handle, which the destructor closes; copying is deleted so the handle is closed
// exactly once. Each parse makes its entry the current one, so parts are read one after another.
class ZipReader {
public:
    explicit ZipReader(const std::string& path) : zip_(unzOpen64(path.c_str())) {}
    ~ZipReader() {
        if (zip_) unzClose(zip_);
    }
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    bool ok() const { return zip_ != nullptr; }
    // The value 2 asks minizip to compare entry names without letter case. A successful lookup
    // also makes that entry current, which parse() relies on.
    bool has(const std::string& name) { return zip_ && unzLocateFile(zip_, name.c_str(), 2) == UNZ_OK; }

    // Unpacks `name` into the XML parser. False with `error` set when the
    // part is missing, damaged, larger than the cap or not acceptable XML.
    bool parse(const std::string& name, XmlHandlers& h, std::string& error) {
        // Finding the part here makes it the current entry, which the info, open and read calls
        // below work on.
        if (!has(name)) {
            error = "the workbook has no part " + name;
            return false;
        }
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            error = "damaged zip entry " + name;
            return false;
        }
        // This first cap check uses the size in the zip directory, before any byte is inflated.
        if (info.uncompressed_size > kMaxXlsxPartBytes) {
            error = name + " unpacks to more than " + std::to_string(kMaxXlsxPartBytes >> 20) + " MiB";
            return false;
        }
        if (unzOpenCurrentFile(zip_) != UNZ_OK) {
            error = "damaged zip entry " + name;
            return false;
        }
        // The unique_ptr frees the parser on every return path, including each break out of the
        // read loop.
        std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
            XML_ParserCreate("UTF-8"), &XML_ParserFree);
        ParseState state{&h, parser.get()};
        XML_SetUserData(parser.get(), &state);
        XML_SetElementHandler(parser.get(), onStart, onEnd);
        XML_SetCharacterDataHandler(parser.get(), onText);
        XML_SetStartDoctypeDeclHandler(parser.get(), onDoctype);
        XML_SetEntityDeclHandler(parser.get(), onEntityDecl);
        // External parameter entities are never parsed.
        XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

        // Reading in 64 KiB pieces keeps memory bounded by the buffer, not by the size of the
        // part.
        std::vector<char> buf(1 << 16);
        std::uint64_t total = 0;
        bool good = true;
        for (;;) {
            // The read returns the number of bytes read, 0 at the end of the entry, and a negative
            // value on error.
            const int n = unzReadCurrentFile(zip_, buf.data(), unsigned(buf.size()));
            if (n < 0) {
                error = "damaged zip entry " + name + " (the file may be cut short)";
                good = false;
                break;
            }
            total += std::uint64_t(n);
            // The size in the directory may lie: the bytes are counted too.
            if (total > kMaxXlsxPartBytes) {
                error = name + " unpacks to more than " + std::to_string(kMaxXlsxPartBytes >> 20) + " MiB";
                good = false;
                break;
            }
            // The final flag is true only for the empty read at the end, which lets expat report
            // unclosed elements. Errors are reported in order: a refused declaration first, then a
            // handler's own error, then expat's message with its line.
            if (XML_Parse(parser.get(), buf.data(), n, n == 0) == XML_STATUS_ERROR) {
                if (state.refused)
                    error = name + " declares a document type or entities, which a workbook never does";
                else if (!h.error.empty())
                    error = h.error;
                else
                    error = name + ": " + XML_ErrorString(XML_GetErrorCode(parser.get())) + " at line " +
                            std::to_string(XML_GetCurrentLineNumber(parser.get()));
                good = false;
                break;
            }
            if (n == 0) break;
        }
        // A closing check of the CRC: a damaged entry that inflated cleanly.
        if (unzCloseCurrentFile(zip_) == UNZ_CRCERROR && good) {
            // The entry is closed on every path that leaves the loop. A CRC failure is reported
            // only when nothing failed earlier, so the first error is kept.
            error = "damaged zip entry " + name + " (checksum)";
            good = false;
        }
        return good;
    }

private:
    // Null when unzOpen64 failed; ok() and has() test it before any other use.
    unzFile zip_;
};

// "B12" -> column 1; false for a reference that is not letters then digits.
bool parseCellRef(std::string_view ref, std::size_t& column, long& row) {
    // Columns are counted in base 26 with digits 1 to 26. "B12" gives col 2 and column 1; "AA1"
    // gives 1*26+1 = 27 and column 26. Only capital letters count, and the cap stops the number
    // from growing without bound.
    std::size_t i = 0;
    std::size_t col = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') {
        col = col * 26 + std::size_t(ref[i] - 'A' + 1);
        if (col > 1'000'000) return false;
        ++i;
    }
    if (i == 0) return false;
    long r = 0;
    // This marks where the letters end, so a reference with no digits can be rejected below. The
    // row cap bounds `r` the same way.
    const std::size_t digits = i;
    while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9') {
        r = r * 10 + (ref[i] - '0');
        if (r > 100'000'000) return false;
        ++i;
    }
    // Anything after the digits, or no digits at all, makes the reference invalid.
    if (i != ref.size() || i == digits) return false;
    column = col - 1;
    row = r;
    return true;
}

// The workbook names the sheets in their order and links them to parts.
struct SheetEntry {
    // `name` is the sheet's name as the workbook gives it; `rid` is the relationship id that
    // workbook.xml.rels maps to the sheet's part.
    std::string name, rid;
};

// Takes every "sheet" element that has both a name and an id, in document order, and silently
// skips the others. The "id" attribute matches "r:id" by its local name, and "sheetId" does not
// match. Fails when the workbook part cannot be parsed or yields no sheet.
bool readSheetList(ZipReader& zip, std::vector<SheetEntry>& sheets, std::string& problem) {
    XmlHandlers wb;
    wb.start = [&](std::string_view n, const XML_Char** a) {
        if (n != "sheet") return;
        const char* name = attribute(a, "name");
        const char* id = attribute(a, "id");
        if (name && id) sheets.push_back({name, id});
    };
    if (!zip.parse("xl/workbook.xml", wb, problem)) return false;
    if (sheets.empty()) {
        problem = "the workbook has no worksheet";
        return false;
    }
    return true;
}

// Refuses what is no regular file, a missing file and one beyond the cap.
bool workbookFileProblem(const std::string& path, std::string& problem) {
    // The non-regular check comes first so that a pipe or device is never opened. The mapping is
    // only a readability and size test, released on return.
    if (auto why = notRegularFileProblem(path); !why.empty()) {
        problem = why;
        return true;
    }
    if (!fileExists(path)) {
        problem = "file not found: " + path;
        return true;
    }
    MappedFile f(path, kMaxPartsFileBytes);
    if (!f.ok()) {
        problem = "cannot read " + path + " (or it is larger than " + std::to_string(kMaxPartsFileBytes >> 20) +
                  " MiB)";
        return true;
    }
    return false;
}

// A leading '/' is stripped, a target already starting with "xl/" is kept, and any other target is
// prefixed. "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
std::string partPath(std::string target) {
    if (!target.empty() && target[0] == '/') return target.substr(1);
    if (target.compare(0, 3, "xl/") == 0) return target;
    return "xl/" + target;
}

}  // namespace

// Works in order: file checks, sheet list, choice of sheet, relationships, shared strings, then
// the sheet part itself. Only the very end sets r.ok, so every earlier return carries a problem
// text with ok false.
PartsGridResult readXlsxFile(const std::string& path, const std::string& sheetName) {
    PartsGridResult r;
    if (workbookFileProblem(path, r.problem)) return r;
    ZipReader zip(path);
    if (!zip.ok()) {
        r.problem = path + " is not an XLSX workbook (no readable zip directory; the file may be cut short)";
        return r;
    }

    std::vector<SheetEntry> sheets;
    if (!readSheetList(zip, sheets, r.problem)) return r;
    // Without a sheet name, the workbook's first sheet is read.
    const SheetEntry* chosen = &sheets[0];
    if (!sheetName.empty()) {
        chosen = nullptr;
        // Names are compared trimmed and without letter case. The loop does not stop at a match,
        // so among equal names the last one is chosen.
        for (const SheetEntry& s : sheets)
            if (lowerCaseText(trimText(s.name)) == lowerCaseText(trimText(sheetName))) chosen = &s;
        if (!chosen) {
            std::string names;
            // Builds a list such as "'Sheet1', 'Parts'" for the message.
            for (const SheetEntry& s : sheets) names += (names.empty() ? "'" : ", '") + s.name + "'";
            r.problem = "the workbook has no sheet '" + sheetName + "' (it has " + names + ")";
            return r;
        }
    }

    // Maps each relationship Id to its target; a repeated Id keeps the later target.
    std::map<std::string, std::string> targets;
    XmlHandlers rels;
    rels.start = [&](std::string_view n, const XML_Char** a) {
        if (n != "Relationship") return;
        const char* id = attribute(a, "Id");
        const char* target = attribute(a, "Target");
        if (id && target) targets[id] = target;
    };
    if (!zip.parse("xl/_rels/workbook.xml.rels", rels, r.problem)) return r;
    const auto target = targets.find(chosen->rid);
    if (target == targets.end()) {
        r.problem = "the workbook links sheet '" + chosen->name + "' to no part";
        return r;
    }

    // The shared strings part is optional, and its strings are indexed by position. Text inside
    // rPh elements is skipped through a nesting counter, and the several t runs of one rich string
    // are joined into one.
    std::vector<std::string> shared;
    if (zip.has("xl/sharedStrings.xml")) {
        bool inSi = false, inT = false;
        int phonetic = 0;
        std::string cur;
        XmlHandlers ss;
        ss.start = [&](std::string_view n, const XML_Char**) {
            // Each "si" element starts a new string; a "t" element counts only inside an si and
            // outside any rPh.
            if (n == "si") inSi = true, cur.clear();
            else if (n == "rPh") ++phonetic;
            else if (n == "t" && inSi && phonetic == 0) inT = true;
        };
        ss.end = [&](std::string_view n) {
            if (n == "si") {
                inSi = false;
                // Even an empty si is stored, so that indices stay aligned with positions. The
                // count cap is checked after each push.
                shared.push_back(std::move(cur));
                cur.clear();
                if (shared.size() > kMaxPartsCells) ss.error = "too many shared strings";
            } else if (n == "rPh") {
                --phonetic;
            } else if (n == "t") {
                inT = false;
            }
        };
        ss.text = [&](std::string_view t) {
            if (inT) cur.append(t);
        };
        if (!zip.parse("xl/sharedStrings.xml", ss, r.problem)) return r;
    }

    // Sheet XML carries no delimiter, and the parser is created for UTF-8.
    PartsGrid& g = r.grid;
    g.delimiter = 0;
    g.encoding = TextEncoding::Utf8;
    // `cells` counts every cell slot, gaps included, across all rows; `textBytes` adds up the text
    // of every cell.
    std::uint64_t cells = 0, textBytes = 0;
    long lastRow = 0;
    PartsRow row;
    bool inRow = false, inV = false, inIs = false, inT = false;
    int phonetic = 0;
    std::size_t col = 0;
    // The column given to a cell without an "r" attribute: one past the previous cell of the row.
    long nextCol = 0;
    std::string type, value;
    XmlHandlers sh;
    // A row whose cells are all blank after trimming spaces is dropped, so skipped lines show only
    // in the line numbers. Trailing cells with empty text are removed, and `columns` grows to fit
    // the widest kept row.
    auto closeRow = [&] {
        bool blank = true;
        for (const PartsCell& c : row.cells) blank = blank && trimSpaces(c.text).empty();
        if (!blank) {
            while (!row.cells.empty() && row.cells.back().text.empty()) row.cells.pop_back();
            g.columns = std::max(g.columns, row.cells.size());
            g.rows.push_back(std::move(row));
        }
        row = PartsRow{};
    };
    sh.start = [&](std::string_view n, const XML_Char** a) {
        if (n == "row") {
            // Without "r", a row follows the last one. With it, row numbers must rise strictly and
            // stay within the cap. A non-numeric value reads as 0 through atol and is refused as
            // out of order.
            long number = lastRow + 1;
            if (const char* rr = attribute(a, "r")) {
                number = std::atol(rr);
                if (number <= lastRow || number > kMaxSpreadsheetRows) {
                    sh.error = "row number '" + std::string(rr) + "' out of order or range";
                    return;
                }
            }
            lastRow = number;
            row = PartsRow{};
            // The spreadsheet's own row number becomes the line used in messages.
            row.line = int(number);
            inRow = true;
            nextCol = 0;
        } else if (n == "c" && inRow) {
            // A reference must parse and name the current row: "C5" inside row 5 gives column 2,
            // and "C6" there stops the parse.
            col = std::size_t(nextCol);
            if (const char* ref = attribute(a, "r")) {
                long refRow = 0;
                if (!parseCellRef(ref, col, refRow) || refRow != row.line) {
                    sh.error = "cell reference '" + std::string(ref) + "' does not fit its row";
                    return;
                }
            }
            if (col >= kMaxPartsColumns) {
                sh.error = "a cell in column " + columnLetters(col) + " at line " + std::to_string(row.line) +
                           "; a parts list has at most " + std::to_string(kMaxPartsColumns) + " columns";
                return;
            }
            nextCol = long(col) + 1;
            const char* t = attribute(a, "t");
            // A cell without a "t" attribute is treated as a number.
            type = t ? t : "n";
            value.clear();
        } else if (n == "v") {
            inV = true;
        } else if (n == "is") {
            inIs = true;
        } else if (n == "rPh") {
            ++phonetic;
        } else if (n == "t" && inIs && phonetic == 0) {
            // Only text inside an inline string, and outside any rPh, is collected for a cell.
            inT = true;
        }
    };
    sh.end = [&](std::string_view n) {
        if (n == "row") {
            inRow = false;
            closeRow();
        } else if (n == "c" && inRow) {
            PartsCell cell;
            // The value must be all digits and index an existing shared string; strtoul must stop
            // at the terminating zero.
            if (type == "s") {
                char* end = nullptr;
                const unsigned long i = std::strtoul(value.c_str(), &end, 10);
                if (value.empty() || *end || i >= shared.size()) {
                    sh.error = "shared string '" + value + "' at line " + std::to_string(row.line) + " does not exist";
                    return;
                }
                cell.text = shared[i];
            } else if (type == "b") {
                // Only "1" reads as TRUE; any other value gives FALSE.
                cell.text = value == "1" ? "TRUE" : "FALSE";
            } else if (type == "n") {
                // A number keeps its text exactly as stored in the XML. It is marked as a number
                // only when that text is not empty.
                cell.text = trimSpaces(value);
                cell.number = !cell.text.empty();
            } else {  // str, inlineStr, e
                cell.text = value;
            }
            // Text is counted before the cell is stored, so the cap stops the parse before the
            // limit is exceeded by more than one cell.
            textBytes += cell.text.size();
            if (textBytes > kMaxPartsTextBytes) {
                sh.error = "the cells of the sheet hold more than " + std::to_string(kMaxPartsTextBytes >> 20) +
                           " MiB of text";
                return;
            }
            // Gaps before a cell take memory too: they are counted.
            if (row.cells.size() <= col) {
                // Slots added by the resize are counted: one cell in a row followed by a cell in
                // column 4 adds 4 (columns 1 to 4). A cell whose column already lies within the
                // row replaces that slot without being counted again.
                cells += col + 1 - row.cells.size();
                if (cells > kMaxPartsCells) {
                    sh.error = "the sheet holds more than " + std::to_string(kMaxPartsCells) + " cells";
                    return;
                }
                row.cells.resize(col + 1);
            }
            // Cells that the resize fills in before this one stay default, empty cells.
            row.cells[col] = std::move(cell);
        } else if (n == "v") {
            inV = false;
        } else if (n == "is") {
            inIs = false;
        } else if (n == "rPh") {
            --phonetic;
        } else if (n == "t") {
            inT = false;
        }
    };
    // Text is kept only inside a value or inside a t of an inline string.
    sh.text = [&](std::string_view t) {
        if (inV || inT) value.append(t);
    };
    // On failure the rows read so far are discarded, so a partial grid is never returned alongside
    // the problem.
    if (!zip.parse(partPath(target->second), sh, r.problem)) {
        g.rows.clear();
        return r;
    }
    r.ok = true;
    return r;
}

// Runs the same file and zip checks as readXlsxFile and returns the sheet names in workbook order.
// On failure it returns an empty list with `problem` set; on success `problem` is left untouched.
std::vector<std::string> xlsxSheetNames(const std::string& path, std::string& problem) {
    std::vector<std::string> names;
    if (workbookFileProblem(path, problem)) return names;
    ZipReader zip(path);
    if (!zip.ok()) {
        problem = path + " is not an XLSX workbook (no readable zip directory; the file may be cut short)";
        return names;
    }
    std::vector<SheetEntry> sheets;
    if (!readSheetList(zip, sheets, problem)) return names;
    for (SheetEntry& s : sheets) names.push_back(std::move(s.name));
    return names;
}

}  // namespace kalvex
