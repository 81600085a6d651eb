#pragma once
// The memory the layout history holds, and its bound. Every calculation
// keeps a full copy of the job's records in a new slot; with big jobs a
// hundred slots would not fit in memory, so the oldest layouts are dropped
// once the history passes its byte budget.

#include <cstddef>

#include "core/engine/store.h"

namespace kalvex {

// What the history may hold, in bytes, besides the shown layout and the one
// being calculated: about five layouts of 100,000 details, every layout of
// ordinary jobs.
inline constexpr std::size_t kHistoryByteBudget = std::size_t(256) << 20;

// Heap bytes held by one slot's records: the arrays (by capacity), the texts
// that do not fit in their string, the cut lists, rests and outlines.
std::size_t SlotBytes(const LayoutStore::Slot& slot);

// The sum of SlotBytes over all slots.
std::size_t HistoryBytes(const LayoutStore& store);

// Drops the records of the oldest slots (lowest numbers first) until the
// history holds at most `budget` bytes. The shown slot and a slot being
// calculated are never dropped, so the budget may stay exceeded by them.
// A dropped slot is marked Released and frees its memory. Returns the number
// of slots dropped.
int ReleaseOldSlots(LayoutStore& store, std::size_t budget);

}  // namespace kalvex
