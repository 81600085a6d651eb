/*
 * Turns a Report into files in six formats. HTML, RTF and SpreadsheetML are built as strings from
 * each page's PageGrid, XLSX is written with libxlsxwriter to a temporary file, and PDF and PNG go
 * to the renderer. Every format but PDF and PNG reaches the target path through
 * writeFileAtomically, the workbook after being read back from its temporary file. ExportReport is
 * the entry point and first refuses a path for which notRegularFileProblem reports a problem.
 */
#include "platform/reports/report_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cmath>
#include <xlsxwriter.h>

#include <charconv>

#include "core/common/file_io.h"
#include "core/reports/report_grid.h"
#include "platform/reports/report_render.h"

namespace kalvex::report {

namespace {

// Escapes text for elements and double-quoted attributes; single quotes pass, since every
// attribute here is quoted with double quotes. Bytes of 0x80 and above pass unchanged, so UTF-8
// sequences stay whole.
std::string xmlEscape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\n': out += "&#10;"; break;
            default:
                // Control characters are not allowed in XML 1.0.
                if (c < 0x20 && c != '\t') out += ' ';
                else out += char(c);
        }
    }
    return out;
}

std::string htmlText(const std::string& s) {
    std::string e = xmlEscape(s);
    std::string out;
    for (std::size_t i = 0; i < e.size(); ++i) {
        // The newline marker left by xmlEscape becomes a line break; an & from the text cannot
        // fake it, as it was already turned into &amp;.
        if (e.compare(i, 5, "&#10;") == 0) {
            out += "<br>";
            i += 4;
        } else {
            out += e[i];
        }
    }
    return out;
}

// The value of the CSS text-align property for the cell's alignment.
const char* alignName(HAlign h) { return h == HAlign::Center ? "center" : h == HAlign::Right ? "right" : "left"; }

// Report units are rounded to whole pixels, half away from zero, e.g. 12.5 to 13.
int px(double units) { return int(std::lround(units)); }

// RTF: ASCII as it is, everything else as \uN? with N a signed 16-bit value.
std::string rtfText(const std::string& utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = utf8[i];
        char32_t cp = 0;
        int extra = 0;
        // The lead byte tells the length: 110xxxxx starts two bytes, 1110xxxx three, 11110xxx
        // four; a stray continuation byte or a byte of 0xF8 and above gives U+FFFD.
        if (c < 0x80) cp = c;
        else if ((c >> 5) == 6) { cp = c & 0x1F; extra = 1; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; extra = 2; }
        else if ((c >> 3) == 30) { cp = c & 0x07; extra = 3; }
        else { cp = 0xFFFD; }
        ++i;
        // Continuation bytes are not checked, only their low six bits taken; a sequence cut off at
        // the end of the string yields a shorter value.
        for (int k = 0; k < extra && i < utf8.size(); ++k, ++i) cp = (cp << 6) | (utf8[i] & 0x3F);
        if (cp == '\\' || cp == '{' || cp == '}') {
            out += '\\';
            out += char(cp);
        } else if (cp == '\n') {
            out += "\\line ";
        } else if (cp < 0x20) {
            out += ' ';
        } else if (cp < 0x80) {
            out += char(cp);
        } else if (cp <= 0xFFFF) {
            out += "\\u" + std::to_string(std::int16_t(std::uint16_t(cp))) + "?";
        } else {  // a surrogate pair
            // Beyond 0xFFFF the code point is split into UTF-16 halves, e.g. U+1F600 gives 0xD83D
            // and 0xDE00, written as -10179 and -8704.
            const char32_t v = cp - 0x10000;
            out += "\\u" + std::to_string(std::int16_t(std::uint16_t(0xD800 + (v >> 10)))) + "?";
            out += "\\u" + std::to_string(std::int16_t(std::uint16_t(0xDC00 + (v & 0x3FF)))) + "?";
        }
    }
    return out;
}

int twips(double units) { return int(std::lround(units * 15)); }  // 1/96 inch = 15 twips

// Read-back limit for the temporary workbook: 2 GiB.
constexpr std::uint64_t kMaxWorkbookBytes = std::uint64_t(1) << 31;

