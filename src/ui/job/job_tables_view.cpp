/*
 * Lets the user edit two tables side by side, the sheet table `tables_.rxM` in grid `gm_` and the
 * detail table `tables_.rxD` in grid `gd_`, each with a tool row of menus, tool buttons and a
 * material picker, plus three floating panels for trims, edge tape and quantity multiplying. Most
 * commands follow one path: `finishEditing` commits any open cell editor,
 * `readSheetState`/`readDetailState` copy the grid's current row and marks into the table, a core
 * function changes `tables_`, `showSheets`/`showDetails` refresh the model and re-apply row state,
 * and `afterChange` re-enables commands and emits the change signals. The trim and tape panels
 * capture their target rows when opened and restore them on OK, so the rows acted on are the ones
 * chosen at opening. The models read `catalogue_` and `pictures_` through pointers into this view,
 * which `setCatalogue` and the catalogue callbacks refill in place.
 */
#include "ui/job/job_tables_view.h"

#include "core/job/value_limits.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QCheckBox>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "core/common/cp1251.h"
#include "core/job/text_loss.h"
#include "core/app/messages.h"
#include "core/job/cell_rules.h"
#include "core/job/grid_support.h"
#include "core/job/summary.h"
#include "ui/database/database_controller.h"
#include "ui/flow_layout.h"
#include "ui/job/job_grid.h"
#include "ui/job/job_icons.h"
#include "ui/job/job_panels.h"
#include "ui/job/summary_window.h"
#include "ui/ui_text.h"

