/*
 * Presents the material catalogue and the name tables as editable Qt table models, and supplies
 * the grid and delegates that show them. Both models write each accepted cell edit to the database
 * through TDM before changing their own rows. MaterialTableModel keeps each row's decoded picture
 * in pictures_, at the same index as the row in rows_. NameTableModel may hold one unsaved row,
 * with rowId 0, at the end until a name is typed into it. DbGrid turns Enter, Insert and Delete
 * into signals while no cell is being edited, and the delegates paint the material cell and limit
 * what the editors accept.
 */
#include "ui/database/catalogue_models.h"

#include <algorithm>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>

#include "core/job/catalogue_edits.h"
#include "ui/database/database_controller.h"
#include "ui/database/prompts.h"

namespace kalvex {

namespace {
constexpr int kMsgMaterialName = 119;
constexpr int kMsgKerfWidth = 237;
}  // namespace

// There are three outcomes: nullopt for text that is not a non-negative number, an engaged but
// empty value for blank text, and the number otherwise. For example, " 1,5 " becomes "1.5" and
// then 1.5, while "abc" gives nullopt.
std::optional<std::optional<double>> parseKerf(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty()) return std::optional<double>();
    bool ok = false;
    const double v = t.toDouble(&ok);
    // The leading '-' check also refuses "-0", which converts to negative zero and so passes the v
    // < 0 test.
    if (!ok || v < 0 || t.startsWith(QLatin1Char('-'))) return std::nullopt;
    return std::optional<double>(v);
}

// Twelve significant digits make a stored 0.1 print as "0.1" rather than its full binary
// expansion; no value gives an empty cell.
QString kerfText(const std::optional<double>& kw) {
    return kw ? QString::number(*kw, 'g', 12) : QString();
}

// ---------------------------------------------------------------- materials

MaterialTableModel::MaterialTableModel(TDM& tdm, QObject* parent) : QAbstractTableModel(parent), tdm_(tdm) {}

// The database is read before the reset begins, so views see a single reset; on failure the grid
// is emptied and false is returned.
bool MaterialTableModel::reload(QString* error) {
    auto rows = tdm_.materials(error);
    beginResetModel();
    rows_ = rows ? std::move(*rows) : std::vector<MaterialRow>{};
    pictures_.clear();
    // pictures_ is rebuilt alongside rows_, so the picture for row i sits at index i; data() and
    // pictureAt rely on this.
    for (const MaterialRow& r : rows_) pictures_ << DatabaseController::pictureFromBytes(r.Image);
    endResetModel();
    return rows.has_value();
}

int MaterialTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int MaterialTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant MaterialTableModel::data(const QModelIndex& index, int role) const {
    // Out-of-range rows yield an empty value instead of indexing past rows_.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const MaterialRow& r = rows_[std::size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return index.column() == ColMat ? QVariant(r.Mat) : QVariant(kerfText(r.KW));
    // value() gives a null pixmap when there is no picture at that index, and the delegate then
    // draws none.
    if (role == Qt::DecorationRole && index.column() == ColMat) return pictures_.value(index.row());
    // UserRole carries the material's Num, the key that the database calls use.
    if (role == Qt::UserRole) return r.Num;
    return {};
}

QVariant MaterialTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Section 0 gets the name header; every other section gets the kerf header.
    return uiText(section == ColMat ? kMsgMaterialName : kMsgKerfWidth);
}

