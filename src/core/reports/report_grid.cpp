#include "core/reports/report_grid.h"

#include <algorithm>
#include <cmath>

#include "core/common/text.h"

namespace kalvex::report {

namespace {
constexpr double kRowTolerance = 3;
constexpr double kColumnTolerance = 2;
}  // namespace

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
    if (grid.columnWidths.empty()) grid.columnWidths.push_back(std::max(1.0, memos.front()->w));

    std::stable_sort(memos.begin(), memos.end(), [](const Memo* a, const Memo* b) { return a->y < b->y; });
    double rowTop = 0;
    for (const Memo* m : memos) {
        if (grid.rows.empty() || m->y - rowTop >= kRowTolerance) {
            grid.rows.push_back({});
            grid.rows.back().height = std::max(1.0, m->h);
            rowTop = m->y;
        }
        GridRow& row = grid.rows.back();
        row.height = std::max(row.height, std::min(m->h, 200.0));
        GridCell c;
        c.column = std::min(columnOf(m->x), int(grid.columnWidths.size()) - 1);
        const int end = std::max(c.column + 1, columnOf(m->x + m->w));
        c.span = std::min(end, int(grid.columnWidths.size())) - c.column;
        c.text = plainText(*m);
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
                    if (!kept.empty()) kept.back().text += " " + c.text;
                    continue;
                }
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