namespace kalvex {

namespace {

// Usual widths of the grid columns, in grid order.
constexpr int kSheetWidths[9] = {36, 170, 64, 64, 74, 70, 80, 90, 120};
// `buildSheetBox` resizes 9 sections and `buildDetailBox` 13, reading these arrays by index, so
// each array must have at least as many entries as its loop runs.
constexpr int kDetailWidths[13] = {36, 170, 64, 64, 74, 170, 90, 90, 90, 110, 140, 90, 90};

// `fromStdString` reads the bytes as UTF-8, so the core strings are taken to be UTF-8 here.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// Captions fixed per language rather than taken from the message table.
QString fixedText(const char* russian, const char* english, const char* polish) {
    // Any language other than Russian and Polish gets the English caption.
    switch (messages().language()) {
        case LangRussian: return QString::fromUtf8(russian);
        case LangPolish: return QString::fromUtf8(polish);
        default: return QString::fromUtf8(english);
    }
}

// Rows of the message table, handed to `confirm` and `Text`. `kSortRows` is read in menu order:
// the sheet sort menu uses its first four entries, the detail sort menu all five.
constexpr int kMsgMaterialGoneRows = 372;
constexpr int kMsgClearTable = 83;
constexpr int kMsgClearTables = 12;
constexpr int kMsgDeleteSelected = 13;
constexpr int kSortRows[5] = {14, 15, 16, 17, 35};
constexpr int kRotationRows[3] = {46, 47, 48};

QGroupBox* tableBox(QWidget* parent, const char* name) {
    auto* box = new QGroupBox(parent);
    box->setObjectName(name);
    return box;
}

// Makes a material picker for one tool row. Its items are added later by `setCatalogue` or by a
// catalogue reload through `fillCatalogueTargets`.
QComboBox* materialPicker(QWidget* parent, const char* name) {
    auto* picker = new QComboBox(parent);
    picker->setObjectName(name);
    picker->setIconSize(QSize(16, 16));
    // Wide enough that names differing only at the end ("... oak", "... white")
    // read apart; the open list is as wide as its longest name.
    picker->setMinimumContentsLength(22);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // It takes what the tool buttons leave of their row.
    picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    picker->view()->setTextElideMode(Qt::ElideNone);
    picker->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each inserted row widens the open list to its widest entry plus 24 px. Eliding and the
    // horizontal scroll bar are both off, so without this long names would be cut off in the list.
    QObject::connect(picker->model(), &QAbstractItemModel::rowsInserted, picker, [picker] {
        picker->view()->setMinimumWidth(picker->view()->sizeHintForColumn(0) + 24);
    });
    return picker;
}

}  // namespace

// The order of steps matters: the models must exist before `buildSheetBox`/`buildDetailBox` hand
// them to the grids, `buildPanels` loops over both grids, and
// `applyOptions`/`applyTexts`/`updateCommandStates` touch buttons, actions and panels made by all
// the earlier steps.
JobTablesView::JobTablesView(Options& options, QWidget* parent)
    : QWidget(parent), options_(options), newFold_(DefaultFoldSource()) {
    setObjectName("JobTablesView");
    // `askYesNo` is a replaceable callable. The default dialog has No as its default button, so
    // pressing Enter declines. `confirmText` treats an empty callable as a No.
    askYesNo = [](QWidget* parent, const QString& question) {
        return QMessageBox::question(parent, QStringLiteral("Kalvex 3 Net"), question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };

    // The sheet model gets `rxM`; the detail model gets `rxD` plus `options_` and `state_`. Both
    // then get the addresses of this view's own `catalogue_` and `pictures_`, which stay valid
    // while these members are reassigned later.
    sheetModel_ = new SheetGridModel(tables_.rxM, this);
    detailModel_ = new DetailGridModel(tables_.rxD, options_, state_, this);
    sheetModel_->setCatalogue(&catalogue_, &pictures_);
    detailModel_->setCatalogue(&catalogue_, &pictures_);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("JobSplitter");
    // With collapsing off, neither table box can be dragged down to zero width.
    splitter_->setChildrenCollapsible(false);
    buildSheetBox();
    buildDetailBox();
    splitter_->addWidget(sheetBox_);
    splitter_->addWidget(detailBox_);
    // On resize, the extra width goes to the detail box and the sheet box keeps its width.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);

    totalAreas_ = new QAction(jobToolIcon(JobToolIcon::Areas), QString(), this);
    totalAreas_->setObjectName("bsSkinSpeedButtonSum");
    connect(totalAreas_, &QAction::triggered, this, &JobTablesView::showTotalAreas);

    buildPanels();
    summary_ = new TfrmSum(this);

    applyOptions();
    applyTexts();
    updateCommandStates();
}

// Qt deletes child objects in creation order, and the models were created before the splitter.
// Deleting the splitter here removes both boxes and their grids while the models still exist.
JobTablesView::~JobTablesView() {
    // The grids and their open editors go before the models they show.
    delete splitter_;
}

// InstantPopup opens the menu on any click on the button, so these buttons never fire a click
// action of their own.
QToolButton* JobTablesView::menuButton(const char* name, QMenu* menu) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

// The text stays empty until `applyTexts` sets it from the message table.
QAction* JobTablesView::addAction(QMenu* menu, const char* name, void (JobTablesView::*slot)()) {
    QAction* action = menu->addAction(QString());
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void JobTablesView::buildSheetBox() {
    sheetBox_ = tableBox(this, "bsSkinGroupBox1");
    // `gm_` shows `sheetModel_`. The `true` argument is passed only here; the detail grid gets
    // `false`.
    gm_ = new JobGrid(sheetModel_, true, sheetBox_);
    gm_->setObjectName("GM");

    sheetSortMenu_ = new QMenu(this);
    sheetSortMenu_->setObjectName("pmSortM");
    const char* sortNames[4] = {"mSortM0", "mSortM1", "mSortM2", "mSortM3"};
    for (int i = 0; i < 4; ++i) {
        sheetSort_[i] = sheetSortMenu_->addAction(QString());
        sheetSort_[i]->setObjectName(sortNames[i]);
        // Each action captures its own index, cast to `SheetSortKey`, so the order of `sortNames`
        // and of `kSortRows` must match the key values 0 to 3.
        connect(sheetSort_[i], &QAction::triggered, this, [this, i] { sortSheets(SheetSortKey(i)); });
    }
    sheetToolsMenu_ = new QMenu(this);
    sheetToolsMenu_->setObjectName("pmToolsM");
    sheetSelectAll_ = addAction(sheetToolsMenu_, "mSelectAllM", &JobTablesView::selectAllSheets);
    sheetClear_ = addAction(sheetToolsMenu_, "MenuItem6", &JobTablesView::clearSheets);
    sheetDelete_ = addAction(sheetToolsMenu_, "MenuItem7", &JobTablesView::deleteSheets);
    sheetToolsMenu_->addSeparator();
    sheetToStock_ = sheetToolsMenu_->addAction(QString());
    sheetToStock_->setObjectName("mToStockM");
    // This view does not do the stock move or the removal of cut material itself. It commits open
    // edits and emits a signal, and the receiver does the work. A refused commit sends nothing.
    connect(sheetToStock_, &QAction::triggered, this, [this] {
        if (finishEditing()) emit moveToStockRequested();
    });
    sheetRemoveCut_ = sheetToolsMenu_->addAction(QString());
    sheetRemoveCut_->setObjectName("mRemoveCutM");
    connect(sheetRemoveCut_, &QAction::triggered, this, [this] {
        if (finishEditing()) emit removeCutMaterialRequested();
    });
    sheetToolsMenu_->addSeparator();
    sheetCopy_ = addAction(sheetToolsMenu_, "mCopyM", &JobTablesView::copySheets);
    sheetPaste_ = addAction(sheetToolsMenu_, "mPasteM", &JobTablesView::pasteSheets);

    sheetSortButton_ = menuButton("sbSortM", sheetSortMenu_);
    sheetSortButton_->setIcon(jobToolIcon(JobToolIcon::Sort));
    sheetToolsButton_ = menuButton("sbToolsM", sheetToolsMenu_);
    sheetToolsButton_->setIcon(jobToolIcon(JobToolIcon::Tools));
    bEdge_ = new QToolButton(this);
    bEdge_->setObjectName("BEdge");
    bEdge_->setIcon(jobToolIcon(JobToolIcon::Trim));
    bEdge_->setAutoRaise(true);
    // The toolbar button opens the panel centred over the grid for the marked rows. The grid's
    // cell button goes through `cellButton` and opens it at the pointer.
    connect(bEdge_, &QToolButton::clicked, this, [this] { openTrimPanel(false, {}); });
    cbMaterialM_ = materialPicker(this, "CBMaterialM");
    // `activated` is emitted for user choices only. The code that sets these pickers itself
    // (`setCatalogue`, `selectMaterialPickers`, `chooseMaterialBoth`) also blocks signals, so
    // those changes never reach `sheetMaterialChosen`.
    connect(cbMaterialM_, &QComboBox::activated, this, &JobTablesView::sheetMaterialChosen);

    // The flow layout wraps the tool row onto more lines when the box is narrow. The picker's
    // Expanding policy takes what remains of its line.
    auto* toolbar = new FlowLayout(nullptr, 2);
    toolbar->addWidget(sheetSortButton_);
    toolbar->addWidget(sheetToolsButton_);
    toolbar->addWidget(bEdge_);
    toolbar->addWidget(cbMaterialM_);
    auto* layout = new QVBoxLayout(sheetBox_);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    layout->addLayout(toolbar);
    layout->addWidget(gm_, 1);

    // Insert and append create rows; deletion and the cell button lead to the same commands as the
    // menus; `tableStateChanged` keeps `rxM.current`/`marked` in step with the grid.
    connect(gm_, &JobGrid::insertPressed, this, &JobTablesView::insertSheet);
    connect(gm_, &JobGrid::appendRequested, this, &JobTablesView::appendSheet);
    connect(gm_, &JobGrid::deletePressed, this, &JobTablesView::deleteSheets);
    connect(gm_, &JobGrid::tableStateChanged, this, &JobTablesView::readSheetState);
    connect(gm_, &JobGrid::cellButtonClicked, this,
            [this](int row, int column, const QPoint& pos) { cellButton(true, row, column, pos); });

    QHeaderView* header = gm_->horizontalHeader();
    // Sets the starting widths. `fitNumberColumns` can later widen the number and quantity
    // columns.
    for (int i = 0; i < 9; ++i) header->resizeSection(i, kSheetWidths[i]);
}

void JobTablesView::buildDetailBox() {
    detailBox_ = tableBox(this, "bsSkinGroupBox2");
    gd_ = new JobGrid(detailModel_, false, detailBox_);
    gd_->setObjectName("GD");

    detailSortMenu_ = new QMenu(this);
    detailSortMenu_->setObjectName("pmSortD");
    const char* sortNames[5] = {"mSortD0", "mSortD1", "mSortD2", "mSortD3", "mSortD4"};
    for (int i = 0; i < 5; ++i) {
        detailSort_[i] = detailSortMenu_->addAction(QString());
        detailSort_[i]->setObjectName(sortNames[i]);
        connect(detailSort_[i], &QAction::triggered, this, [this, i] { sortDetails(DetailSortKey(i)); });
    }
    // Only the fifth detail sort item shows a check. `showDetails` sets it from
    // `state_.rotationSortChecked` after every refresh.
    detailSort_[4]->setCheckable(true);

    rotationMenu_ = new QMenu(this);
    rotationMenu_->setObjectName("pmRotation");
    const char* rotationNames[3] = {"mRot0", "mRot1", "mRot2"};
    for (int i = 0; i < 3; ++i) {
        rotation_[i] = rotationMenu_->addAction(rotationIcon(i), QString());
        rotation_[i]->setObjectName(rotationNames[i]);
        connect(rotation_[i], &QAction::triggered, this, [this, i] { setRotation(i); });
    }

    outlineMenu_ = new QMenu(this);
    outlineMenu_->setObjectName("pmAutoCad");
    addOutline_ = outlineMenu_->addAction(QString());
    addOutline_->setObjectName("mAddOutline");
    showOutline_ = outlineMenu_->addAction(QString());
    showOutline_->setObjectName("mShowOutline");
    // The drawing import gives these their work.
    addOutline_->setEnabled(false);
    showOutline_->setEnabled(false);

    detailToolsMenu_ = new QMenu(this);
    detailToolsMenu_->setObjectName("pmToolsD");
    detailSelectAll_ = addAction(detailToolsMenu_, "mSelectAllD", &JobTablesView::selectAllDetails);
    detailClear_ = addAction(detailToolsMenu_, "mClearD", &JobTablesView::clearDetails);
    detailDelete_ = addAction(detailToolsMenu_, "mDeleteD", &JobTablesView::deleteDetails);
    detailToolsMenu_->addSeparator();
    multiply_ = addAction(detailToolsMenu_, "mMultiply", &JobTablesView::openMultiplyPanel);
    removeCutParts_ = detailToolsMenu_->addAction(QString());
    removeCutParts_->setObjectName("mRemoveCutD");
    connect(removeCutParts_, &QAction::triggered, this, [this] {
        if (finishEditing()) emit removeCutPartsRequested();
    });
    detailToolsMenu_->addSeparator();
    detailCopy_ = addAction(detailToolsMenu_, "mCopyD", &JobTablesView::copyDetails);
    detailCopyLite_ = addAction(detailToolsMenu_, "N81", &JobTablesView::copyDetailsLite);
    detailPaste_ = addAction(detailToolsMenu_, "mPasteD", &JobTablesView::pasteDetails);
    detailPasteLite_ = addAction(detailToolsMenu_, "N82", &JobTablesView::pasteDetailsLite);
    // Ctrl+V in a grid (not in a cell being edited) adds the clipboard's rows
    // to that grid, as its "Add from Clipboard" does.
    sheetPaste_->setShortcut(QKeySequence::Paste);
    // WidgetShortcut fires only while the grid itself has focus, so an open cell editor keeps
    // Ctrl+V for its own text. The action must be added to the grid for that context to apply.
    sheetPaste_->setShortcutContext(Qt::WidgetShortcut);
    gm_->addAction(sheetPaste_);
    detailPaste_->setShortcut(QKeySequence::Paste);
    detailPaste_->setShortcutContext(Qt::WidgetShortcut);
    gd_->addAction(detailPaste_);

    detailSortButton_ = menuButton("sbSortD", detailSortMenu_);
    detailSortButton_->setIcon(jobToolIcon(JobToolIcon::Sort));
    rotationButton_ = menuButton("sbRotationD", rotationMenu_);
    rotationButton_->setIcon(jobToolIcon(JobToolIcon::Rotation));
    outlineButton_ = menuButton("sbAutoCad", outlineMenu_);
    outlineButton_->setIcon(jobToolIcon(JobToolIcon::Outline));
    detailToolsButton_ = menuButton("sbToolsD", detailToolsMenu_);
    detailToolsButton_->setIcon(jobToolIcon(JobToolIcon::Tools));
    // `applyOptions` shows or hides `sbE_`, the detail toolbar's button for the tape panel.
    sbE_ = new QToolButton(this);
    sbE_->setObjectName("sbE");
    sbE_->setIcon(jobToolIcon(JobToolIcon::Tape));
    sbE_->setAutoRaise(true);
    connect(sbE_, &QToolButton::clicked, this, [this] { openTapePanel(false, {}); });
    cbMaterialD_ = materialPicker(this, "CBMaterialD");
    connect(cbMaterialD_, &QComboBox::activated, this, &JobTablesView::detailMaterialChosen);

    auto* toolbar = new FlowLayout(nullptr, 2);
    toolbar->addWidget(detailSortButton_);
    toolbar->addWidget(rotationButton_);
    toolbar->addWidget(outlineButton_);
    toolbar->addWidget(sbE_);
    toolbar->addWidget(detailToolsButton_);
    toolbar->addWidget(cbMaterialD_);
    auto* layout = new QVBoxLayout(detailBox_);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    layout->addLayout(toolbar);
    layout->addWidget(gd_, 1);

    connect(gd_, &JobGrid::insertPressed, this, &JobTablesView::insertDetail);
    connect(gd_, &JobGrid::appendRequested, this, &JobTablesView::appendDetail);
    connect(gd_, &JobGrid::deletePressed, this, &JobTablesView::deleteDetails);
    connect(gd_, &JobGrid::tableStateChanged, this, &JobTablesView::readDetailState);
    connect(gd_, &JobGrid::cellButtonClicked, this,
            [this](int row, int column, const QPoint& pos) { cellButton(false, row, column, pos); });

    // Sets the starting widths of the detail grid's columns, read from `kDetailWidths`.
    QHeaderView* header = gd_->horizontalHeader();
    for (int i = 0; i < 13; ++i) header->resizeSection(i, kDetailWidths[i]);
}

// Cancel only hides a panel and leaves the tables as they are. OK runs the view's handler, which
// hides the panel itself once it has applied its values.
void JobTablesView::buildPanels() {
    trimPanel_ = new TrimPanel(this);
    connect(trimPanel_->okButton(), &QPushButton::clicked, this, &JobTablesView::trimOk);
    connect(trimPanel_->cancelButton(), &QPushButton::clicked, trimPanel_, &QWidget::hide);
    tapePanel_ = new TapePanel(this);
    connect(tapePanel_->okButton(), &QPushButton::clicked, this, &JobTablesView::tapeOk);
    connect(tapePanel_->cancelButton(), &QPushButton::clicked, tapePanel_, &QWidget::hide);
    multiplyPanel_ = new MultiplyPanel(this);
    connect(multiplyPanel_->okButton(), &QPushButton::clicked, this, &JobTablesView::multiplyOk);
    connect(multiplyPanel_->cancelButton(), &QPushButton::clicked, multiplyPanel_, &QWidget::hide);

    for (JobGrid* grid : {gm_, gd_}) {
        // A rejected cell goes to the status line and, if an editor is still open, to a tooltip
        // just under that editor, so the message appears next to the text being typed.
        connect(grid, &JobGrid::cellRejected, this, [this, grid](const QString& message) {
            report({message.toStdString(), IconError, 20});
            if (QWidget* editor = grid->openEditor())
                QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), message, editor);
        });
        // Every stored cell runs `afterChange`. The stored text is then read back from the model,
        // and any characters that the cp1251 encoding cannot hold are reported to the user at
        // once.
        connect(grid->gridModel(), &JobGridModel::cellStored, this, [this, grid](int row, int column) {
            afterChange();
            // Told at once: the files will keep "?" for these characters.
            const std::string text = grid->gridModel()->index(row, column).data().toString().toStdString();
            const std::string lost = charactersLostInCp1251(text);
            if (!lost.empty()) report(TypedTextLossMessage(lost));
        });
    }
}

// Returns the pickers in the panel's side order 0 to 3, the order `fillCatalogueTargets` hands
// them out.
std::vector<QComboBox*> JobTablesView::tapePickers() const {
    return {tapePanel_->picker(0), tapePanel_->picker(1), tapePanel_->picker(2), tapePanel_->picker(3)};
}

// ---- outside API ----

void JobTablesView::tablesReset() {
    // Redisplays both tables from `tables_` after it was replaced, then updates the command states
    // and sends the change signals.
    showSheets();
    showDetails();
    afterChange();
}

// A restored table starts with its last row current, or with no current row (-1) if it is empty.
// For example, a five-row sheet table gets current row 4.
void JobTablesView::tablesRestored() {
    state_.defaultRotation = InitialDefaultRotation(tables_.rxD);
    tables_.rxM.current = tables_.rxM.empty() ? -1 : int(tables_.rxM.size()) - 1;
    tables_.rxD.current = tables_.rxD.empty() ? -1 : int(tables_.rxD.size()) - 1;
    tablesReset();
}

// Copies the catalogue into the members the models point at, then lists it in both material
// pickers.
void JobTablesView::setCatalogue(const Catalogue& catalogue, const QList<QPixmap>& pictures) {
    catalogue_ = catalogue;
    pictures_ = pictures;
    sheetModel_->setCatalogue(&catalogue_, &pictures_);
    detailModel_->setCatalogue(&catalogue_, &pictures_);
    // Pickers not filled by a catalogue reload list the catalogue themselves.
    for (QComboBox* picker : {cbMaterialM_, cbMaterialD_}) {
        // A picker whose item count already equals the catalogue size is taken as filled and left
        // as it is.
        if (picker->count() == int(catalogue_.size())) continue;
        const QSignalBlocker blocker(picker);
        const int previous = picker->currentIndex();
        picker->clear();
        for (std::size_t i = 0; i < catalogue_.size(); ++i)
            picker->addItem(QIcon(pictures_.value(int(i))), qs(catalogue_[i].Mat), catalogue_[i].Num);
        // Keeps the old selection if it is still in range, otherwise picks the first item, or -1
        // if the list is empty. For example, an old index 7 with 5 new items becomes 0.
        picker->setCurrentIndex(previous >= 0 && previous < picker->count() ? previous : (picker->count() ? 0 : -1));
    }
}

// Hands the catalogue loader the pickers to fill and callbacks into this view.
// `refreshJobMaterialNames` stores in `pendingSelection_` the picker indices that
// `selectMaterialPickers` applies later.
void JobTablesView::fillCatalogueTargets(CatalogueTargets& targets) {
    targets.CBMaterialM = cbMaterialM_;
    targets.CBMaterialD = cbMaterialD_;
    targets.tapePickers = tapePickers();
    targets.fillNotePickList = [this](const QStringList& notes) { gd_->setNotePickList(notes); };
    // Ends both grids' edits without checking the result. `RefreshMaterialNames` rewrites the
    // names in the tables for the new catalogue and returns the picker choices plus any materials
    // that are newly gone, which are reported to the user.
    targets.refreshJobMaterialNames = [this](const Catalogue& catalogue) {
        gm_->finishEditing();
        gd_->finishEditing();
        catalogue_ = catalogue;
        pendingSelection_ = RefreshMaterialNames(tables_, catalogue_);
        tablesReset();
        if (!pendingSelection_.newlyGone.empty())
            emit statusRequested(
                {Text(kMsgMaterialGoneRows) + GoneMaterialsText(pendingSelection_.newlyGone), IconError, 20});
    };
    targets.selectMaterialPickers = [this] {
        const QSignalBlocker m(cbMaterialM_);
        const QSignalBlocker d(cbMaterialD_);
        // An index past the picker's item count leaves the picker empty (-1) rather than out of
        // range.
        cbMaterialM_->setCurrentIndex(pendingSelection_.sheetPicker < cbMaterialM_->count() ? pendingSelection_.sheetPicker : -1);
        cbMaterialD_->setCurrentIndex(pendingSelection_.detailPicker < cbMaterialD_->count() ? pendingSelection_.detailPicker : -1);
    };
    targets.materialChosen = [this](int ind) { chooseMaterialBoth(ind); };
}

// Visibility is decided in two places: this method handles the `DC_NameE` and `DC_SetZ` columns
// and the tape button, and `applyTexts` handles four other detail columns.
void JobTablesView::applyOptions() {
    for (int column : {int(DC_NameE), int(DC_SetZ)}) gd_->setColumnHidden(column, !DetailColumnShown(column, options_));
    sbE_->setVisible(EdgeTapeButtonShown(options_));
}

void JobTablesView::applyTexts() {
    sheetBox_->setTitle(uiText(25));
    detailBox_->setTitle(uiText(26));
    // These four columns are checked against `options_` again on each language change.
    for (int column : {int(DC_Zakaz), int(DC_DateO), int(DC_NoteG), int(DC_Dist1)})
        gd_->setColumnHidden(column, !DetailColumnShown(column, options_));
    // The models are asked to retranslate their own texts before the captions of the buttons and
    // menus are set.
    sheetModel_->retranslate();
    detailModel_->retranslate();

    sheetSortButton_->setText(uiText(2));
    detailSortButton_->setText(uiText(2));
    for (int i = 0; i < 4; ++i) sheetSort_[i]->setText(uiText(kSortRows[i]));
    for (int i = 0; i < 5; ++i) detailSort_[i]->setText(uiText(kSortRows[i]));
    sheetToolsButton_->setText(uiText(29));
    detailToolsButton_->setText(uiText(32));
    rotationButton_->setText(uiText(161));
    for (int i = 0; i < 3; ++i) rotation_[i]->setText(uiText(kRotationRows[i]));
    outlineButton_->setText(uiText(36));
    addOutline_->setText(uiText(49));
    showOutline_->setText(uiText(50));

    sheetSelectAll_->setText(uiText(11));
    // These captions are fixed per language in this file rather than read from the message table.
    sheetClear_->setText(fixedText("Очистить таблицу", "Clear Table", "Wyczysc tabele"));
    sheetDelete_->setText(fixedText("Удалить отмеченные строки", "Delete Selected Rows", "Usun zaznaczone rzedy"));
    sheetToStock_->setText(uiText(38));
    sheetRemoveCut_->setText(uiText(39));
    sheetCopy_->setText(uiText(40));
    sheetPaste_->setText(uiText(41));

    detailSelectAll_->setText(uiText(11));
    detailClear_->setText(uiText(37));
    detailDelete_->setText(uiText(13));
    multiply_->setText(uiText(244));
    removeCutParts_->setText(uiText(291));
    detailCopy_->setText(uiText(40));
    detailCopyLite_->setText(fixedText("Копировать в буфер обмена (Lite)", "Copy to Clipboard (Lite)",
                                       "Kopiuj do schowka (lite)"));
    detailPaste_->setText(uiText(41));
    detailPasteLite_->setText(fixedText("Добавить из буфера обмена (Lite)", "Add from Clipboard (Lite)",
                                        "Dodaj ze schowka (lite)"));

    bEdge_->setToolTip(uiText(167));
    sbE_->setToolTip(uiText(55));
    cbMaterialM_->setToolTip(uiText(31));
    cbMaterialD_->setToolTip(uiText(31));
    totalAreas_->setText(uiText(24));
    totalAreas_->setToolTip(uiText(24));

    trimPanel_->applyTexts();
    tapePanel_->applyTexts();
    multiplyPanel_->applyTexts();
    summary_->applyTexts();
}

// Command availability depends on whether a layout has been computed, so the buttons are
// re-enabled right away.
void JobTablesView::setLayoutComputed(bool computed) {
    layoutComputed_ = computed;
    updateCommandStates();
}

// Connects each main-menu action that is present and enables it. The menu is kept in `mainMenu_`
// so that `updateCommandStates` can enable or disable its delete item later.
void JobTablesView::connectMainMenu(const JobMainMenu& menu) {
    mainMenu_ = menu;
    auto hook = [this](QAction* action, auto slot) {
        if (!action) return;
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, slot);
    };
    hook(menu.selectAll, [this] { selectAllBoth(); });
    hook(menu.clearTables, [this] { clearBoth(); });
    hook(menu.deleteSelected, [this] { deleteMarkedBoth(); });
    // Each sort item passes its index; `sortBoth` ignores keys outside 0 to 3.
    for (int i = 0; i < 4; ++i) hook(menu.sort[i], [this, i] { sortBoth(i); });
    // The delete item follows the tables (with the sort menu, by rowsPresenceChanged).
    if (menu.deleteSelected) menu.deleteSelected->setEnabled(MainMenuState(tables_).deleteMarked);
}

