#pragma once
// The page "Настройки": the section list `LVO` in the panel `bsSkinPanel1`
// at the left; at the right the heading `bsSkinLabel1`, the panel of the
// chosen section and the button `bsSkinButton2` "Ok".

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QStackedWidget;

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
    void showSection(int section);
    int currentSection() const;

    // Width of `bsSkinPanel1` (option SectionListWidth).
    int sectionListWidth() const;

    void showOptions(const Options& options);

    // The OK action: copies the page's controls into `options` and applies
    // them. The page has no option controls yet, so nothing is copied.
    void ApplySettings(Options& options);

    void applyTexts();

signals:
    // A section was chosen (its panel now shows).
    void sectionShown(int section);

private:
    QSplitter* splitter_;
    QWidget* listPanel_;
    QListWidget* sectionList_;
    QLabel* heading_;
    QStackedWidget* panels_;
    QPushButton* okButton_;
    QPushButton* connectButton_;
    BoxWidth* listPanelWidth_;
};

}  // namespace kalvex
