/*
 * Builds the cut report: one diagram per sheet that carries a layout, with captions and, depending
 * on the style, lists of parts, offcuts, tape types and the cut sequence, plus a summary page in
 * style 2. BuildCutReport picks the style and hands the input to CutReportBuilder. Its build walks
 * the computed materials and their sheets, asks CutReportCell where each sheet goes, and calls
 * drawSheet, which draws the diagram into a Picture and adds captions and lists through the
 * ReportBuilder. The tape legend is shared: diagrams colour edge marks by legend slot, and the
 * lists explain those slots. Lists that outgrow their area continue on new pages, and pageFull_
 * then makes the next sheet start on a fresh page.
 */
#include "core/reports/cut_report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <unordered_map>

#include "core/common/rounding.h"
#include "core/common/text.h"
#include "core/cutting/cut_sequence.h"
#include "core/diagrams/shape_drawing.h"
#include "core/diagrams/text_helpers.h"

namespace kalvex::report {

namespace {

// Message numbers looked up in the message table for labels and headings.
enum : int {
    kMsgMaterial = 1,
    kMsgNameOfMaterial = 31,
    kMsgQuantity = 52,
    kMsgNotes = 53,
    kMsgBandType = 55,
    kMsgSheetNo = 59,
    kMsgSize = 60,
    kMsgPartsCount = 61,
    kMsgCopies = 62,
    kMsgWaste = 63,
    kMsgMarkedRests = 64,
    kMsgNoInTable = 100,
    kMsgPlaced = 101,
    kMsgKerf = 123,
    kMsgQuantityShort = 145,
    kMsgSheetArea = 146,
    kMsgParts = 147,
    kMsgLeftTrim = 163,
    kMsgTopTrim = 164,
    kMsgRightTrim = 165,
    kMsgBottomTrim = 166,
    kMsgOffcuts = 180,
    kMsgCutSequence = 458,
    kMsgCutNo = 459,
    kMsgCutDirection = 460,
    kMsgCutPosition = 461,
    kMsgCutListLength = 462,
    kMsgCutStage = 463,
    kMsgVertical = 464,
    kMsgHorizontal = 465,
    kMsgCutLength = 183,
    kMsgNo = 228,
    kMsgContinued = 565,
};

// Strips of the diagram picture kept free for the texts around the sheet,
// so that coordinates, sizes and the caption never lie over the drawing.
constexpr double kCoordStrip = 14;
// Width of the strip right of the sheet that holds the turned sheet-height label.
constexpr double kYLabelStrip = 30;
// Height of the strip under the sheet that holds the sheet-width label.
constexpr double kXLabelStrip = 20;
// Room kept for the two caption lines under the diagram; style 3 puts its caption across the top
// of the page instead.
constexpr double kCaptionBand = 34;
// Red, used for plain cut lines, sequence lines and the rims of the sequence numbers.
constexpr Color kCutLineColor{200, 0, 0};

// The heading is HTML for a memo that detailTypeList marks as html. Languages other than Russian
// and Polish get English.
std::string unplacedHeading(int language) {
    switch (language) {
        case LangRussian: return "<u>Неразмещенные</u>";
        case LangPolish: return "<u>Nieumieszczone</u>";
        default: return "<u>Unplaced</u>";
    }
}

// ": " follows a label, unless the message carries it already.
std::string labelled(const std::string& label) {
    // "Size" becomes "Size: ", while a message already ending in ": " is kept as it is, so no
    // label gets the separator twice.
    if (label.size() >= 2 && label.compare(label.size() - 2, 2, ": ") == 0) return label;
    return label + ": ";
}

// A zero whole gives 0 %, so a sheet without area shows no division by zero.
double pct(double part, double whole) { return whole != 0 ? part * 100.0 / whole : 0.0; }

// A material counts only when its Computed flag is set and it has a sheet list. Indices past
// either vector are skipped.
bool computed(const LayoutStore::Slot& s, std::size_t m) {
    return m < s.Computed.size() && s.Computed[m] && m < s.Sheets.size();
}

// The box a text of `size` takes when centred in `in`.
Rect centredText(const TextSize& size, const Rect& in) {
    // Gives where a centred label really lies, since the text shape itself is given the whole box.
    return {in.x + (in.w - size.w) / 2, in.y + (in.h - size.h) / 2, size.w, size.h};
}

// Used must be exactly 1, and the sheet must have details and at least one copy to get a diagram.
bool carriesLayout(const List& sheet) { return sheet.Used == 1 && sheet.DetailCount != 0 && sheet.Copies > 0; }

// Holds the input, options and slot of one report, and the ReportBuilder that receives every memo,
// line and picture. in_, o_ and s_ are references into the input, so the input must outlive the
// builder.
class CutReportBuilder {
public:
    // s_ is the slot chosen by in.slot and stays fixed; the print settings move into the
    // ReportBuilder, which keeps the page orientation.
    CutReportBuilder(const CutReportInput& in, const MessageTable& table, const TextMeasurer& measurer,
                     PrintSettings settings, int style)
        : in_(in), o_(*in.options), s_(in.store->slot(in.slot)), rb_(o_, table, measurer, std::move(settings), style),
          style_(style) {}

    Report build();

private:
    // A scale of 0 in the options is treated as 1, so lengths are never all shown as zero. The
    // digits come from the matching option.
    std::string dlen(double v) const { return formatScaled(v, o_.DetailLenScale ? o_.DetailLenScale : 1, o_.DetailLenDigits); }
    std::string slen(double v) const { return formatScaled(v, o_.SheetLenScale ? o_.SheetLenScale : 1, o_.SheetLenDigits); }
    std::string sarea(double v) const { return formatScaled(v, o_.SheetAreaScale ? o_.SheetAreaScale : 1, o_.SheetAreaDigits); }
    std::string material(int m) const {
        // A material index outside the name list gives an empty name.
        return m >= 0 && std::size_t(m) < in_.materialNames.size() ? in_.materialNames[std::size_t(m)] : std::string();
    }
    // Every font used in drawing starts from the report's default face and changes only size and
    // weight.
    Font font(double size, bool bold = false) const {
        Font f = rb_.defaultFont();
        f.size = size;
        f.bold = bold;
        return f;
    }

    void drawSheet(std::size_t m, std::size_t i, int position);
    void drawDiagram(Picture& pic, std::size_t m, std::size_t i, double ox, double oy, double scale);
    void drawDetail(Picture& pic, const Detail& d, double ox, double oy, double scale);
    void drawCutSequence(Picture& pic, const SheetCutSequence& seq, double ox, double oy, double scale);
    void drawRest(Picture& pic, const RestM& r, double ox, double oy, double scale);
    std::string captionLine1(const List& sheet, std::size_t m, std::size_t i) const;
    std::string captionLine2(const List& sheet) const;
    void sheetLists(std::size_t m, std::size_t i, const CutCell& cell);
    void detailTypeList(std::size_t m, std::size_t i, const CutCell& cell);
    // "Sheet No: 4 (2)  Birch — continued", over a page the sheet's lists run on to.
    std::string continuationHeading(std::size_t m, std::size_t i) const;
    void summaryPage();
    void legendLines(double x, double& y, double w, bool ensure);

