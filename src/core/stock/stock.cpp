/*
 * Turns stock rows into grid cells, clipboard lines and sort orders, and works out the two
 * transfers between the stock and the sheet table. The transfers change the in-memory tables and
 * also return what the database must store: takings, updated rows and deleted ids, or the rows to
 * add. SortStock records the last order in a StockSortState, and ApplyStockOrder repeats that
 * order on freshly read rows. SheetsToStock leaves the sheet table alone. RemoveReturnedSheets
 * then drops the positions it reported, so those positions must still refer to the same table
 * state.
 */
#include "core/stock/stock.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/app/messages.h"
#include "core/common/rounding.h"
#include "core/common/text.h"
#include "core/job/clipboard.h"
#include "core/job/rows.h"

namespace kalvex {

namespace {

// An empty value shows as an empty cell.
std::string numberText(const std::optional<double>& v) { return v ? FormatTableNumber(*v) : std::string(); }
std::string numberText(const std::optional<std::int32_t>& v) { return v ? std::to_string(*v) : std::string(); }

// -0 reads back as 0: the tables never show a signed zero.
double unsignedZero(double v) { return v == 0 ? 0.0 : v; }

// `marked` is iterated in ascending position, which is grid order; marks beyond the last row are
// dropped.
template <class Row>
std::vector<std::size_t> markedInOrder(const JobTable<Row>& table) {
    std::vector<std::size_t> out;
    for (std::size_t m : table.marked)
        if (m < table.rows.size()) out.push_back(m);
    return out;
}

// Fields of one clipboard line over `row`: the first field that does not
// take, and whether it was refused for its sign only; nothing when all took.
struct BadField {
    // A StockField value, or -1.
    int field = -1;
    bool negative = false;
};
// Fields missing from a short line keep the new-row values, and fields after the sixth are never
// read. Num and QM may be negative here; StockBeforePost later clamps a negative QM to 0. For
// example, "7\t-3" stops at X with {1, true}.
std::optional<BadField> parseStockLine(StockItem& row, const std::vector<std::string>& fields) {
    const std::size_t n = std::min<std::size_t>(fields.size(), 6);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& t = fields[i];
        const int field = int(i);
        if (i == STF_N) {
            row.N = firstCharacters(trimText(t), kStockNoteSize);
            continue;
        }
        if (i == STF_X || i == STF_Y) {
            FloatCell c = ConvertFloatText(t);
            if (!c.ok) return BadField{field, false};
            if (c.value && *c.value < 0) return BadField{field, true};
            if (c.value) (i == STF_X ? row.X : row.Y) = unsignedZero(*c.value);
            continue;
        }
        IntegerCell c = ConvertIntegerText(t);
        if (!c.ok) return BadField{field, false};
        // An empty integer field keeps its new-row default, such as Q 1.
        if (!c.value) continue;
        if (i == STF_Num) row.Num = *c.value;
        else if (i == STF_Q) {
            if (*c.value < 0) return BadField{field, true};
            row.Q = *c.value;
        } else row.QM = *c.value;
    }
    return std::nullopt;
}

// Num has no grid column, so it uses its own message; any other field is named by the title of the
// column that shows it, and an unknown field gets an empty name.
std::string stockFieldName(int field) {
    if (field == STF_Num) return Text(kMsgMaterialNumber);
    for (int column = 0; column < MC_Count; ++column)
        if (StockColumnField(column) == field) return StockColumnTitle(column);
    return {};
}

// Compares two rows by one key: -1, 0 or 1; an empty value is the smallest.
template <class T>
int compareOptional(const std::optional<T>& a, const std::optional<T>& b) {
    // An empty value against 5 gives -1, and two empty values give 0.
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

int compareBy(const StockItem& a, const StockItem& b, StockSortKey key) {
    switch (key) {
        case StockSortKey::X: return compareOptional(a.X, b.X);
        case StockSortKey::Y: return compareOptional(a.Y, b.Y);
        case StockSortKey::Q: return compareOptional(a.Q, b.Q);
        case StockSortKey::N: {
            // Notes compare case-insensitively, so "abc" and "ABC" tie and keep their order.
            const std::string la = lowerCaseText(a.N), lb = lowerCaseText(b.N);
            return la < lb ? -1 : (lb < la ? 1 : 0);
        }
    }
    // Reached only for a key outside the enumeration.
    return 0;
}

// Stable order of positions by `key`.
std::vector<std::size_t> sortedPositions(const std::vector<StockItem>& rows, StockSortKey key, bool descending) {
    // Descending only flips the comparison, so tied rows keep their original order both ways and
    // empty values end up last when descending.
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = compareBy(rows[a], rows[b], key);
        return descending ? c > 0 : c < 0;
    });
    return order;
}

}  // namespace

