#pragma once
// "MesP.txt": the Polish texts of the standard dialogs and buttons, one line
// "KEY=text" each, in code page 1251.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kalvex {

struct SkinStrings {
    std::vector<std::pair<std::string, std::string>> lines;  // key, UTF-8 text
    bool complete = true;  // false when the file could not be read to its end
};

// Lines without "=" are kept out; a file that cannot be opened gives an
// incomplete, empty list.
SkinStrings ReadSkinStrings(const std::string& path);

// The text for `key`, the last line of that key winning.
std::optional<std::string> SkinString(const SkinStrings& strings, const std::string& key);

}  // namespace kalvex
