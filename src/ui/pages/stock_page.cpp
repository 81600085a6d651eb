/*
 * Shows the stock of one chosen material. The icon list LVM picks a catalogue entry, and the grid
 * Gmat lists that material's rows as ReadStock returns them from the database. Every edit, append,
 * paste, delete and transfer is written to the database first and applied to table_ only when the
 * result is ok. On a refusal, stored() reports it and then either signals catalogueStale or reads
 * the rows again. seen_ keeps each row as last read or stored, keyed by id, so edits and deletes
 * pass the database the row as it was last seen. Until attach supplies a TDM, the database actions
 * return early.
 */
#include "ui/pages/stock_page.h"

#include <QClipboard>
#include <algorithm>
#include <set>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "platform/database/stock_changes.h"
#include "platform/database/tdm.h"
#include "platform/database/tdm_stock.h"
#include "ui/database/database_failure.h"
#include "ui/database/prompts.h"
#include "ui/job/job_icons.h"
#include "ui/job/job_tables_view.h"
#include "ui/pages/box_width.h"
#include "ui/pages/stock_grid.h"
#include "ui/ui_text.h"

namespace kalvex {

namespace {

constexpr int kMsgNoMaterial = 94;      // "Не задан материал"
constexpr int kMsgBadSizes = 263;       // "Ошибка в задании размеров и количестве материала"
// Text rows of the four sort actions, in the order of sort_ and of StockSortKey 0 to 3.
constexpr int kSortTitleRows[4] = {15, 16, 17, 197};

// A flat tool button with its text beside its icon; the caller sets the icon and the text.
QToolButton* toolButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

StockPage::StockPage(QWidget* parent) : QWidget(parent) {
    // Questions go through askYesNo, which starts as the standard prompt; ask() answers no when it
    // is empty.
    askYesNo = Prompts::standard().askYesNo;

    materialBox_ = new QGroupBox;
    materialBox_->setObjectName("bsSkinGroupBox3");
    auto* materialLayout = new QVBoxLayout(materialBox_);
    lvm_ = new QListWidget(materialBox_);
    lvm_->setObjectName("LVM");
    lvm_->setViewMode(QListView::IconMode);
    lvm_->setIconSize(QSize(32, 32));
    lvm_->setResizeMode(QListView::Adjust);
    lvm_->setMovement(QListView::Static);
    lvm_->setWordWrap(true);
    lvm_->setGridSize(QSize(100, 72));
    lvm_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The viewport filter catches presses on empty space (see eventFilter).
    lvm_->viewport()->installEventFilter(this);
    // A click on an item chooses the material at that item's row.
    connect(lvm_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chooseMaterial(lvm_->row(item)); });
    materialLayout->addWidget(lvm_);

