// The calculation on its own thread: progress, completion, and stopping.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "core/diagrams/diagram_view.h"
#include "core/diagrams/history.h"
#include "core/diagrams/layout_file.h"
#include "core/engine/cut_lines.h"
#include "core/engine/runner.h"
#include "engine_fixture.h"

namespace kalvex {
namespace {

using testing::BuildJob;

// Shared state between the test and the runner's callbacks. `finished`, `completions` and
// `outcome` are written only under `mutex`. `lastProgress` is written from the progress callback
// without the lock, so it is atomic.
struct Signals {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int completions = 0;
    SearchOutcome outcome;
    std::atomic<int> lastProgress{0};

    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is checked before blocking, so a completion that came before `wait()` is
        // not missed. The 120 s limit turns a hang into a failure. This ASSERT returns only from
        // `wait()`, not from the test.
        ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(120), [&] { return finished; }));
    }
};

// A job of one sheet kind (1000 x 1000, three of them) and twelve 450 x 300 details, run to the
// end. Both the final outcome and the last progress value must come out as 3, and all 12 details
// must be placed.
TEST(CalculationRunner, RunsToTheEndWithProgress) {
    LayoutStore store;
    const int kinds = BuildJob(store, {{1000, 1000, 3}}, {{450, 300, 1, 12}}, 4);
    Signals s;
    std::atomic<int> lastPlaced{0};
    CalculationRunner runner;
    ASSERT_TRUE(runner.start(
        store, 0, SearchSettings{0, 0, 0, kinds}, std::make_unique<LcgRandom>(5),
        [&](int p) { s.lastProgress = p; },
        [&](const SearchOutcome& o) {
            // `finished` is set under the mutex before `notify_all`, so the waiter's predicate
            // sees it whichever side gets the lock first.
            std::lock_guard<std::mutex> lock(s.mutex);
            s.outcome = o;
            ++s.completions;
            s.finished = true;
            s.done.notify_all();
        },
        [&](int p) { lastPlaced = p; }));
    // `s.wait()` returns once the completion callback has run. `runner.wait()` is still called so
    // that `running()` is checked only after the thread has been joined.
    s.wait();
    runner.wait();
    EXPECT_FALSE(runner.running());
    EXPECT_EQ(s.completions, 1);
    EXPECT_FALSE(s.outcome.terminated);
    EXPECT_EQ(s.outcome.progress, 3);
    EXPECT_EQ(s.lastProgress.load(), 3);
    int placed = 0;
    // Sums the `Placed` flags over every detail record of the slot.
    for (const Detail& d : store.slot(0).Details[0]) placed += d.Placed;
    EXPECT_EQ(placed, 12);
    EXPECT_EQ(lastPlaced.load(), 12);
}

// Holds the calculating thread at its first random draw after `orders`
// complete random orders of n details (0: the first random pass of the
// first sheet) until the test lets it go.
class GateRandom final : public RandomSource {
public:
    explicit GateRandom(int orders = 0) : orders_(orders) {}

    // While `orders_` is positive, each draw passes through to `inner`, and distinct results are
    // counted. When all n values 0..n-1 have been seen, one order is done and the count restarts.
    // For example, with n = 4, the draws 2, 0, 2, 3, 1 finish an order at the fifth draw. After
    // that, the first draw parks the thread.
    std::int32_t Random(std::int32_t n) override {
        std::unique_lock<std::mutex> lock(mutex);
        if (orders_ > 0) {
            const std::int32_t r = inner.Random(n);
            // `seen_` is sized to n on first use or when n changes.
            if (seen_.size() != static_cast<std::size_t>(n)) seen_.assign(static_cast<std::size_t>(n), 0);
            if (!seen_[r]) {
                seen_[r] = 1;
                if (++distinct_ == n) {
                    --orders_;
                    distinct_ = 0;
                    seen_.assign(static_cast<std::size_t>(n), 0);
                }
            }
            return r;
        }
        if (!reached) {
            reached = true;
            changed.notify_all();
            // `wait` gives up the mutex while parked, so `waitReached` and `release` can take it.
            // The parked draw has not touched `inner` yet, so the random sequence goes on
            // unchanged afterwards.
            changed.wait(lock, [&] { return released; });
        }
        return inner.Random(n);
    }
    void waitReached() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return reached; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false, released = false;
    // A fixed seed keeps the draws, and so the pass counts the tests expect, repeatable.
    LcgRandom inner{9};
    int orders_;
    int distinct_ = 0;
    std::vector<char> seen_;
};

