/*
 * Shows the job's sheet and detail tables in a view with custom models and a custom delegate.
 * JobGridModel holds the column list and turns every edit into text for a subclass's storeText.
 * SheetGridModel and DetailGridModel read rows directly from tables held by reference, and refresh
 * resets the model so views re-read them. A refused store leaves its message in lastRejection_.
 * JobGrid reads that message after each commit and keeps the refused editor open. JobCellDelegate
 * paints the special cell kinds from extra model roles, filters keys through keyAccepted and
 * passes clicks on the small cell button to the grid.
 */
#include "ui/job/job_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "core/app/messages.h"
#include "core/job/cell_rules.h"
#include "core/job/rows.h"
#include "ui/job/job_icons.h"
#include "ui/job/key_filter.h"

namespace kalvex {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Packs the sides into bits: left 1, top 2, right 4, bottom 8. Left plus bottom gives 9; the
// delegate's sides lambda reads the same bits.
int lineBits(const SideLines& l) {
    return (l.left ? 1 : 0) | (l.top ? 2 : 0) | (l.right ? 4 : 0) | (l.bottom ? 8 : 0);
}

// Cells of these kinds are right-aligned in the models' data().
bool isNumberKind(CellKind k) {
    return k == CellKind::RowNumber || k == CellKind::Length || k == CellKind::Integer || k == CellKind::Float;
}

// Colours of the painted cells.
const QColor kMoneyGreen(192, 220, 192);
const QColor kNavy(0, 0, 128);
const QColor kSkyBlue(166, 202, 240);
const QColor kCurrentRow(232, 240, 252);
const QColor kGoneMaterial(200, 0, 0);
// Message number passed to Text for the tooltip on a material cell whose material is gone.
constexpr int kMsgGoneMaterialTip = 377;

}  // namespace

// ---- models ----

JobGridModel::JobGridModel(const std::vector<GridColumn>& columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns) {}

// The tables are flat: a valid parent index has no columns, matching rowCount.
int JobGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

// Only horizontal sections in range get a title. Anything else goes to the base class, and roles
// other than display give nothing.
QVariant JobGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return qs(GridColumnTitle(columns_[std::size_t(section)]));
    return {};
}

// Check boxes and typed text both become text for storeText: a checked flag is stored as "True"
// and an unchecked one as "False". A refused store keeps its message for JobGrid::commitData. A
// success clears the message, so a later commit does not see an old one.
bool JobGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    QString text;
    if (role == Qt::CheckStateRole)
        text = value.toInt() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False");
    else if (role == Qt::EditRole)
        text = value.toString();
    else
        return false;
    const CellStore result = storeText(index.row(), index.column(), text.toStdString());
    if (!result.ok) {
        lastRejection_ = qs(result.message);
        return false;
    }
    lastRejection_.clear();
    // Reports the whole row as changed, so every cell in it is re-read, not only the edited one.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    emit cellStored(index.row(), index.column());
    return true;
}

