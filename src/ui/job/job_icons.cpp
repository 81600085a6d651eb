/*
 * Draws the job tables' icons in code on a 16-unit square that is scaled to whatever size is asked
 * for. onGrid maps that square onto a target rectangle, and every drawing goes through it.
 * iconFrom renders one drawing into pixmaps at several screen scalings, so a QIcon can pick a
 * sharp one. paintRotationIcon paints the three rotation rules straight onto a painter, such as a
 * grid cell, while rotationIcon and jobToolIcon wrap drawings into icons.
 */
#include "ui/job/job_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace kalvex {

namespace {

// Icons are drawn on a 16 x 16 grid and scaled to the target.
using Drawing = std::function<void(QPainter&)>;

// Maps the 16 x 16 grid onto `target`; for example, a 24 x 24 target scales by 1.5, so the point
// (8, 8) lands at (12, 12) past the target's corner. save/restore keeps the transform from
// leaking, which lets calls nest, as rule 2 does.
void onGrid(QPainter& p, const QRectF& target, const Drawing& draw) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(target.topLeft());
    p.scale(target.width() / 16.0, target.height() / 16.0);
    draw(p);
    p.restore();
}

// The sides are 16, 24, 32 and 48 pixels; the device pixel ratio makes each one report a 16-unit
// logical size.
QIcon iconFrom(const Drawing& draw) {
    QIcon icon;
    for (qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
        const int side = qRound(16 * ratio);
        QPixmap pm(side, side);
        // A new QPixmap has undefined contents, so it is cleared before the drawing lays its
        // shapes on top.
        pm.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixmap gets its ratio and is copied into
            // the icon.
            QPainter p(&pm);
            onGrid(p, QRectF(0, 0, side, side), draw);
        }
        pm.setDevicePixelRatio(ratio);
        icon.addPixmap(pm);
    }
    return icon;
}

// A curved arrow a quarter turn round (8, 8), head at its end.
void quarterArrow(QPainter& p, const QColor& colour) {
    // Qt angles run counter-clockwise from three o'clock, so the sweep of -110 goes clockwise from
    // 160 to 50 degrees. The head is placed at the arc's end point.
    QPainterPath arc;
    arc.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 160);
    arc.arcTo(QRectF(2.5, 2.5, 11, 11), 160, -110);
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    const QPointF end = arc.currentPosition();
    QPolygonF head;
    head << end + QPointF(-3.2, -1.6) << end + QPointF(1.6, 0.6) << end + QPointF(-1.4, 3.4);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(head);
}

// Paints an outlined rectangle with the same grey-blue border for every panel; the .5 coordinates
// put the 1-unit border on pixel centres at scale 1.
void panel(QPainter& p, const QRectF& r, const QColor& fill) {
    p.setPen(QPen(QColor(70, 80, 95), 1));
    p.setBrush(fill);
    p.drawRect(r);
}

}  // namespace

void paintRotationIcon(QPainter& painter, const QRectF& square, int rule) {
    switch (rule) {
        // Rule 0: a panel crossed by a red circle and slash.
        case 0:
            onGrid(painter, square, [](QPainter& p) {
                panel(p, QRectF(4.5, 1.5, 7, 13), QColor(226, 232, 240));
                p.setPen(QPen(QColor(200, 40, 40), 1.8, Qt::SolidLine, Qt::RoundCap));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(QRectF(3, 4, 10, 10));
                p.drawLine(QPointF(4.6, 12.4), QPointF(11.4, 5.6));
            });
            break;
        // Rule 1: a flat panel with a green quarter arrow.
        case 1:
            onGrid(painter, square, [](QPainter& p) {
                panel(p, QRectF(5.5, 5.5, 9, 5), QColor(214, 236, 214));
                quarterArrow(p, QColor(20, 120, 50));
            });
            break;
        case 2:
            onGrid(painter, square, [](QPainter& p) {
                panel(p, QRectF(1.5, 8.5, 6, 6), QColor(250, 224, 190));
                panel(p, QRectF(8.5, 8.5, 6, 6), QColor(250, 224, 190));
                p.setPen(QPen(QColor(70, 80, 95), 1));
                p.drawLine(QPointF(7.5, 11.5), QPointF(8.5, 11.5));
                // This nested grid maps 16 units onto 12 (a scale of 0.75) and is shifted up one
                // unit, so a smaller orange arrow sits above the two joined squares.
                onGrid(p, QRectF(2, -1, 12, 12), [](QPainter& q) { quarterArrow(q, QColor(210, 110, 0)); });
            });
            break;
        default:
            break;
    }
}

