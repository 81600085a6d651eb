/*
 * Turns the placed details of a slot's computed materials, then every piece of each listed rest,
 * into fixed-size framed labels laid three across and twelve down. LabelsBuilder keeps a column
 * and row cursor over the current page. build walks the data and calls label once per label; label
 * draws at the cursor and advances it; newPage starts a page and resets the cursor. When a barcode
 * encoder is given, label fits the text above a barcode strip, or falls back to a text-only label
 * if the bars would be too thin or too short.
 */
#include "core/reports/labels_report.h"

#include <algorithm>

#include "core/common/text.h"
#include "core/diagrams/text_helpers.h"

namespace kalvex::report {

namespace {

// Tallest barcode strip at a label's foot, the shortest a hand scanner
// still aims at comfortably, and the gap around it.
constexpr double kBarHeight = 22;
constexpr double kMinBarHeight = 15;
constexpr double kBarGap = 2;

// The lines of a label; the one with the detail's number and size is bold,
// since that is what the sawyer looks for.
std::string labelHtml(const std::vector<std::string>& lines, std::size_t bold) {
    std::string out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k) out += "\n";
        out += k == bold ? "<b>" + escapeMemoHtml(lines[k]) + "</b>" : escapeMemoHtml(lines[k]);
    }
    return out;
}

class LabelsBuilder {
public:
    // The page is set to portrait whatever orientation the passed settings carry.
    LabelsBuilder(const LabelsInput& in, const MessageTable& table, const TextMeasurer& measurer, PrintSettings settings)
        : in_(in), o_(*in.options), s_(in.store->slot(in.slot)), rb_(o_, table, measurer, std::move(settings), 1) {
        rb_.setOrientation(Orientation::Portrait);
    }

    Report build();

private:
    // A DetailLenScale of 0 counts as 1, so lengths are not scaled to zero.
    std::string dlen(double v) const {
        return formatScaled(v, o_.DetailLenScale ? o_.DetailLenScale : 1, o_.DetailLenDigits);
    }
    // An index outside the picker's names gives an empty material line rather than a failure.
    std::string material(int m) const {
        return m >= 0 && std::size_t(m) < in_.materialNames.size() ? in_.materialNames[std::size_t(m)] : std::string();
    }
    void newPage();
    void label(std::vector<std::string> lines, std::size_t bold, const std::string& code);
    void barcode(const std::string& code, double x, double y);

    const LabelsInput& in_;
    const Options& o_;
    const LayoutStore::Slot& s_;
    ReportBuilder rb_;
    // When row_ reaches kLabelRows the page is full, and the next label starts a new page.
    int column_ = 0, row_ = 0;
};

void LabelsBuilder::newPage() {
    rb_.NewReportPage(KindLabels);
    column_ = 0;
    row_ = 0;
}

