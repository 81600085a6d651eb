/*
 * Reads two kinds of import into the job tables. The first is a text specification of
 * blank-separated fields under "[Material]" and "[Detail]" headers. The second is the previous
 * generation's file of fixed-size records, where the keys "KalvexMaterial" and "KalvexDetail"
 * start the sections. Both paths append each row with AppendNewSheetRow or AppendNewDetailRow
 * before filling it, post detail rows with PostDetail, and stop at the first bad row with the
 * damaged-file status. Rows appended up to that point stay in the tables. Lengths are rounded to a
 * number of places and checked with lengthInRange.
 */
#include "core/files/imports.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "core/common/binary.h"
#include "core/common/cp1251.h"
#include "core/common/file_io.h"
#include "core/common/rounding.h"
#include "core/files/read_support.h"
#include "core/job/value_limits.h"

namespace kalvex {

// `from_chars` refuses a leading '+', so it is dropped here first.
std::optional<double> parseDecimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Only plain decimal notation: no hexadecimal, infinity or NaN spellings.
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, digits = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, digits = true;
    }
    // At least one digit is needed before the exponent. ".5" and "5." pass, while "." and "-" are
    // refused.
    if (!digits) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        bool expDigits = false;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, expDigits = true;
        // An exponent marker must be followed by digits, so "1e" and "1e+" are refused.
        if (!expDigits) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Text that passes the shape check can still overflow the double range; that gives an error or
    // a non-finite value, and nothing is returned.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<std::int32_t> parseWholeNumber(std::string_view text) {
    // The '+' is stripped because `from_chars` refuses it. "+-5" is refused explicitly, since
    // `from_chars` would otherwise read the "-5" left behind.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Empty text, trailing characters and values outside the 32-bit range all give nothing.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<double> roundThroughText(float value, int decimals) {
    if (!std::isfinite(value)) return std::nullopt;
    decimals = std::clamp(decimals, 0, 18);  // fixed notation carries at most 18 places
    // Halves go away from zero. Example: 2.5f with 0 places gives 3, and 1.25f with 1 place gives
    // 1.3.
    if (decimals <= 12) {
        // value * 10^d is exact in a double here, so the halves are the true halves.
        const double scale = std::pow(10.0, decimals);
        return std::round(double(value) * scale) / scale;
    }
    // For 13 to 18 places, the fixed-notation text of the value is parsed back as the rounded
    // result.
    char buf[512];
    const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, double(value));
    if (n <= 0 || std::size_t(n) >= sizeof buf) return std::nullopt;
    return parseDecimal(std::string_view(buf, std::size_t(n)));
}

