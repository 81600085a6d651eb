#include "ui/pages/settings_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "ui/pages/box_width.h"

namespace kalvex {

namespace {

struct SectionInfo {
    const char* panelName;
    int headingRow;
};

constexpr SectionInfo kSections[SettingsPage::SectionCount] = {
    {"bsSkinPanelBasic", 72}, {"bsSkinPanelO", 73}, {"bsSkinPanelMat", 74}, {"bsSkinPanelE", 33},
    {"bsSkinPanelD", 75},     {"PP", 201},          {"bsSPNote", 249},
};

}  // namespace

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent) {
    listPanel_ = new QWidget;
    listPanel_->setObjectName("bsSkinPanel1");
    sectionList_ = new QListWidget(listPanel_);
    sectionList_->setObjectName("LVO");
    for (int i = 0; i < SectionCount; ++i) sectionList_->addItem(QString());
    auto* listLayout = new QVBoxLayout(listPanel_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(sectionList_);

    auto* right = new QWidget;
    right->setObjectName("SettingsRight");
    heading_ = new QLabel(right);
    heading_->setObjectName("bsSkinLabel1");
    QFont headingFont = heading_->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    heading_->setFont(headingFont);

    panels_ = new QStackedWidget(right);
    panels_->setObjectName("SettingsPanels");
    for (const SectionInfo& s : kSections) {
        auto* panel = new QWidget;
        panel->setObjectName(s.panelName);
        panels_->addWidget(panel);
    }

    // The database connection button of the basic section.
    connectButton_ = new QPushButton(panels_->widget(Basic));
    connectButton_->setObjectName("bBc");
    auto* basicLayout = new QVBoxLayout(panels_->widget(Basic));
    basicLayout->addWidget(connectButton_, 0, Qt::AlignLeft);
    basicLayout->addStretch(1);

    okButton_ = new QPushButton("Ok", right);
    okButton_->setObjectName("bsSkinButton2");
    // Enabled once the page's option controls exist to be applied.
    okButton_->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);

    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(8, 0, 0, 0);
    rightLayout->addWidget(heading_);
    rightLayout->addWidget(panels_, 1);
    rightLayout->addLayout(buttons);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("SettingsSplitter");
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(listPanel_);
    splitter_->addWidget(right);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    listPanelWidth_ = new BoxWidth(splitter_, listPanel_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(splitter_);

    connect(sectionList_, &QListWidget::currentRowChanged, this, &SettingsPage::showSection);
    applyTexts();
    sectionList_->setCurrentRow(Basic);
}

QWidget* SettingsPage::sectionPanel(Section s) const { return panels_->widget(s); }

void SettingsPage::showSection(int section) {
    if (section < 0 || section >= SectionCount) return;
    if (sectionList_->currentRow() != section) sectionList_->setCurrentRow(section);
    heading_->setText(QString::fromStdString(Text(kSections[section].headingRow)));
    panels_->setCurrentIndex(section);
    emit sectionShown(section);
}

int SettingsPage::currentSection() const { return panels_->currentIndex(); }

int SettingsPage::sectionListWidth() const { return listPanelWidth_->width(); }

void SettingsPage::showOptions(const Options& options) { listPanelWidth_->setWidth(options.SectionListWidth); }

void SettingsPage::ApplySettings(Options&) {}

void SettingsPage::applyTexts() {
    connectButton_->setText(QString::fromStdString(Text(334)));
    for (int i = 0; i < SectionCount; ++i)
        sectionList_->item(i)->setText(QString::fromStdString(Text(kSections[i].headingRow)));
    if (currentSection() >= 0) heading_->setText(QString::fromStdString(Text(kSections[currentSection()].headingRow)));
}

}  // namespace kalvex
