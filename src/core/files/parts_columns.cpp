/*
 * Decides which field each column of a parts list holds. A fixed table pairs each field with its
 * command-line key, its title row in the message table and its accepted header names, already in
 * normal form. normalHeader folds a cell text to that form; recogniseHeader and recogniseRow match
 * it against the table. recogniseColumns then picks the header among the first kHeaderSearchRows
 * rows, or falls back to the ".tc3" order. The other functions keep a mapping: they turn fields
 * into keys and back, build a header signature for remembering a mapping, and apply the user's
 * changes to a column or to the first data line.
 */
#include "core/files/parts_columns.h"

#include <algorithm>
#include <initializer_list>

#include "core/common/text.h"
#include "core/job/cell_problem.h"

namespace kalvex {
namespace {

// One entry per field. The names are compared byte for byte with normalHeader's output, so each
// must be written already lower case and without separators.
struct FieldInfo {
    PartsField field;
    const char* key;
    int titleRow;
    // Header names in their normal form (see normalHeader).
    std::initializer_list<const char*> names;
};

// The titles (rows 509-523, 163-166) in all three languages are among the names, so
// an exported file is recognised whatever the language it was written in.
const FieldInfo kFields[] = {
    {PartsField::None, "none", 508, {}},
    {PartsField::Name, "name", 509,
     {"name", "part", "partname", "detail", "detailname", "description", "наименование", "название", "деталь",
      "имядетали", "nazwa", "nazwaczęści", "nazwaelementu", "część"}},
    {PartsField::Length, "length", 510, {"length", "x", "len", "длина", "długość", "dlugosc"}},
    {PartsField::Width, "width", 511, {"width", "y", "ширина", "szerokość", "szerokosc"}},
    {PartsField::Quantity, "quantity", 512,
     {"quantity", "qty", "count", "pcs", "колво", "количество", "шт", "ilość", "ilosc", "szt"}},
    {PartsField::Material, "material", 513, {"material", "материал", "materiał"}},
    {PartsField::Rotation, "rotation", 514,
     {"rotation", "rotate", "canrotate", "поворот", "вращение", "obrót", "obrot"}},
    {PartsField::Grain, "grain", 523, {"grain", "texture", "текстура", "волокна", "usłojenie", "słoje"}},
    {PartsField::EdgeLeft, "edge_left", 515,
     {"edgeleft", "leftedge", "кромкаслева", "леваякромка", "кромкалевая", "obrzeżelewe", "okleinalewa",
      "krawędźlewa"}},
    {PartsField::EdgeTop, "edge_top", 516,
     {"edgetop", "topedge", "кромкасверху", "верхняякромка", "кромкаверхняя", "obrzeżegórne", "okleinagórna",
      "krawędźgórna"}},
    {PartsField::EdgeRight, "edge_right", 517,
     {"edgeright", "rightedge", "кромкасправа", "праваякромка", "кромкаправая", "obrzeżeprawe", "okleinaprawa",
      "krawędźprawa"}},
    {PartsField::EdgeBottom, "edge_bottom", 518,
     {"edgebottom", "bottomedge", "кромкаснизу", "нижняякромка", "кромканижняя", "obrzeżedolne", "okleinadolna",
      "krawędźdolna"}},
    {PartsField::Edges, "edges", 519,
     {"edges", "edge", "edging", "кромки", "кромка", "obrzeża", "obrzeże", "okleina", "okleiny"}},
    {PartsField::Order, "order", 520,
     {"order", "orderno", "ordernumber", "заказ", "заказа", "номерзаказа", "zamówienie", "zamowienie",
      "nrzamówienia"}},
    {PartsField::Note, "note", 521, {"note", "notes", "comment", "примечание", "заметки", "комментарий", "uwagi", "uwaga"}},
    {PartsField::Kind, "kind", 522, {"kind", "type", "тип", "вид", "rodzaj", "typ"}},
    {PartsField::TrimLeft, "trim_left", 163,
     {"lefttrim", "trimleft", "слеваотлиста", "обрезслева", "okrawaniezlewej", "okrawanielewe"}},
    {PartsField::TrimTop, "trim_top", 164,
     {"toptrim", "trimtop", "сверхуотлиста", "обрезсверху", "okrawaniezgóry", "okrawaniegórne"}},
    {PartsField::TrimRight, "trim_right", 165,
     {"righttrim", "trimright", "справаотлиста", "обрезсправа", "okrawaniezprawej", "okrawanieprawe"}},
    {PartsField::TrimBottom, "trim_bottom", 166,
     {"bottomtrim", "trimbottom", "снизуотлиста", "обрезснизу", "okrawaniezdołu", "okrawaniedolne"}},
};

// A linear search of the table; a field not found falls back to the first entry ("none", row 508).
const FieldInfo& info(PartsField f) {
    for (const FieldInfo& i : kFields)
        if (i.field == f) return i;
    return kFields[0];
}

// Lower case without blanks, underscores, hyphens, dots, colons, number
// signs and a trailing bracketed unit: "Кол-во (шт.)" -> "колво".
std::string normalHeader(const std::string& text) {
    std::string s = trimText(text);
    // "Length (mm)" loses " (mm)" and becomes "length". The open > 0 test keeps a text that is
    // only a bracket, such as "(mm)", instead of emptying it.
    if (!s.empty() && (s.back() == ')' || s.back() == ']')) {
        const auto open = s.find_last_of(s.back() == ')' ? '(' : '[');
        if (open != std::string::npos && open > 0) s.erase(open);
    }
    s = lowerCaseText(s);
    std::string out;
    // Works byte by byte: multi-byte UTF-8 letters are copied unchanged, and only the listed ASCII
    // separators and the three-byte number sign are dropped.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '_' || c == '-' || c == '.' || c == ':' || c == '#') continue;
        if (s.compare(i, 3, "\xE2\x84\x96") == 0) {  // the sign "№"
            // Together with the loop's ++i this skips all three bytes of the sign.
            i += 2;
            continue;
        }
        out += c;
    }
    return out;
}

// Length is checked first, so when both are missing only the length column is named.
std::optional<std::string> missingSizeColumn(const std::vector<PartsField>& fields) {
    for (PartsField f : {PartsField::Length, PartsField::Width})
        if (std::find(fields.begin(), fields.end(), f) == fields.end())
            return std::string("the list has no ") + (f == PartsField::Length ? "length" : "width") + " column";
    return std::nullopt;
}

}  // namespace