Qt::ItemFlags MaterialTableModel::flags(const QModelIndex& index) const {
    // Every cell is editable; setData decides what is accepted.
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// Each edit goes to the database first and only then to rows_, so the grid never shows a value
// that failed to store. An unchanged value returns true without a database call.
bool MaterialTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount()) return false;
    MaterialRow& r = rows_[std::size_t(index.row())];
    if (index.column() == ColMat) {
        // The name is cut to kDbNameLength before the comparison, so a retyped over-long name that
        // matches after cutting counts as unchanged.
        const QString name = value.toString().left(kDbNameLength);
        if (name == r.Mat) return true;
        if (!tdm_.setMaterialName(r.Num, name)) {
            emit materialNotStored(r.Num);
            return false;
        }
        r.Mat = name;
    } else {
        const auto kw = parseKerf(value.toString());
        // Both unreadable text and a value that KerfAcceptable rejects emit kerfRefused; the cell
        // keeps its old value.
        if (!kw || !KerfAcceptable(*kw)) {
            emit kerfRefused();
            return false;
        }
        // This compares optionals, so blank against a stored blank, or two equal numbers, counts
        // as no change.
        if (*kw == r.KW) return true;
        if (!tdm_.setMaterialKW(r.Num, *kw)) {
            emit materialNotStored(r.Num);
            return false;
        }
        r.KW = *kw;
    }
    emit dataChanged(index, index);
    return true;
}

// A linear search by Num, returning -1 when no row has it; index(-1, 0) is then an invalid index.
int MaterialTableModel::rowOfNum(int num) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].Num == num) return int(i);
    return -1;
}

void MaterialTableModel::retranslate() {
    // Only the header texts depend on the language, so only the headers are signalled.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// ---------------------------------------------------------------- names

NameTableModel::NameTableModel(TDM& tdm, NameTable table, int titleRow, QObject* parent)
    : QAbstractTableModel(parent), tdm_(tdm), table_(table), titleRow_(titleRow) {}

// The same read-then-reset pattern as the material model; the reset also drops a pending row.
bool NameTableModel::reload(QString* error) {
    auto rows = tdm_.names(table_, error);
    beginResetModel();
    rows_ = rows ? std::move(*rows) : std::vector<NameRow>{};
    endResetModel();
    return rows.has_value();
}

int NameTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int NameTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant NameTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return rows_[std::size_t(index.row())].name;
    return {};
}

QVariant NameTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section != 0) return {};
    return uiText(titleRow_);
}

Qt::ItemFlags NameTableModel::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool NameTableModel::hasPending() const {
    // The unsaved row, when there is one, is always the last, because only appendPending adds it
    // and it pushes to the end.
    return !rows_.empty() && rows_.back().rowId == 0;
}

int NameTableModel::storedCount() const {
    // Counts the rows that exist in the database: all rows minus the pending one.
    return int(rows_.size()) - (hasPending() ? 1 : 0);
}

int NameTableModel::appendPending() {
    // A second call returns the existing pending row instead of adding another.
    if (hasPending()) return int(rows_.size()) - 1;
    const int row = int(rows_.size());
    beginInsertRows({}, row, row);
    rows_.push_back({0, QString()});
    endInsertRows();
    return row;
}

void NameTableModel::cancelPending() {
    if (!hasPending()) return;
    const int row = int(rows_.size()) - 1;
    beginRemoveRows({}, row, row);
    rows_.pop_back();
    endRemoveRows();
}

bool NameTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount()) return false;
    NameRow& r = rows_[std::size_t(index.row())];
    const QString name = value.toString().left(kDbNameLength);
    // rowId 0 marks the pending row: storing it means inserting, and the id that addName returns
    // turns it into a stored row.
    if (r.rowId == 0) {
        // Posting a new row: nothing typed leaves nothing to store.
        if (name.isEmpty()) return false;
        const auto id = tdm_.addName(table_, name);
        if (!id) {
            // The 0 tells listeners that the failed name was a new one.
            emit nameNotStored(0);
            return false;
        }
        r.rowId = *id;
        r.name = name;
        emit dataChanged(index, index);
        return true;
    }
    // An unchanged name makes no database call and emits no renamed signal.
    if (name == r.name) return true;
    // The old name is kept so that renamed can report both names; renamed is emitted only after
    // the row and the view are updated.
    const QString oldName = r.name;
    if (!tdm_.renameName(table_, r.rowId, name)) {
        emit nameNotStored(r.rowId);
        return false;
    }
    r.name = name;
    emit dataChanged(index, index);
    emit renamed(oldName, name);
    return true;
}

