/*
 * Page set-up and object creation for reports built in code. ComputePageGeometry turns the
 * options' page size and margins, held in hundredths of a millimetre, into report units, falling
 * back where they are unusable. ReportBuilder keeps the report being built, one name counter for
 * pages and objects, the latest page's geometry and the page count. NewReportPage must come before
 * any add call, since those append to the last page. Each new page recomputes the geometry from
 * the current orientation setting.
 */
#include "core/reports/report_page.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kalvex::report {

namespace {

enum : int { kMsgSummaryReport = 154, kMsgLayout = 143, kMsgPrintLabels = 247, kMsgPageNo = 144, kMsgVersion = 158 };

constexpr double kA4Width = 210.0, kA4Height = 297.0;

// Rejects sizes outside 50–5000 mm, and NaN or infinities.
bool usableSize(double mm) { return std::isfinite(mm) && mm >= 50.0 && mm <= 5000.0; }

}  // namespace

Orientation ReportOrientation(int kind, int style, Orientation chosen) {
    if (kind == KindSheetsReport) return Orientation::Landscape;
    if (kind == KindLabels) return Orientation::Portrait;
    // Any other kind, such as the cut report, is landscape in style 3 and otherwise follows the
    // printer.
    return style == 3 ? Orientation::Landscape : chosen;
}

int ReportTitleMessage(int kind) {
    switch (kind) {
        case KindSheetsReport: return kMsgSummaryReport;
        case KindLabels: return kMsgPrintLabels;
        default: return kMsgLayout;
    }
}

// Style 3 ignores the options and uses A4 with 5 mm margins. In style 1, A4 with 10 mm margins
// gives a page of 793.7 × 1122.5 units, with W = 793.7 − 2·37.8 = 718.1 and H = 1122.5 − 75.6 − 20
// = 1026.9. Its top margin of 37.8 ≥ 20 puts the header at −20 and T at 20.
PageGeometry ComputePageGeometry(const Options& o, int style, Orientation orientation) {
    PageGeometry g;
    g.orientation = orientation;
    double wMm = kA4Width, hMm = kA4Height;
    double ml = 5, mt = 5, mr = 5, mb = 5;
    if (style != 3) {
        // A PageWidth of 21000 is 210 mm; one bad dimension replaces both with A4.
        wMm = o.PageWidth / 100.0;
        hMm = o.PageHeight / 100.0;
        if (!usableSize(wMm) || !usableSize(hMm)) {
            wMm = kA4Width;
            hMm = kA4Height;
            g.sanitized = true;
        }
        ml = o.MarginLeft / 100.0;
        mt = o.MarginTop / 100.0;
        mr = o.MarginRight / 100.0;
        mb = o.MarginBottom / 100.0;
    }
    // Taking the printer's orientation turns a page set up as portrait.
    if (orientation == Orientation::Landscape) std::swap(wMm, hMm);
    // Margins that leave less than a third of the page are not margins.
    const bool marginsOk = ml >= 0 && mt >= 0 && mr >= 0 && mb >= 0 && 2 * ml < wMm * 2 / 3 &&
                           mt + mb < hMm * 2 / 3 && std::isfinite(ml + mt + mr + mb);
    // The check runs after the swap, against the page as oriented. The width test uses the left
    // margin twice, as W does, and the right margin need only be non-negative and finite. Any
    // failure resets all four margins to 10 mm.
    if (!marginsOk) {
        ml = mt = mr = mb = 10;
        g.sanitized = true;
    }
    g.pageWidth = wMm * kUnitsPerMm;
    g.pageHeight = hMm * kUnitsPerMm;
    g.margins = {ml * kUnitsPerMm, mt * kUnitsPerMm, mr * kUnitsPerMm, mb * kUnitsPerMm};
    g.W = g.pageWidth - 2 * g.margins.left;
    g.H = g.pageHeight - (g.margins.top + g.margins.bottom);
    // Outside style 3 the header costs 20 units of height, and 20 more when a top margin under 20
    // units cannot hold its first line.
    if (style != 3) g.H -= 20;
    if (style == 3) {
        g.headerTop = 0;
        g.T = 0;
    } else {
        if (g.margins.top >= 20) {
            g.headerTop = -20;
        } else {
            g.headerTop = 0;
            g.H -= 20;
        }
        g.T = g.headerTop + 40;
    }
    return g;
}

