/*
 * Estimates the heap bytes held by layout slots and frees whole slots to keep under a byte budget.
 * textBytes and arrayBytes count single strings and arrays, and the per-record helpers add them
 * up. SlotBytes sums these over a slot's arrays and nested records, and ReleaseOldSlots uses those
 * sums to choose which slots to empty.
 */
#include "core/engine/slot_memory.h"

#include <string>
#include <vector>

namespace kalvex {

namespace {

// Bytes a string keeps on the heap: none while it fits in the string itself.
std::size_t textBytes(const std::string& s) {
    // A default string's capacity is taken as its in-place buffer; a larger capacity counts one
    // extra byte for the terminator, e.g. capacity 40 against in-place 15 counts 41.
    const std::size_t inPlace = std::string().capacity();
    return s.capacity() > inPlace ? s.capacity() + 1 : 0;
}

template <class T>
std::size_t arrayBytes(const std::vector<T>& v) {
    // Counts capacity, not size, so reserved but unused elements are included; heap memory owned
    // by the elements themselves is left to the callers.
    return v.capacity() * sizeof(T);
}

std::size_t sheetBytes(const List& s) { return textBytes(s.Note) + arrayBytes(s.Cuts); }

std::size_t detailBytes(const Detail& d) {
    std::size_t n = 0;
    for (const std::string* s : {&d.NameE, &d.NameEL, &d.NameET, &d.NameER, &d.NameEB, &d.Note, &d.NoteG, &d.Zakaz,
                                 &d.Aux2, &d.Dist1, &d.Aux4})
        n += textBytes(*s);
    return n;
}

}  // namespace

std::size_t SlotBytes(const LayoutStore::Slot& slot) {
    std::size_t n = arrayBytes(slot.Sheets) + arrayBytes(slot.Details) + arrayBytes(slot.Rests) +
                    arrayBytes(slot.Shapes) + arrayBytes(slot.Computed) + arrayBytes(slot.Materials);
    for (const auto& sheets : slot.Sheets) {
        n += arrayBytes(sheets);
        for (const List& s : sheets) n += sheetBytes(s);
    }
    for (const auto& details : slot.Details) {
        n += arrayBytes(details);
        for (const Detail& d : details) n += detailBytes(d);
    }
    for (const RestM& r : slot.Rests) n += textBytes(r.Name);
    for (const SlotMaterial& m : slot.Materials) n += textBytes(m.Mat);
    return n;
}

std::size_t HistoryBytes(const LayoutStore& store) {
    std::size_t n = 0;
    for (const LayoutStore::Slot& slot : store.slotRecords) n += SlotBytes(slot);
    return n;
}

int ReleaseOldSlots(LayoutStore& store, std::size_t budget) {
    std::size_t bytes[LayoutStore::kSlots];
    std::size_t total = 0;
    // Each slot is measured once up front; subtracting a freed slot's bytes keeps total current
    // without measuring again.
    for (int s = 0; s < LayoutStore::kSlots; ++s) total += bytes[s] = SlotBytes(store.slot(s));
    int released = 0;
    // Walks from slot 0 upward and stops as soon as total is within budget. It skips the shown
    // slot, the busy slot and slots holding nothing, such as ones already released.
    for (int s = 0; s < LayoutStore::kSlots && total > budget; ++s) {
        if (s == store.ShownSlot || store.slotBusy(s) || bytes[s] == 0) continue;
        // Swapping with empty arrays gives the memory back; clear() would not.
        LayoutStore::Slot empty;
        // The old records end up in `empty` and are freed when it goes out of scope at the end of
        // the iteration.
        empty.Released = true;
        std::swap(store.slot(s), empty);
        total -= bytes[s];
        ++released;
    }
    return released;
}

}  // namespace kalvex