TEST(CalculationRunner, StopDuringTheFirstSheet) {
    LayoutStore store;
    const int kinds = BuildJob(store, {{2800, 2070, 4}},
                               {{333, 271, 1, 40}, {517, 193, 2, 30}, {121, 97, 0, 60}, {700, 412, 1, 20}}, 4);
    Signals s;
    CalculationRunner runner;
    // The runner takes ownership of the gate. The raw pointer `g` stays usable because the runner
    // is waited on before the test ends.
    auto gate = std::make_unique<GateRandom>();
    GateRandom* g = gate.get();
    ASSERT_TRUE(runner.start(
        store, 0, SearchSettings{1, 0, 0, kinds}, std::move(gate), [&](int p) { s.lastProgress = p; },
        [&](const SearchOutcome& o) {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.outcome = o;
            ++s.completions;
            s.finished = true;
            s.done.notify_all();
        }));
    EXPECT_TRUE(runner.running());
    EXPECT_FALSE(runner.start(store, 0, SearchSettings{}, nullptr, {}, {}));  // one at a time
    g->waitReached();  // seven passes of the first sheet are done
    // The stop is requested while the worker is parked and only then released. This way it cannot
    // run further passes before it sees the flag, which keeps the attempt count exact.
    runner.requestStop();
    g->release();
    s.wait();
    runner.wait();
    EXPECT_EQ(s.completions, 1);
    EXPECT_TRUE(s.outcome.terminated);
    // The first sheet never finished, so no sheet was counted as progress.
    EXPECT_EQ(s.outcome.progress, 0);
    EXPECT_EQ(s.outcome.attempts, 7 * 4);
    EXPECT_EQ(s.lastProgress.load(), 0);
    // The first sheet got no layout and nothing was placed.
    const LayoutStore::Slot& slot = store.slot(0);
    EXPECT_EQ(slot.Sheets[0][0].Used, 0);
    EXPECT_EQ(slot.Sheets[0][0].Turned, 0);
    for (const Detail& d : slot.Details[0]) {
        EXPECT_EQ(d.Placed, 0);
        // A `PosX` of -1 marks a detail that no sheet holds.
        EXPECT_EQ(d.PosX, -1);
    }
    // One record per piece: 40 + 30 + 60 + 20 = 150.
    EXPECT_EQ(slot.Details[0].size(), 150u);
}

