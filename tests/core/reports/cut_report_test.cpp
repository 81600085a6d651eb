// The cut report: scaling, cells, the tape legend, label fitting, the three
// styles over small layouts, and hostile inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "core/app/options.h"
#include "core/cutting/cut_sequence.h"
#include "core/reports/cut_report.h"

namespace kalvex::report {
namespace {

// A used sheet of one copy with equal trims on all sides; Area is x * y and WasteArea a tenth of
// it.
List sheetRec(std::uint16_t nc, float x, float y, std::uint16_t count, float trim = 0) {
    List s;
    s.X = x;
    s.Y = y;
    s.NC = nc;
    s.Used = 1;
    s.DetailCount = count;
    s.Copies = 1;
    s.TL = s.TT = s.TR = s.TB = trim;
    s.Area = x * y;
    s.WasteArea = s.Area / 10;
    return s;
}

// A detail with the given id, number and size at (px, py); a negative sheet index leaves it
// unplaced.
Detail detailRec(std::int32_t id, std::uint16_t nc, int sheet, float x, float y, float px, float py) {
    Detail d;
    d.Id = id;
    d.NC = nc;
    d.X = x;
    d.Y = y;
    d.PosX = px;
    d.PosY = py;
    d.SheetIndex = sheet;
    d.Placed = sheet >= 0 ? 1 : 0;
    d.Area = x * y;
    return d;
}

// One computed material with `sheets` sheets of 2800 x 2070, two details on each.
LayoutStore layout(int sheets) {
    // The store has one material in slot 0, computed, with kerf 4.
    LayoutStore store;
    auto& s = store.slot(0);
    s.Sheets.resize(1);
    s.Details.resize(1);
    s.Computed = {1};
    store.MaterialKerf = {4};
    for (int i = 0; i < sheets; ++i) {
        s.Sheets[0].push_back(sheetRec(1, 2800, 2070, 2, 10));
        // Detail 1 is 600 x 400 at the trim corner 10, 10; detail 2, 300 x 700, starts at x 614 =
        // 10 + 600 + 4, one kerf to its right.
        s.Details[0].push_back(detailRec(2 * i, 1, i, 600, 400, 10, 10));
        s.Details[0].push_back(detailRec(2 * i + 1, 2, i, 300, 700, 614, 10));
    }
    return store;
}

struct Built {
    Report report;
    std::vector<std::string> texts;  // every memo and picture text, in order
};

// Builds the report for slot 0 in the given style and language, with a fixed-pitch measurer so
// text widths repeat and a fixed date text; material 0 is named ДСП Белый 16. Every Memo text and
// every ShapeText inside a Picture is gathered into texts, page by page.
Built build(const LayoutStore& store, Options o, int style, int language = LangEnglish, bool cutLines = true) {
    o.PrintStyle = style;
    MessageTable table;
    table.setLanguage(language);
    FixedPitchMeasurer m;
    CutReportInput in;
    in.store = &store;
    in.slot = 0;
    in.options = &o;
    in.materialNames = {"ДСП Белый 16", "MDF"};
    in.legend = BuildTapeLegend(store, 0);
    in.showCutLines = cutLines;
    PrintSettings settings;
    settings.dateTime = "now";
    Built b{BuildCutReport(in, table, m, settings), {}};
    for (const Page& p : b.report.pages)
        for (const Object& obj : p.objects) {
            if (const auto* memo = std::get_if<Memo>(&obj)) b.texts.push_back(memo->text);
            if (const auto* pic = std::get_if<Picture>(&obj))
                for (const Shape& s : pic->shapes)
                    if (const auto* t = std::get_if<ShapeText>(&s)) b.texts.push_back(t->text);
        }
    return b;
}

// True when any gathered text contains needle as a substring.
bool hasText(const Built& b, const std::string& needle) {
    return std::any_of(b.texts.begin(), b.texts.end(), [&](const std::string& t) { return t.find(needle) != std::string::npos; });
}

// The scale is the smaller of w / X and h / Y, so the sheet fits both ways. In style 3 a sheet
// taller than wide is scaled by height alone: 900 / 1200 = 0.75, even though 1000 x 0.75 overruns
// the width of 300. A zero side gives 0.
TEST(DiagramScale, KeepsProportionsWithinTheRoom) {
    struct Case {
        const char* name;
        double X, Y, w, h;
        bool style3;
        double expected;
    };
    const Case cases[] = {
        {"wide sheet by the width", 3000, 1000, 700, 400, false, 700.0 / 3000},
        {"tall sheet by the height", 1000, 3000, 700, 400, false, 400.0 / 3000},
        {"wide sheet capped by the height", 2000, 1500, 700, 400, false, 400.0 / 1500},
        {"tall sheet capped by the width", 1000, 1200, 300, 900, false, 300.0 / 1000},
        {"square", 1000, 1000, 700, 400, false, 0.4},
        {"style 3 tall sheet by the height alone", 1000, 1200, 300, 900, true, 900.0 / 1200},
        {"style 3 wide sheet as the others", 3000, 1000, 700, 400, true, 700.0 / 3000},
        {"nothing to scale", 0, 1000, 700, 400, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(DiagramScale(c.X, c.Y, c.w, c.h, c.style3), c.expected, 1e-12);
    }
}

// Style 1 portrait is a W x W square under the top margin, with a room inset by 5 and its list
// below from 20 + 600 + 5 = 625. Style 2 portrait stacks two half-height cells with no list.
// Landscape style 1 puts the list right of an H x H square, from 605, and style 2 landscape puts
// cell 1 at half the width. Style 3 starts the room at y 80 with the list on the right.
TEST(CutReportCell, CellsOfTheStyles) {
    PageGeometry g;
    g.W = 600;
    g.H = 900;
    g.T = 20;
    g.orientation = Orientation::Portrait;
    CutCell c = CutReportCell(g, 1, 0);
    EXPECT_EQ(c.frame, (Rect{0, 20, 600, 600}));
    EXPECT_EQ(c.room, (Rect{5, 25, 590, 590}));
    EXPECT_TRUE(c.listSplit);
    EXPECT_DOUBLE_EQ(c.list.y, 625);
    c = CutReportCell(g, 2, 1);
    EXPECT_EQ(c.frame, (Rect{0, 470, 600, 450}));
    EXPECT_FALSE(c.hasList);
    g.orientation = Orientation::Landscape;
    g.W = 900;
    g.H = 600;
    c = CutReportCell(g, 1, 0);
    EXPECT_EQ(c.frame, (Rect{0, 20, 600, 600}));
    EXPECT_EQ(c.list, (Rect{605, 20, 295, 600}));
    c = CutReportCell(g, 2, 1);
    EXPECT_EQ(c.frame, (Rect{450, 20, 450, 600}));
    g.T = 0;
    c = CutReportCell(g, 3, 0);
    EXPECT_EQ(c.room, (Rect{5, 80, 900 - 900 / 5.5, 520}));
    EXPECT_EQ(c.list, (Rect{750, 80, 150, 520}));
}

// The legend gathers edge tape names from placed details: side order left, top, right, bottom,
// then detail order. Each name is kept once, ' - ' is skipped and it stops at six. Numbers are
// 1-based, so C is 4, and a name without a slot gets 0. Slot 6 is drawn Double, 0 Solid, and an
// uncomputed material gives an empty legend.
TEST(TapeLegend, SixSlotsInSideOrderAndNoMore) {
    LayoutStore store = layout(2);
    auto& d = store.slot(0).Details[0];
    d[0].NameEL = "Oak 2";
    d[0].NameET = " - ";
    d[0].NameER = "ПВХ 0.4";
    d[0].NameEB = "Oak 2";
    d[1].NameEL = "A";
    d[1].NameET = "B";
    d[1].NameER = "C";
    d[1].NameEB = "D";  // the seventh name
    d[2].NameEL = "Hidden";  // unplaced details take no slot
    d[2].Placed = 0;
    store.slot(0).Details[0].push_back(detailRec(9, 3, 0, 10, 10, 0, 0));
    store.slot(0).Details[0].back().NameEL = "Z";  // an eighth
    const TapeLegend legend = BuildTapeLegend(store, 0);
    EXPECT_EQ(legend.names, (std::array<std::string, 6>{"Oak 2", "ПВХ 0.4", "A", "B", "C", "D"}));
    EXPECT_EQ(legend.numbers[5], "6");
    EXPECT_EQ(legend.TapeNumber("C"), 4);
    EXPECT_EQ(legend.TapeNumber("Z"), 0);
    EXPECT_EQ(TapeLineStyle(legend.TapeNumber("D")), LineStyle::Double);
    EXPECT_EQ(TapeLineStyle(legend.TapeNumber("Z")), LineStyle::Solid);
    store.slot(0).Computed[0] = 0;
    EXPECT_TRUE(BuildTapeLegend(store, 0).empty());
}

TEST(DetailLabels, FullLabelsThenInlineThenNumberAlone) {
    FixedPitchMeasurer m;
    // 7 pt: line height 10.7, "600" 15.4 wide.
    EXPECT_EQ(FitDetailLabels(200, 200, "12", "600", "400", "Arial", m).kind, DetailLabelFit::Full);
    EXPECT_EQ(FitDetailLabels(200, 200, "12", "600", "400", "Arial", m).size, 12);
    // In 80 x 14 the full block does not fit and the labels go inline; in 20 x 14 only the number
    // remains, never below size 4.
    const DetailLabelFit inl = FitDetailLabels(80, 14, "12", "600", "400", "Arial", m);
    EXPECT_EQ(inl.kind, DetailLabelFit::Inline);
    const DetailLabelFit num = FitDetailLabels(20, 14, "12", "600", "400", "Arial", m);
    EXPECT_EQ(num.kind, DetailLabelFit::NumberOnly);
    EXPECT_GE(num.size, 4);
    EXPECT_EQ(FitDetailLabels(2, 2, "12", "600", "400", "Arial", m).size, 4);  // nothing fits: the smallest
}

// Five sheets give one page each in style 1. Style 2 puts two sheets on a page (three pages) plus
// a portrait summary page, and style 3 gives one landscape page each.
TEST(CutReport, PagesPerStyle) {
    const LayoutStore store = layout(5);
    const Options o = defaultOptions("");
    const Built s1 = build(store, o, 1);
    EXPECT_EQ(s1.report.pages.size(), 5u);
    const Built s2 = build(store, o, 2);
    ASSERT_EQ(s2.report.pages.size(), 4u);  // three sheet pages and the summary
    EXPECT_EQ(s2.report.pages[3].orientation, Orientation::Portrait);
    const Built s3 = build(store, o, 3);
    ASSERT_EQ(s3.report.pages.size(), 5u);
    for (const Page& p : s3.report.pages) {
        EXPECT_EQ(p.orientation, Orientation::Landscape);
        EXPECT_GT(p.width, p.height);
    }
    EXPECT_EQ(s1.report.title, "Layout");
}

// Without a computed material style 1 has no page, style 2 keeps only its summary page, and a
// store without materials gives style 3 nothing.
TEST(CutReport, NothingComputedGivesNoSheetPages) {
    LayoutStore store = layout(2);
    store.slot(0).Computed[0] = 0;
    const Options o = defaultOptions("");
    EXPECT_TRUE(build(store, o, 1).report.pages.empty());
    EXPECT_EQ(build(store, o, 2).report.pages.size(), 1u);
    LayoutStore none;  // no materials at all
    EXPECT_TRUE(build(none, o, 3).report.pages.empty());
}

// A third NC 1 detail sits under the first at y 414 = 10 + 400 + 4, and two copies of the sheet
// double each count. An NC 5 detail stays unplaced, and a 500 x 400 rest R1 lies on the sheet.
TEST(CutReport, CaptionListsAndDiagramTexts) {
    LayoutStore store = layout(1);
    auto& d = store.slot(0).Details[0];
    d[0].Note = "фасад";
    d.push_back(detailRec(7, 1, 0, 600, 400, 10, 414));
    store.slot(0).Sheets[0][0].DetailCount = 3;
    store.slot(0).Sheets[0][0].Copies = 2;
    store.slot(0).Details[0].push_back(detailRec(8, 5, -1, 100, 100, -1, -1));
    RestM rest;
    rest.X = 1000;
    rest.Y = 1000;
    rest.W = 500;
    rest.H = 400;
    rest.Name = "R1";
    rest.SheetIndex = 0;
    rest.Pieces = 1;
    store.slot(0).Rests.push_back(rest);
    const Options o = defaultOptions("");
    const Built b = build(store, o, 1);
    // Sizes print in metres, so 2800 x 2070 shows as 2.800 x 2.070 and the area as 2.8 x 2.07 =
    // 5.796.
    EXPECT_TRUE(hasText(b, "Sheet No: 1 (1)  Quantity of Copies: 2  Material: ДСП Белый 16  Size: 2.800 x 2.070 m."));
    EXPECT_TRUE(hasText(b, "Left Trim: 10, Top Trim: 10, Right Trim: 10, Bottom Trim: 10  Area of Sheet: 5.796 sq.m."));
    EXPECT_TRUE(hasText(b, "Quantity of Parts: 3"));
    // Quantity 2 is per sheet and (4) over both copies; the note follows at the line's end.
    EXPECT_TRUE(hasText(b, "No 1 600x400 Quantity: 2 (4)  фасад"));
    EXPECT_TRUE(hasText(b, "No 2 300x700 Quantity: 1 (2)"));
    // The rest's one piece on each of the two copies gives (2).
    EXPECT_TRUE(hasText(b, "No R1   500x400  (2)"));
    EXPECT_TRUE(hasText(b, "R1(500x400)"));
    // Left-edge coordinates: the two details at the left trim, top down.
    EXPECT_TRUE(hasText(b, "414"));

    // Style 3 prints the size inside the trims, 2780 x 2050, and the kerf of 4 in millimetres.
    // Notes are set in silver, and unplaced details get their own heading with their count.
    const Built s3 = build(store, o, 3, LangRussian);
    EXPECT_TRUE(hasText(s3, "Размер: 2.780 x 2.050 m.   Общая ширина режущей части: 4.00 mm."));
    EXPECT_TRUE(hasText(s3, "\u2116 1 [600x400] <font color=silver>фасад</font>"));
    EXPECT_TRUE(hasText(s3, "<u>Неразмещенные</u>"));
    EXPECT_TRUE(hasText(s3, "\u2116 5 [100x100] - 1"));
    const Built s2 = build(store, o, 2);
    EXPECT_TRUE(hasText(s2, "600 x 400"));
}

// With PlaceBottomUp the test looks for 410 = 2070 - 1660, the height less PosY.
TEST(CutReport, BottomUpCoordinatesCountFromTheBottom) {
    LayoutStore store = layout(1);
    auto& d = store.slot(0).Details[0];
    d[0].PosY = 2070 - 10 - 400;  // lies on the bottom trim line
    Options o = defaultOptions("");
    o.PlaceBottomUp = 1;
    const Built b = build(store, o, 1);
    EXPECT_TRUE(hasText(b, std::to_string(2070 - (2070 - 10 - 400))));
}

// 120 extra detail types overflow style 1's list, which goes on over a second page under a
// continued heading; the last is NC 10 + 119 = 129.
TEST(CutReport, StyleOneListsContinueOnANewPage) {
    LayoutStore store = layout(1);
    auto& s = store.slot(0);
    for (int k = 0; k < 120; ++k) s.Details[0].push_back(detailRec(100 + k, std::uint16_t(10 + k), 0, 50, 50, 700, 700));
    const Built b = build(store, defaultOptions(""), 1);
    EXPECT_EQ(b.report.pages.size(), 2u);
    EXPECT_TRUE(hasText(b, "No 129 50x50"));
    EXPECT_TRUE(hasText(b, "Sheet No: 1 (1)  ДСП Белый 16  \u2014 continued"));

    // Lists that just fill their area leave no empty page behind (the cut
    // list, with the cut lines, would add to them).
    LayoutStore full = layout(1);
    // 27 extra types just fill the list area when the cut list is off, and no empty page follows.
    for (int k = 0; k < 27; ++k) full.slot(0).Details[0].push_back(detailRec(100 + k, std::uint16_t(10 + k), 0, 50, 50, 700, 700));
    EXPECT_EQ(build(full, defaultOptions(""), 1, LangEnglish, false).report.pages.size(), 1u);
}

//  10    610 614  914
//  +------+ +-----+  10     kerf 4, trims 10 on 2800 x 2070: trims first,
//  |  1   | |     |         then the two strips, then each strip's piece
//  +------+ |  2  |  410
//           +-----+  710
TEST(CutReport, NumberedCutsAndTheCutListOfStyleOne) {
    // Cuts are numbered by stage: stage 0 the four trim cuts, stage 1 the strip cuts at x 0.610 =
    // 10 + 600 and 0.914 = 614 + 300 over the trimmed height 2.050. Stage 2 holds each strip's
    // cross cut, y 0.410 under the 400-high detail and y 0.710 under the 700-high one, as long as
    // the strip is wide. Positions and lengths print in metres.
    const LayoutStore store = layout(1);
    const Options o = defaultOptions("");
    const Built b = build(store, o, 1);
    EXPECT_TRUE(hasText(b, "Cut sequence"));
    EXPECT_TRUE(hasText(b, "No.   Direction   Position   Length   Stage"));
    const char* rows[] = {"1   vertical   x 0.006   2.070   0",    "2   vertical   x 2.790   2.070   0",
                          "3   horizontal   y 0.006   2.780   0",  "4   horizontal   y 2.060   2.780   0",
                          "5   vertical   x 0.610   2.050   1",    "6   vertical   x 0.914   2.050   1",
                          "7   horizontal   y 0.410   0.600   2",  "8   horizontal   y 0.710   0.300   2"};
    for (const char* row : rows) EXPECT_TRUE(hasText(b, row)) << row;
    // No list row starts with 9, so exactly eight cuts are listed.
    EXPECT_TRUE(std::none_of(b.texts.begin(), b.texts.end(), [](const std::string& t) { return t.rfind("9   ", 0) == 0; }));
    // The diagram: a white circle and the number (small bold type) for every cut.
    int circles = 0, numbers = 0;
    // Each of the eight cuts gets one closed white path and one bold 6-point single-digit number
    // on the first page.
    for (const Object& obj : b.report.pages[0].objects)
        if (const auto* pic = std::get_if<Picture>(&obj))
            for (const Shape& shape : pic->shapes) {
                if (const auto* path = std::get_if<ShapePath>(&shape)) circles += path->closed && path->fill == kWhite;
                if (const auto* t = std::get_if<ShapeText>(&shape))
                    numbers += t->font.bold && t->font.size == 6 && t->text.size() == 1 && t->text[0] >= '1' &&
                               t->text[0] <= '8';
            }
    EXPECT_EQ(circles, 8);
    EXPECT_EQ(numbers, 8);

    // Cut lines off: neither numbers nor the list.
    const Built off = build(store, o, 1, LangEnglish, false);
    EXPECT_FALSE(hasText(off, "Cut sequence"));
    EXPECT_FALSE(hasText(off, "1   vertical"));
    // A sheet that cannot be cut so says why in its list.
    LayoutStore overlap = layout(1);
    // Moving detail 2 to x 300 makes it overlap detail 1, so no guillotine cut can free a part and
    // the list gives that reason.
    overlap.slot(0).Details[0][1].PosX = 300;
    EXPECT_TRUE(hasText(build(overlap, o, 1), "No cut sequence: no guillotine cut frees part "));
    // The Russian table translates the direction word and keeps the number format.
    EXPECT_TRUE(hasText(build(store, o, 1, LangRussian), "вертикальный   x 0.006"));
}

// Eighty 40 x 40 details in two rows of 40, 60 apart from x 10 at y 800 and 900, need more than
// 100 cuts, and the cut list runs past the first page.
TEST(CutReport, ALongCutListGoesOnOnANewPage) {
    LayoutStore store = layout(1);
    auto& s = store.slot(0);
    // Two rows of 40 small details: every one needs cuts of its own.
    for (int k = 0; k < 80; ++k)
        s.Details[0].push_back(detailRec(100 + k, std::uint16_t(10 + k), 0, 40, 40, 10 + float(k % 40) * 60,
                                         800 + float(k / 40) * 100));
    s.Sheets[0][0].DetailCount = 82;
    const Built b = build(store, defaultOptions(""), 1);
    EXPECT_GE(b.report.pages.size(), 2u);
    // The sequence is built directly to learn its count, which the report's last row must carry.
    const SheetCutSequence seq = BuildCutSequence(SheetCutInputOf(store, 0, 0, 0));
    ASSERT_TRUE(seq.ok());
    ASSERT_GT(seq.count(), 100);
    EXPECT_TRUE(hasText(b, std::to_string(seq.count()) + "   "));
}

// Style 3 with more detail types than its list area holds: the list goes
// on over pages of its own under a heading naming the sheet, the unplaced
// section included, and keeps its form.
TEST(CutReport, StyleThreeListNeverLosesLines) {
    LayoutStore store = layout(1);
    auto& s = store.slot(0);
    for (int k = 0; k < 80; ++k)
        s.Details[0].push_back(detailRec(100 + k, std::uint16_t(10 + k), 0, 20, 20, 1000 + float(k % 20) * 30,
                                         1000 + float(k / 20) * 30));
    s.Details[0].back().Note = "last one";
    for (int k = 0; k < 30; ++k) s.Details[0].push_back(detailRec(300 + k, std::uint16_t(200 + k), -1, 720, 560, -1, -1));
    s.Sheets[0][0].DetailCount = 82;
    const Built b = build(store, defaultOptions(""), 3, LangEnglish, false);
    EXPECT_GE(b.report.pages.size(), 2u);
    for (int nc = 1; nc < 90; nc += nc == 2 ? 8 : 1)
        EXPECT_TRUE(hasText(b, "\u2116 " + std::to_string(nc) + " [")) << nc;
    EXPECT_TRUE(hasText(b, "\u2116 89 [20x20] <font color=silver>last one</font>"));
    EXPECT_TRUE(hasText(b, "<u>Unplaced</u>"));
    for (int nc = 200; nc < 230; ++nc) EXPECT_TRUE(hasText(b, "\u2116 " + std::to_string(nc) + " [720x560] - 1")) << nc;
    EXPECT_TRUE(hasText(b, "Sheet No: 1 (1)  ДСП Белый 16  \u2014 continued"));
    EXPECT_FALSE(std::any_of(b.texts.begin(), b.texts.end(), [](const std::string& t) { return t == "\u2026"; }));
}

// Texts inside the diagram: a note never lies over a detail's number (it is
// left out where it does not fit beside it, the lists keep it), and what is
// drawn keeps its beginning.
TEST(CutReport, NotesKeepClearOfDetailNumbers) {
    const std::string note = "Боковина_левая_длинное_название";
    struct Case {
        float x, y;
        bool noteDrawn;
    } cases[] = {{600, 400, true}, {100, 60, false}, {60, 100, false}, {250, 45, false}, {40, 300, false}, {120, 120, false},
                 {1200, 300, true}};
    LayoutStore store;
    auto& s = store.slot(0);
    s.Computed = {1};
    store.MaterialKerf = {4};
    s.Sheets = {{sheetRec(1, 2800, 2070, std::uint16_t(std::size(cases)))}};
    s.Details.resize(1);
    float x = 0;
    for (const Case& c : cases) {
        s.Details[0].push_back(detailRec(int(x), std::uint16_t(13 + s.Details[0].size()), 0, c.x, c.y, x, 0));
        s.Details[0].back().Note = note;
        x += c.x + 10;
    }
    const Built b = build(store, defaultOptions(""), 1, LangEnglish, false);
    FixedPitchMeasurer m;
    const Picture* pic = nullptr;
    for (const Object& o : b.report.pages[0].objects)
        if (const auto* p = std::get_if<Picture>(&o)) pic = p;
    ASSERT_TRUE(pic);
    std::vector<const ShapeText*> numbers, notes;
    // Notes are grey 7-point texts starting with the note's first letters. Numbers are black
    // unrotated texts without an x whose first two characters are 1 and 3 or more, or black texts
    // starting with 1 that hold a parenthesis.
    for (const Shape& sh : pic->shapes)
        if (const auto* t = std::get_if<ShapeText>(&sh)) {
            if (t->color == kGrey && t->font.size == 7 && t->text.rfind("Бок", 0) == 0) notes.push_back(t);
            if (t->color == kBlack && t->text.size() >= 2 && t->text[0] == '1' && t->text[1] >= '3' && t->rotation == 0 &&
                t->text.find('x') == std::string::npos)
                numbers.push_back(t);
            if (t->color == kBlack && t->text.rfind("1", 0) == 0 && t->text.find("(") != std::string::npos)
                numbers.push_back(t);
        }
    // Where each number's text lies, centred in its box.
    auto inked = [&](const ShapeText& t) {
        const TextSize z = m.measure(t.text, t.font);
        return std::array<double, 4>{t.x + (t.w - z.w) / 2, t.y + (t.h - z.h) / 2, z.w, z.h};
    };
    for (const ShapeText* n : notes) {
        const std::array<double, 4> box{n->x, n->y, n->w, n->h};
        for (const ShapeText* num : numbers) {
            const auto a = inked(*num);
            // Two boxes are apart when one lies wholly left, right, above or below the other;
            // touching edges count as apart.
            const bool apart = a[0] + a[2] <= box[0] || box[0] + box[2] <= a[0] || a[1] + a[3] <= box[1] ||
                               box[1] + box[3] <= a[1];
            EXPECT_TRUE(apart) << num->text << " under " << n->text;
        }
        const TextSize z = m.measure(n->text, n->font);
        // A drawn note never overruns its box: its width is checked against the box width, or
        // against the box height when turned 90 degrees.
        EXPECT_LE(z.w, (n->rotation == 90 ? n->h : n->w) + 0.01) << n->text;
    }
    int drawn = 0;
    for (const Case& c : cases) drawn += c.noteDrawn;
    EXPECT_EQ(int(notes.size()), drawn);
    // The lists carry every note whole.
    for (std::size_t k = 0; k < std::size(cases); ++k)
        EXPECT_TRUE(hasText(b, "No " + std::to_string(13 + k) + " ")) << k;
    EXPECT_TRUE(hasText(b, "  " + note));
}

//  10            1000
//  +------+      +--+        a strip 30 mm high at y 838 on the left trim and
//  |      |      |  |        one 30 mm wide at x 1000 on the top trim: both
//  +------+      |  |        coordinates print whole beside them
//  +------+ 838  +--+
TEST(CutReport, CoordinatesOfNarrowStripsKeepAllTheirDigits) {
    // Two narrow strips are added, 600 x 30 at y 838 on the left trim and 30 x 500 at x 1000 on
    // the top trim. In styles 1 and 3 each coordinate is a grey 7-point text whose room holds the
    // whole measured text: its width, or its height when turned.
    LayoutStore store = layout(1);
    auto& s = store.slot(0);
    s.Details[0].push_back(detailRec(50, 3, 0, 600, 30, 10, 838));
    s.Details[0].push_back(detailRec(51, 4, 0, 30, 500, 1000, 10));
    s.Sheets[0][0].DetailCount = 4;
    FixedPitchMeasurer m;
    for (int style : {1, 3}) {
        const Built b = build(store, defaultOptions(""), style, LangEnglish, false);
        int found = 0;
        for (const Object& o : b.report.pages[0].objects)
            if (const auto* pic = std::get_if<Picture>(&o))
                for (const Shape& sh : pic->shapes)
                    if (const auto* t = std::get_if<ShapeText>(&sh); t && t->color == kGrey && t->font.size == 7) {
                        if (t->text != "838" && t->text != "1000") continue;
                        ++found;
                        const double room = t->rotation == 90 ? t->h : t->w;
                        EXPECT_GE(room, m.measure(t->text, t->font).w) << style << " " << t->text;
                    }
        EXPECT_EQ(found, 2) << style;
    }
}

// Tape marks a sawyer can see: thick, one colour and pattern per tape, the
// same as its legend line.
TEST(CutReport, TapeMarksAreThickAndColouredPerTape) {
    // Detail 1 gets tape on its left and bottom sides under two names, so the legend has two slots
    // and the diagram two marks.
    LayoutStore store = layout(1);
    Detail& d = store.slot(0).Details[0][0];
    d.EL = d.EB = 1;
    d.NameEL = "PVC 2";
    d.NameEB = "ABS 1";
    const Built b = build(store, defaultOptions(""), 1, LangEnglish, false);
    std::vector<ShapeLine> marks;
    std::vector<Line> legend;
    for (const Object& o : b.report.pages[0].objects) {
        if (const auto* pic = std::get_if<Picture>(&o))
            for (const Shape& sh : pic->shapes)
                if (const auto* l = std::get_if<ShapeLine>(&sh); l && l->width >= kTapeMarkWidth) marks.push_back(*l);
        // Legend lines are page Line objects and marks are ShapeLines inside the picture; both are
        // picked by a width of at least kTapeMarkWidth.
        if (const auto* l = std::get_if<Line>(&o); l && l->width >= kTapeMarkWidth) legend.push_back(*l);
    }
    ASSERT_EQ(marks.size(), 2u);
    ASSERT_EQ(legend.size(), 2u);
    EXPECT_NE(marks[0].color, marks[1].color);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_NE(marks[k].color, kGrey);
        // Mark k takes the TapeColor and TapeLineStyle of k, the legend line repeats them, and no
        // mark is grey.
        EXPECT_EQ(marks[k].color, TapeColor(int(k)));
        EXPECT_EQ(marks[k].style, TapeLineStyle(int(k)));
        EXPECT_EQ(legend[k].color, marks[k].color);
        EXPECT_EQ(legend[k].style, marks[k].style);
    }
    EXPECT_EQ(marks[0].x1, marks[0].x2);  // the left side's mark is upright
    EXPECT_EQ(marks[1].y1, marks[1].y2);  // the bottom's lies flat
}

// Odd data: 10000-character texts, one carrying markup, a sheet of width 0, a material index of
// 99, a negative page width and top margin and a zero length scale. Each style must still give at
// least two pages, and style 3 must not pass the markup through raw.
TEST(CutReport, HostileTextsAndSizesDoNotBreakTheReport) {
    LayoutStore store = layout(2);
    auto& s = store.slot(0);
    s.Details[0][0].Note = std::string(10000, 'x') + "<font>";
    s.Sheets[0][0].Note = std::string(10000, 'N');
    s.Sheets[0][1].X = 0;  // a damaged sheet
    s.Details[0][1].MatIndex = 99;
    Options o = defaultOptions("");
    o.PageWidth = -5;
    o.MarginTop = -100;
    o.DetailLenScale = 0;
    for (int style : {1, 2, 3}) {
        const Built b = build(store, o, style);
        EXPECT_GE(b.report.pages.size(), 2u);
    }
    const Built s3 = build(store, o, 3);
    EXPECT_TRUE(hasText(s3, "&lt;font&gt;") || !hasText(s3, "<font>x"));
}

// A shaped detail is filled white like any detail (not grey like the waste
// around it), its outline drawn over the fill.
TEST(CutReport, ShapedDetailsGetTheirOutlineOverAWhiteFill) {
    // Detail 1 is kind A with Fold 77, the shape records' id; detail 2 is kind A with Fold 78,
    // which no record carries.
    LayoutStore store = layout(1);
    auto& s = store.slot(0);
    Detail& shaped = s.Details[0][0];
    shaped.PD = 'A';
    shaped.Fold = 77;
    s.Details[0][1].PD = 'A';  // a kind "A" without outline records is drawn as any detail
    s.Details[0][1].Fold = 78;
    // A half round: the straight edge and the arc over it, then the turned copy.
    const float w = shaped.X, h = shaped.Y;
    auto record = [](char kind, float x1, float y1, float x2, float y2, float cx, float cy, float r) {
        ShapeRecord rec;
        rec.kind = kind;
        rec.id = 77;
        rec.x1 = x1, rec.y1 = y1, rec.x2 = x2, rec.y2 = y2, rec.cx = cx, rec.cy = cy, rec.radius = r;
        return rec;
    };
    // The 'b' record carries the size. '1' and '3' give the straight edge and the arc, 'R' leads
    // into the turned copy drawn by '1' and '2', and 'E' ends the list.
    ShapeRecord box = record('b', -1, -1, -1, -1, -1, -1, -1);
    box.width = w;
    box.height = h;
    s.Shapes = {box,
                record('1', 0, 0, w, 0, -1, -1, -1),
                record('3', w, 0, 0, 0, w / 2, 0, w / 2),
                record('R', -1, -1, -1, -1, -1, -1, -1),
                record('1', 0, 0, 0, w, -1, -1, -1),
                record('2', 0, w, 0, 0, 0, w / 2, w / 2),
                record('E', -1, -1, -1, -1, -1, -1, -1)};
    const Built b = build(store, defaultOptions(""), 1);
    const Picture* pic = nullptr;
    for (const Object& o : b.report.pages[0].objects)
        if (const auto* p = std::get_if<Picture>(&o)) pic = p;
    ASSERT_TRUE(pic);
    int greyLines = 0, arcs = 0, unfilledBoxes = 0, whiteBoxes = 0;
    std::size_t whiteUnderOutline = pic->shapes.size(), firstOutline = pic->shapes.size();
    for (std::size_t k = 0; k < pic->shapes.size(); ++k) {
        const Shape& sh = pic->shapes[k];
        if (const auto* r = std::get_if<ShapeRect>(&sh)) {
            EXPECT_NE(r->color, kGrey);
            if (!r->fill) ++unfilledBoxes;
            else if (*r->fill == kWhite) ++whiteBoxes;
            // whiteUnderOutline keeps the index of the first white fill without a stroke, and
            // firstOutline that of the first grey line.
            if (r->fill == kWhite && !r->stroke)
                whiteUnderOutline = std::min(whiteUnderOutline, k);
        }
        if (const auto* l = std::get_if<ShapeLine>(&sh); l && l->color == kGrey) {
            ++greyLines;
            firstOutline = std::min(firstOutline, k);
        }
        if (const auto* p = std::get_if<ShapePath>(&sh); p && p->color == kGrey && p->points.size() > 8) ++arcs;
    }
    // The detail is not rotated, so only the outline before R is drawn: one grey line and one arc
    // path of more than 8 points, over a white fill placed earlier.
    EXPECT_EQ(greyLines, 1);
    EXPECT_EQ(arcs, 1);
    EXPECT_EQ(unfilledBoxes, 1);  // the shaped detail's frame, over its outline
    EXPECT_EQ(whiteBoxes, 2);     // both details are white
    EXPECT_LT(whiteUnderOutline, firstOutline);
}

// SortMut sorts entries 0 to size - 1 by number. The six set values, placed 100 apart, come first
// in ascending order, and the untouched entries keep 9999 and sort after them.
TEST(Tmut, QuicksortOrdersByNumberWithEmptiesLast) {
    std::vector<TMut> t(kMutEntries);
    const int numbers[] = {7, 3, 12, 1, 3000, 5};
    for (std::size_t k = 0; k < 6; ++k) t[k * 100].number = numbers[k];
    SortMut(t, 0, int(t.size()) - 1);
    EXPECT_EQ(t[0].number, 1);
    EXPECT_EQ(t[1].number, 3);
    EXPECT_EQ(t[2].number, 5);
    EXPECT_EQ(t[5].number, 3000);
    EXPECT_EQ(t[6].number, 9999);
    EXPECT_EQ(t.back().number, 9999);
}

// BuildDinfo gives one entry per detail row, here four placed and one unplaced. An NC's totals sit
// on its first row: NC 2 is on both sheets, so row 1 shows count 2 and placed 2 and its second
// row, 3, count 0. The unplaced row has placed 0, slot 0's material name and its length 100 as
// text.
TEST(Dinfo, OneEntryPerDetailRow) {
    LayoutStore store = layout(2);
    store.slot(0).Details[0].push_back(detailRec(9, 4, -1, 100, 200, -1, -1));
    Options o = defaultOptions("");
    CutReportInput in;
    in.store = &store;
    in.options = &o;
    in.materialNames = {"Birch"};
    const auto info = BuildDinfo(in, -1);
    ASSERT_EQ(info.size(), 5u);
    EXPECT_EQ(info[1].count, 2);
    EXPECT_EQ(info[1].placed, 2);
    EXPECT_EQ(info[3].count, 0);
    EXPECT_EQ(info[4].placed, 0);
    EXPECT_EQ(info[4].material, "Birch");
    EXPECT_EQ(info[4].length, "100");
}

}  // namespace
}  // namespace kalvex::report
