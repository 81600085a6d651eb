/*
 * Draws a fixed-size round indicator whose fill follows the flag given to setConnected, which also
 * sets the tool tip and schedules a repaint.
 */
#include "ui/database/lamp.h"

#include <QPainter>

namespace kalvex {

Lamp::Lamp(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(12, 12);
}

void Lamp::setConnected(bool on, const QString& hint) {
    on_ = on;
    setToolTip(hint);
    update();
}

QColor Lamp::color() const {
    return on_ ? QColor(Qt::green) /* lime, #00ff00 */ : QColor(Qt::red);
}

void Lamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Two pixels under the shorter side keeps the 1-pixel rim unclipped: at the 16x16 hint the
    // circle is 14 across, offset 1 each way.
    const int side = qMin(width(), height()) - 2;
    const QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(color());
    p.drawEllipse(r);
}

}  // namespace kalvex
