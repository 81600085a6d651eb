/*
 * Paints and hit-tests the cutting-diagram widgets. MList draws one sheet with waste shading, cut
 * lines or a numbered cut sequence, then its detail (TDetail) and remainder (TRest) tiles;
 * UnplacedStrip draws the details not yet placed. Both own their tiles in the order added and
 * paint them through a shared DiagramPaintContext, which supplies 16x16 material textures, their
 * luminance for choosing readable colours, options and the layout store's shown slot. Mouse moves
 * and presses become signals naming the tile under the cursor, and drag events are ignored.
 */
#include "ui/diagrams/diagram_controls.h"

#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

#include "core/cutting/cut_sequence.h"
#include "core/diagrams/diagram_drawing.h"
#include "core/diagrams/shape_drawing.h"
#include "core/diagrams/text_helpers.h"
#include "core/engine/slot_materials.h"
#include "platform/outline_painter.h"

namespace kalvex {

namespace {

const QColor kNavy(0, 0, 128);
const QColor kPlainFill(222, 214, 198);  // a material without a picture

QColor qcolor(Rgba c) { return QColor(c.r, c.g, c.b, c.a); }

// A null or unconvertible texture is measured as one pixel of kPlainFill, the colour tileTexture
// paints instead, so text colours match what is shown; no result from MeanLuminance counts as 1.0.
double luminanceOf(const QPixmap& texture) {
    QImage image = texture.isNull() ? QImage() : texture.toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        image = QImage(1, 1, QImage::Format_ARGB32);
        image.fill(kPlainFill);
    }
    // The ARGB32 rows are copied into one flat pixel list for MeanLuminance.
    std::vector<std::uint32_t> pixels;
    pixels.reserve(std::size_t(image.width()) * std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        pixels.insert(pixels.end(), line, line + image.width());
    }
    return MeanLuminance(pixels).value_or(1.0);
}

QFont tileFont() {
    QFont font("Arial");
    font.setPointSize(7);
    return font;
}

QString detailLength(double v, const Options* o) {
    // Without options, or with a DetailLenScale of 0, the length is formatted with no decimals and
    // no scaling.
    if (!o || o->DetailLenScale == 0) return QString::fromStdString(formatFixed(v, 0));
    return QString::fromStdString(formatScaled(v, o->DetailLenScale, o->DetailLenDigits));
}

TextExtent extentOf(const QFontMetrics& fm, const QString& text) {
    return {fm.horizontalAdvance(text), fm.height()};
}

// A 1-pixel frame over (left, top, right, bottom) exclusive of right and
// bottom, as the canvas draws a rectangle.
void frame(QPainter& p, int left, int top, int right, int bottom) {
    // Nothing is drawn under 1 pixel wide or high. With a 1-pixel pen drawRect covers width + 1
    // pixels, hence the -1: left 10, right 20 draws columns 10 to 19.
    if (right - left < 1 || bottom - top < 1) return;
    p.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void drawLabels(QPainter& p, const QRect& r, const QString& center, const QString& a, const QString& b, bool turned,
                bool alwaysCenter) {
    const QFontMetrics fm(p.font());
    // PlaceTileLabels decides from the measured texts which labels fit the tile and where.
    const TileLabels l =
        PlaceTileLabels(r.width(), r.height(), extentOf(fm, center), extentOf(fm, a), extentOf(fm, b), turned, alwaysCenter);
    if (l.sizes) {
        // Side a is written across, side b turned upright; both only when sizes fit.
        drawTurnedText(p, r.x() + l.aX, r.y() + l.aY, a, 0);
        drawTurnedText(p, r.x() + l.bX, r.y() + l.bY, b, 90);
    }
    // The number can be turned on its own when it fits only upright.
    if (l.number) drawTurnedText(p, r.x() + l.numberX, r.y() + l.numberY, center, l.numberTurned ? 90 : 0);
}

}  // namespace

QPixmap DiagramPaintContext::texture(int matIndex) const {
    // An index out of range gives a null pixmap, which tileTexture paints as plain fill.
    if (matIndex >= 0 && matIndex < textures.size()) return textures[matIndex];
    return {};
}

void DiagramPaintContext::setTextures(const QList<QPixmap>& pictures) {
    textures.clear();
    luminance.clear();
    for (const QPixmap& t : pictures) {
        // Pictures are kept at 16x16 and a null one stays null; luminance is measured on the
        // stored copy, so both lists stay aligned by material index.
        textures << (t.isNull() || t.size() == QSize(16, 16) ? t
                                                             : t.scaled(16, 16, Qt::IgnoreAspectRatio,
                                                                        Qt::SmoothTransformation));
        luminance << luminanceOf(textures.back());
    }
}

TileColours DiagramPaintContext::colours(int matIndex) const {
    // The cached luminance is used when present; otherwise it is measured now from the texture.
    const double l = matIndex >= 0 && matIndex < luminance.size() ? luminance[matIndex] : luminanceOf(texture(matIndex));
    return ChooseTileColours(matIndex, l);
}

float DiagramPaintContext::kerf(int matIndex) const {
    if (!store) return 0;
    // With no store the kerf is 0; otherwise it comes from the shown slot.
    return SlotKerf(*store, store->ShownSlot, matIndex);
}

void tileTexture(QPainter& p, const QRect& rect, const QPixmap& texture) {
    if (texture.isNull()) {
        p.fillRect(rect, kPlainFill);
        return;
    }
    // A texture not already 16x16 is scaled here with Qt's default fast transformation.
    const QPixmap tile = texture.size() == QSize(16, 16) ? texture : texture.scaled(16, 16);
    p.drawTiledPixmap(rect, tile);
}

// (x, y) is the text's top-left corner: adding the ascent turns it into the baseline. For 90 the
// painter turns by -90 around (x, y), so the text reads upward, and the painter state is restored
// afterwards.
void drawTurnedText(QPainter& p, int x, int y, const QString& text, int angle) {
    const int ascent = p.fontMetrics().ascent();
    if (angle == 0) {
        p.drawText(x, y + ascent, text);
        return;
    }
    p.save();
    p.translate(x, y);
    p.rotate(-angle);
    p.drawText(0, ascent, text);
    p.restore();
}

// ---- TDetail ----

void TDetail::paint(QPainter& p, const DiagramPaintContext& context) const {
    // Texture first, then frames, outline and labels on top of it.
    tileTexture(p, rect, context.texture(record.MatIndex));
    const TileColours colours = context.colours(record.MatIndex);
    const QColor lines = qcolor(colours.lines);
    const QColor gapLines = qcolor(colours.gapLines);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(lines, 1));
    frame(p, rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height());