const char* partsFieldKey(PartsField f) { return info(f).key; }

std::optional<PartsField> partsFieldFromKey(const std::string& key) {
    // Trimmed and ASCII-lowercased, so " Edge_Left " finds edge_left; an empty key matches
    // nothing.
    const std::string k = lowerAscii(trimText(key));
    for (const FieldInfo& i : kFields)
        if (k == i.key) return i.field;
    return std::nullopt;
}

const std::string& partsText(int row, const MessageTable& table) { return textOrEnglish(row, table); }

const std::string& partsFieldTitle(PartsField f, const MessageTable& table) { return partsText(info(f).titleRow, table); }

PartsField recogniseHeader(const std::string& header) {
    const std::string n = normalHeader(header);
    // A header made only of separators, or blank, is unused rather than compared.
    if (n.empty()) return PartsField::None;
    // The first field in table order whose names include the text wins.
    for (const FieldInfo& i : kFields)
        for (const char* name : i.names)
            if (n == name) return i.field;
    return PartsField::None;
}

std::vector<std::string> headerTexts(const PartsGrid& grid, const PartsColumns& columns) {
    // The result always has one entry per field, blank without a header row. Cells beyond the
    // field count are dropped, and only the first row with the header line is read.
    std::vector<std::string> out(columns.fields.size());
    if (columns.headerLine == 0) return out;
    for (const PartsRow& r : grid.rows) {
        if (r.line != columns.headerLine) continue;
        for (std::size_t c = 0; c < r.cells.size() && c < out.size(); ++c) out[c] = r.cells[c].text;
        break;
    }
    return out;
}

std::string headerSignature(const std::vector<std::string>& headers) {
    std::string s;
    // Each header is followed by "|", so blank headers still keep their place: {"A", ""} gives
    // "a||".
    for (const std::string& h : headers) s += normalHeader(h) + "|";
    return s;
}

std::string fieldKeysText(const std::vector<PartsField>& fields) {
    std::string s;
    for (std::size_t i = 0; i < fields.size(); ++i) s += (i ? "," : "") + std::string(partsFieldKey(fields[i]));
    return s;
}

std::optional<std::vector<PartsField>> fieldsFromKeysText(const std::string& text, std::size_t columnCount) {
    std::vector<PartsField> fields;
    std::size_t start = 0;
    // The `<=` lets a trailing comma or an empty text produce an empty key, which
    // partsFieldFromKey refuses, so the whole text is refused.
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        // Without a comma the length is npos, which takes the rest of the text.
        const auto f = partsFieldFromKey(text.substr(start, comma == std::string::npos ? comma : comma - start));
        if (!f) return std::nullopt;
        fields.push_back(*f);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // A remembered mapping for a list with a different column count is refused.
    if (fields.size() != columnCount) return std::nullopt;
    return fields;
}

std::vector<std::size_t> chooseField(PartsColumns& columns, std::size_t column, PartsField field) {
    std::vector<std::size_t> cleared;
    // An out-of-range column changes nothing and clears nothing.
    if (column >= columns.fields.size()) return cleared;
    columns.fields[column] = field;
    if (field == PartsField::None || field == PartsField::Name) return cleared;
    // With fields {Length, Width, None}, choosing Width for column 2 clears column 1 and returns
    // {1}.
    for (std::size_t c = 0; c < columns.fields.size(); ++c)
        if (c != column && columns.fields[c] == field) {
            columns.fields[c] = PartsField::None;
            cleared.push_back(c);
        }
    return cleared;
}

void setFirstDataLine(PartsColumns& columns, int line) {
    columns.firstDataLine = line;
    // Only a header at or after the new line is dropped; a header above it stays.
    if (columns.headerLine >= line) columns.headerLine = 0;
}

