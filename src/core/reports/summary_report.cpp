/*
 * Builds the landscape summary report of one layout slot: a units line, per-material area totals,
 * then the sheet, detail, edge-tape and offcut tables. SummaryBuilder keeps a cursor (x_, y_) and
 * draws every table as ReportBuilder memos. keepTogether breaks the page when a heading and header
 * would not fit; header and rows lay framed cells left to right and advance y_; rows calls
 * rb_.EnsureSpace after each row. cell shrinks the font until fits says the text fits, then clips
 * or rewraps whatever still overflows. ComputeMaterialTotals, GatherSheetRows, GatherDetailRows
 * and TapeTotals fold the slot's sheets and details into the printed figures.
 */
#include "core/reports/summary_report.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/common/text.h"
#include "core/job/cell_rules.h"
#include "core/diagrams/text_helpers.h"

namespace kalvex::report {

namespace {

enum : int {
    kMsgMaterial = 1,
    kMsgNameOfMaterial = 31,
    kMsgTapeName = 33,
    kMsgQuantity = 52,
    kMsgNotes = 53,
    kMsgRotation = 54,
    kMsgBandType = 55,
    kMsgSize = 60,
    kMsgPart = 69,
    kMsgSheetsArea = 90,
    kMsgDetailsArea = 91,
    kMsgNoInTable = 100,
    kMsgPlaced = 101,
    kMsgSheet = 106,
    kMsgUnits = 121,
    kMsgKerf = 123,
    kMsgGapValue = 134,
    kMsgUseGap = 136,
    kMsgParts = 147,
    kMsgSummary = 154,
    kMsgPlacedDetailsArea = 155,
    kMsgRestsArea = 156,
    kMsgWasteArea = 157,
    kMsgLeftTrim = 163,
    kMsgTopTrim = 164,
    kMsgRightTrim = 165,
    kMsgBottomTrim = 166,
    kMsgTrims = 167,
    kMsgLength = 178,
    kMsgOffcuts = 180,
    kMsgCutLength = 184,
    kMsgPlacedSheetsArea = 188,
    kMsgRestPerParts = 250,
    kMsgPartsPerSheets = 251,
};

// A sheet carries a layout only when Used is exactly 1 and it holds at least one detail. Only such
// sheets add to the placed, rest, waste and cut figures and to the placed counts.
bool carriesLayout(const List& s) { return s.Used == 1 && s.DetailCount != 0; }

// Second line of the placed column's heading, chosen by report language. The cell below it reads
// placed/placed2.
std::string placedHeading(int language) {
    switch (language) {
        case LangRussian: return "Листы/Остат.";
        case LangPolish: return "P\u0142yty/Resztki";  // sheets/rests, as the Polish tables say
        default: return "List/Rest";
    }
}

// The message table keeps its two-line headings with a carriage return.
std::string lines(std::string s) {
    std::replace(s.begin(), s.end(), '\r', '\n');
    return s;
}

// Gives the share of part in whole as a percent, and 0 when whole is 0. For example, part 30 of
// whole 120 formats 25 with one digit.
std::string pctText(double part, double whole, int digits = 1) {
    return formatFixed(whole != 0 ? part * 100.0 / whole : 0.0, digits);
}

struct Column {
    std::string title;
    double w;
    HAlign align = HAlign::Center;
    bool wrap = true;
    // A figure and its share: two cells side by side under the one heading,
    // the row's text giving both as "figure\tpercent", so that a spreadsheet
    // gets two numbers rather than one text.
    bool withPercent = false;
};

class SummaryBuilder {
public:
    // in.options and in.store are dereferenced here, so both must be set. s_ refers to the chosen
    // slot, and rb_ is built with style 1 and switched to landscape before any page is opened.
    SummaryBuilder(const SummaryReportInput& in, const MessageTable& table, const TextMeasurer& measurer,
                   PrintSettings settings)
        : in_(in), o_(*in.options), s_(in.store->slot(in.slot)), rb_(o_, table, measurer, std::move(settings), 1) {
        rb_.setOrientation(Orientation::Landscape);
    }

