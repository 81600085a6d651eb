#include "core/editing/saved_rests.h"

#include <algorithm>

#include "core/common/rounding.h"

namespace kalvex {

std::vector<RestStockRow> StockRowsForRests(const std::vector<RestM>& rests, int decimals) {
    std::vector<RestStockRow> rows;
    rows.reserve(rests.size());
    for (const RestM& r : rests)
        rows.push_back({roundTo(r.W, decimals), roundTo(r.H, decimals), r.Pieces, r.Pieces, r.Num, r.Name, r.MatIndex});
    return rows;
}

void SavedRests::append(const RestStockRow& s) {
    SavedRestRow row;
    row.NC = std::int32_t(rows_.size()) + 1;
    row.X = s.X;
    row.Y = s.Y;
    row.Q = s.Q;
    row.Num = s.Num;
    row.Note = s.N;
    row.Ind = s.Ind;
    rows_.push_back(std::move(row));
}

std::vector<SavedRestRow> SavedRests::removeRows(const std::set<int>& positions) {
    std::vector<SavedRestRow> kept, removed;
    for (int i = 0; i < int(rows_.size()); ++i)
        (positions.count(i) ? removed : kept).push_back(rows_[std::size_t(i)]);
    rows_ = std::move(kept);
    renumber();
    return removed;
}

void SavedRests::sort(SavedRestSort key) {
    auto value = [key](const SavedRestRow& r) -> double {
        switch (key) {
            case SavedRestSort::Material: return r.Num;
            case SavedRestSort::Length: return r.X;
            case SavedRestSort::Width: return r.Y;
            case SavedRestSort::Quantity: return r.Q;
        }
        return 0;
    };
    std::stable_sort(rows_.begin(), rows_.end(),
                     [&](const SavedRestRow& a, const SavedRestRow& b) { return value(a) < value(b); });
    renumber();
}

void SavedRests::renumber() {
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i].NC = std::int32_t(i) + 1;
}

}  // namespace kalvex