void LabelsBuilder::label(std::vector<std::string> lines, std::size_t bold, const std::string& code) {
    // Breaking here, on the label that no longer fits, keeps a page that ends a run from being
    // followed by an empty one.
    if (row_ >= kLabelRows) newPage();
    const double x = kLabelLeft + column_ * kLabelWidth;
    const double y = rb_.geometry().T + row_ * kLabelHeight;
    std::optional<BarcodeSymbol> symbol;
    if (in_.barcodes) symbol = in_.barcodes->encode(code);
    const double avail = kLabelWidth - 8;
    double module = 0;
    if (symbol && symbol->width > 0) {
        // The module width is the room across the label divided by the symbol's modules plus a
        // quiet zone on each side, capped at kMaxModuleMm, so a longer code gets thinner bars.
        module = std::min(kMaxModuleMm * kUnitsPerMm, avail / (symbol->width + 2 * kQuietZoneModules));
        // Bars thinner than a printer keeps would not scan: the label keeps its text only.
        if (module < kMinModuleMm * kUnitsPerMm) symbol.reset();
    }
    double textH = 0, barH = 0;
    Font small = rb_.defaultFont();
    small.size = 8;
    if (symbol) {
        // Blank lines give their room to the bars.
        std::vector<std::string> kept;
        // This starts past the end, so a bold line that is blank leaves no line bold.
        std::size_t keptBold = lines.size();
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (trimText(lines[k]).empty()) continue;
            if (k == bold) keptBold = kept.size();
            kept.push_back(lines[k]);
        }
        lines = std::move(kept);
        bold = keptBold;
        // Four lines take a smaller font before the bars get too short.
        for (small.size = 8; small.size >= 7; small.size -= 0.5) {
            textH = double(lines.size()) * rb_.measurer().measure("Ag", small).h + 1;
            barH = std::min(kBarHeight, kLabelHeight - textH - 3 * kBarGap);
            if (barH >= kMinBarHeight) break;
        }
        // Even 7-point text left the bars too short, so the label falls back to text only with the
        // 10-point font.
        if (barH < kMinBarHeight) symbol.reset();
    }
    // Every line keeps its beginning: a long material name ends in "…".
    auto fitted = [&](const Font& base, double width) {
        std::vector<std::string> out;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            Font f = base;
            f.bold = k == bold;
            out.push_back(fitToWidth(lines[k], f, width, rb_.measurer()));
        }
        return labelHtml(out, bold);
    };
    Font big = rb_.defaultFont();
    big.size = 10;
    // Text-only labels use 10 points and nearly the whole width; with bars the text is 8 points or
    // less in a slightly narrower strip.
    const std::string text = fitted(symbol ? small : big, symbol ? kLabelWidth - 6 : kLabelWidth - 4);
    // The outer memo carries the frame. With a barcode it stays empty, and the text and bars go in
    // separate objects inside it.
    Memo& box = rb_.addMemo(x, y, kLabelWidth, kLabelHeight, symbol ? "" : text);
    box.frame = {SideAll, LineStyle::Solid, 1, kBlack};
    box.halign = HAlign::Center;
    box.valign = VAlign::Center;
    box.wordWrap = false;
    box.font.size = 10;
    box.html = true;
    if (symbol) {
        Memo& t = rb_.addMemo(x + 2, y + kBarGap, kLabelWidth - 4, textH, text);
        t.halign = HAlign::Center;
        t.valign = VAlign::Center;
        t.wordWrap = false;
        t.font = small;
        t.html = true;
        const double w = symbol->width * module;
        // The strip is centred across the label with its foot kBarGap above the label's bottom;
        // bar positions and widths, given in modules, are scaled by the module width.
        Picture& pic = rb_.addPicture(x + (kLabelWidth - w) / 2, y + kLabelHeight - barH - kBarGap, w, barH);
        for (const BarcodeBar& b : symbol->bars)
            pic.shapes.emplace_back(ShapeRect{b.x * module, 0, b.w * module, barH, kBlack, false, kBlack, 0});
    }
    // Labels fill a row left to right, then move down.
    if (++column_ == kLabelColumns) {
        column_ = 0;
        ++row_;
    }
}

Report LabelsBuilder::build() {
    newPage();
    // Detail labels are numbered in one run across all materials, in store order.
    int number = 1;
    for (std::size_t m = 0; m < s_.Details.size(); ++m) {
        if (m >= s_.Computed.size() || !s_.Computed[m]) continue;
        if (m >= s_.Sheets.size() || s_.Sheets[m].empty() || s_.Details[m].empty()) continue;
        for (const Detail& d : s_.Details[m]) {
            if (d.Placed != 1) continue;
            // The first line holds the order number only when the order column option is on;
            // otherwise it stays blank, and with a barcode it is then dropped.
            const std::string first = o_.OrderColumn ? " " + trimText(d.Zakaz) : " ";
            const std::string second = " No " + std::to_string(d.NC) + " - " + std::to_string(number) + " (" +
                                       trimText(dlen(d.X)) + "x" + trimText(dlen(d.Y)) + ")";
            // Index 1 marks the number-and-size line as the bold one.
            label({first, second, " " + material(d.MatIndex), " " + trimText(d.Note)}, 1,
                  DetailBarcodeText(d.NC, number));
            ++number;
        }
    }
    // Rests start on their own page and are numbered again from 1. Each piece gets its own label,
    // whose barcode carries the trimmed rest name and whose first line is bold.
    if (!s_.Rests.empty()) {
        number = 1;
        newPage();
        for (const RestM& r : s_.Rests)
            for (std::int32_t p = 0; p < r.Pieces; ++p) {
                label({" " + r.Name + " - " + std::to_string(number) + " (" + trimText(dlen(r.W)) + "x" +
                           trimText(dlen(r.H)) + ")",
                       " " + material(r.MatIndex)},
                      0, trimText(r.Name));
                ++number;
            }
    }
    return rb_.take();
}

}  // namespace

// For row 12 and label 5 this gives "12-5".
std::string DetailBarcodeText(int nc, int labelNumber) { return std::to_string(nc) + "-" + std::to_string(labelNumber); }

Report BuildLabels(const LabelsInput& in, const MessageTable& table, const TextMeasurer& measurer,
                   PrintSettings settings) {
    LabelsBuilder builder(in, table, measurer, std::move(settings));
    return builder.build();
}

}  // namespace kalvex::report