namespace {

constexpr std::size_t kNoteChars = 50;

enum class Section { None, Sheets, Details };

// Blank runs reduced to one blank, then split at the blanks.
std::vector<std::string> lineFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string cur;
    for (char c : line) {
        if (c == ' ') {
            if (!cur.empty()) fields.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) fields.push_back(std::move(cur));
    return fields;
}

// Each run of blanks becomes one blank, but a single blank at either end is kept.
std::string reduceBlanks(const std::string& line) {
    std::string out;
    for (char c : line)
        if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
    return out;
}

void appendNoteWord(std::string& note, const std::string& cp1251Word) {
    // Each word is converted from code page 1251 to UTF-8 and followed by a blank. The whole note
    // is then cut to its first 50 characters, so a note usually ends in a blank.
    note = firstCharacters(note + cp1251ToUtf8(cp1251Word) + " ", kNoteChars);
}

// A length field: a decimal number that a file can carry once rounded.
std::optional<double> lengthField(const std::string& text, int decimals, const char* name, std::string& problem) {
    const auto v = parseDecimal(text);
    if (!v) {
        problem = std::string(name) + " '" + cp1251ToUtf8(text) + "' is not a number";
        return std::nullopt;
    }
    // The range check looks at both the rounded double and its value after conversion to float.
    const double r = roundTo(*v, decimals);
    if (!lengthInRange(r) || !lengthInRange(double(static_cast<float>(r)))) {
        problem = valueOutOfRangeText(name, "value", r);
        return std::nullopt;
    }
    return r;
}

// Stores the fields of a sheet line in order; false at the first that fails.
bool storeSheetFields(SheetRow& row, const std::vector<std::string>& f, const Catalogue& catalogue,
                      const Options& options, std::string& problem) {
    // Fields are read by position: 0 X, 1 Y, 2 material position, 3 quantity, 4 ignored, 5 to 8
    // trims TL TT TR TB, and 9 to 11 note words. Fields past 12 are ignored, and fields a line
    // lacks keep the new-row values.
    const int d = options.Decimals;
    double trims[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < f.size() && i < 12; ++i) {
        switch (i) {
            case 0:
            case 1: {
                const auto v = lengthField(f[i], d, i == 0 ? "X" : "Y", problem);
                if (!v) return false;
                (i == 0 ? row.X : row.Y) = *v;
                break;
            }
            case 2: {
                const auto n = parseWholeNumber(f[i]);
                // The material position counts from 1 in the file, while Ind counts from 0.
                if (!n || *n < 1 || std::size_t(*n) > catalogue.size()) {
                    problem = "material position '" + cp1251ToUtf8(f[i]) + "' is not 1 to " +
                              std::to_string(catalogue.size());
                    return false;
                }
                const CatalogueMaterial& m = catalogue[std::size_t(*n - 1)];
                row.Ind = *n - 1;
                row.Num = m.Num;
                row.Name = m.Mat;
                // The kerf width is looked up by the material name just stored.
                row.KW = SheetKerfWidth(options, catalogue, row.Name);
                break;
            }
            case 3: {
                const auto q = parseWholeNumber(f[i]);
                if (!q) {
                    problem = "quantity '" + cp1251ToUtf8(f[i]) + "' is not a whole number";
                    return false;
                }
                row.Q = *q;
                break;
            }
            case 4:
                break;
            case 5:
            case 6:
            case 7:
            case 8: {
                static const char* const names[] = {"TL", "TT", "TR", "TB"};
                const auto v = lengthField(f[i], d, names[i - 5], problem);
                if (!v) return false;
                trims[i - 5] = *v;
                (i == 5 ? row.TL : i == 6 ? row.TT : i == 7 ? row.TR : row.TB) = trims[i - 5];
                // PT is set only once the fourth trim is read, one bit per positive trim. Example:
                // TL 5, TT 0, TR 3, TB 0 gives 1|4 = 5.
                if (i == 8)
                    row.PT = (trims[0] > 0 ? 1 : 0) | (trims[1] > 0 ? 2 : 0) | (trims[2] > 0 ? 4 : 0) |
                             (trims[3] > 0 ? 8 : 0);
                break;
            }
            default:
                appendNoteWord(row.Note, f[i]);
                break;
        }
    }
    return true;
}

bool storeDetailFields(DetailRow& row, const std::vector<std::string>& f, const Catalogue& catalogue,
                       const Options& options, std::string& problem) {
    // Fields are read by position: 0 X, 1 Y, 2 material position, 3 quantity, 4 rotation, and 5 to
    // 7 note words. Later fields are ignored. Quantity and rotation only need to be whole numbers
    // here.
    for (std::size_t i = 0; i < f.size() && i < 8; ++i) {
        switch (i) {
            case 0:
            case 1: {
                const auto v = lengthField(f[i], options.Decimals, i == 0 ? "X" : "Y", problem);
                if (!v) return false;
                (i == 0 ? row.X : row.Y) = *v;
                break;
            }
            case 2: {
                const auto n = parseWholeNumber(f[i]);
                if (!n || *n < 1 || std::size_t(*n) > catalogue.size()) {
                    problem = "material position '" + cp1251ToUtf8(f[i]) + "' is not 1 to " +
                              std::to_string(catalogue.size());
                    return false;
                }
                const CatalogueMaterial& m = catalogue[std::size_t(*n - 1)];
                row.Ind = *n - 1;
                row.Num = m.Num;
                row.Name = m.Mat;
                break;
            }
            case 3:
            case 4: {
                const auto v = parseWholeNumber(f[i]);
                if (!v) {
                    problem = std::string(i == 3 ? "quantity" : "rotation") + " '" + cp1251ToUtf8(f[i]) +
                              "' is not a whole number";
                    return false;
                }
                if (i == 3) row.Q = *v;
                else row.Rotation = *v;
                break;
            }
            default:
                appendNoteWord(row.Note, f[i]);
                break;
        }
    }
    return true;
}

ImportResult refuseNotRegular(const std::string& fileName, ImportResult& result, const MessageTable& table) {
    result.failed = true;
    result.status = notRegularFileMessage(fileName, table);
    return result;
}

}  // namespace