    // The gap applies only to records with SetZ set.
    const double gap = record.SetZ ? context.gap() : 0.0;
    // A negative inset means no inner gap frame is drawn.
    const int d = GapFrameInset(gap, record.SetZ != 0, record.PD, Scale);
    if (d >= 0) {
        p.setPen(QPen(gapLines, 1));
        frame(p, rect.left() + d, rect.top() + d, rect.left() + rect.width() - d, rect.top() + rect.height() - d);
    }
    // Only an 'A' record with a nonzero Fold gets its outline, clipped to the tile so strokes
    // never spill onto neighbours.
    if (record.PD == 'A' && record.Fold != 0 && context.store) {
        p.save();
        p.setClipRect(rect, Qt::IntersectClip);
        p.setPen(QPen(gapLines, 1));
        const ShapeStore& shapes = context.store->slot(context.store->ShownSlot).Shapes;
        paintOutline(p, OutlineStrokes(shapes, record.Fold, Rotated, TileOutlineMapping(Scale, gap, rect.height())),
                     rect.topLeft());
        p.restore();
    }

    p.setPen(qcolor(colours.text));
    // A rotated tile swaps X and Y, so a is always the length shown across the tile.
    const QString a = detailLength(Rotated ? record.Y : record.X, context.options);
    const QString b = detailLength(Rotated ? record.X : record.Y, context.options);
    drawLabels(p, rect, QString::number(record.NC), a, b, Rotated, false);
}

