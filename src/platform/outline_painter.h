#pragma once
// Draws the strokes of a detail's outline (core/diagrams/shape_drawing.h)
// with a painter's current pen: diagram tiles, the DXF preview and the
// report pages share it.

#include <QPointF>
#include <vector>

#include "core/diagrams/shape_drawing.h"

class QPainter;

namespace kalvex {

// Every stroke is offset by `origin`, the top-left corner of the area the
// mapping was made for, in the painter's coordinates.
void paintOutline(QPainter& painter, const std::vector<OutlineStroke>& strokes, const QPointF& origin = {});

}  // namespace kalvex
