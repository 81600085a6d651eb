// A layout keeps its materials when the catalogue changes after it was made.
#include <gtest/gtest.h>

#include <cstring>

#include "core/diagrams/history.h"
#include "core/diagrams/layout_file.h"
#include "core/engine/cut_lines.h"
#include "core/engine/slot_materials.h"
#include "diagrams_fixture.h"

namespace kalvex {
namespace {

using namespace test;

// Chipboard (kerf 4) and glass (kerf 0), calculated into slot 0.
LayoutStore calculatedStore() {
    LayoutStore store = emptyStore(2);
    setMaterial(store, 0, {sheet(1, 2800, 2070, 1, 1)}, {placed(0, 1, 0, 600, 400, 0, 0)});
    setMaterial(store, 1, {sheet(1, 2000, 1000, 1, 1)}, {placed(1, 1, 0, 500, 500, 0, 0), unplaced(2, 2, 3000, 3000)});
    const Catalogue then = {{100, "Chipboard white", 4}, {101, "Float glass", 0}};
    store.MaterialKerf = {4, 0};
    RecordSlotMaterials(store, 0, then, store.MaterialKerf);
    return store;
}

TEST(SlotMaterialsTest, LayoutKeepsItsMaterialsWhenTheCatalogueChanges) {
    LayoutStore store = calculatedStore();
    struct Case {
        const char* name;
        Catalogue now;
        int chipboardNow, glassNow;  // catalogue positions of now
    };
    const Case cases[] = {
        {"unchanged", {{100, "Chipboard white", 4}, {101, "Float glass", 0}}, 0, 1},
        {"a material sorts first", {{7, "AAA acrylic", 2}, {100, "Chipboard white", 4}, {101, "Float glass", 0}}, 1, 2},
        {"renamed and re-kerfed", {{101, "Float glass", 1}, {100, "White chipboard", 9}}, 1, 0},
        {"glass deleted", {{100, "Chipboard white", 4}}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CurrentCatalogueIndex(store, 0, 0, c.now), c.chipboardNow);
        EXPECT_EQ(CurrentCatalogueIndex(store, 0, 1, c.now), c.glassNow);
        EXPECT_EQ(SlotMaterialName(store, 0, 0, c.now), "Chipboard white");
        EXPECT_EQ(SlotMaterialName(store, 0, 1, c.now), "Float glass");
        EXPECT_EQ(SlotMaterialNum(store, 0, 1, c.now), 101);
        EXPECT_EQ(SlotKerf(store, 0, 0), 4.0f);

        const auto rows = DetailPlacementRows(store, 0, c.now, defaultOptions(""));
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].material, "Chipboard white");
        EXPECT_EQ(rows[0].imageIndex, c.chipboardNow);
        EXPECT_EQ(rows[2].material, "Float glass");
        EXPECT_EQ(rows[2].imageIndex, c.glassNow);
    }
}

TEST(SlotMaterialsTest, HistoricalSlotKeepsItsKerfAfterALaterJob) {
    LayoutStore store = calculatedStore();
    store.MaterialKerf = {12, 12};  // a later job with other kerfs
    EXPECT_EQ(SlotKerf(store, 0, 0), 4.0f);
    DeriveCutLines(store, 0, false);
    const List& chipboard = store.slot(0).Sheets[0][0];
    ASSERT_FALSE(chipboard.Cuts.empty());
    LayoutStore plain = calculatedStore();
    DeriveCutLines(plain, 0, false);
    EXPECT_EQ(chipboard.Cuts, plain.slot(0).Sheets[0][0].Cuts);

    // A slot filled without a record falls back on the store's kerfs.
    LayoutStore bare = emptyStore(1);
    bare.MaterialKerf = {3};
    EXPECT_EQ(SlotKerf(bare, 0, 0), 3.0f);
    EXPECT_EQ(SlotKerf(bare, 0, 5), 0.0f);
}

TEST(SlotMaterialsTest, SavedHistoricalLayoutNamesItsOwnMaterials) {
    LayoutStore store = calculatedStore();
    const Catalogue now = {{7, "AAA acrylic", 2}, {100, "Chipboard white", 9}, {101, "Float glass", 0}};
    ScratchFolder folder;
    const SaveLayoutResult saved = SaveLayoutFile(store, 0, "", now, folder.file("old"));
    ASSERT_TRUE(saved.ok);
    // The first material head names the slot's chipboard (100), not the
    // catalogue's first material of now (7).
    const auto bytes = readBytes(saved.fileName);
    ASSERT_GE(bytes.size(), 48u);
    EXPECT_EQ(rawI32(bytes, 40), 100);
    // The kerf file, by catalogue position of now: chipboard keeps its 4.
    const auto kerfs = readBytes(LayoutKerfFileName(saved.fileName));
    ASSERT_EQ(kerfs.size(), 12u);
    float chipboard = 0;
    std::memcpy(&chipboard, kerfs.data() + 4, 4);
    EXPECT_EQ(chipboard, 4.0f);
}

}  // namespace
}  // namespace kalvex