// ---- TRest ----

void TRest::paint(QPainter& p, const DiagramPaintContext& context) const {
    // A white frame around a navy interior inset by one pixel; the interior is filled only above 2
    // pixels each way, so the inset rectangle is not empty.
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    frame(p, rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height());
    if (rect.width() > 2 && rect.height() > 2) p.fillRect(rect.adjusted(1, 1, -1, -1), kNavy);
    p.setPen(Qt::white);
    // The R mark is always centred and never turned; its sizes are written across.
    drawLabels(p, rect, QStringLiteral("R"), detailLength(record.W, context.options),
               detailLength(record.H, context.options), false, true);
}

// ---- MList ----

MList::MList(QWidget* parent, const QRect& geometry, const List& sheet, int sheetIndex, const QString& materialName,
             const DiagramPaintContext* context)
    : QWidget(parent), sheet_(sheet), tag_(sheetIndex), materialName_(materialName), context_(context) {
    // The sheet is copied without its cuts and with CutLength 0; cut lines are read from the
    // store's shown slot when painting.
    setObjectName(QStringLiteral("MList"));
    sheet_.Cuts.clear();
    sheet_.CutLength = 0;
    setGeometry(geometry);
    // A fixed size keeps the layout from stretching the sheet away from its pixel scale.
    setFixedSize(geometry.size());
    setMouseTracking(true);
    setAcceptDrops(true);
    // paintSheet fills the whole widget every time, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// A zero area gives 0 instead of dividing: WasteArea 50 of Area 200 gives 25.
float MList::WastePercent() const { return sheet_.Area != 0 ? sheet_.WasteArea * 100 / sheet_.Area : 0; }
float MList::RestPercent() const { return sheet_.Area != 0 ? sheet_.RestArea * 100 / sheet_.Area : 0; }

TDetail& MList::addDetail(TDetail tile) {
    // Each tile is held by pointer, so the returned reference stays valid as more tiles are added.
    details_.push_back(std::make_unique<TDetail>(std::move(tile)));
    return *details_.back();
}

TRest& MList::addRest(TRest tile) {
    rests_.push_back(std::make_unique<TRest>(std::move(tile)));
    update(rests_.back()->rect);
    return *rests_.back();
}

void MList::clearTiles() {
    details_.clear();
    rests_.clear();
    update();
}

void MList::updateSheet(const List& record) {
    // A new record replaces the sheet but keeps the current CutLength and again drops Cuts.
    const float cutLength = sheet_.CutLength;
    sheet_ = record;
    sheet_.Cuts.clear();
    sheet_.CutLength = cutLength;
}

DiagramHit MList::hitTest(const QPoint& pos) const {
    // Rests are tried before details and the last added first, matching paint order, where rests
    // are drawn after details.
    for (auto it = rests_.rbegin(); it != rests_.rend(); ++it)
        if ((*it)->rect.contains(pos)) return {nullptr, it->get()};
    for (auto it = details_.rbegin(); it != details_.rend(); ++it)
        if ((*it)->rect.contains(pos)) return {it->get(), nullptr};
    return {};
}

void MList::paintSheet(QPainter& p) const {
    // Waste shade and hatch cover the whole sheet before any tile is painted over them.
    tileTexture(p, rect(), context_->texture(sheet_.MatIndex));
    // Whatever no tile covers is waste: shaded and hatched so that it never
    // reads as a detail.
    const TileColours colours = context_->colours(sheet_.MatIndex);
    p.fillRect(rect(), qcolor(colours.wasteShade));
    p.fillRect(rect(), QBrush(qcolor(colours.wasteHatch), Qt::BDiagPattern));
    const LayoutStore* store = context_->store;
    // Plain cut lines are skipped when cut numbers are shown, since that mode draws its own lines,
    // and while the shown slot is busy.
    if (context_->ShowCutLines && !context_->ShowCutNumbers && store && !store->slotBusy(store->ShownSlot)) {
        const auto& sheets = store->slot(store->ShownSlot).Sheets;
        const auto m = std::size_t(sheet_.MatIndex);
        // tag_ is the sheet's index within its material; an index outside the store's lists draws
        // no lines.
        if (m < sheets.size() && tag_ >= 0 && std::size_t(tag_) < sheets[m].size()) {
            const QPen under(qcolor(colours.cutUnder), 1);
            const QPen dots(qcolor(colours.cutDots), 1, Qt::DotLine);
            const float kerf = context_->kerf(sheet_.MatIndex);
            const float s = context_->PixelScale;
            for (const CutSegment& c : sheets[m][std::size_t(tag_)].Cuts)
                for (const PixelLine& l : CutSegmentPixelLines(c, kerf, s, context_->placeBottomUp())) {
                    // The solid line keeps the dots visible on textures of their own colour.
                    p.setPen(under);
                    p.drawLine(l.x1, l.y1, l.x2, l.y2);
                    p.setPen(dots);
                    p.drawLine(l.x1, l.y1, l.x2, l.y2);
                }
        }
    }
    // A sheet cut more than once gets a 2-pixel red line along its right edge.
    if (sheet_.Copies > 1) {
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(width() - 1, 0, width() - 1, height());
    }
}

void MList::paintCutSequence(QPainter& p) const {
    const LayoutStore* store = context_->store;
    // Nothing is drawn while the shown slot is busy or without a store.
    if (!store || store->slotBusy(store->ShownSlot)) return;
    const SheetCutSequence seq =
        BuildCutSequence(SheetCutInputOf(*store, store->ShownSlot, sheet_.MatIndex, tag_));
    const double k = context_->PixelScale;
    const QColor red(200, 0, 0);
    // Lines first, every circle over them: a number is never crossed out.
    std::vector<QPointF> centres;
    for (const SequenceCut& c : seq.cuts) {
        // The line runs through the middle of the kerf: pos 100, kerf 4, scale 0.5 gives (100 + 2)
        // * 0.5 = 51.
        const double mid = (c.pos + c.kerf / 2) * k;
        const QPointF a = c.direction == CutDirection::Vertical ? QPointF(mid, c.from * k) : QPointF(c.from * k, mid);
        const QPointF b = c.direction == CutDirection::Vertical ? QPointF(mid, c.to * k) : QPointF(c.to * k, mid);
        // A 3-pixel white line under the 1-pixel red one keeps cuts visible on dark textures.
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(a, b);
        p.setPen(QPen(red, 1));
        p.drawLine(a, b);
        centres.push_back((a + b) / 2);
    }
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    const QFontMetrics metrics(font);
    for (std::size_t i = 0; i < seq.cuts.size(); ++i) {
        const QString number = QString::number(seq.cuts[i].number);
        // The disc fits the text height or the number's width plus 4: height 12 and a 6-pixel "7"
        // give max(12, 10) / 2 + 1 = 7.
        const double r = std::max(metrics.height(), metrics.horizontalAdvance(number) + 4) / 2.0 + 1;
        // Trim cuts run along the sheet's edges: their circles stay whole.
        centres[i].setX(std::clamp(centres[i].x(), r + 1, std::max(r + 1, width() - r - 2)));
        centres[i].setY(std::clamp(centres[i].y(), r + 1, std::max(r + 1, height() - r - 2)));
        // White discs with a dark rim read on every texture, as the labels do.
        p.setPen(QPen(red, 1.5));
        p.setBrush(Qt::white);
        p.drawEllipse(centres[i], r, r);
        p.setPen(Qt::black);
        p.drawText(QRectF(centres[i].x() - r, centres[i].y() - r, 2 * r, 2 * r), Qt::AlignCenter, number);
    }
    // The brush is reset so later drawing on this painter is not filled white.
    p.setBrush(Qt::NoBrush);
}

// Only tiles meeting the dirty rectangle are painted; any exception ends painting quietly, leaving
// what was already drawn.
void MList::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    try {
        paintSheet(p);
        p.setFont(tileFont());
        const QRect dirty = event->rect();
        for (const auto& d : details_)
            if (d->rect.intersects(dirty)) d->paint(p, *context_);
        for (const auto& r : rests_)
            if (r->rect.intersects(dirty)) r->paint(p, *context_);
        if (context_->ShowCutNumbers) paintCutSequence(p);
    } catch (...) {
        // A damaged record must not stop the page from painting.
    }
}

