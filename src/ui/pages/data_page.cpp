#include "ui/pages/data_page.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "ui/pages/box_width.h"

namespace kalvex {

namespace {

QGroupBox* tableBox(const char* boxName, QTableView*& grid, const char* gridName) {
    auto* box = new QGroupBox;
    box->setObjectName(boxName);
    grid = new QTableView(box);
    grid->setObjectName(gridName);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(grid);
    return box;
}

}  // namespace

DataPage::DataPage(QWidget* parent) : QWidget(parent) {
    runButton_ = new QToolButton(this);
    runButton_->setObjectName("bsSkinSpeedButton10");
    runButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    runButton_->setEnabled(false);

    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(runButton_);
    toolbar->addStretch(1);

    sheetBox_ = tableBox("bsSkinGroupBox1", sheetGrid_, "GM");
    detailBox_ = tableBox("bsSkinGroupBox2", detailGrid_, "GD");

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("DataSplitter");
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(sheetBox_);
    splitter_->addWidget(detailBox_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    sheetBoxWidth_ = new BoxWidth(splitter_, sheetBox_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(toolbar);
    layout->addWidget(splitter_, 1);

    applyTexts();
}

int DataPage::sheetBoxWidth() const { return sheetBoxWidth_->width(); }

void DataPage::showOptions(const Options& options) { sheetBoxWidth_->setWidth(options.SheetBoxWidth); }

void DataPage::applyTexts() {
    runButton_->setText(QString::fromStdString(Text(21)));
    sheetBox_->setTitle(QString::fromStdString(Text(25)));
    detailBox_->setTitle(QString::fromStdString(Text(26)));
}

}  // namespace kalvex
