/*
 * Builds the settings page: a section list on the left of a splitter and, on the right, a bold
 * heading, a stack with one panel per section and an Ok button. kSections ties each section number
 * to its panel's objectName and to the message row that names it in the list and the heading.
 * Picking a list row runs showSection, which switches the stack and sets the heading. values and
 * setValues move the fields to and from a SettingsValues record, and showOptions fills them from
 * an Options object whose address it keeps for the results section. applyTexts sets every caption
 * from the message table and refits the group boxes' widths.
 */
#include "ui/pages/settings_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/engine/extended/extended.h"
#include "ui/pages/box_width.h"
#include "ui/ui_text.h"

namespace kalvex {

namespace {

// One section: the objectName of its panel and the message row used for both its list item and its
// heading.
struct SectionInfo {
    const char* panelName;
    int headingRow;
};

// Indexed by section number: the stack gets its pages in this order, so sectionPanel(Basic),
// sectionPanel(Results) and the others rely on the order matching the Section values.
constexpr SectionInfo kSections[SettingsPage::SectionCount] = {
    {"bsSkinPanelBasic", 72}, {"bsSkinPanelO", 73}, {"bsSkinPanelMat", 74}, {"bsSkinPanelE", 33},
    {"bsSkinPanelD", 75},     {"PP", 201},          {"bsSPNote", 249},
};

// A radio group: a titled box with one button per item, ids 0, 1, ...
QButtonGroup* radioGroup(QGroupBox* box, int items, Qt::Orientation orientation = Qt::Vertical) {
    // Buttons are named after the box plus their index, e.g. box RGR gives RGR0 and RGR1, and
    // their ids equal that index, so checkedId reads the item number, or -1 when none is checked;
    // the final stretch keeps the buttons packed at the start.
    auto* group = new QButtonGroup(box);
    QBoxLayout* layout = orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(box))
                                                     : static_cast<QBoxLayout*>(new QHBoxLayout(box));
    for (int i = 0; i < items; ++i) {
        auto* b = new QRadioButton(box);
        b->setObjectName(box->objectName() + QString::number(i));
        group->addButton(b, i);
        layout->addWidget(b);
    }
    layout->addStretch(1);
    return group;
}

// Sets texts in id order, one message row per button, starting at id 0; a group may have more
// buttons than rows, as the level group does, but each row needs a button to exist.
void setItemTexts(QButtonGroup* group, std::initializer_list<int> rows) {
    int i = 0;
    for (int row : rows) group->button(i++)->setText(uiText(row));
}

// A length field from 0 to 1000 with three decimals, e.g. 3.175.
QDoubleSpinBox* lengthEdit(QWidget* parent, const char* name) {
    auto* e = new QDoubleSpinBox(parent);
    e->setObjectName(name);
    e->setRange(0, 1000);
    e->setDecimals(3);
    e->setMinimumWidth(110);
    return e;
}

// Whole-number field whose validator keeps typing within low..high, e.g. 0..3 for EditSep; the
// value is always read back as text, not as a number.
QLineEdit* wholeNumberEdit(QWidget* parent, const char* name, int low, int high) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // Intermediate texts (an empty field) stay possible; the OK action
    // refuses them with a message.
    e->setValidator(new QIntValidator(low, high, e));
    e->setMaximumWidth(110);
    return e;
}

