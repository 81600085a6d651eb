/*
 * Orders catalogue names case-insensitively, code point by code point, with exact bytes breaking
 * ties, and sorts the catalogue by that name order and then by catalogue number.
 */
#include "core/job/catalogue_order.h"

#include <algorithm>

#include "core/common/cp1251.h"
#include "core/common/text.h"

namespace kalvex {

int compareMaterialNames(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const long ca = decodeUtf8(a, i);
        const long cb = decodeUtf8(b, j);
        // A negative decode result is compared as it is, without lowering, so it sorts below every
        // decoded code point.
        const long fa = ca < 0 ? ca : long(lowerCodePoint(char32_t(ca)));
        const long fb = cb < 0 ? cb : long(lowerCodePoint(char32_t(cb)));
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    // Example: "Abc" and "abc" fold equal and have the same length, so byte order puts "Abc"
    // first.
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

void sortCatalogue(Catalogue& catalogue) {
    std::stable_sort(catalogue.begin(), catalogue.end(), [](const CatalogueMaterial& x, const CatalogueMaterial& y) {
        const int c = compareMaterialNames(x.Mat, y.Mat);
        return c != 0 ? c < 0 : x.Num < y.Num;
    });
}

}  // namespace kalvex
