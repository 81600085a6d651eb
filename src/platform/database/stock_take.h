#pragma once
// Taking pieces out of one stock row so that two workstations taking from
// the same row at once never both get the last piece: one conditional
// statement (Q >= n), never a read followed by a write of a computed Q.

#include <QString>

namespace kalvex {

class TDM;

enum class TakeOutcome { Taken, Conflict, Gone, Failed };

struct StockTakeResult {
    TakeOutcome outcome = TakeOutcome::Failed;
    int left = 0;     // pieces in the row afterwards (Taken, Conflict)
    QString message;  // for the user, empty when Taken
};

// Takes `pieces` (> 0) from the stock row `rowId`; its QM stays at most Q.
// Conflict when the row holds fewer pieces than asked (nothing is taken),
// Gone when someone deleted the row, Failed on a database error. A busy or
// serialisation error of the engine is retried a few times before failing.
StockTakeResult takeFromStock(TDM& tdm, qint64 rowId, int pieces);

}  // namespace kalvex
