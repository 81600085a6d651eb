#pragma once
// The page "Подготовка данных": its toolbar (run, save and add project,
// total areas, the database lamp `cShape`) above the job tables.

#include <QWidget>

class QGroupBox;
class QTableView;
class QToolButton;

namespace kalvex {

struct Options;
class BoxWidth;
class JobTablesView;
class Lamp;

class DataPage : public QWidget {
    Q_OBJECT
public:
    explicit DataPage(Options& options, QWidget* parent = nullptr);

    JobTablesView* jobTables() const { return jobView_; }
    QGroupBox* sheetBox() const;
    QGroupBox* detailBox() const;
    QTableView* sheetGrid() const;   // GM
    QTableView* detailGrid() const;  // GD
    // "Выполнить расчет (F9)"; disabled until the database is ready and while
    // a calculation runs.
    QToolButton* runButton() const { return runButton_; }
    QToolButton* saveProjectButton() const { return saveButton_; }
    QToolButton* addProjectButton() const { return addButton_; }
    Lamp* lamp() const { return lamp_; }  // cShape

    // Width of `bsSkinGroupBox1` (option SheetBoxWidth).
    int sheetBoxWidth() const;

    void showOptions(const Options& options);
    void applyTexts();

private:
    JobTablesView* jobView_;
    QToolButton* runButton_;
    QToolButton* saveButton_;
    QToolButton* addButton_;
    QToolButton* totalAreasButton_;
    Lamp* lamp_;
    BoxWidth* sheetBoxWidth_;
};

}  // namespace kalvex