    const CutReportInput& in_;
    const Options& o_;
    const LayoutStore::Slot& s_;
    ReportBuilder rb_;
    int style_;
    // Set when a sheet's lists had to open a new page, so that the next sheet does not share that
    // page.
    bool pageFull_ = false;
};

Report CutReportBuilder::build() {
    // Style 3 prints landscape. Style 2 places two sheets per page, at positions 0 and 1; the
    // other styles place one.
    if (style_ == 3) rb_.setOrientation(Orientation::Landscape);
    const int perPage = style_ == 2 ? 2 : 1;
    int onPage = 0;
    for (std::size_t m = 0; m < s_.Sheets.size(); ++m) {
        if (!computed(s_, m)) continue;
        const auto& sheets = s_.Sheets[m];
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            if (!carriesLayout(sheets[i])) continue;
            // A page is opened only when onPage is 0, so in style 2 the second sheet shares the
            // first sheet's page.
            if (onPage == 0) rb_.NewReportPage(KindCutReport);
            // Reset for each sheet, since only this sheet's lists may set it.
            pageFull_ = false;
            drawSheet(m, i, onPage);
            ++onPage;
            if (onPage >= perPage || pageFull_) onPage = 0;
        }
    }
    if (style_ == 2) {
        // The style 2 summary is always portrait, and the orientation in force before it is
        // restored afterwards.
        const Orientation saved = rb_.settings().orientation;
        rb_.setOrientation(Orientation::Portrait);
        rb_.NewReportPage(KindCutReport);
        summaryPage();
        rb_.setOrientation(saved);
    }
    return rb_.take();
}

void CutReportBuilder::drawSheet(std::size_t m, std::size_t i, int position) {
    const List& sheet = s_.Sheets[m][i];
    const PageGeometry& g = rb_.geometry();
    // The cell gives the frame for this position, the room for the picture and, in styles 1 and 3,
    // the list area.
    const CutCell cell = CutReportCell(g, style_, position);
    Memo& frame = rb_.addMemo(cell.frame.x, cell.frame.y, cell.frame.w, cell.frame.h, "");
    frame.frame = {SideAll, LineStyle::Solid, 1, kLightGrey};

    const bool bottomUp = o_.PlaceBottomUp == 1;
    // The coordinate strip lies above the sheet when placing top-down and below it when placing
    // bottom-up, beside the edge drawDiagram takes coordinates from.
    const double topStrip = bottomUp ? 0 : kCoordStrip;
    const double bottomCoord = bottomUp ? kCoordStrip : 0;
    const double caption = style_ == 3 ? 0 : kCaptionBand;
    // What is left for the sheet after the strips and caption, never under 10, so the scale stays
    // positive.
    const double roomW = std::max(10.0, cell.room.w - kCoordStrip - kYLabelStrip);
    const double roomH = std::max(10.0, cell.room.h - topStrip - bottomCoord - kXLabelStrip - caption);
    // A sheet without a size is scaled as 1 by 1 rather than getting a zero scale.
    const double X = sheet.X > 0 ? sheet.X : 1, Y = sheet.Y > 0 ? sheet.Y : 1;
    const double scale = DiagramScale(X, Y, roomW, roomH, style_ == 3);
    const double sw = X * scale, sh = Y * scale;

    // The picture is exactly as big as the scaled sheet and its strips, so the space left under or
    // beside it can take the caption.
    Picture& pic = rb_.addPicture(cell.room.x, cell.room.y, kCoordStrip + sw + kYLabelStrip,
                                  topStrip + sh + bottomCoord + kXLabelStrip);
    drawDiagram(pic, m, i, kCoordStrip, topStrip, scale);

    if (style_ == 3) {
        // Style 3 puts both caption lines in one unwrapped block across the top of the page, cut
        // to its width, and lists detail types instead of the full lists.
        Memo& c = rb_.addMemo(10, 40, g.W - 10, 30, captionLine1(sheet, m, i) + "\n" + captionLine2(sheet));
        c.font = {"Arial", 9};
        c.wordWrap = false;
        c.text = fitToWidth(c.text, c.font, c.w - 2, rb_.measurer());
        detailTypeList(m, i, cell);
        return;
    }
    const double freeH = cell.room.h - pic.h;
    const double freeW = cell.room.w - pic.w;
    const std::string text = captionLine1(sheet, m, i) + "\n" + captionLine2(sheet);
    // The caption goes where more space is left: under the picture and at most 150 high, or beside
    // it, turned 90 degrees and at most 150 wide. With a 500 by 300 room and a 500 by 200 picture,
    // 100 is free below and 0 beside, so it goes below.
    if (freeH >= freeW) {
        Memo& c = rb_.addMemo(cell.room.x, cell.room.y + pic.h, cell.frame.w - 10, std::min(150.0, freeH), text);
        c.font.size = 8;
    } else {
        Memo& c = rb_.addMemo(cell.room.x + pic.w, cell.room.y, std::min(150.0, freeW), cell.room.h, text);
        c.font.size = 8;
        c.rotation = 90;
    }
    // Only style 1 adds lists per sheet; style 2 has none.
    if (style_ == 1) sheetLists(m, i, cell);
}

void CutReportBuilder::drawDiagram(Picture& pic, std::size_t m, std::size_t i, double ox, double oy, double k) {
    const List& sheet = s_.Sheets[m][i];
    const bool bottomUp = o_.PlaceBottomUp == 1;
    const double sw = sheet.X * k, sh = sheet.Y * k;
    auto& out = pic.shapes;

    ShapeRect bg{ox, oy, sw, sh, kSheetFill, true, kBlack, 0};
    out.emplace_back(bg);

    Font f6 = font(6);
    // The width label sits under the sheet, below the coordinate strip when placing bottom-up. The
    // height label runs turned along the right edge.
    out.emplace_back(ShapeText{ox, oy + sh + (bottomUp ? kCoordStrip : 0), sw, kXLabelStrip, slen(sheet.X), f6, kBlack,
                               HAlign::Right, VAlign::Top, 0});
    out.emplace_back(ShapeText{ox + sw + 2, oy, kYLabelStrip - 2, sh, slen(sheet.Y), f6, kBlack,
                               bottomUp ? HAlign::Right : HAlign::Left, VAlign::Top, 90});

    // Edge coordinates of the details along the left and the top (bottom-up: bottom) trim lines.
    const Font f7 = font(7);
    const std::vector<Detail> empty;
    const auto& details = m < s_.Details.size() ? s_.Details[m] : empty;
    // A coordinate keeps all its digits: beside a strip narrower than its
    // text it is centred on the strip and overhangs it; one that would run
    // into the coordinate before it on the same edge is left out.
    struct Coord {
        double at, length;  // along the edge, picture units
        std::string text;
    };
    std::vector<Coord> left, top;
    for (const Detail& d : details) {
        if (d.Placed != 1 || d.SheetIndex != int(i)) continue;
        const double w = d.Rotated ? d.Y : d.X, h = d.Rotated ? d.X : d.Y;
        // A detail whose PosX equals TL to three decimals touches the left trim line and gets its
        // y coordinate. When placing bottom-up, that coordinate is measured from the far edge, as
        // Y - PosY.
        if (roundTo(d.PosX - sheet.TL, 3) == 0)
            left.push_back({oy + d.PosY * k, std::max(h * k, 1.0), dlen(bottomUp ? sheet.Y - d.PosY : d.PosY)});
        // Top-down, details whose PosY equals TT get their x coordinate. Bottom-up, details whose
        // lower edge lies on Y - TB get it, drawn in the strip under the sheet.
        const bool onTop = !bottomUp && roundTo(d.PosY - sheet.TT, 3) == 0;
        const bool onBottom = bottomUp && roundTo(d.PosY + h - (sheet.Y - sheet.TB), 3) == 0;
        if (onTop || onBottom) top.push_back({ox + d.PosX * k, std::max(w * k, 1.0), dlen(d.PosX)});
    }
    auto place = [&](std::vector<Coord>& coords, bool turned) {
        // Sorting by position lets one running end decide overlaps. A text needing 30 beside a
        // 20-long detail at 0 is centred to run from -5 to 25, so a next coordinate at 22 starts
        // before 25 and is dropped.
        std::sort(coords.begin(), coords.end(), [](const Coord& a, const Coord& b) { return a.at < b.at; });
        double end = -1e300;
        for (const Coord& c : coords) {
            const double need = rb_.measurer().measure(c.text, f7).w + 2;
            double at = c.at, length = c.length;
            // Turned left-edge texts align toward the edge the details are placed from; any text
            // wider than its detail is centred instead.
            HAlign align = turned ? (bottomUp ? HAlign::Left : HAlign::Right) : HAlign::Left;
            if (need > length) {
                at = c.at + c.length / 2 - need / 2;
                length = need;
                align = HAlign::Center;
            }
            if (at < end) continue;
            end = at + length;
            if (turned)
                out.emplace_back(ShapeText{0, at, kCoordStrip, length, c.text, f7, kGrey, align, VAlign::Center, 90});
            else
                out.emplace_back(ShapeText{at, bottomUp ? oy + sh : 0, length, kCoordStrip, c.text, f7, kGrey, align,
                                           VAlign::Center, 0});
        }
    };
    place(left, true);
    place(top, false);

    // Details come after the coordinates, then this sheet's rests, matched by both SheetIndex and
    // the sheet's Num, and cut lines come last, over both.
    for (const Detail& d : details)
        if (d.Placed == 1 && d.SheetIndex == int(i)) drawDetail(pic, d, ox, oy, k);
    for (const RestM& r : s_.Rests)
        if (r.SheetIndex == int(i) && r.Num == sheet.Num) drawRest(pic, r, ox, oy, k);

    if (in_.showCutLines) {
        // The numbered saw sequence; a sheet that cannot be cut so keeps
        // the plain cut lines.
        const SheetCutSequence seq = BuildCutSequence(SheetCutInputOf(*in_.store, in_.slot, int(m), int(i)));
        // A failed or empty sequence falls through to the sheet's plain Cuts lines below.
        if (seq.ok() && seq.count() > 0) {
            drawCutSequence(pic, seq, ox, oy, k);
            return;
        }
        for (const CutSegment& c : sheet.Cuts) {
            // Each flagged side of a cut segment becomes one line along that side of its scaled
            // box.
            const double x = ox + c.x * k, y = oy + c.y * k, w = c.w * k, h = c.h * k;
            auto line = [&](double x1, double y1, double x2, double y2) {
                out.emplace_back(ShapeLine{x1, y1, x2, y2, kCutLineColor, 1.2, LineStyle::Solid});
            };
            if (c.CutLeft) line(x, y, x, y + h);
            if (c.CutTop) line(x, y, x + w, y);
            if (c.CutRight) line(x + w, y, x + w, y + h);
            if (c.CutBottom) line(x, y + h, x + w, y + h);
        }
    }
}

void CutReportBuilder::drawCutSequence(Picture& pic, const SheetCutSequence& seq, double ox, double oy, double k) {
    auto& out = pic.shapes;
    std::vector<Point> centres;
    for (const SequenceCut& c : seq.cuts) {
        // The line runs along the middle of the kerf from `from` to `to`: pos 100 with kerf 4 puts
        // it at 102.
        const double mid = c.pos + c.kerf / 2;
        const bool v = c.direction == CutDirection::Vertical;
        const double x1 = ox + (v ? mid : c.from) * k, y1 = oy + (v ? c.from : mid) * k;
        const double x2 = ox + (v ? mid : c.to) * k, y2 = oy + (v ? c.to : mid) * k;
        out.emplace_back(ShapeLine{x1, y1, x2, y2, kCutLineColor, 1.2, LineStyle::Solid});
        centres.push_back({(x1 + x2) / 2, (y1 + y2) / 2});
    }
    // Circles after every line: no line crosses a number.
    const Font f = font(6, true);
    // Each number sits in a white 16-sided polygon of radius 7 centred on its line's midpoint,
    // with the text centred in the 14 by 14 box around that point.
    constexpr double r = 7;
    for (std::size_t n = 0; n < centres.size(); ++n) {
        ShapePath circle;
        for (int a = 0; a < 16; ++a)
            circle.points.push_back({centres[n].x + r * std::cos(a * std::numbers::pi / 8),
                                     centres[n].y + r * std::sin(a * std::numbers::pi / 8)});
        circle.closed = true;
        circle.fill = kWhite;
        circle.color = kCutLineColor;
        circle.width = 0.8;
        out.emplace_back(circle);
        out.emplace_back(ShapeText{centres[n].x - r, centres[n].y - r, 2 * r, 2 * r,
                                   std::to_string(seq.cuts[n].number), f, kBlack, HAlign::Center, VAlign::Center, 0});
    }
}

void CutReportBuilder::drawDetail(Picture& pic, const Detail& d, double ox, double oy, double k) {
    auto& out = pic.shapes;
    // A rotated detail swaps X and Y to give its placed width and height.
    const double w = d.Rotated ? d.Y : d.X, h = d.Rotated ? d.X : d.Y;
    const Rect box{ox + d.PosX * k, oy + d.PosY * k, w * k, h * k};
    // A detail counts as shaped only when PD is 'A' and a shape record whose id equals its Fold
    // exists; otherwise it is a plain white box.
    const bool shaped = d.PD == 'A' && std::any_of(s_.Shapes.begin(), s_.Shapes.end(),
                                                    [&](const ShapeRecord& r) { return r.id == d.Fold; });
    // A shaped detail is a detail, not waste: white under its outline too.
    if (shaped) {
        out.emplace_back(ShapeRect{box.x, box.y, box.w, box.h, kWhite, false, kBlack, 0});
        DrawShapedDetailOutline(out, s_.Shapes, d, box);
    }
    // The frame is drawn after the outline, and unfilled for a shaped detail so the outline stays
    // visible.
    ShapeRect r{box.x, box.y, box.w, box.h, std::nullopt, true, kBlack, 0};
    if (!shaped) r.fill = kWhite;
    out.emplace_back(r);

    const std::string number = std::to_string(d.NC);
    const std::string a = dlen(w), b = dlen(h);
    const Font base = rb_.defaultFont();
    // FitDetailLabels chooses the layout and font size: sizes on two edges with the number between
    // them, number and sizes inline, or the number alone.
    const DetailLabelFit fit = FitDetailLabels(box.w, box.h, number, a, b, base.name, rb_.measurer());
    Font f = base;
    f.size = fit.size;
    Rect numberBox;  // where the number's text lies, kept free of the note
    if (fit.kind == DetailLabelFit::Full) {
        const TextSize ta = rb_.measurer().measure(a, f);
        const TextSize tb = rb_.measurer().measure(b, f);
        // The number is centred in what the two labels leave free, so that it never runs into them.
        out.emplace_back(ShapeText{box.x + tb.h + 1, box.y + ta.h + 1, box.w - tb.h - 1, box.h - ta.h - 1, number, f,
                                   kBlack, HAlign::Center, VAlign::Center, 0});
        // numberBox records the number's real extent for the note's clearance test below.
        numberBox = centredText(rb_.measurer().measure(number, f),
                                {box.x + tb.h + 1, box.y + ta.h + 1, box.w - tb.h - 1, box.h - ta.h - 1});
        out.emplace_back(ShapeText{box.x, box.y + 1, box.w, ta.h, a, f, kBlack, HAlign::Center, VAlign::Top, 0});
        out.emplace_back(ShapeText{box.x + 1, box.y, tb.h, box.h, b, f, kBlack, HAlign::Center, VAlign::Top, 90});
    } else {
        // The inline form reads, for example, "12(600x400)".
        const std::string t = fit.kind == DetailLabelFit::Inline ? number + "(" + a + "x" + b + ")" : number;
        out.emplace_back(ShapeText{box.x, box.y, box.w, box.h, t, f, kBlack, HAlign::Center, VAlign::Center, 0});
        numberBox = centredText(rb_.measurer().measure(t, f), box);
    }

    const std::string sides[4] = {d.NameEL, d.NameET, d.NameER, d.NameEB};
    const std::uint8_t flags[4] = {d.EL, d.ET, d.ER, d.EB};
    for (int side = 0; side < 4; ++side) {
        if (!flags[side] || trimText(sides[side]).empty()) continue;
        // A name missing from the legend gets slot 0, so it shares the first tape's colour and
        // style.
        const int slot = in_.legend.TapeNumber(trimText(sides[side]));
        ShapeLine l{0, 0, 0, 0, TapeColor(slot), kTapeMarkWidth, TapeLineStyle(slot)};
        switch (side) {
            // Marks lie 3 units inside the box, in side order left, top, right, bottom, matching
            // sides and flags.
            case 0: l.x1 = l.x2 = box.x + 3; l.y1 = box.y + 3; l.y2 = box.y + box.h - 3; break;
            case 1: l.y1 = l.y2 = box.y + 3; l.x1 = box.x + 3; l.x2 = box.x + box.w - 3; break;
            case 2: l.x1 = l.x2 = box.x + box.w - 3; l.y1 = box.y + 3; l.y2 = box.y + box.h - 3; break;
            default: l.y1 = l.y2 = box.y + box.h - 3; l.x1 = box.x + 3; l.x2 = box.x + box.w - 3; break;
        }
        out.emplace_back(l);
    }

    // The note goes along the foot (or, on a tall box, the right side) only
    // where it clears the number and keeps at least its first letter; else
    // it is left to the lists.
    const std::string note = trimText(d.Note);
    if (!note.empty()) {
        Font f7 = base;
        f7.size = 7;
        const double lh = rb_.measurer().measure("Ag", f7).h;
        const bool turned = box.h > box.w;
        // Clear of the tape marks along the sides it runs beside.
        auto taped = [&](int side) { return flags[side] && !trimText(sides[side]).empty() ? 4.0 : 0.0; };
        const Rect strip = turned ? Rect{box.x + box.w - lh - 1 - taped(2), box.y + taped(1), lh,
                                         box.h - taped(1) - taped(3)}
                                  : Rect{box.x + 2 + taped(0), box.y + box.h - lh - 1 - taped(3),
                                         box.w - 2 - taped(0) - taped(2), lh};
        const double length = turned ? strip.h - 2 : strip.w - 2;
        // On a tall box the strip must lie right of the number; otherwise it must lie below it.
        const bool clear = turned ? strip.x >= numberBox.x + numberBox.w : strip.y >= numberBox.y + numberBox.h;
        const std::string text = fitToWidth(note, f7, length, rb_.measurer());
        // A result of only the ellipsis means not even the first letter fits, and the note is then
        // left out.
        if (clear && text != "\u2026")
            out.emplace_back(ShapeText{strip.x, strip.y, strip.w, strip.h, text, f7, kGrey, HAlign::Left, VAlign::Top,
                                       turned ? 90 : 0});
    }
}

void CutReportBuilder::drawRest(Picture& pic, const RestM& r, double ox, double oy, double k) {
    auto& out = pic.shapes;
    const Rect box{ox + r.X * k, oy + r.Y * k, r.W * k, r.H * k};
    // The double-line frame sets offcuts apart from details.
    out.emplace_back(ShapeRect{box.x, box.y, box.w, box.h, kWhite, true, kBlack, 0.8, LineStyle::Double});
    Font f = rb_.defaultFont();
    const std::string full = r.Name + "(" + dlen(r.W) + "x" + dlen(r.H) + ")";
    std::string text = r.Name;
    f.size = 4;
    bool found = false;
    // The name with its size is tried from 18 points down to 7, then the bare name from 14 down to
    // 4. When nothing fits, the bare name is drawn at 4, the last size tried.
    for (int size = 18; size >= 7 && !found; --size) {
        f.size = size;
        const TextSize t = rb_.measurer().measure(full, f);
        if (t.w <= box.w - 2 && t.h <= box.h - 2) {
            text = full;
            found = true;
        }
    }
    for (int size = 14; size >= 4 && !found; --size) {
        f.size = size;
        const TextSize t = rb_.measurer().measure(r.Name, f);
        if (t.w <= box.w - 2 && t.h <= box.h - 2) found = true;
    }
    out.emplace_back(ShapeText{box.x, box.y, box.w, box.h, text, f, kGrey, HAlign::Center, VAlign::Center, 0});
}

std::string CutReportBuilder::captionLine1(const List& sheet, std::size_t m, std::size_t i) const {
    // A sheet is named by its NC and, in brackets, its one-based position in the material's sheet
    // list.
    std::string t = labelled(rb_.text(kMsgSheetNo)) + std::to_string(sheet.NC) + " (" + std::to_string(i + 1) + ")  " +
                    labelled(rb_.text(kMsgCopies)) + std::to_string(sheet.Copies) + "  " +
                    labelled(rb_.text(kMsgMaterial)) + material(int(m)) + "  " + labelled(rb_.text(kMsgSize));
    if (style_ == 3) {
        // The kerf is the material's entry in the store, or 0 when the store has none for that
        // material.
        const float kerf = m < in_.store->MaterialKerf.size() ? in_.store->MaterialKerf[m] : 0.0f;
        // Style 3 gives the size inside the trims: a sheet 2800 wide with TL 10 and TR 15 shows
        // 2775. The other styles give the full size.
        t += slen(sheet.X - sheet.TL - sheet.TR) + " x " + slen(sheet.Y - sheet.TT - sheet.TB) + " " + o_.SheetLenUnit +
             "   " + labelled(rb_.text(kMsgKerf)) + formatFixed(kerf, 2) + " " + o_.UnitName + "  " +
             labelled(rb_.text(kMsgNotes)) + trimText(sheet.Note);
    } else {
        t += slen(sheet.X) + " x " + slen(sheet.Y) + " " + o_.SheetLenUnit;
    }
    return t;
}

std::string CutReportBuilder::captionLine2(const List& sheet) const {
    const std::string area = labelled(rb_.text(kMsgSheetArea)) + sarea(sheet.Area) + " " + o_.SheetAreaUnit;
    // Waste and marked rests carry their share of the sheet area to one decimal.
    const std::string waste = labelled(rb_.text(kMsgWaste)) + sarea(sheet.WasteArea) + " (" +
                              formatFixed(pct(sheet.WasteArea, sheet.Area), 1) + "%)";
    const std::string rests = labelled(rb_.text(kMsgMarkedRests)) + sarea(sheet.RestArea) + " (" +
                              formatFixed(pct(sheet.RestArea, sheet.Area), 1) + "%)";
    const std::string cut = labelled(rb_.text(kMsgCutLength)) + slen(sheet.CutLength) + " " + o_.SheetLenUnit;
    const std::string count = labelled(rb_.text(kMsgPartsCount)) + std::to_string(sheet.DetailCount);
    // Style 3 leaves out the trims and notes, which its first caption line or lists carry.
    if (style_ == 3) return area + "  " + waste + "  " + rests + "  " + cut + "  " + count;
    std::string t;
    // Trims are listed only when at least one is non-zero.
    if (sheet.TL != 0 || sheet.TT != 0 || sheet.TR != 0 || sheet.TB != 0)
        t = labelled(rb_.text(kMsgLeftTrim)) + dlen(sheet.TL) + ", " + labelled(rb_.text(kMsgTopTrim)) + dlen(sheet.TT) +
            ", " + labelled(rb_.text(kMsgRightTrim)) + dlen(sheet.TR) + ", " + labelled(rb_.text(kMsgBottomTrim)) +
            dlen(sheet.TB) + "  ";
    return t + area + "  " + count + "  " + waste + "  " + rests + "  " + cut + "  " + labelled(rb_.text(kMsgNotes)) +
           trimText(sheet.Note);
}

void CutReportBuilder::legendLines(double x, double& y, double w, bool ensure) {
    // One line per named legend slot, 20 units high: a 50-long sample of the slot's tape line with
    // the name after it. With ensure set, EnsureSpace is asked for room before each line.
    for (int slot = 0; slot < TapeLegend::kSlots; ++slot) {
        const std::string& name = in_.legend.names[std::size_t(slot)];
        if (name.empty()) continue;
        if (ensure) rb_.EnsureSpace(x, y, KindCutReport);
        Line& l = rb_.addLine(x, y + 10, x + 50, y + 10);
        l.style = TapeLineStyle(slot);
        l.color = TapeColor(slot);
        l.width = kTapeMarkWidth;
        Memo& t = rb_.addMemo(x + 50, y, std::max(20.0, w - 50), 20, " -  " + name);
        t.font.size = 10;
        t.wordWrap = false;
        y += 20;
    }
}

void CutReportBuilder::sheetLists(std::size_t m, std::size_t i, const CutCell& cell) {
    const List& sheet = s_.Sheets[m][i];
    // g is a pointer so that room can point it at the new page's geometry after a page break.
    const PageGeometry* g = &rb_.geometry();
    // Split lists put two entries side by side, each column half the page wide, with a dotted line
    // down the middle.
    const bool two = cell.listSplit;
    if (two) {
        Line& l = rb_.addLine(cell.list.x + cell.list.w / 2, cell.list.y, cell.list.x + cell.list.w / 2,
                              cell.list.y + cell.list.h);
        l.style = LineStyle::Dot;
        l.color = kLightGrey;
    }
    double top = cell.list.y, bottom = cell.list.y + cell.list.h, left = cell.list.x;
    double colW = two ? g->W / 2 - 10 : cell.list.w;
    int column = 0;
    double y = top;
    auto nextRow = [&] {
        column = 0;
        y += 20;
    };
    // Before a line is written: when the area is full, the lists go on on a
    // page of their own.
    auto room = [&] {
        // Nothing happens while another 20-unit line fits. Otherwise a new page starts with a
        // continuation heading, the lists run from just under it to the page bottom, and pageFull_
        // keeps the next sheet off this page.
        if (y + 20 <= bottom) return;
        rb_.NewReportPage(KindCutReport);
        pageFull_ = true;
        g = &rb_.geometry();
        Memo& h = rb_.addMemo(5, g->T, g->W - 10, 20, continuationHeading(m, i));
        h.font.size = 10;
        h.font.bold = true;
        h.wordWrap = false;
        top = y = g->T + 25;
        bottom = g->T + g->H;
        left = 5;
        // On a continuation page an unsplit list is a third of the page wide.
        colW = two ? g->W / 2 - 10 : g->W / 3;
        column = 0;
    };
    auto heading = [&](int msg) {
        // A heading always starts a new row, even when only the left column of a split row is
        // filled.
        if (column != 0) nextRow();
        room();
        Memo& t = rb_.addMemo(left, y, colW, 20, rb_.text(msg));
        t.font.size = 10;
        t.font.bold = true;
        t.wordWrap = false;
        nextRow();
    };
    Font listFont = rb_.defaultFont();
    listFont.size = 10;
    auto entry = [&](const std::string& text) {
        // A text wider than a column is wrapped to at most two lines across the full width.
        if (rb_.measurer().measure(text, listFont).w > colW - 2) {
            // A long line (a note) takes the whole width and, if need be, a
            // second line: the lists keep what the diagram has no room for.
            if (column != 0) nextRow();
            room();
            // Two lines need 40 units; setting y to the bottom makes room start a new page.
            if (y + 40 > bottom) {
                y = bottom;
                room();
            }
            const double w = two ? g->W - 10 : colW;
            const std::string t2 = wrapToWidth(text, listFont, w - 2, 2, rb_.measurer());
            const double h = t2.find('\n') == std::string::npos ? 20 : 40;
            Memo& t = rb_.addMemo(left, y, w, h, t2);
            t.font = listFont;
            t.wordWrap = false;
            y += h;
            column = 0;
            return;
        }
        // Room is checked only at the start of a row, because the right column shares the left
        // column's row.
        if (column == 0) room();
        const double x = left + (two && column == 1 ? g->W / 2 : 0);
        Memo& t = rb_.addMemo(x, y, colW, 20, text);
        t.font = listFont;
        t.wordWrap = false;
        if (two && column == 0) column = 1;
        else nextRow();
    };

    heading(kMsgParts);
    std::vector<std::uint16_t> seen;
    const std::vector<Detail> empty;
    const auto& details = m < s_.Details.size() ? s_.Details[m] : empty;
    // Copies of one NC on this sheet are counted first, so each part number is listed once: 3 on
    // the sheet with Copies 4 reads "3 (12)".
    std::map<std::uint16_t, int> counts;
    for (const Detail& d : details)
        if (d.Placed == 1 && d.SheetIndex == int(i)) ++counts[d.NC];
    for (const Detail& d : details) {
        if (d.Placed != 1 || d.SheetIndex != int(i)) continue;
        if (std::find(seen.begin(), seen.end(), d.NC) != seen.end()) continue;
        seen.push_back(d.NC);
        const int n = counts[d.NC];
        // The size shown is X by Y as entered, not swapped for rotation.
        std::string t = rb_.text(kMsgNo) + std::to_string(d.NC) + " " + dlen(d.X) + "x" + dlen(d.Y) + " " +
                        rb_.text(kMsgQuantityShort) + ": " + std::to_string(n) + " (" +
                        std::to_string(std::int64_t(n) * sheet.Copies) + ")";
        const std::string note = trimText(d.Note);
        if (!note.empty()) t += "  " + note;
        entry(t);
    }
    bool anyRest = false;
    // Offcuts belong to this sheet when both SheetIndex and Num match, as in the diagram.
    for (const RestM& r : s_.Rests)
        if (r.SheetIndex == int(i) && r.Num == sheet.Num) anyRest = true;
    if (anyRest) {
        heading(kMsgOffcuts);
        for (const RestM& r : s_.Rests)
            if (r.SheetIndex == int(i) && r.Num == sheet.Num)
                entry(rb_.text(kMsgNo) + r.Name + "   " + dlen(r.W) + "x" + dlen(r.H) + "  (" +
                      std::to_string(sheet.Copies) + ")");
    }
    if (!in_.legend.empty()) {
        heading(kMsgBandType);
        // Legend entries share the list columns, each a 50-long sample line with the name after
        // it, without EnsureSpace.
        for (int slot = 0; slot < TapeLegend::kSlots; ++slot) {
            const std::string& name = in_.legend.names[std::size_t(slot)];
            if (name.empty()) continue;
            if (column == 0) room();
            const double x = left + (two && column == 1 ? g->W / 2 : 0);
            Line& l = rb_.addLine(x, y + 10, x + 50, y + 10);
            l.style = TapeLineStyle(slot);
            l.color = TapeColor(slot);
            l.width = kTapeMarkWidth;
            Memo& t = rb_.addMemo(x + 50, y, colW - 50, 20, " -  " + name);
            t.font.size = 10;
            t.wordWrap = false;
            if (two && column == 0) column = 1;
            else nextRow();
        }
    }
    if (in_.showCutLines) {
        // The sequence is built from the same store, slot, material and sheet as the diagram's.
        const SheetCutSequence seq = BuildCutSequence(SheetCutInputOf(*in_.store, in_.slot, int(m), int(i)));
        heading(kMsgCutSequence);
        if (!seq.ok()) {
            // A sequence that cannot be built is explained in one entry instead of the table.
            entry(CutSequenceFaultText(seq, rb_.language()));
        } else {
            const std::string header = rb_.text(kMsgCutNo) + "   " + rb_.text(kMsgCutDirection) + "   " +
                                       rb_.text(kMsgCutPosition) + "   " + rb_.text(kMsgCutListLength) + "   " +
                                       rb_.text(kMsgCutStage);
            entry(header);
            if (two) entry(header);  // each column gets its own heads
            for (const SequenceCut& c : seq.cuts) {
                const bool v = c.direction == CutDirection::Vertical;
                entry(std::to_string(c.number) + "   " + rb_.text(v ? kMsgVertical : kMsgHorizontal) + "   " +
                    (v ? "x " : "y ") + slen(c.pos) + "   " + slen(c.length()) + "   " + std::to_string(c.stage));
            }
        }
    }
}

void CutReportBuilder::detailTypeList(std::size_t m, std::size_t i, const CutCell& cell) {
    const std::vector<Detail> empty;
    const auto& details = m < s_.Details.size() ? s_.Details[m] : empty;
    // mut has kMutEntries places, so detail numbers beyond that many distinct ones are not listed.
    // at maps each NC to its place, so repeats only raise the count.
    std::vector<TMut> mut(kMutEntries);
    std::unordered_map<std::int32_t, std::size_t> at;
    std::size_t used = 0;
    for (const Detail& d : details) {
        if (d.Placed != 1 || d.SheetIndex != int(i)) continue;
        const auto it = at.find(d.NC);
        if (it != at.end()) {
            ++mut[it->second].count;
            continue;
        }
        if (used >= kMutEntries) continue;
        mut[used] = {d.NC, d.X, d.Y, 1, trimText(d.Note)};
        at[d.NC] = used++;
    }
    // The whole vector is sorted by number, including places no detail filled; places whose number
    // is 9999 are skipped when listing.
    SortMut(mut, 0, int(kMutEntries) - 1);

    // The list runs down the right-hand area; what does not fit goes on to
    // pages of its own, in columns as wide as that area, under a heading
    // naming the sheet, so that no line is lost.
    const Font lineFont{"Arial", 8};
    const double lineH = 13;
    // Lines start in the cell's list area and run down to its bottom.
    double x = cell.list.x, y = cell.list.y, w = cell.list.w;
    double top = cell.list.y, bottom = cell.list.y + cell.list.h;
    bool continued = false;
    auto room = [&] {
        if (y + lineH <= bottom) return;
        const PageGeometry& g = rb_.geometry();
        // On a continuation page a full column moves one column width to the right while another
        // still fits; only after that does a new page start.
        if (continued && x + 2 * w <= g.W) {
            x += w;
            y = top;
            return;
        }
        rb_.NewReportPage(KindCutReport);
        pageFull_ = true;
        continued = true;
        const PageGeometry& ng = rb_.geometry();
        // The heading goes 50 below the page top and lines start 25 under it. Continuation columns
        // are at least 120 wide.
        const double below = ng.T + 50;  // under the page's header and title
        Memo& h = rb_.addMemo(5, below, ng.W - 10, 20, continuationHeading(m, i));
        h.font = {"Arial", 10, true};
        h.wordWrap = false;
        x = 5;
        top = y = below + 25;
        bottom = ng.T + ng.H;
        w = std::max(cell.list.w, 120.0);
    };
    auto line = [&](const std::string& html) {
        room();
        Memo& t = rb_.addMemo(x, y, w, lineH, html);
        t.font = lineFont;
        t.html = true;
        t.wordWrap = false;
        y += lineH;
    };
    auto entry = [&](const std::string& head, const std::string& note) {
        // The number and size stay whole; the note takes what room is left.
        const double width = w - 2;
        std::string n;
        // The note gets the width left after the head and a blank, but only if that holds at least
        // one letter and an ellipsis. Both parts are escaped because the memo is HTML, and the
        // note is drawn in silver.
        const double rest = width - rb_.measurer().measure(head + " ", lineFont).w;
        if (!note.empty() && rest >= rb_.measurer().measure("x\u2026", lineFont).w)
            n = fitToWidth(note, lineFont, rest, rb_.measurer());
        line(escapeMemoHtml(fitToWidth(head, lineFont, width, rb_.measurer())) + " <font color=silver>" +
             escapeMemoHtml(n) + "</font>");
    };
    line("<u>" + escapeMemoHtml(rb_.text(kMsgParts)) + "</u>");
    for (const TMut& t : mut) {
        if (t.number == 9999) continue;
        entry("\u2116 " + std::to_string(t.number) + " [" + dlen(t.X) + "x" + dlen(t.Y) + "]", t.note);
    }
    // Unplaced details of this material, on whatever sheet, are grouped by NC in number order,
    // each with its count and the first detail's size and note.
    std::map<std::int32_t, std::pair<int, const Detail*>> unplaced;
    for (const Detail& d : details)
        if (d.Placed != 1) {
            auto& e = unplaced[d.NC];
            ++e.first;
            if (!e.second) e.second = &d;
        }
    if (!unplaced.empty()) {
        line(unplacedHeading(rb_.language()));
        for (const auto& [nc, e] : unplaced)
            entry("\u2116 " + std::to_string(nc) + " [" + dlen(e.second->X) + "x" + dlen(e.second->Y) + "] - " +
                      std::to_string(e.first),
                  trimText(e.second->Note));
    }
}

std::string CutReportBuilder::continuationHeading(std::size_t m, std::size_t i) const {
    const List& sheet = s_.Sheets[m][i];
    return labelled(rb_.text(kMsgSheetNo)) + std::to_string(sheet.NC) + " (" + std::to_string(i + 1) + ")  " +
           material(int(m)) + "  \u2014 " + rb_.text(kMsgContinued);
}

void CutReportBuilder::summaryPage() {
    const PageGeometry& g0 = rb_.geometry();
    // y runs down the page and is handed to EnsureSpace before each heading and after each table
    // row.
    double x = 5, y = g0.T;
    auto heading = [&](int msg) {
        rb_.EnsureSpace(x, y, KindCutReport);
        Memo& t = rb_.addMemo(5, y, 500, 20, rb_.text(msg));
        t.font.size = 10;
        t.font.bold = true;
        t.wordWrap = false;
        y += 25;
    };
    struct Column {
        int msg;
        double w;
        HAlign align;
    };
    auto cell = [&](double cx, double w, double h, const std::string& text, HAlign align, bool wrap) {
        Memo& c = rb_.addMemo(cx, y, w, h, text);
        c.frame = {SideAll, LineStyle::Solid, 1, kSilver};
        c.halign = align;
        c.valign = VAlign::Center;
        c.wordWrap = wrap;
        // Cell fonts are at most 10 points.
        c.font.size = std::min(c.font.size, 10.0);
        // A text wider than its cell gets a smaller font rather than losing its end.
        double textW = 0;
        if (wrap) {  // a wrapped text must still fit its longest word
            std::size_t start = 0;
            // Splitting at blanks and line breaks finds the widest word; after a trailing
            // separator the loop also measures an empty piece.
            while (start <= text.size()) {
                std::size_t end = text.find_first_of(" \n", start);
                if (end == std::string::npos) end = text.size();
                textW = std::max(textW, rb_.measurer().measure(text.substr(start, end - start), c.font).w);
                start = end + 1;
            }
        } else if (!text.empty()) {
            textW = rb_.measurer().measure(text, c.font).w;
        }
        // The size shrinks in proportion, rounds down to a half point and never goes below 6. A
        // 120-wide text in an 84-wide cell at 10 points gives 10 × 80 / 120 = 6.67, doubled 13.3,
        // floored 13, halved 6.5.
        if (textW > w - 4) c.font.size = std::max(6.0, std::floor(c.font.size * (w - 4) / textW * 2) / 2);
        if (!wrap) {
            // Type does not scale quite linearly: a half point more where the estimate fell short.
            while (c.font.size > 6 && rb_.measurer().measure(text, c.font).w > w - 4) c.font.size -= 0.5;
            // Unwrapped text that still does not fit at 6 points is cut by fitToWidth.
            c.text = fitToWidth(text, c.font, w - 4, rb_.measurer());
        }
    };
    auto table = [&](std::vector<Column> cols, const std::vector<std::vector<std::string>>& rows) {
        // The columns share the usable width in their proportions, so that
        // material names and notes are not cut on a wide page.
        double total = 0;
        for (const Column& c : cols) total += c.w;
        // Columns only grow, never shrink: widths adding up to 530 on a page 800 wide are each
        // multiplied by 790 / 530, about 1.49.
        const double stretch = std::max(1.0, (rb_.geometry().W - 10) / total);
        for (Column& c : cols) c.w *= stretch;
        double cx = 5;
        for (const Column& c : cols) {
            // Header cells are 40 high and wrap. Data cells are 20 high on one line, and a row
            // shorter than the columns leaves the rest blank.
            cell(cx, c.w, 40, rb_.text(c.msg), HAlign::Center, true);
            cx += c.w;
        }
        y += 40;
        for (const auto& row : rows) {
            cx = 5;
            for (std::size_t k = 0; k < cols.size(); ++k) {
                cell(cx, cols[k].w, 20, k < row.size() ? row[k] : std::string(), cols[k].align, false);
                cx += cols[k].w;
            }
            y += 20;
            rb_.EnsureSpace(x, y, KindCutReport);
        }
        y += 10;
    };

    heading(kMsgParts);
    const int rows = in_.detailRowCount;
    const std::vector<Dinfo> info = BuildDinfo(in_, rows);
    std::vector<std::vector<std::string>> detailRows;
    // Row n of the table is detail number n, and info[0] is skipped. A number with no details
    // still takes an empty row, so table rows line up with detail numbers.
    for (std::size_t n = 1; n < info.size(); ++n) {
        const Dinfo& d = info[n];
        if (d.count == 0) {
            detailRows.push_back({});
            continue;
        }
        detailRows.push_back({std::to_string(n), d.material, d.length + " x " + d.height, std::to_string(d.count),
                              std::to_string(d.placed), d.note});
    }
    table({{kMsgNoInTable, 75, HAlign::Center},
           {kMsgNameOfMaterial, 85, HAlign::Left},
           {kMsgSize, 100, HAlign::Center},
           {kMsgQuantity, 85, HAlign::Center},
           {kMsgPlaced, 85, HAlign::Center},
           {kMsgNotes, 100, HAlign::Left}},
          detailRows);

    if (!s_.Rests.empty()) {
        heading(kMsgOffcuts);
        std::vector<std::vector<std::string>> restRows;
        // Every offcut of the slot is listed, whatever sheet it lies on, named by its MatIndex
        // material.
        for (const RestM& r : s_.Rests)
            restRows.push_back({material(r.MatIndex), dlen(r.W) + " x " + dlen(r.H), r.Name});
        table({{kMsgNameOfMaterial, 195, HAlign::Center}, {kMsgSize, 130, HAlign::Center}, {kMsgNotes, 205, HAlign::Center}},
              restRows);
    }
    if (!in_.legend.empty()) {
        heading(kMsgBandType);
        // The legend starts at x 5 with a width of 400, under the last table.
        legendLines(5, y, 400, true);
    }
}

}  // namespace