    Report build();

private:
    // A scale option of 0 is read as 1, so formatScaled never receives a zero scale.
    double scale(std::int32_t s) const { return s ? double(s) : 1.0; }
    std::string dlen(double v) const { return formatScaled(v, scale(o_.DetailLenScale), o_.DetailLenDigits); }
    std::string darea(double v) const { return formatScaled(v, scale(o_.DetailAreaScale), o_.DetailAreaDigits); }
    std::string slen(double v) const { return formatScaled(v, scale(o_.SheetLenScale), o_.SheetLenDigits); }
    std::string sarea(double v) const { return formatScaled(v, scale(o_.SheetAreaScale), o_.SheetAreaDigits); }
    // Like sarea, but always with two digits; used for the rest and waste areas.
    std::string sarea2(double v) const { return formatScaled(v, scale(o_.SheetAreaScale), 2); }
    // Indices out of range, including the -1 of a RowEntry never filled, print as an empty name.
    std::string material(int m) const {
        return m >= 0 && std::size_t(m) < in_.materialNames.size() ? in_.materialNames[std::size_t(m)] : std::string();
    }
    std::string t(int row) const { return rb_.text(row); }
    // The rotation rule in the words of the detail table, not its code.
    std::string rotationText(int rule) const {
        // Rules without a message row, where RotationNameRow gives 0, print as their number.
        const int row = RotationNameRow(rule);
        return row ? t(row) : std::to_string(rule);
    }
    // Trims are a few millimetres: shown like the kerf beside them, not in sheet length units.
    std::string trim(double v) const { return formatFixed(v, o_.Decimals); }

    Memo& cell(double x, double w, double h, const std::string& text, HAlign align, bool wrap);
    bool fits(const std::string& text, const Font& font, double w, double h, bool wrap) const;
    // A heading and a table header stay together with at least one row.
    void keepTogether(double needed);
    void heading(const std::string& text);
    // Columns narrower than the page keep their widths; a page too narrow
    // for them shrinks them all alike.
    void fitColumns(std::vector<Column>& cols) const;
    void header(const std::vector<Column>& cols, double h);
    using CellHook = std::function<void(std::size_t column, double x, double y, double w)>;
    void rows(const std::vector<Column>& cols, const std::vector<std::vector<std::string>>& rows, double h,
              const CellHook& hook = {});

    void materialTable(const std::vector<MaterialTotals>& totals);
    void sheetTable();
    void detailTable();
    void tapeTable();
    void restTable();

