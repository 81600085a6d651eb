#pragma once
// Sheet and detail rows of a catalogue material, for tests that build a job
// in code rather than read one.

#include <cstddef>
#include <string>

#include "core/job/catalogue.h"
#include "core/job/tables.h"

namespace kalvex::testing {

// `ind` is the material's place in the catalogue.
inline SheetRow sheetRow(const Catalogue& c, int ind, double x, double y, int q) {
    SheetRow s;
    s.Num = c[std::size_t(ind)].Num;
    s.Name = c[std::size_t(ind)].Mat;
    s.Ind = ind;
    s.X = x;
    s.Y = y;
    s.Q = q;
    return s;
}

inline DetailRow detailRow(const Catalogue& c, int ind, double x, double y, int q, const std::string& note = {}) {
    DetailRow d;
    d.Num = c[std::size_t(ind)].Num;
    d.Name = c[std::size_t(ind)].Mat;
    d.Ind = ind;
    d.X = x;
    d.Y = y;
    d.Q = q;
    d.Note = note;
    return d;
}

}  // namespace kalvex::testing