bool TapeLegend::empty() const {
    // True when every slot name is empty.
    return std::all_of(names.begin(), names.end(), [](const std::string& n) { return n.empty(); });
}

int TapeLegend::TapeNumber(const std::string& name) const {
    // An empty name never matches, and a name not found gives 0, the same as the first slot.
    for (int k = 0; k < kSlots; ++k)
        if (!names[std::size_t(k)].empty() && names[std::size_t(k)] == name) return k;
    return 0;
}

TapeLegend BuildTapeLegend(const LayoutStore& store, int slot) {
    TapeLegend legend;
    // Slot numbers are the texts "1", "2" and so on, one per slot.
    for (int k = 0; k < TapeLegend::kSlots; ++k) legend.numbers[std::size_t(k)] = std::to_string(k + 1);
    const LayoutStore::Slot& s = store.slot(slot);
    for (std::size_t m = 0; m < s.Details.size(); ++m) {
        if (m >= s.Computed.size() || !s.Computed[m]) continue;
        for (const Detail& d : s.Details[m]) {
            if (d.Placed != 1) continue;
            // Names fill free slots in the order first met over computed materials' placed
            // details, edges left, top, right, bottom. Blank names and "-" are skipped, repeats
            // are kept once, and names met after every slot is taken are dropped.
            for (const std::string* side : {&d.NameEL, &d.NameET, &d.NameER, &d.NameEB}) {
                const std::string name = trimText(*side);
                if (name.empty() || name == "-") continue;
                if (std::find(legend.names.begin(), legend.names.end(), name) != legend.names.end()) continue;
                for (auto& n : legend.names)
                    if (n.empty()) {
                        n = name;
                        break;
                    }
            }
        }
    }
    return legend;
}