    const SummaryReportInput& in_;
    const Options& o_;
    const LayoutStore::Slot& s_;
    ReportBuilder rb_;
    // x_ starts at 5, matching the 10 units that fitColumns keeps spare (5 on each side).
    double x_ = 5, y_ = 0;
};

// Simulates greedy word wrap. Each '\n' starts a paragraph, and space-separated words are packed
// onto lines no wider than w. The text fits when no single word (or, without wrap, no paragraph)
// exceeds w and the line count times the height of "Ag" is at most h. With a 10-high line and h
// 25, three lines need 30 and fail.
bool SummaryBuilder::fits(const std::string& text, const Font& font, double w, double h, bool wrap) const {
    const TextMeasurer& m = rb_.measurer();
    const double space = m.measure(" ", font).w;
    int lines = 0;
    std::size_t start = 0;
    // Using <= makes an empty text, or the part after a trailing '\n', count as one empty line.
    // start passes size only after the last paragraph.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string para = text.substr(start, end - start);
        ++lines;
        if (!wrap) {
            if (m.measure(para, font).w > w) return false;
        } else {
            double lineW = 0;
            std::size_t p = 0;
            // Using <= lets a paragraph without spaces be measured as a single word.
            while (p <= para.size()) {
                std::size_t q = para.find(' ', p);
                if (q == std::string::npos) q = para.size();
                const double wordW = m.measure(para.substr(p, q - p), font).w;
                if (wordW > w) return false;
                // A word starts a new line only when the current line already holds something. The
                // first word of a line is always accepted, since it was checked against w just
                // above.
                if (lineW > 0 && lineW + space + wordW > w) {
                    ++lines;
                    lineW = wordW;
                } else {
                    lineW += (lineW > 0 ? space : 0) + wordW;
                }
                p = q + 1;
            }
        }
        start = end + 1;
    }
    // "Ag" gives a line height that covers both ascenders and descenders.
    return lines * m.measure("Ag", font).h <= h;
}

// Adds a silver-framed memo at the current y_ and fits its text. The font starts at no more than
// 10 and drops by 0.5, down to 6, until fits passes, with 4 units of horizontal and 2 of vertical
// padding.
Memo& SummaryBuilder::cell(double x, double w, double h, const std::string& text, HAlign align, bool wrap) {
    Memo& c = rb_.addMemo(x, y_, w, h, text);
    c.frame = {SideAll, LineStyle::Solid, 1, kSilver};
    c.halign = align;
    c.valign = VAlign::Center;
    c.wordWrap = wrap;
    c.font.size = std::min(c.font.size, 10.0);
    // A text larger than its cell gets a smaller font rather than losing its end.
    while (c.font.size > 6 && !fits(text, c.font, w - 4, h - 2, wrap)) c.font.size -= 0.5;
    // If the text still overflows at the final size, a one-line cell is cut to width. A wrapping
    // cell without explicit breaks is rewrapped into as many lines as the height holds; texts
    // containing '\n' are left as they are.
    if (!wrap) {
        c.text = fitToWidth(text, c.font, w - 4, rb_.measurer());
    } else if (!fits(text, c.font, w - 4, h - 2, true) && text.find('\n') == std::string::npos) {
        // For h 40 and an 8-high line, int(38 / 8) gives 4 lines, and never fewer than 1.
        const int lines = std::max(1, int((h - 2) / rb_.measurer().measure("Ag", c.font).h));
        c.text = wrapToWidth(text, c.font, w - 4, lines, rb_.measurer());
    }
    return c;
}

// Starts a new page when y_ plus needed plus a 40-unit margin would reach the page height H.
// Drawing then resumes at x 5 and the top margin T.
void SummaryBuilder::keepTogether(double needed) {
    if (y_ + needed + 40 >= rb_.geometry().H) {
        rb_.NewReportPage(KindSheetsReport);
        x_ = 5;
        y_ = rb_.geometry().T;
    }
}

void SummaryBuilder::heading(const std::string& text) {
    // Headings are fixed at 500 wide and 25 high; y_ advances by the same 25.
    Memo& m = rb_.addMemo(x_, y_, 500, 25, text);
    m.font.size = 12;
    m.font.bold = true;
    m.wordWrap = false;
    y_ += 25;
}

// Columns totalling 1100 on a page with W 810 get room 800, so each width is multiplied by
// 800/1100.
void SummaryBuilder::fitColumns(std::vector<Column>& cols) const {
    double total = 0;
    for (const Column& c : cols) total += c.w;
    const double room = rb_.geometry().W - 10;
    if (total > room && total > 0)
        for (Column& c : cols) c.w *= room / total;
}

// Titles always wrap, and every header cell shares one height h.
void SummaryBuilder::header(const std::vector<Column>& cols, double h) {
    double cx = x_;
    for (const Column& c : cols) {
        cell(cx, c.w, h, c.title, HAlign::Center, true);
        cx += c.w;
    }
    y_ += h;
}

// The hook gets a running index k + r * columns, so a caller finds the row as index / columns and
// the column as index % columns. It also gets the row's y before y_ advances.
void SummaryBuilder::rows(const std::vector<Column>& cols, const std::vector<std::vector<std::string>>& data, double h,
                          const CellHook& hook) {
    for (std::size_t r = 0; r < data.size(); ++r) {
        double cx = x_;
        for (std::size_t k = 0; k < cols.size(); ++k) {
            // One-line rows shrink their text rather than wrap it.
            const std::string text = k < data[r].size() ? data[r][k] : std::string();
            const std::size_t tab = text.find('\t');
            if (cols[k].withPercent && tab != std::string::npos) {
                // Splits the column 58/42: a 120-wide column gives the figure 69.6 and the percent
                // 50.4. A text without a tab, such as " ", is drawn as one cell instead.
                const double w1 = cols[k].w * 0.58;
                cell(cx, w1, h, text.substr(0, tab), HAlign::Right, false);
                cell(cx + w1, cols[k].w - w1, h, text.substr(tab + 1), HAlign::Right, false);
            } else {
                // Cells wrap only when their column allows it and the row is at least 40 high, so
                // 20-high rows stay on one line.
                cell(cx, cols[k].w, h, text, cols[k].align, cols[k].wrap && h >= 40);
            }
            // The hook runs after the column's cells are added, so anything it draws comes after
            // them.
            if (hook) hook(k + r * cols.size(), cx, y_, cols[k].w);
            cx += cols[k].w;
        }
        y_ += h;
        rb_.EnsureSpace(x_, y_, KindSheetsReport);
    }
}

// Opens the first page and draws a light-grey frame over the area below the top margin. It then
// centres the title and writes the units line, then the five tables in order, each starting where
// y_ was left by the one before.
Report SummaryBuilder::build() {
    rb_.NewReportPage(KindSheetsReport);
    const PageGeometry& g = rb_.geometry();
    Memo& frame = rb_.addMemo(0, g.T, g.W, g.H - g.T, "");
    frame.frame = {SideAll, LineStyle::Solid, 1, kLightGrey};

    y_ = g.T;
    Memo& title = rb_.addMemo(0, y_, g.W, 25, t(kMsgSummary));
    title.font.size = 12;
    title.font.bold = true;
    title.halign = HAlign::Center;
    title.wordWrap = false;
    y_ += 30;

    std::string units = t(kMsgPart) + ". " + t(kMsgUnits) + ": " + o_.DetailLenUnit + " (" + o_.DetailAreaUnit + ")." +
                        "     " + t(kMsgSheet) + ". " + t(kMsgUnits) + ": " + o_.SheetLenUnit + " (" + o_.SheetAreaUnit +
                        ").";
    // The gap value is shown only when a gap is set.
    if (o_.Gap != 0)
        units += "     " + t(kMsgGapValue) + ": " + formatFixed(o_.Gap, o_.Decimals) + " " + o_.UnitName;
    Memo& u = rb_.addMemo(x_, y_, g.W - 10, 20, units);
    u.wordWrap = false;
    y_ += 30;

    materialTable(ComputeMaterialTotals(s_));
    sheetTable();
    detailTable();
    tapeTable();
    restTable();
    return rb_.take();
}

// Materials with no sheet area, no detail area or no placed sheet area are skipped. Rest and waste
// are shown as shares of the placed sheet area. The last percent columns give waste per placed
// detail area and placed detail area per placed sheet area.
void SummaryBuilder::materialTable(const std::vector<MaterialTotals>& totals) {
    std::vector<Column> cols = {{t(kMsgNameOfMaterial), 100, HAlign::Left},
                                {t(kMsgSheetsArea), 100},
                                {t(kMsgPlacedSheetsArea), 120, HAlign::Center, true, true},
                                {t(kMsgDetailsArea), 100},
                                {t(kMsgPlacedDetailsArea), 120, HAlign::Center, true, true},
                                {t(kMsgRestsArea), 80, HAlign::Center, true, true},
                                {t(kMsgWasteArea), 80, HAlign::Center, true, true},
                                {lines(t(kMsgRestPerParts)), 110},
                                {lines(t(kMsgPartsPerSheets)), 110},
                                {t(kMsgCutLength), 80}};
    fitColumns(cols);
    keepTogether(40);
    header(cols, 40);
    std::vector<std::vector<std::string>> data;
    for (std::size_t m = 0; m < totals.size(); ++m) {
        const MaterialTotals& a = totals[m];
        if (a.sheetArea == 0 || a.detailArea == 0 || a.placedSheetArea == 0) continue;
        data.push_back({
            material(int(m)),
            sarea(a.sheetArea),
            sarea(a.placedSheetArea) + "\t" + pctText(a.placedSheetArea, a.sheetArea) + "%",
            darea(a.detailArea),
            darea(a.placedDetailArea) + "\t" + pctText(a.placedDetailArea, a.detailArea) + "%",
            a.restArea != 0 ? sarea2(a.restArea) + "\t" + pctText(a.restArea, a.placedSheetArea) + "%" : " ",
            a.placedDetailArea != 0 ? sarea2(a.wasteArea) + "\t" + pctText(a.wasteArea, a.placedSheetArea) + "%" : " ",
            pctText(a.wasteArea, a.placedDetailArea) + "%",
            pctText(a.placedDetailArea, a.placedSheetArea) + "%",
            a.cutLength != 0 ? slen(a.cutLength) : " ",
        });
    }
    rows(cols, data, 40);
}

// Places the four trim titles under one shared 15-high title at 25 high each. y_ is shifted down
// and then restored, so every other title starts on the same y with 40 height; the y_ += 40 below
// clears both layouts.
void SummaryBuilder::sheetTable() {
    y_ += 20;
    keepTogether(65);
    heading(t(kMsgMaterial));
    std::vector<Column> cols = {{t(kMsgNameOfMaterial), 200},
                                {t(kMsgNoInTable), 70},
                                {t(kMsgSize), 100},
                                {t(kMsgLeftTrim), 50},
                                {t(kMsgTopTrim), 50},
                                {t(kMsgRightTrim), 50},
                                {t(kMsgBottomTrim), 50},
                                {t(kMsgQuantity), 70},
                                {t(kMsgPlaced) + "\n" + placedHeading(rb_.language()), 70},
                                {t(kMsgKerf) + " (" + o_.UnitName + ")", 100},
                                {t(kMsgNotes), 190, HAlign::Left}};
    fitColumns(cols);
    // The trims share one 15-high title over their four 25-high cells.
    double cx = x_;
    for (std::size_t k = 0; k < cols.size(); ++k) {
        if (k >= 3 && k <= 6) {
            if (k == 3) cell(cx, cols[3].w + cols[4].w + cols[5].w + cols[6].w, 15, t(kMsgTrims), HAlign::Center, false);
            y_ += 15;
            cell(cx, cols[k].w, 25, cols[k].title, HAlign::Center, true);
            y_ -= 15;
        } else {
            cell(cx, cols[k].w, 40, cols[k].title, HAlign::Center, true);
        }
        cx += cols[k].w;
    }
    y_ += 40;
    std::vector<std::vector<std::string>> data;
    // The map gives the rows in ascending table row number.
    for (const auto& [nc, e] : GatherSheetRows(*in_.store, in_.slot))
        data.push_back({material(e.matIndex), std::to_string(nc), slen(e.X) + " x " + slen(e.Y), trim(e.TL), trim(e.TT),
                        trim(e.TR), trim(e.TB), std::to_string(e.count),
                        std::to_string(e.placed) + "/" + std::to_string(e.placed2), formatFixed(e.kerf, o_.Decimals),
                        e.note});
    rows(cols, data, 20);
}

// The band-type column (index 6) gets an empty text, and the hook draws into it instead.
void SummaryBuilder::detailTable() {
    y_ += 20;
    keepTogether(55);
    heading(t(kMsgParts));
    const bool gap = o_.Gap != 0;
    std::vector<Column> cols = {{t(kMsgNameOfMaterial), 200}, {t(kMsgNoInTable), 80}, {t(kMsgSize), 100},
                                {t(kMsgQuantity), 75},        {t(kMsgPlaced), 75},   {t(kMsgRotation), 120},
                                {t(kMsgBandType), 60}};
    if (gap) cols.push_back({t(kMsgUseGap), 80});
    // Notes widen from 210 to 290 when there is no gap column, so the columns total 1000 either
    // way.
    cols.push_back({t(kMsgNotes), gap ? 210.0 : 290.0, HAlign::Left, false});
    fitColumns(cols);
    header(cols, 30);
    const auto entries = GatherDetailRows(*in_.store, in_.slot);
    std::vector<std::vector<std::string>> data;
    std::vector<std::uint8_t> sides;
    for (const auto& [nc, e] : entries) {
        std::vector<std::string> row = {material(e.matIndex),       std::to_string(nc), dlen(e.X) + " x " + dlen(e.Y),
                                        std::to_string(e.count),    std::to_string(e.placed),
                                        rotationText(e.rotation), ""};
        if (gap) row.push_back(e.gap ? "+" : " ");
        row.push_back(e.note);
        data.push_back(std::move(row));
        std::uint8_t f = 0;
        // Taped sides are drawn only when edge tape is enabled in the options. A detail with no
        // taped side gets no square.
        if (o_.EdgeTape) f = (e.EL ? SideLeft : 0) | (e.ET ? SideTop : 0) | (e.ER ? SideRight : 0) | (e.EB ? SideBottom : 0);
        sides.push_back(f);
    }
    const std::size_t n = cols.size();
    // sides was filled in the same order as data, so k / n picks the row's side flags.
    rows(cols, data, 20, [&](std::size_t k, double x, double y, double) {
        if (k % n != 6) return;
        const std::uint8_t f = sides[k / n];
        if (!f) return;
        // A square for the detail, its taped sides drawn.
        Memo& sq = rb_.addMemo(x + 25, y + 4, 12, 12, "");
        sq.fill = kSilver;
        sq.frame = {f, LineStyle::Solid, 1.5, kBlack};
    });
}

// Skipped entirely unless edge tape is on and some placed detail has taped length.
void SummaryBuilder::tapeTable() {
    if (!o_.EdgeTape) return;
    const std::vector<TapeTotal> tapes = TapeTotals(s_);
    double total = 0;
    for (const TapeTotal& tt : tapes) total += tt.length;
    if (total == 0) return;
    y_ += 20;
    keepTogether(55);
    heading(t(kMsgBandType));
    std::vector<Column> cols = {{t(kMsgTapeName), 120, HAlign::Left}, {t(kMsgLength) + " (" + o_.SheetLenUnit + ")", 100}};
    header(cols, 30);
    std::vector<std::vector<std::string>> data;
    for (const TapeTotal& tt : tapes) data.push_back({tt.name, slen(tt.length)});
    rows(cols, data, 20);
}

// Sorts a copy by Num, so the slot stays untouched. stable_sort keeps equal numbers in their
// stored order.
void SummaryBuilder::restTable() {
    if (s_.Rests.empty()) return;
    std::vector<RestM> rests = s_.Rests;
    std::stable_sort(rests.begin(), rests.end(), [](const RestM& a, const RestM& b) { return a.Num < b.Num; });
    y_ += 20;
    keepTogether(55);
    heading(t(kMsgOffcuts));
    std::vector<Column> cols = {{t(kMsgNameOfMaterial), 200}, {t(kMsgSize), 260}, {t(kMsgQuantity), 250}, {t(kMsgNotes), 290}};
    fitColumns(cols);
    header(cols, 30);
    std::vector<std::vector<std::string>> data;
    for (const RestM& r : rests)
        data.push_back({material(r.MatIndex), dlen(r.W) + " x " + dlen(r.H), std::to_string(r.Pieces), r.Name});
    rows(cols, data, 20);
}

}  // namespace