// With no material chosen, no row is shown.
bool StockRowShown(const StockItem& row, std::optional<std::int32_t> chosenNum) {
    return chosenNum && row.Num == *chosenNum;
}

std::optional<StockItem> NewStockItem(std::optional<std::int32_t> chosenNum) {
    if (!chosenNum) return std::nullopt;
    StockItem row;
    row.Num = *chosenNum;
    row.Q = 1;
    row.QM = 1;
    return row;
}

// The clamp to 0 comes last so that a negative Q still leaves QM at 0. For example, Q -2 and QM 0
// first gives QM -2, then QM 0; Q 3 and QM 5 gives QM 3. An empty Q caps nothing.
void StockBeforePost(StockItem& row) {
    if (!row.QM) return;
    if (row.Q && *row.QM > *row.Q) row.QM = row.Q;
    if (*row.QM < 0) row.QM = 0;
}

// A negative piece count leaves QM at 0 through the QM rule.
StockItem RestStockItem(std::int32_t num, double width, double height, std::int32_t pieces,
                        const std::string& name, int decimals) {
    StockItem row;
    row.Num = num;
    row.X = roundTo(width, decimals);
    row.Y = roundTo(height, decimals);
    row.Q = pieces;
    row.QM = pieces;
    row.N = firstCharacters(name, kStockNoteSize);
    StockBeforePost(row);
    return row;
}

// MC_Count and any other value give -1.
int StockColumnField(int column) {
    switch (column) {
        case MC_X: return STF_X;
        case MC_Y: return STF_Y;
        case MC_Q: return STF_Q;
        case MC_QM: return STF_QM;
        case MC_N: return STF_N;
    }
    return -1;
}

std::string StockColumnTitle(int column) {
    switch (column) {
        case MC_X: return "X";
        case MC_Y: return "Y";
        case MC_Q: return Text(52);
        case MC_QM: return Text(115);
        case MC_N: return Text(53);
    }
    return {};
}

// One bit per StockField; STF_N is 5, so every field fits in the byte.
void MarkStockDamaged(StockItem& row, int field) { row.damaged |= std::uint8_t(1u << field); }

// For example, 3000000000 is above INT32_MAX, so it reads as empty and the field's bit is set.
std::optional<std::int32_t> StoredStockInteger(StockItem& row, int field, std::int64_t stored) {
    if (stored >= INT32_MIN && stored <= INT32_MAX) return static_cast<std::int32_t>(stored);
    MarkStockDamaged(row, field);
    return std::nullopt;
}

std::optional<double> StoredStockLength(StockItem& row, int field, double stored) {
    if (std::isfinite(stored)) return stored;
    MarkStockDamaged(row, field);
    return std::nullopt;
}

// The damaged text wins over any value; the Num column has no field and is never reported damaged.
std::string StockCellText(const StockItem& row, int column) {
    if (const int field = StockColumnField(column); field >= 0 && row.isDamaged(field)) return Text(kMsgDamagedValue);
    switch (column) {
        case MC_X: return numberText(row.X);
        case MC_Y: return numberText(row.Y);
        case MC_Q: return numberText(row.Q);
        case MC_QM: return numberText(row.QM);
        case MC_N: return row.N;
    }
    return {};
}

