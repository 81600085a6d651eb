/*
 * Text routines: splitCharacters cuts UTF-8 text into pieces through firstCharacters, and
 * formatFixed rounds a value before printing it.
 */
#include "core/diagrams/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>


namespace kalvex {

std::vector<std::string> splitCharacters(const std::string& utf8, std::size_t n) {
    std::vector<std::string> pieces;
    // A zero count returns no pieces, so the loop never runs asking for zero characters.
    if (n == 0) return pieces;
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::string piece = firstCharacters(utf8.substr(start), n);
        start += piece.size();
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::string formatFixed(double value, int digits) {
    digits = std::clamp(digits, 0, 15);
    char buf[512];
    if (!std::isfinite(value)) {
        std::snprintf(buf, sizeof buf, "%.*f", digits, value);
        return buf;
    }
    const double p = std::pow(10.0, digits);
    double rounded = value;
    // std::round sends halves away from zero, so 0.125 with 2 digits gives 0.13. Past 1e17 the
    // product is left unrounded.
    if (std::fabs(value * p) < 1e17) rounded = std::round(value * p) / p;
    std::snprintf(buf, sizeof buf, "%.*f", digits, rounded);
    return buf;
}

std::string formatScaled(double value, double scale, int digits) { return formatFixed(value / scale, digits); }

}  // namespace kalvex
