/*
 * Builds the floating group boxes that the job screen shows over its tables. Each one starts
 * hidden and appears where showAt places it. TrimPanel edits four side trims, or one value for all
 * sides when its box is checked. TapePanel offers four pickers, and MultiplyPanel offers one field
 * in which Enter and Escape act as its buttons. Every panel takes its texts in applyTexts, which
 * resizes it to fit, so texts can be applied again after a language change.
 */
#include "ui/job/job_panels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app/messages.h"
#include "core/job/commands.h"
#include "ui/job/key_filter.h"
#include "ui/ui_text.h"

namespace kalvex {

namespace {


// Uses the core table's number format, so the fields show values as the tables do.
QString number(double v) { return QString::fromStdString(FormatTableNumber(v)); }

// Right-aligned, at most 90 pixels wide, and handed to makeUnsignedNumberField to limit what can
// be typed.
QLineEdit* numberField(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(90);
    makeUnsignedNumberField(edit);
    return edit;
}

// The leading stretch pushes both buttons to the right edge; the caller's layout takes ownership
// of the row.
QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

}  // namespace

FloatingPanel::FloatingPanel(QWidget* parent) : QGroupBox(parent) {
    // Fills the background so the panel hides the widgets it floats over.
    setAutoFillBackground(true);
    // The bold font applies to the title only; the child widgets are reset to normal weight. The
    // top padding leaves room for the title, which is placed inside the padding.
    setStyleSheet(QStringLiteral(
        "QGroupBox { background: #fbfcfe; border: 1px solid #8a9ab0; border-radius: 4px;"
        " margin-top: 0px; padding: 6px; padding-top: 1.7em; font-weight: bold; }"
        " QGroupBox::title { subcontrol-origin: padding; subcontrol-position: top left; left: 8px; top: 5px;"
        " color: #1f3b63; }"
        " QLabel, QCheckBox, QLineEdit, QPushButton, QComboBox { font-weight: normal; }"));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(14);
    shadow->setOffset(2, 3);
    shadow->setColor(QColor(0, 0, 0, 90));
    setGraphicsEffect(shadow);
    // Panels start invisible, and showAt is the way to bring one up.
    hide();
}

void FloatingPanel::showAt(const QPoint& topLeft) {
    move(topLeft);
    show();
    // Raises after showing, so the panel stacks above the sibling widgets beneath it.
    raise();
}

TrimPanel::TrimPanel(QWidget* parent) : FloatingPanel(parent) {
    setObjectName("GBEdge1");
    const char* names[4] = {"TL", "TT", "TR", "TB"};
    auto* grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        labels_[i] = new QLabel(this);
        fields_[i] = numberField(this, names[i]);
        grid->addWidget(labels_[i], i, 0);
        grid->addWidget(fields_[i], i, 1);
    }
    cAll_ = new QCheckBox(this);
    cAll_->setObjectName("CAll");
    allLabel_ = new QLabel(this);
    tAll_ = numberField(this, "TAll");
    auto* allRow = new QHBoxLayout;
    // The "all" label spans three lines, so the check box is aligned to its top.
    allRow->addWidget(cAll_, 0, Qt::AlignTop);
    allRow->addWidget(allLabel_, 1);
    allRow->addWidget(tAll_, 0, Qt::AlignVCenter);
    ok_ = new QPushButton(this);
    ok_->setObjectName("bsSkinButton4");
    cancel_ = new QPushButton(this);
    cancel_->setObjectName("bCancelE");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(4);
    layout->addLayout(allRow);
    layout->addSpacing(4);
    layout->addLayout(buttonRow(ok_, cancel_));
    connect(cAll_, &QCheckBox::toggled, this, &TrimPanel::followAllSides);
    // Called once by hand, because toggled fires only on a change; this sets the enabled state for
    // the unchecked start.
    followAllSides();
    // Runs last, so adjustSize measures the finished layout.
    applyTexts();
}

