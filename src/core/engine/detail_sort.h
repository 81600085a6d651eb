#pragma once
// The detail sort: an in-place ascending quicksort with Hoare partitioning on
// a numbered key. It is not stable, and layouts depend on the exact order it
// leaves equal keys in, so the procedure itself is fixed.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/engine/records.h"

namespace kalvex {

enum DetailSortKey : int {
    SortX = 0, SortY = 1, SortNum = 2, SortNC = 3, SortAux1 = 4, SortArea = 5,
    SortSheetIndex = 6, SortPosX = 7, SortPosY = 8, SortAux3 = 9
};

double DetailKey(const Detail& d, int key);

// Sorts a[lo..hi] by key(a[i]) (a double, or any key that orders the same way). The smaller side is handled by
// recursion and the larger one by iteration, which bounds the stack depth
// without changing the result: the two sides never share an element.
template <class T, class KeyOf>
void HoareSort(T* a, std::int64_t lo, std::int64_t hi, const KeyOf& key) {
    while (lo < hi) {
        std::int64_t i = lo, j = hi;
        const auto pivot = key(a[(lo + hi) / 2]);
        do {
            while (key(a[i]) < pivot) ++i;
            while (key(a[j]) > pivot) --j;
            if (i <= j) {
                if (i != j) std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - lo < hi - i) {
            if (lo < j) HoareSort(a, lo, j, key);
            lo = i;
        } else {
            if (i < hi) HoareSort(a, i, hi, key);
            hi = j;
        }
    }
}

// Sorts details[lo..hi] by the numbered key.
void SortDetails(std::vector<Detail>& details, std::int64_t lo, std::int64_t hi, int key);
inline void SortDetails(std::vector<Detail>& details, int key) {
    if (!details.empty()) SortDetails(details, 0, static_cast<std::int64_t>(details.size()) - 1, key);
}

}  // namespace kalvex
