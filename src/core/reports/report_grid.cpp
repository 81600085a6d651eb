/*
 * Rebuilds a table of rows and cells from a page of positioned text boxes. PageGrid keeps the
 * memos with visible text, derives columns from their clustered left and right edges and rows from
 * their clustered tops. It then places each box as a cell spanning the columns its edges fall
 * nearest to, and finally resolves cells that overlap within a row. CellNumberOf reads a cell's
 * text as a number only when it is written plainly, so names that look numeric stay text.
 */
#include "core/reports/report_grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/common/text.h"

namespace kalvex::report {

namespace {
// Boxes whose tops are less than 3 units apart share a row; edges within 2 units share a column.
constexpr double kRowTolerance = 3;
constexpr double kColumnTolerance = 2;
}  // namespace

std::optional<CellNumber> CellNumberOf(const std::string& raw) {
    std::size_t b = raw.find_first_not_of(' '), e = raw.find_last_not_of(' ');
    if (b == std::string::npos) return std::nullopt;
    std::string t = raw.substr(b, e - b + 1);
    CellNumber n;
    // A trailing percent sign is noted and removed; the value is later divided by 100.
    if (!t.empty() && t.back() == '%') {
        n.percent = true;
        t.pop_back();
    }
    std::size_t i = 0;
    const bool negative = !t.empty() && t[0] == '-';
    if (negative) ++i;
    const std::size_t digitsFrom = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    const std::size_t whole = i - digitsFrom;
    // One to fifteen whole digits are required, so "-", "%" or an empty text alone is not a
    // number, and the digits stay within a double's exact range.
    if (whole == 0 || whole > 15) return std::nullopt;
    if (whole > 1 && t[digitsFrom] == '0') return std::nullopt;  // "0012" is a name, not a number
    std::string plain = t.substr(0, i);
    // Either decimal sign is rewritten as '.', giving from_chars one form: "3,25" reads as 3.25.
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {  // the report's decimal sign, whichever it is
        const std::size_t from = ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        n.decimals = int(i - from);
        if (n.decimals == 0 || n.decimals > 9) return std::nullopt;
        plain += "." + t.substr(from, i - from);
    }
    // Anything left over, such as "12 kg" or "1.2.3", makes the text a name.
    if (i != t.size()) return std::nullopt;
    // from_chars: the desktop's locale must not change what a number reads as.
    std::from_chars(plain.data(), plain.data() + plain.size(), n.value);
    if (n.percent) {  // rounded to the digits shown, so 67.6% is 0.676 and not 0.67599…
        const double scale = std::pow(10.0, n.decimals + 2);
        // For example, "67.6%" has 1 decimal, so the scale is 1000, and 67.6 / 100 * 1000 rounds
        // to 676, giving 0.676.
        n.value = std::round(n.value / 100 * scale) / scale;
    }
    return n;
}

Grid PageGrid(const Page& page) {
    std::vector<const Memo*> memos;
    for (const Object& o : page.objects)
        if (const auto* m = std::get_if<Memo>(&o))
            if (!trimText(plainText(*m)).empty()) memos.push_back(m);
    Grid grid;
    if (memos.empty()) return grid;

    std::vector<double> edges;
    for (const Memo* m : memos) {
        edges.push_back(m->x);
        edges.push_back(m->x + m->w);
    }
    std::sort(edges.begin(), edges.end());
    std::vector<double> cols;
    for (double e : edges)
        if (cols.empty() || e - cols.back() > kColumnTolerance) cols.push_back(e);
    // The nearest column edge (the left one of two as near); the edges are
    // sorted, so a page of many boxes is not searched once per box.
    auto columnOf = [&](double x) {
        const auto after = std::lower_bound(cols.begin(), cols.end(), x);
        if (after == cols.begin()) return 0;
        if (after == cols.end()) return int(cols.size()) - 1;
        const auto before = after - 1;
        return int((std::fabs(*before - x) <= std::fabs(*after - x) ? before : after) - cols.begin());
    };
    for (std::size_t k = 0; k + 1 < cols.size(); ++k) grid.columnWidths.push_back(cols[k + 1] - cols[k]);
    // When every edge fell into one cluster, there is a single column as wide as the first box,
    // and at least 1.
    if (grid.columnWidths.empty()) grid.columnWidths.push_back(std::max(1.0, memos.front()->w));

    std::stable_sort(memos.begin(), memos.end(), [](const Memo* a, const Memo* b) { return a->y < b->y; });
    double rowTop = 0;
    for (const Memo* m : memos) {
        // The row's top is its first box's y, so a row cannot creep downward through boxes that
        // are each slightly lower than the last.
        if (grid.rows.empty() || m->y - rowTop >= kRowTolerance) {
            grid.rows.push_back({});
            grid.rows.back().height = std::max(1.0, m->h);
            rowTop = m->y;
        }
        GridRow& row = grid.rows.back();
        row.height = std::max(row.height, std::min(m->h, 200.0));
        GridCell c;
        // For example, with edges 0, 100 and 250, a box at x 1 with width 248 lands in column 0
        // and ends at edge 2, spanning two columns.
        c.column = std::min(columnOf(m->x), int(grid.columnWidths.size()) - 1);
        const int end = std::max(c.column + 1, columnOf(m->x + m->w));
        c.span = std::min(end, int(grid.columnWidths.size())) - c.column;
        c.text = plainText(*m);
        c.number = CellNumberOf(c.text);
        c.bold = m->font.bold;
        c.underline = m->font.underline || (m->html && m->text.find("<u>") != std::string::npos);
        c.fontSize = m->font.size;
        c.halign = m->halign;
        c.framed = m->frame.sides != 0;
        row.cells.push_back(std::move(c));
    }
    // Cells of a row in column order; a cell that starts inside another's
    // span is moved after it, or dropped when no column is left.
    for (GridRow& row : grid.rows) {
        std::stable_sort(row.cells.begin(), row.cells.end(),
                         [](const GridCell& a, const GridCell& b) { return a.column < b.column; });
        std::vector<GridCell> kept;
        int next = 0;
        for (GridCell& c : row.cells) {
            if (c.column < next) {
                if (next >= int(grid.columnWidths.size())) {
                    // With no column left, the cell's text is appended to the previous cell
                    // instead of being lost.
                    if (!kept.empty()) kept.back().text += " " + c.text;
                    continue;
                }
                // For example, after a cell at column 0 spanning 2, a cell at column 1 spanning 2
                // moves to column 2 with span 1, keeping its right end.
                c.span = std::max(1, c.column + c.span - next);
                c.column = next;
            }
            if (c.column + c.span > int(grid.columnWidths.size())) c.span = int(grid.columnWidths.size()) - c.column;
            next = c.column + c.span;
            kept.push_back(std::move(c));
        }
        row.cells = std::move(kept);
    }
    return grid;
}

}  // namespace kalvex::report