Color TapeColor(int index) {
    static constexpr Color palette[TapeLegend::kSlots] = {{0, 90, 200},  {0, 140, 60},  {230, 120, 0},
                                                          {170, 0, 170}, {0, 150, 160}, {120, 70, 20}};
    // An index outside the slots gets the first colour.
    return index >= 0 && index < TapeLegend::kSlots ? palette[index] : palette[0];
}

LineStyle TapeLineStyle(int index) {
    // Index k maps to LineStyle value k for 0 to 5; anything else draws solid.
    if (index < 0 || index > 5) return LineStyle::Solid;
    return static_cast<LineStyle>(index);
}

void ClearReportMarks(LayoutStore& store, int slot) {
    LayoutStore::Slot& s = store.slot(slot);
    // Clears ReportMark on every detail of each computed material in the slot.
    for (std::size_t m = 0; m < s.Details.size(); ++m)
        if (m < s.Computed.size() && s.Computed[m])
            for (Detail& d : s.Details[m]) d.ReportMark = 0;
}

double DiagramScale(double X, double Y, double roomW, double roomH, bool style3) {
    // Any non-positive input gives 0.
    if (X <= 0 || Y <= 0 || roomW <= 0 || roomH <= 0) return 0;
    // In style 3 a sheet taller than wide fills the room's height, whatever its width.
    if (style3 && Y > X) return roomH / Y;
    // The longer side fills the room unless the other side would then overflow. A 2800 by 2070
    // sheet in a 500 by 400 room gets 500 / 2800, about 0.179, and 2070 times that is about 370,
    // which fits under 400.
    if (X >= Y) {
        double k = roomW / X;
        if (Y * k > roomH) k = roomH / Y;
        return k;
    }
    double k = roomH / Y;
    if (X * k > roomW) k = roomW / X;
    return k;
}

