/*
 * The saved-rests panel: a table model over the `SavedRests` list, and a group box holding a menu
 * button and a grid that shows the model. Storing takes the shown layout's marked rests and picks
 * those still to store. It asks, writes them to stock through the data module, appends one row per
 * stored rest with its new stock id, records them in the layout editor and then unmarks. Deleting
 * rows first reads their stock rows, asks again if any changed or vanished, deletes the stock
 * rows, and only then removes the table rows. Each change to the table is done in place and
 * followed by `reload`, which resets the whole view.
 */
#include "ui/diagrams/rests_panel.h"

#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <set>

#include "platform/database/rest_stock.h"
#include "ui/database/database_failure.h"
#include "ui/diagrams/drag_drop.h"
#include "ui/pages/diagrams_page.h"
#include "ui/ui_text.h"

namespace kalvex {

namespace {

// Message numbers passed to `uiText` for the panel's texts.
enum : int {
    kMsgMaterial = 1,
    kMsgSortBy = 2,
    kMsgDeleteSelected = 13,
    kMsgClearTable = 37,
    kMsgNotes = 53,
    kMsgQuantity = 145,
    kMsgMoveToStock = 186,
    kMsgStoreMarked = 239,
    kMsgMainActions = 240,
    kMsgDeleteAllSaved = 241,
    kMsgSavedRests = 242,
};

// The material column: the catalogue picture and the material's name.
class MaterialDelegate : public QStyledItemDelegate {
public:
    // `pictures` maps a material index to its catalogue picture; it is called on each paint.
    MaterialDelegate(std::function<QPixmap(int)> pictures, QObject* parent)
        : QStyledItemDelegate(parent), pictures_(std::move(pictures)) {}
    // The picture's index comes from `Qt::UserRole`, which `data` answers with the row's `Ind`. A
    // 24-pixel row gives a 20 by 20 picture inset 2 pixels, and the text starts 30 pixels in. A
    // null picture leaves only the text.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect r = option.rect;
        p->fillRect(r, Qt::white);
        const int ind = index.data(Qt::UserRole).toInt();
        const QPixmap picture = pictures_(ind);
        // `max(1, …)` keeps the side positive for rows shorter than 5 pixels.
        const int side = std::max(1, r.height() - 4);
        if (!picture.isNull()) p->drawPixmap(QRect(r.left() + 2, r.top() + 2, side, side), picture);
        p->setPen(option.palette.color(QPalette::Text));
        p->drawText(QRect(r.left() + 30, r.top() + 2, r.width() - 30, r.height() - 2), Qt::AlignLeft | Qt::AlignTop,
                    index.data(Qt::DisplayRole).toString());
    }

private:
    std::function<QPixmap(int)> pictures_;
};

}  // namespace

// ---- the table ----

void SavedRestsModel::reload() {
    // An empty reset: `table_` is changed in place through `table()`, so views learn of a change
    // only through this full reset, and every change must be followed by it.
    beginResetModel();
    endResetModel();
}

// A flat table: a valid parent has no rows, and there are 6 columns, one per `Column` value.
int SavedRestsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.size(); }
int SavedRestsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }

QVariant SavedRestsModel::data(const QModelIndex& index, int role) const {
    // A row past the table's end, asked before a reload, gives an empty value.
    if (!index.isValid() || index.row() >= table_.size()) return {};
    const SavedRestRow& r = table_.rows()[std::size_t(index.row())];
    // `UserRole` carries the material index in every column; `MaterialDelegate` reads it.
    if (role == Qt::UserRole) return r.Ind;
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case ColNC: return r.NC;
        // Without a names function set, the name column stays empty.
        case ColName: return names_ ? names_(r.Ind) : QString();
        case ColX: return r.X;
        case ColY: return r.Y;
        case ColQ: return r.Q;
        case ColNote: return QString::fromStdString(r.Note);
    }
    return {};
}

QVariant SavedRestsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The vertical header, and any role but display, go to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
        case ColNC: return QStringLiteral("No");
        case ColName: return uiText(kMsgMaterial);
        case ColX: return QStringLiteral("X");
        case ColY: return QStringLiteral("Y");
        case ColQ: return uiText(kMsgQuantity);
        case ColNote: return uiText(kMsgNotes);
    }
    return {};
}

// ---- the panel ----

