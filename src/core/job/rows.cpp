/*
 * Builds and edits the rows of the two job tables and converts what is typed into their cells. New
 * rows take their material from the picker entry and their defaults from Options and JobEditState.
 * Insertion shifts the marks so they stay on their rows, and PostDetail hands the stored rotation
 * and order number on to the next new detail through JobEditState. After a catalogue reload
 * RefreshMaterialNames rebinds rows by Num and reports materials that have just gone missing,
 * which GoneMaterialRows and GoneMaterialsText also collect and put into words. Typed text passes
 * the key filters, then the Convert functions, and numbers go back out through FormatTableNumber.
 */
#include "core/job/rows.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "core/app/messages.h"
#include "core/common/rounding.h"

namespace kalvex {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [sign] digits [. digits] [E [sign] digits], at least one mantissa digit.
bool looksLikeFloat(const std::string& s) {
    // digits counts mantissa digits on both sides of the point, so "1.", ".5" and "-2.25" pass
    // while "." and "+" fail; an exponent needs a digit of its own, so "1e" and "1e+" fail, and
    // any leftover character, such as a trailing space or a second point, fails the final test.
    std::size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && isDigit(s[i])) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && isDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == n;
}

bool inPicker(const Catalogue& catalogue, int picker) {
    // A negative picker or one past the list gives false; the callers then leave Num 0 and Name
    // empty.
    return picker >= 0 && static_cast<std::size_t>(picker) < catalogue.size();
}

template <class Row>
Row& insertAt(JobTable<Row>& table, std::size_t pos, Row row) {
    // Inserts before pos, so the row that was there and every row after it move down one place.
    // Marks at or after pos move with them: marks {1, 3} with an insertion at 2 become {1, 4}. The
    // new row becomes current, and the NC of the moved rows is left as it was.
    table.rows.insert(table.rows.begin() + static_cast<std::ptrdiff_t>(pos), std::move(row));
    std::set<std::size_t> moved;
    for (std::size_t m : table.marked) moved.insert(m >= pos ? m + 1 : m);
    table.marked = std::move(moved);
    table.current = static_cast<int>(pos);
    // The reference points into rows and holds only until the vector next grows.
    return table.rows[pos];
}

}  // namespace

std::int32_t InitialDefaultRotation(const DetailTable& rxD) {
    if (rxD.rows.empty()) return 0;
    // A negative stored Rotation falls back to 0; a value above 2 is passed on as it is.
    std::int32_t r = rxD.rows.back().Rotation;
    return r < 0 ? 0 : r;
}

int FindMaterialByName(const Catalogue& catalogue, const std::string& name) {
    for (std::size_t i = 0; i < catalogue.size(); ++i)
        if (catalogue[i].Mat == name) return static_cast<int>(i);
    return -1;
}

int FindMaterialByNum(const Catalogue& catalogue, std::int32_t num) {
    for (std::size_t i = 0; i < catalogue.size(); ++i)
        if (catalogue[i].Num == num) return static_cast<int>(i);
    return -1;
}

double SheetKerfWidth(const Options& options, const Catalogue& catalogue, const std::string& materialName) {
    // Rounding first means a SawWidth such as 0.0004 counts as unset and the catalogue KW is used,
    // while a SawWidth of 3.2 overrides any catalogue value; an unknown name gives 0.
    if (roundTo(options.SawWidth, 3) != 0) return options.SawWidth;
    int i = FindMaterialByName(catalogue, materialName);
    return i < 0 ? 0.0 : catalogue[static_cast<std::size_t>(i)].KW;
}

SheetRow NewSheetRow(std::int32_t nc, const Catalogue& catalogue, int picker, const Options& options) {
    SheetRow row;
    row.NC = nc;
    row.Q = 1;
    // Ind takes the picker as given, even -1 or out of range, while Num and Name come only from a
    // valid entry.
    row.Ind = picker;
    row.Num = inPicker(catalogue, picker) ? catalogue[static_cast<std::size_t>(picker)].Num : 0;
    row.TL = row.TT = row.TR = row.TB = 0;
    // Pr is "L" from the row's initialiser.
    row.PRT = 0;
    row.Name = inPicker(catalogue, picker) ? catalogue[static_cast<std::size_t>(picker)].Mat : std::string();
    // KW is looked up by the name just set, so a row without material gets SawWidth or 0.
    row.KW = SheetKerfWidth(options, catalogue, row.Name);
    return row;
}

