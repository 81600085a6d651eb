/*
 * Edits the sheet and detail job tables in place: sorting, marking, deleting, clearing, and
 * changes of material, rotation, quantity, trims and tapes, plus which commands are enabled. Row
 * moves go through reorder and deleteRows, which keep the marks and the current row consistent and
 * then renumber. Detail edits run PostDetail on each changed row. Deleting or clearing details
 * also drops outline records from the ShapeStore.
 */
#include "core/job/commands.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace kalvex {

namespace {

// Orders rows by `less` (stable), carrying the current row and the marks
// along with their rows, then renumbers.
template <class Row, class Less>
void reorder(JobTable<Row>& table, Less less) {
    // Positions are sorted rather than rows, so newPos can map each old position to its new one.
    // Example: names c, a, b give order 1, 2, 0, so a mark on old row 0 moves to 2.
    std::vector<std::size_t> order(table.rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return less(table.rows[a], table.rows[b]); });
    std::vector<std::size_t> newPos(order.size());
    std::vector<Row> sorted;
    sorted.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newPos[order[i]] = i;
        sorted.push_back(std::move(table.rows[order[i]]));
    }
    table.rows = std::move(sorted);
    std::set<std::size_t> marks;
    // Marks past the end are dropped.
    for (std::size_t m : table.marked)
        if (m < newPos.size()) marks.insert(newPos[m]);
    table.marked = std::move(marks);
    // An invalid current index is left as it is.
    if (table.validCurrent()) table.current = static_cast<int>(newPos[static_cast<std::size_t>(table.current)]);
    RenumberRows(table);
}

// Empty cells are below every value.
bool lessOptional(const std::optional<double>& a, const std::optional<double>& b) {
    // Two empty cells compare equal, so stable sorting keeps their order.
    if (!a) return b.has_value();
    if (!b) return false;
    return *a < *b;
}

template <class Row, class Key>
void sortByKey(JobTable<Row>& table, bool descending, Key key) {
    // Descending swaps the arguments instead of negating the result, so ties keep their original
    // order in both directions.
    if (descending)
        reorder(table, [&](const Row& a, const Row& b) { return key(b, a); });
    else
        reorder(table, [&](const Row& a, const Row& b) { return key(a, b); });
}

// Deletes the rows at `positions` (ascending); the row after the last
// deleted one becomes current, or the last row when none follows.
template <class Row>
void deleteRows(JobTable<Row>& table, const std::vector<std::size_t>& positions) {
    // Precondition: `positions` is ascending, so back() is the last deleted row.
    if (positions.empty()) return;
    std::vector<bool> gone(table.rows.size(), false);
    for (std::size_t p : positions)
        if (p < gone.size()) gone[p] = true;
    std::size_t last = positions.back();
    std::size_t removed = 0;
    std::vector<Row> kept;
    kept.reserve(table.rows.size());
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        if (gone[i])
            ++removed;
        else
            kept.push_back(std::move(table.rows[i]));
    }
    table.rows = std::move(kept);
    // Positions shift, so old marks would point at other rows; all marks are cleared.
    table.marked.clear();
    // Example: with five rows, deleting 1 and 2 removes 2 and gives 2 + 1 - 2 = 1, the old row 3.
    // Deleting 3 and 4 gives 4 + 1 - 2 = 3, which is past the end, so the last row becomes
    // current.
    if (table.rows.empty())
        table.current = -1;
    else if (last + 1 - removed < table.rows.size())
        table.current = static_cast<int>(last + 1 - removed);
    else
        table.current = static_cast<int>(table.rows.size()) - 1;
    RenumberRows(table);
}

template <class Row>
std::vector<std::size_t> markedOnly(const JobTable<Row>& table) {
    std::vector<std::size_t> out;
    for (std::size_t m : table.marked)
        if (m < table.rows.size()) out.push_back(m);
    return out;
}

void removeOutline(ShapeStore& shapes, std::int32_t fold) {
    // Removes every record with that identifier.
    shapes.erase(std::remove_if(shapes.begin(), shapes.end(), [&](const ShapeRecord& r) { return r.id == fold; }),
                 shapes.end());
}

bool isOutlineDetail(const DetailRow& row) { return row.PD == "A"; }

}  // namespace

