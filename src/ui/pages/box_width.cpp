/*
 * Holds the width of a splitter's first box: setWidth pushes a width into the splitter, and a
 * filter on the box records each resize while the box is visible.
 */
#include "ui/pages/box_width.h"

#include <QEvent>
#include <QSplitter>
#include <QWidget>

namespace kalvex {

BoxWidth::BoxWidth(QSplitter* splitter, QWidget* box)
    : QObject(box), splitter_(splitter), box_(box), width_(box->width()) {
    box_->installEventFilter(this);
}

void BoxWidth::setWidth(int width) {
    width_ = width;
    QList<int> sizes = splitter_->sizes();
    int total = 0;
    for (int s : sizes) total += s;
    if (sizes.size() < 2 || total <= width) {
        // Not laid out yet: the rest takes the space the window gives it.
        sizes = QList<int>(splitter_->count(), 10000);
        sizes[0] = width;
    } else {
        // The second widget takes the difference, so the total stays: sizes 300 and 700 with width
        // 200 become 200 and 800.
        sizes[1] += sizes[0] - width;
        sizes[0] = width;
    }
    splitter_->setSizes(sizes);
}

bool BoxWidth::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::Resize && box_->isVisible()) width_ = box_->width();
    return QObject::eventFilter(watched, event);
}

}  // namespace kalvex
