/*
 * Builds the modal summary window: a three-column list of name, sheet area and detail area per
 * material, with an Ok button that accepts. showItems() rebuilds the list from SummaryItem values,
 * puts the material pictures beside the names, and widens the window to fit the columns.
 * applyTexts() sets the title and the header captions from the UI text table.
 */
#include "ui/job/summary_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/app/messages.h"
#include "ui/ui_text.h"

namespace kalvex {

// The list has no tree decoration and allows one selected row; the window starts at 540 by 300.
TfrmSum::TfrmSum(QWidget* parent) : QDialog(parent) {
    setObjectName("TfrmSum");
    setModal(true);
    lis_ = new QTreeWidget(this);
    lis_->setObjectName("LIS");
    lis_->setRootIsDecorated(false);
    lis_->setUniformRowHeights(true);
    lis_->setSelectionMode(QAbstractItemView::SingleSelection);
    lis_->setIconSize(QSize(16, 16));
    lis_->setAlternatingRowColors(true);
    ok_ = new QPushButton(QStringLiteral("Ok"), this);
    ok_->setObjectName("bOkSum");
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lis_, 1);
    layout->addLayout(buttons);
    resize(540, 300);
    applyTexts();
}

void TfrmSum::applyTexts() {
    setWindowTitle(uiText(99));
    // Header captions come from the UI text table; the two area columns are centred.
    lis_->setHeaderLabels({uiText(1), uiText(90), uiText(91)});
    lis_->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    lis_->headerItem()->setTextAlignment(2, Qt::AlignCenter);
}

// Clears the list and resets it to three columns and their captions, so each call starts from
// fixed widths of 100, 200 and 200.
void TfrmSum::showItems(const std::vector<SummaryItem>& items, const QList<QPixmap>& pictures) {
    lis_->clear();
    lis_->setColumnCount(3);
    applyTexts();
    lis_->header()->resizeSection(0, 100);
    lis_->header()->resizeSection(1, 200);
    lis_->header()->resizeSection(2, 200);
    for (const SummaryItem& item : items) {
        auto* row = new QTreeWidgetItem(lis_);
        row->setText(0, QString::fromStdString(item.name));
        row->setText(1, QString::fromStdString(item.sheetArea));
        row->setText(2, QString::fromStdString(item.detailArea));
        row->setTextAlignment(1, Qt::AlignCenter);
        row->setTextAlignment(2, Qt::AlignCenter);
        // The icon is set only when Ind indexes into `pictures`; a negative or too-large Ind
        // leaves the row without a picture.
        if (item.Ind >= 0 && item.Ind < pictures.size()) row->setIcon(0, QIcon(pictures[item.Ind]));
        // The tooltip repeats the full name in case the column still clips it.
        row->setToolTip(0, row->text(0));
    }
    // Whole material names: the name column takes its longest entry.
    lis_->resizeColumnToContents(0);
    // The name column never goes below 100 even when every name is short.
    if (lis_->header()->sectionSize(0) < 100) lis_->header()->resizeSection(0, 100);
    // The window only grows: with a header length of 500 and a frame of 1 the wanted width is 500
    // + 2 + 24 = 526, so a 540-wide window stays as it is.
    const int wanted = lis_->header()->length() + 2 * lis_->frameWidth() + 24;
    if (width() < wanted) resize(wanted, height());
}

}  // namespace kalvex
