/*
 * Implements the UTF-8 text helpers without shared state. Trimming runs one loop with a blank test
 * per caller. Counting, cutting and wrapping step through code points with decodeUtf8. Lowering
 * decodes each code point, maps it with lowerCodePoint and re-encodes it with appendUtf8. Only
 * UsePointInNumbers touches process-wide state, the C library's numeric locale.
 */
#include "core/common/text.h"

#include <clocale>

#include "core/common/cp1251.h"

namespace kalvex {
namespace {

template <class Blank>
std::string trimmedBy(const std::string& s, Blank blank) {
    // Both ends move inward and e never passes b, so an empty or all-blank string gives "". For
    // example, "  " leaves b=2, e=2 and substr(2, 0).
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace

std::string trimText(const std::string& s) {
    // Every byte at or below a space counts as blank, so tabs and line breaks go too, while the
    // bytes of multi-byte UTF-8 characters, all 0x80 or more, are kept.
    return trimmedBy(s, [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

std::string trimSpaces(const std::string& s) {
    return trimmedBy(s, [](char c) { return c == ' ' || c == '\t'; });
}

std::string firstCharacters(const std::string& utf8, std::size_t n) {
    std::size_t pos = 0, count = 0;
    while (pos < utf8.size() && count < n) {
        decodeUtf8(utf8, pos);
        ++count;
    }
    // The cut falls where the nth decodeUtf8 step left pos, after whole decoded characters; a text
    // with fewer than n characters comes back whole.
    return utf8.substr(0, pos);
}

std::size_t characterCount(const std::string& utf8) {
    std::size_t pos = 0, count = 0;
    while (pos < utf8.size()) {
        decodeUtf8(utf8, pos);
        ++count;
    }
    return count;
}

std::string wrapText(const std::string& utf8, std::size_t width, std::size_t column, std::size_t indent) {
    std::string out;
    std::size_t at = column;  // the column the next character goes to
    bool lineEmpty = true;    // nothing but the indent on the line yet
    auto newLine = [&] {
        out += '\n';
        out.append(indent, ' ');
        at = indent;
        lineEmpty = true;
    };
    std::size_t start = 0;
    // Using <= lets a trailing line break produce a last, empty indented line: "a\n" yields "a", a
    // newline and the indent.
    while (start <= utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string::npos) end = utf8.size();
        if (start > 0) newLine();
        std::size_t pos = start;
        while (pos < end) {
            if (utf8[pos] == ' ') {
                ++pos;
                continue;
            }
            std::size_t wordEnd = utf8.find(' ', pos);
            if (wordEnd == std::string::npos || wordEnd > end) wordEnd = end;
            const std::string word = utf8.substr(pos, wordEnd - pos);
            const std::size_t n = characterCount(word);
            // Example: with width 5 and column 0, "aa bbb" leaves at at 2 after "aa", and 2 + 1 +
            // 3 = 6 > 5 sends "bbb" to a new line. On an empty line a word goes in whatever its
            // length.
            if (!lineEmpty && at + 1 + n > width) newLine();
            if (!lineEmpty) {
                out += ' ';
                ++at;
            }
            out += word;
            at += n;
            lineEmpty = false;
            pos = wordEnd;
        }
        start = end + 1;
    }
    return out;
}

char32_t lowerCodePoint(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x490 && c <= 0x4BF && c % 2 == 0) return c + 1;  // Ґ and its neighbours
    // In these Latin Extended-A runs the capitals sit on even code points with the small letter
    // next; in the runs of the following line they sit on odd ones.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c % 2 == 0 ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
    return c;
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string lowerCaseText(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        const long cp = decodeUtf8(utf8, pos);
        // Bytes that decodeUtf8 rejects are copied unchanged rather than dropped.
        if (cp < 0) {
            out.append(utf8, start, pos - start);
            continue;
        }
        appendUtf8(out, lowerCodePoint(static_cast<char32_t>(cp)));
    }
    return out;
}

void UsePointInNumbers() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace kalvex
