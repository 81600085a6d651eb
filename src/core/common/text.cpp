#include "core/common/text.h"

#include "core/common/cp1251.h"

namespace kalvex {
namespace {

template <class Blank>
std::string trimmedBy(const std::string& s, Blank blank) {
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace

std::string trimText(const std::string& s) {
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
    return utf8.substr(0, pos);
}

}  // namespace kalvex
