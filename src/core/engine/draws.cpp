#include "core/engine/draws.h"

#include <algorithm>

namespace kalvex::engine {

void DrawPermutation(LcgRandom& random, int n, std::vector<std::int32_t>& perm, std::vector<std::uint8_t>& taken) {
    perm.resize(static_cast<std::size_t>(std::max(n, 0)));
    taken.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
    LcgRandom g = random;
    std::uint8_t* t = taken.data();
    std::int32_t* out = perm.data();
    // Without a branch on the draw: late in a permutation most draws hit a
    // taken position, early most do not, and in between the branch would be
    // mispredicted half the time. The write at out[pos] is overwritten until
    // a free position moves pos on.
    int pos = 0;
    while (pos < n) {
        const std::int32_t r = g.next(n);
        const std::uint8_t was = t[r];
        t[r] = 1;
        out[pos] = r;
        pos += 1 - was;
    }
    random = g;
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
        changed_.wait(lock, [this] { return stop_ || produced_ - consumed_ < ring_.size(); });
        if (stop_) return;
        Slot& slot = ring_[produced_ % ring_.size()];
        slot.perm.swap(perm);
        slot.after = producer_;
        ++produced_;
        lock.unlock();
        changed_.notify_all();
    }
}

const std::vector<std::int32_t>& DrawAhead::take() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The slot of the previous take() may be refilled only now.
    changed_.wait(lock, [this] { return produced_ > consumed_; });
    Slot& slot = ring_[consumed_ % ring_.size()];
    ++consumed_;
    state_ = slot.after;
    // Keep the slot's vector out of the producer's reach until the next
    // take(): count it as consumed but hold one place back.
    current_.swap(slot.perm);
    lock.unlock();
    changed_.notify_all();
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
