#pragma once
// The rounding rules the program uses everywhere.

#include <cstdint>

namespace kalvex {

// Rounds to `decimals` places, halves to even: the rule behind near-equality
// and the bad-leftover test.
double roundTo(double value, int decimals);
// Nearest integer, halves to even.
std::int64_t roundHalfEven(double value);
// Towards zero.
std::int64_t truncate(double value);
// Nearest integer, halves away from zero.
std::int64_t roundHalfAway(double value);
// Two lengths are equal when their difference rounded to 3 places is 0.
bool nearlyEqual(double a, double b);

}  // namespace kalvex
