/*
 * Carries out the hand edits of the shown layout slot and keeps an undo and redo history for each
 * slot. The edits move, turn and release details, empty sheets, and mark, unmark and rename rests.
 * Each edit calls begin, changes records only through touchSheet, touchDetail, eraseRest and
 * appendRest, which log before-images into the open Step, and ends with commit or rollback. A slot
 * fingerprint taken after each step lets begin, undo and redo tell when something else rewrote the
 * slot, and then the history is dropped.
 */
#include "core/editing/layout_editor.h"

#include <algorithm>
#include <cstring>

#include "core/common/rounding.h"
#include "core/editing/rest_names.h"

namespace kalvex {

namespace {

// Bound handed to the random source when a rest number is drawn; one is added to the draw.
constexpr std::int32_t kRestNumberRange = 214748364;

// A sheet record as history keeps it: cut segments belong to the cut-line
// computation, not to edits.
List withoutCuts(const List& sheet) {
    // Cuts and CutLength are blanked so that snapshots and comparisons ignore them. hashSheet
    // leaves them out too, so a cut-line run alone does not change the fingerprint.
    List copy;
    copy = sheet;
    copy.Cuts.clear();
    copy.CutLength = 0;
    return copy;
}

bool sameSheet(const List& a, const List& b) { return withoutCuts(a) == withoutCuts(b); }

bool sameDetail(const Detail& a, const Detail& b) {
    // Copying b's ReportMark into a copy of a makes details that differ only in that mark compare
    // equal.
    Detail copy = a;
    copy.ReportMark = b.ReportMark;
    return copy == b;
}

void restoreSheet(List& sheet, const List& saved) {
    // The live cuts are taken before the saved record is assigned over the sheet, then put back.
    std::vector<CutSegment> cuts = std::move(sheet.Cuts);
    const float cutLength = sheet.CutLength;
    sheet = saved;
    sheet.Cuts = std::move(cuts);
    sheet.CutLength = cutLength;
}

void restoreDetail(Detail& d, const Detail& saved) {
    // The live ReportMark survives, matching sameDetail, which ignores it.
    const std::uint8_t mark = d.ReportMark;
    d = saved;
    d.ReportMark = mark;
}

// A byte-wise 64-bit hash: each byte is xored into the state, which is then multiplied by a fixed
// constant. add(T) feeds an object's raw bytes; add(string) feeds the length first, so "ab" then
// "c" hashes apart from "a" then "bc".
class Hasher {
public:
    template <class T>
    void add(const T& v) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes) byte(b);
    }
    void add(const std::string& s) {
        add(s.size());
        for (char c : s) byte(static_cast<unsigned char>(c));
    }
    std::uint64_t value() const { return h_; }

private:
    void byte(unsigned char b) {
        h_ ^= b;
        h_ *= 1099511628211ull;
    }
    std::uint64_t h_ = 14695981039346656037ull;
};

// Hashes the fields that withoutCuts keeps; Cuts and CutLength are left out.
std::uint64_t hashSheet(const List& s) {
    Hasher h;
    h.add(s.X), h.add(s.Y), h.add(s.UX), h.add(s.UY), h.add(s.SheetId), h.add(s.NC), h.add(s.Num), h.add(s.PRT);
    h.add(s.MatIndex), h.add(s.TL), h.add(s.TT), h.add(s.TR), h.add(s.TB), h.add(s.DetailCount), h.add(s.Used);
    h.add(s.Note), h.add(s.Area), h.add(s.RestArea), h.add(s.WasteArea), h.add(s.Copies), h.add(s.RepeatOf);
    h.add(s.Pr), h.add(s.FirstCut), h.add(s.Turned);
    return h.value();
}

std::uint64_t hashDetail(const Detail& d) {
    Hasher h;
    h.add(d.X), h.add(d.Y), h.add(d.Id), h.add(d.Num), h.add(d.MatIndex), h.add(d.PosX), h.add(d.PosY), h.add(d.NC);
    h.add(d.SheetIndex), h.add(d.Rotation), h.add(d.Rotated), h.add(d.Placed), h.add(d.Area), h.add(d.NameE);
    h.add(d.PD), h.add(d.Fold), h.add(d.SetZ), h.add(d.Note), h.add(d.Aux1), h.add(d.Aux3);
    return h.value();
}

std::uint64_t hashRest(const RestM& r) {
    Hasher h;
    h.add(r.Area), h.add(r.X), h.add(r.Y), h.add(r.W), h.add(r.H), h.add(r.Pieces), h.add(r.Number);
    h.add(r.SheetIndex), h.add(r.Num), h.add(r.MatIndex), h.add(r.Name), h.add(r.StockId);
    return h.value();
}

}  // namespace

