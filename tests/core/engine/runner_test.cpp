// The calculation on its own thread: progress, completion, and stopping.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/engine/runner.h"
#include "engine_fixture.h"

namespace kalvex {
namespace {

using testing::BuildJob;

struct Signals {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int completions = 0;
    SearchOutcome outcome;
    std::atomic<int> lastProgress{0};

    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(120), [&] { return finished; }));
    }
};

TEST(CalculationRunner, RunsToTheEndWithProgress) {
    LayoutStore store;
    const int kinds = BuildJob(store, {{1000, 1000, 3}}, {{450, 300, 1, 12}}, 4);
    Signals s;
    CalculationRunner runner;
    ASSERT_TRUE(runner.start(
        store, 0, SearchSettings{0, 0, 0, kinds}, std::make_unique<LcgRandom>(5),
        [&](int p) { s.lastProgress = p; },
        [&](const SearchOutcome& o) {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.outcome = o;
            ++s.completions;
            s.finished = true;
            s.done.notify_all();
        }));
    s.wait();
    runner.wait();
    EXPECT_FALSE(runner.running());
    EXPECT_EQ(s.completions, 1);
    EXPECT_FALSE(s.outcome.terminated);
    EXPECT_EQ(s.outcome.progress, 3);
    EXPECT_EQ(s.lastProgress.load(), 3);
    int placed = 0;
    for (const Detail& d : store.slot(0).Details[0]) placed += d.Placed;
    EXPECT_EQ(placed, 12);
}

// Holds the calculating thread at its first random draw after `orders`
// complete random orders of n details (0: the first random pass of the
// first sheet) until the test lets it go.
class GateRandom final : public RandomSource {
public:
    explicit GateRandom(int orders = 0) : orders_(orders) {}

    std::int32_t Random(std::int32_t n) override {
        std::unique_lock<std::mutex> lock(mutex);
        if (orders_ > 0) {
            const std::int32_t r = inner.Random(n);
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
    runner.requestStop();
    g->release();
    s.wait();
    runner.wait();
    EXPECT_EQ(s.completions, 1);
    EXPECT_TRUE(s.outcome.terminated);
    EXPECT_EQ(s.outcome.progress, 0);
    EXPECT_EQ(s.outcome.attempts, 7 * 4);
    EXPECT_EQ(s.lastProgress.load(), 0);
    // The first sheet got no layout and nothing was placed.
    const LayoutStore::Slot& slot = store.slot(0);
    EXPECT_EQ(slot.Sheets[0][0].Used, 0);
    EXPECT_EQ(slot.Sheets[0][0].Turned, 0);
    for (const Detail& d : slot.Details[0]) {
        EXPECT_EQ(d.Placed, 0);
        EXPECT_EQ(d.PosX, -1);
    }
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
    EXPECT_LT(s.outcome.attempts, 50 * 4 * 2);
    EXPECT_GE(s.outcome.attempts, 50 * 4 + 7 * 4);
    const LayoutStore::Slot& slot = store.slot(0);
    EXPECT_EQ(slot.Sheets[0][0].Used, 1);
    EXPECT_EQ(slot.Sheets[0][0].Turned, 0);
    EXPECT_GT(slot.Sheets[0][0].DetailCount, 0);
    EXPECT_EQ(slot.Sheets[0][1].Used, 0);
    int placed = 0;
    for (const Detail& d : slot.Details[0]) placed += d.Placed;
    EXPECT_EQ(placed, slot.Sheets[0][0].DetailCount);
}

TEST(CalculationRunner, DestructionStopsARunningSearch) {
    LayoutStore store;
    const int kinds = BuildJob(store, {{2800, 2070, 50}}, {{333, 271, 1, 400}, {121, 97, 0, 600}}, 4);
    const auto start = std::chrono::steady_clock::now();
    {
        CalculationRunner runner;
        ASSERT_TRUE(runner.start(store, 0, SearchSettings{2, 0, 0, kinds}, std::make_unique<LcgRandom>(1), {}, {}));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

}  // namespace
}  // namespace kalvex
