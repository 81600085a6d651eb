#pragma once
// Names of marked rests: "R" and a number that no stock note contains.

#include <string>
#include <vector>

#include "core/engine/random.h"

namespace kalvex {

inline constexpr int kRestNameRange = 9000;

// The numbers n for which "R" + n is contained in `note` (every run of
// digits after an "R" holds all its leading parts: "R12" holds R1 and R12).
std::vector<long long> RestNumbersIn(const std::string& note);

// Draws n from 1 to 9000 until "R" + n is in none of `stockNotes`. When every
// name from R1 to R9000 is taken the draw could never end: the name is then
// the first free number above 9000.
std::string FreeRestName(RandomSource& random, const std::vector<std::string>& stockNotes);

}  // namespace kalvex
