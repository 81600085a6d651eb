#pragma once
// The stock of sheets and rests (`rxMat`) without its database: which rows the
// stock page shows, new-row values, the QM rule, the grid's cells and keys,
// the clipboard text, the sorts, and the two transfers between the stock and
// the sheet table. The database layer stores what these functions decide;
// the caller applies a transfer to its tables only after the database has
// taken it, so the two never disagree.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app/options.h"
#include "core/common/status.h"
#include "core/job/catalogue.h"
#include "core/job/tables.h"

namespace kalvex {

// One stock row.
struct StockItem {
    std::int64_t id = 0;              // the database's row identifier, 0 before storing
    std::int32_t Num = 0;             // catalogue number of the material
    std::optional<double> X;          // length
    std::optional<double> Y;          // height
    std::optional<std::int32_t> Q;    // pieces in stock
    std::optional<std::int32_t> QM;   // pieces the next transfer takes
    std::string N;                    // note or rest name, up to 50 characters
    // Fields whose stored value is no value of their kind (a Q beyond the
    // 32-bit range or a text, written by another program): bit 1 << StockField.
    // Such a field reads as empty and shows as damaged; it is never used.
    std::uint8_t damaged = 0;

    bool operator==(const StockItem&) const = default;
    bool isDamaged(int field) const { return (damaged >> field) & 1u; }
};

// The rows of the chosen material as the stock grid shows them, with its
// current row and marks.
using StockTable = JobTable<StockItem>;

inline constexpr std::size_t kStockNoteSize = 50;

// Fields of rxMat in table order; '-' is ignored in fields 1 to 3.
enum StockField : int { STF_Num = 0, STF_X, STF_Y, STF_Q, STF_QM, STF_N };
// Columns of the stock grid `Gmat`.
enum StockColumn : int { MC_X = 0, MC_Y, MC_Q, MC_QM, MC_N, MC_Count };

// The record filter: a row is shown when its Num is the chosen material's.
bool StockRowShown(const StockItem& row, std::optional<std::int32_t> chosenNum);

// New-row values: Q 1, QM 1, Num of the chosen material; nothing (the row is
// cancelled) when no material is chosen.
std::optional<StockItem> NewStockItem(std::optional<std::int32_t> chosenNum);

// Before storing: QM is kept within 0 and Q.
void StockBeforePost(StockItem& row);

// The row a stored rest becomes: sizes rounded to `decimals`, Q and QM the
// number of pieces, N the rest's name.
StockItem RestStockItem(std::int32_t num, double width, double height, std::int32_t pieces,
                        const std::string& name, int decimals);

// What a stored whole number reads as: beyond the 32-bit range it is no
// value, and `field` is marked damaged in `row`.
std::optional<std::int32_t> StoredStockInteger(StockItem& row, int field, std::int64_t stored);
// The same for a stored length: an infinity or NaN is no value.
std::optional<double> StoredStockLength(StockItem& row, int field, double stored);
// Marks `field` of `row` damaged (a stored value that is no number at all).
void MarkStockDamaged(StockItem& row, int field);
// The text a damaged field shows.
inline constexpr int kMsgDamagedValue = 423;

// Grid cells. A damaged field shows the damaged text; a value typed over it
// mends it.
int StockColumnField(int column);
std::string StockColumnTitle(int column);
std::string StockCellText(const StockItem& row, int column);
// A typed text stored into a cell: lengths take a comma as the point, Q and
// QM whole numbers, N cut to its size. On a text that does not convert the
// row is unchanged and `message` holds the conversion message.
struct StockCellStore {
    bool ok = false;
    std::string message;
};
StockCellStore StoreStockCell(StockItem& row, int column, const std::string& text);
// Whether a typed character is taken by a field ('\b' for Backspace).
bool StockKeyAccepted(int field, char32_t ch);

// Copying: one line of six TAB-separated fields (Num, X, Y, Q, QM, N) per
// row. Marked rows in grid order, every line ending in CR LF; with none
// marked, the current row's line without a line end; "" for an empty table.
std::string CopyStockRows(const StockTable& table);

// Adding from the clipboard: one row per line, fields in the copy's order
// over the new-row values; fields after the sixth are ignored. The first
// field that is not a number of its kind (a negative X, Y or Q counts as
// such, since the grid never takes a '-' there), or a material number that
// `catalogue` does not hold, stops adding with a message naming the field or
// the material and the line; the rows before it are kept.
struct StockPaste {
    std::vector<StockItem> rows;  // to store, in clipboard order, QM rule applied
    StatusMessage status;         // empty when every line was taken
    bool noMaterial = false;      // nothing can be added: no material chosen
};
StockPaste PasteStockRows(const std::string& text, std::optional<std::int32_t> chosenNum,
                          const Catalogue& catalogue);

// Message rows of the paste's refusals, put together as
// "<93>. <412 or 413><field><411><line>" and "<410><Num><411><line>".
inline constexpr int kMsgNoSuchMaterial = 410;
inline constexpr int kMsgClipboardLine = 411;
inline constexpr int kMsgNegativeField = 412;
inline constexpr int kMsgInvalidField = 413;
inline constexpr int kMsgMaterialNumber = 414;

// Sorts of "Сортировка по...", each with its own direction switch: the first
// use sorts descending, the next ascending, and so on.
enum class StockSortKey { X = 0, Y = 1, Q = 2, N = 3 };
struct StockSortState {
    bool ascendingNext[4] = {false, false, false, false};
    // The order last applied, kept when the rows are read again.
    std::optional<StockSortKey> lastKey;
    bool lastDescending = false;
};
// One use of a sort item. Sorting by X keeps the current row; the others
// make the first row current. Marks stay on their rows. Rows equal in the
// key keep their order; empty values come first in ascending order.
void SortStock(StockTable& table, StockSortKey key, StockSortState& state);
// The order last applied by SortStock, applied to freshly read rows.
void ApplyStockOrder(std::vector<StockItem>& rows, const StockSortState& state);
// The X, Y and Q items are enabled only when rows are shown; N always.
bool StockSortEnabled(const StockTable& table, StockSortKey key);

// "Перенести в таблицу материалов". The pieces are the marked rows in grid
// order, or the current row. Each piece becomes a sheet row inserted at the
// top (the last moved first): sizes rounded to Decimals for marked rows,
// Q := QM, Num, Ind := `chosen`, Pr "R", the material's name, KW by the kerf
// rule, Note := N. The stock row keeps Q − QM in Q and QM. A piece without
// sizes or quantity, or with nothing to take (QM below 1), is refused and the
// next one follows. Afterwards every shown row with Q 0 or less goes, the
// sheet table is renumbered with its first row current, and the last stock
// row becomes current and marked.
struct StockTaking {
    std::int64_t id = 0;      // the stock row
    std::int32_t Num = 0;     // its material
    std::int32_t pieces = 0;  // taken from its Q (its QM at the time)

