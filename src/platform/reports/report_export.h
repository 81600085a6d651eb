#pragma once
// The document exports of a prepared report: RTF, HTML and SpreadsheetML
// 2003 written by us from the text boxes placed into a grid, XLSX through
// libxlsxwriter, and PDF through the renderer. Every writer goes through a
// temporary file and a rename.

#include <QString>

#include "core/reports/report_model.h"

namespace kalvex::report {

// Png writes one picture per page ("FILE.png" gives "FILE-1.png", …) at kPngExportDpi.
enum class ExportFormat { Rtf, Html, SpreadsheetXml, Xlsx, Pdf, Png };
inline constexpr int kPngExportDpi = 200;

QString ExportExtension(ExportFormat format);  // ".rtf", ".html", ".xml", ".xlsx", ".pdf", ".png"

std::string ReportToHtml(const Report& report);
std::string ReportToRtf(const Report& report);
std::string ReportToSpreadsheetXml(const Report& report);

// False with `error` set; no file, or the old file unchanged, on failure.
bool ExportReport(const Report& report, ExportFormat format, const QString& path, QString* error = nullptr);

}  // namespace kalvex::report
