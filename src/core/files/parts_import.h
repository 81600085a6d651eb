#pragma once
// A parts list turned into rows of the job tables: the cells of each data
// row converted by the field of their column, every bad cell and unknown
// material named by its line, and the rows appended in the file's order.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/files/parts_columns.h"
#include "core/files/parts_grid.h"
#include "core/job/catalogue.h"
#include "core/job/cell_problem.h"
#include "core/job/rows.h"
#include "core/job/tables.h"

namespace kalvex {

enum class LengthUnit { Millimetre, Centimetre, Metre, Inch };
// "mm", "cm", "m", "in"; nothing for anything else.
std::optional<LengthUnit> lengthUnitFromKey(const std::string& key);
const char* lengthUnitKey(LengthUnit unit);
double millimetresPerUnit(LengthUnit unit);

struct PartsImportSettings {
    LengthUnit units = LengthUnit::Millimetre;  // of the file's sizes; the tables hold millimetres
    int decimals = 0;                           // sizes rounded to this many places
    // '.' or ','; 0: per column, a column with a comma between digits in any
    // of its cells takes the comma (a point is accepted there too).
    char decimalSign = 0;
    bool skipBadRows = false;  // add the good rows and leave out those with bad cells
};

// One cell that cannot be taken.
struct PartsCellProblem {
    int line = 0;
    std::size_t column = 0;
    PartsField field = PartsField::None;
    std::string value;
    std::string reason;  // "is not a number", in the table's language
    std::string text;    // "line 3, column C (width): 'abc' is not a number"
};

struct UnknownMaterialLines {
    std::string name;  // as the first line with it spells it
    std::vector<int> lines;
};

struct PartsConversion {
    std::vector<SheetRow> sheets;    // not yet numbered
    std::vector<DetailRow> details;  // not yet numbered, posted in order
    std::vector<int> sheetLines, detailLines;
    std::vector<PartsCellProblem> problems;
    std::vector<UnknownMaterialLines> unknownMaterials;
    std::vector<int> skippedLines;  // rows left out for their bad cells (skipBadRows)
    JobEditState editState;         // after the last detail is posted
    // Nothing may be added: an unknown material, or a bad cell without skipBadRows.
    bool refused = false;
    // Every reason for the refusal, one per line.
    std::string refusalText(const MessageTable& table = messages()) const;
};

// The decimal sign of each column (see PartsImportSettings::decimalSign).
std::vector<char> columnDecimalSigns(const PartsGrid& grid, const PartsColumns& columns, char given);

// Converts the data rows. Empty material cells take the pickers' entries,
// empty quantities 1, empty rotations the default rotation of `editState`.
// Materials match the catalogue's names (letter case and surrounding
// blanks ignored) or numbers; edge cells the names of `tapes`.
PartsConversion convertPartsList(const PartsGrid& grid, const PartsColumns& columns,
                                 const PartsImportSettings& settings, const Catalogue& catalogue,
                                 const std::vector<std::string>& tapes, const Options& options,
                                 const PickerSelection& pickers, const JobEditState& editState,
                                 const MessageTable& table = messages());

// Appends the converted rows at the end of both tables (numbered by their
// positions) and takes over the edit state; nothing for a refused list.
// Returns the number of rows added.
std::size_t appendPartsList(JobTables& tables, const PartsConversion& conversion, JobEditState& editState);

// Message rows of the reasons.
inline constexpr int kMsgUnknownMaterials = 529;
inline constexpr int kMsgPartsRefused = 528;
inline constexpr int kMsgKindSheet = 524;
inline constexpr int kMsgKindDetail = 525;
inline constexpr int kMsgRowsAdded = 526;     // "Rows added: "
inline constexpr int kMsgRowsSkipped = 527;   // "skipped: "
inline constexpr int kMsgTablesSaved = 548;   // "Tables saved: "

}  // namespace kalvex