// Neither pointer is owned; pictureOf and goneMaterialData read them later. Every cell is
// repainted because pictures and gone marks depend on them. The rowCount check avoids building
// indexes on an empty table.
void JobGridModel::setCatalogue(const Catalogue* catalogue, const QList<QPixmap>* pictures) {
    catalogue_ = catalogue;
    pictures_ = pictures;
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// The tables have already changed by the time this runs; the empty reset pair only makes views
// re-read everything. JobGrid also forgets its editor cell on this reset.
void JobGridModel::refresh() {
    beginResetModel();
    endResetModel();
}

// Lets the headers fetch their titles again, for example after a change of language.
void JobGridModel::retranslate() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

// Pictures are indexed by the material's position from FindMaterialByName. No catalogue, a name
// that is not found (negative index) or an index past the list all give a null pixmap, which the
// delegate skips drawing.
QPixmap JobGridModel::pictureOf(const std::string& materialName) const {
    if (!catalogue_ || !pictures_) return {};
    const int i = FindMaterialByName(*catalogue_, materialName);
    return i >= 0 && i < pictures_->size() ? pictures_->at(i) : QPixmap();
}

// Answers GoneMaterialRole with a bool and gives tooltip text only for a gone material. Without a
// catalogue, nothing counts as gone.
template <class Row>
QVariant JobGridModel::goneMaterialData(const Row& row, int role) const {
    const bool gone = catalogue_ && MaterialGone(row, *catalogue_);
    switch (role) {
        case GoneMaterialRole: return gone;
        case Qt::ToolTipRole: return gone ? QVariant(QString::fromStdString(Text(kMsgGoneMaterialTip))) : QVariant();
        default: return {};
    }
}

// Flag cells are checkable but never text-editable, so toggling them reaches setData through
// CheckStateRole. Other cells are editable only when the caller allows it.
Qt::ItemFlags JobGridModel::baseFlags(const QModelIndex& index, bool editable) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (column(index.column()).kind == CellKind::Flag)
        f |= Qt::ItemIsUserCheckable;
    else if (editable)
        f |= Qt::ItemIsEditable;
    return f;
}

SheetGridModel::SheetGridModel(SheetTable& rxM, QObject* parent)
    : JobGridModel(SheetGridColumns(), parent), rxM_(rxM) {}

int SheetGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rxM_.size()); }

QVariant SheetGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rxM_.size())) return {};
    const SheetRow& row = rxM_.rows[std::size_t(index.row())];
    const GridColumn& c = column(index.column());
    switch (role) {
        case Qt::DisplayRole:
        // Display and edit share one text, so an editor opens showing exactly what the cell
        // showed.
        case Qt::EditRole: return qs(SheetCellText(row, index.column()));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(isNumberKind(c.kind) ? Qt::AlignRight : Qt::AlignLeft) |
                                       Qt::AlignVCenter);
        case PictureRole:
            // No picture is given for a gone material, so the delegate's red question mark takes
            // its place.
            return c.kind == CellKind::Material && !goneMaterialData(row, GoneMaterialRole).toBool()
                       ? QVariant(pictureOf(row.Name))
                       : QVariant();
        case GoneMaterialRole:
        case Qt::ToolTipRole: return c.kind == CellKind::Material ? goneMaterialData(row, role) : QVariant();
        case KindRole: return int(c.kind);
        // -1 means there are no sides to draw; only trim squares carry line bits here.
        case LinesRole: return c.kind == CellKind::TrimSquare ? lineBits(TrimCellLines(row.PT)) : -1;
        default: return {};
    }
}

// Whether a sheet cell can be edited depends on its column alone; detail cells also depend on
// their row.
Qt::ItemFlags SheetGridModel::flags(const QModelIndex& index) const {
    return baseFlags(index, index.isValid() && column(index.column()).editable);
}

// The row is ignored because sheet key filtering depends only on the column.
bool SheetGridModel::keyAccepted(int, int column, char32_t ch) const { return SheetCellKeyAccepted(column, ch); }

CellStore SheetGridModel::storeText(int row, int column, const std::string& text) {
    // An out-of-range row is refused with an empty message. lastRejection_ ends up empty, so
    // JobGrid::commitData does not keep the editor open.
    if (row < 0 || row >= int(rxM_.size())) return {false, {}};
    return StoreSheetCell(rxM_.rows[std::size_t(row)], column, text);
}

DetailGridModel::DetailGridModel(DetailTable& rxD, const Options& options, JobEditState& state, QObject* parent)
    : JobGridModel(DetailGridColumns(), parent), rxD_(rxD), options_(options), state_(state) {}

int DetailGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rxD_.size()); }

