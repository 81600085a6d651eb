#pragma once
// Grid models over the catalogue, tape and notes tables, and the grid view
// they are shown in.

#include <QAbstractTableModel>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTableView>
#include <optional>
#include <vector>

#include "platform/database/tdm.h"

namespace kalvex {

// A kerf width as typed: a comma counts as the decimal point, an empty text
// is no value. nullopt when the text is not a number of 0 or more.
std::optional<std::optional<double>> parseKerf(const QString& text);
QString kerfText(const std::optional<double>& kw);

// GMN: the catalogue rows in name order, columns Mat and KW.
class MaterialTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColMat = 0, ColKW = 1 };

    explicit MaterialTableModel(TDM& tdm, QObject* parent = nullptr);

    bool reload(QString* error = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    const MaterialRow& rowAt(int row) const { return rows_[std::size_t(row)]; }
    QPixmap pictureAt(int row) const { return pictures_.value(row); }
    int rowOfNum(int num) const;
    void retranslate();

signals:
    // A kerf cell was given an empty, unreadable or unreasonable value.
    void kerfRefused();
    // A cell could not be stored: the material's row has gone or the database failed.
    void materialNotStored(int num);

private:
    TDM& tdm_;
    std::vector<MaterialRow> rows_;
    QList<QPixmap> pictures_;
};

// GE and SDBGNote: one name column over rxT or rxN. A row appended from the
// grid lives only in the model until a name is typed into it.
class NameTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    NameTableModel(TDM& tdm, NameTable table, int titleRow, QObject* parent = nullptr);

    bool reload(QString* error = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Adds the unsaved row at the end (or returns the one already there).
    int appendPending();
    // Drops the unsaved row when nothing was typed into it.
    void cancelPending();
    bool hasPending() const;
    // Deletes the given rows from the table (the unsaved row just goes).
    bool deleteRows(const std::vector<int>& rows, QString* error = nullptr);
    int storedCount() const;
    QString nameAt(int row) const { return rows_[std::size_t(row)].name; }
    NameTable table() const { return table_; }
    void retranslate();

signals:
    // A stored name was edited; not emitted for a new row.
    void renamed(const QString& oldName, const QString& newName);
    // A name was not stored: `rowId` 0 for a new one.
    void nameNotStored(qint64 rowId);

private:
    TDM& tdm_;
    NameTable table_;
    int titleRow_;
    std::vector<NameRow> rows_;  // rowId 0: the unsaved row
};

// The grids: keys the sections act on are reported when no cell is being edited.
class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Stores the cell being edited, if any.
    void commitPending();
    std::vector<int> markedRows() const;

signals:
    void enterPressed();
    void insertPressed();
    void deletePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// GMN's painting: the picture in a square at the cell's left and the name
// beside it on white; the kerf editor takes no '-'.
class MaterialDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

// Name editors hold at most the field's length.
class NameDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

}  // namespace kalvex