    stockArea_ = new QWidget;
    stockArea_->setObjectName("StockArea");
    buildStockArea();

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("StockSplitter");
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(materialBox_);
    splitter_->addWidget(stockArea_);
    // The material box keeps its width as the page resizes, and the stock area takes the extra
    // space.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // materialBoxWidth_ reads and sets the material box's width within the splitter.
    materialBoxWidth_ = new BoxWidth(splitter_, materialBox_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(splitter_);

    // Texts and button states are set here so the page is consistent before attach is called or
    // any data arrives.
    applyTexts();
    updateButtons();
}

StockPage::~StockPage() {
    // The grid and its open editor go before the model it shows.
    delete splitter_;
}

void StockPage::buildStockArea() {
    stockBox_ = new QGroupBox(stockArea_);
    stockBox_->setObjectName("GBMat");

    toolsMenu_ = new QMenu(this);
    toolsMenu_->setObjectName("pmStockTools");
    // Adds a named, untitled action to the menu and connects its triggered signal to the given
    // member slot.
    auto item = [this](QMenu* menu, const char* name, void (StockPage::*slot)()) {
        QAction* a = menu->addAction(QString());
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    selectAll_ = item(toolsMenu_, "mStockSelectAll", &StockPage::selectAll);
    clear_ = item(toolsMenu_, "mStockClear", &StockPage::clearMaterial);
    delete_ = item(toolsMenu_, "mStockDelete", &StockPage::deleteMarked);
    toolsMenu_->addSeparator();
    copy_ = item(toolsMenu_, "mStockCopy", &StockPage::copyRows);
    paste_ = item(toolsMenu_, "mStockPaste", &StockPage::pasteRows);

    sortMenu_ = new QMenu(this);
    sortMenu_->setObjectName("pmStockSort");
    const char* sortNames[4] = {"mStockSortX", "mStockSortY", "mStockSortQ", "mStockSortN"};
    for (int i = 0; i < 4; ++i) {
        sort_[i] = sortMenu_->addAction(QString());
        sort_[i]->setObjectName(sortNames[i]);
        // Each sort action passes its position, 0 to 3, as the sort key.
        connect(sort_[i], &QAction::triggered, this, [this, i] { sortBy(i); });
    }

    toolsButton_ = toolButton(stockBox_, "bStockTools");
    toolsButton_->setIcon(jobToolIcon(JobToolIcon::Tools));
    toolsButton_->setMenu(toolsMenu_);
    toolsButton_->setPopupMode(QToolButton::InstantPopup);
    printButton_ = toolButton(stockBox_, "bMp1");
    printButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(printButton_, &QToolButton::clicked, this, &StockPage::printRequested);
    sortButton_ = toolButton(stockBox_, "bStockSort");
    sortButton_->setIcon(jobToolIcon(JobToolIcon::Sort));
    sortButton_->setMenu(sortMenu_);
    sortButton_->setPopupMode(QToolButton::InstantPopup);
    moveButton_ = toolButton(stockBox_, "bMoveToSheets");
    moveButton_->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    connect(moveButton_, &QToolButton::clicked, this, &StockPage::moveToSheets);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(0, 0, 0, 0);
    toolbar->addWidget(toolsButton_);
    toolbar->addWidget(printButton_);
    toolbar->addWidget(sortButton_);
    toolbar->addWidget(moveButton_);
    toolbar->addStretch(1);

    // The model reads table_ by reference; the page owns both.
    model_ = new StockGridModel(table_, this);
    gmat_ = new StockGrid(model_, stockBox_);
    gmat_->setObjectName("Gmat");
    const int widths[MC_Count] = {90, 90, 100, 140, 260};
    for (int i = 0; i < MC_Count; ++i) gmat_->horizontalHeader()->resizeSection(i, widths[i]);
    gmat_->horizontalHeader()->setStretchLastSection(true);
    // Whenever the grid's current row or marks change, they are copied into table_.
    connect(gmat_, &JobGrid::tableStateChanged, this, &StockPage::readGridState);
    // Insert, Enter and the grid's append request all lead to appendRow.
    connect(gmat_, &JobGrid::insertPressed, this, &StockPage::appendRow);
    connect(gmat_, &StockGrid::enterPressed, this, &StockPage::appendRow);
    connect(gmat_, &JobGrid::appendRequested, this, &StockPage::appendRow);
    connect(gmat_, &JobGrid::deletePressed, this, &StockPage::deleteMarked);
    connect(gmat_, &JobGrid::cellRejected, this,
            [this](const QString& message) { report({message.toStdString(), IconError, 20}); });
    // Each stored cell is saved through rowStored, which writes the whole row, so the column is
    // not needed.
    connect(model_, &JobGridModel::cellStored, this, [this](int row, int) { rowStored(row); });

    auto* boxLayout = new QVBoxLayout(stockBox_);
    boxLayout->addLayout(toolbar);
    boxLayout->addWidget(gmat_, 1);
    auto* areaLayout = new QVBoxLayout(stockArea_);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(stockBox_);
}

void StockPage::attach(TDM* tdm, const Options* options, JobTablesView* jobTables) {
    tdm_ = tdm;
    options_ = options;
    jobTables_ = jobTables;
}

int StockPage::materialBoxWidth() const { return materialBoxWidth_->width(); }

void StockPage::showOptions(const Options& options) {
    // A stored width of 0 falls back to 250.
    materialBoxWidth_->setWidth(options.StockBoxWidth == 0 ? 250 : options.StockBoxWidth);
}

void StockPage::applyTexts() {
    materialBox_->setTitle(uiText(1));
    stockBox_->setTitle(uiText(113));
    toolsButton_->setText(uiText(29));
    printButton_->setText(uiText(109));
    sortButton_->setText(uiText(2));
    moveButton_->setText(uiText(114));
    selectAll_->setText(uiText(11));
    clear_->setText(uiText(51));
    delete_->setText(uiText(13));
    copy_->setText(uiText(40));
    paste_->setText(uiText(41));
    for (int i = 0; i < 4; ++i) sort_[i]->setText(uiText(kSortTitleRows[i]));
    model_->retranslate();
}

void StockPage::setCatalogue(const Catalogue& catalogue, const QList<QPixmap>& pictures) {
    catalogue_ = catalogue;
    pictures_ = pictures;
    // The reload refilled LVM: the remembered choice is shown again.
    const QSignalBlocker blocker(lvm_);
    // A remembered position past the refilled list's end only clears the selection, and chosen_
    // keeps its value. pictures_.value gives a null pixmap for a position without a picture, so
    // nothing is drawn.
    if (chosen_ && *chosen_ < lvm_->count()) lvm_->setCurrentRow(*chosen_);
    else lvm_->clearSelection();
    model_->setPicture(chosen_ ? pictures_.value(*chosen_) : QPixmap());
    gmat_->viewport()->update();
}

std::optional<std::int32_t> StockPage::chosenNum() const {
    // A position that is negative or past the catalogue's end counts as no material, both for
    // reads and for new rows.
    if (!chosen_ || *chosen_ < 0 || std::size_t(*chosen_) >= catalogue_.size()) return std::nullopt;
    return catalogue_[std::size_t(*chosen_)].Num;
}

bool StockPage::eventFilter(QObject* watched, QEvent* event) {
    // A click beside every item leaves no material chosen, and nothing else.
    // The type first: the filter also sees the page's teardown, when lvm_ is
    // no longer a list view.
    if (event->type() == QEvent::MouseButtonPress && watched == lvm_->viewport()) {
        const auto* e = static_cast<QMouseEvent*>(event);
        // Only a press on empty space resets the choice. The rows stay shown until the next read.
        if (!lvm_->itemAt(e->position().toPoint())) {
            chosen_.reset();
            model_->setPicture(QPixmap());
            gmat_->viewport()->update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StockPage::pageShown() {
    // Items added while the page was hidden are laid out for its real width.
    lvm_->doItemsLayout();
    // After reading, the first row becomes current and is the only marked row; an empty table gets
    // current -1 and no marks.
    readRows();
    table_.marked.clear();
    table_.current = table_.empty() ? -1 : 0;
    if (!table_.empty()) table_.marked.insert(0);
    showRows();
}

void StockPage::chooseMaterial(int position) {
    // Positions out of range are ignored. The open editor is finished before the rows are
    // replaced.
    if (position < 0 || position >= lvm_->count()) return;
    gmat_->finishEditing();
    chosen_ = position;
    model_->setPicture(pictures_.value(position));
    // Marks of the rows of the material left behind go with it.
    table_.marked.clear();
    pageShown();
}

void StockPage::reloadRows() {
    readRows();
    showRows();
}

void StockPage::readRows() {
    // Without a TDM nothing is read, and table_ keeps its rows.
    if (!tdm_) return;
    const std::optional<std::int32_t> num = chosenNum();
    std::vector<StockItem> rows;
    // With no material chosen, rows stays empty and the table ends up cleared.
    if (num) {
        QString error;
        auto read = ReadStock(*tdm_, num, &error);
        // On a read failure the error is shown, and table_ is left as it was.
        if (!read) {
            reportDatabaseError(error);
            return;
        }
        rows = std::move(*read);
    }
    // A successful read clears only a shown read failure; a shown write failure stays.
    clearFailure(false);
    seen_.clear();
    for (const StockItem& r : rows) seen_[r.id] = r;
    // The sort last chosen is applied again to the fresh rows.
    ApplyStockOrder(rows, sortState_);
    // The current row and the marks stay on their rows where they still are.
    std::int64_t currentId = table_.currentRow() ? table_.currentRow()->id : 0;
    std::set<std::int64_t> markedIds;
    for (std::size_t m : table_.marked)
        if (m < table_.rows.size()) markedIds.insert(table_.rows[m].id);
    table_.rows = std::move(rows);
    table_.marked.clear();
    table_.current = table_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < table_.rows.size(); ++i) {
        if (table_.rows[i].id == currentId) table_.current = int(i);
        if (markedIds.count(table_.rows[i].id)) table_.marked.insert(i);
    }
}

void StockPage::showRows(int column) {
    // The model is refreshed before the grid state is applied, so the current row and marks refer
    // to the new rows; column is passed on to the grid.
    model_->refresh();
    gmat_->showTableState(table_.current, table_.marked, column);
    updateButtons();
}

void StockPage::readGridState() {
    table_.current = gmat_->currentRowNumber();
    table_.marked = gmat_->markedRows();
}

void StockPage::updateButtons() {
    const bool any = !table_.empty();
    moveButton_->setEnabled(any);
    printButton_->setEnabled(any);
    // Each sort action is enabled by StockSortEnabled for its own key on the current table.
    for (int i = 0; i < 4; ++i) sort_[i]->setEnabled(StockSortEnabled(table_, StockSortKey(i)));
}

void StockPage::report(const StatusMessage& message) {
    // Messages are dropped when no showStatus handler is set.
    if (showStatus) showStatus(message);
}

void StockPage::reportDatabaseError(const QString& error) {
    report(DatabaseFailureStatus(error));
    // Records the shown status as a read failure, so the next successful read clears it.
    shownFailure_ = ShownFailure::Read;
}

void StockPage::clearFailure(bool afterWrite) {
    // A shown read failure is cleared by any success, a shown write failure only by a successful
    // write; clearing reports an empty message.
    if (shownFailure_ == ShownFailure::None || (shownFailure_ == ShownFailure::Write && !afterWrite)) return;
    shownFailure_ = ShownFailure::None;
    report({});
}

bool StockPage::ask(const QString& question) { return askYesNo && askYesNo(this, question); }

// Returns true when the database accepted the result. On a refusal the status is reported, and a
// Failed outcome is recorded as a write failure. A lost material or a lost connection then asks
// for a fresh catalogue through catalogueStale. Otherwise the rows are read again, later from the
// event loop when deferred is set.
bool StockPage::stored(const StockResult& result, bool deferred) {
    if (result.ok()) {
        clearFailure(true);
        return true;
    }
    report(StockFailureStatus(result));
    if (result.outcome == StockOutcome::Failed) shownFailure_ = ShownFailure::Write;
    if (result.outcome == StockOutcome::MaterialGone || result.connectionLost) emit catalogueStale();
    else if (deferred) QTimer::singleShot(0, this, &StockPage::reloadRows);
    else reloadRows();
    return false;
}

// For each valid position, returns the row as last read or stored, or the row in table_ when its
// id was never seen. Positions past the end are skipped, so the result can be shorter than
// positions.
std::vector<StockItem> StockPage::seenRows(const std::vector<std::size_t>& positions) const {
    std::vector<StockItem> rows;
    for (std::size_t p : positions) {
        if (p >= table_.rows.size()) continue;
        const auto seen = seen_.find(table_.rows[p].id);
        rows.push_back(seen != seen_.end() ? seen->second : table_.rows[p]);
    }
    return rows;
}

void StockPage::rowStored(int row) {
    if (!tdm_ || row < 0 || row >= int(table_.size())) return;
    StockItem& item = table_.rows[std::size_t(row)];
    StockBeforePost(item);
    // row was checked to be in range, so seenRows returns exactly one row: the last-seen version
    // that saveStockEdit gets alongside the edited item.
    const StockItem before = seenRows({std::size_t(row)}).front();
    // Read again, on a refusal, once the editor that stored the cell has closed.
    if (!stored(saveStockEdit(*tdm_, before, item), true)) return;
    // Once saved, the edited values become the seen version for the next edit.
    seen_[item.id] = item;
    model_->rowChanged(row);
    updateButtons();
}

void StockPage::appendRow() {
    // Nothing is added while finishEditing returns false.
    if (!tdm_ || !gmat_->finishEditing()) return;
    // When NewStockItem gives no row, the error shown is that no material is set.
    const std::optional<StockItem> fresh = NewStockItem(chosenNum());
    if (!fresh) {
        report({Text(kMsgNoMaterial), IconError, 20});
        return;
    }
    const StockResult added = addStockRows(*tdm_, {*fresh});
    if (!stored(added)) return;
    StockItem row = *fresh;
    // The database id of the first added row replaces the fresh row's id before the row enters
    // seen_ and the table.
    row.id = added.ids.front();
    seen_[row.id] = row;
    table_.append(row);
    table_.marked.clear();
    // The marks are cleared, and showRows gets MC_X as the column to show.
    showRows(MC_X);
    gmat_->setFocus();
}

void StockPage::selectAll() {
    if (!gmat_->finishEditing()) return;
    // The grid's state is read first, so MarkAll starts from what is on screen.
    readGridState();
    MarkAll(table_);
    showRows();
}

void StockPage::clearMaterial() {
    if (!tdm_ || !gmat_->finishEditing()) return;
    // After a yes, the seen version of every row is deleted and the rows are read again. Focus
    // returns to the grid whatever the answer.
    if (ask(uiText(51))) {
        std::vector<std::size_t> all;
        for (std::size_t i = 0; i < table_.rows.size(); ++i) all.push_back(i);
        if (stored(deleteStockRows(*tdm_, seenRows(all)))) reloadRows();
    }
    gmat_->setFocus();
}

void StockPage::deleteMarked() {
    // The grid state is read before the question, so the rows deleted are the ones marked on
    // screen.
    if (!tdm_ || !gmat_->finishEditing() || table_.empty()) return;
    readGridState();
    if (!ask(uiText(13))) return;
    const std::vector<std::size_t> marked(table_.marked.begin(), table_.marked.end());
    // A refused delete keeps the marks; stored() has already read the rows again unless the
    // catalogue went stale.
    if (!stored(deleteStockRows(*tdm_, seenRows(marked)))) return;
    table_.marked.clear();
    reloadRows();
}

void StockPage::copyRows() {
    if (!gmat_->finishEditing()) return;
    readGridState();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared before CopyStockRows writes text built from table_, which holds the
    // grid state just read.
    clipboard->clear();
    clipboard->setText(QString::fromStdString(CopyStockRows(table_)));
}

void StockPage::pasteRows() {
    if (!tdm_ || !gmat_->finishEditing()) return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return;
    // PasteStockRows parses the clipboard text against the chosen material and the catalogue. It
    // gives the rows to add, a status to show and a flag for when no material is set.
    const StockPaste paste = PasteStockRows(data->text().toStdString(), chosenNum(), catalogue_);
    if (paste.noMaterial) {
        report({Text(kMsgNoMaterial), IconError, 20});
        return;
    }
    std::vector<StockItem> rows = paste.rows;
    StatusMessage status = paste.status;
    if (!rows.empty()) {
        StockResult added = addStockRows(*tdm_, rows);
        if (added.outcome == StockOutcome::MaterialGone) {
            // Deleted on another workstation since the catalogue was read:
            // the lines before the first of that material are still added.
            const auto first = std::find_if(rows.begin(), rows.end(),
                                            [&](const StockItem& r) { return r.Num == added.num; });
            const std::size_t line = std::size_t(first - rows.begin()) + 1;
            rows.erase(first, rows.end());
            status = {added.message.toStdString() + Text(kMsgClipboardLine) + std::to_string(line), IconError, 20};
            // The catalogue is now known to be out of date, so a new one is requested.
            emit catalogueStale();
            if (rows.empty()) {
                report(status);
                return;
            }
            // The retry's result replaces added and goes through stored like the first attempt.
            added = addStockRows(*tdm_, rows);
        }
        if (!stored(added)) return;
        const std::vector<std::int64_t>* ids = &added.ids;
        // The rows are read again so that the added rows appear in the current sort order, along
        // with any changes made elsewhere.
        readRows();
        // The last row added that this material shows becomes current.
        for (auto id = ids->rbegin(); id != ids->rend(); ++id) {
            auto it = std::find_if(table_.rows.begin(), table_.rows.end(),
                                   [&](const StockItem& r) { return r.id == *id; });
            if (it != table_.rows.end()) {
                table_.current = int(it - table_.rows.begin());
                break;
            }
        }
        showRows();
    }
    // The status from parsing, or from a lost material, is shown after the rows, even when nothing
    // was added.
    if (!status.empty()) report(status);
}

void StockPage::sortBy(int key) {
    // Keys outside 0 to 3 are ignored. sortState_ keeps the chosen sort, so later reads apply it
    // again.
    if (key < 0 || key > 3 || !gmat_->finishEditing()) return;
    readGridState();
    SortStock(table_, StockSortKey(key), sortState_);
    showRows();
}

void StockPage::moveToSheets() {
    if (!tdm_ || !options_ || !jobTables_ || table_.empty() || !gmat_->finishEditing()) return;
    readGridState();
    // The question comes before the material check, so a missing material is reported only after a
    // yes.
    if (!ask(uiText(88))) return;
    const std::optional<int> chosen = chosen_;
    if (!chosen || std::size_t(*chosen) >= catalogue_.size()) {
        report({Text(kMsgNoMaterial), IconError, 20});
        return;
    }
    // Worked out on copies: the sheet table and the stock change together,
    // or neither does when the database refuses.
    StockTable stock = table_;
    SheetTable sheets = jobTables_->tables().rxM;
    // MoveStockToSheets moves rows of the chosen material from the stock copy into the sheets copy
    // and counts the refused rows. The transfer is then stored in a single database call.
    const StockTransfer transfer = MoveStockToSheets(stock, sheets, catalogue_, *chosen, *options_);
    // Refused: neither table changes, and the grid shows what the stock holds now.
    if (!stored(storeStockTransfer(*tdm_, transfer))) return;
    // The sheet picker moves to the chosen catalogue position without emitting signals. The new
    // sheet table is then put in place and the job tables are reset.
    if (QComboBox* picker = jobTables_->sheetPicker()) {
        const QSignalBlocker blocker(picker);
        picker->setCurrentIndex(*chosen);
    }
    jobTables_->tables().rxM = std::move(sheets);
    jobTables_->tablesReset();
    // The rows as the database holds them, with what other workstations
    // changed meanwhile; the last one current and marked.
    readRows();
    SelectLastStockRow(table_);
    showRows();
    // Rows refused by the move are reported afterwards.
    if (transfer.refused > 0) report({Text(kMsgBadSizes), IconError, 20});
}

void StockPage::returnSheetsToStock() {
    if (!tdm_ || !jobTables_) return;
    // Edited in place, but the sheet table changes only after the database accepts the added rows.
    SheetTable& rxM = jobTables_->tables().rxM;
    // SheetsToStock works out, for the chosen material, the stock rows to add, the sheets they
    // came from and a count of refused sheets.
    const SheetReturn back = SheetsToStock(rxM, chosenNum());
    if (back.noMaterial) {
        report({Text(kMsgNoMaterial), IconError, 20});
        return;
    }
    if (!back.added.empty()) {
        // Sheets of a material deleted elsewhere stay in the sheet table.
        if (!stored(addStockRows(*tdm_, back.added))) return;
        // Only the returned sheets are removed, and only after the added rows were stored.
        RemoveReturnedSheets(rxM, back.returnedSheets);
        jobTables_->tablesReset();
        reloadRows();
    }
    if (back.refused > 0) report({Text(kMsgBadSizes), IconError, 20});
}

}  // namespace kalvex
