// The layout history's memory: what a slot holds, and dropping the oldest
// layouts once the history passes its budget.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/diagrams/history.h"
#include "core/engine/calculate.h"
#include "core/engine/slot_memory.h"

namespace kalvex {
namespace {

Catalogue catalogue() { return Catalogue{{7, "Birch", 4.0}}; }

JobTables job(int detailRows, const std::string& note) {
    JobTables t;
    SheetRow s;
    s.Name = "Birch";
    s.Num = 7;
    s.X = 2800;
    s.Y = 2070;
    s.Q = 50;
    t.rxM.append(s);
    for (int i = 0; i < detailRows; ++i) {
        DetailRow d;
        d.Name = "Birch";
        d.Num = 7;
        d.X = 300 + i;
        d.Y = 200;
        d.Q = 2;
        d.Note = note;
        t.rxD.append(d);
    }
    return t;
}

Options options() {
    Options o;
    o.Gap = 0;
    o.CalcLevel = 0;
    return o;
}

// Texts longer than a string holds in place are counted once per instance;
// short ones cost nothing beyond the record.
TEST(SlotMemory, BytesFollowRecordsAndLongTexts) {
    const std::string longNote(40, 'n');
    LayoutStore shortStore, longStore;
    JobTables a = job(30, "ok"), b = job(30, longNote);
    ASSERT_TRUE(CalculateJob(a, catalogue(), options(), shortStore, 1).prepared.ok);
    ASSERT_TRUE(CalculateJob(b, catalogue(), options(), longStore, 1).prepared.ok);
    const std::size_t shortBytes = SlotBytes(shortStore.slot(0));
    const std::size_t longBytes = SlotBytes(longStore.slot(0));
    EXPECT_GE(shortBytes, 60 * sizeof(Detail) + 50 * sizeof(List));
    EXPECT_GE(longBytes - shortBytes, 60 * (longNote.size() + 1));
    EXPECT_EQ(SlotBytes(LayoutStore::Slot{}), 0u);
    EXPECT_EQ(HistoryBytes(shortStore), shortBytes);
}

// Ten calculations of one job under budgets counted in layouts: the oldest
// go first, the shown one and one being calculated never do.
TEST(SlotMemory, OldestLayoutsAreDroppedBeyondTheBudget) {
    struct Case {
        const char* name;
        double budgetInLayouts;
        int shown;                  // -1: the last calculated
        int busy;                   // -1: none
        std::set<int> released;
    };
    const Case cases[] = {
        {"all fit", 10, -1, -1, {}},
        {"room for three", 3, -1, -1, {0, 1, 2, 3, 4, 5, 6}},
        {"half a layout keeps only the shown one", 0.5, -1, -1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"an old layout picked again stays", 3, 1, -1, {0, 2, 3, 4, 5, 6, 7}},
        {"the slot being filled stays", 2, -1, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutStore store;
        JobTables t = job(40, std::string(30, 'x'));
        for (int calc = 0; calc < 10; ++calc) ASSERT_TRUE(CalculateJob(t, catalogue(), options(), store, 1).prepared.ok);
        const std::size_t one = SlotBytes(store.slot(0));
        ASSERT_GT(one, 0u);
        if (c.shown >= 0) store.ShownSlot = c.shown;
        store.BusySlot = c.busy;
        const std::size_t budget = std::size_t(c.budgetInLayouts * double(one));

        EXPECT_EQ(ReleaseOldSlots(store, budget), int(c.released.size()));
        std::set<int> released;
        for (int s = 0; s < LayoutStore::kSlots; ++s)
            if (store.slot(s).Released) released.insert(s);
        EXPECT_EQ(released, c.released);
        for (int s : c.released) {
            EXPECT_EQ(SlotBytes(store.slot(s)), 0u);
            EXPECT_TRUE(store.slot(s).Details.empty());
        }
        // Only what may not be dropped stays above the budget.
        std::size_t kept = SlotBytes(store.slot(store.ShownSlot));
        if (c.busy >= 0 && c.busy != store.ShownSlot) kept += SlotBytes(store.slot(c.busy));
        EXPECT_LE(HistoryBytes(store), std::max(budget, kept));

        // A dropped layout cannot be picked; a kept one can.
        LayoutHistory history;
        for (int s = 0; s < 10; ++s) AddHistoryEntry(history, s, "entry");
        store.BusySlot = -1;
        for (int s = 0; s < 10; ++s) {
            history.selected = s;
            const int before = store.ShownSlot;
            EXPECT_EQ(PickHistoryItem(history, store), !c.released.count(s)) << s;
            if (c.released.count(s)) EXPECT_EQ(store.ShownSlot, before);
        }
    }
}

// A dropped slot filled again by a later calculation is a layout again.
TEST(SlotMemory, RefilledSlotIsNoLongerReleased) {
    LayoutStore store;
    JobTables t = job(10, "");
    for (int calc = 0; calc < 3; ++calc) ASSERT_TRUE(CalculateJob(t, catalogue(), options(), store, 1).prepared.ok);
    ASSERT_EQ(ReleaseOldSlots(store, 0), 2);
    ASSERT_TRUE(store.slot(0).Released);
    store.NextSlot = 0;
    ASSERT_TRUE(CalculateJob(t, catalogue(), options(), store, 1).prepared.ok);
    EXPECT_FALSE(store.slot(0).Released);
    EXPECT_EQ(store.ShownSlot, 0);
    EXPECT_EQ(store.slot(0).Details[0].size(), 20u);
    EXPECT_TRUE(store.slot(1).Released);
}

}  // namespace
}  // namespace kalvex
