/*
 * Turns marked rests into stock rows, storing only those not yet linked to a stock row, and builds
 * the status text that reports skipped rests. It compares a saved row with the current stock item
 * to tell unchanged, changed or gone rows, and words the question listing changed ones. SavedRests
 * keeps the stored rows numbered 1..n in NC after every append, removal and sort.
 */
#include "core/editing/saved_rests.h"

#include <algorithm>

#include "core/app/messages.h"
#include "core/common/rounding.h"

namespace kalvex {

std::vector<RestStockRow> StockRowsForRests(const std::vector<RestM>& rests, int decimals) {
    std::vector<RestStockRow> rows;
    rows.reserve(rests.size());
    for (const RestM& r : rests)
        rows.push_back({roundTo(r.W, decimals), roundTo(r.H, decimals), r.Pieces, r.Pieces, r.Num, r.Name, r.MatIndex});
    return rows;
}

namespace {

constexpr int kMsgSkippedStored = 402;
constexpr int kMsgAllStored = 403;
constexpr int kMsgChangedStockRows = 404;
constexpr int kMsgNoLongerInStock = 405;

// to_string prints six decimals, so trailing zeros and then a bare dot are cut: 2.5 gives
// "2.500000", then "2.5", and 3 gives "3.000000", then "3".
std::string number(double v) {
    std::string s = std::to_string(roundTo(v, 3));
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

RestsToStore PickRestsToStore(const std::vector<RestM>& rests, int decimals) {
    RestsToStore picked;
    for (const RestM& r : rests) {
        // A positive StockId means an earlier storing already made the rest's row.
        if (r.StockId > 0) {
            ++picked.alreadyStored;
            continue;
        }
        picked.rests.push_back(r);
    }
    picked.rows = StockRowsForRests(picked.rests, decimals);
    return picked;
}

StatusMessage SkippedRestsMessage(const RestsToStore& picked) {
    // Nothing skipped gives an empty message, and everything skipped gives the all-stored text.
    // Otherwise the skipped count is appended, e.g. 2 stored of 5 gives the skipped text plus "2".
    if (picked.alreadyStored == 0) return {};
    if (picked.rests.empty()) return {Text(kMsgAllStored), IconInfo, 20};
    return {Text(kMsgSkippedStored) + std::to_string(picked.alreadyStored), IconInfo, 20};
}

StoredRowState CompareStoredRow(const SavedRestRow& saved, const std::optional<StockItem>& now) {
    if (!now) return StoredRowState::Gone;
    // A missing X or Y counts as changed, and QM is not compared.
    const bool same = now->Num == saved.Num && now->X && nearlyEqual(*now->X, saved.X) && now->Y &&
                      nearlyEqual(*now->Y, saved.Y) && now->Q == saved.Q && now->N == saved.Note;
    return same ? StoredRowState::Unchanged : StoredRowState::Changed;
}

std::string ChangedStoredRowsQuestion(const std::vector<ChangedStoredRow>& rows) {
    std::string text = Text(kMsgChangedStockRows);
    for (const ChangedStoredRow& r : rows) {
        text += "\n" + r.saved.Note + " (";
        if (!r.now) {
            text += Text(kMsgNoLongerInStock);
        } else {
            text += number(r.now->X.value_or(0)) + " x " + number(r.now->Y.value_or(0)) + ", " +
                    std::to_string(r.now->Q.value_or(0));
            // The current note is shown only when it differs from the name stored.
            if (r.now->N != r.saved.Note) text += ", " + r.now->N;
        }
        text += ")";
    }
    return text;
}

void SavedRests::append(const RestStockRow& s, std::int64_t stockId) {
    SavedRestRow row;
    row.StockId = stockId;
    // NC continues the 1..n numbering that removeRows and sort restore.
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
    // The stable sort leaves rows with equal keys in their previous order.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [&](const SavedRestRow& a, const SavedRestRow& b) { return value(a) < value(b); });
    renumber();
}

void SavedRests::renumber() {
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i].NC = std::int32_t(i) + 1;
}

}  // namespace kalvex