// On a failed conversion, the row and its damaged bit stay as they were. A conversion that
// succeeds without a value empties the field. An unknown column returns ok false with no message.
StockCellStore StoreStockCell(StockItem& row, int column, const std::string& text) {
    StockCellStore result;
    if (column == MC_X || column == MC_Y) {
        FloatCell c = ConvertLengthCell(text);
        if (!c.ok) {
            result.message = c.message;
            return result;
        }
        std::optional<double> v;
        if (c.value) v = unsignedZero(*c.value);
        (column == MC_X ? row.X : row.Y) = v;
    } else if (column == MC_Q || column == MC_QM) {
        IntegerCell c = ConvertIntegerText(text);
        if (!c.ok) {
            result.message = c.message;
            return result;
        }
        (column == MC_Q ? row.Q : row.QM) = c.value;
    } else if (column == MC_N) {
        row.N = firstCharacters(text, kStockNoteSize);
    } else {
        return result;
    }
    // A successful store clears the field's damaged bit; this is how typing over a damaged cell
    // mends it.
    row.damaged &= std::uint8_t(~(1u << StockColumnField(column)));
    result.ok = true;
    return result;
}

// Only fields 1 to 3 (X, Y, Q) refuse '-'; Num, QM and N take it.
bool StockKeyAccepted(int field, char32_t ch) {
    return !(field >= STF_X && field <= STF_Q && ch == U'-');
}

// Num and N are written from the row itself; the other fields go through StockCellText, so an
// empty value is an empty field. Every field is trimmed.
std::string CopyStockRows(const StockTable& table) {
    // A damaged field is copied as its damaged text, which no paste takes.
    auto line = [](const StockItem& r) {
        const std::string fields[6] = {std::to_string(r.Num),     StockCellText(r, MC_X),  StockCellText(r, MC_Y),
                                       StockCellText(r, MC_Q),    StockCellText(r, MC_QM), r.N};
        std::string out;
        for (int i = 0; i < 6; ++i) {
            if (i) out += '\t';
            out += trimText(fields[i]);
        }
        return out;
    };
    const std::vector<std::size_t> marked = markedInOrder(table);
    if (marked.empty()) {
        const StockItem* current = table.currentRow();
        // With no valid current row this gives an empty string, without a line end.
        return current ? line(*current) : std::string();
    }
    std::string out;
    for (std::size_t p : marked) out += line(table.rows[p]) + "\r\n";
    return out;
}

StockPaste PasteStockRows(const std::string& text, std::optional<std::int32_t> chosenNum,
                          const Catalogue& catalogue) {
    StockPaste result;
    // noMaterial is set only when there was text to paste; either way no row is returned.
    if (!chosenNum) {
        result.noMaterial = !text.empty();
        return result;
    }
    const std::vector<std::string> lines = ClipboardTextLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string lineNumber = std::to_string(i + 1);
        // Cannot be empty here, since chosenNum is set.
        StockItem row = *NewStockItem(chosenNum);
        if (const auto bad = parseStockLine(row, ClipboardLineFields(lines[i]))) {
            // The line number counts from 1. The break keeps the rows taken from earlier lines,
            // and later lines are not read.
            result.status = {Text(kMsgBadClipboard) + ". " +
                                 Text(bad->negative ? kMsgNegativeField : kMsgInvalidField) +
                                 stockFieldName(bad->field) + Text(kMsgClipboardLine) + lineNumber,
                             IconError, 20};
            break;
        }
        // The Num checked is the line's own, or the chosen one when the field was empty; it must
        // be in the catalogue even when it differs from the chosen material.
        const bool known = std::any_of(catalogue.begin(), catalogue.end(),
                                       [&](const CatalogueMaterial& m) { return m.Num == row.Num; });
        if (!known) {
            result.status = {Text(kMsgNoSuchMaterial) + std::to_string(row.Num) + Text(kMsgClipboardLine) + lineNumber,
                             IconError, 20};
            break;
        }
        StockBeforePost(row);
        result.rows.push_back(std::move(row));
    }
    return result;
}

// ascendingNext starts false, so the first use of a key sorts descending and flips the switch. The
// second use sorts ascending. Each key keeps its own switch.
void SortStock(StockTable& table, StockSortKey key, StockSortState& state) {
    const int k = static_cast<int>(key);
    const bool descending = !state.ascendingNext[k];
    state.ascendingNext[k] = !state.ascendingNext[k];
    state.lastKey = key;
    state.lastDescending = descending;

    const std::vector<std::size_t> order = sortedPositions(table.rows, key, descending);
    // newPosition maps each old position to its new one, so marks and, for X, the current row
    // follow their rows.
    std::vector<std::size_t> newPosition(order.size());
    std::vector<StockItem> rows;
    rows.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newPosition[order[i]] = i;
        rows.push_back(std::move(table.rows[order[i]]));
    }
    table.rows = std::move(rows);
    std::set<std::size_t> marks;
    for (std::size_t m : table.marked)
        if (m < newPosition.size()) marks.insert(newPosition[m]);
    table.marked = std::move(marks);
    // Only a sort by X keeps the current row; other keys, or a current row out of range, make row
    // 0 current.
    if (table.rows.empty()) table.current = -1;
    else if (key == StockSortKey::X && table.current >= 0 && std::size_t(table.current) < newPosition.size())
        table.current = static_cast<int>(newPosition[std::size_t(table.current)]);
    else table.current = 0;
}

