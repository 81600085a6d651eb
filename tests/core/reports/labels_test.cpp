// Labels: the grid and its pages, the texts, rest labels, the gap detail's
// working size and the barcode strip.
#include <gtest/gtest.h>

#include <cmath>

#include "core/engine/calculate.h"
#include "core/reports/labels_report.h"
#include "report_rows.h"

namespace kalvex::report {
namespace {

// Framed label boxes of a page, in drawing order.
std::vector<const Memo*> labels(const Page& p) {
    std::vector<const Memo*> out;
    for (const Object& o : p.objects)
        if (const auto* m = std::get_if<Memo>(&o); m && m->w == kLabelWidth && m->h == kLabelHeight) out.push_back(m);
    return out;
}

// Turns html label text into plain text with plainText and splits it at each '\n'. Text with no
// newline gives one element and a trailing newline gives a final empty one. The last piece is
// taken with a count of npos - start, which substr clamps to the end of the string.
std::vector<std::string> lines(const std::string& html) {
    Memo m;
    m.html = true;
    m.text = html;
    const std::string text = plainText(m);
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

// Builds one computed slot with a single 2800x2070 sheet and `details` placed 600x400 parts on it,
// all in material 0, which build names "Birch 18".
LayoutStore placed(int details, std::vector<RestM> rests = {}) {
    LayoutStore store;
    auto& s = store.slot(0);
    s.Computed = {1};
    List sheet;
    sheet.X = 2800;
    sheet.Y = 2070;
    sheet.Used = 1;
    sheet.DetailCount = std::uint16_t(details);
    s.Sheets = {{sheet}};
    s.Details.resize(1);
    for (int i = 0; i < details; ++i) {
        Detail d;
        // NC cycles through 1..5, so detail i = 36 gets 1 + 36 % 5 = 2.
        d.NC = std::uint16_t(1 + i % 5);
        d.X = 600;
        d.Y = 400;
        d.Placed = 1;
        d.SheetIndex = 0;
        // The spaces around the order number and after the note are there so the tests can check
        // that labels show them trimmed.
        d.Zakaz = " Z-77 ";
        d.Note = "door ";
        s.Details[0].push_back(d);
    }
    // Rests are stored as given, zero and negative piece counts included.
    s.Rests = std::move(rests);
    return store;
}

// Options is taken by value, so in.options points at this call's copy for the length of
// BuildLabels. English messages and the fixed-pitch measurer make texts and widths repeatable.
// With codes left null, no barcode encoder is set.
Report build(const LayoutStore& store, Options o, const BarcodeEncoder* codes = nullptr) {
    MessageTable table;
    table.setLanguage(LangEnglish);
    FixedPitchMeasurer m;
    LabelsInput in;
    in.store = &store;
    in.options = &o;
    in.materialNames = {"Birch 18"};
    in.barcodes = codes;
    return BuildLabels(in, table, m, PrintSettings{});
}

// Every rest is 500x250, so its labels read "(500x250)". Pieces is passed through unchecked so
// tests can give 0 or negative counts.
RestM rest(const std::string& name, int pieces) {
    RestM r;
    r.Name = name;
    r.W = 500;
    r.H = 250;
    r.Pieces = pieces;
    return r;
}

// The grid holds 3 x 12 = 36 labels, so the 37th opens page two at the first label's spot. Its
// detail has NC 1 + 36 % 5 = 2 and sequence 37, which gives " No 2 - 37".
TEST(Labels, ThirtySevenDetailsFillOnePageAndStartTheNext) {
    Options o;
    const Report r = build(placed(37), o);
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(r.pages[0].orientation, Orientation::Portrait);
    const auto first = labels(r.pages[0]);
    ASSERT_EQ(first.size(), 36u);
    ASSERT_EQ(labels(r.pages[1]).size(), 1u);
    // Three across from x 60, twelve down from the first content line.
    const double T = first[0]->y;
    for (std::size_t k = 0; k < first.size(); ++k) {
        EXPECT_NEAR(first[k]->x, kLabelLeft + double(k % 3) * kLabelWidth, 1e-9);
        EXPECT_NEAR(first[k]->y, T + double(k / 3) * kLabelHeight, 1e-9);
        EXPECT_EQ(first[k]->frame.sides, SideAll);
    }
    const Memo* last = labels(r.pages[1])[0];
    EXPECT_EQ(last->x, kLabelLeft);
    EXPECT_EQ(last->y, T);
    EXPECT_EQ(lines(last->text)[1], " No 2 - 37 (600x400)");
}

TEST(Labels, TextLinesWithAndWithoutTheOrderNumber) {
    Options o;
    // With OrderColumn 0 the first line is a lone space. Then come the bold size line, the
    // material name and the note, each trimmed and led by one space.
    o.OrderColumn = 0;
    Report r = build(placed(2), o);
    auto box = labels(r.pages[0]);
    ASSERT_EQ(box.size(), 2u);
    EXPECT_EQ(lines(box[1]->text), (std::vector<std::string>{" ", " No 2 - 2 (600x400)", " Birch 18", " door"}));
    EXPECT_NE(box[1]->text.find("<b> No 2 - 2 (600x400)</b>"), std::string::npos);
    EXPECT_EQ(box[1]->font.size, 10);
    EXPECT_EQ(box[1]->halign, HAlign::Center);
    EXPECT_EQ(box[1]->valign, VAlign::Center);
    // With OrderColumn 1 the first line shows the order number " Z-77 " trimmed.
    o.OrderColumn = 1;
    r = build(placed(2), o);
    EXPECT_EQ(lines(labels(r.pages[0])[0]->text)[0], " Z-77");
}

// A material name or note longer than the label keeps its beginning and
// ends in "…" inside the box, with and without the barcode strip.
TEST(Labels, LongTextsKeepTheirBeginning) {
    // A multi-byte UTF-8 name, and further down a note with no spaces; the test expects both to be
    // shortened at Arial 10 under the fixed-pitch measurer.
    const std::string name = "ДСП Белый премиум шагрень очень длинное название материала 16";
    LayoutStore store = placed(1);
    store.slot(0).Details[0][0].Note = "Боковина_левая_длинное_название_для_ящика";
    MessageTable table;
    table.setLanguage(LangEnglish);
    FixedPitchMeasurer m;
    Options o;
    LabelsInput in;
    in.store = &store;
    in.options = &o;
    in.materialNames = {name};
    // Built by hand rather than through build so the material name can be replaced; no barcode
    // encoder is set.
    const Report r = BuildLabels(in, table, m, PrintSettings{});
    const auto box = labels(r.pages[0]);
    ASSERT_EQ(box.size(), 1u);
    const auto text = lines(box[0]->text);
    ASSERT_EQ(text.size(), 4u);
    EXPECT_EQ(text[2].rfind(" ДСП Белый", 0), 0u) << text[2];
    EXPECT_EQ(text[3].rfind(" Боковина_", 0), 0u) << text[3];
    for (const std::string& line : {text[2], text[3]}) {
        // "…" takes three bytes in UTF-8, hence the last three bytes are compared.
        EXPECT_EQ(line.substr(line.size() - 3), "\u2026");
        // The shortened line must fit the label width less 4 units.
        EXPECT_LE(m.measure(line, Font{"Arial", 10}).w, kLabelWidth - 4) << line;
    }
}

TEST(Labels, RestPiecesGetTheirOwnPageNumberedFromOne) {
    Options o;
    // Pieces 3, 0, -2 and 1: zero and negative counts give no labels, so 3 + 1 = 4 rest labels are
    // numbered 1 to 4 across names, and O2's single piece becomes number 4.
    const Report r = build(placed(4, {rest("O1", 3), rest("none", 0), rest("bad", -2), rest("O2", 1)}), o);
    // Rest labels start their own page even though four detail labels leave room on the first.
    ASSERT_EQ(r.pages.size(), 2u);
    const auto restLabels = labels(r.pages[1]);
    ASSERT_EQ(restLabels.size(), 4u);
    EXPECT_EQ(lines(restLabels[0]->text), (std::vector<std::string>{" O1 - 1 (500x250)", " Birch 18"}));
    // The raw text has a bold size line, one newline and the material, with no order line and no
    // note.
    EXPECT_EQ(restLabels[0]->text, "<b> O1 - 1 (500x250)</b>\n Birch 18");
    EXPECT_EQ(lines(restLabels[1]->text)[0], " O1 - 2 (500x250)");
    EXPECT_EQ(lines(restLabels[2]->text)[0], " O1 - 3 (500x250)");
    EXPECT_EQ(lines(restLabels[3]->text)[0], " O2 - 4 (500x250)");
}

TEST(Labels, NothingPlacedGivesTheHeaderPageOnly) {
    Options o;
    LayoutStore store = placed(3);
    // Unplaced details get no label, yet a page is still emitted for the header.
    for (Detail& d : store.slot(0).Details[0]) d.Placed = 0;
    const Report r = build(store, o);
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_TRUE(labels(r.pages[0]).empty());
    EXPECT_FALSE(r.pages[0].objects.empty());  // the page header
}

TEST(Labels, GapDetailShowsItsWorkingSize) {
    JobTables t;
    SheetRow s;
    s.Name = "Birch 18";
    s.Num = 7;
    s.X = 2800;
    s.Y = 2070;
    s.Q = 1;
    t.rxM.append(s);
    DetailRow d;
    d.Name = "Birch 18";
    d.Num = 7;
    d.X = 600;
    d.Y = 400;
    d.Q = 1;
    // SetZ makes the label show the working size. It reads 605x405, that is 600 and 400 each plus
    // 2 x 2.5 from o.Gap, while the second detail without SetZ keeps 300x200.
    d.SetZ = true;
    t.rxD.append(d);
    d.X = 300;
    d.Y = 200;
    d.SetZ = false;
    t.rxD.append(d);
    Options o;
    o.Gap = 2.5f;
    LayoutStore store;
    // CalculateJob fills store with the layout, and the labels are then built from that same
    // store.
    const CalculationResult c = CalculateJob(t, Catalogue{{7, "Birch 18", 4}}, o, store, 1, nullptr, {});
    ASSERT_TRUE(c.prepared.ok);
    const Report r = build(store, o);
    const auto box = labels(r.pages[0]);
    ASSERT_EQ(box.size(), 2u);
    std::vector<std::string> sizes;
    for (const Memo* m : box) sizes.push_back(lines(m->text)[1]);
    // Sorted so the check does not depend on the order in which the two details are placed.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::string>{" No 1 - 1 (605x405)", " No 2 - 2 (300x200)"}));
}

// Each character a bar of one to four modules with a module of space after it.
class StandInEncoder : public BarcodeEncoder {
public:
    // For example, 'O' (code 79) gives a bar of 1 + 79 % 4 = 4 modules at x 0 and brings the width
    // to 5. Then '1' (code 49) gives 2 modules at x 5, for a total width of 8. Empty text yields
    // no symbol.
    std::optional<BarcodeSymbol> encode(const std::string& text) const override {
        if (text.empty()) return std::nullopt;
        BarcodeSymbol s;
        for (unsigned char c : text) {
            const double w = 1 + c % 4;
            s.bars.push_back({s.width, w});
            s.width += w + 1;
        }
        // Records every text handed to encode, in call order; mutable because encode is const.
        seen.push_back(text);
        return s;
    }
    mutable std::vector<std::string> seen;
};

TEST(Labels, BarcodesFitTheLabelWithScannableModules) {
    Options o;
    StandInEncoder codes;
    // Each 'W' (code 87) needs 4 + 1 modules, so 80 of them take 400 modules, which is 100 mm at
    // 0.25 mm.
    const std::string longName(80, 'W');
    const Report r = build(placed(2, {rest("O1", 1), rest(longName, 1)}), o, &codes);
    // Detail labels are encoded before rest labels, and the too-long name is still handed to the
    // encoder.
    EXPECT_EQ(codes.seen, (std::vector<std::string>{"1-1", "2-2", "O1", longName}));
    std::size_t pictures = 0;
    for (const Page& p : r.pages)
        for (const Object& obj : p.objects) {
            const auto* pic = std::get_if<Picture>(&obj);
            if (!pic) continue;
            ASSERT_LT(pictures, codes.seen.size());
            // Pictures are matched to seen in order. The first bar's width divided by the module
            // count of its first character gives the drawn module size.
            const unsigned char first = static_cast<unsigned char>(codes.seen[pictures++][0]);
            ASSERT_FALSE(pic->shapes.empty());
            const auto& bar = std::get<ShapeRect>(pic->shapes[0]);
            const double module = bar.w / (1 + first % 4);
            // Module at least 0.25 mm, at most 0.5 mm; bars inside the label with room for the quiet zones.
            EXPECT_GE(module + 1e-9, kMinModuleMm * kUnitsPerMm);
            EXPECT_LE(module, kMaxModuleMm * kUnitsPerMm + 1e-9);
            EXPECT_EQ(bar.fill, kBlack);
            EXPECT_FALSE(bar.stroke);
            // fmod gives the picture's offset within its label column, so the quiet-zone checks
            // hold for every column.
            const double left = std::fmod(pic->x - kLabelLeft, kLabelWidth);
            EXPECT_GE(left, kQuietZoneModules * module - 1e-9);
            EXPECT_LE(left + pic->w + kQuietZoneModules * module, kLabelWidth + 1e-9);
        }
    // The 80-character name cannot be drawn 0.25 mm wide on 56 mm: that label keeps its text only.
    EXPECT_EQ(pictures, 3u);
    const auto restLabels = labels(r.pages[1]);
    ASSERT_EQ(restLabels.size(), 2u);
    EXPECT_EQ(restLabels[0]->text, "");  // the text moves above the bars
    // Its name is longer than the label: the beginning stays, "…" ends it.
    const std::string shown = lines(restLabels[1]->text)[0];
    EXPECT_EQ(shown.rfind(" WWWW", 0), 0u) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
    bool textAbove = false;
    // The size line has to appear in some memo on the rest page, since the framed label itself is
    // now empty.
    for (const std::string& t : testing::memoTexts(r.pages[1])) textAbove |= lines(t)[0] == " O1 - 1 (500x250)";
    EXPECT_TRUE(textAbove);
    // With barcodes the blank first line (no order number) gives its room to the bars.
    bool blankLeft = false;
    for (const std::string& t : testing::memoTexts(r.pages[0]))
        if (t.find("No 1 - 1") != std::string::npos) blankLeft = lines(t)[0].find_first_not_of(' ') == std::string::npos;
    EXPECT_FALSE(blankLeft);
}

}  // namespace
}  // namespace kalvex::report