// A hidden name in the target's own folder with a random number, e.g. .sheet.xlsx.12345.tmp, so
// the temporary file lies beside the target.
QString tempNameFor(const QString& path) {
    const QFileInfo info(path);
    return info.dir().filePath(QStringLiteral(".%1.%2.tmp").arg(info.fileName()).arg(QRandomGenerator::global()->generate()));
}

// "0.000" for three decimals, "0.0%" for a share with one.
std::string NumberFormat(const CellNumber& n) {
    // Zero or negative decimals give "0"; two decimals of a share give "0.00%".
    std::string f = "0";
    if (n.decimals > 0) f += "." + std::string(std::size_t(n.decimals), '0');
    return n.percent ? f + "%" : f;
}

// A number as SpreadsheetML reads it, whatever the desktop's locale.
std::string NumberText(double v) {
    char buf[64];
    // std::to_chars ignores the locale and gives the shortest text that reads back as the same
    // double, e.g. 0.1 as "0.1".
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// One worksheet per page, named Page 1, Page 2 and so on; each distinct cell format is made once
// and reused.
bool writeXlsx(const Report& report, const QString& path, QString* error) {
    const QString tmp = tempNameFor(path);
    const QByteArray tmpName = QFile::encodeName(tmp);
    // libxlsxwriter writes the file only at workbook_close; a null workbook means it could not be
    // set up.
    lxw_workbook* wb = workbook_new(tmpName.constData());
    if (!wb) {
        if (error) *error = QStringLiteral("cannot create ") + tmp;
        return false;
    }
    lxw_format* plain = workbook_add_format(wb);
    format_set_text_wrap(plain);
    format_set_align(plain, LXW_ALIGN_VERTICAL_TOP);
    std::map<int, lxw_format*> formats;  // bold | underline | framed | align | number format
    auto formatOf = [&](const GridCell& c) {
        // The key packs the format: bit 0 bold, bit 1 underline, bit 2 frame, the alignment value
        // shifted by 3, and from bit 5 the code 1 + 2 × decimals + percent, e.g. three decimals
        // without percent give 7 << 5 = 224.
        const int key = (c.bold ? 1 : 0) | (c.underline ? 2 : 0) | (c.framed ? 4 : 0) | (int(c.halign) << 3) |
                        (c.number ? (1 + c.number->decimals * 2 + (c.number->percent ? 1 : 0)) << 5 : 0);
        auto it = formats.find(key);
        if (it != formats.end()) return it->second;
        lxw_format* f = workbook_add_format(wb);
        if (c.bold) format_set_bold(f);
        if (c.underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (c.framed) format_set_border(f, LXW_BORDER_THIN);
        format_set_align(f, c.halign == HAlign::Center ? LXW_ALIGN_CENTER
                            : c.halign == HAlign::Right ? LXW_ALIGN_RIGHT
                                                        : LXW_ALIGN_LEFT);
        // The second call adds the vertical alignment; libxlsxwriter keeps horizontal and vertical
        // apart.
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        format_set_text_wrap(f);
        if (c.number) format_set_num_format(f, NumberFormat(*c.number).c_str());
        formats[key] = f;
        return f;
    };
    lxw_error failure = LXW_NO_ERROR;
    for (std::size_t p = 0; p < report.pages.size() && failure == LXW_NO_ERROR; ++p) {
        const std::string name = "Page " + std::to_string(p + 1);
        // A missing worksheet is recorded as a memory error so lxw_strerror has a text for it.
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.c_str());
        if (!ws) {
            failure = LXW_ERROR_MEMORY_MALLOC_FAILED;
            break;
        }
        const Grid g = PageGrid(report.pages[p]);
        for (std::size_t c = 0; c < g.columnWidths.size(); ++c)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(1.0, g.columnWidths[c] / 7.0), nullptr);
        for (std::size_t r = 0; r < g.rows.size(); ++r) {
            const GridRow& row = g.rows[r];
            // Row heights become points at 0.75 per pixel, capped at 400, e.g. 40 px gives 30.
            worksheet_set_row(ws, lxw_row_t(r), std::min(400.0, row.height * 0.75), nullptr);
            for (const GridCell& c : row.cells) {
                lxw_format* f = formatOf(c);
                // Texts are cut to 32767 bytes, the cell text limit of the format.
                const std::string text = c.text.size() > 32767 ? c.text.substr(0, 32767) : c.text;
                if (c.span > 1) {
                    // A spanned cell is merged with an empty string first, then its first cell is
                    // overwritten with the number or text, so the value keeps the cell's format.
                    failure = worksheet_merge_range(ws, lxw_row_t(r), lxw_col_t(c.column), lxw_row_t(r),
                                                    lxw_col_t(c.column + c.span - 1), "", f);
                    if (failure == LXW_NO_ERROR)
                        failure = c.number ? worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c.column), c.number->value, f)
                                           : worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c.column), text.c_str(), f);
                }
                else if (c.number)
                    failure = worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c.column), c.number->value, f);
                else
                    failure = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c.column), text.c_str(), f);
                // The first error ends the cell loop, the row loop and, by its condition, the page
                // loop.
                if (failure != LXW_NO_ERROR) break;
            }
            if (failure != LXW_NO_ERROR) break;
        }
    }
    (void)plain;
    // The workbook is closed even after a failure so libxlsxwriter frees it; an earlier error wins
    // over the close result.
    const lxw_error closed = workbook_close(wb);
    if (failure == LXW_NO_ERROR) failure = closed;
    if (failure != LXW_NO_ERROR) {
        QFile::remove(tmp);
        if (error) *error = QString::fromUtf8(lxw_strerror(failure));
        return false;
    }
    // The workbook goes to its place through the one atomic writer, as every
    // other format does.
    const auto bytes = readWholeFile(tmpName.toStdString(), kMaxWorkbookBytes);
    // The temporary file is removed before the outcome is checked, so it stays behind in neither
    // case.
    QFile::remove(tmp);
    if (!bytes) {
        if (error) *error = QStringLiteral("cannot read back the workbook ") + tmp;
        return false;
    }
    std::string why;
    if (!writeFileAtomically(QFile::encodeName(path).toStdString(), *bytes, &why)) {
        if (error) *error = QString::fromLocal8Bit(why.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Pdf and any value not listed get .pdf.
QString ExportExtension(ExportFormat format) {
    switch (format) {
        case ExportFormat::Rtf: return QStringLiteral(".rtf");
        case ExportFormat::Html: return QStringLiteral(".html");
        case ExportFormat::SpreadsheetXml: return QStringLiteral(".xml");
        case ExportFormat::Xlsx: return QStringLiteral(".xlsx");
        case ExportFormat::Png: return QStringLiteral(".png");
        default: return QStringLiteral(".pdf");
    }
}

// Builds one table per page with fixed column widths from the grid and a page break after each
// table when printed; framed cells carry the class f.
std::string ReportToHtml(const Report& report) {
    std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + htmlText(report.title) +
                      "</title>\n<style>\ntable{border-collapse:collapse;table-layout:fixed;margin-bottom:24px;"
                      "page-break-after:always}\ntd{font-family:Arial,sans-serif;vertical-align:top;padding:1px 3px;"
                      "overflow:hidden}\ntd.f{border:1px solid silver}\n</style>\n</head>\n<body>\n";
    for (std::size_t p = 0; p < report.pages.size(); ++p) {
        const Grid g = PageGrid(report.pages[p]);
        out += "<table class=\"page\" id=\"page" + std::to_string(p + 1) + "\">\n<colgroup>";
        for (double w : g.columnWidths) out += "<col style=\"width:" + std::to_string(px(w)) + "px\">";
        out += "</colgroup>\n";
        for (const GridRow& row : g.rows) {
            out += "<tr style=\"height:" + std::to_string(px(row.height)) + "px\">";
            int col = 0;
            for (const GridCell& c : row.cells) {
                // A gap before a cell is filled by one empty cell spanning the missing columns,
                // e.g. after a cell ending at column 1, a cell at column 3 gives an empty cell of
                // colspan 2.
                if (c.column > col) out += "<td colspan=\"" + std::to_string(c.column - col) + "\"></td>";
                out += "<td";
                if (c.span > 1) out += " colspan=\"" + std::to_string(c.span) + "\"";
                if (c.framed) out += " class=\"f\"";
                out += " style=\"text-align:" + std::string(alignName(c.halign)) +
                       ";font-size:" + std::to_string(int(std::lround(c.fontSize))) + "pt";
                if (c.bold) out += ";font-weight:bold";
                if (c.underline) out += ";text-decoration:underline";
                out += "\">" + htmlText(c.text) + "</td>";
                // col is the first column after the last cell written, so cells must come in
                // rising column order for the gaps to be right.
                col = c.column + c.span;
            }
            out += "</tr>\n";
        }
        out += "</table>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

std::string ReportToRtf(const Report& report) {
    std::string out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\n";
    out += "{\\info{\\title " + rtfText(report.title) + "}}\n";
    for (std::size_t p = 0; p < report.pages.size(); ++p) {
        const Page& page = report.pages[p];
        if (p > 0) out += "\\page\n";
        // Each page opens a section with its own paper size and margins in twips.
        out += "\\sectd\\pgwsxn" + std::to_string(twips(page.width)) + "\\pghsxn" + std::to_string(twips(page.height)) +
               "\\marglsxn" + std::to_string(twips(page.margins.left)) + "\\margrsxn" +
               std::to_string(twips(page.margins.right)) + "\\margtsxn" + std::to_string(twips(page.margins.top)) +
               "\\margbsxn" + std::to_string(twips(page.margins.bottom)) + "\n";
        const Grid g = PageGrid(page);
        // starts holds the left edge of each column and, last, the right edge of the grid, e.g.
        // widths 10 and 20 give 0, 10 and 30.
        std::vector<double> starts{0};
        for (double w : g.columnWidths) starts.push_back(starts.back() + w);
        for (const GridRow& row : g.rows) {
            out += "\\trowd\\trgaph30\\trrh" + std::to_string(twips(row.height));
            int col = 0;
            std::vector<const GridCell*> cells;
            for (const GridCell& c : row.cells) {
                // A gap gets an empty cell ending where the next cell starts; nullptr stands for
                // it in the list of contents.
                if (c.column > col) {
                    out += "\\cellx" + std::to_string(twips(starts[std::size_t(c.column)]));
                    cells.push_back(nullptr);
                }
                if (c.framed) out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
                // \cellx gives a cell's right edge, so a cell ends at the start of the column
                // after its span.
                out += "\\cellx" + std::to_string(twips(starts[std::size_t(c.column + c.span)]));
                cells.push_back(&c);
                col = c.column + c.span;
            }
            out += "\n";
            // Contents follow in the same order as the \cellx definitions; an empty cell only
            // closes itself.
            for (const GridCell* c : cells) {
                if (!c) {
                    out += "\\pard\\intbl\\cell\n";
                    continue;
                }
                // Font size is given in half points, e.g. 10.5 pt becomes \fs21; bold and
                // underline are switched off after the text.
                out += std::string("\\pard\\intbl") + (c->halign == HAlign::Center ? "\\qc" : c->halign == HAlign::Right ? "\\qr" : "\\ql") +
                       "\\f0\\fs" + std::to_string(int(std::lround(c->fontSize * 2))) + (c->bold ? "\\b" : "") +
                       (c->underline ? "\\ul" : "") + " " + rtfText(c->text) + (c->bold ? "\\b0" : "") +
                       (c->underline ? "\\ul0" : "") + "\\cell\n";
            }
            out += "\\row\n";
        }
    }
    out += "}\n";
    return out;
}

// The body is built first, collecting the number formats it uses, then the style list, which is
// written before the worksheets.
std::string ReportToSpreadsheetXml(const Report& report) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
        "<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\"><Title>" +
        xmlEscape(report.title) + "</Title></DocumentProperties>\n<Styles>\n";
    // Styles by bold, underline, frame, alignment and the number format of
    // the cells that use them.
    std::map<int, std::string> numberStyles;  // key -> number format
    std::string body;
    for (std::size_t p = 0; p < report.pages.size(); ++p) {
        const Grid g = PageGrid(report.pages[p]);
        body += "<Worksheet ss:Name=\"Page " + std::to_string(p + 1) + "\">\n<Table>\n";
        // Pixels become points at 0.75, e.g. a 100 px column is 75 wide.
        for (double w : g.columnWidths) body += "<Column ss:Width=\"" + std::to_string(px(w * 0.75)) + "\"/>\n";
        for (const GridRow& row : g.rows) {
            // Heights are capped at 400 px before the change to points, e.g. 500 px gives 300.
            body += "<Row ss:Height=\"" + std::to_string(px(std::min(row.height, 400.0) * 0.75)) + "\">";
            for (const GridCell& c : row.cells) {
                // The same key layout as in writeXlsx, so one style ID stands for one combination
                // of flags, alignment and number format.
                int key = (c.bold ? 1 : 0) | (c.underline ? 2 : 0) | (c.framed ? 4 : 0) | (int(c.halign) << 3);
                if (c.number) {
                    key |= (1 + c.number->decimals * 2 + (c.number->percent ? 1 : 0)) << 5;
                    numberStyles[key] = NumberFormat(*c.number);
                }
                // ss:Index counts from 1 and lets a row skip empty columns.
                body += "<Cell ss:Index=\"" + std::to_string(c.column + 1) + "\" ss:StyleID=\"s" + std::to_string(key) + "\"";
                if (c.span > 1) body += " ss:MergeAcross=\"" + std::to_string(c.span - 1) + "\"";
                if (c.number)
                    body += "><Data ss:Type=\"Number\">" + NumberText(c.number->value) + "</Data></Cell>";
                else
                    body += "><Data ss:Type=\"String\">" + xmlEscape(c.text) + "</Data></Cell>";
            }
            body += "</Row>\n";
        }
        body += "</Table>\n</Worksheet>\n";
    }
    std::vector<int> keys;
    // Styles s0 to s23, every flag and alignment without a number format, are always written, used
    // or not; the number styles that were used follow.
    for (int key = 0; key < 24; ++key) keys.push_back(key);
    for (const auto& [key, format] : numberStyles) keys.push_back(key);
    for (int key : keys) {
        const bool bold = key & 1, underline = key & 2, framed = key & 4;
        // The % 3 maps the alignment bits of any key onto the three alignments.
        const HAlign h = HAlign(((key >> 3) & 3) % 3);
        out += "<Style ss:ID=\"s" + std::to_string(key) + "\"><Alignment ss:Horizontal=\"" +
               (h == HAlign::Center ? "Center" : h == HAlign::Right ? "Right" : "Left") +
               "\" ss:Vertical=\"Center\" ss:WrapText=\"1\"/>";
        // Only keys with a number part look up numberStyles, and the body filled all of those.
        if (key >> 5) out += "<NumberFormat ss:Format=\"" + xmlEscape(numberStyles[key]) + "\"/>";
        if (framed)
            out += "<Borders><Border ss:Position=\"Left\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/><Border "
                   "ss:Position=\"Top\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/><Border ss:Position=\"Right\" "
                   "ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/><Border ss:Position=\"Bottom\" "
                   "ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/></Borders>";
        out += std::string("<Font ss:FontName=\"Arial\"") + (bold ? " ss:Bold=\"1\"" : "") +
               (underline ? " ss:Underline=\"Single\"" : "") + "/></Style>\n";
    }
    out += "</Styles>\n" + body;
    out += "</Workbook>\n";
    return out;
}

bool ExportReport(const Report& report, ExportFormat format, const QString& path, QString* error) {
    // Refused before any work: a device or a pipe stays what it is.
    if (const std::string problem = notRegularFileProblem(QFile::encodeName(path).toStdString()); !problem.empty()) {
        if (error) *error = QString::fromLocal8Bit(problem.c_str());
        return false;
    }
    std::string text;
    switch (format) {
        // PDF and PNG are written by the renderer itself and return its result.
        case ExportFormat::Pdf: return WritePdf(report, path, {}, error);
        case ExportFormat::Png: return WritePngPages(report, path, kPngExportDpi, {}, nullptr, error);
        case ExportFormat::Xlsx: return writeXlsx(report, path, error);
        case ExportFormat::Rtf: text = ReportToRtf(report); break;
        case ExportFormat::Html: text = ReportToHtml(report); break;
        case ExportFormat::SpreadsheetXml: text = ReportToSpreadsheetXml(report); break;
    }
    std::string why;
    // The text formats are written to the target in one step through writeFileAtomically.
    if (!writeFileAtomically(QFile::encodeName(path).toStdString(), text, &why)) {
        if (error) *error = QString::fromLocal8Bit(why.c_str());
        return false;
    }
    return true;
}

}  // namespace kalvex::report
