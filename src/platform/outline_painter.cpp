/*
 * Draws outline strokes with the painter's current pen, each either a straight line between two
 * points or an arc inside a bounding rectangle, all shifted by the same origin.
 */
#include "platform/outline_painter.h"

#include <QLineF>
#include <QPainter>
#include <QRectF>
#include <cmath>

namespace kalvex {

void paintOutline(QPainter& painter, const std::vector<OutlineStroke>& strokes, const QPointF& origin) {
    for (const OutlineStroke& s : strokes) {
        if (!s.arc) {
            // Lines need only their two end points moved.
            painter.drawLine(QLineF(s.x1, s.y1, s.x2, s.y2).translated(origin));
            continue;
        }
        // drawArc takes sixteenths of a degree.
        painter.drawArc(QRectF(s.left, s.top, s.width, s.height).translated(origin),
                        int(std::lround(s.startDeg * 16)), int(std::lround(s.spanDeg * 16)));
    }
}

}  // namespace kalvex
