#pragma once
// The page "Склад материалов": the material list `LVM` in the box
// `bsSkinGroupBox3` "Материал" at the left, and the stock of the chosen
// material beside it (toolbar and grid `Gmat`). The page also runs the sheet
// table's "Перенести на склад". Rules live in core/stock; rows are stored
// through the data module, and a change reaches the grids only after the
// database has taken it.

#include <QList>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

#include "core/common/status.h"
#include "core/job/catalogue.h"
#include "core/stock/stock.h"

class QAction;
class QGroupBox;
class QListWidget;
class QMenu;
class QSplitter;
class QToolButton;

namespace kalvex {

struct Options;
class BoxWidth;
class JobTablesView;
class StockGrid;
class StockGridModel;
class TDM;
struct StockResult;

class StockPage : public QWidget {
    Q_OBJECT
public:
    explicit StockPage(QWidget* parent = nullptr);
    ~StockPage() override;

    // The data module, the program options and the job tables the page works with.
    void attach(TDM* tdm, const Options* options, JobTablesView* jobTables);
    // Yes/No questions and status messages; replaced in tests.
    std::function<bool(QWidget* parent, const QString& question)> askYesNo;
    std::function<void(const StatusMessage& message)> showStatus;

    QGroupBox* materialBox() const { return materialBox_; }
    // Holds the stock table of the chosen material.
    QWidget* stockArea() const { return stockArea_; }
    QListWidget* materialList() const { return lvm_; }  // LVM, filled by the catalogue reload
    StockGrid* grid() const { return gmat_; }           // Gmat
    QToolButton* moveButton() const { return moveButton_; }
    QToolButton* printButton() const { return printButton_; }  // bMp1
    QMenu* toolsMenu() const { return toolsMenu_; }
    QMenu* sortMenu() const { return sortMenu_; }
    const StockTable& table() const { return table_; }

    // Width of `bsSkinGroupBox3` (option StockBoxWidth).
    int materialBoxWidth() const;

    void showOptions(const Options& options);
    void applyTexts();

    // After a catalogue reload has refilled LVM: the catalogue in picker
    // order with the materials' pictures by position.
    void setCatalogue(const Catalogue& catalogue, const QList<QPixmap>& pictures);
    // The chosen material's position in LVM, none after a click beside
    // every item.
    std::optional<int> chosenMaterial() const { return chosen_; }
    std::optional<std::int32_t> chosenNum() const;

public slots:
    // The page was shown (after the catalogue reload).
    void pageShown();
    // A click on an item of LVM.
    void chooseMaterial(int position);
    // The stock changed elsewhere (a material deleted): rows read again.
    void reloadRows();

    // The commands of the toolbar and the grid.
    void selectAll();
    void clearMaterial();
    void deleteMarked();
    void copyRows();
    void pasteRows();
    void sortBy(int key);  // StockSortKey
    void moveToSheets();
    void appendRow();
    // "Перенести на склад" of the sheet table.
    void returnSheetsToStock();

signals:
    // "Печать": the stock list of the chosen material is to be printed.
    void printRequested();
    // A stock change found the material deleted elsewhere or the database
    // gone: the catalogue is to be read again (which, failing, reconnects).
    void catalogueStale();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildStockArea();
    void readRows();
    void showRows(int column = -1);
    void readGridState();
    void updateButtons();
    void rowStored(int row);
    void report(const StatusMessage& message);
    void reportDatabaseError(const QString& error);
    // A database failure this page shows is taken back once it is over.
    void clearFailure(bool afterWrite);
    // True when the change was stored. Otherwise says why and shows the
    // stock as it is now: the rows read again (after the cell editor has
    // closed when `deferred`) or, when the material or the connection has
    // gone, the catalogue first.
    bool stored(const StockResult& result, bool deferred = false);
    enum class ShownFailure { None, Read, Write };
    ShownFailure shownFailure_ = ShownFailure::None;
    // The rows at `positions` as the user last saw them stored.
    std::vector<StockItem> seenRows(const std::vector<std::size_t>& positions) const;
    bool ask(const QString& question);

    TDM* tdm_ = nullptr;
    const Options* options_ = nullptr;
    JobTablesView* jobTables_ = nullptr;

    Catalogue catalogue_;
    QList<QPixmap> pictures_;
    std::optional<int> chosen_ = 0;  // the first material at start-up
    StockTable table_;
    // The rows as last read or stored, by id: an edit or a deletion holds
    // only while the database still has what the user saw.
    std::map<std::int64_t, StockItem> seen_;
    StockSortState sortState_;

    QSplitter* splitter_;
    QGroupBox* materialBox_;
    QWidget* stockArea_;
    QGroupBox* stockBox_ = nullptr;
    BoxWidth* materialBoxWidth_;
    QListWidget* lvm_;
    StockGridModel* model_ = nullptr;
    StockGrid* gmat_ = nullptr;
    QToolButton* toolsButton_ = nullptr;
    QToolButton* sortButton_ = nullptr;
    QToolButton* printButton_ = nullptr;
    QToolButton* moveButton_ = nullptr;
    QMenu* toolsMenu_ = nullptr;
    QMenu* sortMenu_ = nullptr;
    QAction* selectAll_ = nullptr;
    QAction* clear_ = nullptr;
    QAction* delete_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* paste_ = nullptr;
    QAction* sort_[4] = {};
};

}  // namespace kalvex
