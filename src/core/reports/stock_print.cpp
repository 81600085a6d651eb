/*
 * Builds a Report listing one material's stock rows as a bordered five-column table, placed in
 * absolute units from the page corner. BuildStockPrint makes a StockPrintBuilder, and its build
 * sets the title, opens the first page, writes a bold header row, then writes one numbered row per
 * input item. newPage appends a page, writes its caption, page number and material name, and
 * leaves y_ below them. row places five framed memos at y_ and advances it, opening a new page
 * first when y_ nears the foot. memo always adds to the last page, so newPage must run before the
 * first row.
 */
#include "core/reports/stock_print.h"

#include <algorithm>

#include "core/reports/report_page.h"

namespace kalvex::report {

namespace {

enum : int { kMsgStorehouse = 6, kMsgQuantity = 52, kMsgNotes = 53, kMsgPageNo = 144, kMsgVersion = 158 };

constexpr double kLeft = 75;
constexpr double kTop = 25;
constexpr double kRowHeight = 20;

class StockPrintBuilder {
public:
    // Pages under 300 wide or 200 high fall back to A4 in kUnitsPerMm units. A NaN size also fails
    // the comparison and falls back.
    StockPrintBuilder(const StockPrintInput& in, const MessageTable& table) : in_(in), table_(table) {
        // A page too small for its header and one row is not a page.
        if (!(in_.pageWidth >= 300 && in_.pageHeight >= 200)) {
            width_ = 210 * kUnitsPerMm;
            height_ = 297 * kUnitsPerMm;
        } else {
            width_ = in_.pageWidth;
            height_ = in_.pageHeight;
        }
    }

    Report build() {
        report_.title = ReportText(table_, kMsgStorehouse);
        newPage();
        // Only the first page gets this column header; rows carried to later pages by row() get
        // the page caption but no column titles.
        row({"No", "X", "Y", ReportText(table_, kMsgQuantity), ReportText(table_, kMsgNotes)}, true);
        // Row numbers count from 1 in input order and ignore page breaks.
        int n = 1;
        for (const StockItem& r : in_.rows)
            row({std::to_string(n++), StockCellText(r, MC_X), StockCellText(r, MC_Y), StockCellText(r, MC_Q),
                 StockCellText(r, MC_N)},
                false);
        return std::move(report_);
    }

private:
    Memo& memo(double x, double w, double h, const std::string& text) {
        Memo m;
        m.name = names_.next("Memo");
        m.x = x;
        m.y = y_;
        m.w = w;
        m.h = h;
        m.text = text;
        m.font = {"Arial", 8};
        m.wordWrap = false;
        report_.pages.back().objects.emplace_back(std::move(m));
        // std::get<Memo> reads the alternative just emplaced, so callers can restyle the stored
        // object in place.
        return std::get<Memo>(report_.pages.back().objects.back());
    }

    void newPage() {
        Page p;
        p.name = names_.next("Page");
        p.width = width_;
        p.height = height_;
        p.orientation = width_ > height_ ? Orientation::Landscape : Orientation::Portrait;
        report_.pages.push_back(std::move(p));
        // For a 600-wide page, W is 550 and the page number starts at x 520, on the same y as the
        // caption.
        const double W = width_ - 50;
        y_ = kTop;
        Memo& line = memo(kLeft, W, 16,
                          ReportText(table_, kMsgStorehouse) + " \u2022\u2022\u2022 Kalvex 3 Net \u2022 " +
                              ReportText(table_, kMsgVersion) + " \u2022 " + in_.dateTime);
        line.font.italic = true;
        // The page is pushed before this, so the first page is numbered 1.
        Memo& number = memo(W - 30, 100, 20, ReportText(table_, kMsgPageNo) + " " + std::to_string(report_.pages.size()));
        number.font = {"Arial", 10, true};
        y_ += 25;
        Memo& name = memo(kLeft, 500, 20, in_.materialName);
        name.font = {"Arial", 12, true};
        // After the header block y_ is kTop + 55 = 80, where the first table row goes.
        y_ += 30;
    }

    void row(const std::vector<std::string>& cells, bool bold) {
        // Each x is the previous x plus its width (75+50=125, 125+100=225, 225+100=325,
        // 325+150=475), so the five cells touch.
        static constexpr double xs[] = {75, 125, 225, 325, 475};
        static constexpr double ws[] = {50, 100, 100, 150, 250};
        // The page break waits for a row to carry over, so a list that ends
        // at the foot of a page leaves no empty page behind.
        if (y_ >= height_ - kTop - 30) newPage();
        // cells needs at least five entries; both callers pass exactly five.
        for (std::size_t k = 0; k < 5; ++k) {
            Memo& c = memo(xs[k], ws[k], kRowHeight, cells[k]);
            c.font = {"Arial", 10, bold};
            c.halign = HAlign::Center;
            c.valign = VAlign::Center;
            c.frame = {SideAll, LineStyle::Solid, 1, kBlack};
        }
        y_ += kRowHeight;
    }

    const StockPrintInput& in_;
    const MessageTable& table_;
    Report report_;
    NameCounter names_;
    double width_ = 0, height_ = 0;
    double y_ = 0;
};

}  // namespace

Report BuildStockPrint(const StockPrintInput& in, const MessageTable& table) {
    StockPrintBuilder builder(in, table);
    return builder.build();
}

}  // namespace kalvex::report