void SortSheetTable(SheetTable& rxM, SheetSortKey key, JobEditState& state) {
    // Each key keeps one stored direction; it is used and then flipped, so the next sort on the
    // same key goes the other way.
    bool& desc = state.sheetSortDescending[static_cast<int>(key)];
    switch (key) {
        case SheetSortKey::Num:
            sortByKey(rxM, desc, [](const SheetRow& a, const SheetRow& b) { return a.Num < b.Num; });
            break;
        case SheetSortKey::X:
            sortByKey(rxM, desc, [](const SheetRow& a, const SheetRow& b) { return lessOptional(a.X, b.X); });
            break;
        case SheetSortKey::Y:
            sortByKey(rxM, desc, [](const SheetRow& a, const SheetRow& b) { return lessOptional(a.Y, b.Y); });
            break;
        case SheetSortKey::Q:
            sortByKey(rxM, desc, [](const SheetRow& a, const SheetRow& b) { return a.Q < b.Q; });
            break;
    }
    desc = !desc;
}

void SortDetailTable(DetailTable& rxD, DetailSortKey key, JobEditState& state) {
    bool& desc = state.detailSortDescending[static_cast<int>(key)];
    switch (key) {
        case DetailSortKey::Num:
            sortByKey(rxD, desc, [](const DetailRow& a, const DetailRow& b) { return a.Num < b.Num; });
            break;
        case DetailSortKey::X:
            sortByKey(rxD, desc, [](const DetailRow& a, const DetailRow& b) { return lessOptional(a.X, b.X); });
            break;
        case DetailSortKey::Y:
            sortByKey(rxD, desc, [](const DetailRow& a, const DetailRow& b) { return lessOptional(a.Y, b.Y); });
            break;
        case DetailSortKey::Q:
            sortByKey(rxD, desc, [](const DetailRow& a, const DetailRow& b) { return a.Q < b.Q; });
            break;
        case DetailSortKey::Rotation:
            sortByKey(rxD, desc, [](const DetailRow& a, const DetailRow& b) { return a.Rotation < b.Rotation; });
            // Only the rotation sort sets this flag.
            state.rotationSortChecked = true;
            break;
    }
    desc = !desc;
}

void SortBothTables(JobTables& tables, SheetSortKey key, JobEditState& state) {
    SortSheetTable(tables.rxM, key, state);
    // The detail key is the sheet key's integer value, so the enumerators both enums share must
    // keep equal numbers; each table flips its own direction.
    SortDetailTable(tables.rxD, static_cast<DetailSortKey>(static_cast<int>(key)), state);
}

void SortSheetsByInd(SheetTable& rxM) {
    // Ascending by picker index, without touching the stored sort directions.
    reorder(rxM, [](const SheetRow& a, const SheetRow& b) { return a.Ind < b.Ind; });
}

void SortDetailsByInd(DetailTable& rxD) {
    reorder(rxD, [](const DetailRow& a, const DetailRow& b) { return a.Ind < b.Ind; });
}

void MarkAllBoth(JobTables& tables) {
    for (std::size_t i = 0; i < tables.rxM.rows.size(); ++i) tables.rxM.marked.insert(i);
    for (std::size_t i = 0; i < tables.rxD.rows.size(); ++i) tables.rxD.marked.insert(i);
}

void DeleteMarkedSheets(SheetTable& rxM) {
    if (rxM.empty()) return;
    // Only marked rows are deleted; with no marks nothing changes.
    deleteRows(rxM, markedOnly(rxM));
}

void DeleteMarkedDetails(DetailTable& rxD, ShapeStore& shapes) {
    if (rxD.empty()) return;
    // Takes targetRows, unlike the sheet deletion, which takes marks only; outlines are dropped
    // first, while the positions still point at the rows.
    std::vector<std::size_t> rows = rxD.targetRows();
    for (std::size_t p : rows)
        if (isOutlineDetail(rxD.rows[p])) removeOutline(shapes, rxD.rows[p].Fold);
    deleteRows(rxD, rows);
}

void DeleteMarkedBoth(JobTables& tables) {
    if (!tables.rxM.empty()) {
        deleteRows(tables.rxM, markedOnly(tables.rxM));
        RenumberRows(tables.rxM);
        // Overrides the choice deleteRows made: the first row becomes current in both tables.
        tables.rxM.current = tables.rxM.empty() ? -1 : 0;
    }
    if (!tables.rxD.empty()) {
        deleteRows(tables.rxD, markedOnly(tables.rxD));
        RenumberRows(tables.rxD);
        tables.rxD.current = tables.rxD.empty() ? -1 : 0;
    }
}

