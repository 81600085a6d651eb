/*
 * Copies the catalogue's number, name and kerf for each material into a slot, then answers later
 * lookups from that copy. When the slot has no copy for a material, the lookups fall back to the
 * store's job-wide kerfs or to the catalogue's current entries. recorded() is the shared gate: a
 * slot with an empty Materials list, or an index out of range, gives no record.
 */
#include "core/engine/slot_materials.h"

namespace kalvex {

namespace {
const SlotMaterial* recorded(const LayoutStore& store, int slot, int material) {
    const auto& m = store.slot(slot).Materials;
    if (material < 0 || std::size_t(material) >= m.size()) return nullptr;
    return &m[std::size_t(material)];
}
bool inCatalogue(const Catalogue& catalogue, int material) {
    return material >= 0 && std::size_t(material) < catalogue.size();
}
}  // namespace

void RecordSlotMaterials(LayoutStore& store, int slot, const Catalogue& catalogue, const std::vector<float>& kerfs) {
    auto& materials = store.slot(slot).Materials;
    // assign drops any earlier record and leaves one entry per catalogue row; when kerfs is
    // shorter than the catalogue, the remaining rows take their own KW.
    materials.assign(catalogue.size(), {});
    for (std::size_t m = 0; m < catalogue.size(); ++m) {
        materials[m].Num = catalogue[m].Num;
        materials[m].Mat = catalogue[m].Mat;
        materials[m].Kerf = m < kerfs.size() ? kerfs[m] : static_cast<float>(catalogue[m].KW);
    }
}

float SlotKerf(const LayoutStore& store, int slot, int material) {
    if (const SlotMaterial* r = recorded(store, slot, material)) return r->Kerf;
    if (material < 0 || std::size_t(material) >= store.MaterialKerf.size()) return 0.0f;
    return store.MaterialKerf[std::size_t(material)];
}

std::int32_t SlotMaterialNum(const LayoutStore& store, int slot, int material, const Catalogue& catalogue) {
    if (const SlotMaterial* r = recorded(store, slot, material)) return r->Num;
    return inCatalogue(catalogue, material) ? catalogue[std::size_t(material)].Num : 0;
}

std::string SlotMaterialName(const LayoutStore& store, int slot, int material, const Catalogue& catalogue) {
    if (const SlotMaterial* r = recorded(store, slot, material)) return r->Mat;
    return inCatalogue(catalogue, material) ? catalogue[std::size_t(material)].Mat : std::string();
}

int CurrentCatalogueIndex(const LayoutStore& store, int slot, int material, const Catalogue& catalogue) {
    const SlotMaterial* r = recorded(store, slot, material);
    // Without a record the position is trusted as it stands, so a catalogue edited since then may
    // give a different row.
    if (!r) return inCatalogue(catalogue, material) ? material : -1;
    // A linear search by catalogue number: duplicate numbers resolve to the first row, and a
    // number no longer present gives -1.
    for (std::size_t i = 0; i < catalogue.size(); ++i)
        if (catalogue[i].Num == r->Num) return int(i);
    return -1;
}

}  // namespace kalvex
