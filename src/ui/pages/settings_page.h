#pragma once
// The page "Настройки": the section list `LVO` in the panel `bsSkinPanel1`
// at the left; at the right the heading `bsSkinLabel1`, the panel of the
// chosen section and the button `bsSkinButton2` "Ok".

#include <QWidget>
#include <array>

#include "core/app/settings.h"

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;

namespace kalvex {

struct Options;
class BoxWidth;

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    // Sections in list order.
    enum Section { Basic, Exterior, Materials, EdgeTapes, Results, Print, Notes, SectionCount };

    explicit SettingsPage(QWidget* parent = nullptr);

    QWidget* sectionPanel(Section s) const;
    QListWidget* sectionList() const { return sectionList_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* connectButton() const { return connectButton_; }  // bBc
    QPushButton* themeButton() const { return themeButton_; }      // bCT
    QToolButton* folderButton() const { return folderButton_; }    // BCat
    QPushButton* printerButton() const { return printerButton_; }  // Spr
    QPushButton* pageButton() const { return pageButton_; }        // Spap
    QPushButton* fontButton() const { return fontButton_; }        // SFont
    void showSection(int section);
    int currentSection() const;

    // Width of `bsSkinPanel1` (option SectionListWidth).
    int sectionListWidth() const;

    // ShowOptions: every control from the options. The results section keeps
    // the options it was shown with and reloads them whenever it is chosen.
    void showOptions(const Options& options);

    // The controls' values, as the OK action reads them.
    SettingsValues values() const;
    void setValues(const SettingsValues& values);
    // `Ecat`: the program folder chosen with `BCat`.
    void setProgramFolder(const QString& folder);

    void applyTexts();

signals:
    // A section was chosen (its panel now shows).
    void sectionShown(int section);

private:
    void buildBasic(QWidget* panel);
    void buildExterior(QWidget* panel);
    void buildResults(QWidget* panel);
    void buildPrint(QWidget* panel);
    void updateDimensionLabels();

    QSplitter* splitter_;
    QWidget* listPanel_;
    QListWidget* sectionList_;
    QLabel* heading_;
    QStackedWidget* panels_;
    QPushButton* okButton_;
    QPushButton* connectButton_;
    BoxWidth* listPanelWidth_;

    const Options* shownOptions_ = nullptr;

    // Basic section.
    QLineEdit* EEI_ = nullptr;
    QLineEdit* EditSep_ = nullptr;
    QDoubleSpinBox* EditH_ = nullptr;
    QDoubleSpinBox* EditZ_ = nullptr;
    QDoubleSpinBox* EditMR_ = nullptr;
    QDoubleSpinBox* E2R_ = nullptr;
    QDoubleSpinBox* E3R_ = nullptr;
    QGroupBox* GRBL_ = nullptr;
    QButtonGroup* levelGroup_ = nullptr;
    QGroupBox* firstCutsBox_ = nullptr;  // bsSkinRadioGroup2
    QButtonGroup* firstCutsGroup_ = nullptr;
    QCheckBox* CheckTrim_ = nullptr;
    QGroupBox* RGR_ = nullptr;
    QButtonGroup* signGroup_ = nullptr;
    QCheckBox* cOrd_ = nullptr;
    QCheckBox* cBarcode_ = nullptr;
    QLineEdit* Ecat_ = nullptr;
    QToolButton* folderButton_ = nullptr;
    QGroupBox* frameBox_ = nullptr;  // bR
    QLabel* basicLabels_[6] = {};
    // Exterior section.
    QPushButton* themeButton_ = nullptr;
    QGroupBox* GBL_ = nullptr;
    QButtonGroup* languageGroup_ = nullptr;
    // Results section.
    QGroupBox* scalingBox_ = nullptr;
    std::array<QLineEdit*, 4> scales_{};
    std::array<QLineEdit*, 4> digits_{};
    std::array<QLineEdit*, 4> units_{};
    std::array<QLabel*, 4> examples_{};
    QLabel* LSD_ = nullptr;
    QLabel* LSL_ = nullptr;
    QLabel* areaLabels_[2] = {};
    QLabel* resultHeads_[5] = {};
    QGroupBox* bsRGXY_ = nullptr;
    QButtonGroup* placementGroup_ = nullptr;
    // Print section.
    QPushButton* printerButton_ = nullptr;
    QPushButton* pageButton_ = nullptr;
    QPushButton* fontButton_ = nullptr;
};

}  // namespace kalvex
