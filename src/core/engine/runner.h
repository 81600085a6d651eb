#pragma once
// Runs the search on its own thread. The worker writes only the slot being
// filled; the window must not touch that slot until the completion callback
// has fired and wait() (or the next start) has joined the thread.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "core/engine/random.h"
#include "core/engine/search.h"
#include "core/engine/store.h"

namespace kalvex {

class CalculationRunner {
public:
    // Both are called on the calculating thread: the window forwards them to
    // its own thread (a queued call).
    using Progress = std::function<void(int progress)>;
    using Completion = std::function<void(const SearchOutcome& outcome)>;

    CalculationRunner() = default;
    CalculationRunner(const CalculationRunner&) = delete;
    CalculationRunner& operator=(const CalculationRunner&) = delete;
    // Asks a running search to stop and waits for it.
    ~CalculationRunner();

    // Starts the search of `slot` with the generator that prepared the job
    // and marks the slot busy in the store until wait() has joined the
    // thread. False when a calculation is still running.
    // `placed` hears of the detail instances placed so far (may be empty).
    bool start(LayoutStore& store, int slot, const SearchSettings& settings, std::unique_ptr<RandomSource> random,
               Progress progress, Completion completion, Progress placed = {});

    // The stop button: honoured at the next termination check.
    void requestStop() { stop_.store(true, std::memory_order_relaxed); }
    bool stopRequested() const { return stop_.load(std::memory_order_relaxed); }
    // True from start() until the search has returned.
    bool running() const { return running_.load(std::memory_order_acquire); }
    // Joins the thread; afterwards the slot belongs to the caller again
    // (the store's BusySlot is cleared).
    void wait();

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::unique_ptr<RandomSource> random_;
    LayoutStore* store_ = nullptr;  // the store whose BusySlot start() set
};

}  // namespace kalvex
