/*
 * Draws the pages of a prepared report with QPainter and sends them to a PDF, to one PNG per page
 * or to a printer, and measures text for layout. RenderPage is the shared path: it scales report
 * units (96 per inch) to device pixels, paints the white page, moves to the margins and hands each
 * object to drawMemo, drawStyledLine or drawPicture, which reach drawTextBox and drawRuns for
 * text. qfont sizes fonts so that text measured by QtTextMeasurer on a 96-dpi image takes the same
 * room when drawn at any device resolution. The writers filter page numbers through pageList,
 * check the target path, encode into memory and pass the bytes to writeFileAtomically.
 */
#include "platform/reports/report_render.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>

#include "core/app/messages.h"
#include "core/common/file_io.h"

namespace kalvex::report {

namespace {

// Only red, green and blue are copied, so every colour comes out opaque.
QColor qc(const Color& c) { return QColor(c.r, c.g, c.b); }
QString qs(const std::string& s) { return QString::fromStdString(s); }

// A point size that makes a font of `pt` points measure pt * 96 / 72 report
// units on a device of `dpi` logical dots per inch.
QFont qfont(const Font& f, double dpi) {
    QFont q(qs(f.name));
    // The size is divided by dpi because the painter is already scaled to report units. For 10 pt
    // on the 600-dpi PDF writer the point size is 1.6, which the device turns into 1.6 * 600 / 72
    // ≈ 13.3 pixels, read as 13.3 report units under the painter's scale. That is the same 10 * 96
    // / 72 that measure gives at 96 dpi. Sizes below 1 pt are raised to 1.
    q.setPointSizeF(std::max(1.0, f.size) * 96.0 / dpi);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    // The hint guides Qt's font matching when the named family is not installed.
    q.setStyleHint(QFont::SansSerif);
    return q;
}

// Through the one atomic writer: a device or a pipe in the file's place is
// refused, and a failed write says why (a full disk among others).
bool writeFile(const QString& path, const QByteArray& bytes, QString* error) {
    std::string why;
    // The span views the QByteArray's storage without copying it, and `bytes` outlives the call.
    const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                             std::size_t(bytes.size()));
    // encodeName gives the path in the file system's own encoding, and the reason comes back in
    // the local 8-bit encoding to match.
    if (writeFileAtomically(QFile::encodeName(path).toStdString(), span, &why)) return true;
    if (error) *error = QString::fromLocal8Bit(why.c_str());
    return false;
}

const QImage& measureDevice() {
    // A 1×1 image that claims 96 dpi, built once on first use, so font metrics taken on it come
    // out in report units whatever the screen's resolution.
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(qRound(96 / 0.0254));
        i.setDotsPerMeterY(qRound(96 / 0.0254));
        return i;
    }();
    return image;
}

Qt::PenStyle penStyle(LineStyle s) {
    switch (s) {
        case LineStyle::Dash: return Qt::DashLine;
        case LineStyle::Dot: return Qt::DotLine;
        case LineStyle::DashDot: return Qt::DashDotLine;
        case LineStyle::DashDotDot: return Qt::DashDotDotLine;
        default: return Qt::SolidLine;
    }
}

QPen pen(const Color& c, double width, LineStyle s) {
    QPen p(qc(c));
    // Widths below 0.5 unit are raised so hairlines stay visible, and flat caps end each stroke
    // exactly at its end points so frame sides do not overshoot the corners.
    p.setWidthF(std::max(width, 0.5));
    p.setStyle(penStyle(s));
    p.setCapStyle(Qt::FlatCap);
    return p;
}

void drawStyledLine(QPainter& p, QPointF a, QPointF b, const Color& c, double width, LineStyle s) {
    if (s != LineStyle::Double) {
        p.setPen(pen(c, width, s));
        p.drawLine(a, b);
        return;
    }
    // Two thin lines either side of the position.
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len = std::hypot(dx, dy);
    if (len <= 0) return;
    const double off = std::max(width, 0.8);
    const QPointF n(-dy / len * off, dx / len * off);
    p.setPen(pen(c, width * 0.6, LineStyle::Solid));
    p.drawLine(a + n, b + n);
    p.drawLine(a - n, b - n);
}

