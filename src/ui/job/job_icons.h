#pragma once
// The job tables' pictures, drawn in code so that they stay sharp at any
// screen scaling: the rotation rule icons and the toolbar button icons.

#include <QIcon>
#include <QRectF>

class QPainter;

namespace kalvex {

// The icon of rotation rule 0, 1 or 2 stretched into `square`; any other
// value draws nothing (the blank icon).
void paintRotationIcon(QPainter& painter, const QRectF& square, int rule);
QIcon rotationIcon(int rule);

enum class JobToolIcon { Sort, Tools, Trim, Tape, Rotation, Outline, Areas };
QIcon jobToolIcon(JobToolIcon which);

}  // namespace kalvex