std::uint64_t SlotFingerprint(const LayoutStore::Slot& slot) {
    Hasher h;
    // Sheets and rests are hashed in order, and each vector's size is mixed in. Detail hashes are
    // summed per material, so the order of one material's details does not enter the fingerprint.
    h.add(slot.Sheets.size());
    for (const auto& sheets : slot.Sheets) {
        h.add(sheets.size());
        for (const List& s : sheets) h.add(hashSheet(s));
    }
    h.add(slot.Details.size());
    for (const auto& details : slot.Details) {
        std::uint64_t sum = 0;
        for (const Detail& d : details) sum += hashDetail(d);
        h.add(details.size());
        h.add(sum);
    }
    h.add(slot.Rests.size());
    for (const RestM& r : slot.Rests) h.add(hashRest(r));
    return h.value();
}

// ---- drags ----

DragState StartDrag(const Detail& detail, bool tileRotated, TileSource source, std::int32_t sheetCopies,
                    std::int32_t unplacedCount) {
    // DragSource is 0 for a sheet tile, which counts the sheet's copies, and 1 for a strip tile,
    // which counts the unplaced copies. Any other source is 2 with count 1, which DragOverSheet
    // and dropOnSheet refuse as Gone.
    DragState drag;
    drag.DragSource = 2;
    drag.DragId = detail.Id;
    drag.DragNum = detail.Num;
    drag.DragMatIndex = detail.MatIndex;
    drag.DragRotated = tileRotated;
    drag.DragCount = 1;
    if (source == TileSource::Sheet) {
        drag.DragCount = sheetCopies;
        drag.DragSource = 0;
    } else if (source == TileSource::Strip) {
        drag.DragCount = unplacedCount;
        drag.DragSource = 1;
    }
    return drag;
}

bool PlacedOrientation(const Detail& detail, const DragState& drag) {
    // A detail with Rotation 1 takes the drag's orientation; any other detail keeps its stored
    // Rotated.
    return detail.Rotation == 1 ? drag.DragRotated : detail.Rotated == 1;
}

EditAnswer DragOverSheet(const LayoutStore& store, DragState& drag, int m, int sheetIndex, int px, int py,
                         int width, int height, float pixelScale, bool placeBottomUp) {
    // Previews a drop without changing the layout. Once the sheet exists and its Num matches the
    // drag, DropX, DropY and DropHeight are set from the free rectangle, even when a later check
    // refuses. A none rectangle leaves DropX at -1, which placeOnSheet reads as EdgeBand.
    const LayoutStore::Slot& slot = store.slot(store.ShownSlot);
    if (m < 0 || std::size_t(m) >= slot.Sheets.size() || sheetIndex < 0 ||
        std::size_t(sheetIndex) >= slot.Sheets[std::size_t(m)].size() || pixelScale <= 0)
        return {EditRefusal::Gone};
    const List& sheet = slot.Sheets[std::size_t(m)][std::size_t(sheetIndex)];
    const double s = pixelScale;
    // Pixels become millimetres by dividing by the scale: px 300 at scale 0.5 is 600 mm.
    const double xm = roundTo(px / s, 5), ym = roundTo(py / s, 5);
    if (sheet.Num != drag.DragNum) return {EditRefusal::OtherMaterial};
    // The pointer must lie strictly inside the trims, measured in pixels against the given width
    // and height.
    const bool inside = px > sheet.TL * s && px < width - sheet.TR * s && py > sheet.TT * s && py < height - sheet.TB * s;
    const float kerf = std::size_t(m) < store.MaterialKerf.size() ? store.MaterialKerf[std::size_t(m)] : 0.0f;
    const FreeRect r = FindFreeRect(slot, sheetIndex, sheet.Num, m, kerf, ym, xm);
    drag.DropX = r.x0;
    drag.DropY = r.y0;
    drag.DropHeight = r.y1 - r.y0;
    if (std::size_t(drag.DragMatIndex) >= slot.Details.size()) return {EditRefusal::Gone};
    const Detail* detail = nullptr;
    for (const Detail& d : slot.Details[std::size_t(drag.DragMatIndex)])
        if (d.Id == drag.DragId) {
            detail = &d;
            break;
        }
    if (!detail) return {EditRefusal::Gone};
    // The copies decide for the whole diagram, so they are named first.
    if (drag.DragSource == 0) {
        if (sheet.Copies != drag.DragCount) return {EditRefusal::CopiesDiffer, sheet.Copies, drag.DragCount};
    } else if (drag.DragSource == 1) {
        if (sheet.Copies > drag.DragCount) return {EditRefusal::TooFewCopies, sheet.Copies, drag.DragCount};
    } else {
        return {EditRefusal::Gone};
    }
    // After the copies, refusals come in the order trims, edge band, size, overlap.
    if (!inside) return {EditRefusal::WithinTrims};
    if (r.none()) return {EditRefusal::EdgeBand};
    const bool rotated = PlacedOrientation(*detail, drag);
    const float w = ExtentX(*detail, rotated), h = ExtentY(*detail, rotated);
    if (!(r.x1 - r.x0 >= w && r.y1 - r.y0 >= h)) return {EditRefusal::TooSmall};
    // Placing bottom-up aligns the detail with the rectangle's bottom: y0 = 100, height 600 and h
    // = 200 give y = 500.
    const double y = placeBottomUp ? double(r.y0) + drag.DropHeight - h : r.y0;
    if (!PlacementIsClear(slot, m, sheetIndex, r.x0, y, w, h, kerf)) return {EditRefusal::Overlap};
    return {};
}