TEST(CalculationRunner, StopWhileTheSheetIsTurned) {
    // Level 1: 43 random orders in the normal orientation, then the turned
    // one begins. A stop there writes the sheet's best layout so far and ends
    // before the next sheet.
    LayoutStore store;
    const int kinds = BuildJob(store, {{2800, 2070, 4}},
                               {{333, 271, 1, 40}, {517, 193, 2, 30}, {121, 97, 0, 60}, {700, 412, 1, 20}}, 4);
    Signals s;
    CalculationRunner runner;
    // Forty-three complete random orders pass through before the gate closes on the turned
    // orientation's first random draw.
    auto gate = std::make_unique<GateRandom>(43);
    GateRandom* g = gate.get();
    ASSERT_TRUE(runner.start(store, 0, SearchSettings{1, 0, 0, kinds}, std::move(gate),
                             [&](int p) { s.lastProgress = p; },
                             [&](const SearchOutcome& o) {
                                 std::lock_guard<std::mutex> lock(s.mutex);
                                 s.outcome = o;
                                 s.finished = true;
                                 s.done.notify_all();
                             }));
    g->waitReached();
    runner.requestStop();
    g->release();
    s.wait();
    runner.wait();
    EXPECT_TRUE(s.outcome.terminated);
    EXPECT_EQ(s.outcome.progress, 1);
    // A full level-1 sheet in both orientations is 50 * 4 * 2 = 400 attempts. The stop lands in
    // the turned half, after the 50 * 4 normal attempts and the 7 * 4 turned ones that precede its
    // first random draw.
    EXPECT_LT(s.outcome.attempts, 50 * 4 * 2);
    EXPECT_GE(s.outcome.attempts, 50 * 4 + 7 * 4);
    const LayoutStore::Slot& slot = store.slot(0);
    // The best layout so far was written to sheet 0, and sheet 1 was never started.
    EXPECT_EQ(slot.Sheets[0][0].Used, 1);
    EXPECT_EQ(slot.Sheets[0][0].Turned, 0);
    EXPECT_GT(slot.Sheets[0][0].DetailCount, 0);
    EXPECT_EQ(slot.Sheets[0][1].Used, 0);
    int placed = 0;
    for (const Detail& d : slot.Details[0]) placed += d.Placed;
    // Exactly the details counted on the written sheet are marked placed.
    EXPECT_EQ(placed, slot.Sheets[0][0].DetailCount);
}