void MList::mouseMoveEvent(QMouseEvent* event) {
    // Emitted on every move, with both pointers null over bare sheet, so listeners can clear a
    // hover.
    const DiagramHit hit = hitTest(event->position().toPoint());
    emit hovered(this, hit.detail, hit.rest);
    QWidget::mouseMoveEvent(event);
}

void MList::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const DiagramHit hit = hitTest(pos);
    // The same priority as hitTest: a rest, then a detail, else the bare sheet with the click
    // position.
    if (hit.rest)
        emit restPressed(this, hit.rest, event);
    else if (hit.detail)
        emit detailPressed(this, hit.detail, event);
    else
        emit sheetPressed(this, pos, event);
}

// Drops are accepted at widget level, but entering and moving drags are ignored here.
void MList::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }
void MList::dragMoveEvent(QDragMoveEvent* event) { event->ignore(); }

// ---- UnplacedStrip ----

UnplacedStrip::UnplacedStrip(const DiagramPaintContext* context, QWidget* parent) : QWidget(parent), context_(context) {
    // Mouse tracking lets hover signals come without a pressed button.
    setObjectName(QStringLiteral("SBUContents"));
    setMouseTracking(true);
    setAcceptDrops(true);
}

void UnplacedStrip::clear() {
    details_.clear();
    update();
}