// ---- shared steps ----

bool JobTablesView::finishEditing() { return gm_->finishEditing() && gd_->finishEditing(); }

// The grid holds the user's current row and marks. Commands copy them into the table first so the
// core functions act on what is on screen.
void JobTablesView::readSheetState() {
    tables_.rxM.current = gm_->currentRowNumber();
    tables_.rxM.marked = gm_->markedRows();
}

void JobTablesView::readDetailState() {
    tables_.rxD.current = gd_->currentRowNumber();
    tables_.rxD.marked = gd_->markedRows();
}

// `column` is passed on to `showTableState` together with the saved row state. For example, insert
// and append pass `SC_Name`.
void JobTablesView::showSheets(int column) {
    // The table's current row and marks are taken before the grid forgets its own.
    const int current = tables_.rxM.current;
    const std::set<std::size_t> marked = tables_.rxM.marked;
    sheetModel_->refresh();
    gm_->showTableState(current, marked, column);
    fitNumberColumns();
}

void JobTablesView::showDetails(int column) {
    const int current = tables_.rxD.current;
    const std::set<std::size_t> marked = tables_.rxD.marked;
    detailModel_->refresh();
    gd_->showTableState(current, marked, column);
    detailSort_[4]->setChecked(state_.rotationSortChecked);
    fitNumberColumns();
}

