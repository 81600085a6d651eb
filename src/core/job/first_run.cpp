#include "core/job/first_run.h"

#include <algorithm>

namespace kalvex {

void ApplyFirstRunSamples(DetailTable& rxD, const std::vector<std::string>& sideTapeEntries,
                          const std::string& notePrefix, int noteCount, const RandomInt& random) {
    const int choices = int(std::min<std::size_t>(5, sideTapeEntries.size()));
    for (DetailRow& row : rxD.rows) {
        if (choices > 0) {
            struct Side { std::string* name; bool* flag; };
            for (Side side : {Side{&row.NameEL, &row.EL}, Side{&row.NameET, &row.ET}, Side{&row.NameER, &row.ER},
                              Side{&row.NameEB, &row.EB}}) {
                *side.name = sideTapeEntries[std::size_t(random(choices))];
                *side.flag = *side.name != "-";
            }
        }
        if (noteCount > 0) row.Note = notePrefix + std::to_string(random(noteCount) + 1);
    }
}

}  // namespace kalvex
