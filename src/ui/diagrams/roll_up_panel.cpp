/*
 * A framed panel whose first widget is a bold, full-width caption button. Clicking it flips the
 * rolled-up state, which hides or shows the body widget, turns the arrow and emits
 * `rollStateChanged`.
 */
#include "ui/diagrams/roll_up_panel.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace kalvex {

RollUpPanel::RollUpPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    bar_ = new QToolButton(this);
    bar_->setObjectName("rollBar");
    bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar_->setArrowType(Qt::DownArrow);
    bar_->setAutoRaise(true);
    bar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont bold = bar_->font();
    bold.setBold(true);
    bar_->setFont(bold);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(2, 2, 2, 2);
    layout_->setSpacing(2);
    layout_->addWidget(bar_);
    connect(bar_, &QToolButton::clicked, this, [this] { setRolledUp(!rolledUp_); });
}

void RollUpPanel::setCaption(const QString& caption) { bar_->setText(caption); }
QString RollUpPanel::caption() const { return bar_->text(); }

// The body gets stretch 1, and its visibility follows the current state, so a body set after
// rolling up starts hidden.
void RollUpPanel::setBody(QWidget* body) {
    body_ = body;
    layout_->addWidget(body, 1);
    body->setVisible(!rolledUp_);
}

void RollUpPanel::setRolledUp(bool up) {
    // Setting the same state changes nothing and emits no signal.
    if (up == rolledUp_) return;
    rolledUp_ = up;
    bar_->setArrowType(up ? Qt::RightArrow : Qt::DownArrow);
    if (body_) body_->setVisible(!up);
    emit rollStateChanged(up);
}

}  // namespace kalvex