// Returns while either grid is not yet built. Columns only ever grow here. For example, a longest
// number 40 px wide needs 40 + 16 = 56 px, so a 36 px column is widened to 56 px, while an 80 px
// column is left as it is.
void JobTablesView::fitNumberColumns() {
    if (!gm_ || !gd_) return;
    auto fit = [](QTableView* grid, int column, const std::string& longest) {
        QHeaderView* header = grid->horizontalHeader();
        const int needed = grid->fontMetrics().horizontalAdvance(QString::fromStdString(longest)) + 16;
        if (needed > header->sectionSize(column)) header->resizeSection(column, needed);
    };
    fit(gm_, SC_NC, LongestSheetCellText(tables_.rxM, SC_NC));
    fit(gm_, SC_Q, LongestSheetCellText(tables_.rxM, SC_Q));
    fit(gd_, DC_NC, LongestDetailCellText(tables_.rxD, DC_NC));
    fit(gd_, DC_Q, LongestDetailCellText(tables_.rxD, DC_Q));
}

// Runs after every change to the tables. It re-enables the commands, tells the main menu whether
// there is anything to delete, and sends `tablesChanged`.
void JobTablesView::afterChange() {
    updateCommandStates();
    emit rowsPresenceChanged(MainMenuState(tables_).deleteMarked);
    emit tablesChanged();
}

