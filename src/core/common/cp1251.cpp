/*
 * Converts between code page 1251 bytes and UTF-8 by way of code points. Bytes below 0x80 and the
 * 0xC0..0xFF run map by arithmetic, the rest through the 64-entry table; decodeUtf8 supplies code
 * points to charToByte for the outgoing direction, and appendUtf8 encodes byteToChar's result for
 * the incoming one.
 */
#include "core/common/cp1251.h"

#include <array>
#include <cstdint>

namespace kalvex {
namespace {

// Characters of bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char32_t byteToChar(std::uint8_t c) {
    if (c < 0x80) return c;
    if (c >= 0xC0) return 0x0410 + (c - 0xC0);
    return kHigh[c - 0x80];
}

// The reverse of byteToChar: the two ranges first, then a linear search of the table; -1 means the
// code point has no byte, which callers turn into '?' or report as lost.
int charToByte(char32_t cp) {
    if (cp < 0x80) return int(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return 0xC0 + int(cp - 0x0410);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == cp) return 0x80 + int(i);
    return -1;
}

}  // namespace

// Encodes by code point range: 0x410 is below 0x800, so it becomes two bytes, 0xC0|0x10 = 0xD0 and
// 0x80|0x10 = 0x90.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

long decodeUtf8(std::string_view s, std::size_t& pos) {
    const auto c = std::uint8_t(s[pos]);
    int extra;
    char32_t cp;
    if (c < 0x80) { ++pos; return c; }
    // The lead byte fixes how many continuation bytes follow and keeps its payload bits; a stray
    // continuation byte or 0xF8..0xFF falls to the malformed branch.
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
    else { ++pos; return -1; }
    // The last byte needed is at pos + extra, so it must lie inside the text. A lone "\xE2\x82" at
    // the end fails here, then 0x82 fails on its own, giving two '?' in utf8ToCp1251.
    if (pos + extra >= s.size()) { ++pos; return -1; }
    for (int i = 1; i <= extra; ++i) {
        const auto cc = std::uint8_t(s[pos + i]);
        if ((cc & 0xC0) != 0x80) { ++pos; return -1; }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Rejects overlong forms (C0 80 would decode to 0, below the two-byte minimum 0x80), values
    // past U+10FFFF and surrogates.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++pos; return -1; }
    pos += extra + 1;
    return long(cp);
}

std::string cp1251ToUtf8(std::string_view cp1251) {
    std::string out;
    out.reserve(cp1251.size() * 2);
    for (char c : cp1251) appendUtf8(out, byteToChar(std::uint8_t(c)));
    return out;
}

// Each malformed byte counts as U+FFFD, and seen lets every lost character appear only once.
std::string charactersLostInCp1251(std::string_view utf8) {
    std::string lost;
    std::u32string seen;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const long cp = decodeUtf8(utf8, pos);
        if (cp >= 0 && charToByte(char32_t(cp)) >= 0) continue;
        const char32_t c = cp < 0 ? U'\uFFFD' : char32_t(cp);
        if (seen.find(c) != std::u32string::npos) continue;
        seen += c;
        appendUtf8(lost, c);
    }
    return lost;
}

std::string utf8ToCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const long cp = decodeUtf8(utf8, pos);
        const int b = cp < 0 ? -1 : charToByte(char32_t(cp));
        out += b < 0 ? '?' : char(b);
    }
    return out;
}

}  // namespace kalvex