int alignFlags(HAlign h, VAlign v) {
    int f = 0;
    // Any other alignment value falls back to left and top.
    f |= h == HAlign::Center ? Qt::AlignHCenter : h == HAlign::Right ? Qt::AlignRight : Qt::AlignLeft;
    f |= v == VAlign::Center ? Qt::AlignVCenter : v == VAlign::Bottom ? Qt::AlignBottom : Qt::AlignTop;
    return f;
}

// Runs of an HTML memo on one line per '\n'.
void drawRuns(QPainter& p, const QRectF& r, const std::string& text, const Font& base, const Color& color, HAlign h,
              VAlign v, double dpi) {
    const auto runs = parseMemoHtml(text);
    // Each '\n' in a run starts a new line. Empty pieces are dropped, but their line is kept, so a
    // blank line still takes its height with no runs.
    std::vector<std::vector<TextRun>> lines(1);
    for (const TextRun& run : runs) {
        std::size_t start = 0;
        while (true) {
            const std::size_t nl = run.text.find('\n', start);
            TextRun part = run;
            part.text = run.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!part.text.empty()) lines.back().push_back(part);
            if (nl == std::string::npos) break;
            lines.emplace_back();
            start = nl + 1;
        }
    }
    auto fontOf = [&](const TextRun& run) {
        Font f = base;
        // Markup can only add bold, italic or underline to the memo's font, never take them away.
        f.bold = f.bold || run.bold;
        f.italic = f.italic || run.italic;
        f.underline = f.underline || run.underline;
        return qfont(f, dpi);
    };
    const QFontMetricsF base_m(qfont(base, dpi), p.device());
    // Every line is spaced by the base font, so bold or italic runs do not change the spacing.
    // Example: 3 lines of 16 units, centred in a box from y 0 to 100, start at 50 - 24 = 26.
    const double lineH = base_m.lineSpacing();
    const double total = lineH * double(lines.size());
    double y = v == VAlign::Top ? r.top() : v == VAlign::Bottom ? r.bottom() - total : r.center().y() - total / 2;
    for (const auto& line : lines) {
        double width = 0;
        for (const TextRun& run : line) width += QFontMetricsF(fontOf(run), p.device()).horizontalAdvance(qs(run.text));
        double x = h == HAlign::Left ? r.left() : h == HAlign::Right ? r.right() - width : r.center().x() - width / 2;
        if (width > r.width()) x = r.left();  // a line too long keeps its beginning
        for (const TextRun& run : line) {
            const QFont f = fontOf(run);
            p.setFont(f);
            p.setPen(qc(run.color.value_or(color)));
            // Each run is drawn on the base font's baseline and moves x by its own advance, so
            // runs of mixed style follow one another on the line.
            p.drawText(QPointF(x, y + base_m.ascent()), qs(run.text));
            x += QFontMetricsF(f, p.device()).horizontalAdvance(qs(run.text));
        }
        y += lineH;
    }
}

// Text in a box; turned text runs upward with its lines along the box's height.
void drawTextBox(QPainter& p, const QRectF& box, const std::string& text, const Font& font, const Color& color,
                 HAlign h, VAlign v, int rotation, bool wrap, bool html, double dpi) {
    if (text.empty()) return;
    // save and restore keep the clip and any rotation from reaching later objects. IntersectClip
    // keeps a clip that is already set, such as one from an outer box.
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    QRectF r = box;
    if (rotation == 90) {
        // Text turned by 90 is drawn in a frame whose origin is the box's bottom-left corner,
        // rotated to run upward. Width and height are swapped so the alignment acts along the
        // box's height. Any other rotation value is drawn unturned.
        p.translate(box.left(), box.bottom());
        p.rotate(-90);
        r = QRectF(0, 0, box.height(), box.width());
    }
    if (html) {
        drawRuns(p, r, text, font, color, h, v, dpi);
    } else {
        const QFont f = qfont(font, dpi);
        p.setFont(f);
        p.setPen(qc(color));
        // A line too long for its box keeps its beginning rather than being cut at both ends.
        if (!wrap && h != HAlign::Left) {
            const QFontMetricsF m(f, p.device());
            for (const QString& l : qs(text).split(QLatin1Char('\n')))
                if (m.horizontalAdvance(l) > r.width()) h = HAlign::Left;
        }
        // Without TextWordWrap each '\n' still starts a new line, but long lines are only clipped
        // by the box.
        p.drawText(r, alignFlags(h, v) | (wrap ? Qt::TextWordWrap : 0), qs(text));
    }
    p.restore();
}