// Each button and action takes its state from the core rules for its table and from
// `layoutComputed_`. The detail copy and paste items share their flags with the Lite forms.
void JobTablesView::updateCommandStates() {
    const SheetCommandsEnabled s = SheetCommandsState(tables_.rxM, layoutComputed_);
    sheetSortButton_->setEnabled(s.sort);
    sheetSelectAll_->setEnabled(s.selectAll);
    sheetClear_->setEnabled(s.clear);
    sheetDelete_->setEnabled(s.deleteMarked);
    sheetToStock_->setEnabled(s.moveToStock);
    sheetRemoveCut_->setEnabled(s.removeCutMaterial);
    sheetCopy_->setEnabled(s.copy);
    sheetPaste_->setEnabled(s.paste);
    bEdge_->setEnabled(s.trims);
    cbMaterialM_->setEnabled(s.picker);

    const DetailCommandsEnabled d = DetailCommandsState(tables_.rxD, layoutComputed_);
    detailSortButton_->setEnabled(d.sort);
    rotationButton_->setEnabled(d.rotation);
    detailSelectAll_->setEnabled(d.selectAll);
    detailClear_->setEnabled(d.clear);
    detailDelete_->setEnabled(d.deleteMarked);
    multiply_->setEnabled(d.multiply);
    removeCutParts_->setEnabled(d.removeCutParts);
    for (QAction* a : {detailCopy_, detailCopyLite_}) a->setEnabled(d.copy);
    for (QAction* a : {detailPaste_, detailPasteLite_}) a->setEnabled(d.paste);
    cbMaterialD_->setEnabled(d.picker);

    if (mainMenu_.deleteSelected) mainMenu_.deleteSelected->setEnabled(MainMenuState(tables_).deleteMarked);
}