// The vector is as long as the longer of the sheet and detail lists, so either index m is in
// range. Each sheet adds its Area to sheetArea once; only layout-carrying sheets add Copies times
// their area, rest, waste and cut length. A sheet of area 2 with Copies 3 adds 2 to sheetArea and
// 6 to placedSheetArea.
std::vector<MaterialTotals> ComputeMaterialTotals(const LayoutStore::Slot& s) {
    std::vector<MaterialTotals> totals(std::max(s.Sheets.size(), s.Details.size()));
    for (std::size_t m = 0; m < s.Sheets.size(); ++m) {
        MaterialTotals& a = totals[m];
        for (const List& sheet : s.Sheets[m]) {
            a.sheetArea += sheet.Area;
            if (!carriesLayout(sheet)) continue;
            a.restArea += double(sheet.Copies) * sheet.RestArea;
            a.wasteArea += double(sheet.Copies) * sheet.WasteArea;
            a.cutLength += double(sheet.Copies) * sheet.CutLength;
            a.placedSheetArea += double(sheet.Copies) * sheet.Area;
        }
    }
    for (std::size_t m = 0; m < s.Details.size(); ++m)
        for (const Detail& d : s.Details[m]) {
            totals[m].detailArea += d.Area;
            // Only details with Placed equal to 1 count as placed.
            if (d.Placed == 1) totals[m].placedDetailArea += d.Area;
        }
    return totals;
}