// Checks the button with `id`; an id with no button, such as -1, leaves the group's current check
// as it is.
void check(QButtonGroup* group, int id) {
    if (QAbstractButton* b = group->button(id)) b->setChecked(true);
}

}  // namespace

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent) {
    listPanel_ = new QWidget;
    listPanel_->setObjectName("bsSkinPanel1");
    sectionList_ = new QListWidget(listPanel_);
    sectionList_->setObjectName("LVO");
    // Items start empty, one per section; applyTexts gives them their texts, so a language switch
    // only renames them.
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
    // Bold at 1.2 times the label's own point size, e.g. 9 pt becomes 10.8 pt.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    heading_->setFont(headingFont);

    panels_ = new QStackedWidget(right);
    panels_->setObjectName("SettingsPanels");
    // Pages go into the stack in kSections order, so a stack index equals a section number; for
    // the scrolled sections the stack holds the scroll area, which sectionPanel unwraps.
    for (const SectionInfo& s : kSections) {
        auto* panel = new QWidget;
        panel->setObjectName(s.panelName);
        // Sections with many controls scroll rather than force the window wider.
        if (s.headingRow == 72 || s.headingRow == 75) {
            auto* scroll = new QScrollArea;
            // Resizable, so the panel takes the scroll area's width and scrolls only when its
            // contents need more room.
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidget(panel);
            panels_->addWidget(scroll);
        } else {
            panels_->addWidget(panel);
        }
    }
    // The builders must run before the EEI_ connection and applyTexts below, which use the
    // controls they create; the other sections' panels stay empty here.
    buildBasic(sectionPanel(Basic));
    buildExterior(sectionPanel(Exterior));
    buildResults(sectionPanel(Results));
    buildPrint(sectionPanel(Print));

    okButton_ = new QPushButton("Ok", right);
    okButton_->setObjectName("bsSkinButton2");
    okButton_->setDefault(true);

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
    // Only the right side grows with the window; the list keeps its width, which listPanelWidth_
    // reads and sets.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    listPanelWidth_ = new BoxWidth(splitter_, listPanel_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(splitter_);

    // Connected before setCurrentRow(Basic), so that first row change already runs showSection and
    // fills the heading; every edit of EEI_ renews the dimension labels.
    connect(sectionList_, &QListWidget::currentRowChanged, this, &SettingsPage::showSection);
    connect(EEI_, &QLineEdit::textChanged, this, &SettingsPage::updateDimensionLabels);
    applyTexts();
    sectionList_->setCurrentRow(Basic);
}

