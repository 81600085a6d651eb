/*
 * Turns a typed page list such as "2, 4-6" into sorted page numbers and picks the pages of a
 * report to print. ParsePageList either accepts the whole text or rejects it, and PagesToPrint
 * falls back to every page on rejection.
 */
#include "core/reports/page_range.h"

#include <algorithm>
#include <cctype>

namespace kalvex::report {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// A whole number within 1 … kMaxPageNumber, blanks around it allowed.
std::optional<int> pageNumber(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && blank(s[a])) ++a;
    while (b > a && blank(s[b - 1])) --b;
    // More than six characters cannot be a page within kMaxPageNumber, so the digit loop cannot
    // overflow an int.
    if (a == b || b - a > 6) return std::nullopt;
    int v = 0;
    for (std::size_t i = a; i < b; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    if (v < 1 || v > kMaxPageNumber) return std::nullopt;
    return v;
}

}  // namespace

std::optional<std::vector<int>> ParsePageList(const std::string& text) {
    std::vector<int> pages;
    // A text of only blanks gives an empty list, which PagesToPrint treats like every page.
    if (std::all_of(text.begin(), text.end(), blank)) return pages;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // An item with a second dash fails, since the part after the first dash then holds a
        // non-digit.
        const std::size_t dash = item.find('-');
        if (dash == std::string::npos) {
            const auto n = pageNumber(item);
            if (!n) return std::nullopt;
            pages.push_back(*n);
        } else {
            const auto from = pageNumber(item.substr(0, dash));
            const auto to = pageNumber(item.substr(dash + 1));
            if (!from || !to || *to < *from) return std::nullopt;
            for (int p = *from; p <= *to; ++p) pages.push_back(p);
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Overlaps are merged: "3-5,4" gives 3, 4, 5.
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

std::vector<int> PagesToPrint(const std::string& text, int pageCount) {
    std::vector<int> all;
    for (int p = 1; p <= pageCount; ++p) all.push_back(p);
    const auto list = ParsePageList(text);
    if (!list || list->empty()) return all;
    std::vector<int> pages;
    for (int p : *list)
        if (p <= pageCount) pages.push_back(p);
    return pages;
}

}  // namespace kalvex::report
