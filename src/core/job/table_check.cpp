/*
 * Validates one table in place before a calculation: it deletes rows with no size and stops at the
 * first row that fails, reporting the table's own message.
 */
#include "core/job/table_check.h"

#include "core/app/messages.h"
#include "core/job/rows.h"

namespace kalvex {

namespace {

template <class Row>
StatusMessage checkTable(JobTable<Row>& table, const Catalogue& catalogue, int emptyMessage, int badRowMessage) {
    table.current = table.empty() ? -1 : 0;
    if (table.empty()) return {Text(emptyMessage), IconError, 20};
    StatusMessage result;
    bool deleted = false;
    std::size_t i = 0;
    while (i < table.rows.size()) {
        const Row& row = table.rows[i];
        bool bothEmpty = !row.X && !row.Y;
        bool bothZero = row.X && row.Y && *row.X == 0 && *row.Y == 0;
        if (bothEmpty || bothZero) {
            // Erasing without advancing i makes the row that slid into position i the next one
            // checked.
            table.rows.erase(table.rows.begin() + static_cast<std::ptrdiff_t>(i));
            deleted = true;
            continue;
        }
        // The material is matched by Name, not by Num, so a row whose name is not in the catalogue
        // fails.
        bool passes = row.X && row.Y && *row.X > 0 && *row.Y > 0 && row.Q >= 0 &&
                      FindMaterialByName(catalogue, row.Name) >= 0;
        if (!passes) {
            result = {Text(badRowMessage), IconError, 20};
            // Rows after the failing one are not visited, so empty rows below it stay.
            break;
        }
        ++i;
    }
    // Deleting rows shifts positions, so the marks would point at other rows; they are dropped
    // instead.
    if (deleted) table.marked.clear();
    table.current = table.empty() ? -1 : 0;
    return result;
}

}  // namespace

StatusMessage CheckSheetTable(SheetTable& rxM, const Catalogue& catalogue) {
    return checkTable(rxM, catalogue, kMsgNoMaterial, kMsgBadSheetRow);
}

StatusMessage CheckDetailTable(DetailTable& rxD, const Catalogue& catalogue) {
    return checkTable(rxD, catalogue, kMsgNoDetails, kMsgBadDetailRow);
}

}  // namespace kalvex