// Groups sheets by table row number NC and skips numbers below 1. The first sheet seen for a
// number fills the shared fields, while count is still 0; later sheets only add to the counts.
// Layout-carrying sheets with Pr 'R' add their Copies to placed2, the rest to placed.
std::map<int, RowEntry> GatherSheetRows(const LayoutStore& store, int slot) {
    const LayoutStore::Slot& s = store.slot(slot);
    std::map<int, RowEntry> rows;
    for (std::size_t m = 0; m < s.Sheets.size(); ++m)
        for (const List& sheet : s.Sheets[m]) {
            if (sheet.NC < 1) continue;
            RowEntry& e = rows[sheet.NC];
            if (e.count == 0) {
                e.matIndex = int(m);
                e.X = sheet.X;
                e.Y = sheet.Y;
                e.TL = sheet.TL;
                e.TT = sheet.TT;
                e.TR = sheet.TR;
                e.TB = sheet.TB;
                // Materials beyond the kerf list get kerf 0.
                e.kerf = m < store.MaterialKerf.size() ? store.MaterialKerf[m] : 0.0f;
                e.note = trimText(sheet.Note);
            }
            ++e.count;
            if (carriesLayout(sheet)) (sheet.Pr == 'R' ? e.placed2 : e.placed) += sheet.Copies;
        }
    return rows;
}