void ClearSheets(SheetTable& rxM) { rxM.clear(); }

void ClearDetails(DetailTable& rxD, ShapeStore& shapes) {
    // Outline records go with the details, so clearing the details empties the store, while
    // ClearSheets leaves it alone.
    shapes.clear();
    rxD.clear();
}

void ClearBoth(JobTables& tables, ShapeStore& shapes) {
    shapes.clear();
    tables.rxM.clear();
    tables.rxD.clear();
}

void ChooseSheetMaterial(SheetTable& rxM, const Catalogue& catalogue, int picker, const Options& options) {
    // An out-of-range picker changes nothing.
    if (picker < 0 || static_cast<std::size_t>(picker) >= catalogue.size()) return;
    const CatalogueMaterial& m = catalogue[static_cast<std::size_t>(picker)];
    for (std::size_t p : rxM.targetRows()) {
        SheetRow& row = rxM.rows[p];
        row.Ind = picker;
        row.Num = m.Num;
        row.Name = m.Mat;
        // The kerf width follows the new material name.
        row.KW = SheetKerfWidth(options, catalogue, row.Name);
    }
}

void ChooseDetailMaterial(DetailTable& rxD, const Catalogue& catalogue, int picker, const Options& options,
                          JobEditState& state) {
    if (picker < 0 || static_cast<std::size_t>(picker) >= catalogue.size()) return;
    const CatalogueMaterial& m = catalogue[static_cast<std::size_t>(picker)];
    for (std::size_t p : rxD.targetRows()) {
        DetailRow& row = rxD.rows[p];
        row.Ind = picker;
        row.Num = m.Num;
        row.Name = m.Mat;
        PostDetail(row, options, state);
    }
}

void ChooseMaterialBoth(JobTables& tables, const Catalogue& catalogue, int picker, const Options& options,
                        JobEditState& state) {
    ChooseSheetMaterial(tables.rxM, catalogue, picker, options);
    ChooseDetailMaterial(tables.rxD, catalogue, picker, options, state);
}

void SetRotation(DetailTable& rxD, std::int32_t rotation, const Options& options, JobEditState& state) {
    for (std::size_t p : rxD.targetRows()) {
        // Any value is stored; RotationNameRow shows no text for values other than 0 to 2.
        rxD.rows[p].Rotation = rotation;
        PostDetail(rxD.rows[p], options, state);
    }
}

StatusMessage MultiplyQuantities(DetailTable& rxD, const std::string& multiplierText, const Options& options,
                                 JobEditState& state) {
    IntegerCell n = ConvertIntegerText(multiplierText);
    // A text that converts without a value gets the invalid-integer message; a failed conversion
    // reports its own message.
    if (!n.ok || !n.value) return {n.ok ? InvalidIntegerMessage(multiplierText) : n.message, IconError, 20};
    std::vector<std::size_t> rows = rxD.targetRows();
    for (std::size_t p : rows) {
        // Every product is checked before any row changes, so either all target rows change or
        // none do. Example: Q 100000 times 30000 is 3e9, above INT32_MAX, so no row changes.
        std::int64_t q = std::int64_t{rxD.rows[p].Q} * *n.value;
        if (q > INT32_MAX || q < INT32_MIN)
            return {InvalidIntegerMessage(std::to_string(q)), IconError, 20};
    }
    for (std::size_t p : rows) {
        rxD.rows[p].Q *= *n.value;
        PostDetail(rxD.rows[p], options, state);
    }
    return {};
}

std::int32_t TrimBits(double tl, double tt, double tr, double tb) {
    // Only positive trims set their bit: tl 5, tb 3 and the others 0 give 1 + 8 = 9.
    return (tl > 0 ? 1 : 0) + (tt > 0 ? 2 : 0) + (tr > 0 ? 4 : 0) + (tb > 0 ? 8 : 0);
}

