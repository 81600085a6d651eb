#include "core/engine/draws.h"

#include <algorithm>
#include <chrono>

namespace kalvex::engine {

namespace {

// The generator's step x -> a x + 1, taken k times: x -> A x + C.
struct Jump {
    std::uint32_t A, C;
};
constexpr Jump jump(int k) {
    std::uint32_t A = 1, C = 0;
    for (int i = 0; i < k; ++i) {
        A *= LcgRandom::kMultiplier;
        C = C * LcgRandom::kMultiplier + 1u;
    }
    return Jump{A, C};
}

}  // namespace

void DrawPermutation(LcgRandom& random, int n, std::vector<std::int32_t>& perm, std::vector<std::uint8_t>& taken) {
    perm.resize(static_cast<std::size_t>(std::max(n, 0)));
    taken.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
    if (n <= 0) return;
    std::uint8_t* t = taken.data();
    std::int32_t* out = perm.data();
    const std::uint64_t un = static_cast<std::uint32_t>(n);
    auto index = [un](std::uint32_t state) { return static_cast<std::int32_t>((state * un) >> 32); };
    // Without a branch on the draw: late in a permutation most draws hit a
    // taken position, early most do not, and in between the branch would be
    // mispredicted half the time. The write at out[pos] is overwritten until
    // a free position moves pos on.
    auto take = [&](int& pos, std::int32_t r) {
        const std::uint8_t was = t[r];
        t[r] = 1;
        out[pos] = r;
        pos += 1 - was;
    };
    // Four states at a time from the last one, so that the multiplications
    // do not wait for each other; while four more positions are missing, a
    // whole group of draws is used.
    constexpr Jump j1 = jump(1), j2 = jump(2), j3 = jump(3), j4 = jump(4);
    std::uint32_t x = random.state();
    int pos = 0;
    while (n - pos >= 4) {
        const std::uint32_t s1 = j1.A * x + j1.C, s2 = j2.A * x + j2.C, s3 = j3.A * x + j3.C, s4 = j4.A * x + j4.C;
        take(pos, index(s1));
        take(pos, index(s2));
        take(pos, index(s3));
        take(pos, index(s4));
        x = s4;
    }
    while (pos < n) {
        x = j1.A * x + j1.C;
        take(pos, index(x));
    }
    random.setState(x);
}

DrawAhead::DrawAhead(const LcgRandom& start, int n, int depth)
    : ring_(static_cast<std::size_t>(std::max(depth, 1)), Slot{{}, start}),
      n_(n),
      state_(start),
      producer_(start) {
    thread_ = std::thread([this] { produce(); });
}

DrawAhead::~DrawAhead() { finish(); }

int DrawAhead::depthFor(int n) {
    const std::size_t bytes = std::size_t{8} << 20;
    return static_cast<int>(std::clamp<std::size_t>(bytes / (sizeof(std::int32_t) * static_cast<std::size_t>(std::max(n, 1))), 16, 256));
}

template <class Ready>
void DrawAhead::await(std::atomic<bool>& waiting, const Ready& ready) {
    // About the time of a permutation of several thousand positions.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
    for (int spin = 1;; ++spin) {
        if (ready()) return;
        if (spin % 64 == 0 && std::chrono::steady_clock::now() > until) break;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    std::unique_lock<std::mutex> lock(mutex_);
    waiting.store(true);
    changed_.wait(lock, ready);
    waiting.store(false);
}

// Raising `waiting` and the sleeper's last look at the counters happen under
// the mutex; taking it here means the notification cannot fall between them.
void DrawAhead::wake(std::atomic<bool>& waiting) {
    if (!waiting.load()) return;
    { std::lock_guard<std::mutex> lock(mutex_); }
    changed_.notify_all();
}

void DrawAhead::produce() {
    std::vector<std::int32_t> perm;
    std::vector<std::uint8_t> taken;
    const std::uint64_t size = ring_.size();
    for (;;) {
        DrawPermutation(producer_, n_, perm, taken);
        const std::uint64_t p = produced_.load(std::memory_order_relaxed);
        if (p - consumed_.load() >= size)
            await(producerWaiting_, [&] { return stop_.load() || p - consumed_.load() < size; });
        if (stop_.load()) return;
        Slot& slot = ring_[p % size];
        slot.perm.swap(perm);
        slot.after = producer_;
        produced_.store(p + 1);
        wake(consumerWaiting_);
    }
}

const std::vector<std::int32_t>& DrawAhead::take() {
    const std::uint64_t c = consumed_.load(std::memory_order_relaxed);
    if (produced_.load() == c) await(consumerWaiting_, [&] { return produced_.load() > c; });
    Slot& slot = ring_[c % ring_.size()];
    state_ = slot.after;
    // The slot's vector leaves the ring, so the producer may refill the slot
    // while the caller reads this permutation.
    current_.swap(slot.perm);
    consumed_.store(c + 1);
    wake(producerWaiting_);
    return current_;
}

LcgRandom DrawAhead::finish() {
    stop_.store(true);
    { std::lock_guard<std::mutex> lock(mutex_); }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    return state_;
}

}  // namespace kalvex::engine
