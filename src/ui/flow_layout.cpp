/*
 * Implements a wrapping QLayout. Its items sit in items_ in insertion order, and the layout
 * deletes them when it is destroyed. One routine, arrange, both measures and places them:
 * heightForWidth calls it without placing and setGeometry calls it with placing, so both cut the
 * rows at the same points. sizeHint asks for a single row, and minimumSize asks only for the
 * widest item.
 */
#include "ui/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace kalvex {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent) {
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

// takeAt shrinks items_, so the loop stops at an empty list. Deleting a QWidgetItem does not
// delete its widget.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

void FlowLayout::insertWidget(int index, QWidget* widget) {
    addChildWidget(widget);
    // The index is clamped, so a negative index inserts at the front and an index past the end
    // appends: index 10 with 3 items inserts at 3. invalidate makes the next layout pass wrap the
    // rows again.
    items_.insert(std::clamp(index, 0, int(items_.size())), new QWidgetItem(widget));
    invalidate();
}

int FlowLayout::count() const { return int(items_.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

// Only the width is claimed as expandable; the height follows from heightForWidth.
Qt::Orientations FlowLayout::expandingDirections() const { return Qt::Horizontal; }

bool FlowLayout::hasHeightForWidth() const { return true; }

// Measures only: a zero-height rect with apply off moves nothing and returns the height the rows
// need.
int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
    // As narrow as the widest single item: everything else wraps.
    QSize size;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // One row: the width the items would like, side by side.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    // Gaps are counted only between shown items: widths 50, 60 and 70 with spacing 4 give 188 plus
    // margins.
    return QSize(width + std::max(0, shown - 1) * spacing() + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = spacing();
    int top = area.y();
    int used = 0;
    int i = 0;
    const int n = int(items_.size());
    while (i < n) {
        // Take items into this row while their wished widths fit; an item
        // wider than the whole row gets a row of its own, squeezed.
        int end = i;
        int width = 0;
        int height = 0;
        int expanding = 0;
        for (; end < n; ++end) {
            const QLayoutItem* item = items_[end];
            if (item->isEmpty()) continue;
            // The wish is capped at the row width, and the first item of a row always fits (width
            // is still 0). Each row therefore takes at least one item and the loop always
            // advances.
            const int wish = std::min(item->sizeHint().width(), area.width());
            const int next = width == 0 ? wish : width + gap + wish;
            // With a row 200 wide and a gap of 4, wishes of 120 and 90 need 214, so the 90 item
            // starts the next row.
            if (width > 0 && next > area.width()) break;
            width = next;
            height = std::max(height, item->sizeHint().height());
            if (item->expandingDirections() & Qt::Horizontal) ++expanding;
        }
        if (apply) {
            // The leftover width is split among the horizontally expanding items. The divisor
            // shrinks as each share is taken, so the remainder goes to the last one: 10 pixels
            // over 3 items give 3, 3 and 4.
            int extra = std::max(0, area.width() - width);
            int x = area.x();
            for (int k = i; k < end; ++k) {
                QLayoutItem* item = items_[k];
                if (item->isEmpty()) continue;
                // An item is never narrower than its minimum width, even when that pushes it past
                // the row.
                int w = std::max(std::min(item->sizeHint().width(), area.width()), item->minimumSize().width());
                if (expanding > 0 && (item->expandingDirections() & Qt::Horizontal)) {
                    const int share = extra / expanding;
                    w += share;
                    extra -= share;
                    --expanding;
                }
                const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
                // Each item is centred vertically in its row, and its height is capped at the row
                // height.
                item->setGeometry(QRect(x, top + (height - std::min(h, height)) / 2, w, std::min(h, height)));
                x += w + gap;
            }
        }
        // Measured to the bottom of the last row, without the trailing gap. With no items the
        // result is the margins alone.
        used = top + height - area.y();
        top += height + gap;
        i = end;
    }
    const QMargins m = contentsMargins();
    return used + m.top() + m.bottom();
}

}  // namespace kalvex
