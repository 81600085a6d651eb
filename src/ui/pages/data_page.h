#pragma once
// The page "Подготовка данных": the sheet table box `bsSkinGroupBox1` with
// the grid `GM` beside the detail table box `bsSkinGroupBox2` with the grid
// `GD`, and the run button `bsSkinSpeedButton10`.

#include <QWidget>

class QGroupBox;
class QSplitter;
class QTableView;
class QToolButton;

namespace kalvex {

struct Options;
class BoxWidth;

class DataPage : public QWidget {
    Q_OBJECT
public:
    explicit DataPage(QWidget* parent = nullptr);

    QGroupBox* sheetBox() const { return sheetBox_; }
    QGroupBox* detailBox() const { return detailBox_; }
    QTableView* sheetGrid() const { return sheetGrid_; }    // GM
    QTableView* detailGrid() const { return detailGrid_; }  // GD
    // "Выполнить расчет (F9)"; disabled until a calculation can be started.
    QToolButton* runButton() const { return runButton_; }

    // Width of `bsSkinGroupBox1` (option SheetBoxWidth).
    int sheetBoxWidth() const;

    void showOptions(const Options& options);
    void applyTexts();

private:
    QSplitter* splitter_;
    QGroupBox* sheetBox_;
    QGroupBox* detailBox_;
    QTableView* sheetGrid_;
    QTableView* detailGrid_;
    QToolButton* runButton_;
    BoxWidth* sheetBoxWidth_;
};

}  // namespace kalvex
