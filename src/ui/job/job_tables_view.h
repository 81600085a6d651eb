#pragma once
// The job tables on the data-preparation page: the sheet box
// `bsSkinGroupBox1` (toolbar, picker `CBMaterialM`, grid `GM`) beside the
// detail box `bsSkinGroupBox2` (toolbar, picker `CBMaterialD`, grid `GD`),
// the panels `GBEdge1`, `bsGBE` and `GBPQ`, and the summary window
// `TfrmSum`. The view owns the tables, the shape store and the editing
// state; every command calls the core rules and reports through
// statusRequested.

#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/job/panel_target.h"
#include "core/app/options.h"
#include "core/common/shape_record.h"
#include "core/common/status.h"
#include "core/job/catalogue.h"
#include "core/job/clipboard.h"
#include "core/job/commands.h"
#include "core/job/rows.h"
#include "core/job/tables.h"

class QAction;
class QComboBox;
class QGroupBox;
class QMenu;
class QSplitter;
class QToolButton;

namespace kalvex {

struct CatalogueTargets;
class DetailGridModel;
class JobGrid;
class MultiplyPanel;
class SheetGridModel;
class TapePanel;
class TfrmSum;
class TrimPanel;

// The main menu's items that the job tables run.
struct JobMainMenu {
    QAction* selectAll = nullptr;      // "Выделить все"
    QAction* clearTables = nullptr;    // "Очистить таблицы"
    QAction* deleteSelected = nullptr; // "Удалить отмеченные строки"
    QAction* sort[4] = {};             // "Материалу", "Длине(X)", "Высоте(Y)", "Количеству"
};

class JobTablesView : public QWidget {
    Q_OBJECT
public:
    // `options` is the program's options: read for every rule, and
    // LastMaterial written when a picker's choice changes.
    explicit JobTablesView(Options& options, QWidget* parent = nullptr);
    ~JobTablesView() override;

    JobTables& tables() { return tables_; }
    ShapeStore& shapeStore() { return shapes_; }
    JobEditState& editState() { return state_; }
    CopiedOutlines& copiedOutlines() { return copied_; }

    // The tables were replaced or changed outside the grids (a file loaded,
    // the stock moved in, an import): the grids show them again.
    void tablesReset();
    // After the job state files were read at start-up: the default rotation
    // follows the last detail and both grids go to their last rows.
    void tablesRestored();
    // Widens the row number and quantity columns to their longest value;
    // they are never narrowed, so a width the user chose stays.
    void fitNumberColumns();

    // The catalogue in picker order and the material pictures by position.
    void setCatalogue(const Catalogue& catalogue, const QList<QPixmap>& pictures);
    const Catalogue& catalogue() const { return catalogue_; }
    // Fills the data-preparation parts of a catalogue reload: both pickers,
    // the four side tape pickers, the notes pick list, the material names
    // of the tables from Num, the pickers' selection after it, and the main
    // menu's "Материал" choice.
    void fillCatalogueTargets(CatalogueTargets& targets);

    // Column visibility of the options and the sbE button (ShowOptions and
    // the settings page's OK).
    void applyOptions();
    // Texts of the current language, with the order column's visibility.
    void applyTexts();

    // Whether a calculation has produced a layout (the "remove cut" items).
    void setLayoutComputed(bool computed);

    // Connects the main menu's items to the commands on both tables.
    void connectMainMenu(const JobMainMenu& menu);

    // Confirmation questions (Yes/No); replaced in tests.
    std::function<bool(QWidget* parent, const QString& question)> askYesNo;

    QSplitter* splitter() const { return splitter_; }
    QGroupBox* sheetBox() const { return sheetBox_; }
    QGroupBox* detailBox() const { return detailBox_; }
    JobGrid* sheetGrid() const { return gm_; }
    JobGrid* detailGrid() const { return gd_; }
    QComboBox* sheetPicker() const { return cbMaterialM_; }
    QComboBox* detailPicker() const { return cbMaterialD_; }
    std::vector<QComboBox*> tapePickers() const;
    TrimPanel* trimPanel() const { return trimPanel_; }
    TapePanel* tapePanel() const { return tapePanel_; }
    MultiplyPanel* multiplyPanel() const { return multiplyPanel_; }
    TfrmSum* summaryWindow() const { return summary_; }
    // "Суммарные площади", for the page's toolbar.
    QAction* totalAreasAction() const { return totalAreas_; }
    // The two commands of "Детали AutoCad", for the drawing import.
    QAction* addOutlineAction() const { return addOutline_; }
    QAction* showOutlineAction() const { return showOutline_; }

public slots:
    // Main menu commands.
    void selectAllBoth();
    void clearBoth();
    void deleteMarkedBoth();
    void sortBoth(int key);  // SheetSortKey
    void chooseMaterialBoth(int ind);

    // "Суммарные площади": checks, sums and shows TfrmSum modally.
    void showTotalAreas();

