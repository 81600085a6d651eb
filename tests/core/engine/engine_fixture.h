/*
 * Builds a one-material job directly in slot 0 of a store, replacing whatever the slot held
 * before. Each TestSheet and TestDetail is expanded into `quantity` copies of a List or Detail
 * record. Copies from the same entry share one NC number, counting from 1 separately for sheets
 * and for details. Detail Ids run from 0 in input order, and SheetId is the sheet's index in the
 * list. The per-material counts are filled in last, so they match the records built.
 */
#pragma once
// A one-material job built straight into slot 0 of a store.

#include <vector>

#include "core/engine/store.h"

namespace kalvex::testing {

// `rule` is stored as the detail's Rotation. `quantity` copies are made with consecutive Ids.
struct TestDetail {
    float X, Y;
    int rule = 0;
    int quantity = 1;
};

// Trims default to 0, so the usable size equals the sheet size unless trims are given.
struct TestSheet {
    float X, Y;
    int quantity = 1;
    float TL = 0, TT = 0, TR = 0, TB = 0;
};

// Returns the number of detail kinds (one per TestDetail).
inline int BuildJob(LayoutStore& store, const std::vector<TestSheet>& sheets, const std::vector<TestDetail>& details,
                    float kerf) {
    LayoutStore::Slot& slot = store.slot(0);
    // Assigning a fresh Slot drops any sheets, details and flags from an earlier job.
    slot = LayoutStore::Slot{};
    slot.Sheets.assign(1, {});
    slot.Details.assign(1, {});
    slot.Computed.assign(1, 1);
    store.MaterialKerf.assign(1, kerf);
    store.MaterialNum.assign(1, 1);
    std::uint16_t nc = 0;
    std::int32_t id = 0;
    for (const TestSheet& s : sheets) {
        ++nc;
        for (int q = 0; q < s.quantity; ++q) {
            List l;
            l.X = s.X;
            l.Y = s.Y;
            l.TL = s.TL;
            l.TT = s.TT;
            l.TR = s.TR;
            l.TB = s.TB;
            l.UX = s.X - s.TL - s.TR;
            l.UY = s.Y - s.TT - s.TB;
            l.NC = nc;
            l.Num = 1;
            l.Area = s.X * s.Y;
            // Waste starts as the whole sheet area, and tests subtract each placed detail's area
            // from it.
            l.WasteArea = l.Area;
            l.SheetId = static_cast<std::int32_t>(slot.Sheets[0].size());
            slot.Sheets[0].push_back(l);
        }
    }
    // NC restarts at 0 so detail kinds are numbered apart from sheet kinds. An entry with quantity
    // 0 still takes a number and is still counted in the return value.
    nc = 0;
    for (const TestDetail& d : details) {
        ++nc;
        for (int q = 0; q < d.quantity; ++q) {
            Detail r;
            r.X = d.X;
            r.Y = d.Y;
            r.Area = d.X * d.Y;
            r.NC = nc;
            r.Num = 1;
            // The rule is narrowed to 8 bits.
            r.Rotation = static_cast<std::uint8_t>(d.rule);
            r.Id = id++;
            slot.Details[0].push_back(r);
        }
    }
    store.SheetCount.assign(1, static_cast<std::int32_t>(slot.Sheets[0].size()));
    store.DetailCount.assign(1, static_cast<std::int32_t>(slot.Details[0].size()));
    return nc;
}

}  // namespace kalvex::testing
