#pragma once
// The grids GM and GD: Qt models over the job tables, the grid view with its
// keys, marks and cell editors, and the painting of the special cells.

#include <QAbstractTableModel>
#include <QList>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>
#include <set>
#include <vector>

#include "core/job/catalogue.h"
#include "core/job/grid_support.h"

namespace kalvex {

// One table shown as a grid. The rows live in the core table; the model
// only reads them and passes typed texts to the core rules.
class JobGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        PictureRole = Qt::UserRole + 1,  // QPixmap of the row's material
        KindRole,                        // int(CellKind) of the column
        LinesRole,                       // square sides: bits 0 left, 1 top, 2 right, 3 bottom; -1 none
        RotationRole,                    // the rotation rule
        BlueNameRole,                    // the material name is written in blue
        GoneMaterialRole,                // the row's material is not in the catalogue (marked)
    };

    JobGridModel(const std::vector<GridColumn>& columns, QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    const GridColumn& column(int c) const { return columns_[std::size_t(c)]; }
    // Whether the typed character is taken by the cell.
    virtual bool keyAccepted(int row, int column, char32_t ch) const = 0;

    // The message of the last refused text, empty when the last store worked.
    const QString& lastRejection() const { return lastRejection_; }

    void setCatalogue(const Catalogue* catalogue, const QList<QPixmap>* pictures);
    // The rows changed under the model.
    void refresh();
    void retranslate();

signals:
    // A cell was stored from the grid.
    void cellStored(int row, int column);

protected:
    virtual CellStore storeText(int row, int column, const std::string& text) = 0;
    QPixmap pictureOf(const std::string& materialName) const;
    // Material-column roles of a row whose material left the catalogue.
    template <class Row>
    QVariant goneMaterialData(const Row& row, int role) const;
    Qt::ItemFlags baseFlags(const QModelIndex& index, bool editable) const;

private:
    const std::vector<GridColumn>& columns_;
    const Catalogue* catalogue_ = nullptr;
    const QList<QPixmap>* pictures_ = nullptr;
    QString lastRejection_;
};

class SheetGridModel : public JobGridModel {
    Q_OBJECT
public:
    SheetGridModel(SheetTable& rxM, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool keyAccepted(int row, int column, char32_t ch) const override;

protected:
    CellStore storeText(int row, int column, const std::string& text) override;

private:
    SheetTable& rxM_;
};

class DetailGridModel : public JobGridModel {
    Q_OBJECT
public:
    DetailGridModel(DetailTable& rxD, const Options& options, JobEditState& state, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool keyAccepted(int row, int column, char32_t ch) const override;

protected:
    CellStore storeText(int row, int column, const std::string& text) override;

private:
    DetailTable& rxD_;
    const Options& options_;
    JobEditState& state_;
};

// The grid view. Marks are the selected rows: a plain click or move clears
// them, Ctrl+click toggles a row, Shift extends; the current row is tinted.
class JobGrid : public QTableView {
    Q_OBJECT
public:
    // `plainSelectedName`: the material cell of a marked, unfocused row keeps
    // the default painting (the sheet grid).
    JobGrid(JobGridModel* model, bool plainSelectedName, QWidget* parent = nullptr);

    JobGridModel* gridModel() const { return model_; }
    bool plainSelectedName() const { return plainSelectedName_; }

    // Stores the text of the open cell editor. False when it does not
    // convert: the message has been reported and the editor stays open.
    bool finishEditing();
    bool isEditing() const;
    QWidget* openEditor() const;

    // Shows the table's current row and marks (after the rows changed).
    void showTableState(int current, const std::set<std::size_t>& marked, int column = -1);
    int currentRowNumber() const;
    std::set<std::size_t> markedRows() const;

    // The notes offered by the detail notes column.
    void setNotePickList(const QStringList& notes) { notes_ = notes; }
    const QStringList& notePickList() const { return notes_; }

    // Called by the cell painter's button (PT, NameE).
    void cellButtonPressed(int row, int column, const QPoint& globalPos);

signals:
    void insertPressed();
    void deletePressed();
    // Down on the last row: a new row is appended.
    void appendRequested();
    void cellRejected(const QString& message);
    void cellButtonClicked(int row, int column, const QPoint& globalPos);
    // The user moved the current row or changed the marks.
    void tableStateChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void keepEditorOpen(QWidget* editor);

    JobGridModel* model_;
    bool plainSelectedName_;
    QStringList notes_;
    QPersistentModelIndex editIndex_;
    QPointer<QWidget> rejectedEditor_;
    bool syncing_ = false;
};

// Editors and painting of the job grid cells.
class JobCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit JobCellDelegate(JobGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The text an editor holds.
    static QString editorText(const QWidget* editor);
    // The cell button of the PT and NameE cells.
    static QRect cellButtonRect(const QRect& cell);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    JobGrid* grid_;
};

}  // namespace kalvex
