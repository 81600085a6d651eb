#pragma once
// The calculation's random source. It is seeded once per calculation (the
// window from the clock, the batch tool from its --seed), so a layout can be
// reproduced from its seed.

#include <cstdint>

namespace kalvex {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniform integer in 0..n-1; 0 when n <= 0.
    virtual std::int32_t Random(std::int32_t n) = 0;
};

// A 32-bit linear congruential generator; Random(n) takes the high part of
// seed * n, so every n gets an unbiased-enough, fully reproducible draw.
class LcgRandom final : public RandomSource {
public:
    explicit LcgRandom(std::uint32_t seed = 0) : seed_(mix(seed)) {}
    // Small neighbouring seeds (a batch run's --seed 1, 2, 3) would start
    // with nearly equal states; mixing spreads them over the whole range.
    void setSeed(std::uint32_t seed) { seed_ = mix(seed); }

    std::int32_t Random(std::int32_t n) override { return next(n); }

    static constexpr std::uint32_t kMultiplier = 134775813u;
    // The raw state, for draws made in bulk outside this class.
    std::uint32_t state() const { return seed_; }
    void setState(std::uint32_t state) { seed_ = state; }

    // The same draw without the virtual call.
    std::int32_t next(std::int32_t n) {
        seed_ = seed_ * kMultiplier + 1u;
        if (n <= 0) return 0;
        return static_cast<std::int32_t>((static_cast<std::uint64_t>(seed_) * static_cast<std::uint32_t>(n)) >> 32);
    }

private:
    static std::uint32_t mix(std::uint32_t x) {
        x ^= x >> 16;
        x *= 0x7feb352du;
        x ^= x >> 15;
        x *= 0x846ca68bu;
        x ^= x >> 16;
        return x;
    }
    std::uint32_t seed_;
};

}  // namespace kalvex