// A zero Area gives 0 rather than dividing; WasteArea 250 of Area 1000 gives 25.
float WastePercent(const List& sheet) { return sheet.Area != 0 ? sheet.WasteArea * 100 / sheet.Area : 0; }
float RestPercent(const List& sheet) { return sheet.Area != 0 ? sheet.RestArea * 100 / sheet.Area : 0; }

// ---- records ----

List* LayoutEditor::sheetAt(int m, int index) {
    // Null for an index outside the shown slot.
    auto& all = shown().Sheets;
    if (m < 0 || std::size_t(m) >= all.size() || index < 0 || std::size_t(index) >= all[std::size_t(m)].size())
        return nullptr;
    return &all[std::size_t(m)][std::size_t(index)];
}

// Searches linearly by Id; `position` receives the index that touchDetail needs.
Detail* LayoutEditor::detailById(int m, std::int32_t id, std::size_t* position) {
    auto& all = shown().Details;
    if (m < 0 || std::size_t(m) >= all.size()) return nullptr;
    auto& details = all[std::size_t(m)];
    for (std::size_t i = 0; i < details.size(); ++i)
        if (details[i].Id == id) {
            if (position) *position = i;
            return &details[i];
        }
    return nullptr;
}

// ---- steps ----

void LayoutEditor::begin() {
    // Each edit opens here. When no history is active or the fingerprint differs, the base sums
    // are rebuilt: each sheet's waste and rest areas, plus the areas of the details placed on it
    // and the rests marked on it.
    SlotHistory& h = history();
    LayoutStore::Slot& slot = shown();
    const std::uint64_t fingerprint = SlotFingerprint(slot);
    if (!h.active || h.fingerprint != fingerprint) {
        // Something other than an edit (a calculation, a restored file, the
        // grouping of sheets) wrote the slot: its history starts again here.
        h = SlotHistory{};
        h.active = true;
        h.base.resize(slot.Sheets.size());
        for (std::size_t m = 0; m < slot.Sheets.size(); ++m) {
            h.base[m].resize(slot.Sheets[m].size());
            for (std::size_t e = 0; e < slot.Sheets[m].size(); ++e) {
                h.base[m][e].waste = slot.Sheets[m][e].WasteArea;
                h.base[m][e].rest = slot.Sheets[m][e].RestArea;
            }
            if (m < slot.Details.size())
                for (const Detail& d : slot.Details[m])
                    if (d.Placed == 1 && d.SheetIndex >= 0 && std::size_t(d.SheetIndex) < h.base[m].size())
                        h.base[m][std::size_t(d.SheetIndex)].placed += d.Area;
        }
        // A rest counts only when its sheet's Num matches, the same test recomputeAreas applies.
        for (const RestM& r : slot.Rests) {
            const auto m = std::size_t(r.MatIndex);
            if (m < h.base.size() && r.SheetIndex >= 0 && std::size_t(r.SheetIndex) < h.base[m].size() &&
                slot.Sheets[m][std::size_t(r.SheetIndex)].Num == r.Num)
                h.base[m][std::size_t(r.SheetIndex)].rests += r.Area;
        }
    }
    // The touch functions, eraseRest and appendRest write into step_, so they work only between
    // begin and commit or rollback.
    step_ = Step{};
}