    // "Удалить раскроенные детали" with the row numbers NC of the placed
    // detail instances of the shown layout.
    void removePlacedDetails(const std::vector<std::int32_t>& placedRowNumbers);

signals:
    // A message for the status panel; an empty one clears it.
    void statusRequested(const kalvex::StatusMessage& message);
    // Whether either table has rows (the main menu's delete and sort items).
    void rowsPresenceChanged(bool anyRows);
    // Rows were added, changed or removed.
    void tablesChanged();
    // Commands whose work lies elsewhere (stock, engine).
    void moveToStockRequested();
    void removeCutMaterialRequested();
    void removeCutPartsRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildSheetBox();
    void buildDetailBox();
    void buildPanels();
    QToolButton* menuButton(const char* name, QMenu* menu);
    QAction* addAction(QMenu* menu, const char* name, void (JobTablesView::*slot)());

    // Every command first stores the open cell; false when it does not convert.
    bool finishEditing();
    void readSheetState();
    void readDetailState();
    void showSheets(int column = -1);
    void showDetails(int column = -1);
    void afterChange();
    void updateCommandStates();
    bool confirm(int messageRow);
    bool confirmText(const QString& text);
    void report(const StatusMessage& message);

    // Sheet commands.
    void insertSheet();
    void appendSheet();
    void sortSheets(SheetSortKey key);
    void selectAllSheets();
    void clearSheets();
    void deleteSheets();
    void copySheets();
    void pasteSheets();
    void sheetMaterialChosen(int picker);
    void openTrimPanel(bool atPointer, const QPoint& globalPos);
    void trimOk();

    // Detail commands.
    void insertDetail();
    void appendDetail();
    void sortDetails(DetailSortKey key);
    void setRotation(int rule);
    void selectAllDetails();
    void clearDetails();
    void deleteDetails();
    void copyDetails();
    void copyDetailsLite();
    void pasteDetails();
    void pasteDetailsLite();
    void detailMaterialChosen(int picker);
    void openTapePanel(bool atPointer, const QPoint& globalPos);
    void tapeOk();
    void openMultiplyPanel();
    void multiplyOk();

    void cellButton(bool sheet, int row, int column, const QPoint& globalPos);
    QPoint panelPlace(QWidget* panel, QWidget* grid, int dx, int dy) const;
    QPoint panelAtPointer(QWidget* panel, const QPoint& globalPos, int leftOfPointer) const;

    Options& options_;
    JobTables tables_;
    ShapeStore shapes_;
    JobEditState state_;
    CopiedOutlines copied_;
    FoldSource newFold_;
    Catalogue catalogue_;
    QList<QPixmap> pictures_;
    PickerSelection pendingSelection_;
    bool layoutComputed_ = false;

    SheetGridModel* sheetModel_ = nullptr;
    DetailGridModel* detailModel_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QGroupBox* sheetBox_ = nullptr;
    QGroupBox* detailBox_ = nullptr;
    JobGrid* gm_ = nullptr;
    JobGrid* gd_ = nullptr;
    QComboBox* cbMaterialM_ = nullptr;
    QComboBox* cbMaterialD_ = nullptr;

    // Sheet toolbar.
    QMenu* sheetSortMenu_ = nullptr;
    QMenu* sheetToolsMenu_ = nullptr;
    QToolButton* sheetSortButton_ = nullptr;
    QToolButton* sheetToolsButton_ = nullptr;
    QToolButton* bEdge_ = nullptr;
    QAction* sheetSort_[4] = {};
    QAction* sheetSelectAll_ = nullptr;
    QAction* sheetClear_ = nullptr;
    QAction* sheetDelete_ = nullptr;
    QAction* sheetToStock_ = nullptr;
    QAction* sheetRemoveCut_ = nullptr;
    QAction* sheetCopy_ = nullptr;
    QAction* sheetPaste_ = nullptr;

    // Detail toolbar.
    QMenu* detailSortMenu_ = nullptr;
    QMenu* rotationMenu_ = nullptr;
    QMenu* outlineMenu_ = nullptr;
    QMenu* detailToolsMenu_ = nullptr;
    QToolButton* detailSortButton_ = nullptr;
    QToolButton* rotationButton_ = nullptr;
    QToolButton* outlineButton_ = nullptr;
    QToolButton* detailToolsButton_ = nullptr;
    QToolButton* sbE_ = nullptr;
    QAction* detailSort_[5] = {};
    QAction* rotation_[3] = {};
    QAction* addOutline_ = nullptr;
    QAction* showOutline_ = nullptr;
    QAction* detailSelectAll_ = nullptr;
    QAction* detailClear_ = nullptr;
    QAction* detailDelete_ = nullptr;
    QAction* multiply_ = nullptr;
    QAction* removeCutParts_ = nullptr;
    QAction* detailCopy_ = nullptr;
    QAction* detailCopyLite_ = nullptr;
    QAction* detailPaste_ = nullptr;
    QAction* detailPasteLite_ = nullptr;

    QAction* totalAreas_ = nullptr;

    TrimPanel* trimPanel_ = nullptr;
    TapePanel* tapePanel_ = nullptr;
    PanelTarget trimTarget_, tapeTarget_;  // the rows each panel was opened for
    MultiplyPanel* multiplyPanel_ = nullptr;
    TfrmSum* summary_ = nullptr;

    JobMainMenu mainMenu_;
};

}  // namespace kalvex
