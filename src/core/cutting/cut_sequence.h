#pragma once
// The saw operator's sequence of one sheet: numbered guillotine cuts in the
// order a sawyer works, each running fully across the piece it splits at
// that moment. Trims first, then the cuts across the usable area, then each
// strip from the sheet's origin outward, depth first.
//
//   SheetCutInput in = SheetCutInputOf(store, slot, material, sheet);
//   SheetCutSequence seq = BuildCutSequence(in);
//   if (!seq.ok()) ... seq.fault, seq.faultItem
//
// Coordinates are those of the layout records (x from the sheet's left edge,
// y from its top edge, trims included), in millimetres.

#include <cstdint>
#include <string>
#include <vector>

#include "core/engine/store.h"

namespace kalvex {

enum class CutDirection {
    Vertical,    // a line of constant x ("V")
    Horizontal,  // a line of constant y ("H")
};

struct SequenceCut {
    int number = 0;  // 1..n on the sheet, in sawing order
    int stage = 0;   // 0 trims, 1 across the usable area, 2, 3, ... below
    CutDirection direction = CutDirection::Vertical;
    double pos = 0;   // the side of the kerf band nearest the sheet's origin
    double from = 0;  // where the cut starts along its line (the piece's near end)
    double to = 0;    // where it ends (the piece's far end)
    double kerf = 0;  // width of the kerf band
    double length() const { return to - from; }
};

// What must come out of the sheet as a piece of its own.
enum class CutItemKind { Detail, Rest };

struct CutItem {
    CutItemKind kind = CutItemKind::Detail;
    std::int32_t id = 0;      // the detail's Id, or the rest's Number
    std::int32_t number = 0;  // what the user sees: the detail's NC, or the rest's Number
    double x = 0, y = 0, w = 0, h = 0;
};

struct SheetCutInput {
    double X = 0, Y = 0;                  // the sheet's size
    double TL = 0, TT = 0, TR = 0, TB = 0;  // trims
    double kerf = 0;                      // the material's saw width
    std::vector<CutItem> items;           // placed details, then marked rests
};

// Why a sheet has no sequence.
enum class CutSequenceFault {
    None,
    OutsideUsableArea,  // an item lies (partly) in a trim or beyond the sheet
    NotGuillotine,      // no cut across a piece frees its items (overlap, pinwheel, ...)
};

struct SheetCutSequence {
    std::vector<SequenceCut> cuts;  // empty when the sheet cannot be cut this way
    CutSequenceFault fault = CutSequenceFault::None;
    CutItem faultItem;               // an item of the piece that could not be cut
    double totalLength = 0;          // sum of the cuts' lengths
    int deepestStage = 0;

    bool ok() const { return fault == CutSequenceFault::None; }
    int count() const { return static_cast<int>(cuts.size()); }
};

// The sequence of a sheet with its items. Items closer than 0.001 mm to an
// edge or to each other count as touching it.
SheetCutSequence BuildCutSequence(const SheetCutInput& input);

// The input of sheet `sheet` of material `material` in `slot`: its placed
// details and the rests marked on it, the slot's kerf of the material. A
// repeat (RepeatOf >= 0) is cut like the sheet it repeats. A sheet without a
// placed detail gets no items.
SheetCutInput SheetCutInputOf(const LayoutStore& store, int slot, int material, int sheet);

// The message-table text of a fault for the language index (1 Russian,
// 2 English, 3 Polish), with the item named.
std::string CutSequenceFaultText(const SheetCutSequence& sequence, int language);

}  // namespace kalvex