bool JobTablesView::confirm(int messageRow) { return confirmText(uiText(messageRow)); }

// With no `askYesNo` set, every question counts as declined, and the commands that ask first do
// nothing.
bool JobTablesView::confirmText(const QString& text) { return askYesNo && askYesNo(this, text); }

void JobTablesView::report(const StatusMessage& message) { emit statusRequested(message); }

// After a resize, every visible panel is moved back inside the view if it now sticks out.
void JobTablesView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (QWidget* panel : {static_cast<QWidget*>(trimPanel_), static_cast<QWidget*>(tapePanel_),
                           static_cast<QWidget*>(multiplyPanel_)}) {
        if (!panel->isVisible()) continue;
        const PanelPoint p = KeepPanelInside({panel->x(), panel->y()}, panel->width(), panel->height(), width(),
                                             height());
        panel->move(p.x, p.y);
    }
}

// `adjustSize` comes first so the panel's size fits its current contents. The panel is then
// centred over the grid (in this view's coordinates), shifted by `dx`/`dy`, and clamped inside the
// view.
QPoint JobTablesView::panelPlace(QWidget* panel, QWidget* grid, int dx, int dy) const {
    panel->adjustSize();
    const QPoint g = grid->mapTo(this, QPoint(0, 0));
    PanelPoint p = PanelCentredOver(g.x(), g.y(), grid->width(), grid->height(), panel->width(), panel->height(), dx, dy);
    p = KeepPanelInside(p, panel->width(), panel->height(), width(), height());
    return {p.x, p.y};
}

// Places the panel at the pointer, converted to this view's coordinates, with `leftOfPointer`
// passed on to `PanelAtPointer`, then keeps it inside the view.
QPoint JobTablesView::panelAtPointer(QWidget* panel, const QPoint& globalPos, int leftOfPointer) const {
    panel->adjustSize();
    const QPoint local = mapFromGlobal(globalPos);
    PanelPoint p = PanelAtPointer(local.x(), local.y(), panel->height(), height(), leftOfPointer);
    p = KeepPanelInside(p, panel->width(), panel->height(), width(), height());
    return {p.x, p.y};
}

// ---- sheet commands ----

void JobTablesView::insertSheet() {
    // Unlike most commands here, insert does not call `finishEditing` first. It reads the grid's
    // state and adds a row using the picker's current material.
    readSheetState();
    InsertNewSheetRow(tables_.rxM, catalogue_, cbMaterialM_->currentIndex(), options_);
    showSheets(SC_Name);
    afterChange();
    gm_->setFocus();
}

void JobTablesView::appendSheet() {
    readSheetState();
    AppendNewSheetRow(tables_.rxM, catalogue_, cbMaterialM_->currentIndex(), options_);
    tables_.rxM.marked.clear();  // the new row is the one being edited: commands act on it
    showSheets(SC_Name);
    afterChange();
    gm_->setFocus();
}

// Sorting reads the current row and marks first, so they are passed to `SortSheetTable` together
// with the rows.
void JobTablesView::sortSheets(SheetSortKey key) {
    if (!finishEditing()) return;
    readSheetState();
    SortSheetTable(tables_.rxM, key, state_);
    showSheets();
    afterChange();
}

// Only the marks change, so the grid is redrawn and `afterChange` is not run.
void JobTablesView::selectAllSheets() {
    if (!finishEditing()) return;
    MarkAll(tables_.rxM);
    showSheets();
}

void JobTablesView::clearSheets() {
    // The whole table is cleared, so the grid's row state is not read. Declining the question
    // leaves everything unchanged.
    if (!finishEditing() || !confirm(kMsgClearTable)) return;
    ClearSheets(tables_.rxM);
    showSheets();
    afterChange();
}

void JobTablesView::deleteSheets() {
    if (!finishEditing()) return;
    readSheetState();
    // An empty table returns before the question is asked.
    if (tables_.rxM.empty() || !confirm(kMsgDeleteSelected)) return;
    DeleteMarkedSheets(tables_.rxM);
    showSheets();
    afterChange();
}

void JobTablesView::copySheets() {
    if (!finishEditing()) return;
    readSheetState();
    QGuiApplication::clipboard()->setText(qs(CopySheetRows(tables_.rxM)));
}

void JobTablesView::pasteSheets() {
    if (!finishEditing()) return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // A clipboard without text does nothing. When there is text, it is parsed into rows using the
    // picker's current material, and any status message is reported after the redraw.
    if (!data || !data->hasText()) return;
    readSheetState();
    const PasteResult result = PasteSheetRows(tables_.rxM, data->text().toStdString(), catalogue_,
                                              cbMaterialM_->currentIndex(), options_);
    showSheets();
    afterChange();
    if (!result.status.empty()) report(result.status);
}

void JobTablesView::sheetMaterialChosen(int picker) {
    // The last chosen material is stored as one byte, with no choice (-1) stored as 0.
    options_.LastMaterial = std::uint8_t(picker < 0 ? 0 : picker);
    // Whether the grid was editing must be read before `finishEditing` closes the editor.
    const bool editing = gm_->isEditing();
    if (!finishEditing()) return;
    readSheetState();
    if (editing) tables_.rxM.marked.clear();  // the row being typed in, not older marks
    ChooseSheetMaterial(tables_.rxM, catalogue_, picker, options_);
    showSheets();
    afterChange();
}

void JobTablesView::openTrimPanel(bool atPointer, const QPoint& globalPos) {
    if (!finishEditing()) return;
    readSheetState();
    // The starting values come from the current table state, and the target is captured so that OK
    // later applies to these same rows.
    const SheetTrims t = TrimPanelStart(tables_.rxM, atPointer);
    trimTarget_ = CapturePanelTarget(tables_.rxM);
    trimPanel_->setTrims(t.TL, t.TT, t.TR, t.TB);
    if (atPointer) {
        trimPanel_->allSides()->setChecked(false);
        // From a cell button the all-sides box is cleared, so the four side fields are shown to
        // edit.
        trimPanel_->showAt(panelAtPointer(trimPanel_, globalPos, 80));
    } else {
        trimPanel_->showAt(panelPlace(trimPanel_, gm_, -20, 20));
    }
    // Focus and selection go to the field the user will type in first, so typing replaces its
    // text.
    QLineEdit* first = trimPanel_->allSides()->isChecked() ? trimPanel_->allField() : trimPanel_->field(0);
    first->setFocus();
    first->selectAll();
}

