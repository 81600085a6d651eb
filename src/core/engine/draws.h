#pragma once
// The random orders of the search. A permutation draws positions until a
// free one comes up, so its cost and the generator's state afterwards depend
// only on n and the generator: the draws can run ahead on another thread
// while the layout attempts use the orders already drawn.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "core/engine/random.h"

namespace kalvex::engine {

// perm[pos] := the position drawn for pos, exactly as drawing one random
// index at a time and skipping taken ones would; `taken` is scratch space.
void DrawPermutation(LcgRandom& random, int n, std::vector<std::int32_t>& perm, std::vector<std::uint8_t>& taken);

// Draws permutations of n ahead on its own thread, from a copy of the
// generator. take() hands them out in order; finish() stops the thread and
// returns the generator as it would be after the permutations taken.
// A permutation of a few hundred positions takes a microsecond or two, less
// than a sleeping thread needs to wake, so each side spins a little before
// it sleeps.
class DrawAhead {
public:
    // depth: permutations drawn ahead at most.
    DrawAhead(const LcgRandom& start, int n, int depth);
    explicit DrawAhead(const LcgRandom& start, int n) : DrawAhead(start, n, depthFor(n)) {}
    // The drawing thread keeps going while the search sorts or writes a sheet
    // only if there is room to draw ahead: a few megabytes of permutations.
    static int depthFor(int n);
    ~DrawAhead();
    DrawAhead(const DrawAhead&) = delete;
    DrawAhead& operator=(const DrawAhead&) = delete;

    // The next permutation; valid until the next take().
    const std::vector<std::int32_t>& take();
    LcgRandom finish();

private:
    void produce();
    // Spins until ready() or for a while; then sleeps until ready(), with
    // `waiting` raised so that the other side knows to wake it.
    template <class Ready>
    void await(std::atomic<bool>& waiting, const Ready& ready);
    void wake(std::atomic<bool>& waiting);

    struct Slot {
        std::vector<std::int32_t> perm;
        LcgRandom after;
    };
    std::vector<Slot> ring_;
    const int n_;
    // A slot belongs to the producer while its number is at or past
    // produced_, and to the consumer once it is below.
    std::atomic<std::uint64_t> produced_{0}, consumed_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> producerWaiting_{false}, consumerWaiting_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    LcgRandom state_;                            // consumer's: after the last taken
    LcgRandom producer_;                         // producer's own copy
    std::vector<std::int32_t> current_;          // consumer's: the last taken
    std::thread thread_;
};

}  // namespace kalvex::engine