CutCell CutReportCell(const PageGeometry& g, int style, int position) {
    CutCell c;
    const double W = g.W, H = g.H, T = g.T;
    const bool portrait = g.orientation == Orientation::Portrait;
    if (style == 3) {
        // Style 3 uses the whole page. The picture room starts 80 down, under the caption, and the
        // list takes the right sixth.
        c.frame = {0, T, W, H};
        c.room = {5, 80, W - W / 5.5, H - 80};
        c.hasList = true;
        c.list = {5 * W / 6, 80, W / 6, H - 80};
        return c;
    }
    if (style == 2) {
        // Style 2 halves the page, top and bottom in portrait, left and right in landscape, and
        // has no list.
        if (portrait) c.frame = {0, T + (position == 1 ? H / 2 : 0), W, H / 2};
        else c.frame = {position == 1 ? W / 2 : 0, T, W / 2, H};
    } else if (portrait) {
        // In style 1 portrait the frame covers the top two thirds with a split list below. In
        // landscape the frame covers the left two thirds and the list takes the right third.
        c.frame = {0, T, W, 2 * H / 3};
        c.hasList = true;
        c.listSplit = true;
        c.list = {0, T + 2 * H / 3 + 5, W, H / 3};
    } else {
        c.frame = {0, T, 2 * W / 3, H};
        c.hasList = true;
        c.list = {2 * W / 3 + 5, T, W / 3 - 5, H};
    }
    // The room is the frame shrunk by 5 on each side.
    c.room = {c.frame.x + 5, c.frame.y + 5, c.frame.w - 10, c.frame.h - 10};
    // The list area of portrait style 1 is the page's last third, under the frame.
    if (style != 2 && portrait) c.list.h = std::max(0.0, T + H - c.list.y);
    return c;
}