bool LayoutEditor::commit() {
    // After-images are read now, once every change of the step is done.
    Step step = std::move(*step_);
    step_.reset();
    for (SheetChange& c : step.sheets) c.after = withoutCuts(*sheetAt(c.material, c.index));
    for (DetailChange& c : step.details) c.after = *detailById(c.material, c.id);
    // Entries whose record came back unchanged are dropped. An edit that changed nothing returns
    // false without touching undo or redo.
    std::erase_if(step.sheets, [](const SheetChange& c) { return sameSheet(c.before, c.after); });
    std::erase_if(step.details, [](const DetailChange& c) { return sameDetail(c.before, c.after); });
    std::erase_if(step.renames, [](const RestRename& c) { return c.before == c.after; });
    SlotHistory& h = history();
    // The fingerprint is refreshed even for an empty step, which keeps the history valid for the
    // next edit.
    h.fingerprint = SlotFingerprint(shown());
    if (step.sheets.empty() && step.details.empty() && step.rests.empty() && step.renames.empty()) return false;
    h.undo.push_back(std::move(step));
    h.redo.clear();
    return true;
}

void LayoutEditor::rollback() {
    Step step = std::move(*step_);
    step_.reset();
    // After-images are needed because applyStep, going backward, first checks that each record
    // still equals its after-image.
    for (SheetChange& c : step.sheets) c.after = withoutCuts(*sheetAt(c.material, c.index));
    for (DetailChange& c : step.details) c.after = *detailById(c.material, c.id);
    applyStep(step, false);
    history().fingerprint = SlotFingerprint(shown());
}

void LayoutEditor::touchSheet(int m, int index) {
    // Only the first touch of a sheet in a step records its before-image, so the step keeps the
    // state at begin. Call it before changing the sheet.
    for (const SheetChange& c : step_->sheets)
        if (c.material == m && c.index == index) return;
    step_->sheets.push_back({m, index, withoutCuts(*sheetAt(m, index)), {}});
}

Detail& LayoutEditor::touchDetail(int m, std::size_t position) {
    // `position` must index the material's details; changes are logged by Id.
    Detail& d = shown().Details[std::size_t(m)][position];
    for (const DetailChange& c : step_->details)
        if (c.material == m && c.id == d.Id) return d;
    step_->details.push_back({m, d.Id, d, {}});
    return d;
}

void LayoutEditor::eraseRest(std::size_t index) {
    auto& rests = shown().Rests;
    // The index and the record are logged before erasing so that undo can reinsert the rest at the
    // same place. Callers that erase several rests go from the back, which keeps each logged index
    // valid for the reverse replay.
    step_->rests.push_back({false, int(index), rests[index]});
    rests.erase(rests.begin() + std::ptrdiff_t(index));
}

void LayoutEditor::appendRest(RestM rest) {
    auto& rests = shown().Rests;
    step_->rests.push_back({true, int(rests.size()), rest});
    rests.push_back(std::move(rest));
}

void LayoutEditor::recomputeAreas(int m, int e) {
    // Updates the sheet's RestArea and WasteArea by adding to the base sums what has changed since
    // the history began.
    List* sheet = sheetAt(m, e);
    if (!sheet) return;
    touchSheet(m, e);
    const LayoutStore::Slot& slot = shown();
    long double placed = 0, rests = 0;
    bool anyPlaced = false, anyRest = false;
    for (const Detail& d : slot.Details[std::size_t(m)])
        if (d.Placed == 1 && d.SheetIndex == e) placed += d.Area, anyPlaced = true;
    for (const RestM& r : slot.Rests)
        if (r.SheetIndex == e && r.Num == sheet->Num) rests += r.Area, anyRest = true;
    SlotHistory& h = history();
    SheetBase base;
    if (std::size_t(m) < h.base.size() && std::size_t(e) < h.base[std::size_t(m)].size())
        base = h.base[std::size_t(m)][std::size_t(e)];
    else
        base = {sheet->Area, 0, 0, 0};
    // Sums of float areas are exact in long double, so the result depends
    // only on which details and rests the sheet holds, not on the road there.
    sheet->RestArea = anyRest ? float((long double)base.rest - base.rests + rests) : 0.0f;
    // Example: base waste 1000 with 500 placed, now 400 placed and no rests, gives 1000 + 500 -
    // 400 = 1100. With nothing placed and no rest the whole Area is waste; with no rest RestArea
    // is 0.
    sheet->WasteArea = anyPlaced || anyRest
                           ? float((long double)base.waste + base.placed - placed + base.rests - rests)
                           : sheet->Area;
}

// ---- detail moves ----

