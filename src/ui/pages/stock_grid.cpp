/*
 * Binds the stock table to the job grid. StockGridModel reads each StockItem's cells as text
 * through StockCellText, checks typed keys with StockKeyAccepted and writes edits back through
 * StoreStockCell. StockGrid draws cells through a delegate that lays the model's picture over the
 * notes column. The model holds a reference to the table, so the table must outlive the model.
 * Plain Enter outside an editor becomes the enterPressed signal instead of reaching the base grid.
 */
#include "ui/pages/stock_grid.h"

#include <QKeyEvent>
#include <QPainter>

namespace kalvex {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Built once, on the first call, and shared by every StockGridModel.
const std::vector<GridColumn>& stockColumns() {
    static const std::vector<GridColumn> columns = {
        {STF_X, CellKind::Length, true, 0, "X", 0},
        {STF_Y, CellKind::Length, true, 0, "Y", 0},
        {STF_Q, CellKind::Integer, true, 52, "", 0},
        {STF_QM, CellKind::Integer, true, 115, "", 0},
        {STF_N, CellKind::Text, true, 53, "", kStockNoteSize},
    };
    return columns;
}

// The notes cell carries the chosen material's picture at its right end,
// over the text, unless it is drawn plainly selected (marked, not focused).
class StockCellDelegate : public JobCellDelegate {
public:
    StockCellDelegate(StockGrid* grid, StockGridModel* model) : JobCellDelegate(grid), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        JobCellDelegate::paint(painter, option, index);
        // A cell that is selected but not focused counts as plainly selected and gets no picture;
        // a selected, focused cell still shows it.
        const bool plainSelected = (option.state & QStyle::State_Selected) && !(option.state & QStyle::State_HasFocus);
        if (index.column() != MC_N || model_->picture().isNull() || plainSelected) return;
        const QRect r = option.rect;
        // Example: for a cell with right 99, top 0, bottom 19 and height 20, the target spans x 77
        // to 97 and y 2 to 17, inset 2 px from the right, top and bottom.
        const QRect square(QPoint(r.right() - 2 - r.height(), r.top() + 2), QPoint(r.right() - 2, r.bottom() - 2));
        painter->drawPixmap(square, model_->picture());
    }

private:
    StockGridModel* model_;
};

}  // namespace

StockGridModel::StockGridModel(StockTable& table, QObject* parent)
    : JobGridModel(stockColumns(), parent), table_(table) {}

// The table is flat, so the children of any valid parent have no rows.
int StockGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(table_.size()); }

QVariant StockGridModel::data(const QModelIndex& index, int role) const {
    // A stale index past the table's end, left after the table shrank, yields an empty variant and
    // paints nothing.
    if (!index.isValid() || index.row() >= int(table_.size())) return {};
    const StockItem& row = table_.rows[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return qs(StockCellText(row, index.column()));
        case Qt::TextAlignmentRole:
            // Notes text aligns left and every other column aligns right, all centred vertically.
            return QVariant::fromValue(Qt::Alignment(index.column() == MC_N ? Qt::AlignLeft : Qt::AlignRight) |
                                       Qt::AlignVCenter);
        // Exposes the column's CellKind as an int for the job grid.
        case KindRole: return int(column(index.column()).kind);
        default: return {};
    }
}

void StockGridModel::rowChanged(int row) {
    // Rows out of range are ignored; a valid row is repainted from its first column to its last.
    if (row >= 0 && row < rowCount()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

Qt::ItemFlags StockGridModel::flags(const QModelIndex& index) const { return baseFlags(index, true); }

bool StockGridModel::keyAccepted(int, int column, char32_t ch) const {
    return StockKeyAccepted(StockColumnField(column), ch);
}

CellStore StockGridModel::storeText(int row, int column, const std::string& text) {
    // A store aimed at a row beyond the table returns a default CellStore.
    if (row < 0 || row >= int(table_.size())) return {};
    StockItem& item = table_.rows[std::size_t(row)];
    const StockCellStore stored = StoreStockCell(item, column, text);
    // The ok flag and message from StoreStockCell are passed on unchanged for the job grid to act
    // on.
    return {stored.ok, stored.message};
}

StockGrid::StockGrid(StockGridModel* model, QWidget* parent) : JobGrid(model, false, parent) {
    // The delegate keeps the model pointer so that each paint reads the current picture.
    setItemDelegate(new StockCellDelegate(this, model));
}

void StockGrid::keyPressEvent(QKeyEvent* event) {
    // Only Return or Enter with no modifiers while no cell editor is open becomes enterPressed;
    // any other case goes to JobGrid.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier &&
        !isEditing()) {
        emit enterPressed();
        return;
    }
    JobGrid::keyPressEvent(event);
}

}  // namespace kalvex
