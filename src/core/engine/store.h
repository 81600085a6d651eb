#pragma once
// The layout store: 101 history slots of layout records, and the per-material
// counts and saw widths of the job being calculated.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/common/shape_record.h"
#include "core/engine/records.h"

namespace kalvex {

// A material as the catalogue described it when a slot was filled: records
// hold catalogue positions, and the catalogue may change afterwards.
struct SlotMaterial {
    std::int32_t Num = 0;
    std::string Mat;
    float Kerf = 0;
};

class LayoutStore {
public:
    static constexpr int kSlots = 101;
    static constexpr int kLastSlot = kSlots - 1;

    struct Slot {
        std::vector<std::vector<List>> Sheets;     // [material][sheet]
        std::vector<std::vector<Detail>> Details;  // [material][detail]
        std::vector<RestM> Rests;
        ShapeStore Shapes;
        std::vector<std::uint8_t> Computed;  // [material]
        std::vector<SlotMaterial> Materials; // [material]; empty in slots filled by hand (tests)
        // The records were dropped to keep the history within its memory
        // budget (ReleaseOldSlots); filling the slot again clears it.
        bool Released = false;
    };

    std::array<Slot, kSlots> slotRecords;

    std::vector<std::int32_t> SheetCount;   // [material]
    std::vector<std::int32_t> DetailCount;  // [material]
    std::vector<float> MaterialKerf;        // [material]
    std::vector<std::int32_t> MaterialNum;  // [material] catalogue number
    float LayoutSawWidth = 0;  // the option SawWidth recorded with the layout
    int NextSlot = 0;
    int ShownSlot = 0;
    // The slot a calculation thread is filling, -1 when none. Only the
    // window's thread sets and clears it (CalculationRunner::start and wait),
    // so reading it needs no lock. While it is set, that slot and the
    // job-wide counts and kerfs above belong to the worker.
    int BusySlot = -1;

    bool calculating() const { return BusySlot >= 0; }
    bool slotBusy(int s) const { return calculating() && s == BusySlot; }

    Slot& slot(int s) { return slotRecords.at(static_cast<std::size_t>(s)); }
    const Slot& slot(int s) const { return slotRecords.at(static_cast<std::size_t>(s)); }

    std::vector<std::vector<List>>& Sheets(int s) { return slot(s).Sheets; }
    std::vector<std::vector<Detail>>& Details(int s) { return slot(s).Details; }
    std::vector<RestM>& Rests(int s) { return slot(s).Rests; }
    ShapeStore& Shapes(int s) { return slot(s).Shapes; }
    std::vector<std::uint8_t>& Computed(int s) { return slot(s).Computed; }

    int materialCount() const { return static_cast<int>(SheetCount.size()); }

    // After a calculation ended: the filled slot is shown, and the next
    // calculation fills the following slot; slot 100 is reused once reached.
    void finishCalculation() {
        ShownSlot = NextSlot;
        if (NextSlot < kLastSlot) ++NextSlot;
    }
};

}  // namespace kalvex
