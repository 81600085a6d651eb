/*
 * Checks the rules behind grid cells: which sides a trim or tape square draws, the rotation
 * labels, when the optional columns show, and which row the trim and tape panels start from. Each
 * case builds its rows or options directly.
 */
#include "core/job/cell_rules.h"

#include <gtest/gtest.h>

#include "core/app/messages.h"
#include "core/job/job_fixture.h"

namespace kalvex {
namespace {

TEST(CellRules, TrimSquareSidesFromBits) {
    // Each bit of the trim value drives one side: 1 the first, 2 the second, 4 the third and 8 the
    // fourth. So 5 draws sides one and three, and 15 draws all four.
    EXPECT_EQ(TrimCellLines(0), (SideLines{false, false, false, false}));
    EXPECT_EQ(TrimCellLines(5), (SideLines{true, false, true, false}));
    EXPECT_EQ(TrimCellLines(10), (SideLines{false, true, false, true}));
    EXPECT_EQ(TrimCellLines(15), (SideLines{true, true, true, true}));
}

TEST(CellRules, TapeSquare) {
    struct Case {
        std::string pd;
        std::string names[4];
        bool flags[4];
        std::optional<SideLines> lines;
    };
    // There is no square (nullopt) for an "A" row, or when all four names are "-", whatever the
    // flags say. Empty names do not count as "-". In every case that draws, the drawn sides match
    // the flags.
    const Case cases[] = {
        {"D", {"-", "-", "-", "-"}, {true, true, true, true}, std::nullopt},
        {"A", {"T", "T", "T", "T"}, {true, true, true, true}, std::nullopt},
        {"D", {"T", "-", "-", "-"}, {true, false, false, false}, SideLines{true, false, false, false}},
        // New rows have empty names, not "-": the flags decide.
        {"D", {"", "", "", ""}, {false, false, false, false}, SideLines{}},
        {"D", {"-", "T", "-", "T"}, {false, true, false, true}, SideLines{false, true, false, true}},
    };
    for (const Case& c : cases) {
        DetailRow r;
        r.PD = c.pd;
        r.NameEL = c.names[0];
        r.NameET = c.names[1];
        r.NameER = c.names[2];
        r.NameEB = c.names[3];
        r.EL = c.flags[0];
        r.ET = c.flags[1];
        r.ER = c.flags[2];
        r.EB = c.flags[3];
        EXPECT_EQ(TapeCellLines(r), c.lines) << c.pd << c.names[0] << c.names[1];
    }
}

TEST(CellRules, RotationNames) {
    test::LanguageScope en(LangEnglish);
    // Rotation values 0 to 2 map to message ids. Any other value gives 0, which means no message.
    EXPECT_EQ(Text(RotationNameRow(0)), "Do Not Rotate");
    EXPECT_EQ(Text(RotationNameRow(1)), "Rotate");
    EXPECT_EQ(Text(RotationNameRow(2)), "Joint Rotation");
    EXPECT_EQ(RotationNameRow(3), 0);
    EXPECT_EQ(RotationNameRow(-1), 0);
}

TEST(CellRules, OptionalColumns) {
    Options o = test::tableOptions();
    EXPECT_FALSE(TapeColumnShown(o) || OrderColumnShown(o) || GapColumnShown(o));
    o.EdgeTape = 1;
    o.OrderColumn = 1;
    EXPECT_TRUE(TapeColumnShown(o) && OrderColumnShown(o));
    struct Case {
        float gap;
        bool shown;
    };
    // The gap column shows only above a limit that lies between 0.014 and 0.016.
    for (Case c : {Case{0.01f, false}, Case{0.014f, false}, Case{0.016f, true}, Case{3, true}}) {
        o.Gap = c.gap;
        EXPECT_EQ(GapColumnShown(o), c.shown) << c.gap;
    }
}

TEST(CellRules, PanelsOpenWith) {
    SheetTable t;
    // An empty table gives a zero trim start either way. When rows exist, false takes the first
    // row's values (TL 5) and true takes the current row's (TL 9).
    EXPECT_EQ(TrimPanelStart(t, false).TL, 0);
    EXPECT_EQ(TrimPanelStart(t, true).TL, 0);
    t.rows.resize(2);
    t.rows[0].TL = 5;
    t.rows[1].TL = 9;
    t.current = 1;
    EXPECT_EQ(TrimPanelStart(t, false).TL, 5);
    EXPECT_EQ(TrimPanelStart(t, true).TL, 9);

    DetailRow d;
    // A default detail row opens the tape panel from its cell. An "A" row does not, and it shows
    // its name in blue.
    EXPECT_TRUE(TapePanelOpensFromCell(d));
    d.PD.assign(1, 'A');
    EXPECT_FALSE(TapePanelOpensFromCell(d));
    EXPECT_TRUE(DetailNameInBlue(d));
}

}  // namespace
}  // namespace kalvex
