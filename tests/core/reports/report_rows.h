/*
 * Reads built reports back as text for tests. framedRows keeps memos framed on every side, without
 * fill and not framed in light grey, groups them by top and orders each group left to right, page
 * after page for a whole report. hasRow looks up one such row, and memoTexts lists memo texts in
 * object order.
 */
#pragma once
// Reading built reports back in tests: framed cells grouped into rows.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/reports/report_model.h"

namespace kalvex::report::testing {

// The framed memos of one page as rows (by their top, then left to right).
inline std::vector<std::vector<std::string>> framedRows(const Page& page) {
    // Tops are keyed in tenths of a unit, truncated, so cells share a row only when their tops
    // truncate alike.
    std::map<long, std::vector<std::pair<double, std::string>>> byY;
    for (const Object& o : page.objects)
        if (const auto* m = std::get_if<Memo>(&o); m && m->frame.sides == SideAll && !m->fill && m->frame.color != kLightGrey)
            byY[long(m->y * 10)].push_back({m->x, m->text});
    std::vector<std::vector<std::string>> rows;
    for (auto& [y, cells] : byY) {
        // Sorting the (x, text) pairs orders cells by left edge, and ties by text.
        std::sort(cells.begin(), cells.end());
        std::vector<std::string> row;
        for (auto& c : cells) row.push_back(c.second);
        rows.push_back(row);
    }
    return rows;
}

inline std::vector<std::vector<std::string>> framedRows(const Report& r) {
    std::vector<std::vector<std::string>> all;
    for (const Page& p : r.pages) {
        auto rows = framedRows(p);
        all.insert(all.end(), rows.begin(), rows.end());
    }
    return all;
}

inline bool hasRow(const std::vector<std::vector<std::string>>& rows, const std::vector<std::string>& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

inline std::vector<std::string> memoTexts(const Page& page) {
    std::vector<std::string> out;
    for (const Object& o : page.objects)
        if (const auto* m = std::get_if<Memo>(&o)) out.push_back(m->text);
    return out;
}

}  // namespace kalvex::report::testing