bool LayoutEditor::removeFromSheet(int m, std::int32_t id) {
    // Unplaces a placed detail from its diagram sheet. When that sheet has several copies, it also
    // unplaces one placed detail of the same NC from each of the sheet's repeat sheets.
    std::size_t pos = 0;
    Detail* d = detailById(m, id, &pos);
    if (!d || d->Placed != 1) return false;
    const List* diagram = sheetAt(m, d->SheetIndex);
    if (!diagram) return false;
    const std::uint16_t nc = diagram->NC;
    const std::uint16_t kind = d->NC;
    auto& sheets = shown().Sheets[std::size_t(m)];
    int master = -1;
    std::int32_t copies = 0;
    std::uint8_t rotated = 0;
    for (std::size_t e = 0; e < sheets.size(); ++e) {
        List& sheet = sheets[e];
        // Only the sheet the detail sits on passes, and it must be used, non-empty and have
        // copies.
        if (sheet.NC != nc || !sheet.Used || !sheet.DetailCount || !sheet.Copies) continue;
        if (d->Placed != 1 || d->NC != kind || d->SheetIndex != int(e)) continue;
        touchSheet(m, int(e));
        sheet.DetailCount -= 1;
        // The sheet stays Used only while it holds details.
        sheet.Used = sheet.DetailCount > 0;
        Detail& moved = touchDetail(m, pos);
        moved.Placed = 0;
        rotated = moved.Rotated;
        copies = sheet.Copies;
        master = int(e);
        recomputeAreas(m, int(e));
        break;
    }
    if (master < 0) return false;
    // Repeat sheets have the same NC, RepeatOf pointing at this sheet, Used set, and DetailCount
    // and Copies both 0. On each one, the first placed detail of the same NC is unplaced and takes
    // the removed detail's Rotated.
    if (copies > 1) {
        auto& details = shown().Details[std::size_t(m)];
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            const List& repeat = sheets[i];
            if (repeat.NC != nc || repeat.RepeatOf != master || !repeat.Used || repeat.DetailCount != 0 ||
                repeat.Copies != 0)
                continue;
            for (std::size_t k = 0; k < details.size(); ++k)
                if (details[k].Placed == 1 && details[k].NC == kind && details[k].SheetIndex == int(i)) {
                    Detail& copy = touchDetail(m, k);
                    copy.Placed = 0;
                    copy.Rotated = rotated;
                    break;
                }
        }
    }
    return true;
}

EditRefusal LayoutEditor::placeOnSheet(const DragState& drag, int m, int target, bool placeBottomUp) {
    // Places an unplaced detail at the drag's drop point, checks it again against the current
    // layout, then mirrors it onto the target's repeat sheets.
    std::size_t pos = 0;
    Detail* d = detailById(m, drag.DragId, &pos);
    List* sheet = sheetAt(m, target);
    if (!d || !sheet || d->Placed != 0) return EditRefusal::Gone;
    // A negative DropX is the none rectangle.
    if (drag.DropX < 0) return EditRefusal::EdgeBand;
    const bool rotated = PlacedOrientation(*d, drag);
    const float w = ExtentX(*d, rotated), h = ExtentY(*d, rotated);
    const float y = placeBottomUp ? drag.DropY + drag.DropHeight - h : drag.DropY;
    const float kerf = std::size_t(m) < store_.MaterialKerf.size() ? store_.MaterialKerf[std::size_t(m)] : 0.0f;
    if (!PlacementIsClear(shown(), m, target, drag.DropX, y, w, h, kerf)) return EditRefusal::Overlap;

    Detail& placed = touchDetail(m, pos);
    placed.Placed = 1;
    // Only details with Rotation 1 take the drag's orientation.
    if (placed.Rotation == 1) placed.Rotated = drag.DragRotated ? 1 : 0;
    placed.SheetIndex = target;
    placed.PosX = drag.DropX;
    placed.PosY = y;
    const std::uint16_t kind = placed.NC;
    touchSheet(m, target);
    sheet->DetailCount += 1;
    sheet->Used = sheet->DetailCount != 0;
    recomputeAreas(m, target);

    auto& sheets = shown().Sheets[std::size_t(m)];
    auto& details = shown().Details[std::size_t(m)];
    const std::uint16_t nc = sheet->NC;
    // On each repeat sheet (same NC, RepeatOf equal to the target, Used, DetailCount and Copies
    // 0), the first unplaced detail of the same NC is marked placed there.
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const List& repeat = sheets[i];
        if (repeat.NC != nc || repeat.RepeatOf != target || !repeat.Used || repeat.DetailCount != 0 ||
            repeat.Copies != 0)
            continue;
        for (std::size_t k = 0; k < details.size(); ++k)
            if (details[k].Placed == 0 && details[k].NC == kind) {
                Detail& copy = touchDetail(m, k);
                copy.Placed = 1;
                copy.SheetIndex = int(i);
                break;
            }
    }
    return EditRefusal::None;
}

