#pragma once
// The page set-up, page header and object factory shared by every report
// built in code (sheets and rests report, cut report, labels).

#include <string>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/reports/report_model.h"

namespace kalvex::report {

enum ReportKind : int { KindSheetsReport = 0, KindCutReport = 1, KindLabels = 2 };

// What the print window supplies besides the options.
struct PrintSettings {
    std::string fontName;      // empty: the option PrintFont
    double fontSize = 10;      // points; the font dialog's size
    Orientation orientation = Orientation::Portrait;  // the printer's
    std::string dateTime;      // the current date and time as printed in headers
    std::string header;        // RHeader's text
};

// Where a page's content goes, in report units from the margin corner.
struct PageGeometry {
    double pageWidth = 0, pageHeight = 0;
    Orientation orientation = Orientation::Portrait;
    Margins margins;
    double W = 0;           // usable width
    double H = 0;           // usable height
    double headerTop = 0;   // b
    double T = 0;           // first content line
    bool sanitized = false; // the options' page or margins could not be used as they were
};

// The page of a report in `style` (PrintStyle) with the printer in
// `orientation`. Sizes or margins that leave no page (zero, negative,
// absurd) fall back to A4 with 10 mm margins.
PageGeometry ComputePageGeometry(const Options& options, int style, Orientation orientation);

// The orientation a report is built in: the sheets and rests report is
// landscape, labels are portrait, the cut report is landscape in style 3 and
// otherwise takes the printer's `chosen` one. It depends on nothing printed
// before.
Orientation ReportOrientation(int kind, int style, Orientation chosen);

// Titles of the three kinds (messages 154, 143, 247).
int ReportTitleMessage(int kind);

// A message in the table's language. A Polish row the terms file did not
// fill falls back to English rather than printing nothing.
std::string ReportText(const MessageTable& table, int row);

class ReportBuilder {
public:
    ReportBuilder(const Options& options, const MessageTable& table, const TextMeasurer& measurer,
                  PrintSettings settings, int style);

    Report& report() { return report_; }
    Report take() { return std::move(report_); }
    const PageGeometry& geometry() const { return geometry_; }
    int style() const { return style_; }
    const Options& options() const { return options_; }
    const TextMeasurer& measurer() const { return measurer_; }
    const PrintSettings& settings() const { return settings_; }
    void setOrientation(Orientation o) { settings_.orientation = o; }

    // A message in the report's language (ReportText).
    std::string text(int row) const;
    int language() const { return table_.language(); }

    // Adds a page of `kind` with its header; returns it.
    Page& NewReportPage(int kind);
    Page& page() { return report_.pages.back(); }
    int pageNumberInReport() const { return pageNumber_; }

    // The font a new memo takes: the print font, or Arial 8 in style 3.
    Font defaultFont() const;
    Memo& addMemo(double x, double y, double w, double h, const std::string& text);
    Line& addLine(double x1, double y1, double x2, double y2);
    Picture& addPicture(double x, double y, double w, double h);

    // When y + 40 reaches the usable height: a new page, and x, y move to
    // 5 and its first content line.
    bool EnsureSpace(double& x, double& y, int kind);

private:
    const Options& options_;
    const MessageTable& table_;
    const TextMeasurer& measurer_;
    PrintSettings settings_;
    int style_;
    Report report_;
    NameCounter names_;
    PageGeometry geometry_;
    int pageNumber_ = 0;
};

}  // namespace kalvex::report