DetailRow NewDetailRow(std::int32_t nc, const Catalogue& catalogue, int picker, const Options& options,
                       const JobEditState& state) {
    DetailRow row;
    row.NC = nc;
    row.Q = 1;
    row.Rotation = state.defaultRotation;
    row.Ind = picker;
    row.Num = inPicker(catalogue, picker) ? catalogue[static_cast<std::size_t>(picker)].Num : 0;
    // Zakaz is prefilled only while the order column is on; otherwise it stays empty.
    if (options.OrderColumn) row.Zakaz = state.lastOrderNumber;
    row.Name = inPicker(catalogue, picker) ? catalogue[static_cast<std::size_t>(picker)].Mat : std::string();
    row.SetZ = false;
    // PD is "D" from the row's initialiser.
    return row;
}

SheetRow& AppendNewSheetRow(SheetTable& rxM, const Catalogue& catalogue, int picker, const Options& options) {
    // NC is the position the row will take: in a table of 4 rows the new row gets NC 5.
    auto nc = static_cast<std::int32_t>(rxM.rows.size() + 1);
    return rxM.append(NewSheetRow(nc, catalogue, picker, options));
}

SheetRow& InsertNewSheetRow(SheetTable& rxM, const Catalogue& catalogue, int picker, const Options& options) {
    // Without a valid current row, which includes an empty table, inserting falls back to
    // appending.
    if (!rxM.validCurrent()) return AppendNewSheetRow(rxM, catalogue, picker, options);
    auto pos = static_cast<std::size_t>(rxM.current);
    // The new row takes the current row's record number: with current 2 it gets NC 3, and the row
    // pushed down keeps its own NC 3 as well.
    return insertAt(rxM, pos, NewSheetRow(static_cast<std::int32_t>(pos + 1), catalogue, picker, options));
}

DetailRow& AppendNewDetailRow(DetailTable& rxD, const Catalogue& catalogue, int picker, const Options& options,
                              const JobEditState& state) {
    auto nc = static_cast<std::int32_t>(rxD.rows.size() + 1);
    return rxD.append(NewDetailRow(nc, catalogue, picker, options, state));
}

DetailRow& InsertNewDetailRow(DetailTable& rxD, const Catalogue& catalogue, int picker, const Options& options,
                              const JobEditState& state) {
    if (!rxD.validCurrent()) return AppendNewDetailRow(rxD, catalogue, picker, options, state);
    auto pos = static_cast<std::size_t>(rxD.current);
    return insertAt(rxD, pos, NewDetailRow(static_cast<std::int32_t>(pos + 1), catalogue, picker, options, state));
}

void PostDetail(DetailRow& row, const Options& options, JobEditState& state) {
    // Only values above 2 are clamped, and the clamp runs before the copy, so the default handed
    // to the next detail is never above 2.
    if (row.Rotation > 2) row.Rotation = 2;
    state.defaultRotation = row.Rotation;
    if (options.OrderColumn) state.lastOrderNumber = firstCharacters(row.Zakaz, 50);
}

namespace {

constexpr int kMsgSheetRows = 373;
constexpr int kMsgDetailRows = 374;

// Finds the entry for name or appends an empty one, so entries keep the order in which each
// material is first met, and a name met twice shares one entry.
GoneMaterial& goneEntry(std::vector<GoneMaterial>& gone, const std::string& name) {
    for (GoneMaterial& g : gone)
        if (g.name == name) return g;
    gone.push_back({name, {}, {}});
    return gone.back();
}

std::string rowList(const std::vector<int>& rows) {
    std::string s;
    // Comma-separated numbers: {1, 2, 5} gives "1, 2, 5", and an empty list gives an empty string.
    for (int r : rows) s += (s.empty() ? "" : ", ") + std::to_string(r);
    return s;
}

}  // namespace

