// The search allocates per material and per sheet, never per attempt.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/engine/draws.h"
#include "core/engine/search.h"
#include "engine_fixture.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// Kept out of line so that the compiler does not pair the malloc inside with
// the deletes of the standard library.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The no-throw forms too (std::stable_sort's buffer comes from them): left to
// the library, they would allocate with one allocator and free with ours.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace kalvex {
namespace {

constexpr int kDetails = 30 + 20 + 40 + 25;

long allocationsOfSearch(int level, int sheets, int threads = 1) {
    LayoutStore store;
    const int kinds = testing::BuildJob(store, {{2800, 2070, sheets}},
                                        {{333, 271, 1, 30}, {517, 193, 2, 20}, {121, 97, 0, 40}, {90, 90, 1, 25}}, 4);
    LcgRandom random(5);
    SearchControl control;
    control.random = &random;
    control.threads = threads;
    allocations = 0;
    counting = true;
    const SearchOutcome out = RunSearch(store, 0, SearchSettings{level, 0, 0, kinds}, control);
    counting = false;
    EXPECT_EQ(out.progress, sheets);
    return allocations.load();
}

TEST(SearchAllocations, NoneForEachAttempt) {
    // 56 attempts against 1200 on one sheet: the set-up is the same, and
    // the attempts add nothing.
    const long few = allocationsOfSearch(0, 1);
    EXPECT_GT(few, 0);  // the counter works
    EXPECT_LE(allocationsOfSearch(2, 1), few + 2);
    // A further sheet costs a few small lists at most.
    EXPECT_LE(allocationsOfSearch(2, 3), few + 2 * 8);
    // Orders drawn ahead: the thread and its ring once per material, then
    // the ring's lists go round without new ones.
    const long ahead = allocationsOfSearch(2, 1, 2);
    EXPECT_LE(ahead, few + 2 + 2 * engine::DrawAhead::depthFor(kDetails) + 8);
    EXPECT_LE(allocationsOfSearch(2, 3, 2), ahead + 2 * 8 + 16);
}

}  // namespace
}  // namespace kalvex