// Sorts in place by number over lo..hi inclusive, with the middle element as pivot; entries with
// equal numbers may change order.
void SortMut(std::vector<TMut>& t, int lo, int hi) {
    if (lo >= hi) return;
    int i = lo, j = hi;
    const std::int32_t pivot = t[std::size_t((lo + hi) / 2)].number;
    while (i <= j) {
        while (t[std::size_t(i)].number < pivot) ++i;
        while (t[std::size_t(j)].number > pivot) --j;
        if (i <= j) {
            std::swap(t[std::size_t(i)], t[std::size_t(j)]);
            ++i;
            --j;
        }
    }
    if (lo < j) SortMut(t, lo, j);
    if (i < hi) SortMut(t, i, hi);
}

std::vector<Dinfo> BuildDinfo(const CutReportInput& in, int rows) {
    const LayoutStore::Slot& s = in.store->slot(in.slot);
    const Options& o = *in.options;
    // A negative row count means the largest NC over the details of every material.
    if (rows < 0) {
        rows = 0;
        for (const auto& details : s.Details)
            for (const Detail& d : details) rows = std::max(rows, int(d.NC));
    }
    // At most 65535 rows. info[0] stays empty, as numbers start at 1, and details numbered outside
    // 1..rows are skipped.
    rows = std::min(rows, 65535);
    std::vector<Dinfo> info(std::size_t(rows) + 1);
    for (std::size_t m = 0; m < s.Details.size(); ++m) {
        for (const Detail& d : s.Details[m]) {
            if (d.NC < 1 || int(d.NC) > rows) continue;
            Dinfo& e = info[d.NC];
            // The first detail met for a number sets its material, note and size. Every detail
            // with that number adds to count, and the placed ones add to placed.
            if (e.count == 0) {
                const int mi = d.MatIndex;
                e.material = mi >= 0 && std::size_t(mi) < in.materialNames.size() ? in.materialNames[std::size_t(mi)] : "";
                e.note = trimText(d.Note);
                e.length = formatScaled(d.X, o.DetailLenScale ? o.DetailLenScale : 1, o.DetailLenDigits);
                e.height = formatScaled(d.Y, o.DetailLenScale ? o.DetailLenScale : 1, o.DetailLenDigits);
            }
            ++e.count;
            if (d.Placed == 1) ++e.placed;
        }
    }
    return info;
}