ReportBuilder::ReportBuilder(const Options& options, const MessageTable& table, const TextMeasurer& measurer,
                             PrintSettings settings, int style)
    : options_(options), table_(table), measurer_(measurer), settings_(std::move(settings)), style_(style) {
    // A font size outside 4–72 pt, NaN included, becomes 10.
    if (settings_.fontName.empty()) settings_.fontName = options_.PrintFont.empty() ? "Arial" : options_.PrintFont;
    if (!(settings_.fontSize >= 4 && settings_.fontSize <= 72)) settings_.fontSize = 10;
}

std::string ReportText(const MessageTable& table, int row) {
    const std::string& t = table.text(row);
    if (t.empty() && table.language() == LangPolish) return table.text(row, LangEnglish);
    return t;
}

std::string ReportBuilder::text(int row) const { return ReportText(table_, row); }

Font ReportBuilder::defaultFont() const {
    Font f;
    if (style_ == 3) {
        f.name = "Arial";
        f.size = 8;
    } else {
        f.name = settings_.fontName;
        f.size = settings_.fontSize;
    }
    return f;
}

Page& ReportBuilder::NewReportPage(int kind) {
    // Geometry is recomputed for every page, so setOrientation acts on the next page, and
    // EnsureSpace uses the latest page's values.
    geometry_ = ComputePageGeometry(options_, style_, settings_.orientation);
    Page p;
    // One counter numbers pages and objects in a single sequence: the first page is "Page0", and
    // its header memos are "Memo1" to "Memo3".
    p.name = names_.next("Page");
    p.width = geometry_.pageWidth;
    p.height = geometry_.pageHeight;
    p.orientation = geometry_.orientation;
    p.margins = geometry_.margins;
    report_.pages.push_back(std::move(p));
    if (report_.title.empty()) report_.title = text(ReportTitleMessage(kind));
    ++pageNumber_;

    const PageGeometry& g = geometry_;
    const double b = g.headerTop;
    // Finish with each reference from addMemo before the next add call, since emplace_back may
    // move the objects and leave it dangling.
    Memo& line = addMemo(0, b, g.W, 20,
                         text(ReportTitleMessage(kind)) + " \u2022\u2022\u2022 Kalvex 3 Net \u2022 " + text(kMsgVersion) +
                             " \u2022 " + settings_.dateTime);
    line.font.size = 8;
    line.halign = style_ == 3 ? HAlign::Left : HAlign::Center;
    line.wordWrap = false;

    Memo& number = addMemo(0, b, g.W, 50, text(kMsgPageNo) + " " + std::to_string(pageNumber_));
    number.font.size = 10;
    number.font.bold = true;
    number.halign = HAlign::Right;
    number.wordWrap = false;

    if (style_ == 3) {
        Memo& title = addMemo(0, b + 20, g.W, 25, settings_.header);
        title.font.size = 14;
        title.halign = HAlign::Center;
        title.wordWrap = false;
    } else {
        Memo& title = addMemo(0, b + 20, g.W, 20, settings_.header);
        title.font.size = 10;
        title.font.bold = true;
        title.halign = HAlign::Left;
        title.wordWrap = false;
    }
    return page();
}

Memo& ReportBuilder::addMemo(double x, double y, double w, double h, const std::string& text) {
    Memo m;
    m.name = names_.next("Memo");
    m.x = x;
    m.y = y;
    m.w = w;
    m.h = h;
    m.text = text;
    m.font = defaultFont();
    // Appends to the last page; with no page yet, page() would read past an empty vector.
    page().objects.emplace_back(std::move(m));
    return std::get<Memo>(page().objects.back());
}

Line& ReportBuilder::addLine(double x1, double y1, double x2, double y2) {
    Line l;
    l.name = names_.next("Line");
    l.x1 = x1;
    l.y1 = y1;
    l.x2 = x2;
    l.y2 = y2;
    page().objects.emplace_back(std::move(l));
    return std::get<Line>(page().objects.back());
}

Picture& ReportBuilder::addPicture(double x, double y, double w, double h) {
    Picture p;
    p.name = names_.next("Mvp");
    p.x = x;
    p.y = y;
    p.w = w;
    p.h = h;
    page().objects.emplace_back(std::move(p));
    return std::get<Picture>(page().objects.back());
}

bool ReportBuilder::EnsureSpace(double& x, double& y, int kind) {
    // With H = 1026.9, y = 980 keeps the page (1020 < 1026.9), while y = 990 starts a new one and
    // moves y to T. The result tells the caller whether a page was started.
    if (y + 40 < geometry_.H) return false;
    NewReportPage(kind);
    x = 5;
    y = geometry_.T;
    return true;
}

}  // namespace kalvex::report