QIcon rotationIcon(int rule) {
    // Paints the rule on the full 16-unit square, so the icon matches the cell painting.
    return iconFrom([rule](QPainter& p) { paintRotationIcon(p, QRectF(0, 0, 16, 16), rule); });
}

QIcon jobToolIcon(JobToolIcon which) {
    const QColor ink(45, 55, 72);
    const QColor accent(30, 100, 200);
    switch (which) {
        case JobToolIcon::Sort:
            // Three lines grow longer (ending at 4.5, 7 and 9.5) beside a downward arrow.
            return iconFrom([=](QPainter& p) {
                p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
                for (int i = 0; i < 3; ++i) p.drawLine(QPointF(1.5, 3.5 + 4.5 * i), QPointF(4.5 + 2.5 * i, 3.5 + 4.5 * i));
                p.setPen(QPen(accent, 1.6, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(12, 2), QPointF(12, 13.5));
                p.setPen(Qt::NoPen);
                p.setBrush(accent);
                p.drawPolygon(QPolygonF() << QPointF(8.5, 10.5) << QPointF(15.5, 10.5) << QPointF(12, 15));
            });
        case JobToolIcon::Tools:
            return iconFrom([=](QPainter& p) {
                p.setPen(QPen(ink, 1));
                p.setBrush(QColor(250, 250, 250));
                p.drawRect(QRectF(1.5, 1.5, 13, 13));
                p.setPen(QPen(ink, 1));
                p.drawLine(QPointF(1.5, 5.5), QPointF(14.5, 5.5));
                p.drawLine(QPointF(1.5, 10), QPointF(14.5, 10));
                p.drawLine(QPointF(5.5, 1.5), QPointF(5.5, 14.5));
                // A translucent accent fill (alpha 110) highlights one cell of the table.
                p.fillRect(QRectF(6, 6, 8.5, 3.5), QColor(accent.red(), accent.green(), accent.blue(), 110));
            });
        case JobToolIcon::Trim:
            return iconFrom([=](QPainter& p) {
                p.fillRect(QRectF(1, 1, 14, 14), QColor(192, 220, 192));
                p.setPen(QPen(QColor(0, 0, 128), 2));
                p.drawLine(QPointF(2, 1.5), QPointF(2, 14.5));
                p.drawLine(QPointF(1.5, 2), QPointF(14.5, 2));
                p.setPen(QPen(QColor(0, 0, 128), 1, Qt::DotLine));
                p.drawLine(QPointF(14.5, 2), QPointF(14.5, 14.5));
                p.drawLine(QPointF(2, 14.5), QPointF(14.5, 14.5));
            });
        case JobToolIcon::Tape:
            return iconFrom([=](QPainter& p) {
                p.fillRect(QRectF(1.5, 1.5, 13, 13), QColor(166, 202, 240));
                p.setPen(QPen(Qt::black, 2));
                p.drawLine(QPointF(1.5, 1.5), QPointF(14.5, 1.5));
                p.drawLine(QPointF(14.5, 1.5), QPointF(14.5, 14.5));
                p.setPen(QPen(QColor(110, 120, 135), 1));
                p.drawLine(QPointF(1.5, 1.5), QPointF(1.5, 14.5));
                p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
            });
        case JobToolIcon::Rotation:
            // Reuses the rule 1 rotation picture.
            return rotationIcon(1);
        case JobToolIcon::Outline:
            return iconFrom([=](QPainter& p) {
                QPainterPath path;
                path.moveTo(2, 14);
                path.lineTo(2, 5);
                path.quadTo(2, 2, 5, 2);
                path.lineTo(14, 2);
                path.lineTo(14, 9);
                // The circle centred on (14, 14) with radius 5 starts at (14, 9), where the line
                // ends, and sweeps to (9, 14). This cuts a rounded notch into the lower-right
                // corner before the path closes back to (2, 14).
                path.arcTo(QRectF(9, 9, 10, 10), 90, 90);
                path.closeSubpath();
                p.setPen(QPen(accent, 1.4));
                p.setBrush(QColor(220, 232, 250));
                p.drawPath(path);
            });
        case JobToolIcon::Areas:
            return iconFrom([=](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(120, 160, 210));
                p.drawRect(QRectF(2, 6, 5, 9));
                p.setBrush(QColor(230, 150, 60));
                p.drawRect(QRectF(9, 3, 5, 12));
                p.setPen(QPen(ink, 1));
                p.drawLine(QPointF(1, 15.5), QPointF(15, 15.5));
            });
    }
    // Reached only for a value outside the enum; it gives a null icon.
    return {};
}

}  // namespace kalvex