QVariant DetailGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rxD_.size())) return {};
    const DetailRow& row = rxD_.rows[std::size_t(index.row())];
    const GridColumn& c = column(index.column());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return qs(DetailCellText(row, index.column()));
        case Qt::CheckStateRole:
            // Only the flag column reports a check state, so no other cell shows a check box.
            return c.kind == CellKind::Flag ? QVariant(row.SetZ ? Qt::Checked : Qt::Unchecked) : QVariant();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(isNumberKind(c.kind) ? Qt::AlignRight : Qt::AlignLeft) |
                                       Qt::AlignVCenter);
        case PictureRole:
            return c.kind == CellKind::Material && !goneMaterialData(row, GoneMaterialRole).toBool()
                       ? QVariant(pictureOf(row.Name))
                       : QVariant();
        case GoneMaterialRole:
        case Qt::ToolTipRole: return c.kind == CellKind::Material ? goneMaterialData(row, role) : QVariant();
        case KindRole: return int(c.kind);
        case LinesRole: {
            // A column that is not a tape square, and a tape cell without lines, both give -1. The
            // delegate then still fills the blue box but draws no sides.
            if (c.kind != CellKind::TapeSquare) return -1;
            const std::optional<SideLines> lines = TapeCellLines(row);
            return lines ? lineBits(*lines) : -1;
        }
        case RotationRole: return row.Rotation;
        case BlueNameRole: return DetailNameInBlue(row);
        default: return {};
    }
}

Qt::ItemFlags DetailGridModel::flags(const QModelIndex& index) const {
    // An invalid or stale index gets the base flags with editing switched off.
    if (!index.isValid() || index.row() >= int(rxD_.size())) return baseFlags(index, false);
    return baseFlags(index, DetailCellEditable(rxD_.rows[std::size_t(index.row())], index.column()));
}

bool DetailGridModel::keyAccepted(int row, int column, char32_t ch) const {
    if (row < 0 || row >= int(rxD_.size())) return false;
    return DetailCellKeyAccepted(rxD_.rows[std::size_t(row)], column, ch);
}

CellStore DetailGridModel::storeText(int row, int column, const std::string& text) {
    if (row < 0 || row >= int(rxD_.size())) return {false, {}};
    return StoreDetailCell(rxD_.rows[std::size_t(row)], column, text, options_, state_);
}

// ---- grid ----