void JobTablesView::trimOk() {
    static constexpr const char* kTrimNames[4] = {"TL", "TT", "TR", "TB"};
    const bool all = trimPanel_->allSides()->isChecked();
    // With all sides checked, the all-sides text is first copied into the four side fields, so
    // those fields are checked and applied like typed values.
    if (all)
        for (int i = 0; i < 4; ++i) trimPanel_->field(i)->setText(trimPanel_->allField()->text());
    // Slots 0 to 3 hold the sides in panel order and slot 4 the all-sides value. An empty cell
    // yields 0. For example, with all sides checked and "5" typed, v becomes {5, 5, 5, 5, 5}.
    double v[5] = {};
    QLineEdit* fields[5] = {trimPanel_->field(0), trimPanel_->field(1), trimPanel_->field(2), trimPanel_->field(3),
                            trimPanel_->allField()};
    for (int i = 0; i < 5; ++i) {
        const FloatCell cell = ConvertLengthCell(fields[i]->text().toStdString());
        if (!cell.ok) {
            // A bad side field stops the command and gets focus. A bad all-sides field stops it
            // only when the box is checked; otherwise slot 4 stays 0.
            if (i < 4 || all) {
                report({cell.message, IconError, 20});
                fields[i]->setFocus();
                return;
            }
            continue;  // the unused all-sides field does not count
        }
        // The all-sides value has been copied into the four fields above.
        if (auto problem = i < 4 ? typedLengthProblem(kTrimNames[i], cell.value) : std::nullopt) {
            report({*problem, IconError, 20});
            fields[i]->setFocus();
            return;
        }
        v[i] = cell.value.value_or(0.0);
    }
    readSheetState();
    // If the captured rows can no longer be found, the panel closes and nothing is applied.
    if (!RestorePanelTarget(tables_.rxM, trimTarget_)) {
        trimPanel_->hide();
        return;
    }
    ApplyTrims(tables_.rxM, {v[0], v[1], v[2], v[3]}, all, v[4]);
    trimPanel_->hide();
    showSheets();
    afterChange();
}

// ---- detail commands ----

void JobTablesView::insertDetail() {
    // Like `insertSheet`, this does not commit open edits first. `state_` is passed along with the
    // catalogue and options.
    readDetailState();
    InsertNewDetailRow(tables_.rxD, catalogue_, cbMaterialD_->currentIndex(), options_, state_);
    showDetails(DC_Name);
    afterChange();
    gd_->setFocus();
}

void JobTablesView::appendDetail() {
    readDetailState();
    AppendNewDetailRow(tables_.rxD, catalogue_, cbMaterialD_->currentIndex(), options_, state_);
    tables_.rxD.marked.clear();  // the new row is the one being edited: commands act on it
    showDetails(DC_Name);
    afterChange();
    gd_->setFocus();
}

void JobTablesView::sortDetails(DetailSortKey key) {
    if (!finishEditing()) return;
    readDetailState();
    SortDetailTable(tables_.rxD, key, state_);
    showDetails();
    afterChange();
}

// `rule` is the index of the chosen item in the rotation menu, 0 to 2.
void JobTablesView::setRotation(int rule) {
    if (!finishEditing()) return;
    readDetailState();
    SetRotation(tables_.rxD, rule, options_, state_);
    showDetails();
    afterChange();
}

void JobTablesView::selectAllDetails() {
    if (!finishEditing()) return;
    MarkAll(tables_.rxD);
    showDetails();
}

void JobTablesView::clearDetails() {
    if (!finishEditing() || !confirm(kMsgClearTable)) return;
    // The shapes store is passed along with the table, for the rows being cleared.
    ClearDetails(tables_.rxD, shapes_);
    showDetails();
    afterChange();
}

void JobTablesView::deleteDetails() {
    if (!finishEditing()) return;
    readDetailState();
    if (tables_.rxD.empty() || !confirm(kMsgDeleteSelected)) return;
    DeleteMarkedDetails(tables_.rxD, shapes_);
    showDetails();
    afterChange();
}

void JobTablesView::copyDetails() {
    if (!finishEditing()) return;
    readDetailState();
    // The full copy also writes from `shapes_` and `copied_`; the Lite copy uses only the table's
    // rows.
    QGuiApplication::clipboard()->setText(qs(CopyDetailRows(tables_.rxD, shapes_, copied_)));
}

void JobTablesView::copyDetailsLite() {
    if (!finishEditing()) return;
    readDetailState();
    QGuiApplication::clipboard()->setText(qs(CopyDetailRowsLite(tables_.rxD)));
}

void JobTablesView::pasteDetails() {
    if (!finishEditing()) return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return;
    readDetailState();
    // The full paste also works with `shapes_`, `copied_` and `newFold_`, and uses the detail
    // picker's current material.
    const PasteResult result = PasteDetailRows(tables_.rxD, data->text().toStdString(), catalogue_,
                                               cbMaterialD_->currentIndex(), options_, state_, shapes_, copied_,
                                               newFold_);
    showDetails();
    afterChange();
    if (!result.status.empty()) report(result.status);
}

void JobTablesView::pasteDetailsLite() {
    if (!finishEditing()) return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return;
    readDetailState();
    // The Lite paste needs only the catalogue, material, options and `state_`, matching the Lite
    // copy.
    const PasteResult result = PasteDetailRowsLite(tables_.rxD, data->text().toStdString(), catalogue_,
                                                   cbMaterialD_->currentIndex(), options_, state_);
    showDetails();
    afterChange();
    if (!result.status.empty()) report(result.status);
}

void JobTablesView::detailMaterialChosen(int picker) {
    // As for sheets: store the material, note whether an editor was open, then commit it, so a row
    // being typed in gets the material instead of older marks.
    options_.LastMaterial = std::uint8_t(picker < 0 ? 0 : picker);
    const bool editing = gd_->isEditing();
    if (!finishEditing()) return;
    readDetailState();
    if (editing) tables_.rxD.marked.clear();  // the row being typed in, not older marks
    ChooseDetailMaterial(tables_.rxD, catalogue_, picker, options_, state_);
    showDetails();
    afterChange();
}