bool NameTableModel::deleteRows(const std::vector<int>& rows, QString* error) {
    std::vector<qint64> ids;
    bool dropPending = false;
    for (int row : rows) {
        // Invalid row numbers are skipped.
        if (row < 0 || row >= rowCount()) continue;
        const qint64 id = rows_[std::size_t(row)].rowId;
        if (id == 0)
            dropPending = true;
        else
            ids.push_back(id);
    }
    // Because the pending row is last, removing it first leaves the collected ids untouched. A
    // selection of only that row returns true without a database call.
    if (dropPending) cancelPending();
    if (ids.empty()) return true;
    const bool ok = tdm_.deleteNames(table_, ids, error);
    // The model is reloaded whether or not the delete succeeded, so after a partial failure the
    // grid shows what the table actually holds.
    reload();
    return ok;
}

void NameTableModel::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

// ---------------------------------------------------------------- grid

DbGrid::DbGrid(QWidget* parent) : QTableView(parent) {
    // Whole rows are selected, and with AnyKeyPressed, typing on a cell starts editing it.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(24);
    verticalHeader()->setFixedWidth(14);
    setAlternatingRowColors(false);
}

// Writes the open editor's text into the model through commitData and closes the editor without
// moving to another cell; when no cell is being edited, nothing happens.
void DbGrid::commitPending() {
    if (!isEditing()) return;
    QWidget* editor = indexWidget(currentIndex());
    // Falls back to the focused widget when nothing is found at the current index; the grid itself
    // is never committed.
    if (!editor) editor = focusWidget();
    if (editor && editor != this) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

std::vector<int> DbGrid::markedRows() const {
    std::vector<int> rows;
    if (!selectionModel()) return rows;
    // selectedRows() lists rows whose every column is selected, which whole-row selection ensures;
    // the result is sorted ascending for callers that walk the rows in order.
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DbGrid::keyPressEvent(QKeyEvent* event) {
    // While a cell is being edited, these keys go to the editor as usual; otherwise Enter, Insert
    // and Delete are consumed and reported as signals instead of reaching QTableView.
    if (!isEditing()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit enterPressed();
            return;
        case Qt::Key_Insert:
            emit insertPressed();
            return;
        case Qt::Key_Delete:
            emit deletePressed();
            return;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

// ---------------------------------------------------------------- delegates

void MaterialDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Only the name column is painted by hand; the kerf column is drawn the standard way.
    if (index.column() != MaterialTableModel::ColMat) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(r, Qt::white);
    // The picture is a square 4 pixels shorter than the cell. With the 24-pixel default row it is
    // 20 by 20 at offset 2,2, and the text starts 30 pixels in, clear of it.
    const int side = r.height() - 4;
    const QPixmap pic = index.data(Qt::DecorationRole).value<QPixmap>();
    if (side > 0 && !pic.isNull()) painter->drawPixmap(QRect(r.left() + 2, r.top() + 2, side, side), pic);
    painter->setPen(Qt::black);
    painter->setFont(option.font);
    // qMax keeps the text width from going negative in a column narrower than 32 pixels.
    const QRect textRect(r.left() + 30, r.top() + 2, qMax(0, r.width() - 32), r.height() - 4);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    if (option.state & QStyle::State_Selected) {
        // The cell stays white; a frame shows the marked row.
        painter->setPen(QPen(option.palette.highlight().color(), 1));
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

QWidget* MaterialDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    // Only a QLineEdit editor is adjusted; any other editor made by the base delegate is returned
    // unchanged.
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit) return editor;
    if (index.column() == MaterialTableModel::ColKW) {
        // Digits and one decimal point (or comma); '-' cannot be typed.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*([.,][0-9]*)?")), edit));
    } else {
        // The name column's editor stops at the database field's length.
        edit->setMaxLength(kDbNameLength);
    }
    return edit;
}

QWidget* NameDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setMaxLength(kDbNameLength);
    return editor;
}

}  // namespace kalvex
