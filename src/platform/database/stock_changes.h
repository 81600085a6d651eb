#pragma once
// Stock changes that several workstations (and the batch tool) may make to
// the same rows at once. Each is one write transaction, stored whole or not
// at all. Pieces leave a row by a conditional decrement (Q >= n), never by a
// Q worked out from an earlier read and written back; an edit of Q or a
// deletion holds only while the row still has the Q the user saw; stock rows
// are added only under a material the catalogue still holds. When another
// workstation has got there first, nothing is written and the result says
// what the stock holds now. The stock page and kalvex3-cli both come here.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/stock/stock.h"

namespace kalvex {

class TDM;

enum class StockOutcome {
    Done,
    Conflict,      // the row holds fewer pieces (or another Q) than the change needs
    RowGone,       // the row is gone: taken in full or deleted meanwhile
    MaterialGone,  // the material is no longer in the catalogue
    Failed,        // a database error
};

struct StockResult {
    StockOutcome outcome = StockOutcome::Failed;
    std::int64_t rowId = 0;          // the row of a conflict or a missing row
    std::int32_t num = 0;            // the material of MaterialGone
    int left = 0;                    // pieces the row holds now (Conflict; Done for a take)
    std::optional<StockItem> row;    // a taken row as stored (Q 0: deleted)
    std::vector<std::int64_t> ids;   // ids of added rows, in order
    QString message;                 // for the user; empty when Done
    QString detail;                  // a failure in the database's own words: for the log and the batch tool
    bool connectionLost = false;     // Failed, and the database no longer answers
    bool reconnected = false;        // Failed: the server connection was lost and made again; nothing stored

    bool ok() const { return outcome == StockOutcome::Done; }
    // The message with the database's own words after it.
    QString fullText() const { return detail.isEmpty() ? message : message + QStringLiteral(": ") + detail; }
};

// Takes `pieces` (> 0) from the row `rowId`: QM stays within the new Q; a row
// left with 0 pieces is deleted. Conflict when the row holds fewer pieces.
StockResult takeFromStock(TDM& tdm, std::int64_t rowId, int pieces);

// Stores "Перенести в таблицу материалов" as MoveStockToSheets decided it:
// every taking is a conditional decrement with QM := the new Q, and each row
// of `deleted` goes if it still holds 0 pieces or fewer. The first piece that
// can no longer be taken undoes the whole transfer.
StockResult storeStockTransfer(TDM& tdm, const StockTransfer& transfer);

// Appends rows (QM rule applied): every row's material must still be in the
// catalogue; `ids` of the result in the rows' order.
StockResult addStockRows(TDM& tdm, const std::vector<StockItem>& rows);

// A grid edit: the fields in which `edited` differs from `seen` (the row as
// the user saw it) are stored. A changed Q holds only while the row still
// has the Q of `seen`; a changed QM is kept within whatever Q the row has.
StockResult saveStockEdit(TDM& tdm, const StockItem& seen, const StockItem& edited);

// Deletes rows as the user saw them: a row whose Q has changed meanwhile
// undoes the whole deletion; rows already deleted are skipped.
StockResult deleteStockRows(TDM& tdm, const std::vector<StockItem>& seen);

}  // namespace kalvex
