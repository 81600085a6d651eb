#pragma once
// Small text routines of the diagrams page and the layout file.

#include <cstddef>
#include <string>
#include <vector>

#include "core/common/text.h"

namespace kalvex {

// The text cut into pieces of `n` characters each.
std::vector<std::string> splitCharacters(const std::string& utf8, std::size_t n);

// `value` with `digits` decimals, halves away from zero, no padding: what a
// fixed-point field followed by trimming shows.
std::string formatFixed(double value, int digits);

// A length or area as the page shows it: divided by the option's scale.
std::string formatScaled(double value, double scale, int digits);

}  // namespace kalvex