JobGrid::JobGrid(JobGridModel* model, bool plainSelectedName, QWidget* parent)
    : QTableView(parent), model_(model), plainSelectedName_(plainSelectedName) {
    // Whole rows are selected, with Shift and Ctrl marking (see selectionCommand). AnyKeyPressed
    // lets typing open an editor, but keyPressEvent first drops characters the cell refuses.
    setModel(model);
    setItemDelegate(new JobCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // Room for the 18-pixel squares of the painted cells.
    verticalHeader()->setDefaultSectionSize(std::max(22, fontMetrics().height() + 8));
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAlternatingRowColors(false);
    setStyleSheet(QStringLiteral("QTableView { gridline-color: #d3d9e2; }"));
    // The remembered editor cell is dropped on reset, so openEditor does not look for a widget at
    // an old index.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { editIndex_ = QPersistentModelIndex(); });
}

bool JobGrid::isEditing() const { return openEditor() != nullptr; }

// Only editors opened through edit() are tracked, through editIndex_.
QWidget* JobGrid::openEditor() const {
    return editIndex_.isValid() ? indexWidget(QModelIndex(editIndex_)) : nullptr;
}

// Returns true when no editor is open, or when its text was stored and the editor closed. On a
// refusal, commitData has marked the editor, which keeps focus, and false is returned. Insert,
// Down, the cell button and opening another cell then do nothing.
bool JobGrid::finishEditing() {
    QWidget* editor = openEditor();
    if (!editor) return true;
    commitData(editor);
    if (rejectedEditor_ == editor) {
        rejectedEditor_ = nullptr;
        editor->setFocus();
        return false;
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

// The base commit reaches the model's setData through the delegate. A non-empty lastRejection
// afterwards means the text was refused. The editor is marked so that closeEditor or finishEditing
// keeps it open, and the message is sent out.
void JobGrid::commitData(QWidget* editor) {
    QTableView::commitData(editor);
    const QString message = model_->lastRejection();
    if (!message.isEmpty()) {
        rejectedEditor_ = editor;
        emit cellRejected(message);
    }
}

// A close of a marked editor is cancelled once: the mark is cleared and the editor kept. Every
// other close goes to the base class.
void JobGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (editor && rejectedEditor_ == editor) {
        rejectedEditor_ = nullptr;
        keepEditorOpen(editor);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void JobGrid::keepEditorOpen(QWidget* editor) {
    // The text that does not convert stays in its cell: the cell becomes
    // current again (once the move that tried to leave it is over).
    const QPersistentModelIndex cell = editIndex_;
    QPointer<QWidget> guard(editor);
    // Runs from the event queue, after the current move is over. The QPointer drops the work if
    // the editor was deleted in the meantime. syncing_ keeps this programmatic move from emitting
    // tableStateChanged. Focus returns to the editor only if focus is nowhere, on the grid or
    // inside it, so it is not taken from other widgets.
    QTimer::singleShot(0, this, [this, cell, guard] {
        if (!guard || !cell.isValid()) return;
        syncing_ = true;
        selectionModel()->setCurrentIndex(QModelIndex(cell), QItemSelectionModel::NoUpdate);
        syncing_ = false;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus == this || isAncestorOf(focus)) guard->setFocus();
    });
}

bool JobGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Another cell is not opened while a refused text waits in its editor.
    if (openEditor() && QModelIndex(editIndex_) != index && !finishEditing()) return false;
    const bool opened = QTableView::edit(index, trigger, event);
    // The cell is remembered only when an editor widget actually exists; edits that open none
    // leave editIndex_ as it was.
    if (opened && indexWidget(index)) editIndex_ = QPersistentModelIndex(index);
    return opened;
}

void JobGrid::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    switch (event->key()) {
        // Without modifiers, Insert is consumed either way. A new row is asked for only after the
        // open text has been accepted.
        case Qt::Key_Insert:
            if (event->modifiers() == Qt::NoModifier) {
                if (finishEditing()) emit insertPressed();
                return;
            }
            break;
        case Qt::Key_Delete:
            // Delete is taken here only outside an editor. With no rows marked it is consumed
            // silently.
            if (!isEditing() && event->modifiers() == Qt::NoModifier) {
                if (!markedRows().empty()) emit deletePressed();
                return;
            }
            break;
        case Qt::Key_Down:
            // Down on the last row, or in an empty table, asks for a new row after committing,
            // instead of moving.
            if (event->modifiers() == Qt::NoModifier &&
                (model_->rowCount() == 0 || (current.isValid() && current.row() == model_->rowCount() - 1))) {
                if (finishEditing()) emit appendRequested();
                return;
            }
            break;
        // Escape is swallowed at grid level; in an open editor the delegate's filter handles it
        // instead.
        case Qt::Key_Escape:
            return;
        default:
            break;
    }
    // A character the cell does not take is not typed and opens no editor.
    const QString text = event->text();
    // Flag cells skip the check below, so their keys reach the base view unfiltered.
    const bool flagCell = current.isValid() && (model_->flags(current) & Qt::ItemIsUserCheckable);
    if (!isEditing() && !flagCell && !text.isEmpty() && text.at(0).isPrint() && current.isValid()) {
        // Only the first character is checked. A letter typed into a cell whose keyAccepted
        // refuses it is eaten and opens no editor.
        const char32_t ch = text.toUcs4().value(0);
        if (!(model_->flags(current) & Qt::ItemIsEditable) || !model_->keyAccepted(current.row(), current.column(), ch)) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

QItemSelectionModel::SelectionFlags JobGrid::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    // A call without an event, as from programmatic moves, never changes the marks.
    if (!event) return QItemSelectionModel::NoUpdate;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            mods = static_cast<const QMouseEvent*>(event)->modifiers();
            break;
        case QEvent::KeyPress:
            mods = static_cast<const QKeyEvent*>(event)->modifiers();
            break;
        default:
            return QItemSelectionModel::NoUpdate;
    }
    // With Shift or Ctrl held, the view's normal extended selection applies.
    if (mods & (Qt::ShiftModifier | Qt::ControlModifier)) return QTableView::selectionCommand(index, event);
    // Moving or clicking without a modifier clears the marks and marks nothing.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)
        return QItemSelectionModel::NoUpdate;
    // A plain press or key clears the marks and moves the current cell without marking it. Event
    // types not listed above change nothing.
    return QItemSelectionModel::Clear;
}

void JobGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // The whole viewport is repainted because the delegate draws the current row's background and
    // cell buttons across every column.
    if (previous.row() != current.row()) viewport()->update();
    if (!syncing_) emit tableStateChanged();
}

void JobGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    if (!syncing_) emit tableStateChanged();
}

// Mirrors state pushed from outside. ClearAndSelect replaces every mark, and marked rows past the
// row count are skipped. With column -1 the current column is kept, or column 1 when there is
// none. syncing_ keeps this from echoing back as tableStateChanged.
void JobGrid::showTableState(int current, const std::set<std::size_t>& marked, int column) {
    syncing_ = true;
    QItemSelectionModel* sel = selectionModel();
    QItemSelection selection;
    for (std::size_t m : marked)
        if (int(m) < model_->rowCount())
            selection.select(model_->index(int(m), 0), model_->index(int(m), model_->columnCount() - 1));
    sel->select(selection, QItemSelectionModel::ClearAndSelect);
    if (current >= 0 && current < model_->rowCount()) {
        int col = column >= 0 ? column : (currentIndex().isValid() ? currentIndex().column() : 1);
        const QModelIndex idx = model_->index(current, col);
        sel->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
        scrollTo(idx);
    }
    viewport()->update();
    syncing_ = false;
}

int JobGrid::currentRowNumber() const {
    const QModelIndex c = currentIndex();
    return c.isValid() ? c.row() : -1;
}

std::set<std::size_t> JobGrid::markedRows() const {
    std::set<std::size_t> out;
    // selectedRows lists only fully selected rows; the set sorts them and drops duplicates.
    for (const QModelIndex& i : selectionModel()->selectedRows()) out.insert(std::size_t(i.row()));
    return out;
}

void JobGrid::cellButtonPressed(int row, int column, const QPoint& globalPos) {
    // A refused text in an open editor blocks the button.
    if (!finishEditing()) return;
    emit cellButtonClicked(row, column, globalPos);
}

// ---- cells ----