void drawMemo(QPainter& p, const Memo& m, double dpi) {
    const QRectF box(m.x, m.y, m.w, m.h);
    // The fill goes first and the frame last, so neither the fill nor the text covers the borders.
    // The text is inset by 1 unit on the left and right.
    if (m.fill) p.fillRect(box, qc(*m.fill));
    drawTextBox(p, box.adjusted(1, 0, -1, 0), m.text, m.font, m.color, m.halign, m.valign, m.rotation, m.wordWrap,
                m.html, dpi);
    const Frame& f = m.frame;
    // Each side is drawn only when its bit is set in `sides`, so any mix of the four sides is
    // possible.
    if (f.sides & SideLeft) drawStyledLine(p, box.topLeft(), box.bottomLeft(), f.color, f.width, f.style);
    if (f.sides & SideTop) drawStyledLine(p, box.topLeft(), box.topRight(), f.color, f.width, f.style);
    if (f.sides & SideRight) drawStyledLine(p, box.topRight(), box.bottomRight(), f.color, f.width, f.style);
    if (f.sides & SideBottom) drawStyledLine(p, box.bottomLeft(), box.bottomRight(), f.color, f.width, f.style);
}

void drawPicture(QPainter& p, const Picture& pic, double dpi) {
    p.save();
    // Shape coordinates are relative to the picture's top-left corner.
    p.translate(pic.x, pic.y);
    for (const Shape& s : pic.shapes) {
        if (const auto* r = std::get_if<ShapeRect>(&s)) {
            const QRectF box(r->x, r->y, r->w, r->h);
            if (r->fill) p.fillRect(box, qc(*r->fill));
            if (!r->stroke) continue;
            p.setBrush(Qt::NoBrush);
            if (r->style == LineStyle::Double) {
                p.setPen(pen(r->color, r->width * 0.6, LineStyle::Solid));
                p.drawRect(box);
                // The double border is a second rectangle inset by 2 units on each side, both
                // drawn at 0.6 of the width.
                p.drawRect(box.adjusted(2, 2, -2, -2));
            } else {
                p.setPen(pen(r->color, r->width, r->style));
                p.drawRect(box);
            }
        } else if (const auto* l = std::get_if<ShapeLine>(&s)) {
            drawStyledLine(p, {l->x1, l->y1}, {l->x2, l->y2}, l->color, l->width, l->style);
        } else if (const auto* t = std::get_if<ShapeText>(&s)) {
            // Text inside pictures is always plain and never wraps.
            drawTextBox(p, QRectF(t->x, t->y, t->w, t->h), t->text, t->font, t->color, t->halign, t->valign,
                        t->rotation, false, false, dpi);
        } else if (const auto* path = std::get_if<ShapePath>(&s)) {
            // A path needs at least two points to draw anything. A closed path is filled with its
            // fill colour, and an open one is only stroked.
            if (path->points.size() < 2) continue;
            QPolygonF poly;
            for (const Point& pt : path->points) poly << QPointF(pt.x, pt.y);
            p.setPen(pen(path->color, path->width, LineStyle::Solid));
            p.setBrush(path->fill ? QBrush(qc(*path->fill)) : QBrush(Qt::NoBrush));
            if (path->closed) p.drawPolygon(poly);
            else p.drawPolyline(poly);
            // The brush is cleared after each path so its fill does not carry over to the next
            // shape.
            p.setBrush(Qt::NoBrush);
        }
    }
    p.restore();
}