bool LayoutEditor::dropOnStrip(const DragState& drag) {
    // Only a detail dragged from a sheet can go back to the strip; the removal and the commit form
    // one undo step.
    if (drag.DragSource != 0) return false;
    begin();
    if (!removeFromSheet(drag.DragMatIndex, drag.DragId)) {
        rollback();
        return false;
    }
    return commit();
}

EditAnswer LayoutEditor::dropOnSheet(const DragState& drag, int m, int target, bool placeBottomUp) {
    const List* sheet = sheetAt(m, target);
    if (!sheet) return {EditRefusal::Gone};
    // These checks repeat DragOverSheet's checks before begin, so a refusal here records nothing.
    if (drag.DragMatIndex != m || sheet->Num != drag.DragNum) return {EditRefusal::OtherMaterial};
    if (drag.DragSource == 0) {
        if (sheet->Copies != drag.DragCount) return {EditRefusal::CopiesDiffer, sheet->Copies, drag.DragCount};
    } else if (drag.DragSource == 1) {
        if (sheet->Copies > drag.DragCount) return {EditRefusal::TooFewCopies, sheet->Copies, drag.DragCount};
    } else {
        return {EditRefusal::Gone};
    }
    begin();
    EditRefusal refusal = EditRefusal::None;
    // A sheet drag is removed first, which frees its old place so the clearance test does not see
    // the detail itself. Removing and placing share one step, so undo restores both.
    if (drag.DragSource == 0 && !removeFromSheet(m, drag.DragId)) refusal = EditRefusal::Gone;
    if (refusal == EditRefusal::None) refusal = placeOnSheet(drag, m, target, placeBottomUp);
    if (refusal != EditRefusal::None) {
        // A refused drop leaves the layout as it was.
        rollback();
        return {refusal};
    }
    commit();
    return {};
}

EditAnswer LayoutEditor::turn(int m, std::int32_t id) {
    std::size_t pos = 0;
    Detail* d = detailById(m, id, &pos);
    if (!d) return {EditRefusal::Gone};
    if (d->Rotation != 1) return {EditRefusal::NotTurnable};
    if (d->Placed == 1) {
        // A placed detail is tested with its extents swapped at the same PosX and PosY, ignoring
        // itself; an unplaced detail just flips Rotated.
        const bool turned = d->Rotated != 1;
        const float kerf = std::size_t(m) < store_.MaterialKerf.size() ? store_.MaterialKerf[std::size_t(m)] : 0.0f;
        if (!PlacementIsClear(shown(), m, d->SheetIndex, d->PosX, d->PosY, ExtentX(*d, turned), ExtentY(*d, turned),
                              kerf, id))
            return {EditRefusal::TurnOverlap};
    }
    begin();
    Detail& t = touchDetail(m, pos);
    t.Rotated = t.Rotated == 1 ? 0 : 1;
    commit();
    return {};
}

bool LayoutEditor::emptySheet(int m, int e) {
    List* sheet = sheetAt(m, e);
    if (!sheet) return false;
    begin();
    touchSheet(m, e);
    sheet->DetailCount = 0;
    sheet->Used = 0;
    auto& details = shown().Details[std::size_t(m)];
    // release unplaces each detail placed on the given sheet index and clears its Rotated.
    auto release = [&](int index) {
        for (std::size_t k = 0; k < details.size(); ++k)
            if (details[k].Placed == 1 && details[k].SheetIndex == index) {
                Detail& d = touchDetail(m, k);
                d.Placed = 0;
                d.Rotated = 0;
            }
    };
    release(e);
    // Repeat sheets are released only when the emptied sheet has more than one copy.
    if (sheet->Copies > 1) {
        const auto& sheets = shown().Sheets[std::size_t(m)];
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            const List& repeat = sheets[i];
            if (repeat.NC == sheet->NC && repeat.RepeatOf == e && repeat.Used && repeat.DetailCount == 0 &&
                repeat.Copies == 0)
                release(int(i));
        }
    }
    auto& rests = shown().Rests;
    // Going backward keeps the indices still to be visited valid after each erase.
    for (std::size_t i = rests.size(); i-- > 0;)
        if (rests[i].SheetIndex == e && rests[i].Num == sheet->Num) eraseRest(i);
    recomputeAreas(m, e);
    // Returns false when nothing changed.
    return commit();
}

// ---- rests ----

