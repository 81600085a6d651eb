#include "core/engine/draws.h"

#include <algorithm>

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

void DrawAhead::produce() {
    std::vector<std::int32_t> perm;
    std::vector<std::uint8_t> taken;
    for (;;) {
        DrawPermutation(producer_, n_, perm, taken);
        std::unique_lock<std::mutex> lock(mutex_);
        if (!stop_ && produced_ - consumed_ >= ring_.size()) {
            producerWaiting_ = true;
            changed_.wait(lock, [this] { return stop_ || produced_ - consumed_ <= ring_.size() / 2; });
            producerWaiting_ = false;
        }
        if (stop_) return;
        Slot& slot = ring_[produced_ % ring_.size()];
        slot.perm.swap(perm);
        slot.after = producer_;
        ++produced_;
        const bool wake = consumerWaiting_;
        lock.unlock();
        if (wake) changed_.notify_all();
    }
}

const std::vector<std::int32_t>& DrawAhead::take() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (produced_ == consumed_) {
        consumerWaiting_ = true;
        changed_.wait(lock, [this] { return produced_ > consumed_; });
        consumerWaiting_ = false;
    }
    Slot& slot = ring_[consumed_ % ring_.size()];
    ++consumed_;
    state_ = slot.after;
    // The slot's vector leaves the ring, so the producer may refill the slot
    // while the caller reads this permutation.
    current_.swap(slot.perm);
    // The producer is woken only once the ring is half empty: one wake-up
    // per several permutations.
    const bool wake = producerWaiting_ && produced_ - consumed_ <= ring_.size() / 2;
    lock.unlock();
    if (wake) changed_.notify_all();
    return current_;
}

LcgRandom DrawAhead::finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    return state_;
}

}  // namespace kalvex::engine