JobCellDelegate::JobCellDelegate(JobGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

// Places the square button at the cell's right edge, at least 12 pixels wide: a 22-pixel cell gets
// an 18-pixel square, 1 pixel from the right and 2 from the top. editorEvent tests clicks against
// the same rect.
QRect JobCellDelegate::cellButtonRect(const QRect& cell) {
    const int side = std::max(12, cell.height() - 4);
    return QRect(cell.right() - side - 1, cell.top() + 2, side, side);
}

void JobCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto kind = CellKind(index.data(JobGridModel::KindRole).toInt());
    const bool marked = option.state & QStyle::State_Selected;
    const bool focused = option.state & QStyle::State_HasFocus;
    const bool currentRow = grid_->currentIndex().isValid() && grid_->currentIndex().row() == index.row();
    const QRect r = option.rect;
    // The left square is the cell height minus 4 pixels, inset by 2.
    const QRect square(r.left() + 2, r.top() + 2, r.height() - 4, r.height() - 4);

    // The cells follow the skin: a light skin gives the white cells and black
    // texts of old, a dark one dark cells with light texts.
    const QColor base = option.palette.color(QPalette::Base);
    const QColor text = option.palette.color(QPalette::Text);
    // A Base colour with lightness below 128 counts as a dark skin.
    const bool dark = base.lightness() < 128;
    const QColor currentRowColour = dark ? base.lighter(135) : kCurrentRow;
    const QColor blueName = dark ? QColor(120, 175, 255) : QColor(Qt::blue);

    painter->save();
    // The current row gets a tint only when it is not marked; marked rows keep the selection
    // colours.
    if (!marked && currentRow) painter->fillRect(r, currentRowColour);

    // The text starts leftOffset pixels in and is cut with an ellipsis to fit the cell.
    auto writeText = [&](int leftOffset, const QColor& colour) {
        painter->setPen(colour);
        const QRect textRect(r.left() + leftOffset, r.top(), r.width() - leftOffset - 2, r.height());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, textRect.width()));
    };
    auto focusFrame = [&] {
        if (!focused) return;
        painter->setPen(QPen(QColor(30, 100, 200), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    };
    auto cellButton = [&] {
        if (!currentRow) return;
        const QRect b = cellButtonRect(r);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QColor(150, 160, 175));
        painter->setBrush(QColor(246, 248, 251));
        painter->drawRoundedRect(QRectF(b).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        painter->setPen(QColor(40, 50, 65));
        painter->drawText(b, Qt::AlignCenter, QStringLiteral("…"));
        painter->setRenderHint(QPainter::Antialiasing, false);
    };
    // Reads the bits from lineBits. right and bottom are line lengths, and the right side is
    // always drawn 17 pixels from the origin.
    auto sides = [&](const QPoint& o, int bits, int right, int bottom) {
        if (bits & 1) painter->drawLine(o.x(), o.y(), o.x(), o.y() + bottom);
        if (bits & 2) painter->drawLine(o.x(), o.y(), o.x() + right, o.y());
        if (bits & 4) painter->drawLine(o.x() + 17, o.y(), o.x() + 17, o.y() + bottom);
        if (bits & 8) painter->drawLine(o.x(), o.y() + bottom, o.x() + right, o.y() + bottom);
    };

    switch (kind) {
        case CellKind::Material: {
            // With plainSelectedName set, a marked cell without focus gets the default painting:
            // selection colours, plain text and no picture.
            if (grid_->plainSelectedName() && marked && !focused) break;  // default painting below
            painter->fillRect(r, base);
            const QPixmap picture = index.data(JobGridModel::PictureRole).value<QPixmap>();
            if (!picture.isNull()) {
                painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
                painter->drawPixmap(square, picture);
            }
            const bool blue = index.data(JobGridModel::BlueNameRole).toBool();
            if (index.data(JobGridModel::GoneMaterialRole).toBool()) {
                // No material: a red question mark where the picture would be.
                painter->setPen(kGoneMaterial);
                painter->drawRect(square.adjusted(0, 0, -1, -1));
                painter->drawText(square, Qt::AlignCenter, QStringLiteral("?"));
                writeText(30, kGoneMaterial);
            } else {
                writeText(30, blue ? blueName : text);
            }
            focusFrame();
            painter->restore();
            return;
        }
        case CellKind::TrimSquare: {
            // The default painting supplies the background and the text, then the green square is
            // drawn over it.
            QStyledItemDelegate::paint(painter, option, index);
            painter->fillRect(square, kMoneyGreen);
            painter->setPen(QPen(kNavy, 2, Qt::SolidLine, Qt::SquareCap));
            sides(square.topLeft(), index.data(JobGridModel::LinesRole).toInt(), 17, 16);
            cellButton();
            painter->restore();
            return;
        }
        case CellKind::Rotation: {
            painter->fillRect(r, base);
            const int rule = index.data(JobGridModel::RotationRole).toInt();
            paintRotationIcon(*painter, QRectF(square), rule);
            // A result of 0 means no name is drawn beside the icon.
            const int row = RotationNameRow(rule);
            painter->setPen(text);
            const QRect textRect(r.left() + 25, r.top(), r.width() - 27, r.height());
            if (row)
                painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                                  option.fontMetrics.elidedText(QString::fromStdString(Text(row)), Qt::ElideRight,
                                                                textRect.width()));
            focusFrame();
            painter->restore();
            return;
        }
        case CellKind::TapeSquare: {
            painter->fillRect(r, base);
            const int side = r.height() - 4;
            // The tape box is centred horizontally in the cell.
            const QRect box(r.left() + (r.width() - side) / 2, r.top() + 2, side, side);
            painter->fillRect(box, kSkyBlue);
            const int bits = index.data(JobGridModel::LinesRole).toInt();
            if (bits >= 0) {
                painter->setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap));
                sides(box.topLeft(), bits, 18, 16);
            }
            cellButton();
            focusFrame();
            painter->restore();
            return;
        }
        default:
            break;
    }
    painter->restore();
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* JobCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    (void)option;
    const JobGridModel* model = grid_->gridModel();
    const GridColumn& c = model->column(index.column());
    QLineEdit* line = nullptr;
    QWidget* editor = nullptr;
    // The note column gets an editable combo with the pick list. NoInsert keeps typed text out of
    // the list. Its line edit then gets the same frame, mask, length limit and key filter as a
    // plain editor.
    if (c.kind == CellKind::NoteText) {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(grid_->notePickList());
        line = box->lineEdit();
        editor = box;
    } else {
        line = new QLineEdit(parent);
        editor = line;
    }
    line->setFrame(false);
    if (c.kind == CellKind::Date) line->setInputMask(QStringLiteral("99/99/00;_"));
    if (c.maxChars) line->setMaxLength(int(c.maxChars));
    const int row = index.row();
    const int column = index.column();
    // Only Length cells have the validator's commaAsPoint flag set.
    const bool commaAsPoint = c.kind == CellKind::Length;
    // Each key is checked by the model for the row and column captured when the editor was made.
    new KeyFilterValidator(line, [model, row, column](char32_t ch) { return model->keyAccepted(row, column, ch); },
                           commaAsPoint);
    // The kind is stored on the editor so that eventFilter can read it without an index.
    editor->setProperty("jobColumnKind", int(c.kind));
    // createEditor is const, but installEventFilter needs a non-const filter object.
    editor->installEventFilter(const_cast<JobCellDelegate*>(this));
    return editor;
}

void JobCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* box = qobject_cast<QComboBox*>(editor))
        box->setEditText(text);
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(text);
}

QString JobCellDelegate::editorText(const QWidget* editor) {
    if (auto* box = qobject_cast<const QComboBox*>(editor)) return box->currentText();
    if (auto* line = qobject_cast<const QLineEdit*>(editor)) return line->text();
    return {};
}

void JobCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    // A refused text leaves lastRejection set, which JobGrid::commitData reads after this returns.
    model->setData(index, editorText(editor), Qt::EditRole);
}

bool JobCellDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape keeps what was typed: the cell is stored, not discarded.
        if (key->key() == Qt::Key_Escape) {
            // If the store is refused, JobGrid::closeEditor keeps the editor open despite this
            // close request.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            return true;
        }
        // Backspace does nothing in a rotation cell's editor.
        if (key->key() == Qt::Key_Backspace &&
            CellKind(editor->property("jobColumnKind").toInt()) == CellKind::Rotation)
            return true;
        // Insert starts a new row from inside an editor too.
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            // The grid's keyPressEvent commits first and asks for the new row only if the text was
            // accepted.
            QApplication::sendEvent(grid_, event);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool JobCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    const auto kind = CellKind(index.data(JobGridModel::KindRole).toInt());
    // Only a left-button release over the cell button, in the current row, counts as pressing it.
    // Everything else, including flag toggles, takes the default handling.
    if ((kind == CellKind::TrimSquare || kind == CellKind::TapeSquare) &&
        event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && cellButtonRect(option.rect).contains(mouse->position().toPoint()) &&
            grid_->currentIndex().row() == index.row()) {
            grid_->cellButtonPressed(index.row(), index.column(), mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace kalvex