namespace {

// The fields a row's texts name; the first column of a field takes it, a
// second one is left unused.
std::vector<PartsField> recogniseRow(const PartsRow& row, std::size_t columns) {
    std::vector<PartsField> fields(columns, PartsField::None);
    for (std::size_t i = 0; i < row.cells.size() && i < columns; ++i) {
        const PartsField f = recogniseHeader(row.cells[i].text);
        // With cells "Length", "len", "Width", the second column stays None because Length is
        // already taken.
        if (f != PartsField::None && std::find(fields.begin(), fields.end(), f) == fields.end()) fields[i] = f;
    }
    return fields;
}

bool namesSizes(const std::vector<PartsField>& fields) { return !missingSizeColumn(fields); }

// Where the given header texts all stand in `row`; empty when one is missing.
std::optional<std::vector<std::size_t>> findHeaders(const PartsRow& row, const ExplicitColumns& given) {
    std::vector<std::size_t> at;
    // Positions come back in the order given. Each is the first matching cell, so two given
    // headers with the same text point to the same column.
    for (const auto& [field, header] : given) {
        const std::string want = normalHeader(header);
        std::size_t found = row.cells.size();
        for (std::size_t i = 0; i < row.cells.size(); ++i)
            if (normalHeader(row.cells[i].text) == want) {
                found = i;
                break;
            }
        if (found == row.cells.size()) return std::nullopt;
        at.push_back(found);
    }
    return at;
}

}  // namespace

PartsColumnsResult recogniseColumns(const PartsGrid& grid, const ExplicitColumns& explicitColumns) {
    PartsColumnsResult r;
    PartsColumns& c = r.columns;
    c.fields.assign(grid.columns, PartsField::None);
    // An empty grid counts as recognised without the size check: every column is None and nothing
    // will be read.
    if (grid.rows.empty()) {
        r.ok = true;
        return r;
    }
    // A title or an address may stand above the header: the first rows are
    // looked at, and the first that names the sizes (or holds every given
    // header) is the header.
    const std::size_t looked = std::min<std::size_t>(grid.rows.size(), kHeaderSearchRows);
    const PartsRow* header = nullptr;
    std::vector<std::size_t> givenAt;
    // With explicit columns, a row qualifies only by holding every given header; recognising the
    // sizes does not count.
    for (std::size_t k = 0; k < looked && !header; ++k) {
        const PartsRow& row = grid.rows[k];
        if (!explicitColumns.empty()) {
            if (auto at = findHeaders(row, explicitColumns)) {
                header = &row;
                givenAt = *at;
            }
        } else if (namesSizes(recogniseRow(row, grid.columns))) {
            header = &row;
        }
    }
    const PartsRow& first = grid.rows.front();
    // Only the first row is searched for the message. A header missing there is named, since all
    // of them being present would have made that row the header; `ok` stays false.
    if (!header && !explicitColumns.empty()) {
        for (const auto& [field, text] : explicitColumns)
            if (!findHeaders(first, {{field, text}})) {
                r.problem = "no column '" + text + "' in the header row for " + partsFieldKey(field);
                break;
            }
        return r;
    }
    if (!header) {
        // The order of a ".tc3" detail line.
        const PartsField order[] = {PartsField::Length,   PartsField::Width,    PartsField::Material,
                                    PartsField::Quantity, PartsField::Rotation, PartsField::Name,
                                    PartsField::Name,     PartsField::Name};
        // Columns past the eighth stay None. A list with fewer than two columns fails the size
        // check below.
        for (std::size_t i = 0; i < c.fields.size() && i < std::size(order); ++i) c.fields[i] = order[i];
        c.headerLine = 0;
        c.firstDataLine = first.line;
        if (auto missing = missingSizeColumn(c.fields)) {
            r.problem = *missing + " (no row names a length and a width column)";
            return r;
        }
        r.ok = true;
        return r;
    }

    c.fields = recogniseRow(*header, grid.columns);
    // A given field is first removed from any column that recognition gave it to, so it ends up in
    // exactly one column.
    for (std::size_t k = 0; k < explicitColumns.size(); ++k) {
        const PartsField field = explicitColumns[k].first;
        for (PartsField& f : c.fields)
            if (f == field) f = PartsField::None;
        c.fields[givenAt[k]] = field;
    }
    c.headerLine = header->line;
    // Data starts on the line after the header line; every row above the header is skipped.
    c.firstDataLine = header->line + 1;
    // Explicit columns that leave out length or width still fail here, even though a header was
    // found.
    if (auto missing = missingSizeColumn(c.fields)) {
        r.problem = *missing;
        return r;
    }
    // Unused columns are listed by their original text, not their normal form, and blank header
    // cells are skipped.
    for (std::size_t i = 0; i < c.fields.size(); ++i)
        if (c.fields[i] == PartsField::None && i < header->cells.size() && !trimText(header->cells[i].text).empty())
            c.ignored.push_back(header->cells[i].text);
    r.ok = true;
    return r;
}

}  // namespace kalvex