ImportResult ImportTextSpecification(const std::string& fileName, JobTables& tables, const Catalogue& catalogue,
                                     const Options& options, const PickerSelection& pickers,
                                     JobEditState& editState, const MessageTable& table) {
    ImportResult result;
    auto fail = [&] {
        result.failed = true;
        result.status = damagedFileMessage(fileName, table);
        return result;
    };
    // A path that is not a regular file gets its own message, before any size or read check.
    if (isNotRegular(pathKind(fileName))) return refuseNotRegular(fileName, result, table);
    const auto size = regularFileSize(fileName);
    if (!size) return fail();
    // The cap is applied from the file size, before any byte is read.
    if (*size > kMaxTextSpecBytes) {
        result.problem = "the file is larger than " + std::to_string(kMaxTextSpecBytes >> 20) + " MiB";
        return fail();
    }
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return fail();

    // Lines are counted first: a file of more rows than a job can save is
    // refused before its rows take the memory, and the tables grow once.
    std::uint64_t lines = 0;
    {
        std::string skipped;
        while (std::getline(in, skipped))
            if (skipped.find_first_not_of(" \r") != std::string::npos) ++lines;
        if (in.bad()) return fail();
        if (lines > kMaxJobRows) {
            result.problem = "the file holds " + std::to_string(lines) + " lines; a job holds at most " +
                             std::to_string(kMaxJobRows) + " rows";
            return fail();
        }
        // The first pass leaves eof set, and seekg would fail unless the flags are cleared first.
        in.clear();
        in.seekg(0);
    }
    // Header lines and sheet lines are counted too, so this reserve can be larger than needed but
    // is never too small for the detail rows.
    tables.rxD.rows.reserve(tables.rxD.size() + std::size_t(lines));

    Section section = Section::None;
    std::string line;
    std::uint64_t lineNumber = 0;
    auto failAt = [&](const std::string& why) {
        result.problem = "line " + std::to_string(lineNumber) + ": " + why;
        return fail();
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        // A trailing CR is dropped so that CR LF files read the same as LF files.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = reduceBlanks(line);
        if (line.empty()) continue;
        // Headers must match the whole reduced line. Lines before the first header are skipped.
        if (line == "[Material]") {
            section = Section::Sheets;
            continue;
        }
        if (line == "[Detail]") {
            section = Section::Details;
            continue;
        }
        const std::vector<std::string> fields = lineFields(line);
        if (section == Section::None || fields.empty()) continue;
        if (section == Section::Sheets) {
            // The row is appended and counted before its fields are checked, so a failing line
            // leaves a partly filled sheet row. Sheet rows are not posted.
            SheetRow& row = AppendNewSheetRow(tables.rxM, catalogue, pickers.sheetPicker, options);
            ++result.sheetsAdded;
            std::string problem;
            if (!storeSheetFields(row, fields, catalogue, options, problem)) return failAt(problem);
        } else {
            DetailRow& row = AppendNewDetailRow(tables.rxD, catalogue, pickers.detailPicker, options, editState);
            ++result.detailsAdded;
            // The row is stored even when a field fails: it stays in the grid.
            std::string problem;
            const bool stored = storeDetailFields(row, fields, catalogue, options, problem);
            // PostDetail runs before the failure check, so a partly filled detail row is still
            // posted.
            PostDetail(row, options, editState);
            if (!stored) return failAt(problem);
        }
    }
    if (in.bad()) return fail();
    // On success the status keeps its default value, and only the row counts report what was
    // added.
    return result;
}

