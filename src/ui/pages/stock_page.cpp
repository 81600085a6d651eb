#include "ui/pages/stock_page.h"

#include <QGroupBox>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "ui/pages/box_width.h"

namespace kalvex {

StockPage::StockPage(QWidget* parent) : QWidget(parent) {
    materialBox_ = new QGroupBox;
    materialBox_->setObjectName("bsSkinGroupBox3");
    new QVBoxLayout(materialBox_);

    stockArea_ = new QWidget;
    stockArea_->setObjectName("StockArea");
    new QVBoxLayout(stockArea_);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("StockSplitter");
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(materialBox_);
    splitter_->addWidget(stockArea_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    materialBoxWidth_ = new BoxWidth(splitter_, materialBox_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(splitter_);

    applyTexts();
}

int StockPage::materialBoxWidth() const { return materialBoxWidth_->width(); }

void StockPage::showOptions(const Options& options) {
    materialBoxWidth_->setWidth(options.StockBoxWidth == 0 ? 250 : options.StockBoxWidth);
}

void StockPage::applyTexts() { materialBox_->setTitle(QString::fromStdString(Text(1))); }

}  // namespace kalvex
