/*
 * Reads "KEY=text" lines into an ordered list of key and text pairs, converting each text from
 * code page 1251 to UTF-8. A lookup scans that list from its end, so a later duplicate key
 * overrides an earlier one. The complete flag records whether the read stopped early.
 */
#include "core/app/skin_strings.h"

#include <fstream>

#include "core/common/cp1251.h"
#include "core/common/file_io.h"

namespace kalvex {

namespace {
// A resource file is a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxLines = 10000;
}  // namespace

SkinStrings ReadSkinStrings(const std::string& path) {
    SkinStrings out;
    // Opening a pipe would wait for ever.
    if (pathKind(path) != PathKind::Regular) {
        out.complete = false;
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out.complete = false;
        return out;
    }
    std::string line;
    while (std::getline(in, line)) {
        // Only kept lines count toward the limit. Reaching it marks the list incomplete and drops
        // the rest of the file.
        if (out.lines.size() >= kMaxLines) {
            out.complete = false;
            break;
        }
        // Removes the carriage return of CRLF line ends so it does not end up in the text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto eq = line.find('=');
        // The key is everything before the first '='. The text keeps any further '=' characters,
        // and a line with an empty key is skipped.
        if (eq == std::string::npos || eq == 0) continue;
        out.lines.emplace_back(line.substr(0, eq), cp1251ToUtf8(line.substr(eq + 1)));
    }
    // End of file is the normal way out, while a stream error marks the list incomplete.
    if (in.bad()) out.complete = false;
    return out;
}

std::optional<std::string> SkinString(const SkinStrings& strings, const std::string& key) {
    for (auto it = strings.lines.rbegin(); it != strings.lines.rend(); ++it)
        if (it->first == key) return it->second;
    return std::nullopt;
}

}  // namespace kalvex
