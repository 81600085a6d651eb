#pragma once
// `rxSR`: the rests stored in stock since the program started, and the
// stock rows that storing the marked rests of a layout appends.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/common/status.h"
#include "core/engine/records.h"
#include "core/stock/stock.h"

namespace kalvex {

// One stock row made from a marked rest (stock fields X, Y, Q, QM, Num, N),
// with the rest's material index for `rxSR`.
struct RestStockRow {
    double X = 0, Y = 0;  // rounded to the option Decimals
    std::int32_t Q = 0, QM = 0;
    std::int32_t Num = 0;
    std::string N;
    std::int32_t Ind = 0;
    bool operator==(const RestStockRow&) const = default;
};

// The rows of every marked rest, in list order: the rest's W and H rounded
// to `decimals`, Pieces as Q and QM, the name as N.
std::vector<RestStockRow> StockRowsForRests(const std::vector<RestM>& rests, int decimals);

// What storing the marked rests does: a rest once stored (it keeps its
// stock row id) is not stored again.
struct RestsToStore {
    std::vector<RestM> rests;         // not yet in stock, in list order
    std::vector<RestStockRow> rows;   // their stock rows, in the same order
    int alreadyStored = 0;            // rests skipped
};
RestsToStore PickRestsToStore(const std::vector<RestM>& rests, int decimals);

// The status line after storing: nothing when no rest was skipped.
StatusMessage SkippedRestsMessage(const RestsToStore& picked);

struct SavedRestRow {
    std::int32_t NC = 0;
    double X = 0, Y = 0;
    std::int32_t Q = 0;
    std::int32_t Num = 0;
    std::string Note;  // the rest's name: the link to its stock row (field N)
    std::string Name;  // not filled
    std::int32_t Ind = 0;
    std::int64_t StockId = 0;  // the stock row storing created; 0: unknown, found by Note
    bool operator==(const SavedRestRow&) const = default;
};

// Whether the stock row a saved rest made still holds what storing wrote
// (material, sizes, pieces, name); QM is only the next transfer's wish.
enum class StoredRowState { Unchanged, Changed, Gone };
StoredRowState CompareStoredRow(const SavedRestRow& saved, const std::optional<StockItem>& now);

// The question before deleting stock rows that changed since they were
// stored: each named with what it holds now, or as no longer in stock.
struct ChangedStoredRow {
    SavedRestRow saved;
    std::optional<StockItem> now;  // nullopt: gone
};
std::string ChangedStoredRowsQuestion(const std::vector<ChangedStoredRow>& rows);

enum class SavedRestSort { Material, Length, Width, Quantity };  // N56, N59, N60, N61

class SavedRests {
public:
    const std::vector<SavedRestRow>& rows() const { return rows_; }
    bool empty() const { return rows_.empty(); }
    int size() const { return int(rows_.size()); }

    // A new last row numbered after the rows before it, linked to the stock
    // row `stockId`.
    void append(const RestStockRow& stored, std::int64_t stockId = 0);
    // Removes the rows at `positions` (0-based) and renumbers the rest;
    // returns the removed rows.
    std::vector<SavedRestRow> removeRows(const std::set<int>& positions);
    void clear() { rows_.clear(); }
    // Ascending by the chosen field (rows equal in it keep their order),
    // then renumbered.
    void sort(SavedRestSort key);

private:
    void renumber();
    std::vector<SavedRestRow> rows_;
};

}  // namespace kalvex
