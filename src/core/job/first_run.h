#pragma once
// The sample data of the first-run language choice: the details of the job
// get edge tapes and notes to show what the tables can hold.

#include <functional>
#include <string>
#include <vector>

#include "core/job/tables.h"

namespace kalvex {

// Random(n): a whole number from 0 to n - 1.
using RandomInt = std::function<int(int n)>;

// Each side of every detail takes a name drawn from the first five entries
// of `sideTapeEntries` (the side pickers: "-" and the tapes), its flag set
// when the name is not "-"; every note becomes "Note " and a number from 1
// to 6 (English) or "Примечание " and a number from 1 to 7 (Russian).
// Only rows without a note and without tapes (every side "-" or empty) take
// samples: the profile may be new while the restored job is the user's own.
void ApplyFirstRunSamples(DetailTable& rxD, const std::vector<std::string>& sideTapeEntries, int language,
                          const RandomInt& random);

}  // namespace kalvex