RestsPanel::RestsPanel(DiagramEditing* editing, DiagramsPage* page)
    : QGroupBox(page), editing_(editing), page_(page) {
    // The panel is a child of the page and floats over it at 560 by 300. `showCentred` places it,
    // and the filled background hides the diagrams beneath.
    setObjectName(QStringLiteral("GBSR"));
    setAutoFillBackground(true);
    resize(560, 300);
    model_ = new SavedRestsModel(this);
    // Names are looked up on each `data` call, not kept in the rows.
    model_->setMaterialNames([page](int ind) { return page->materialName(ind); });

    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("butSR"));
    // `InstantPopup`: a click opens the menu at once instead of firing an action.
    button_->setPopupMode(QToolButton::InstantPopup);
    button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    menu_ = new QMenu(button_);
    menu_->setObjectName(QStringLiteral("PmSR"));
    menu_->setToolTipsVisible(true);
    // Captions stay empty here; `retranslate` at the end of the constructor sets them.
    store_ = menu_->addAction(QString());
    store_->setObjectName(QStringLiteral("N37"));
    deleteRows_ = menu_->addAction(QString());
    deleteRows_->setObjectName(QStringLiteral("N38"));
    deleteAll_ = menu_->addAction(QString());
    deleteAll_->setObjectName(QStringLiteral("N40"));
    sortMenu_ = menu_->addMenu(QString());
    sortMenu_->menuAction()->setObjectName(QStringLiteral("N42"));
    // Each sort entry holds an object name, a fixed caption that `retranslate` does not change,
    // and the key.
    const struct {
        const char* name;
        const char* text;
        SavedRestSort key;
    } sorts[] = {{"N56", "материалу", SavedRestSort::Material},
                 {"N59", "длине", SavedRestSort::Length},
                 {"N60", "ширине", SavedRestSort::Width},
                 {"N61", "количеству", SavedRestSort::Quantity}};
    for (const auto& s : sorts) {
        QAction* a = sortMenu_->addAction(QString::fromUtf8(s.text));
        a->setObjectName(QLatin1String(s.name));
        // The key is copied so the lambda holds a value; the array of entries ends with the
        // constructor, long before the action is triggered.
        const SavedRestSort key = s.key;
        connect(a, &QAction::triggered, this, [this, key] { sortBy(key); });
    }
    menu_->addSeparator();
    close_ = menu_->addAction(QString::fromUtf8("Отменить"));
    close_->setObjectName(QStringLiteral("N39"));
    button_->setMenu(menu_);
    // The entries' enabled state is decided just before the menu opens, so it follows the current
    // layout and table.
    connect(menu_, &QMenu::aboutToShow, this, &RestsPanel::enableMenu);
    // The lambda drops `storeMarkedRests`'s result, which the signal has no use for.
    connect(store_, &QAction::triggered, this, [this] { storeMarkedRests(); });
    connect(deleteRows_, &QAction::triggered, this, &RestsPanel::deleteSelectedRows);
    connect(deleteAll_, &QAction::triggered, this, &RestsPanel::deleteAllRows);
    // Closing only hides the panel; the table keeps its rows.
    connect(close_, &QAction::triggered, this, &QWidget::hide);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("GSR"));
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The name column's delegate paints the page's texture for the row's material index; it is
    // parented to the grid.
    grid_->setItemDelegateForColumn(SavedRestsModel::ColName, new MaterialDelegate([page](int ind) { return page->paint_.texture(ind); }, grid_));
    grid_->verticalHeader()->hide();
    // 24-pixel rows fit the delegate's 20-pixel picture plus its 2-pixel insets.
    grid_->verticalHeader()->setDefaultSectionSize(24);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(SavedRestsModel::ColNC, 40);
    grid_->setColumnWidth(SavedRestsModel::ColName, 160);
    for (int c : {SavedRestsModel::ColX, SavedRestsModel::ColY, SavedRestsModel::ColQ}) grid_->setColumnWidth(c, 70);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(button_, 0, Qt::AlignLeft);
    layout->addWidget(grid_, 1);
    // `retranslate` also reloads the model, so the headers get their texts.
    retranslate();
}

// The sort captions are fixed and are not touched here.
void RestsPanel::retranslate() {
    setTitle(uiText(kMsgSavedRests));
    button_->setText(uiText(kMsgMainActions));
    store_->setText(uiText(kMsgStoreMarked));
    store_->setToolTip(uiText(kMsgMoveToStock));
    deleteRows_->setText(uiText(kMsgDeleteSelected));
    deleteAll_->setText(uiText(kMsgDeleteAllSaved));
    sortMenu_->setTitle(uiText(kMsgSortBy));
    // The reset makes the view ask `headerData` again for the new texts.
    model_->reload();
}

// Storing needs a store whose shown slot has marked rests. Delete and sort need a non-empty table;
// closing is always enabled.
void RestsPanel::enableMenu() {
    const LayoutStore* store = page_->store_;
    store_->setEnabled(store && !store->slot(store->ShownSlot).Rests.empty());
    const bool rows = !model_->table().empty();
    deleteRows_->setEnabled(rows);
    deleteAll_->setEnabled(rows);
    sortMenu_->menuAction()->setEnabled(rows);
}

// The panel is a page child, so the box's corner is mapped into page coordinates. A box at (100,
// 50) sized 800 by 600 with the panel at 560 by 300 gives (100 + 400 − 280, 50 + 300 − 150) =
// (220, 200).
void RestsPanel::showCentred() {
    const QWidget* box = page_->diagramBox();
    const QPoint origin = box->mapTo(page_, QPoint(0, 0));
    move(origin.x() + box->width() / 2 - width() / 2, origin.y() + box->height() / 2 - height() / 2);
    show();
    raise();
}

