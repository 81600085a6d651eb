/*
 * Shows placement rows in a single-selection list inside a dialog whose OK button accepts it. The
 * owner calls fill with the rows and the material pictures. retranslate rebuilds the caption and
 * the column headers from message texts and runs once in the constructor, so a language change
 * only needs another call.
 */
#include "ui/diagrams/detail_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/app/messages.h"

namespace kalvex {

TfrmDetail::TfrmDetail(QWidget* parent) : QDialog(parent) {
    setObjectName("TfrmDetail");
    list_ = new QTreeWidget(this);
    list_->setObjectName("LID");
    list_->setRootIsDecorated(false);
    list_->setColumnCount(6);
    list_->setAlternatingRowColors(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    ok_ = new QPushButton(QStringLiteral("Ok"), this);
    ok_->setObjectName("bOk");
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    resize(640, 420);
    retranslate();
}

void TfrmDetail::retranslate() {
    setWindowTitle(QString::fromStdString(Text(kMsgPlacementCaption)));
    QStringList headers;
    // One header per entry of kPlacementColumns, in order; the list was given six columns above.
    for (int row : kPlacementColumns) headers << QString::fromStdString(Text(row));
    list_->setHeaderLabels(headers);
}

void TfrmDetail::fill(const std::vector<DetailPlacementRow>& rows, const QList<QPixmap>& images) {
    list_->clear();
    QList<QTreeWidgetItem*> items;
    for (const DetailPlacementRow& r : rows) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, QString::fromStdString(r.material));
        // A negative or too large imageIndex leaves the row without an icon: index 3 with three
        // pictures shows text only.
        if (r.imageIndex >= 0 && r.imageIndex < images.size()) item->setIcon(0, QIcon(images[r.imageIndex]));
        item->setText(1, QString::number(r.NC));
        item->setText(2, QString::fromStdString(r.size));
        item->setText(3, QString::number(r.quantity));
        item->setText(4, QString::number(r.placed));
        item->setText(5, QString::fromStdString(r.note));
        // Columns 1 to 4 hold numbers and sit right-aligned; material and note stay left.
        for (int c = 1; c <= 4; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    // All rows are added in one call after they are built, rather than one by one.
    list_->addTopLevelItems(items);
    // Widths are fitted after filling so every row's text counts.
    for (int c = 0; c < 6; ++c) list_->resizeColumnToContents(c);
}

}  // namespace kalvex