// Every way back into the store that the window offers must leave the slot
// being filled, the job-wide counts and NextSlot alone until the thread has
// been joined: a restore there once gave an empty slot and a double free.
TEST(CalculationRunner, NothingRestoresOrRewritesTheSlotBeingFilled) {
    const Catalogue catalogue = {{1, "Chipboard", 4}};
    // The process id in the name keeps concurrent test runs from sharing a file.
    const std::string file =
        (std::filesystem::temp_directory_path() / ("kalvex_busy_" + std::to_string(::getpid()) + ".sl3")).string();
    {
        // A small finished layout is saved by hand, so that the `LoadLayoutFile` calls below have
        // a valid file to try.
        LayoutStore done;
        BuildJob(done, {{1000, 1000, 1}}, {{450, 300, 1, 2}}, 4);
        done.slot(0).Sheets[0][0].Used = 1;
        done.slot(0).Sheets[0][0].DetailCount = 1;
        done.slot(0).Details[0][0].Placed = 1;
        done.slot(0).Details[0][0].SheetIndex = 0;
        done.slot(0).Details[0][0].PosX = done.slot(0).Details[0][0].PosY = 0;
        ASSERT_TRUE(SaveLayoutFile(done, 0, "", catalogue, file).ok);
    }

    struct Case {
        const char* name;
        int slot;  // the slot being filled, shown and next (100: the full history)
    };
    for (const Case c : {Case{"first slot", 0}, Case{"slot 100", LayoutStore::kLastSlot}}) {
        SCOPED_TRACE(c.name);
        LayoutStore store;
        const int kinds = BuildJob(store, {{2800, 2070, 30}},
                                   {{333, 271, 1, 200}, {517, 193, 2, 150}, {121, 97, 0, 300}, {700, 412, 1, 100}}, 4);
        // Moves the built job into the slot under test.
        if (c.slot != 0) std::swap(store.slot(0), store.slot(c.slot));
        store.NextSlot = store.ShownSlot = c.slot;
        LayoutHistory history;
        for (int i = 0; i < 100; ++i) history.items.push_back("t" + std::to_string(i));
        // There are 100 history items, so the last valid index is 99.
        history.selected = std::min(c.slot, 99);

        Signals s;
        CalculationRunner runner;
        auto gate = std::make_unique<GateRandom>();
        GateRandom* g = gate.get();
        ASSERT_TRUE(runner.start(store, c.slot, SearchSettings{2, 0, 0, kinds}, std::move(gate), {},
                                 [&](const SearchOutcome&) {
                                     std::lock_guard<std::mutex> lock(s.mutex);
                                     s.finished = true;
                                     s.done.notify_all();
                                 }));
        // Both flags hold as soon as `start` returns, before the worker reaches the gate.
        EXPECT_TRUE(store.calculating());
        EXPECT_TRUE(store.slotBusy(c.slot));

        // Held at the gate the slot may be read: everything must refuse and
        // leave it as it is.
        g->waitReached();
        // The copy is taken while the worker is parked, so it reads a quiet slot.
        const LayoutStore::Slot before = store.slot(c.slot);
        const std::vector<std::int32_t> sheetCount = store.SheetCount;
        // Each entry point into the store. Those that return something must return a refusal
        // (false, empty, zero). The rest are checked by comparing the slot with `before`
        // afterwards.
        auto tryEverything = [&] {
            const RestoreLayoutResult restored = LoadLayoutFile(store, history, catalogue, file, "now");
            EXPECT_FALSE(restored.ok);
            EXPECT_EQ(restored.status, CalculationRunningMessage());
            EXPECT_FALSE(PickHistoryItem(history, store));
            EXPECT_FALSE(SaveLayoutFile(store, c.slot, "", catalogue, file + ".busy.sl3").ok);
            DeriveCutLines(store, c.slot, false);
            GroupAllSheets(store, c.slot, kinds);
            LcgRandom random(3);
            UngroupAllSheets(store, c.slot, kinds, random);
            EXPECT_TRUE(DetailPlacementRows(store, c.slot, catalogue, defaultOptions("")).empty());
            EXPECT_EQ(PlanDiagrams(store, c.slot, 1.0f, 800).widest, 0);
            EXPECT_TRUE(PlanUnplacedBox(store, c.slot, 0.5f).empty());
        };
        tryEverything();
        EXPECT_TRUE(store.slot(c.slot).Sheets == before.Sheets);
        EXPECT_TRUE(store.slot(c.slot).Details == before.Details);
        EXPECT_TRUE(store.slot(c.slot).Rests == before.Rests);
        EXPECT_EQ(store.SheetCount, sheetCount);
        EXPECT_EQ(store.NextSlot, c.slot);
        EXPECT_EQ(store.ShownSlot, c.slot);
        EXPECT_EQ(history.items.size(), 100u);

        // And while the worker writes (ThreadSanitizer sees any touch).
        g->release();
        // Up to twenty more rounds while the worker runs, ending early if it finishes.
        for (int i = 0; i < 20 && runner.running(); ++i) tryEverything();
        // No save happened under the busy slot.
        EXPECT_FALSE(std::filesystem::exists(file + ".busy.sl3"));
        runner.requestStop();
        s.wait();
        runner.wait();

        EXPECT_FALSE(store.calculating());
        EXPECT_EQ(store.NextSlot, c.slot);
        // After the join, the load is accepted and fills the slot `NextSlot` still names.
        const RestoreLayoutResult restored = LoadLayoutFile(store, history, catalogue, file, "now");
        EXPECT_TRUE(restored.ok);
        EXPECT_EQ(restored.slot, c.slot);
    }
    std::remove(file.c_str());
    // Besides the layout file, `LayoutKerfFileName(file)` names a second path, and it is removed
    // too.
    std::remove(LayoutKerfFileName(file).c_str());
}

TEST(CalculationRunner, DestructionStopsARunningSearch) {
    LayoutStore store;
    const int kinds = BuildJob(store, {{2800, 2070, 50}}, {{333, 271, 1, 400}, {121, 97, 0, 600}}, 4);
    const auto start = std::chrono::steady_clock::now();
    {
        CalculationRunner runner;
        ASSERT_TRUE(runner.start(store, 0, SearchSettings{2, 0, 0, kinds}, std::make_unique<LcgRandom>(1), {}, {}));
        // A short sleep so that the runner is destroyed with its thread under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The destructor has to stop and join the search well within this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

}  // namespace
}  // namespace kalvex
