/*
 * Turns a PartsGrid, whose columns PartsColumns has given meanings, into new sheet and detail
 * rows, collecting per-cell problems and unknown materials. convertPartsList reads each data row
 * in turn: kind, sizes scaled to millimetres and rounded, trims, quantity, material, rotation,
 * edges and note. A row with any problem is skipped and its line recorded. The whole list is
 * refused when a material is unknown, or when problems exist and skipping bad rows is off.
 * appendPartsList then adds an accepted conversion to the job's tables.
 */
#include "core/files/parts_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>

#include "core/common/rounding.h"
#include "core/common/text.h"
#include "core/files/imports.h"
#include "core/job/commands.h"
#include "core/job/value_limits.h"

namespace kalvex {

// Keys are matched after trimming and lower-casing, so " CM " is centimetres; any other key gives
// nothing.
std::optional<LengthUnit> lengthUnitFromKey(const std::string& key) {
    const std::string k = lowerAscii(trimText(key));
    if (k == "mm") return LengthUnit::Millimetre;
    if (k == "cm") return LengthUnit::Centimetre;
    if (k == "m") return LengthUnit::Metre;
    if (k == "in") return LengthUnit::Inch;
    return std::nullopt;
}

// Millimetres is the fallback here, as in millimetresPerUnit.
const char* lengthUnitKey(LengthUnit unit) {
    switch (unit) {
        case LengthUnit::Centimetre: return "cm";
        case LengthUnit::Metre: return "m";
        case LengthUnit::Inch: return "in";
        case LengthUnit::Millimetre: break;
    }
    return "mm";
}

// The factor from one unit to millimetres; e.g. 2 in is 2 × 25.4 = 50.8 mm.
double millimetresPerUnit(LengthUnit unit) {
    switch (unit) {
        case LengthUnit::Centimetre: return 10;
        case LengthUnit::Metre: return 1000;
        case LengthUnit::Inch: return 25.4;
        case LengthUnit::Millimetre: break;
    }
    return 1;
}

std::string PartsConversion::refusalText(const MessageTable& table) const {
    std::string s;
    if (!unknownMaterials.empty()) {
        s += table.text(kMsgUnknownMaterials);
        for (std::size_t i = 0; i < unknownMaterials.size(); ++i) {
            const UnknownMaterialLines& u = unknownMaterials[i];
            s += (i ? "; \"" : "\"") + u.name + "\" (" + table.text(kMsgPartsLine);
            for (std::size_t j = 0; j < u.lines.size(); ++j) s += (j ? ", " : " ") + std::to_string(u.lines[j]);
            s += ")";
        }
    }
    for (const PartsCellProblem& p : problems) s += (s.empty() ? "" : "\n") + p.text;
    return s;
}

namespace {

// True for a comma with a digit on both sides, as in 12,5; a comma at either end or beside a space
// does not count.
bool commaBetweenDigits(const std::string& t) {
    for (std::size_t i = 1; i + 1 < t.size(); ++i)
        if (t[i] == ',' && std::isdigit(static_cast<unsigned char>(t[i - 1])) &&
            std::isdigit(static_cast<unsigned char>(t[i + 1])))
            return true;
    return false;
}

std::optional<double> cellNumber(const PartsCell& cell, char decimalSign) {
    std::string t = trimSpaces(cell.text);
    // XLSX number cells are in point notation whatever the locale, so only text cells have their
    // commas turned into points.
    if (!cell.number && decimalSign == ',') std::replace(t.begin(), t.end(), ',', '.');
    return parseDecimal(t);
}

// yes = 1, no = 0, in the three languages; nothing for another word.
std::optional<int> yesNo(const std::string& text) {
    const std::string w = lowerCaseText(trimText(text));
    for (const char* y : {"yes", "y", "true", "да", "д", "tak", "t", "+"})
        if (w == y) return 1;
    for (const char* n : {"no", "n", "false", "нет", "н", "nie", "-"})
        if (w == n) return 0;
    return std::nullopt;
}

// Matching ignores letter case and surrounding spaces; the first match wins, and -1 means none.
int findTape(const std::vector<std::string>& tapes, const std::string& name) {
    const std::string want = lowerCaseText(trimText(name));
    for (std::size_t i = 0; i < tapes.size(); ++i)
        if (lowerCaseText(trimText(tapes[i])) == want) return int(i);
    return -1;
}

// A name match comes first. A whole number is looked up through FindMaterialByNum only when no
// name matches, so a material named 12 wins over material number 12.
int findMaterial(const Catalogue& catalogue, const std::string& text) {
    const std::string want = lowerCaseText(trimText(text));
    for (std::size_t i = 0; i < catalogue.size(); ++i)
        if (lowerCaseText(trimText(catalogue[i].Mat)) == want) return int(i);
    if (const auto n = parseWholeNumber(trimText(text))) return FindMaterialByNum(catalogue, *n);
    return -1;
}

enum class RowKind { Detail, Sheet, Bad };

// An empty kind is a detail. The table's own kind texts in all three languages are tried before
// the fixed words, and anything else is Bad.
RowKind kindOf(const std::string& text, const MessageTable& table) {
    const std::string k = lowerCaseText(trimText(text));
    if (k.empty()) return RowKind::Detail;
    for (int lang : {LangRussian, LangEnglish, LangPolish}) {
        if (k == lowerCaseText(table.text(kMsgKindSheet, lang))) return RowKind::Sheet;
        if (k == lowerCaseText(table.text(kMsgKindDetail, lang))) return RowKind::Detail;
    }
    for (const char* s : {"sheet", "board", "лист", "плита", "arkusz", "płyta"})
        if (k == s) return RowKind::Sheet;
    for (const char* d : {"detail", "part", "деталь", "element", "formatka", "część"})
        if (k == d) return RowKind::Detail;
    return RowKind::Bad;
}

// Appends each run of non-blank characters followed by one space, so runs of spaces, tabs or line
// breaks collapse: "Door  left\n" adds "Door left ".
void appendWords(std::string& note, const std::string& text) {
    std::string word;
    auto flush = [&] {
        if (!word.empty()) note += word + " ";
        word.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') flush();
        else word += c;
    }
    flush();
}

}  // namespace

// A given sign applies to every column. Otherwise each column starts with '.' and turns to ','
// when any text cell in a data row has a comma between digits; the header row and rows before
// firstDataLine are not looked at.
std::vector<char> columnDecimalSigns(const PartsGrid& grid, const PartsColumns& columns, char given) {
    std::vector<char> signs(columns.fields.size(), given ? given : '.');
    if (given) return signs;
    for (const PartsRow& r : grid.rows) {
        if (r.line < columns.firstDataLine || r.line == columns.headerLine) continue;
        for (std::size_t c = 0; c < r.cells.size() && c < signs.size(); ++c)
            if (!r.cells[c].number && commaBetweenDigits(r.cells[c].text)) signs[c] = ',';
    }
    return signs;
}

PartsConversion convertPartsList(const PartsGrid& grid, const PartsColumns& columns,
                                 const PartsImportSettings& settings, const Catalogue& catalogue,
                                 const std::vector<std::string>& tapes, const Options& options,
                                 const PickerSelection& pickers, const JobEditState& editState,
                                 const MessageTable& table) {
    PartsConversion out;
    out.editState = editState;
    const std::vector<char> signs = columnDecimalSigns(grid, columns, settings.decimalSign);
    const double scale = millimetresPerUnit(settings.units);
    // Unknown names are grouped without regard to case; each entry keeps the first spelling and
    // every line it appears on, in order of first appearance.
    std::map<std::string, std::size_t> unknownIndex;  // lower-case name -> entry

    for (const PartsRow& r : grid.rows) {
        if (r.line < columns.firstDataLine || r.line == columns.headerLine) continue;
        std::vector<PartsCellProblem> bad;
        // Problems gather in a per-row list first, so they reach the result together, and only for
        // a row that is skipped.
        auto problem = [&](std::size_t col, PartsField f, const std::string& value, int reasonRow) {
            PartsCellProblem p;
            p.line = r.line;
            p.column = col;
            p.field = f;
            p.value = value;
            p.reason = table.text(reasonRow);
            p.text = cellProblemText(r.line, long(col), lowerCaseText(partsFieldTitle(f, table)), value, p.reason,
                                     table);
            bad.push_back(std::move(p));
        };
        // The first column mapped to `f` is used. `col` is set whenever the field is mapped, even
        // when this row is too short to hold that cell (the result is then null); an unmapped
        // field leaves `col` as it was.
        auto cellOf = [&](PartsField f, std::size_t& col) -> const PartsCell* {
            for (std::size_t c = 0; c < columns.fields.size(); ++c)
                if (columns.fields[c] == f) {
                    col = c;
                    return c < r.cells.size() ? &r.cells[c] : nullptr;
                }
            return nullptr;
        };
        // A static empty cell lets textOf return a reference that outlives the call.
        static const PartsCell kEmpty{};
        auto textOf = [&](PartsField f) -> const std::string& {
            std::size_t col = 0;
            const PartsCell* cell = cellOf(f, col);
            return cell ? cell->text : kEmpty.text;
        };

        std::size_t kindCol = 0;
        // Without a kind column every row is a detail. A Bad kind adds a problem, and such a row
        // reads no trims, rotation or edges.
        RowKind kind = RowKind::Detail;
        if (const PartsCell* k = cellOf(PartsField::Kind, kindCol)) {
            kind = kindOf(k->text, table);
            if (kind == RowKind::Bad) problem(kindCol, PartsField::Kind, k->text, kMsgNoKind);
        }

        // Sizes.
        double size[2] = {0, 0};
        // Length, then width: each must be present, numeric, in range also at float precision, and
        // above zero. E.g. 12,5 with a comma sign in centimetres gives 12.5 × 10 = 125 mm, rounded
        // to settings.decimals.
        for (int i = 0; i < 2; ++i) {
            const PartsField f = i == 0 ? PartsField::Length : PartsField::Width;
            std::size_t col = 0;
            const PartsCell* cell = cellOf(f, col);
            const std::string text = cell ? trimSpaces(cell->text) : std::string();
            if (text.empty()) {
                problem(col, f, text, kMsgEmptyCell);
                continue;
            }
            const auto v = cellNumber(*cell, signs[col]);
            if (!v) {
                problem(col, f, text, kMsgNotANumber);
                continue;
            }
            const double mm = roundTo(*v * scale, settings.decimals);
            if (!lengthInRange(mm) || !lengthInRange(double(static_cast<float>(mm)))) {
                problem(col, f, text, kMsgOutOfRange);
                continue;
            }
            // Written as !(mm > 0), so NaN fails too.
            if (!(mm > 0)) {
                problem(col, f, text, kMsgNotPositive);
                continue;
            }
            size[i] = mm;
        }

        // Trims of a sheet: empty is 0.
        double trims[4] = {0, 0, 0, 0};
        // Only sheets read trims; an empty trim is 0, and a negative one is out of range.
        if (kind == RowKind::Sheet) {
            const PartsField sides[4] = {PartsField::TrimLeft, PartsField::TrimTop, PartsField::TrimRight,
                                         PartsField::TrimBottom};
            for (int i = 0; i < 4; ++i) {
                std::size_t col = 0;
                const PartsCell* cell = cellOf(sides[i], col);
                const std::string text = cell ? trimSpaces(cell->text) : std::string();
                if (text.empty()) continue;
                const auto v = cellNumber(*cell, signs[col]);
                if (!v) {
                    problem(col, sides[i], text, kMsgNotANumber);
                    continue;
                }
                const double mm = roundTo(*v * scale, settings.decimals);
                if (!(mm >= 0) || !lengthInRange(mm) || !lengthInRange(double(static_cast<float>(mm)))) {
                    problem(col, sides[i], text, kMsgOutOfRange);
                    continue;
                }
                trims[i] = mm;
            }
        }

        std::int32_t quantity = 1;
        {
            std::size_t col = 0;
            const PartsCell* cell = cellOf(PartsField::Quantity, col);
            const std::string text = cell ? trimSpaces(cell->text) : std::string();
            if (!text.empty()) {
                const auto v = cellNumber(*cell, signs[col]);
                // Quantity must be whole, at least 1 and fit in int32, so 2.5 or 0 are refused; an
                // empty cell keeps 1.
                if (!v || *v < 1 || *v != std::floor(*v) || *v > std::numeric_limits<std::int32_t>::max())
                    problem(col, PartsField::Quantity, text, kMsgNotWholeAtLeastOne);
                else
                    quantity = std::int32_t(*v);
            }
        }

        // Material: an empty cell takes the picker's entry.
        int material = kind == RowKind::Sheet ? pickers.sheetPicker : pickers.detailPicker;
        // The material starts as the picker's entry for the row's kind and changes only for a
        // non-empty material cell.
        bool unknownMaterial = false;
        {
            std::size_t col = 0;
            const PartsCell* cell = cellOf(PartsField::Material, col);
            if (cell && !trimText(cell->text).empty()) {
                material = findMaterial(catalogue, cell->text);
                // An unknown material is not a cell problem: it goes to unknownMaterials, which
                // drops the row below and refuses the list.
                if (material < 0) {
                    unknownMaterial = true;
                    const std::string key = lowerCaseText(trimText(cell->text));
                    auto it = unknownIndex.find(key);
                    if (it == unknownIndex.end()) {
                        it = unknownIndex.emplace(key, out.unknownMaterials.size()).first;
                        out.unknownMaterials.push_back({trimText(cell->text), {}});
                    }
                    out.unknownMaterials[it->second].lines.push_back(r.line);
                }
            }
        }

        std::optional<std::int32_t> rotation;
        std::string edges[4];
        if (kind == RowKind::Detail) {
            // Grain is read after Rotation and overrides it. Rotation takes 0 to 2 or a yes/no
            // word. Grain is inverted, so grain yes or 1 gives rotation 0, and grain no or 0 gives
            // 1.
            for (PartsField f : {PartsField::Rotation, PartsField::Grain}) {
                std::size_t col = 0;
                const PartsCell* cell = cellOf(f, col);
                const std::string text = cell ? trimText(cell->text) : std::string();
                if (text.empty()) continue;
                const auto word = yesNo(text);
                const auto n = parseWholeNumber(text);
                if (f == PartsField::Rotation && n && *n >= 0 && *n <= 2) rotation = *n;
                else if (f == PartsField::Rotation && word) rotation = *word;
                else if (f == PartsField::Grain && word) rotation = 1 - *word;
                else if (f == PartsField::Grain && n && (*n == 0 || *n == 1)) rotation = 1 - *n;
                else problem(col, f, text, kMsgNoRotationRule);
            }
            const PartsField sides[4] = {PartsField::EdgeLeft, PartsField::EdgeTop, PartsField::EdgeRight,
                                         PartsField::EdgeBottom};
            // Empty or "-" leaves the side unchanged and an unknown tape adds a problem; a found
            // tape is stored in the tape list's own spelling.
            auto takeTape = [&](int side, std::size_t col, PartsField f, const std::string& text) {
                const std::string t = trimText(text);
                if (t.empty() || t == "-") return;
                const int at = findTape(tapes, t);
                if (at < 0) problem(col, f, t, kMsgNoSuchTape);
                else edges[side] = tapes[std::size_t(at)];
            };
            std::size_t col = 0;
            if (const PartsCell* cell = cellOf(PartsField::Edges, col)) {
                const std::string t = trimText(cell->text);
                // A whole text that names a tape, or that has no '|', applies to all four sides;
                // e.g. PVC 2 sets every side.
                if (!t.empty() && (findTape(tapes, t) >= 0 || t.find('|') == std::string::npos)) {
                    takeTape(0, col, PartsField::Edges, t);
                    edges[1] = edges[2] = edges[3] = edges[0];
                } else {
                    // Otherwise the text splits on '|' into left, top, right and bottom. E.g.
                    // "A||B" sets left to A and right to B and leaves top alone; text after a
                    // fourth bar is not read.
                    std::size_t start = 0;
                    for (int s = 0; s < 4 && start <= t.size(); ++s) {
                        const auto bar = t.find('|', start);
                        takeTape(s, col, PartsField::Edges, t.substr(start, bar == std::string::npos ? bar : bar - start));
                        if (bar == std::string::npos) break;
                        start = bar + 1;
                    }
                }
            }
            // The per-side columns come after the Edges column, so a non-empty side cell overrides
            // it, while an empty one keeps the Edges value.
            for (int s = 0; s < 4; ++s)
                if (const PartsCell* cell = cellOf(sides[s], col)) takeTape(s, col, sides[s], cell->text);
        }

        // A row with any problem is left out, and its line is recorded as skipped.
        if (!bad.empty()) {
            out.problems.insert(out.problems.end(), bad.begin(), bad.end());
            out.skippedLines.push_back(r.line);
            continue;
        }
        // A row whose only fault is an unknown material is left out without being recorded as
        // skipped; the list is refused below anyway.
        if (unknownMaterial) continue;

        std::string note;
        // Words of every Name column come first, then the Note cell as it stands, cut to
        // kNoteSize; e.g. name "Door  left" and note "oak" give "Door left oak".
        for (std::size_t c = 0; c < columns.fields.size() && c < r.cells.size(); ++c)
            if (columns.fields[c] == PartsField::Name) appendWords(note, r.cells[c].text);
        const std::string& noteCell = textOf(PartsField::Note);
        if (!noteCell.empty()) {
            if (!note.empty() && note.back() != ' ') note += ' ';
            note += noteCell;
        }
        note = firstCharacters(note, kNoteSize);

        if (kind == RowKind::Sheet) {
            SheetRow row = NewSheetRow(0, catalogue, material, options);
            row.X = size[0];
            row.Y = size[1];
            row.Q = quantity;
            row.Note = note;
            row.TL = trims[0];
            row.TT = trims[1];
            row.TR = trims[2];
            row.TB = trims[3];
            row.PT = TrimBits(row.TL, row.TT, row.TR, row.TB);
            // The kerf comes from the sheet's material name set by NewSheetRow; PT is derived from
            // the four trims, so it is set after them.
            row.KW = SheetKerfWidth(options, catalogue, row.Name);
            out.sheets.push_back(std::move(row));
            out.sheetLines.push_back(r.line);
        } else {
            DetailRow row = NewDetailRow(0, catalogue, material, options, out.editState);
            row.X = size[0];
            row.Y = size[1];
            row.Q = quantity;
            // Rotation changes only when a cell gave one; otherwise NewDetailRow's value stays.
            if (rotation) row.Rotation = *rotation;
            row.Note = note;
            if (const std::string& order = textOf(PartsField::Order); !trimText(order).empty())
                row.Zakaz = firstCharacters(trimText(order), kNameSize);
            std::string* names[4] = {&row.NameEL, &row.NameET, &row.NameER, &row.NameEB};
            bool* flags[4] = {&row.EL, &row.ET, &row.ER, &row.EB};
            // A side without tape is stored as "-" with its flag off, the form partsExportSheet
            // turns back into an empty cell.
            for (int s = 0; s < 4; ++s) {
                *names[s] = edges[s].empty() ? "-" : edges[s];
                *flags[s] = !edges[s].empty();
            }
            // PostDetail runs after every field is set and gets the conversion's own copy of the
            // edit state, which appendPartsList hands back to the caller.
            PostDetail(row, options, out.editState);
            out.details.push_back(std::move(row));
            out.detailLines.push_back(r.line);
        }
    }
    // The list is taken only whole, unless the user chose to leave bad rows out.
    out.refused = !out.unknownMaterials.empty() || (!out.problems.empty() && !settings.skipBadRows);
    // A refused list takes no rows, so no line counts as skipped.
    if (out.refused) out.skippedLines.clear();
    return out;
}

// A refused conversion changes nothing. Sheets, then details, are appended in order, and NC
// becomes each row's 1-based position in its table right after it is added.
std::size_t appendPartsList(JobTables& tables, const PartsConversion& conversion, JobEditState& editState) {
    if (conversion.refused) return 0;
    tables.rxM.rows.reserve(tables.rxM.rows.size() + conversion.sheets.size());
    tables.rxD.rows.reserve(tables.rxD.rows.size() + conversion.details.size());
    for (const SheetRow& r : conversion.sheets) {
        SheetRow& added = tables.rxM.append(r);
        added.NC = std::int32_t(tables.rxM.rows.size());
    }
    for (const DetailRow& r : conversion.details) {
        DetailRow& added = tables.rxD.append(r);
        added.NC = std::int32_t(tables.rxD.rows.size());
    }
    // The caller's edit state takes the conversion's copy only when details were added, since only
    // detail rows were built with it.
    if (!conversion.details.empty()) editState = conversion.editState;
    return conversion.sheets.size() + conversion.details.size();
}

}  // namespace kalvex