void JobTablesView::openTapePanel(bool atPointer, const QPoint& globalPos) {
    if (!finishEditing()) return;
    readDetailState();
    // The target is captured before the pointer checks, so a refused opening still replaces any
    // earlier `tapeTarget_`.
    tapeTarget_ = CapturePanelTarget(tables_.rxD);
    if (atPointer) {
        const DetailRow* row = tables_.rxD.currentRow();
        // From a cell button the panel opens only for a current row that `TapePanelOpensFromCell`
        // accepts. Each side's picker is then set to the entry `TapePickerEntry` finds for that
        // row's tape name.
        if (!row || !TapePanelOpensFromCell(*row)) return;
        const std::string* names[4] = {&row->NameEL, &row->NameET, &row->NameER, &row->NameEB};
        for (int side = 0; side < 4; ++side) {
            QComboBox* picker = tapePanel_->picker(side);
            std::vector<std::string> entries;
            for (int i = 0; i < picker->count(); ++i) entries.push_back(picker->itemText(i).toStdString());
            picker->setCurrentIndex(TapePickerEntry(entries, *names[side]));
        }
        tapePanel_->showAt(panelAtPointer(tapePanel_, globalPos, 200));
    } else {
        // From the toolbar every side starts at entry 0.
        for (int side = 0; side < 4; ++side) tapePanel_->picker(side)->setCurrentIndex(0);
        tapePanel_->showAt(panelPlace(tapePanel_, gd_, 0, 0));
    }
    tapePanel_->picker(0)->setFocus();
}

void JobTablesView::tapeOk() {
    readDetailState();
    if (!RestorePanelTarget(tables_.rxD, tapeTarget_)) {
        tapePanel_->hide();
        return;
    }
    // A picker with no selection (-1) gives an empty name for that side.
    TapeSides sides;
    std::string* out[4] = {&sides.left, &sides.top, &sides.right, &sides.bottom};
    for (int side = 0; side < 4; ++side) {
        QComboBox* picker = tapePanel_->picker(side);
        *out[side] = picker->currentIndex() < 0 ? std::string() : picker->currentText().toStdString();
    }
    // If `ApplyTapes` refuses, the panel stays open and the grid is not redrawn.
    if (!ApplyTapes(tables_.rxD, sides, options_, state_)) return;
    tapePanel_->hide();
    showDetails();
    afterChange();
}

void JobTablesView::openMultiplyPanel() {
    if (!finishEditing()) return;
    readDetailState();
    // The factor starts at "1" and is selected, so typing replaces it.
    multiplyPanel_->factor()->setText(QStringLiteral("1"));
    multiplyPanel_->showAt(panelPlace(multiplyPanel_, gd_, 0, 0));
    multiplyPanel_->factor()->setFocus();
    multiplyPanel_->factor()->selectAll();
}

void JobTablesView::multiplyOk() {
    readDetailState();
    // `MultiplyQuantities` parses the typed text itself. A non-empty message means it was refused:
    // the panel stays open with focus on the factor.
    const StatusMessage result =
        MultiplyQuantities(tables_.rxD, multiplyPanel_->factor()->text().toStdString(), options_, state_);
    if (!result.empty()) {
        report(result);
        multiplyPanel_->factor()->setFocus();
        return;
    }
    multiplyPanel_->hide();
    showDetails();
    afterChange();
}

// Only the sheet's `SC_PT` column and the detail's `DC_NameE` column open a panel; other cell
// buttons are ignored. The panels work from the table's current row, so `row` is not used.
void JobTablesView::cellButton(bool sheet, int row, int column, const QPoint& globalPos) {
    (void)row;
    if (sheet && column == SC_PT) openTrimPanel(true, globalPos);
    if (!sheet && column == DC_NameE) openTapePanel(true, globalPos);
}

// ---- main menu ----

void JobTablesView::selectAllBoth() {
    // Marks every row in both tables after both grids' row state has been read.
    if (!finishEditing()) return;
    readSheetState();
    readDetailState();
    MarkAllBoth(tables_);
    showSheets();
    showDetails();
}

void JobTablesView::clearBoth() {
    // One question covers both tables; declining it leaves both unchanged.
    if (!finishEditing() || !confirm(kMsgClearTables)) return;
    ClearBoth(tables_, shapes_);
    showSheets();
    showDetails();
    afterChange();
}

void JobTablesView::deleteMarkedBoth() {
    if (!finishEditing()) return;
    readSheetState();
    readDetailState();
    // Unlike the single-table delete, this asks even when both tables are empty.
    if (!confirm(kMsgDeleteSelected)) return;
    DeleteMarkedBoth(tables_);
    showSheets();
    showDetails();
    afterChange();
}

void JobTablesView::sortBoth(int key) {
    // Only the four keys shared by both tables (0 to 3) are accepted.
    if (key < 0 || key > 3 || !finishEditing()) return;
    readSheetState();
    readDetailState();
    SortBothTables(tables_, SheetSortKey(key), state_);
    showSheets();
    showDetails();
    afterChange();
}

void JobTablesView::chooseMaterialBoth(int ind) {
    if (!finishEditing()) return;
    readSheetState();
    readDetailState();
    {
        // With signals blocked, setting the pickers does not also run
        // `sheetMaterialChosen`/`detailMaterialChosen`, so the material is applied once, by
        // `ChooseMaterialBoth`.
        const QSignalBlocker m(cbMaterialM_);
        const QSignalBlocker d(cbMaterialD_);
        cbMaterialM_->setCurrentIndex(ind);
        cbMaterialD_->setCurrentIndex(ind);
    }
    ChooseMaterialBoth(tables_, catalogue_, ind, options_, state_);
    showSheets();
    showDetails();
    afterChange();
}

void JobTablesView::showTotalAreas() {
    if (!finishEditing()) return;
    // Both tables are redrawn after the summary is computed. If it is not to be shown, only its
    // status is reported and `afterChange` is skipped.
    const SummaryResult result = ComputeSummary(tables_, catalogue_, options_);
    showSheets();
    showDetails();
    if (!result.show) {
        report(result.status);
        return;
    }
    afterChange();
    // An empty message first clears the status line; then any warning from the summary is shown
    // before the modal window opens.
    report({});
    if (!result.status.empty()) report(result.status);
    summary_->showItems(result.items, pictures_);
    summary_->exec();
}

void JobTablesView::removePlacedDetails(const std::vector<std::int32_t>& placedRowNumbers) {
    if (!finishEditing()) return;
    // Removes the given detail rows by their numbers without reading the grid's current row or
    // marks first.
    RemovePlacedDetails(tables_.rxD, placedRowNumbers);
    showDetails();
    afterChange();
}

}  // namespace kalvex