// Before any sort, rows stay in their read order; the state and its direction switches are not
// changed.
void ApplyStockOrder(std::vector<StockItem>& rows, const StockSortState& state) {
    if (!state.lastKey) return;
    const std::vector<std::size_t> order = sortedPositions(rows, *state.lastKey, state.lastDescending);
    std::vector<StockItem> sorted;
    sorted.reserve(rows.size());
    for (std::size_t p : order) sorted.push_back(std::move(rows[p]));
    rows = std::move(sorted);
}

// N is enabled even for an empty table; the other keys only when rows are shown.
bool StockSortEnabled(const StockTable& table, StockSortKey key) {
    return key == StockSortKey::N || !table.empty();
}

StockTransfer MoveStockToSheets(StockTable& stock, SheetTable& rxM, const Catalogue& catalogue, int chosen,
                                const Options& options) {
    StockTransfer result;
    // An empty stock or an index outside the catalogue returns all zeros and changes nothing.
    if (stock.empty() || chosen < 0 || std::size_t(chosen) >= catalogue.size()) return result;
    const CatalogueMaterial& material = catalogue[std::size_t(chosen)];

    std::vector<std::size_t> pieces = markedInOrder(stock);
    const bool fromMarks = !pieces.empty();
    // The current row is used only when nothing is marked.
    if (!fromMarks && stock.validCurrent()) pieces.push_back(std::size_t(stock.current));

    // The sheet table goes to its first row: every insert lands on top.
    rxM.current = rxM.empty() ? -1 : 0;
    // Flags the rows a piece was taken from; only they go into `updated`.
    std::vector<bool> changed(stock.rows.size(), false);
    for (std::size_t p : pieces) {
        StockItem& piece = stock.rows[p];
        // Missing sizes or quantities, or a QM below 1, count as refused and leave the row as it
        // was.
        if (!piece.X || !piece.Y || !piece.Q || !piece.QM || *piece.QM < 1) {
            ++result.refused;
            continue;
        }
        SheetRow& row = InsertNewSheetRow(rxM, catalogue, chosen, options);
        // Sizes are rounded only for marked pieces; a current-row move keeps the exact sizes.
        row.X = fromMarks ? roundTo(*piece.X, options.Decimals) : *piece.X;
        row.Y = fromMarks ? roundTo(*piece.Y, options.Decimals) : *piece.Y;
        row.Q = *piece.QM;
        row.Num = piece.Num;
        row.Ind = chosen;
        row.Pr = "R";
        row.Name = material.Mat;
        row.KW = SheetKerfWidth(options, catalogue, row.Name);
        row.Note = firstCharacters(piece.N, kStockNoteSize);
        // Records QM before Q is reduced, so `pieces` is the amount taken.
        result.taken.push_back({piece.id, piece.Num, *piece.QM});
        // Q and QM are stored integers: the difference stays in range.
        const std::int64_t left = std::int64_t(*piece.Q) - *piece.QM;
        // For example, Q 5 and QM 2 leave Q 3, and QM is reset to 3.
        piece.Q = static_cast<std::int32_t>(std::max<std::int64_t>(left, INT32_MIN));
        piece.QM = piece.Q;
        StockBeforePost(piece);
        changed[p] = true;
        ++result.moved;
    }

    std::vector<StockItem> kept;
    for (std::size_t i = 0; i < stock.rows.size(); ++i) {
        StockItem& r = stock.rows[i];
        // Every row whose Q is 0 or less goes, including unchanged ones; an empty Q is kept. A
        // deleted row is never also listed as updated.
        if (r.Q && *r.Q <= 0) {
            result.deleted.push_back(r.id);
            continue;
        }
        if (changed[i]) result.updated.push_back(r);
        kept.push_back(std::move(r));
    }
    stock.rows = std::move(kept);
    // Row positions have shifted, so the old marks and current row no longer apply and are reset.
    SelectLastStockRow(stock);

    RenumberRows(rxM);
    // Made current again after renumbering, so the sheet table ends on its first row.
    rxM.current = rxM.empty() ? -1 : 0;
    return result;
}