DetailLabelFit FitDetailLabels(double boxW, double boxH, const std::string& number, const std::string& a,
                               const std::string& b, const std::string& fontName, const TextMeasurer& m) {
    Font f{fontName, 12};
    for (int size = 12; size >= 7; --size) {
        f.size = size;
        const TextSize ta = m.measure(a, f), tb = m.measure(b, f);
        // Full needs a across the top and the turned b down the side: the box must be at least a's
        // width plus b's height plus 2 wide, and a's height plus b's width plus 2 high. Sizes 12
        // to 7 are tried first, then the inline text from 18 to 7, then the number alone from 14
        // to 4. When none fits, the number alone is used at 4.
        if (boxW >= ta.w + tb.h + 2 && boxH >= ta.h + tb.w + 2) return {DetailLabelFit::Full, double(size)};
    }
    const std::string inline_ = number + "(" + a + "x" + b + ")";
    for (int size = 18; size >= 7; --size) {
        f.size = size;
        const TextSize t = m.measure(inline_, f);
        if (t.w <= boxW - 2 && t.h <= boxH - 2) return {DetailLabelFit::Inline, double(size)};
    }
    for (int size = 14; size >= 4; --size) {
        f.size = size;
        const TextSize t = m.measure(number, f);
        if (t.w <= boxW - 2 && t.h <= boxH - 2) return {DetailLabelFit::NumberOnly, double(size)};
    }
    return {DetailLabelFit::NumberOnly, 4};
}

