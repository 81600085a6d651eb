/*
 * Rounding helpers: halfEven breaks ties to even, and the integer forms saturate through
 * clampToInt64.
 */
#include "core/common/rounding.h"

#include <cmath>
#include <limits>

namespace kalvex {
namespace {

// NaN becomes 0; values at or past either end saturate to the int64 limit.
std::int64_t clampToInt64(double v) {
    if (std::isnan(v)) return 0;
    constexpr double kMax = 9.2233720368547748e18;
    if (v >= kMax) return std::numeric_limits<std::int64_t>::max();
    if (v <= -kMax) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(v);
}

double halfEven(double v) {
    const double fl = std::floor(v);
    const double diff = v - fl;
    if (diff > 0.5) return fl + 1;
    if (diff < 0.5) return fl;
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 (floor -3) gives -2.
    return std::fmod(fl, 2.0) == 0 ? fl : fl + 1;
}

}  // namespace

double roundTo(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    const double factor = std::pow(10.0, decimals);
    return halfEven(value * factor) / factor;
}

std::int64_t roundHalfEven(double value) { return clampToInt64(halfEven(value)); }

std::int64_t truncate(double value) { return clampToInt64(std::trunc(value)); }

std::int64_t roundHalfAway(double value) { return clampToInt64(std::round(value)); }

// 0.0004 apart rounds to 0 at three decimals and is equal; 0.0006 is not.
bool nearlyEqual(double a, double b) { return roundTo(a - b, 3) == 0; }

}  // namespace kalvex