void TrimPanel::followAllSides() {
    const bool all = cAll_->isChecked();
    // Only one input mode is editable at a time: the four side fields, or the single all-sides
    // field when the box is checked.
    for (QLineEdit* f : fields_) f->setEnabled(!all);
    tAll_->setEnabled(all);
}

void TrimPanel::setTrims(double tl, double tt, double tr, double tb) {
    const double v[4] = {tl, tt, tr, tb};
    for (int i = 0; i < 4; ++i) fields_[i]->setText(number(v[i]));
    // The all-sides field gets "0" only when it is empty, so a value typed earlier survives later
    // calls.
    if (tAll_->text().isEmpty()) tAll_->setText(QStringLiteral("0"));
}

void TrimPanel::applyTexts() {
    setTitle(uiText(167));
    // The four side labels take consecutive texts in the order of the fields TL, TT, TR, TB.
    for (int i = 0; i < 4; ++i) labels_[i]->setText(uiText(163 + i));
    allLabel_->setText(uiText(271) + "\n" + uiText(272) + "\n" + uiText(273));
    ok_->setText(QStringLiteral("Ok"));
    cancel_->setText(uiText(116));
    adjustSize();
}

TapePanel::TapePanel(QWidget* parent) : FloatingPanel(parent) {
    setObjectName("bsGBE");
    const char* names[4] = {"cE1", "cE2", "cE3", "cE4"};
    auto* grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        labels_[i] = new QLabel(this);
        pickers_[i] = new QComboBox(this);
        pickers_[i]->setObjectName(names[i]);
        pickers_[i]->setMinimumWidth(180);
        // Each picker starts with a single "-" entry at index 0.
        pickers_[i]->addItem(QStringLiteral("-"));
        grid->addWidget(labels_[i], i, 0);
        grid->addWidget(pickers_[i], i, 1);
    }
    ok_ = new QPushButton(this);
    ok_->setObjectName("bsEO");
    cancel_ = new QPushButton(this);
    cancel_->setObjectName("bsEC");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(4);
    layout->addLayout(buttonRow(ok_, cancel_));
    applyTexts();
}

void TapePanel::applyTexts() {
    setTitle(uiText(55));
    for (int i = 0; i < 4; ++i) {
        labels_[i]->setText(uiText(274 + i));
        pickers_[i]->setToolTip(uiText(33));
    }
    ok_->setText(QStringLiteral("Ok"));
    cancel_->setText(uiText(116));
    adjustSize();
}

MultiplyPanel::MultiplyPanel(QWidget* parent) : FloatingPanel(parent) {
    setObjectName("GBPQ");
    pqv_ = new QLineEdit(this);
    pqv_->setObjectName("PQV");
    pqv_->setAlignment(Qt::AlignRight);
    // The predicate refuses the minus sign and accepts every other character.
    new KeyFilterValidator(pqv_, [](char32_t ch) { return ch != U'-'; }, false);
    pqv_->installEventFilter(this);
    ok_ = new QPushButton(this);
    ok_->setObjectName("bPQOk");
    cancel_ = new QPushButton(this);
    cancel_->setObjectName("bPQCancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pqv_);
    layout->addLayout(buttonRow(ok_, cancel_));
    applyTexts();
}

void MultiplyPanel::applyTexts() {
    setTitle(uiText(245));
    ok_->setText(QStringLiteral("Ok"));
    cancel_->setText(uiText(116));
    adjustSize();
}

// Enter or Return clicks Ok and Escape clicks Cancel; returning true consumes the key, so the
// field never sees it. Other keys and objects go on to the default filter.
bool MultiplyPanel::eventFilter(QObject* object, QEvent* event) {
    if (object == pqv_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ok_->click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            cancel_->click();
            return true;
        }
    }
    return FloatingPanel::eventFilter(object, event);
}

}  // namespace kalvex
