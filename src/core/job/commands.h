#pragma once
// The commands of the two tables: sorting, marking, deleting, clearing, the
// material pickers, the rotation rule, multiplying quantities, trims and
// edge tapes, taking out placed details, and when each command is enabled.
// Rows are acted on as JobTable::targetRows() gives them: the marked rows,
// or the current row when none is marked, unless a command says otherwise.
// Confirmations are the window's business: these run after "Yes".

#include <cstdint>
#include <string>
#include <vector>

#include "core/app/options.h"
#include "core/common/shape_record.h"
#include "core/common/status.h"
#include "core/job/catalogue.h"
#include "core/job/rows.h"
#include "core/job/tables.h"

namespace kalvex {

// Sort keys of the "sort by" items.
enum class SheetSortKey { Num = 0, X = 1, Y = 2, Q = 3 };
enum class DetailSortKey { Num = 0, X = 1, Y = 2, Q = 3, Rotation = 4 };

// One use of a sort item: ascending on the first use, descending on the
// next, and so on; the table is renumbered. Empty lengths come first in
// ascending order. The current row and the marks stay on their rows.
void SortSheetTable(SheetTable& rxM, SheetSortKey key, JobEditState& state);
void SortDetailTable(DetailTable& rxD, DetailSortKey key, JobEditState& state);
// The main menu's item: the sheet item, then the detail item, of one field.
void SortBothTables(JobTables& tables, SheetSortKey key, JobEditState& state);
// Ascending by material position Ind, renumbered; no switch involved.
void SortSheetsByInd(SheetTable& rxM);
void SortDetailsByInd(DetailTable& rxD);

// "Выделить все" of one grid: clears the marks and marks every row.
template <class Row>
void MarkAll(JobTable<Row>& table) {
    table.marked.clear();
    for (std::size_t i = 0; i < table.rows.size(); ++i) table.marked.insert(i);
}
// The main menu's "Выделить все": every row of both tables.
void MarkAllBoth(JobTables& tables);

// Sheet grid "Удалить отмеченные строки": the marked rows, none when none is
// marked. Renumbers; the row after the last deleted one becomes current.
void DeleteMarkedSheets(SheetTable& rxM);
// Detail grid: the marked rows, or the current row when none is marked. An
// "A" row's outline records leave the shape store first.
void DeleteMarkedDetails(DetailTable& rxD, ShapeStore& shapes);
// The main menu's item: the marked rows of each table (only marked rows;
// outline records stay), each table renumbered and put on its first row.
void DeleteMarkedBoth(JobTables& tables);

// "Очистить таблицу" / "Очистить таблицы".
void ClearSheets(SheetTable& rxM);
void ClearDetails(DetailTable& rxD, ShapeStore& shapes);
void ClearBoth(JobTables& tables, ShapeStore& shapes);

// Closing a material picker on entry `picker`: the rows take Ind, Num and
// Name of the entry (sheets also KW by the kerf width rule) and are stored.
// An entry outside the list changes nothing.
void ChooseSheetMaterial(SheetTable& rxM, const Catalogue& catalogue, int picker, const Options& options);
void ChooseDetailMaterial(DetailTable& rxD, const Catalogue& catalogue, int picker, const Options& options,
                          JobEditState& state);
// The main menu's "Материал": both pickers take the entry and both run.
void ChooseMaterialBoth(JobTables& tables, const Catalogue& catalogue, int picker, const Options& options,
                        JobEditState& state);

// "Признак вращения": sets Rotation of the rows to `rotation` and stores them.
void SetRotation(DetailTable& rxD, std::int32_t rotation, const Options& options, JobEditState& state);

// "Увеличить кол-во деталей" Ok: Q of each row times the whole number in
// `multiplierText`. A text that is not a whole number, or a product beyond
// the integer range, changes no row and returns the reason.
StatusMessage MultiplyQuantities(DetailTable& rxD, const std::string& multiplierText, const Options& options,
                                 JobEditState& state);

// Trim bits: bit 0 left, 1 top, 2 right, 3 bottom, each set when that trim > 0.
std::int32_t TrimBits(double tl, double tt, double tr, double tb);

struct TrimValues {
    double TL = 0, TT = 0, TR = 0, TB = 0;
};
// Trim panel Ok. With `allSides` the single trim `all` goes to the four
// sides. Each row takes the trims and PT.
void ApplyTrims(SheetTable& rxM, TrimValues trims, bool allSides, double all);

// Side tapes as chosen in the four side pickers (left, top, right, bottom);
// "-" is no tape.
struct TapeSides {
    std::string left, top, right, bottom;
};
// Edge tape panel Ok. No row marked: the current row takes the sides when its
// PD is "D", and the result is true (panel hides); otherwise nothing changes
// and the result is false (panel stays). Rows marked: every marked "D" row
// takes them (a side with no selection, given as "", is "-"); true.
bool ApplyTapes(DetailTable& rxD, TapeSides sides, const Options& options, JobEditState& state);

// Entry a side picker selects when the panel opens on a row: the position of
// the row's tape name in the picker's entries ("-" first), or 0 ("-").
int TapePickerEntry(const std::vector<std::string>& entries, const std::string& tapeName);

// "Удалить раскроенные детали", given the row number NC of every placed
// detail instance of the computed materials of the shown layout: each takes
// 1 from Q of the row at that position; a row whose Q is 1 is removed
// instead. Renumbers; the first row becomes current. Outline records stay.
void RemovePlacedDetails(DetailTable& rxD, const std::vector<std::int32_t>& placedRowNumbers);

// When each command is enabled.
struct SheetCommandsEnabled {
    bool sort = false;            // "Сортировка по ..."
    bool selectAll = false;
    bool clear = true;
    bool deleteMarked = false;
    bool moveToStock = false;
    bool removeCutMaterial = false;
    bool copy = false;
    bool paste = true;
    bool trims = true;            // BEdge
    bool picker = true;
};
struct DetailCommandsEnabled {
    bool sort = false;
    bool rotation = false;        // "Признак вращения"
    bool selectAll = false;
    bool clear = true;
    bool deleteMarked = false;
    bool multiply = false;
    bool removeCutParts = false;
    bool copy = true;             // both copy and both paste items
    bool paste = true;
    bool picker = true;
};
struct MainMenuEnabled {
    bool deleteMarked = false;    // "Удалить отмеченные строки"
    bool sort = false;            // "Сортировка по..."
};
// `layoutComputed`: a calculation has produced a layout.
SheetCommandsEnabled SheetCommandsState(const SheetTable& rxM, bool layoutComputed);
DetailCommandsEnabled DetailCommandsState(const DetailTable& rxD, bool layoutComputed);
MainMenuEnabled MainMenuState(const JobTables& tables);
// The edge tape button sbE is shown only while the option EdgeTape is on.
bool EdgeTapeButtonShown(const Options& options);

}  // namespace kalvex
