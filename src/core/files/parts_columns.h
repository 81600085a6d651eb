#pragma once
// What each column of a parts list holds: recognised from a header row in
// English, Russian or Polish, given by the user, or taken in the order of a
// ".tc3" detail line when there is no header.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/app/messages.h"
#include "core/files/parts_grid.h"

namespace kalvex {

enum class PartsField {
    None,        // not used
    Name,        // words of the detail's Note
    Length,      // X
    Width,       // Y
    Quantity,    // Q
    Material,    // catalogue name or number
    Rotation,    // 0/1/2, or yes = may be turned
    Grain,       // rotation read the other way round: yes = the grain matters (0)
    EdgeLeft,    // edge tape name per side
    EdgeTop,
    EdgeRight,
    EdgeBottom,
    Edges,       // one tape name for all four sides, or "left|top|right|bottom"
    Order,       // Zakaz
    Note,        // appended to Note after the name's words
    Kind,        // "sheet" makes a sheet row; empty or "detail" a detail row
    TrimLeft,    // a sheet's trims TL, TT, TR, TB; empty is 0
    TrimTop,
    TrimRight,
    TrimBottom,
};
inline constexpr int kPartsFieldCount = int(PartsField::TrimBottom) + 1;

// The field's name on the command line ("edge_left"), and back (nothing
// for an unknown name).
const char* partsFieldKey(PartsField f);
std::optional<PartsField> partsFieldFromKey(const std::string& key);
// Row `row` of the table, or its English text when the language has none
// (a terms file without the row).
const std::string& partsText(int row, const MessageTable& table = messages());
// The field's title in the table's language (also the export's header).
const std::string& partsFieldTitle(PartsField f, const MessageTable& table = messages());

// A header cell's field: names in the three languages, letter case,
// blanks, underscores and a trailing unit in brackets ignored ("Length
// (mm)"). PartsField::None for anything else.
PartsField recogniseHeader(const std::string& header);

struct PartsColumns {
    std::vector<PartsField> fields;  // one per column of the grid
    int headerLine = 0;              // line of the header row, 0 when there is none
    int firstDataLine = 1;           // rows before this line are not data
    // Header texts of the columns left unused, in column order.
    std::vector<std::string> ignored;
};

// Field to header text pairs given by the user ("length=Länge").
using ExplicitColumns = std::vector<std::pair<PartsField, std::string>>;

struct PartsColumnsResult {
    bool ok = false;
    PartsColumns columns;
    // An explicit header that is not in the header row, or no length or
    // width column at all.
    std::string problem;
};

// Rows looked at for the header.
inline constexpr std::size_t kHeaderSearchRows = 10;

// The header is the first of the first rows whose length and width columns
// are recognised (or, with `explicitColumns`, that holds every given
// header); rows above it are not data. Explicit entries win over recognised
// ones. Without a header the columns are length, width, material,
// quantity, rotation and three words of the name, from the first row on.
PartsColumnsResult recogniseColumns(const PartsGrid& grid, const ExplicitColumns& explicitColumns = {});

// The header row's texts by column (empty strings without a header).
std::vector<std::string> headerTexts(const PartsGrid& grid, const PartsColumns& columns);

// A key for remembering a mapping: the header texts in their normal form.
std::string headerSignature(const std::vector<std::string>& headers);

// The fields as a remembered text ("name,length,none,...") and back;
// nothing when the text does not give one known field per column.
std::string fieldKeysText(const std::vector<PartsField>& fields);
std::optional<std::vector<PartsField>> fieldsFromKeysText(const std::string& text, std::size_t columnCount);

// The user's choice of `field` for `column`: a field other than the name
// (whose words may come from several columns) leaves the column that had it.
// Returns the other columns that lost their field.
std::vector<std::size_t> chooseField(PartsColumns& columns, std::size_t column, PartsField field);

// Data starts at `line`: rows before it are not read, and a header row at
// or after it is taken as data.
void setFirstDataLine(PartsColumns& columns, int line);

}  // namespace kalvex