RestMarkAnswer LayoutEditor::markRest(int m, int e, int px, int py, int width, int height, float pixelScale,
                                      RandomSource& random, const std::vector<std::string>& stockNotes) {
    const List* sheet = sheetAt(m, e);
    // Everything up to begin only checks, so a refused mark records nothing. Coordinates go to
    // millimetres through roundTo with 3 places.
    if (!sheet || pixelScale <= 0) return {std::nullopt, EditRefusal::Gone};
    const double s = pixelScale;
    if (!(px > sheet->TL * s && px < width - sheet->TR * s && py > sheet->TT * s && py < height - sheet->TB * s))
        return {std::nullopt, EditRefusal::WithinTrims};
    const float kerf = std::size_t(m) < store_.MaterialKerf.size() ? store_.MaterialKerf[std::size_t(m)] : 0.0f;
    const FreeRect r = FindFreeRect(shown(), e, sheet->Num, m, kerf, roundTo(py / s, 3), roundTo(px / s, 3));
    if (r.none()) return {std::nullopt, EditRefusal::EdgeBand};
    // The rest covers the whole free rectangle found.
    RestM rest;
    rest.X = r.x0;
    rest.Y = r.y0;
    rest.W = r.x1 - r.x0;
    rest.H = r.y1 - r.y0;
    if (!(rest.W > 0 && rest.H > 0)) return {std::nullopt, EditRefusal::NoRestArea};
    // A rest overlapping a detail or another rest would be stored as
    // material that is not there.
    if (!PlacementIsClear(shown(), m, e, rest.X, rest.Y, rest.W, rest.H, kerf))
        return {std::nullopt, EditRefusal::RestOverlap};
    rest.Area = rest.W * rest.H;
    // Pieces follows the sheet's Copies; the name comes from FreeRestName with stockNotes.
    rest.Pieces = sheet->Copies;
    rest.SheetIndex = e;
    rest.Num = sheet->Num;
    rest.MatIndex = m;
    rest.Number = random.Random(kRestNumberRange) + 1;
    rest.Name = FreeRestName(random, stockNotes);
    begin();
    appendRest(rest);
    recomputeAreas(m, e);
    commit();
    return {rest, EditRefusal::None};
}

bool LayoutEditor::unmarkRest(int e, std::int32_t number) {
    const auto& rests = shown().Rests;
    // Removes the last rest with this sheet index and number; that rest's MatIndex picks the sheet
    // whose areas are recomputed.
    for (std::size_t i = rests.size(); i-- > 0;) {
        if (rests[i].SheetIndex != e || rests[i].Number != number) continue;
        const int m = rests[i].MatIndex;
        begin();
        eraseRest(i);
        recomputeAreas(m, e);
        return commit();
    }
    return false;
}

bool LayoutEditor::unmarkAllRests() {
    if (shown().Rests.empty()) return false;
    begin();
    std::vector<std::pair<int, int>> sheets;
    // Sheets are collected before the rests are erased. A sheet listed twice is recomputed twice
    // but logged only once by touchSheet.
    for (const RestM& r : shown().Rests) sheets.emplace_back(r.MatIndex, r.SheetIndex);
    for (std::size_t i = shown().Rests.size(); i-- > 0;) eraseRest(i);
    for (const auto& [m, e] : sheets) recomputeAreas(m, e);
    return commit();
}

bool LayoutEditor::renameRest(std::int32_t number, const std::string& name) {
    auto& rests = shown().Rests;
    // Renames the first rest with this number. When the name is unchanged, commit drops the step
    // and returns false.
    for (std::size_t i = 0; i < rests.size(); ++i)
        if (rests[i].Number == number) {
            begin();
            step_->renames.push_back({int(i), rests[i].Name, name});
            rests[i].Name = name;
            return commit();
        }
    return false;
}

void LayoutEditor::markStored(const std::vector<std::pair<RestM, std::int64_t>>& stored) {
    SlotHistory& h = history();
    // Whether the history matched the slot is read before StockId changes, because hashRest
    // includes StockId.
    const bool current = h.active && h.fingerprint == SlotFingerprint(shown());
    // Numbers restored from a file keep 16 bits only: the place tells rests apart.
    auto idOf = [&stored](const RestM& r) -> std::optional<std::int64_t> {
        for (const auto& [rest, id] : stored)
            if (r.Number == rest.Number && r.SheetIndex == rest.SheetIndex && r.Num == rest.Num && r.X == rest.X &&
                r.Y == rest.Y && r.W == rest.W && r.H == rest.H)
                return id;
        return std::nullopt;
    };
    // Rests are matched by number, sheet index, Num and rectangle, both in the slot and in every
    // undo and redo step, so an undone or redone mark keeps its stock id.
    for (RestM& r : shown().Rests)
        if (const auto id = idOf(r)) r.StockId = *id;
    for (auto* steps : {&h.undo, &h.redo})
        for (Step& step : *steps)
            for (RestChange& c : step.rests)
                if (const auto id = idOf(c.rest)) c.rest.StockId = *id;
    // A history that was already stale stays stale and is dropped by the next check.
    if (current) h.fingerprint = SlotFingerprint(shown());
}

