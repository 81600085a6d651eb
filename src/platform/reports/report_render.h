#pragma once
// Drawing prepared reports with QPainter: the one renderer behind the
// preview, the printer, PDF (text stays text) and PNG.

#include <QString>
#include <QStringList>
#include <vector>

#include "core/reports/report_model.h"

class QPainter;
class QPrinter;

namespace kalvex::report {

// Text sizes from the real fonts, in report units (96 per inch).
class QtTextMeasurer : public TextMeasurer {
public:
    TextSize measure(const std::string& text, const Font& font) const override;
};

// The date and time for page headers in the program's `language` (LangRussian,
// LangEnglish, LangPolish), whatever the desktop's locale.
std::string ReportDateTime(int language);

// Draws `page` with its top-left corner at the painter's origin,
// `pixelsPerUnit` device pixels to a report unit (1 on a 96-dpi screen at
// zoom 100 %).
void RenderPage(QPainter& painter, const Page& page, double pixelsPerUnit);

// Pages are 1-based; an empty list means every page. Files are written to a
// temporary file and renamed; false with `error` set, nothing left behind.
bool WritePdf(const Report& report, const QString& path, const std::vector<int>& pages = {},
              QString* error = nullptr);
// One PNG per page: "FILE.png" gives "FILE-1.png", "FILE-2.png", …
bool WritePngPages(const Report& report, const QString& path, int dpi, const std::vector<int>& pages = {},
                   QStringList* written = nullptr, QString* error = nullptr);
// Prints on `printer` (full page, page size taken from each page).
bool PrintReport(const Report& report, QPrinter& printer, const std::vector<int>& pages = {});

}  // namespace kalvex::report
