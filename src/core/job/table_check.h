#pragma once
// The check of the two tables before a calculation (and before the summary
// of areas): empty rows are dropped, the first bad row fails the check.

#include "core/common/status.h"
#include "core/job/catalogue.h"
#include "core/job/tables.h"

namespace kalvex {

// Walks the rows from the first: a row whose X and Y are both empty, or both
// 0, is deleted; a row passes when X > 0, Y > 0, Q >= 0 and its Name is in the
// picker list (`catalogue`); any other row stops the walk and fails the
// check. Rows deleted before a failure stay deleted. Afterwards the first
// row is current and the marks are cleared when rows were deleted.
// Returns an empty message on success, else the table's message (error icon,
// 20 seconds): an empty table "Не задан материал" / "Не заданы детали", a bad
// row "Ошибка в задании размеров и количестве материала" / "... деталей".
StatusMessage CheckSheetTable(SheetTable& rxM, const Catalogue& catalogue);
StatusMessage CheckDetailTable(DetailTable& rxD, const Catalogue& catalogue);

// Message rows of the check.
inline constexpr int kMsgNoMaterial = 94;
inline constexpr int kMsgNoDetails = 95;
inline constexpr int kMsgBadDetailRow = 96;
inline constexpr int kMsgBadSheetRow = 263;

}  // namespace kalvex