// Clears every mark before marking the new last row; an empty table ends with no current row and
// no marks.
void SelectLastStockRow(StockTable& stock) {
    stock.marked.clear();
    stock.current = stock.rows.empty() ? -1 : static_cast<int>(stock.rows.size()) - 1;
    if (!stock.rows.empty()) stock.marked.insert(stock.rows.size() - 1);
}

SheetReturn SheetsToStock(const SheetTable& rxM, std::optional<std::int32_t> chosenNum) {
    SheetReturn result;
    if (!chosenNum) {
        // noMaterial is reported only when the sheet table has rows to return.
        result.noMaterial = !rxM.empty();
        return result;
    }
    for (std::size_t p : rxM.targetRows()) {
        const SheetRow& s = rxM.rows[p];
        // The chosen material only gates the return; each stock row takes its sheet's own Num.
        if (!s.X || !s.Y || s.Q < 1) {
            ++result.refused;
            continue;
        }
        StockItem row;
        row.Num = s.Num;
        row.X = s.X;
        row.Y = s.Y;
        row.Q = s.Q;
        row.QM = s.Q;
        row.N = firstCharacters(s.Note, kStockNoteSize);
        result.added.push_back(std::move(row));
        // These positions are what RemoveReturnedSheets later removes.
        result.returnedSheets.push_back(p);
    }
    return result;
}

// Positions out of range are ignored, and a repeated position counts once.
void RemoveReturnedSheets(SheetTable& rxM, const std::vector<std::size_t>& positions) {
    std::vector<bool> gone(rxM.rows.size(), false);
    for (std::size_t p : positions)
        if (p < gone.size()) gone[p] = true;
    const int current = rxM.current;
    std::vector<SheetRow> kept;
    std::set<std::size_t> marks;
    int newCurrent = -1;
    for (std::size_t i = 0; i < rxM.rows.size(); ++i) {
        // The current row becomes the first kept row at or after the old current one. For example,
        // with rows 0 to 4, current 2 and rows 2 and 3 gone, old row 4 becomes the new row 2. A
        // current of -1 picks the first kept row.
        if (newCurrent < 0 && int(i) >= current && !gone[i]) newCurrent = int(kept.size());
        if (gone[i]) continue;
        if (rxM.marked.count(i)) marks.insert(kept.size());
        kept.push_back(std::move(rxM.rows[i]));
    }
    rxM.rows = std::move(kept);
    rxM.marked = std::move(marks);
    if (rxM.rows.empty()) rxM.current = -1;
    else rxM.current = newCurrent < 0 ? int(rxM.rows.size()) - 1 : newCurrent;
    RenumberRows(rxM);
}

// A damaged Q or QM is checked first, so the other refusals are never reached for such a row.
std::string TakeFromStock(StockItem& row, std::int32_t q) {
    if (row.isDamaged(STF_Q) || row.isDamaged(STF_QM))
        return "the row's " + std::string(row.isDamaged(STF_Q) ? "Q" : "QM") +
               " is damaged (no whole number in range): mend it on the stock page first";
    // An empty Q counts as 0, so any take from it is refused.
    const std::int32_t have = row.Q.value_or(0);
    if (q < 1) return "the quantity to take must be at least 1";
    if (q > have) return "only " + std::to_string(have) + " in stock, cannot take " + std::to_string(q);
    // For example, Q 5 and QM 3 with q 5 leave Q 0, and the QM rule lowers QM to 0.
    row.Q = have - q;
    StockBeforePost(row);
    return {};
}

std::string CheckNewStockItem(const StockItem& row) {
    // Writing !(x > 0) also refuses a NaN size.
    if (!row.X || !(*row.X > 0) || !row.Y || !(*row.Y > 0)) return "the length and height must be above 0";
    if (!row.Q || *row.Q < 1) return "the quantity must be at least 1";
    return {};
}

}  // namespace kalvex
