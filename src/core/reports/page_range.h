#pragma once
// Page numbers typed for printing: numbers and ranges separated by commas,
// "1,3,5-12".

#include <optional>
#include <string>
#include <vector>

namespace kalvex::report {

// The 1-based pages a text names, ascending and without repeats. Blanks
// around numbers are allowed. Nothing when the text cannot be used (a letter,
// an empty item, a range that runs backwards, a page 0, a number beyond
// kMaxPageNumber): the caller then prints every page. An empty text names no
// page, which also means every page.
inline constexpr int kMaxPageNumber = 100000;
std::optional<std::vector<int>> ParsePageList(const std::string& text);

// The pages to print of a report of `pageCount` pages for the typed text:
// every page when the text is empty or rejected; pages beyond the report are
// left out.
std::vector<int> PagesToPrint(const std::string& text, int pageCount);

}  // namespace kalvex::report
