#pragma once
// A slot's materials resolved against the catalogue of now: a shown or
// historical layout keeps its names and kerfs, and finds its textures by
// catalogue number, whatever was added, renamed or deleted since.

#include <string>

#include "core/engine/store.h"
#include "core/job/catalogue.h"

namespace kalvex {

// Records the catalogue's materials (and the job's kerfs) in the slot.
void RecordSlotMaterials(LayoutStore& store, int slot, const Catalogue& catalogue, const std::vector<float>& kerfs);

// The kerf the slot was calculated with; slots without a record use the
// store's MaterialKerf.
float SlotKerf(const LayoutStore& store, int slot, int material);

// The catalogue number of the slot's material `material` (0 when unknown).
std::int32_t SlotMaterialNum(const LayoutStore& store, int slot, int material, const Catalogue& catalogue);

// The name the material had; without a record, the catalogue's at that position.
std::string SlotMaterialName(const LayoutStore& store, int slot, int material, const Catalogue& catalogue);

// Where the material sits in the catalogue now; -1 when it was deleted.
int CurrentCatalogueIndex(const LayoutStore& store, int slot, int material, const Catalogue& catalogue);

}  // namespace kalvex