TDetail& UnplacedStrip::addDetail(TDetail tile) {
    details_.push_back(std::make_unique<TDetail>(std::move(tile)));
    return *details_.back();
}

void UnplacedStrip::fitToTiles() {
    // Starting from a 1x1 rectangle at the origin keeps a small size when empty. QRect's right()
    // is left + width - 1, so a tile at (0, 0) sized 100x50 resizes the strip to 105 x 52.
    QRect bounds(0, 0, 1, 1);
    for (const auto& d : details_) bounds = bounds.united(d->rect);
    resize(bounds.right() + 6, bounds.bottom() + 3);
    update();
}

// The last added tile wins where tiles overlap, as it is painted last.
const TDetail* UnplacedStrip::hitTest(const QPoint& pos) const {
    for (auto it = details_.rbegin(); it != details_.rend(); ++it)
        if ((*it)->rect.contains(pos)) return it->get();
    return nullptr;
}

void UnplacedStrip::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    try {
        p.setFont(tileFont());
        for (const auto& d : details_)
            if (d->rect.intersects(event->rect())) d->paint(p, *context_);
    } catch (...) {
    }
}

void UnplacedStrip::mouseMoveEvent(QMouseEvent* event) {
    // Unlike MList, nothing is emitted over empty space.
    if (const TDetail* d = hitTest(event->position().toPoint())) emit hovered(d);
    QWidget::mouseMoveEvent(event);
}

void UnplacedStrip::mousePressEvent(QMouseEvent* event) {
    // A press on empty space emits nothing.
    if (const TDetail* d = hitTest(event->position().toPoint())) emit detailPressed(d, event);
}

// Drags entering the strip are ignored.
void UnplacedStrip::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }

}  // namespace kalvex
