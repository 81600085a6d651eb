#pragma once
// The order of the catalogue in the pickers: by name without regard to letter
// case (Latin and Cyrillic), names equal but for case by their exact text,
// and equal names by catalogue number. The window and the batch tool must
// agree on it, because a material's position is its index in every layout.

#include <string>

#include "core/job/catalogue.h"

namespace kalvex {

// Negative, zero or positive as `a` sorts before, with or after `b`.
int compareMaterialNames(const std::string& a, const std::string& b);
void sortCatalogue(Catalogue& catalogue);

}  // namespace kalvex
