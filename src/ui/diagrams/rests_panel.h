#pragma once
// The saved-rests panel `GBSR`: the table `rxSR` of the rests stored in
// stock since the program started (grid `GSR`), and the menu `PmSR` of its
// button `butSR`: store the marked rests, delete rows (and their stock
// rows), sort, close.

#include <QAbstractTableModel>
#include <QGroupBox>
#include <set>

#include "core/editing/saved_rests.h"

class QAction;
class QMenu;
class QTableView;
class QToolButton;

namespace kalvex {

class DiagramEditing;
class DiagramsPage;

class SavedRestsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SavedRestsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    SavedRests& table() { return table_; }
    const SavedRests& table() const { return table_; }
    void setMaterialNames(std::function<QString(int)> names) { names_ = std::move(names); }
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    enum Column { ColNC, ColName, ColX, ColY, ColQ, ColNote };

private:
    SavedRests table_;
    std::function<QString(int)> names_;
};

class RestsPanel : public QGroupBox {
    Q_OBJECT
public:
    RestsPanel(DiagramEditing* editing, DiagramsPage* page);

    SavedRestsModel* model() const { return model_; }
    QTableView* grid() const { return grid_; }  // GSR
    QMenu* menu() const { return menu_; }       // PmSR

    // bRS: centred over the diagrams, shown, in front.
    void showCentred();
    // N37: false when nothing was stored.
    bool storeMarkedRests();
    void deleteSelectedRows();  // N38
    void deleteAllRows();       // N40
    void sortBy(SavedRestSort key);
    void retranslate();

private:
    void enableMenu();
    // Deletes the rows at `positions` with the stock rows storing created.
    bool deleteRows(const std::set<int>& positions);

    DiagramEditing* editing_;
    DiagramsPage* page_;
    SavedRestsModel* model_;
    QTableView* grid_;
    QToolButton* button_;  // butSR
    QMenu* menu_;
    QMenu* sortMenu_;
    QAction* store_;       // N37
    QAction* deleteRows_;  // N38
    QAction* deleteAll_;   // N40
    QAction* close_;       // N39
};

}  // namespace kalvex