void ApplyTrims(SheetTable& rxM, TrimValues trims, bool allSides, double all) {
    // With allSides, the single value replaces all four sides.
    if (allSides) trims = {all, all, all, all};
    for (std::size_t p : rxM.targetRows()) {
        SheetRow& row = rxM.rows[p];
        row.TL = trims.TL;
        row.TT = trims.TT;
        row.TR = trims.TR;
        row.TB = trims.TB;
        // PT is kept in step with the trims, in the form TrimCellLines reads.
        row.PT = TrimBits(row.TL, row.TT, row.TR, row.TB);
    }
}

namespace {

void setTapes(DetailRow& row, const TapeSides& s) {
    row.NameEL = s.left;
    row.NameET = s.top;
    row.NameER = s.right;
    row.NameEB = s.bottom;
    // "-" means no tape; any other name, empty included, sets that side's flag.
    row.EL = s.left != "-";
    row.ET = s.top != "-";
    row.ER = s.right != "-";
    row.EB = s.bottom != "-";
}

}  // namespace

bool ApplyTapes(DetailTable& rxD, TapeSides sides, const Options& options, JobEditState& state) {
    std::vector<std::size_t> marked = markedOnly(rxD);
    // Without marks, only the current row is taped, and only if it is a "D" rectangle; empty names
    // stay as given.
    if (marked.empty()) {
        DetailRow* row = rxD.currentRow();
        if (!row || row->PD != "D") return false;
        setTapes(*row, sides);
        PostDetail(*row, options, state);
        return true;
    }
    // For marked rows, an empty side becomes "-", so its flag is cleared.
    for (std::string* s : {&sides.left, &sides.top, &sides.right, &sides.bottom})
        if (s->empty()) s->assign(1, '-');
    for (std::size_t p : marked) {
        // Marked outlines are skipped, yet the call still returns true.
        if (rxD.rows[p].PD != "D") continue;
        setTapes(rxD.rows[p], sides);
        PostDetail(rxD.rows[p], options, state);
    }
    return true;
}

int TapePickerEntry(const std::vector<std::string>& entries, const std::string& tapeName) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == tapeName) return static_cast<int>(i);
    // Also 0 for a name not in the list, the same result as a match on the first entry.
    return 0;
}

void RemovePlacedDetails(DetailTable& rxD, const std::vector<std::int32_t>& placedRowNumbers) {
    std::vector<bool> flagged(rxD.rows.size(), false);
    // Each listed row number is one placed piece: it lowers Q by one, and a row whose Q is already
    // 1 is flagged for deletion instead. Example: row 4 listed three times with Q 3 goes to 2,
    // then 1, then is deleted.
    for (std::int32_t nc : placedRowNumbers) {
        // Row numbers are one-based; numbers outside the table are ignored.
        if (nc < 1 || static_cast<std::size_t>(nc) > rxD.rows.size()) continue;
        auto p = static_cast<std::size_t>(nc - 1);
        if (rxD.rows[p].Q == 1)
            flagged[p] = true;
        else
            rxD.rows[p].Q -= 1;
    }
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < flagged.size(); ++i)
        if (flagged[i]) positions.push_back(i);
    // Deleting only after the loop keeps the listed row numbers pointing at the right rows while
    // they are read.
    deleteRows(rxD, positions);
    RenumberRows(rxD);
    // The first row becomes current, not the row after the deleted ones.
    rxD.current = rxD.empty() ? -1 : 0;
}

SheetCommandsEnabled SheetCommandsState(const SheetTable& rxM, bool layoutComputed) {
    SheetCommandsEnabled e;
    bool any = !rxM.empty();
    // Every listed command needs at least one row; removing cut material also needs a computed
    // layout.
    e.sort = e.selectAll = e.deleteMarked = e.moveToStock = e.copy = any;
    e.removeCutMaterial = any && layoutComputed;
    return e;
}

DetailCommandsEnabled DetailCommandsState(const DetailTable& rxD, bool layoutComputed) {
    DetailCommandsEnabled e;
    bool any = !rxD.empty();
    e.sort = e.rotation = e.selectAll = e.deleteMarked = e.multiply = any;
    e.removeCutParts = any && layoutComputed;
    return e;
}

MainMenuEnabled MainMenuState(const JobTables& tables) {
    bool any = !(tables.rxM.empty() && tables.rxD.empty());
    // Both entries are enabled when either table has rows.
    return {any, any};
}

// Same rule as TapeColumnShown.
bool EdgeTapeButtonShown(const Options& options) { return options.EdgeTape != 0; }

}  // namespace kalvex
