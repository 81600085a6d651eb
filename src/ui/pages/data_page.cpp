/*
 * Builds the data page: a tool bar of run, add, save and total-areas buttons with the database
 * lamp pushed to its right end by a stretch, above the job tables view that fills the rest. The
 * page owns that view and passes the group box and grid getters straight through to it. A BoxWidth
 * on the view's splitter tracks the sheet box's width, so sheetBoxWidth answers even for a page
 * never shown. showOptions sets that width and lets the view apply the options; applyTexts fills
 * the button captions and then the view's.
 */
#include "ui/pages/data_page.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "ui/database/lamp.h"
#include "ui/job/job_grid.h"
#include "ui/job/job_tables_view.h"
#include "ui/pages/box_width.h"

namespace kalvex {

namespace {

// Text beside an auto-raised standard icon; the captions themselves come later from applyTexts.
QToolButton* toolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setAutoRaise(true);
    return b;
}

// Green, so that it reads on light and dark skins alike.
QIcon runIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(20, 100, 30), 1));
    p.setBrush(QColor(60, 170, 70));
    p.drawPolygon(QPolygonF({QPointF(3.5, 2), QPointF(13.5, 8), QPointF(3.5, 14)}));
    return QIcon(pm);
}

}  // namespace

DataPage::DataPage(Options& options, QWidget* parent) : QWidget(parent) {
    runButton_ = toolButton(this, "bsSkinSpeedButton10", QStyle::SP_MediaPlay);
    // The drawn green triangle replaces the style's play icon that toolButton gave it.
    runButton_->setIcon(runIcon());
    runButton_->setEnabled(false);
    saveButton_ = toolButton(this, "bSaveProject", QStyle::SP_DialogSaveButton);
    addButton_ = toolButton(this, "bAddProject", QStyle::SP_DialogOpenButton);
    totalAreasButton_ = toolButton(this, "bTotalAreas", QStyle::SP_FileDialogDetailedView);
    lamp_ = new Lamp(this);
    lamp_->setObjectName("cShape");

    jobView_ = new JobTablesView(options, this);
    jobView_->setObjectName("JobTables");
    // With a default action, the button shows that action's text and icon and follows its enabled
    // state.
    totalAreasButton_->setDefaultAction(jobView_->totalAreasAction());
    totalAreasButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(4);
    toolbar->addWidget(runButton_);
    toolbar->addSpacing(12);
    toolbar->addWidget(addButton_);
    toolbar->addWidget(saveButton_);
    toolbar->addSpacing(12);
    toolbar->addWidget(totalAreasButton_);
    toolbar->addStretch(1);
    toolbar->addWidget(lamp_);

    // Made once the view exists, because it needs the view's splitter and sheet box; it starts
    // from the box's current width.
    sheetBoxWidth_ = new BoxWidth(jobView_->splitter(), jobView_->sheetBox());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(toolbar);
    layout->addWidget(jobView_, 1);

    applyTexts();
}

QGroupBox* DataPage::sheetBox() const { return jobView_->sheetBox(); }
QGroupBox* DataPage::detailBox() const { return jobView_->detailBox(); }
QTableView* DataPage::sheetGrid() const { return jobView_->sheetGrid(); }
QTableView* DataPage::detailGrid() const { return jobView_->detailGrid(); }

int DataPage::sheetBoxWidth() const { return sheetBoxWidth_->width(); }

void DataPage::showOptions(const Options& options) {
    sheetBoxWidth_->setWidth(options.SheetBoxWidth);
    jobView_->applyOptions();
}

void DataPage::applyTexts() {
    // Captions come from the message table by number; the total-areas button is left out because
    // it shows its action's text.
    runButton_->setText(QString::fromStdString(Text(21)));
    addButton_->setText(QString::fromStdString(Text(22)));
    saveButton_->setText(QString::fromStdString(Text(23)));
    jobView_->applyTexts();
}

}  // namespace kalvex
