#pragma once
// Row-level rules of the job tables: new-row values, posting a detail, the
// kerf width rule, the refresh of material names after a catalogue reload,
// and the conversion and key filtering of typed cell values.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app/options.h"
#include "core/common/text.h"
#include "core/job/catalogue.h"
#include "core/job/tables.h"

namespace kalvex {

// Editing state that outlives single rows.
struct JobEditState {
    // Rotation given to the next new detail.
    std::int32_t defaultRotation = 0;
    // Order number given to the next new detail while OrderColumn is on.
    std::string lastOrderNumber;
    // Sort direction switches: true when the next use sorts descending.
    // Sheets: Num, X, Y, Q. Details: Num, X, Y, Q, Rotation.
    bool sheetSortDescending[4] = {false, false, false, false};
    bool detailSortDescending[5] = {false, false, false, false, false};
    // The detail sort item "by rotation" shows a check mark once used.
    bool rotationSortChecked = false;
};

// Default rotation after the tables are restored at start-up: the last
// detail's Rotation, or 0 when that is negative or there is no detail.
std::int32_t InitialDefaultRotation(const DetailTable& rxD);

// Position of the material named `name` in the picker list, or -1.
int FindMaterialByName(const Catalogue& catalogue, const std::string& name);
// Position of the material with catalogue number `num`, or -1.
int FindMaterialByNum(const Catalogue& catalogue, std::int32_t num);

// Kerf width of a sheet whose material is called `materialName`: SawWidth
// when it rounds to non-zero at 3 decimals, else the catalogue KW of that
// name, else 0.
double SheetKerfWidth(const Options& options, const Catalogue& catalogue, const std::string& materialName);

// New-row values. `nc` is the record number at insertion; `picker` is the
// selected entry of the table's material picker (-1 or out of range: no
// material, Num 0, Name empty, Ind as given).
SheetRow NewSheetRow(std::int32_t nc, const Catalogue& catalogue, int picker, const Options& options);
DetailRow NewDetailRow(std::int32_t nc, const Catalogue& catalogue, int picker, const Options& options,
                       const JobEditState& state);

// Starting a row: appended at the end (NC = its position), or inserted
// before the current row (NC = the current record number; appended when the
// table is empty). The new row becomes current. Marks move with their rows.
SheetRow& AppendNewSheetRow(SheetTable& rxM, const Catalogue& catalogue, int picker, const Options& options);
SheetRow& InsertNewSheetRow(SheetTable& rxM, const Catalogue& catalogue, int picker, const Options& options);
DetailRow& AppendNewDetailRow(DetailTable& rxD, const Catalogue& catalogue, int picker, const Options& options,
                              const JobEditState& state);
DetailRow& InsertNewDetailRow(DetailTable& rxD, const Catalogue& catalogue, int picker, const Options& options,
                              const JobEditState& state);

// Storing a detail: a Rotation above 2 becomes 2; then the row's Rotation
// becomes the default rotation and, while OrderColumn is on, its Zakaz (first
// 50 characters) the last order number. Every command that stores detail
// rows runs this.
void PostDetail(DetailRow& row, const Options& options, JobEditState& state);

// A row whose material has left the catalogue keeps its name and number and
// is marked by Ind -1: it is never given another material without the user.
// Rows without a name (no material yet) are not marked.
template <class Row>
bool MaterialGone(const Row& row, const Catalogue& catalogue) {
    return row.Ind < 0 && !row.Name.empty() && FindMaterialByNum(catalogue, row.Num) < 0;
}

// One material missing from the catalogue and its rows (1-based positions).
struct GoneMaterial {
    std::string name;
    std::vector<int> sheetRows;
    std::vector<int> detailRows;
};
// The gone-material rows of both tables (or of one), grouped by material in
// row order.
std::vector<GoneMaterial> GoneMaterialRows(const JobTables& tables, const Catalogue& catalogue);
std::vector<GoneMaterial> GoneMaterialRows(const SheetTable& rxM, const Catalogue& catalogue);
std::vector<GoneMaterial> GoneMaterialRows(const DetailTable& rxD, const Catalogue& catalogue);
// The material in double quotes, then "sheet rows 1, 2; detail rows 3".
std::string GoneMaterialsText(const std::vector<GoneMaterial>& gone);

// After a catalogue reload every row is looked up by Num. A known number
// takes the catalogue's current name and position (Ind). An unknown number
// keeps the row's name and number and marks it (Ind -1); only a row without
// a name takes the first picker entry. Afterwards each picker selects the
// entry of its first row's Ind (-1 when that is not an entry), or 0 for an
// empty table.
struct PickerSelection {
    int sheetPicker = 0;
    int detailPicker = 0;
    // Rows marked by this reload (their material left the catalogue since
    // the last one, on this workstation or another): the user is told.
    std::vector<GoneMaterial> newlyGone;
};
PickerSelection RefreshMaterialNames(JobTables& tables, const Catalogue& catalogue);

// Field sizes in characters.
inline constexpr std::size_t kNameSize = 50;
inline constexpr std::size_t kNoteSize = 50;
inline constexpr std::size_t kPrSize = 20;
inline constexpr std::size_t kPDSize = 1;
inline constexpr std::size_t kNoteGSize = 30;
inline constexpr std::size_t kDistSize = 100;

// Field numbers (1-based positions in the table) that the key filters use.
enum SheetField : int {
    SF_Num = 1, SF_NC, SF_Name, SF_X, SF_Y, SF_Q, SF_PRT, SF_Note, SF_PT,
    SF_TL, SF_TT, SF_TR, SF_TB, SF_KW, SF_Pr, SF_Ind
};
enum DetailField : int {
    DF_NC = 1, DF_Q, DF_X, DF_Y, DF_Num, DF_Rotation, DF_NameE, DF_EL, DF_ET, DF_ER, DF_EB, DF_Name,
    DF_PD, DF_Note, DF_Fold, DF_NF, DF_SetZ, DF_Zakaz, DF_DateO, DF_Q1, DF_NoteG, DF_NameEL,
    DF_NameET, DF_NameER, DF_NameEB, DF_Dist1, DF_Dist2, DF_Ind
};

// Key filters of the grids: false when the typed character is ignored.
// `ch` is the typed character ('\b' for Backspace).
bool SheetKeyAccepted(int field, char32_t ch);
bool DetailKeyAccepted(int field, char32_t ch, const std::string& pd);

// Conversion of a cell's text. `message` is filled when the text does not
// convert (the platform's conversion message); the row then stays in edit.
struct FloatCell {
    bool ok = false;
    std::optional<double> value;  // empty for an empty text
    std::string message;
};
struct IntegerCell {
    bool ok = false;
    std::optional<std::int32_t> value;  // empty for an empty text
    std::string message;
};
// Text typed into X or Y: every ',' is taken as '.' first.
FloatCell ConvertLengthCell(const std::string& text);
// Any other floating point text (the point is the only separator).
FloatCell ConvertFloatText(const std::string& text);
// Whole numbers (Q, PRT, Rotation, the multiplier).
IntegerCell ConvertIntegerText(const std::string& text);

// The platform's conversion messages.
std::string InvalidFloatMessage(const std::string& text);
std::string InvalidIntegerMessage(const std::string& text);

// A number as the tables show it: point as separator, no thousands
// separator, the shortest text of up to 15 significant digits.
std::string FormatTableNumber(double value);

}  // namespace kalvex