void DrawShapedDetailOutline(std::vector<Shape>& out, const ShapeStore& shapes, const Detail& detail, const Rect& box) {
    const double w = detail.Rotated ? detail.Y : detail.X, h = detail.Rotated ? detail.X : detail.Y;
    const OutlineMapping mapping = BoxOutlineMapping(box.w, box.h, w, h);
    // Strokes come as offsets from the box's top-left corner, since box.x and box.y are added to
    // them.
    for (const OutlineStroke& s : OutlineStrokes(shapes, detail.Fold, detail.Rotated != 0, mapping)) {
        if (!s.arc) {
            out.emplace_back(ShapeLine{box.x + s.x1, box.y + s.y1, box.x + s.x2, box.y + s.y2, kGrey, 0.8});
            continue;
        }
        // The page model draws outlines as paths: an arc becomes short chords,
        // fine enough that print shows no corners.
        const int steps = std::clamp(int(std::ceil(s.spanDeg / 5.0)), 2, 72);
        const double cx = box.x + s.left + s.width / 2, cy = box.y + s.top + s.height / 2;
        ShapePath path;
        path.color = kGrey;
        path.width = 0.8;
        for (int i = 0; i <= steps; ++i) {
            const double a = (s.startDeg + s.spanDeg * i / steps) * std::numbers::pi / 180.0;
            // The sine is subtracted because page y grows downward, so growing angles turn
            // counter-clockwise on the page.
            path.points.push_back(Point{cx + s.width / 2 * std::cos(a), cy - s.height / 2 * std::sin(a)});
        }
        out.emplace_back(std::move(path));
    }
}

Report BuildCutReport(const CutReportInput& in, const MessageTable& table, const TextMeasurer& measurer,
                      PrintSettings settings) {
    // PrintStyle 2 and 3 are kept as they are; any other value prints style 1.
    const int style = in.options->PrintStyle == 2 || in.options->PrintStyle == 3 ? in.options->PrintStyle : 1;
    CutReportBuilder builder(in, table, measurer, std::move(settings), style);
    return builder.build();
}

}  // namespace kalvex::report