// Same grouping as for sheets, by detail NC. The first detail of a number supplies size, taped
// sides, gap flag, rotation and note; each placed detail adds 1 to placed.
std::map<int, RowEntry> GatherDetailRows(const LayoutStore& store, int slot) {
    const LayoutStore::Slot& s = store.slot(slot);
    std::map<int, RowEntry> rows;
    for (std::size_t m = 0; m < s.Details.size(); ++m)
        for (const Detail& d : s.Details[m]) {
            if (d.NC < 1) continue;
            RowEntry& e = rows[d.NC];
            if (e.count == 0) {
                e.matIndex = int(m);
                e.X = d.X;
                e.Y = d.Y;
                e.EL = d.EL;
                e.ET = d.ET;
                e.ER = d.ER;
                e.EB = d.EB;
                e.gap = d.SetZ != 0;
                e.rotation = d.Rotation;
                e.note = trimText(d.Note);
            }
            ++e.count;
            if (d.Placed == 1) ++e.placed;
        }
    return rows;
}

// A linear search keeps tapes in first-use order. Names are trimmed before comparison, so " A "
// and "A" sum together; empty and "-" names are skipped.
std::vector<TapeTotal> TapeTotals(const LayoutStore::Slot& s) {
    std::vector<TapeTotal> tapes;
    auto add = [&](const std::string& raw, double length) {
        const std::string name = trimText(raw);
        if (name.empty() || name == "-") return;
        for (TapeTotal& tt : tapes)
            if (tt.name == name) {
                tt.length += length;
                return;
            }
        tapes.push_back({name, length});
    };
    for (const auto& details : s.Details)
        for (const Detail& d : details) {
            if (d.Placed != 1) continue;
            // Left and right edges run along Y, top and bottom along X.
            add(d.NameEL, d.Y);
            add(d.NameET, d.X);
            add(d.NameER, d.Y);
            add(d.NameEB, d.X);
        }
    return tapes;
}

Report BuildSheetsReport(const SummaryReportInput& in, const MessageTable& table, const TextMeasurer& measurer,
                         PrintSettings settings) {
    SummaryBuilder builder(in, table, measurer, std::move(settings));
    return builder.build();
}

}  // namespace kalvex::report
