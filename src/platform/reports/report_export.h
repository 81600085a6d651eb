#pragma once
// The document exports of a prepared report: RTF, HTML and SpreadsheetML
// 2003 written by us from the text boxes placed into a grid, XLSX through
// libxlsxwriter, and PDF through the renderer. Every writer goes through a
// temporary file and a rename.

#include <QString>

#include "core/reports/report_model.h"

namespace kalvex::report {

enum class ExportFormat { Rtf, Html, SpreadsheetXml, Xlsx, Pdf };

QString ExportExtension(ExportFormat format);  // ".rtf", ".html", ".xml", ".xlsx", ".pdf"

std::string ReportToHtml(const Report& report);
std::string ReportToRtf(const Report& report);
std::string ReportToSpreadsheetXml(const Report& report);

// False with `error` set; no file, or the old file unchanged, on failure.
bool ExportReport(const Report& report, ExportFormat format, const QString& path, QString* error = nullptr);

}  // namespace kalvex::report
