#include "core/diagrams/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/common/cp1251.h"

namespace kalvex {

std::vector<std::string> splitCharacters(const std::string& utf8, std::size_t n) {
    std::vector<std::string> pieces;
    if (n == 0) return pieces;
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::string piece = firstCharacters(utf8.substr(start), n);
        start += piece.size();
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

namespace {

char32_t lowerCodePoint(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x490 && c <= 0x4BF && c % 2 == 0) return c + 1;  // Ґ and its neighbours
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c % 2 == 0 ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
    return c;
}

}  // namespace

std::string lowerCaseText(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        const long cp = decodeUtf8(utf8, pos);
        if (cp < 0) {
            out.append(utf8, start, pos - start);
            continue;
        }
        appendUtf8(out, lowerCodePoint(static_cast<char32_t>(cp)));
    }
    return out;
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
    if (std::fabs(value * p) < 1e17) rounded = std::round(value * p) / p;
    std::snprintf(buf, sizeof buf, "%.*f", digits, rounded);
    return buf;
}

std::string formatScaled(double value, double scale, int digits) { return formatFixed(value / scale, digits); }

}  // namespace kalvex