namespace {

template <class Row>
void collectGone(std::vector<GoneMaterial>& gone, const JobTable<Row>& table, const Catalogue& catalogue,
                 bool sheet) {
    // Positions are reported 1-based, so the third row is reported as 3.
    for (std::size_t i = 0; i < table.rows.size(); ++i)
        if (MaterialGone(table.rows[i], catalogue)) {
            GoneMaterial& g = goneEntry(gone, table.rows[i].Name);
            (sheet ? g.sheetRows : g.detailRows).push_back(static_cast<int>(i + 1));
        }
}

}  // namespace

std::vector<GoneMaterial> GoneMaterialRows(const JobTables& tables, const Catalogue& catalogue) {
    std::vector<GoneMaterial> gone;
    // Sheets are walked first, so a material missing from both tables is listed where it first
    // appears among the sheets.
    collectGone(gone, tables.rxM, catalogue, true);
    collectGone(gone, tables.rxD, catalogue, false);
    return gone;
}

std::vector<GoneMaterial> GoneMaterialRows(const SheetTable& rxM, const Catalogue& catalogue) {
    std::vector<GoneMaterial> gone;
    collectGone(gone, rxM, catalogue, true);
    return gone;
}

std::vector<GoneMaterial> GoneMaterialRows(const DetailTable& rxD, const Catalogue& catalogue) {
    std::vector<GoneMaterial> gone;
    collectGone(gone, rxD, catalogue, false);
    return gone;
}

std::string GoneMaterialsText(const std::vector<GoneMaterial>& gone) {
    std::string text;
    for (const GoneMaterial& g : gone) {
        if (!text.empty()) text += "; ";
        text += "\"" + g.name + "\"";
        std::string rows;
        // Example: name Oak with sheet rows {1, 2} and detail rows {3} gives the quoted name, then
        // in parentheses the sheet label with 1, 2, a comma and the detail label with 3; the next
        // material follows after "; ".
        if (!g.sheetRows.empty()) rows = Text(kMsgSheetRows) + " " + rowList(g.sheetRows);
        if (!g.detailRows.empty()) rows += (rows.empty() ? "" : ", ") + Text(kMsgDetailRows) + " " + rowList(g.detailRows);
        text += " (" + rows + ")";
    }
    return text;
}

PickerSelection RefreshMaterialNames(JobTables& tables, const Catalogue& catalogue) {
    PickerSelection sel;
    auto refresh = [&](auto& row, std::size_t pos, bool sheet) {
        // Num decides, not the name: when a material is renamed in the catalogue, its rows take
        // the new name and position.
        const int i = FindMaterialByNum(catalogue, row.Num);
        if (i >= 0) {
            row.Name = catalogue[static_cast<std::size_t>(i)].Mat;
            row.Ind = i;
        } else if (!row.Name.empty()) {
            // Marked once: a row already marked is not reported again.
            if (row.Ind >= 0) {
                GoneMaterial& g = goneEntry(sel.newlyGone, row.Name);
                (sheet ? g.sheetRows : g.detailRows).push_back(static_cast<int>(pos + 1));
            }
            // Setting Ind to -1 is what keeps a later reload from reporting the same row again.
            row.Ind = -1;
        } else if (!catalogue.empty()) {
            // Only a row with no material name is given the first catalogue entry.
            row.Name = catalogue.front().Mat;
            row.Num = catalogue.front().Num;
            row.Ind = 0;
        } else {
            // With an empty catalogue a nameless row stays unbound.
            row.Ind = -1;
        }
    };
    for (std::size_t i = 0; i < tables.rxM.rows.size(); ++i) refresh(tables.rxM.rows[i], i, true);
    for (std::size_t i = 0; i < tables.rxD.rows.size(); ++i) refresh(tables.rxD.rows[i], i, false);
    // Maps an Ind to a picker entry, or to -1 when it lies outside the list, as it does for a row
    // marked gone.
    auto entry = [&](int ind) { return inPicker(catalogue, ind) ? ind : -1; };
    sel.sheetPicker = tables.rxM.rows.empty() ? 0 : entry(tables.rxM.rows.front().Ind);
    sel.detailPicker = tables.rxD.rows.empty() ? 0 : entry(tables.rxD.rows.front().Ind);
    return sel;
}