// The form rows are unit name, decimals, saw width, gap and minimum rest, in the order of
// basicLabels_, whose texts come from applyTexts; basicLabels_[5] labels the program folder.
void SettingsPage::buildBasic(QWidget* panel) {
    auto* form = new QFormLayout;
    EEI_ = new QLineEdit(panel);
    EEI_->setObjectName("EEI");
    EEI_->setMaxLength(10);
    EEI_->setMaximumWidth(110);
    // Decimals are kept as text limited to 0..3 while typing; values() hands on the raw text.
    EditSep_ = wholeNumberEdit(panel, "EditSep", 0, 3);
    EditH_ = lengthEdit(panel, "EditH");
    EditZ_ = lengthEdit(panel, "EditZ");
    EditMR_ = lengthEdit(panel, "EditMR");
    QWidget* fields[5] = {EEI_, EditSep_, EditH_, EditZ_, EditMR_};
    for (int i = 0; i < 5; ++i) {
        basicLabels_[i] = new QLabel(panel);
        form->addRow(basicLabels_[i], fields[i]);
    }

    GRBL_ = new QGroupBox(panel);
    GRBL_->setObjectName("GRBL");
    // Levels 0-2 and the extended level 3.
    levelGroup_ = radioGroup(GRBL_, 4);
    firstCutsBox_ = new QGroupBox(panel);
    firstCutsBox_->setObjectName("bsSkinRadioGroup2");
    firstCutsGroup_ = radioGroup(firstCutsBox_, 3);
    RGR_ = new QGroupBox(panel);
    RGR_->setObjectName("RGR");
    signGroup_ = radioGroup(RGR_, 2);
    // The three radio boxes sit side by side; the stretch keeps them at their natural widths on
    // the left.
    auto* groups = new QHBoxLayout;
    groups->addWidget(GRBL_);
    groups->addWidget(firstCutsBox_);
    groups->addWidget(RGR_);
    groups->addStretch(1);

    CheckTrim_ = new QCheckBox(panel);
    CheckTrim_->setObjectName("CheckTrim");
    cOrd_ = new QCheckBox(panel);
    cOrd_->setObjectName("cOrd");
    cBarcode_ = new QCheckBox(panel);
    cBarcode_->setObjectName("cBarcode");

    Ecat_ = new QLineEdit(panel);
    Ecat_->setObjectName("Ecat");
    // The folder text is set through setProgramFolder or setValues, not by typing.
    Ecat_->setReadOnly(true);
    folderButton_ = new QToolButton(panel);
    folderButton_->setObjectName("BCat");
    folderButton_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    basicLabels_[5] = new QLabel(panel);
    auto* folder = new QHBoxLayout;
    folder->addWidget(basicLabels_[5]);
    folder->addWidget(Ecat_, 1);
    folder->addWidget(folderButton_);

    // Frame thickness, organisation and normative document: kept, never shown.
    frameBox_ = new QGroupBox(panel);
    frameBox_->setObjectName("bR");
    E2R_ = lengthEdit(frameBox_, "E2R");
    E3R_ = lengthEdit(frameBox_, "E3R");
    auto* frames = new QHBoxLayout(frameBox_);
    frames->addWidget(E2R_);
    frames->addWidget(E3R_);
    frameBox_->hide();

    connectButton_ = new QPushButton(panel);
    connectButton_->setObjectName("bBc");

    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(form);
    layout->addLayout(groups);
    layout->addWidget(CheckTrim_);
    layout->addWidget(cOrd_);
    layout->addWidget(cBarcode_);
    layout->addLayout(folder);
    layout->addWidget(frameBox_);
    layout->addWidget(connectButton_, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

// The language items have ids 0 to 2, and values() stores the checked one as languageItem.
void SettingsPage::buildExterior(QWidget* panel) {
    themeButton_ = new QPushButton(panel);
    themeButton_->setObjectName("bCT");
    GBL_ = new QGroupBox(panel);
    GBL_->setObjectName("GBL");
    languageGroup_ = radioGroup(GBL_, 3);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(themeButton_, 0, Qt::AlignLeft);
    layout->addWidget(GBL_, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

// Grid row 0 holds five column heads; rows 1 to 4 pair a row label (LSD, an area label, LSL, an
// area label) with scale, digits, unit name and example, and values() reads these fields by the
// same index 0 to 3.
void SettingsPage::buildResults(QWidget* panel) {
    scalingBox_ = new QGroupBox(panel);
    scalingBox_->setObjectName("GBScale");
    auto* grid = new QGridLayout(scalingBox_);
    static const char* const kScale[4] = {"ESD", "ESDA", "ESL", "ESLA"};
    static const char* const kDigits[4] = {"DRL", "DRA", "SRL", "SRA"};
    static const char* const kUnits[4] = {"NSD", "NSDA", "NSL", "NSLA"};
    for (int c = 0; c < 5; ++c) {
        resultHeads_[c] = new QLabel(scalingBox_);
        grid->addWidget(resultHeads_[c], 0, c);
    }
    LSD_ = new QLabel(scalingBox_);
    LSD_->setObjectName("LSD");
    LSL_ = new QLabel(scalingBox_);
    LSL_->setObjectName("LSL");
    areaLabels_[0] = new QLabel(scalingBox_);
    areaLabels_[1] = new QLabel(scalingBox_);
    QLabel* rowLabels[4] = {LSD_, areaLabels_[0], LSL_, areaLabels_[1]};
    for (int r = 0; r < 4; ++r) {
        // Scale 1 to 1000000 and digits 0 to 6 only limit typing; the fields go into
        // SettingsValues as text.
        scales_[r] = wholeNumberEdit(scalingBox_, kScale[r], 1, 1000000);
        digits_[r] = wholeNumberEdit(scalingBox_, kDigits[r], 0, 6);
        units_[r] = new QLineEdit(scalingBox_);
        units_[r]->setObjectName(kUnits[r]);
        units_[r]->setMaxLength(50);
        units_[r]->setMaximumWidth(110);
        examples_[r] = new QLabel(scalingBox_);
        grid->addWidget(rowLabels[r], r + 1, 0);
        grid->addWidget(scales_[r], r + 1, 1);
        grid->addWidget(digits_[r], r + 1, 2);
        grid->addWidget(units_[r], r + 1, 3);
        grid->addWidget(examples_[r], r + 1, 4);
    }
    // Only the example column stretches, so the edit columns keep their widths.
    grid->setColumnStretch(4, 1);

    bsRGXY_ = new QGroupBox(panel);
    bsRGXY_->setObjectName("bsRGXY");
    placementGroup_ = radioGroup(bsRGXY_, 2);

    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(scalingBox_);
    layout->addWidget(bsRGXY_, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

void SettingsPage::buildPrint(QWidget* panel) {
    printerButton_ = new QPushButton(panel);
    printerButton_->setObjectName("Spr");
    pageButton_ = new QPushButton(panel);
    pageButton_->setObjectName("Spap");
    fontButton_ = new QPushButton(panel);
    fontButton_->setObjectName("SFont");
    auto* layout = new QVBoxLayout(panel);
    for (QPushButton* b : {printerButton_, pageButton_, fontButton_}) {
        b->setMinimumWidth(220);
        layout->addWidget(b, 0, Qt::AlignLeft);
    }
    layout->addStretch(1);
}

// Gives the panel itself even when the stack holds a scroll area around it, so builders and
// callers work on the panel, not the wrapper.
QWidget* SettingsPage::sectionPanel(Section s) const {
    QWidget* w = panels_->widget(s);
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) return scroll->widget();
    return w;
}

// Ignores numbers outside 0..SectionCount-1, e.g. -1 when the list has no current row. A direct
// call moves the list row too, which emits currentRowChanged and enters showSection once more, now
// with the row already matching.
void SettingsPage::showSection(int section) {
    if (section < 0 || section >= SectionCount) return;
    if (sectionList_->currentRow() != section) sectionList_->setCurrentRow(section);
    heading_->setText(uiText(kSections[section].headingRow));
    // On the results section, when options are shown, the current field values pass through
    // LoadResultsSection with those options and are written back, then LSD and LSL follow the unit
    // name.
    if (section == Results && shownOptions_) {
        SettingsValues v = values();
        LoadResultsSection(*shownOptions_, v);
        setValues(v);
        updateDimensionLabels();
    }
    panels_->setCurrentIndex(section);
    // Focus goes to the first field of Basic and of Results; other sections leave the focus where
    // it was.
    if (section == Basic) EEI_->setFocus();
    if (section == Results) scales_[0]->setFocus();
    emit sectionShown(section);
}

int SettingsPage::currentSection() const { return panels_->currentIndex(); }

int SettingsPage::sectionListWidth() const { return listPanelWidth_->width(); }

// Keeps the address of `options`, so that object must outlive any later showing of the results
// section; the list width comes from SectionListWidth.
void SettingsPage::showOptions(const Options& options) {
    shownOptions_ = &options;
    listPanelWidth_->setWidth(options.SectionListWidth);
    setValues(SettingsValuesFromOptions(options));
}

// Radio groups give their checked id, -1 when none is checked; the whole-number fields give their
// raw text, empty or partial as it may be.
SettingsValues SettingsPage::values() const {
    SettingsValues v;
    v.unitName = EEI_->text().toStdString();
    v.decimals = EditSep_->text().toStdString();
    v.sawWidth = EditH_->value();
    v.gap = EditZ_->value();
    v.minRest = EditMR_->value();
    v.frameTwo = E2R_->value();
    v.frameThree = E3R_->value();
    v.calcLevelItem = levelGroup_->checkedId();
    v.initialCutsItem = firstCutsGroup_->checkedId();
    v.edgeTape = CheckTrim_->isChecked();
    v.signRestsItem = signGroup_->checkedId();
    v.orderColumn = cOrd_->isChecked();
    v.labelBarcodes = cBarcode_->isChecked();
    v.programFolder = Ecat_->text().toStdString();
    v.languageItem = languageGroup_->checkedId();
    for (int i = 0; i < 4; ++i) {
        v.scales[i] = scales_[i]->text().toStdString();
        v.digits[i] = digits_[i]->text().toStdString();
        v.unitNames[i] = units_[i]->text().toStdString();
    }
    v.placementItem = placementGroup_->checkedId();
    return v;
}

// The reverse of values(): an id with no button leaves that group unchanged, setText puts text
// into the validated fields without passing their validators, and the EEI_ text change renews the
// dimension labels.
void SettingsPage::setValues(const SettingsValues& v) {
    EEI_->setText(QString::fromStdString(v.unitName));
    EditSep_->setText(QString::fromStdString(v.decimals));
    EditH_->setValue(v.sawWidth);
    EditZ_->setValue(v.gap);
    EditMR_->setValue(v.minRest);
    E2R_->setValue(v.frameTwo);
    E3R_->setValue(v.frameThree);
    check(levelGroup_, v.calcLevelItem);
    check(firstCutsGroup_, v.initialCutsItem);
    CheckTrim_->setChecked(v.edgeTape);
    check(signGroup_, v.signRestsItem);
    cOrd_->setChecked(v.orderColumn);
    cBarcode_->setChecked(v.labelBarcodes);
    Ecat_->setText(QString::fromStdString(v.programFolder));
    check(languageGroup_, v.languageItem);
    for (int i = 0; i < 4; ++i) {
        scales_[i]->setText(QString::fromStdString(v.scales[i]));
        digits_[i]->setText(QString::fromStdString(v.digits[i]));
        units_[i]->setText(QString::fromStdString(v.unitNames[i]));
    }
    check(placementGroup_, v.placementItem);
}

void SettingsPage::setProgramFolder(const QString& folder) { Ecat_->setText(folder); }

// Both line-dimension row labels take the same text, made by LineDimensionLabel from the unit
// name; runs on every edit of EEI_.
void SettingsPage::updateDimensionLabels() {
    const QString label = QString::fromStdString(LineDimensionLabel(EEI_->text().toStdString()));
    LSD_->setText(label);
    LSL_->setText(label);
}

void SettingsPage::applyTexts() {
    const int language = messages().language();
    connectButton_->setText(uiText(334));
    for (int i = 0; i < SectionCount; ++i) sectionList_->item(i)->setText(uiText(kSections[i].headingRow));
    // Whole section names, in every language, without a scroll bar.
    sectionList_->setMinimumWidth(sectionList_->sizeHintForColumn(0) + 2 * sectionList_->frameWidth() + 12);
    if (currentSection() >= 0) heading_->setText(uiText(kSections[currentSection()].headingRow));

    // Follows the order of basicLabels_; the -1 at index 3, the gap row, takes GapCaption instead
    // of a message row.
    const int basicRows[6] = {121, 122, 123, -1, 168, 312};
    for (int i = 0; i < 6; ++i)
        basicLabels_[i]->setText(basicRows[i] < 0 ? QString::fromStdString(GapCaption(language)) : uiText(basicRows[i]));
    GRBL_->setTitle(uiText(124));
    setItemTexts(levelGroup_, {125, 126, 127});
    // The fourth level button, the extended level, has no message row: setItemTexts fills only the
    // first three, and this line the last.
    levelGroup_->button(3)->setText(QString::fromStdString(ExtendedLevelText(language)));
    firstCutsBox_->setTitle(uiText(129));
    setItemTexts(firstCutsGroup_, {130, 131, 132});
    RGR_->setTitle(uiText(280));
    setItemTexts(signGroup_, {278, 279});
    CheckTrim_->setText(uiText(133));
    cOrd_->setText(uiText(246));
    cBarcode_->setText(QString::fromStdString(LabelBarcodesCaption(language)));
    folderButton_->setToolTip(uiText(313));
    frameBox_->setTitle(uiText(286));

    themeButton_->setText(uiText(135));
    // The first text is the group's title, the next three are the language buttons in id order.
    const auto gbl = GblTexts(language);
    GBL_->setTitle(QString::fromStdString(gbl[0]));
    for (int i = 0; i < 3; ++i) languageGroup_->button(i)->setText(QString::fromStdString(gbl[i + 1]));

    scalingBox_->setTitle(uiText(172));
    // Follows the grid's column order; the -1 leaves column 0, above the row labels, empty.
    const int heads[5] = {-1, 170, 122, 121, 175};
    for (int c = 0; c < 5; ++c) resultHeads_[c]->setText(heads[c] < 0 ? QString() : uiText(heads[c]));
    areaLabels_[0]->setText(uiText(174) + ": " + uiText(171));
    areaLabels_[1]->setText(uiText(173) + ": " + uiText(171));
    // One example text per grid row, in the same order as the scale fields.
    const int exampleRows[4] = {176, 177, 181, 182};
    for (int r = 0; r < 4; ++r) examples_[r]->setText(uiText(exampleRows[r]));
    updateDimensionLabels();
    bsRGXY_->setTitle(uiText(194));
    setItemTexts(placementGroup_, {195, 196});

    printerButton_->setText(uiText(202));
    pageButton_->setText(uiText(203));
    fontButton_->setText(uiText(204));

    // A skin's bold, indented titles are wider than the box measures them.
    for (QGroupBox* box : findChildren<QGroupBox*>()) {
        QFont bold = box->font();
        bold.setBold(true);
        box->setMinimumWidth(0);  // so that the hint below is the contents' own again
        // The minimum is the larger of the contents' hint and the bold title's width plus 36
        // pixels; e.g. a 200-pixel title gives at least 236.
        box->setMinimumWidth(
            std::max(box->minimumSizeHint().width(), QFontMetrics(bold).horizontalAdvance(box->title()) + 36));
    }
}

}  // namespace kalvex
