/*
 * Maps numbered sort keys to detail fields and sorts a range of details by one of them with
 * HoareSort.
 */
#include "core/engine/detail_sort.h"

namespace kalvex {

double DetailKey(const Detail& d, int key) {
    switch (key) {
        case SortX: return d.X;
        case SortY: return d.Y;
        case SortNum: return d.Num;
        case SortNC: return d.NC;
        case SortAux1: return d.Aux1;
        case SortArea: return d.Area;
        case SortSheetIndex: return d.SheetIndex;
        case SortPosX: return d.PosX;
        case SortPosY: return d.PosY;
        case SortAux3: return d.Aux3;
        // An unknown key gives 0 for every detail, so all details compare equal.
        default: return 0;
    }
}

void SortDetails(std::vector<Detail>& details, std::int64_t lo, std::int64_t hi, int key) {
    // Out-of-range bounds, or fewer than two elements, return without sorting.
    if (lo < 0 || hi >= static_cast<std::int64_t>(details.size()) || lo >= hi) return;
    HoareSort(details.data(), lo, hi, [key](const Detail& d) { return DetailKey(d, key); });
}

}  // namespace kalvex
