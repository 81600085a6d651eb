/*
 * Runs the layout search on a worker thread at lowered priority, handing it the stop flag, the
 * runner-owned generator and the progress callbacks. The generator stays valid for the whole
 * search. wait() joins the thread and, once the search has returned, clears the busy slot it
 * marked in the store.
 */
#include "core/engine/runner.h"

#include <utility>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace kalvex {

namespace {
// One step below normal, as far as the platform lets a thread ask for it.
void lowerPriority() {
#if defined(__linux__)
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    // On Linux, setpriority with a thread id applies to that thread alone. Niceness 1 is one step
    // above the default 0, and a failure is ignored.
    setpriority(PRIO_PROCESS, tid, 1);
#endif
}
}  // namespace

CalculationRunner::~CalculationRunner() {
    // The store may already be gone: join without touching it.
    requestStop();
    if (thread_.joinable()) thread_.join();
}

bool CalculationRunner::start(LayoutStore& store, int slot, const SearchSettings& settings,
                              std::unique_ptr<RandomSource> random, Progress progress, Completion completion,
                              Progress placed) {
    if (running()) return false;
    // Joins a previous thread that has already left the search, because assigning over a joinable
    // std::thread calls std::terminate.
    wait();
    stop_.store(false, std::memory_order_relaxed);
    random_ = random ? std::move(random) : std::make_unique<LcgRandom>(0);
    running_.store(true, std::memory_order_release);
    store_ = &store;
    store.BusySlot = slot;
    thread_ = std::thread([this, &store, slot, settings, progress = std::move(progress),
                           completion = std::move(completion), placed = std::move(placed)]() mutable {
        lowerPriority();
        SearchControl control;
        control.stop = &stop_;
        control.random = random_.get();
        control.progress = std::move(progress);
        control.placedProgress = std::move(placed);
        SearchOutcome outcome = RunSearch(store, slot, settings, control);
        running_.store(false, std::memory_order_release);
        if (completion) completion(outcome);
    });
    return true;
}

void CalculationRunner::wait() {
    if (thread_.joinable()) thread_.join();
    if (store_ && !running()) {
        store_->BusySlot = -1;
        store_ = nullptr;
    }
}

}  // namespace kalvex