namespace {

// Byte offsets within one record: the key, two float lengths, a 16-bit quantity, an 8-bit rotation
// and the note. In a "KalvexMaterial" record, the 16-bit value at the quantity offset is the
// number of places.
enum : std::size_t { kKey = 0, kLength = 52, kHeight = 56, kQuantity = 60, kRotation = 67, kNote = 104 };
constexpr std::size_t kKvx2TextCapacity = 51;

}  // namespace

ImportResult ImportPreviousGeneration(const std::string& fileName, JobTables& tables, const Catalogue& catalogue,
                                      const Options& options, const PickerSelection& pickers,
                                      JobEditState& editState, const MessageTable& table) {
    ImportResult result;
    auto fail = [&] {
        result.failed = true;
        result.status = damagedFileMessage(fileName, table);
        return result;
    };
    if (isNotRegular(pathKind(fileName))) return refuseNotRegular(fileName, result, table);
    const auto size = regularFileSize(fileName);
    // The record count is capped from the size before the file is opened.
    if (!size || *size / kKvx2RecordSize > kMaxKvx2Records) return fail();
    RecordReader reader(fileName, kKvx2RecordSize);
    if (!reader.isOpen()) return fail();

    Section section = Section::None;
    int decimals = 0;
    std::array<std::uint8_t, kKvx2RecordSize> buf{};
    // Only whole records are read. A trailing partial record is refused after the loop, once all
    // complete records have been appended.
    const std::uint64_t whole = *size / kKvx2RecordSize;
    for (std::uint64_t i = 0; i < whole; ++i) {
        if (!reader.next(buf.data())) return fail();
        const ConstBytes rec(buf);
        const std::string key = trimText(getShortString(rec, kKey, kKvx2TextCapacity));
        if (key == "KalvexMaterial") {
            section = Section::Sheets;
            // The places set by a material header apply to every later record, details included.
            // Until the first header they are 0.
            decimals = getU16(rec, kQuantity);
            continue;
        }
        if (key == "KalvexDetail") {
            section = Section::Details;
            continue;
        }
        if (section == Section::None) continue;
        const auto usable = [&](std::size_t offset) -> std::optional<double> {
            const auto v = roundThroughText(getF32(rec, offset), decimals);
            if (!v || !lengthInRange(*v)) return std::nullopt;
            return v;
        };
        const auto x = usable(kLength);
        const auto y = usable(kHeight);
        // The problem names X when X fails and Y otherwise, with the raw float value.
        if (!x || !y)
            result.problem = valueOutOfRangeText("record " + std::to_string(i + 1), !x ? "X" : "Y",
                                                 double(getF32(rec, !x ? kLength : kHeight)));
        const std::int32_t q = getU16(rec, kQuantity);
        const std::string note =
            firstCharacters(trimText(getShortString(rec, kNote, kKvx2TextCapacity)), kNoteChars);
        if (section == Section::Sheets) {
            SheetRow& row = AppendNewSheetRow(tables.rxM, catalogue, pickers.sheetPicker, options);
            ++result.sheetsAdded;
            // X is stored before Y is checked, so a sheet row whose Y fails keeps its X.
            if (!x) return fail();
            row.X = *x;
            if (!y) return fail();
            row.Y = *y;
            row.Q = q;
            row.Note = note;
        } else {
            DetailRow& row = AppendNewDetailRow(tables.rxD, catalogue, pickers.detailPicker, options, editState);
            ++result.detailsAdded;
            // A detail row is posted even when X or Y fails. It keeps X when X is usable, and the
            // other fields are filled only when both lengths are usable.
            const bool stored = x && y;
            if (x) row.X = *x;
            if (x && y) {
                row.Y = *y;
                row.Q = q;
                row.Note = note;
                row.Rotation = getU8(rec, kRotation);
                row.SetZ = false;
            }
            PostDetail(row, options, editState);
            if (!stored) return fail();
        }
    }
    // Trailing bytes fail the import only after every complete record has been appended.
    if (*size % kKvx2RecordSize != 0) return fail();
    // A file with only headers, or with no records at all, counts as damaged.
    if (result.sheetsAdded == 0 && result.detailsAdded == 0) return fail();  // nothing was in it
    result.status = projectAddedMessage(fileName, table);
    return result;
}

}  // namespace kalvex
