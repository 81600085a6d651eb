#pragma once
// `rxSR`: the rests stored in stock since the program started, and the
// stock rows that storing the marked rests of a layout appends.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/engine/records.h"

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

struct SavedRestRow {
    std::int32_t NC = 0;
    double X = 0, Y = 0;
    std::int32_t Q = 0;
    std::int32_t Num = 0;
    std::string Note;  // the rest's name: the link to its stock row (field N)
    std::string Name;  // not filled
    std::int32_t Ind = 0;
    bool operator==(const SavedRestRow&) const = default;
};

enum class SavedRestSort { Material, Length, Width, Quantity };  // N56, N59, N60, N61

class SavedRests {
public:
    const std::vector<SavedRestRow>& rows() const { return rows_; }
    bool empty() const { return rows_.empty(); }
    int size() const { return int(rows_.size()); }

    // A new last row numbered after the rows before it.
    void append(const RestStockRow& stored);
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
