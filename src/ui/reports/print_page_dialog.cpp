/*
 * Builds the modal page-range dialog and checks its answer. Three radio buttons choose all pages,
 * the preview's current page or a typed list, and pagesToPrint turns the choice into page numbers
 * through report::PagesToPrint. An event filter checks the typed-list button when the edit gets
 * focus, and each showing resets the dialog to all pages with an empty edit. Once setPageCount has
 * given a count, accept refuses a typed list that yields no page, shows why and keeps the dialog
 * open.
 */
#include "ui/reports/print_page_dialog.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/reports/page_range.h"
#include "ui/ui_text.h"

namespace kalvex {

namespace {
// These are rows of the text table passed to uiText. retranslate reads them again on every call.
enum : int { kMsgPrint = 109, kMsgCancel = 116, kMsgPages = 230, kMsgAll = 231, kMsgCurrent = 232, kMsgNumbers = 233,
             kMsgHint = 234, kMsgNoSuchPages = 566 };
}

TfrmPrintPage::TfrmPrintPage(QWidget* parent) : QDialog(parent) {
    setObjectName("TfrmPrintPage");
    setModal(true);
    group_ = new QGroupBox(this);
    group_->setObjectName("GroupPages");
    all_ = new QRadioButton(group_);
    all_->setObjectName("rbAll");
    current_ = new QRadioButton(group_);
    current_->setObjectName("rbCurrent");
    numbers_ = new QRadioButton(group_);
    numbers_->setObjectName("rbNumbers");
    edit_ = new QLineEdit(group_);
    edit_->setObjectName("Ep");
    // The filter lets a focus-in on the edit check rbNumbers, so clicking into the edit picks the
    // typed list.
    edit_->installEventFilter(this);
    hint_ = new QLabel(group_);
    hint_->setWordWrap(true);
    auto* numbersRow = new QHBoxLayout;
    numbersRow->addWidget(numbers_);
    numbersRow->addWidget(edit_, 1);
    auto* g = new QVBoxLayout(group_);
    g->addWidget(all_);
    g->addWidget(current_);
    g->addLayout(numbersRow);
    g->addWidget(hint_);
    problem_ = new QLabel(group_);
    problem_->setObjectName("LNoPages");
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));
    problem_->hide();
    g->addWidget(problem_);
    // Any edit by the user hides an earlier refusal, so the message never speaks of a text that
    // has since changed.
    connect(edit_, &QLineEdit::textEdited, problem_, &QLabel::hide);
    // Choosing the typed-list button moves the focus into the edit. The edit's focus-in then
    // checks the same button again, which changes nothing.
    connect(numbers_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) edit_->setFocus();
    });

    ok_ = new QPushButton(QStringLiteral("Ok"), this);
    ok_->setObjectName("bOk");
    ok_->setDefault(true);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName("bCancel");
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group_);
    layout->addLayout(buttons);
    // All pages is the choice before the first showing, and showEvent sets it again every time.
    all_->setChecked(true);
    retranslate();
}

void TfrmPrintPage::retranslate() {
    setWindowTitle(uiText(kMsgPrint));
    group_->setTitle(uiText(kMsgPages));
    all_->setText(uiText(kMsgAll));
    current_->setText(uiText(kMsgCurrent));
    numbers_->setText(uiText(kMsgNumbers));
    // The message carries its line break after "страниц,".
    hint_->setText(uiText(kMsgHint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    cancel_->setText(uiText(kMsgCancel));
}

void TfrmPrintPage::showEvent(QShowEvent* event) {
    // The focus returns to the choice, not to the edit, whose focus would
    // choose the page numbers again.
    all_->setFocus();
    all_->setChecked(true);
    // A typed list is not kept from one opening to the next.
    edit_->clear();
    problem_->hide();
    QDialog::showEvent(event);
}

bool TfrmPrintPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::FocusIn) numbers_->setChecked(true);
    return QDialog::eventFilter(watched, event);
}

TfrmPrintPage::Choice TfrmPrintPage::choice() const {
    if (current_->isChecked()) return Current;
    if (numbers_->isChecked()) return Numbers;
    return All;
}

void TfrmPrintPage::accept() {
    // With pageCount_ still -1 nothing is checked. The current page passed here is 1, which the
    // typed-list case ignores. An empty result shows the message followed by the count (with
    // pageCount_ 5 it ends in "5") and selects the text so it can be typed again.
    if (choice() == Numbers && pageCount_ >= 0 && pagesToPrint(1, pageCount_).empty()) {
        problem_->setText(uiText(kMsgNoSuchPages) + QString::number(pageCount_));
        problem_->show();
        edit_->setFocus();
        edit_->selectAll();
        return;
    }
    QDialog::accept();
}

QString TfrmPrintPage::pageText() const { return edit_->text(); }

std::vector<int> TfrmPrintPage::pagesToPrint(int currentPage, int pageCount) const {
    switch (choice()) {
        // The current page is checked against the count. A preview with no pages reports page 0,
        // which gives an empty list.
        case Current: return currentPage >= 1 && currentPage <= pageCount ? std::vector<int>{currentPage} : std::vector<int>{};
        case Numbers: return report::PagesToPrint(edit_->text().toStdString(), pageCount);
        // All pages asks the same parser, giving it an empty text.
        default: return report::PagesToPrint(std::string(), pageCount);
    }
}

}  // namespace kalvex