    bool operator==(const StockTaking&) const = default;
};
struct StockTransfer {
    // What leaves each stock row: stored as a decrement of what the row holds
    // then, never as the Q worked out here, so that another workstation's
    // change to the same row is not overwritten.
    std::vector<StockTaking> taken;
    std::vector<StockItem> updated;     // rows that stay, as stored afterwards
    std::vector<std::int64_t> deleted;  // ids of the rows that go
    int moved = 0;
    int refused = 0;
};
StockTransfer MoveStockToSheets(StockTable& stock, SheetTable& rxM, const Catalogue& catalogue, int chosen,
                                const Options& options);
// After a transfer the last stock row is current and marked.
void SelectLastStockRow(StockTable& stock);

// "Перенести на склад". The rows are the marked sheet rows or the current
// one. Each becomes a stock row under its own material: X, Y, Q, QM := Q,
// N := Note. A row without sizes or with Q below 1 cannot be a stock row
// and stays in the sheet table. With no material chosen nothing returns.
struct SheetReturn {
    std::vector<StockItem> added;              // to store, in sheet table order
    std::vector<std::size_t> returnedSheets;   // positions of the rows they came from
    int refused = 0;
    bool noMaterial = false;
};
SheetReturn SheetsToStock(const SheetTable& rxM, std::optional<std::int32_t> chosenNum);
// After the database has taken the rows: they leave the sheet table, which is
// renumbered; the current row stays on its row or the one after it.
void RemoveReturnedSheets(SheetTable& rxM, const std::vector<std::size_t>& positions);

// The batch tool's "take": Q pieces leave a stock row. Refused (message
// returned, row unchanged) when `q` is below 1 or above what is in stock, or
// when the row's Q or QM is damaged.
// QM follows the QM rule; a row left with 0 pieces is to be deleted.
std::string TakeFromStock(StockItem& row, std::int32_t q);
// Refusal of a new row for "add", empty when it may be stored.
std::string CheckNewStockItem(const StockItem& row);

}  // namespace kalvex
