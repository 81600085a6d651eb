// The layout checker must reject what a sawyer could not cut, or it proves
// nothing when the other tests run it on the engine's layouts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/layout_checker.h"

namespace kalvex {
namespace {

// One detail as the tests place it: x and y are its corner on the sheet, w and h its footprint
// there, rule goes into Detail::Rotation and rotated says whether it lies turned.
struct Box {
    float x, y, w, h;
    // In these cases rule 1 lets a detail turn, 0 makes a turned detail a "may not rotate" fault,
    // and 2 makes mixed orientations a "joint" fault.
    std::uint8_t rule = 1;
    std::uint8_t rotated = 0;
};

// One material, one sheet 1000 x 600 with 10 trims, details as given.
LayoutStore storeWith(const std::vector<Box>& boxes, float kerf) {
    LayoutStore store;
    auto& slot = store.slot(0);
    // A single material: one sheet list and one detail list, with material 0 flagged as computed.
    slot.Sheets.assign(1, {});
    slot.Details.assign(1, {});
    slot.Computed.assign(1, 1);
    store.MaterialKerf.assign(1, kerf);
    List sheet;
    sheet.X = 1000;
    sheet.Y = 600;
    // The usable size is the sheet less its trims: 1000 - 10 - 10 = 980 and 600 - 10 - 10 = 580.
    sheet.TL = sheet.TT = sheet.TR = sheet.TB = 10;
    sheet.UX = 980;
    sheet.UY = 580;
    sheet.Area = 600000;
    sheet.Used = 1;
    sheet.Copies = 1;
    // Must equal the number of details on the sheet; RejectsWrongRecords breaks it on purpose.
    sheet.DetailCount = static_cast<std::uint16_t>(boxes.size());
    float area = 0;
    int id = 0;
    for (const Box& b : boxes) {
        Detail d;
        d.Id = id++;
        // NC is the one-based row number, so each box is its own kind.
        d.NC = static_cast<std::uint16_t>(d.Id + 1);
        // X and Y hold the detail's own sizes, so a turned footprint swaps back: {10, 10, 200,
        // 500, 1, 1} stores X 500 and Y 200 while covering 200 x 500.
        d.X = b.rotated ? b.h : b.w;
        d.Y = b.rotated ? b.w : b.h;
        // The own sizes give the footprint's area either way, so the waste below stays right for
        // turned boxes.
        d.Area = d.X * d.Y;
        d.PosX = b.x;
        d.PosY = b.y;
        d.SheetIndex = 0;
        d.Placed = 1;
        d.Rotation = b.rule;
        d.Rotated = b.rotated;
        area += d.Area;
        slot.Details[0].push_back(d);
    }
    // Waste is the whole sheet less the details, as a consistent record would hold it.
    sheet.WasteArea = sheet.Area - area;
    slot.Sheets[0].push_back(sheet);
    return store;
}

// True when any fault text holds the substring; a report with no faults never matches.
bool mentions(const checker::Report& r, const std::string& what) {
    for (const std::string& f : r.faults)
        if (f.find(what) != std::string::npos) return true;
    return false;
}

// Every case must pass with no faults. With kerf 4 the second detail starts at 10 + 400 + 4 = 414
// and the lower band at 10 + 200 + 4 = 214, ending at 214 + 376 = 590, the bottom trim. With no
// kerf, details may touch at 10 + 490 = 500.
TEST(LayoutChecker, AcceptsCuttableLayouts) {
    const struct {
        const char* name;
        std::vector<Box> boxes;
        float kerf;
    } cases[] = {
        {"two bands with kerf", {{10, 10, 400, 200}, {414, 10, 300, 200}, {10, 214, 980, 376}}, 4},
        {"flush with the far edges", {{10, 10, 980, 580}}, 4},
        {"rotated detail that may rotate", {{10, 10, 200, 500, 1, 1}, {214, 10, 200, 500, 1, 0}}, 4},
        {"no kerf, touching", {{10, 10, 490, 290}, {500, 10, 490, 290}, {10, 300, 980, 290}}, 0},
    };
    for (const auto& c : cases) {
        LayoutStore store = storeWith(c.boxes, c.kerf);
        const checker::Report r = checker::checkSlot(store, 0);
        // The report text is printed so a failure shows what the checker found.
        EXPECT_TRUE(r.ok()) << c.name << "\n" << r.text();
    }
}

// Each case must yield a fault holding the given word. A gap of 412 - 410 = 2 under kerf 4 counts
// as overlap; x 5 lies in the left trim of 10; 600 + 395 = 995 and 400 + 195 = 595 pass the usable
// limits 990 and 590. In the pinwheel every straight cut would cross a detail.
TEST(LayoutChecker, RejectsFaults) {
    const struct {
        const char* name;
        std::vector<Box> boxes;
        float kerf;
        const char* fault;
    } cases[] = {
        {"overlap", {{10, 10, 400, 200}, {300, 100, 300, 200}}, 0, "overlap"},
        {"closer than the saw width", {{10, 10, 400, 200}, {412, 10, 300, 200}}, 4, "overlap"},
        {"into the left trim", {{5, 10, 400, 200}}, 4, "outside"},
        {"past the right trim", {{600, 10, 395, 200}}, 4, "outside"},
        {"past the bottom trim", {{10, 400, 200, 195}}, 4, "outside"},
        // Four details turning around a fifth: no cut runs from edge to edge.
        {"pinwheel",
         {{10, 10, 300, 100}, {314, 10, 100, 300}, {114, 314, 300, 100}, {10, 114, 100, 300}, {114, 114, 196, 196}},
         4,
         "guillotine"},
        {"rotated against its rule", {{10, 10, 200, 500, 0, 1}}, 4, "may not rotate"},
        {"joint rotation in both orientations", {{10, 10, 200, 500, 2, 1}, {214, 10, 200, 500, 2, 0}}, 4, "joint"},
    };
    for (const auto& c : cases) {
        LayoutStore store = storeWith(c.boxes, c.kerf);
        const checker::Report r = checker::checkSlot(store, 0);
        // Only the presence of the expected fault is checked; other faults may come with it.
        EXPECT_TRUE(mentions(r, c.fault)) << c.name << "\n" << r.text();
    }
}

TEST(LayoutChecker, RejectsWrongRecords) {
    LayoutStore store = storeWith({{10, 10, 400, 200}, {414, 10, 300, 200}}, 4);
    // Waste no longer matches sheet area less detail area, by 5000.
    store.slot(0).Sheets[0][0].WasteArea -= 5000;
    EXPECT_TRUE(mentions(checker::checkSlot(store, 0), "WasteArea"));

    store = storeWith({{10, 10, 400, 200}, {414, 10, 300, 200}}, 4);
    // Claims three details where the sheet holds two.
    store.slot(0).Sheets[0][0].DetailCount = 3;
    EXPECT_TRUE(mentions(checker::checkSlot(store, 0), "DetailCount"));

    // A repeat that would need a kind its original does not hold.
    store = storeWith({{10, 10, 400, 200}, {414, 10, 300, 200}}, 4);
    // A copy of sheet 0 marked as its repeat; the original then counts two copies.
    List repeat = store.slot(0).Sheets[0][0];
    repeat.RepeatOf = 0;
    repeat.Copies = 0;
    store.slot(0).Sheets[0].push_back(repeat);
    store.slot(0).Sheets[0][0].Copies = 2;
    // A detail of a new kind (NC 9) put on the repeat at index 1, which the original sheet does
    // not hold.
    Detail extra = store.slot(0).Details[0][0];
    extra.Id = 7;
    extra.NC = 9;
    extra.SheetIndex = 1;
    store.slot(0).Details[0].push_back(extra);
    EXPECT_TRUE(mentions(checker::checkSlot(store, 0), "differs from its original"));
}

}  // namespace
}  // namespace kalvex