// ---- history ----

bool LayoutEditor::canUndo() const { return history().active && !history().undo.empty(); }
bool LayoutEditor::canRedo() const { return history().active && !history().redo.empty(); }

void LayoutEditor::forgetSlot(int slot) {
    if (slot >= 0 && slot < LayoutStore::kSlots) histories_[std::size_t(slot)] = SlotHistory{};
}

void LayoutEditor::revalidate() {
    SlotHistory& h = history();
    // Drops the shown slot's history when something other than an edit has changed the slot.
    if (h.active && h.fingerprint != SlotFingerprint(shown())) h = SlotHistory{};
}

bool LayoutEditor::applyStep(const Step& step, bool forward) {
    LayoutStore::Slot& slot = shown();
    // Check first: a step applies only to the records it left behind.
    for (const SheetChange& c : step.sheets) {
        const List* s = sheetAt(c.material, c.index);
        if (!s || !sameSheet(*s, forward ? c.before : c.after)) return false;
    }
    for (const DetailChange& c : step.details) {
        const Detail* d = detailById(c.material, c.id);
        if (!d || !sameDetail(*d, forward ? c.before : c.after)) return false;
    }
    // Rest changes and renames work on a copy, which replaces slot.Rests only after every check
    // has passed, so a refused step leaves the slot as it was.
    std::vector<RestM> rests = slot.Rests;
    auto applyRest = [&rests](const RestChange& c, bool insert) {
        const auto at = std::size_t(c.index);
        if (insert) {
            if (at > rests.size()) return false;
            rests.insert(rests.begin() + std::ptrdiff_t(at), c.rest);
        } else {
            if (at >= rests.size() || !(rests[at] == c.rest)) return false;
            rests.erase(rests.begin() + std::ptrdiff_t(at));
        }
        return true;
    };
    if (forward) {
        for (const RestChange& c : step.rests)
            if (!applyRest(c, c.inserted)) return false;
    } else {
        // Going backward, rest changes run in reverse order and each is inverted: an insert
        // becomes an erase of the same record at the same index.
        for (auto it = step.rests.rbegin(); it != step.rests.rend(); ++it)
            if (!applyRest(*it, !it->inserted)) return false;
    }
    for (const RestRename& c : step.renames) {
        const auto at = std::size_t(c.index);
        if (at >= rests.size() || rests[at].Name != (forward ? c.before : c.after)) return false;
        rests[at].Name = forward ? c.after : c.before;
    }
    // These writes keep the live cuts and ReportMark, through restoreSheet and restoreDetail.
    for (const SheetChange& c : step.sheets) restoreSheet(*sheetAt(c.material, c.index), forward ? c.after : c.before);
    for (const DetailChange& c : step.details) restoreDetail(*detailById(c.material, c.id), forward ? c.after : c.before);
    slot.Rests = std::move(rests);
    return true;
}

bool LayoutEditor::undo() {
    SlotHistory& h = history();
    if (!h.active || h.undo.empty()) return false;
    // A changed slot, or a step that no longer fits the records, drops the whole history of the
    // slot.
    if (h.fingerprint != SlotFingerprint(shown()) || !applyStep(h.undo.back(), false)) {
        h = SlotHistory{};
        return false;
    }
    // The undone step moves to redo and the fingerprint is taken again.
    h.redo.push_back(std::move(h.undo.back()));
    h.undo.pop_back();
    h.fingerprint = SlotFingerprint(shown());
    return true;
}

bool LayoutEditor::redo() {
    SlotHistory& h = history();
    if (!h.active || h.redo.empty()) return false;
    // Mirrors undo: the step is applied forward and moves back to undo.
    if (h.fingerprint != SlotFingerprint(shown()) || !applyStep(h.redo.back(), true)) {
        h = SlotHistory{};
        return false;
    }
    h.undo.push_back(std::move(h.redo.back()));
    h.redo.pop_back();
    h.fingerprint = SlotFingerprint(shown());
    return true;
}

}  // namespace kalvex