std::vector<int> pageList(const Report& r, const std::vector<int>& pages) {
    // Page numbers are 1-based. Numbers out of range are dropped, and order and repeats are kept:
    // on a 3-page report {2, 5, 2} gives {2, 2}. An empty request means every page, and a report
    // with no pages gives an empty list.
    std::vector<int> out;
    if (pages.empty()) {
        for (int k = 1; k <= int(r.pages.size()); ++k) out.push_back(k);
        return out;
    }
    for (int k : pages)
        if (k >= 1 && k <= int(r.pages.size())) out.push_back(k);
    return out;
}

QPageLayout layoutOf(const Page& page) {
    // QPageSize takes its size in portrait, so the orientation is set separately. For example, 297
    // × 210 mm becomes 210 × 297 in landscape. ExactMatch keeps the exact size instead of snapping
    // to a standard paper. Zero margins put the origin at the paper's corner, and RenderPage
    // applies the report's own margins.
    const double wMm = page.width / kUnitsPerMm, hMm = page.height / kUnitsPerMm;
    const bool landscape = wMm > hMm;
    const QSizeF portrait(std::min(wMm, hMm), std::max(wMm, hMm));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

}  // namespace

std::string ReportDateTime(int language) {
    // Any language other than Russian or Polish gets the English (United Kingdom) format.
    const QLocale locale = language == LangRussian  ? QLocale(QLocale::Russian, QLocale::Russia)
                           : language == LangPolish ? QLocale(QLocale::Polish, QLocale::Poland)
                                                    : QLocale(QLocale::English, QLocale::UnitedKingdom);
    return locale.toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString();
}

TextSize QtTextMeasurer::measure(const std::string& text, const Font& font) const {
    // QFontMetricsF takes a non-const device, so the const shared image is cast.
    const QFontMetricsF m(qfont(font, 96), const_cast<QImage*>(&measureDevice()));
    const QStringList lines = qs(text).split(QLatin1Char('\n'));
    double w = 0;
    for (const QString& l : lines) w = std::max(w, m.horizontalAdvance(l));
    // The width is that of the widest line, and the height is one line spacing per line. Empty
    // text counts as one line of width 0.
    return {w, m.lineSpacing() * double(lines.size())};
}

void RenderPage(QPainter& p, const Page& page, double pixelsPerUnit) {
    // save and restore leave the caller's painter as it was. Scaling comes first, so everything
    // after it, margins included, is in report units.
    p.save();
    p.scale(pixelsPerUnit, pixelsPerUnit);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // The whole page is filled white, margins included, before anything is drawn.
    p.fillRect(QRectF(0, 0, page.width, page.height), Qt::white);
    p.translate(page.margins.left, page.margins.top);
    // The font dpi is the device's own. A painter with no device falls back to 96.
    const double dpi = p.device() ? p.device()->logicalDpiY() : 96;
    // Objects are drawn in list order, so later ones cover earlier ones. Kinds other than memo,
    // line and picture are not drawn.
    for (const Object& o : page.objects) {
        if (const auto* m = std::get_if<Memo>(&o)) drawMemo(p, *m, dpi);
        else if (const auto* l = std::get_if<Line>(&o))
            drawStyledLine(p, {l->x1, l->y1}, {l->x2, l->y2}, l->color, l->width, l->style);
        else if (const auto* pic = std::get_if<Picture>(&o)) drawPicture(p, *pic, dpi);
    }
    p.restore();
}

