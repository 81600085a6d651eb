/*
 * Checks each computed sheet of a slot by building its cut sequence from the store, turning it
 * into replay cuts and replaying it against the sheet's target rectangles. Faults are gathered
 * with a material and sheet prefix. A sheet with no sequence is a fault unless handEdited is set
 * and its details either leave the usable area or fail the guillotine check. A sheet without
 * details must yield no cuts.
 */
#pragma once
// Every sheet's cut sequence of a layout slot, built by the program and
// replayed by the independent replay. A layout the engine made must always
// have a sequence; after hand edits a sheet may have none, but only when the
// independent layout checker cannot separate it either.

#include "core/cutting/cut_sequence.h"
#include "core/engine/slot_materials.h"
#include "reference/cut_replay.h"
#include "reference/layout_checker.h"

namespace kalvex::replay {

// Copies each cut field by field, turning the direction into a vertical flag and computing the
// length.
inline std::vector<Cut> plainCuts(const SheetCutSequence& s) {
    std::vector<Cut> cuts;
    for (const SequenceCut& c : s.cuts)
        cuts.push_back(Cut{c.number, c.stage, c.direction == CutDirection::Vertical, c.pos, c.from, c.to, c.kerf,
                           c.length()});
    return cuts;
}

inline Result replaySlot(const LayoutStore& store, int slotIndex, bool handEdited = false) {
    Result all;
    const LayoutStore::Slot& slot = store.slot(slotIndex);
    // Only materials present in both Sheets and Details are checked, and one missing from Computed
    // counts as not computed.
    for (std::size_t m = 0; m < slot.Sheets.size() && m < slot.Details.size(); ++m) {
        if (m >= slot.Computed.size() || !slot.Computed[m]) continue;
        for (std::size_t i = 0; i < slot.Sheets[m].size(); ++i) {
            const std::string where = "material " + std::to_string(m) + " sheet " + std::to_string(i) + ": ";
            const std::vector<Target> targets = targetsOf(slot, m, static_cast<int>(i));
            const SheetCutSequence seq = BuildCutSequence(SheetCutInputOf(store, slotIndex, int(m), int(i)));
            if (!seq.ok()) {
                const List& s = slot.Sheets[m][i];
                std::vector<checker::Rect> rects;
                bool inside = true;
                // One tolerance, scaled to the longer sheet side, serves both the margin test and
                // the guillotine test.
                const double eps = checker::tolerance(std::max(s.X, s.Y));
                for (const Target& t : targets) {
                    rects.push_back({t.box.x0, t.box.y0, t.box.x1 - t.box.x0, t.box.y1 - t.box.y0, 0});
                    inside = inside && t.box.x0 >= s.TL - eps && t.box.y0 >= s.TT - eps &&
                             t.box.x1 <= s.X - s.TR + eps && t.box.y1 <= s.Y - s.TB + eps;
                }
                // Without hand edits a missing sequence is always a fault. With hand edits it is
                // one only if the details lie inside the margins and the checker can separate
                // them.
                if (!handEdited || (inside && checker::guillotine(rects, SlotKerf(store, slotIndex, int(m)), eps)))
                    all.faults.push_back(where + "no sequence: " + CutSequenceFaultText(seq, 2));
                continue;
            }
            // A sheet without targets is not replayed, but any cut on it is reported.
            if (targets.empty()) {
                if (seq.count() != 0) all.faults.push_back(where + "cuts on a sheet without details");
                continue;
            }
            const List& s = slot.Sheets[m][i];
            const Result r = replay(s.X, s.Y, SlotKerf(store, slotIndex, int(m)), targets, plainCuts(seq));
            for (const std::string& f : r.faults) all.faults.push_back(where + f);
        }
    }
    return all;
}

}  // namespace kalvex::replay
