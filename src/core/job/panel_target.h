#pragma once
// The rows a trim or tape panel was opened for. The panel stays open while
// the user moves about the table; its Ok must still write into those rows,
// never into whichever row is current by then.

#include <cstddef>
#include <set>

#include "core/job/tables.h"

namespace kalvex {

struct PanelTarget {
    std::size_t tableSize = 0;
    int current = -1;
    std::set<std::size_t> marked;
};

template <class Row>
PanelTarget CapturePanelTarget(const JobTable<Row>& table) {
    return {table.size(), table.current, table.marked};
}

// Makes the captured rows the table's current and marked rows again. False
// (the table untouched) when rows were added or removed meanwhile: the
// positions may name other rows then, and the panel must close unapplied.
template <class Row>
bool RestorePanelTarget(JobTable<Row>& table, const PanelTarget& target) {
    if (table.size() != target.tableSize) return false;
    table.current = target.current;
    table.marked = target.marked;
    return true;
}

}  // namespace kalvex