// Returns false on each refusal. Stock is written only after the pick has found rests, the user
// has said Yes and a data module exists.
bool RestsPanel::storeMarkedRests() {
    LayoutStore* store = page_->store_;
    if (!store || editing_->busy()) return false;
    const auto& rests = store->slot(store->ShownSlot).Rests;
    if (rests.empty()) return false;
    // `picked.rows` (table rows) and `picked.rests` (layout rests) are in matching order, and the
    // loop below pairs them by position.
    const RestsToStore picked = PickRestsToStore(rests, page_->paint_.options->Decimals);
    // When every marked rest was skipped, the reason goes on the status line and nothing is asked.
    if (picked.rests.empty()) {
        page_->showStatus(SkippedRestsMessage(picked));
        return false;
    }
    if (!editing_->ask(uiText(kMsgMoveToStock))) return false;
    TDM* tdm = editing_->stock();
    if (!tdm) {
        page_->showStatus(DatabaseFailureStatus(QStringLiteral("database is not open")));
        return false;
    }
    const StockResult added = StoreRestsInStock(*tdm, picked.rows);
    // A result with fewer ids than rows also counts as a failure.
    if (!added.ok() || added.ids.size() != picked.rows.size()) {
        // Nothing was stored: the rests stay marked and rxSR is unchanged.
        page_->showStatus(StockFailureStatus(added));
        return false;
    }
    std::vector<std::pair<RestM, std::int64_t>> stored;
    // Row, rest and stock id are matched by their common position `i`.
    for (std::size_t i = 0; i < picked.rows.size(); ++i) {
        model_->table().append(picked.rows[i], added.ids[i]);
        stored.emplace_back(picked.rests[i], added.ids[i]);
    }
    // Remembered in the layout, so that storing again (after "No" to the
    // unmarking, an undo, or a restored file) skips them.
    editing_->editor().markStored(stored);
    editing_->updateActions();
    model_->reload();
    if (picked.alreadyStored > 0) page_->showStatus(SkippedRestsMessage(picked));
    // `unmarkAllRests` asks its own question; its answer does not change the result, since storing
    // has already succeeded.
    editing_->unmarkAllRests();
    return true;
}

// A set gives ascending, unique positions. An empty selection reaches `deleteRows`, which returns
// false after the question was asked.
void RestsPanel::deleteSelectedRows() {
    if (model_->table().empty() || !editing_->ask(uiText(kMsgDeleteSelected))) return;
    std::set<int> positions;
    for (const QModelIndex& index : grid_->selectionModel()->selectedRows()) positions.insert(index.row());
    deleteRows(positions);
}

void RestsPanel::deleteAllRows() {
    if (model_->table().empty() || !editing_->ask(uiText(kMsgClearTable))) return;
    std::set<int> positions;
    // Every position from 0 to the last row.
    for (int i = 0; i < model_->table().size(); ++i) positions.insert(i);
    deleteRows(positions);
}

// The rows are copied before anything changes, since `removeRows` shifts the positions later.
bool RestsPanel::deleteRows(const std::set<int>& positions) {
    if (positions.empty()) return false;
    std::vector<SavedRestRow> rows;
    for (int row : positions) rows.push_back(model_->table().rows()[std::size_t(row)]);
    // The rows are the only link to the rests in stock: they go only with
    // their stock rows.
    QString error = QStringLiteral("database is not open");
    TDM* tdm = editing_->stock();
    // `now` holds one optional stock item per row, in the same order, or nothing at all when the
    // read failed.
    const auto now = tdm ? ReadStoredRests(*tdm, rows, &error) : std::nullopt;
    if (!now) {
        page_->showStatus(DatabaseFailureStatus(error));
        return false;
    }
    // Each row deletes the stock row storing made; one that holds another
    // piece now, or is gone, is deleted only when the user says so.
    std::vector<StockItem> doomed;
    std::vector<ChangedStoredRow> changed;
    // A row whose stock row is gone is not added to `doomed`, yet it still leaves the table once
    // the user agrees.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::optional<StockItem>& item = (*now)[i];
        if (CompareStoredRow(rows[i], item) != StoredRowState::Unchanged) changed.push_back({rows[i], item});
        if (item) doomed.push_back(*item);
    }
    // A No leaves both the stock and the table as they were.
    if (!changed.empty() && !editing_->ask(QString::fromStdString(ChangedStoredRowsQuestion(changed)))) return false;
    // Stock rows go first and table rows only on success, so a failure leaves each row still
    // pointing at its stock row.
    if (const StockResult deleted = DeleteStoredRests(*tdm, doomed); !deleted.ok()) {
        page_->showStatus(StockFailureStatus(deleted));
        return false;
    }
    model_->table().removeRows(positions);
    model_->reload();
    return true;
}

// The reset after sorting clears the grid's selection, whose positions would no longer fit.
void RestsPanel::sortBy(SavedRestSort key) {
    model_->table().sort(key);
    model_->reload();
}

}  // namespace kalvex
