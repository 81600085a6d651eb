#pragma once
// The list of previous layouts, the grouping of identical sheets and the
// detail placement list.

#include <cstdint>
#include <string>
#include <vector>

#include "core/app/options.h"
#include "core/engine/random.h"
#include "core/engine/store.h"
#include "core/job/catalogue.h"

namespace kalvex {

// The items of the combo box `bsSkinHistory`: item k stands for slot k.
struct LayoutHistory {
    std::vector<std::string> items;
    int selected = -1;      // the selected item, -1 for none
    std::string editText;   // what the combo shows in its edit field
};

// Adds the entry of slot `slot` (the slot just filled and shown, before
// NextSlot advances). Slot 100 does not extend the list: item 99 is
// selected while the edit field shows `text`.
void AddHistoryEntry(LayoutHistory& history, int slot, const std::string& text);

// Picking the selected item: ShownSlot becomes its index. False (nothing
// changed) when no item is selected; the caller then rebuilds the diagrams.
// Also false while a calculation runs, and for a layout dropped to bound the
// history's memory (its slot is Released).
bool PickHistoryItem(const LayoutHistory& history, LayoutStore& store);

// The number of placed details of material `material` on sheet `sheet`, for
// every detail number 1..detailKinds (index 0 stands for number 1).
std::vector<std::int32_t> SheetSignature(const std::vector<Detail>& details, int sheet, int detailKinds);

// Makes every other sheet of `material` that comes from the same table row,
// is used and carries the same count of every detail number a repeat of
// `sheet`; rests of the repeats are removed, those of the master count one
// piece more. `detailKinds` is the detail table's row count. Sheets already
// repeating a master are left to their group.
void GroupRepeats(LayoutStore& store, int slot, int material, int sheet, int detailKinds);
// GroupRepeats for every calculated material and every sheet that still
// carries its own layout.
// Neither touches a slot that a calculation is filling, nor does
// DetailPlacementRows read one.
void GroupAllSheets(LayoutStore& store, int slot, int detailKinds);
// Turns every group back into independent sheets: each repeat gets the
// master's detail positions and its own copies of the master's rests.
// `random` is seeded from the clock by the window; it numbers the new rests.
void UngroupAllSheets(LayoutStore& store, int slot, int detailKinds, RandomSource& random);

// The largest detail number in a slot (for callers without a detail table).
int LargestDetailNumber(const LayoutStore& store, int slot);

// One row of the detail placement list `LID`.
struct DetailPlacementRow {
    int imageIndex = 0;      // the material's array index: picture of `ImLM`
    std::string material;    // caption
    std::int32_t NC = 0;
    std::string size;        // "X x Y" in detail length units, `Decimals` decimals
    int quantity = 0;
    int placed = 0;
    std::string note;
};

// Message rows of the history combo, the viewing-mode menu and `TfrmDetail`.
inline constexpr int kMsgHistoryLabel = 104;      // "Предыдущие раскрои  "
inline constexpr int kMsgUniqueSheetsOnly = 268;  // MenuItem4
inline constexpr int kMsgAllSheets = 269;         // MenuItem5
inline constexpr int kMsgViewingMode = 270;       // hint of bVL
inline constexpr int kMsgPlacementCaption = 102;  // caption of TfrmDetail, hint of bSDET
inline constexpr int kPlacementColumns[6] = {1, 100, 60, 52, 101, 53};

// The rows of the detail placement list. Sorts every material's details of
// `slot` by NC, as the window's list does (the records are reordered).
std::vector<DetailPlacementRow> DetailPlacementRows(LayoutStore& store, int slot, const Catalogue& catalogue,
                                                    const Options& options);

}  // namespace kalvex
