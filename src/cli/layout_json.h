#pragma once
// A layout slot as JSON, shared by "optimize" and "show LAYOUT.sl3".

#include "core/common/json.h"
#include "core/engine/store.h"
#include "core/job/catalogue.h"

namespace kalvex::cli {

// Writes "LayoutSawWidth" and "materials" (every catalogue material, with its
// sheets, their cut segments and its details in array order) into the object
// being written.
void writeLayoutMaterials(JsonWriter& json, const LayoutStore& store, int slot, const Catalogue& catalogue);
// "rests" and "shapes" of the slot.
void writeLayoutExtras(JsonWriter& json, const LayoutStore& store, int slot);

}  // namespace kalvex::cli
