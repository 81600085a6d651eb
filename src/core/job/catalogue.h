#pragma once
// The materials catalogue as the core sees it: the picker order, in which a
// material's position is its material index `Ind`.

#include <cstdint>
#include <string>
#include <vector>

namespace kalvex {

struct CatalogueMaterial {
    std::int32_t Num = 0;  // catalogue number, identifies the material in tables and files
    std::string Mat;       // name
    double KW = 0;         // saw (kerf) width for this material
};

// Ordered by name, as the pickers list them.
using Catalogue = std::vector<CatalogueMaterial>;

}  // namespace kalvex
