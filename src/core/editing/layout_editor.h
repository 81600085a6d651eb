#pragma once
// Manual editing of the shown layout: moving details between sheets and the
// unplaced strip, turning them, emptying a sheet, marking, renaming and
// unmarking rests, with an undo history that belongs to the slot. Every
// change is written into the records of the store's shown slot, and the
// repeats of a sheet follow every change of it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/editing/edit_refusal.h"
#include "core/editing/free_rect.h"
#include "core/engine/random.h"
#include "core/engine/store.h"

namespace kalvex {

// What a drag carries, set when it starts and read by drag-over and drop.
struct DragState {
    int DragSource = 2;  // 0 from a sheet diagram, 1 from the unplaced strip, 2 neither
    std::int32_t DragId = -1;
    std::int32_t DragNum = 0;
    std::int32_t DragMatIndex = 0;
    std::int32_t DragCount = 1;
    bool DragRotated = false;  // the dragged tile's orientation
    float DropX = -1, DropY = -1, DropHeight = -1;
};

// Where a dragged tile lies.
enum class TileSource { Sheet, Strip, Other };

// The drag state of a tile: on a sheet it counts the diagram's copies, in
// the strip its unplaced count.
DragState StartDrag(const Detail& detail, bool tileRotated, TileSource source, std::int32_t sheetCopies,
                    std::int32_t unplacedCount);

// The drag-over of a sheet diagram: (px, py) is the cursor in the diagram's
// client pixels, (width, height) the diagram's size. Writes DropX, DropY and
// DropHeight (also when refusing) and answers whether the drop is accepted,
// or why not.
EditAnswer DragOverSheet(const LayoutStore& store, DragState& drag, int matIndex, int sheetIndex, int px, int py,
                   int width, int height, float pixelScale, bool placeBottomUp);

// The orientation a dragged detail takes on a sheet: a detail that may be
// rotated lies as its tile does, any other as its record says.
bool PlacedOrientation(const Detail& detail, const DragState& drag);

// Waste and rest percentages of a sheet.
float WastePercent(const List& sheet);
float RestPercent(const List& sheet);

class LayoutEditor {
public:
    explicit LayoutEditor(LayoutStore& store) : store_(store) {}

    // ---- drops (the three combinations of source and target) ----
    // A sheet tile dropped on the strip: the detail, and one of its kind
    // from every repeat of its sheet, become unplaced.
    bool dropOnStrip(const DragState& drag);
    // A sheet or strip tile dropped on the diagram of sheet `sheetIndex`, at
    // the drag's drop position.
    EditAnswer dropOnSheet(const DragState& drag, int matIndex, int sheetIndex, bool placeBottomUp);

    // The turning click on a tile of a detail that may be rotated. A detail
    // on a sheet turns only when its turned extent stays free at its corner.
    EditAnswer turn(int matIndex, std::int32_t detailId);

    // Alt + right click: the sheet and its repeats lose every detail and
    // rest.
    bool emptySheet(int matIndex, int sheetIndex);

    // ---- rests ----
    // A click at (px, py) on the diagram of the sheet (client pixels). The
    // name is drawn against `stockNotes`; no rest, with the reason, when
    // nothing is marked.
    RestMarkAnswer markRest(int matIndex, int sheetIndex, int px, int py, int width, int height,
                                  float pixelScale, RandomSource& random, const std::vector<std::string>& stockNotes);
    bool unmarkRest(int sheetIndex, std::int32_t number);
    bool unmarkAllRests();
    bool renameRest(std::int32_t number, const std::string& name);
    // Storing in stock is not an edit (it is not undone): the rests of the
    // shown slot with these numbers remember the stock row storing created,
    // here and in the slot's history, so that neither an undo nor a redo
    // brings one back as not stored. Pairs of (the rest as stored, its stock
    // row id).
    void markStored(const std::vector<std::pair<RestM, std::int64_t>>& stored);

    // ---- history of the shown slot ----
    bool canUndo() const;
    bool canRedo() const;
    bool undo();
    bool redo();
    // Forgets the history of `slot` (a new calculation or a restored file
    // replaced it).
    void forgetSlot(int slot);
    // Forgets the shown slot's history when something other than an edit
    // has written the slot since the last edit.
    void revalidate();

    LayoutStore& store() { return store_; }

private:
    struct SheetChange {
        int material = 0, index = 0;
        List before, after;  // without cut segments
    };
    struct DetailChange {
        int material = 0;
        std::int32_t id = 0;
        Detail before, after;
    };
    struct RestChange {
        bool inserted = false;  // false: erased
        int index = 0;
        RestM rest;
    };
    struct RestRename {
        int index = 0;
        std::string before, after;
    };
    struct Step {
        std::vector<SheetChange> sheets;
        std::vector<DetailChange> details;
        std::vector<RestChange> rests;  // in the order they happened
        std::vector<RestRename> renames;
    };
    // The areas of a sheet when the history began: the reference from which
    // every later area is computed, so that any sequence of edits that ends
    // in the same details and rests gives the same float values.
    struct SheetBase {
        float waste = 0, rest = 0;
        long double placed = 0, rests = 0;
    };
    struct SlotHistory {
        bool active = false;
        std::uint64_t fingerprint = 0;  // of the slot after the last edit
        std::vector<std::vector<SheetBase>> base;
        std::vector<Step> undo, redo;
    };

    LayoutStore::Slot& shown() { return store_.slot(store_.ShownSlot); }
    SlotHistory& history() { return histories_[std::size_t(store_.ShownSlot)]; }
    const SlotHistory& history() const { return histories_[std::size_t(store_.ShownSlot)]; }

    // Every edit runs between begin and commit.
    void begin();
    bool commit();
    // Puts back what the open step changed and drops it.
    void rollback();
    void touchSheet(int material, int index);
    Detail& touchDetail(int material, std::size_t position);
    void eraseRest(std::size_t index);
    void appendRest(RestM rest);
    void recomputeAreas(int material, int index);
    bool removeFromSheet(int material, std::int32_t detailId);
    EditRefusal placeOnSheet(const DragState& drag, int material, int sheetIndex, bool placeBottomUp);
    bool applyStep(const Step& step, bool forward);

    List* sheetAt(int material, int index);
    Detail* detailById(int material, std::int32_t id, std::size_t* position = nullptr);

    LayoutStore& store_;
    std::array<SlotHistory, LayoutStore::kSlots> histories_;
    std::optional<Step> step_;
};

// A hash of what edits read and write in a slot: sheets by position,
// details in any order (reports sort them), rests in order. Cut segments and
// the reports' scratch flag are left out.
std::uint64_t SlotFingerprint(const LayoutStore::Slot& slot);

}  // namespace kalvex