bool WritePdf(const Report& report, const QString& path, const std::vector<int>& pages, QString* error) {
    const std::vector<int> list = pageList(report, pages);
    if (list.empty()) {
        if (error) *error = QStringLiteral("the report has no pages to write");
        return false;
    }
    // The path is checked before rendering so a refused target costs no drawing.
    if (const std::string problem = notRegularFileProblem(QFile::encodeName(path).toStdString()); !problem.empty()) {
        if (error) *error = QString::fromLocal8Bit(problem.c_str());
        return false;
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 600 dpi each report unit is 600 / 96 = 6.25 device pixels.
        constexpr int dpi = 600;
        writer.setResolution(dpi);
        writer.setCreator(QStringLiteral("Kalvex 3 Net"));
        writer.setTitle(qs(report.title));
        // The first page's layout must be set before begin(). Every later page sets its own layout
        // before newPage(), so mixed sizes and orientations are kept.
        writer.setPageLayout(layoutOf(report.pages[std::size_t(list.front() - 1)]));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error) *error = QStringLiteral("cannot start the PDF");
            return false;
        }
        bool first = true;
        for (int k : list) {
            const Page& page = report.pages[std::size_t(k - 1)];
            if (!first) {
                writer.setPageLayout(layoutOf(page));
                writer.newPage();
            }
            first = false;
            RenderPage(painter, page, double(dpi) / 96.0);
        }
        painter.end();
    }
    return writeFile(path, bytes, error);
}

bool WritePngPages(const Report& report, const QString& path, int dpi, const std::vector<int>& pages,
                   QStringList* written, QString* error) {
    const std::vector<int> list = pageList(report, pages);
    if (list.empty()) {
        if (error) *error = QStringLiteral("the report has no pages to write");
        return false;
    }
    QString base = path;
    // A ".png" ending in any letter case is removed: "out.PNG" gives "out-1.png". Any other path
    // just gets the suffix: "out" gives "out-1.png".
    if (base.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) base.chop(4);
    // The resolution is kept between 24 and 600 dpi. At 200 dpi, s ≈ 2.083, so a page 794 units
    // wide becomes ceil(1654.2) = 1655 pixels.
    dpi = std::clamp(dpi, 24, 600);
    const double s = double(dpi) / 96.0;
    auto pageName = [&](int k) { return base + QLatin1Char('-') + QString::number(k) + QStringLiteral(".png"); };
    // No page is written when one of them would land on a device or a pipe.
    for (int k : list) {
        const std::string problem = notRegularFileProblem(QFile::encodeName(pageName(k)).toStdString());
        if (!problem.empty()) {
            if (error) *error = QString::fromLocal8Bit(problem.c_str());
            return false;
        }
    }
    // Pages are written one by one. If a later page fails, the pages already written stay on disk
    // and are already listed in `written`.
    for (int k : list) {
        const Page& page = report.pages[std::size_t(k - 1)];
        const int w = std::max(1, int(std::ceil(page.width * s))), h = std::max(1, int(std::ceil(page.height * s)));
        QImage image(w, h, QImage::Format_RGB32);
        // The dots-per-metre values store the chosen resolution in the PNG.
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        {
            // The painter must end before the image is saved, so it lives only in this block.
            QPainter painter(&image);
            RenderPage(painter, page, s);
        }
        const QString name = pageName(k);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            if (error) *error = name + QStringLiteral(": the page could not be encoded as PNG");
            return false;
        }
        if (!writeFile(name, bytes, error)) return false;
        if (written) *written << name;
    }
    return true;
}

bool PrintReport(const Report& report, QPrinter& printer, const std::vector<int>& pages) {
    const std::vector<int> list = pageList(report, pages);
    if (list.empty()) return false;
    // With full-page mode the origin is the paper's corner rather than the printer's printable
    // area, matching the zero margins from layoutOf.
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(report.pages[std::size_t(list.front() - 1)]));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    bool first = true;
    for (int k : list) {
        const Page& page = report.pages[std::size_t(k - 1)];
        if (!first) {
            printer.setPageLayout(layoutOf(page));
            printer.newPage();
        }
        first = false;
        // Scaling by the printer's resolution over 96 makes one report unit one ninety-sixth of an
        // inch on paper.
        RenderPage(painter, page, double(printer.resolution()) / 96.0);
    }
    // The result of end() reports whether the print job finished.
    return painter.end();
}

}  // namespace kalvex::report
