/*
 * Paints the status glyphs in code instead of loading image files. There is a green circle with a
 * tick, a red circle with a cross and an amber triangle with an exclamation mark. statusPicture
 * maps 57, 58 and 59 to them and returns a null pixmap for any other index. Each call paints a new
 * pixmap; nothing is cached.
 */
#include "ui/status_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace kalvex {

namespace {

QPixmap drawPicture(const QColor& fill, bool error) {
    const qreal ratio = 2.0;  // drawn at twice the size for crisp high-DPI output
    // A 32 by 32 pixel buffer with a device pixel ratio of 2 lets the painter work in 16 by 16
    // logical units. The circle is inset by half a unit so its 1-unit outline stays inside the
    // pixmap.
    QPixmap pm(int(16 * ratio), int(16 * ratio));
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);

    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fill.darker(130), 1.0));
    p.setBrush(fill);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));

    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (error) {
        // The cross runs corner to corner within (5,5) to (11,11), inside the circle.
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
    } else {
        QPainterPath tick;
        // The tick runs down to (7,11) and then up to (11.5,5.5).
        tick.moveTo(4.5, 8.5);
        tick.lineTo(7, 11);
        tick.lineTo(11.5, 5.5);
        p.drawPath(tick);
    }
    return pm;
}

// An amber triangle with an exclamation mark.
QPixmap drawWarning() {
    const qreal ratio = 2.0;
    QPixmap pm(int(16 * ratio), int(16 * ratio));
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);

    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill(0xe8, 0xa3, 0x17);
    p.setPen(QPen(fill.darker(130), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    // The apex sits at the centre line x = 8 and the base at y = 14.8, leaving room for the
    // outline.
    p.drawPolygon(QPolygonF({QPointF(8, 0.8), QPointF(15.3, 14.8), QPointF(0.7, 14.8)}));
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 5.5), QPointF(8, 9.5));
    // The dot sits below the stroke, which ends at y = 9.5.
    p.drawPoint(QPointF(8, 12.3));
    return pm;
}

}  // namespace

QPixmap statusPicture(int index) {
    switch (index) {
    case kInfoPicture: return drawPicture(QColor(0x2e, 0x8b, 0x57), false);
    case kErrorPicture: return drawPicture(QColor(0xd0, 0x32, 0x2a), true);
    case kWarningPicture: return drawWarning();
    // Any other index, including 0, gives a null pixmap, which the status panel treats as showing
    // no picture.
    default: return {};
    }
}

}  // namespace kalvex