bool SheetKeyAccepted(int field, char32_t ch) {
    // SF_X to SF_PRT covers X, Y, Q and PRT, so these cells never take a minus sign; every other
    // key, Backspace included, passes.
    if (field >= SF_X && field <= SF_PRT && ch == U'-') return false;
    return true;
}

bool DetailKeyAccepted(int field, char32_t ch, const std::string& pd) {
    // DF_Q to DF_Y covers Q, X and Y.
    if (field >= DF_Q && field <= DF_Y && ch == U'-') return false;
    // The rotation cell takes only the digits 0, 1 and 2; any other character, '\b' included, is
    // ignored.
    if (field == DF_Rotation && !(ch == U'0' || ch == U'1' || ch == U'2')) return false;
    // NameE takes no typed character at all.
    if (field == DF_NameE) return false;
    // An imported outline's size is fixed.
    if (pd == "A" && (field == DF_X || field == DF_Y)) return false;
    return true;
}

std::string InvalidFloatMessage(const std::string& text) {
    return "'" + text + "' is not a valid floating point value";
}

std::string InvalidIntegerMessage(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

FloatCell ConvertFloatText(const std::string& text) {
    FloatCell cell;
    // Surrounding spaces are dropped; empty or space-only text is accepted with no value, which
    // leaves the cell empty.
    std::string s = trimSpaces(text);
    if (s.empty()) {
        cell.ok = true;
        return cell;
    }
    // The pattern check runs first because from_chars alone would also take forms such as "inf" or
    // "nan".
    if (!looksLikeFloat(s)) {
        cell.message = InvalidFloatMessage(text);
        return cell;
    }
    const char* first = s.data();
    // from_chars takes no leading '+', so it is skipped; the pattern has already allowed only one
    // sign.
    if (*first == '+') ++first;
    double v = 0;
    auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), v);
    // A value too large for a double, such as 1e400, fails here through ec or isfinite.
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) {
        cell.message = InvalidFloatMessage(text);
        return cell;
    }
    cell.ok = true;
    cell.value = v;
    return cell;
}

FloatCell ConvertLengthCell(const std::string& text) {
    // Commas become points before parsing, so "12,5" reads as 12.5; the message quotes the text
    // after that replacement.
    std::string s = text;
    for (char& c : s)
        if (c == ',') c = '.';
    FloatCell cell = ConvertFloatText(s);
    if (!cell.ok) cell.message = InvalidFloatMessage(s);
    return cell;
}

IntegerCell ConvertIntegerText(const std::string& text) {
    IntegerCell cell;
    std::string s = trimSpaces(text);
    if (s.empty()) {
        cell.ok = true;
        return cell;
    }
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // After one '+' is skipped, text with nothing left ("+"), a lone "-", or a second '+' ("++5")
    // fails.
    if (*first == '+') ++first;
    if (first == last || (*first == '-' && first + 1 == last) || (*first == '+')) {
        cell.message = InvalidIntegerMessage(text);
        return cell;
    }
    // Parsing into 64 bits lets the range test catch values just outside int32, such as
    // 3000000000, before the narrowing cast.
    std::int64_t v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || v < INT32_MIN || v > INT32_MAX) {
        cell.message = InvalidIntegerMessage(text);
        return cell;
    }
    cell.ok = true;
    cell.value = static_cast<std::int32_t>(v);
    return cell;
}

std::string FormatTableNumber(double value) {
    // Both 0 and -0 are written as "0".
    if (value == 0) return "0";
    char buf[64];
    // General format with 15 significant digits drops trailing zeros (2.50 gives "2.5") and gives
    // very small or very large values an exponent.
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    if (ec != std::errc()) return "0";
    std::string s(buf, ptr);
    // Exponent written as "1E-5", as the tables show it.
    std::size_t e = s.find('e');
    // Example: "1e-05" splits into "1" and "-05"; the minus is noted, then the sign and leading
    // zeros are removed, giving "1E-5". Likewise "1.5e+20" gives "1.5E20".
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e);
        std::string exp = s.substr(e + 1);
        bool neg = !exp.empty() && exp[0] == '-';
        if (!exp.empty() && (exp[0] == '-' || exp[0] == '+')) exp.erase(0, 1);
        while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
        s = mant + "E" + (neg ? "-" : "") + exp;
    }
    return s;
}

}  // namespace kalvex
