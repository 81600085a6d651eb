/*
 * Builds the name-list sections: a grid over a NameTableModel, with grid keys driving the model.
 * Enter appends a pending row and opens its editor, Delete asks and then removes the marked rows,
 * and a closed editor drops a pending row left unnamed. When the model reports a rename that was
 * not stored, renameNotStored chooses between a reconnection notice, a connection error and a row
 * deleted elsewhere. TapeSection adds a tools menu and the Insert key, and carries each stored
 * rename into its side pickers and the tapeRenamed callback.
 */
#include "ui/database/name_sections.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "ui/database/catalogue_models.h"
#include "ui/database/database_controller.h"

namespace kalvex {

namespace {
constexpr int kMsgDeleteSelected = 13;
constexpr int kMsgTools = 32;
constexpr int kMsgNotes = 53;
constexpr int kMsgEdgeBandName = 120;
constexpr int kMsgConnectError = 322;
constexpr int kMsgTapeDeletedElsewhere = 437;
constexpr int kMsgNoteDeletedElsewhere = 438;
constexpr int kMsgReconnected = 439;
}  // namespace

// The layout holds only the grid here, so a subclass can insert widgets above it.
NameSection::NameSection(TDM& tdm, NameTable table, int titleRow, const QString& gridName, Prompts prompts,
                         QWidget* parent)
    : QWidget(parent), tdm_(tdm), prompts_(std::move(prompts)) {
    model_ = new NameTableModel(tdm_, table, titleRow, this);
    grid_ = new DbGrid(this);
    grid_->setObjectName(gridName);
    grid_->setModel(model_);
    grid_->setItemDelegate(new NameDelegate(grid_));
    grid_->horizontalHeader()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_, 1);

    // A row appended and left without a name is not kept.
    connect(grid_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint) { model_->cancelPending(); });
    connect(grid_, &DbGrid::enterPressed, this, &NameSection::appendRow);
    connect(grid_, &DbGrid::deletePressed, this, &NameSection::deleteMarked);
    // Queued: the grid's editor has closed before the list is read again.
    connect(model_, &NameTableModel::nameNotStored, this, &NameSection::renameNotStored, Qt::QueuedConnection);
}

// Reconnection is checked first: after a restored connection the model is reread, and whether the
// row still exists is not asked.
void NameSection::renameNotStored(qint64 rowId) {
    // The server restarted meanwhile: the name was not stored, and the user
    // types it again on the connection made anew.
    if (tdm_.takeRestored() || tdm_.reconnectIfLost()) {
        prompts_.warning(this, uiText(kMsgReconnected));
        model_->reload();
        return;
    }
    // A row id of 0 is not looked up; it ends in the connection-error warning, as does a row still
    // present or a lookup that gives no answer.
    const std::optional<bool> held = rowId == 0 ? std::nullopt : tdm_.hasName(model_->table(), rowId);
    if (!held || *held) {
        prompts_.warning(this, uiText(kMsgConnectError));
        return;
    }
    // Reached only when the database answered that the row is gone.
    prompts_.warning(this, uiText(model_->table() == NameTable::Tapes ? kMsgTapeDeletedElsewhere
                                                                       : kMsgNoteDeletedElsewhere));
    model_->reload();
    // The edited row has left the list, so the current cell moves to the first row, if there is
    // one.
    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, 0));
}

void NameSection::reload() {
    model_->reload();
}

void NameSection::activate() {
    model_->reload();
    // The single name column fills the visible width.
    grid_->setColumnWidth(0, grid_->viewport()->width());
    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, 0));
    grid_->setFocus();
}

void NameSection::retranslate() {
    model_->retranslate();
}

void NameSection::commitPending() {
    grid_->commitPending();
}

void NameSection::appendRow() {
    // appendPending returns the new row's index, which becomes current and is opened for editing
    // at once.
    const int row = model_->appendPending();
    const QModelIndex index = model_->index(row, 0);
    grid_->setCurrentIndex(index);
    grid_->edit(index);
}

bool NameSection::deleteMarked() {
    // Nothing happens while a cell is being edited or no stored row exists, so Delete typed into
    // an editor never removes rows.
    if (grid_->isEditing() || model_->storedCount() == 0) return false;
    const std::vector<int> rows = grid_->markedRows();
    if (rows.empty()) return false;
    if (!prompts_.askYesNo(this, uiText(kMsgDeleteSelected))) return false;
    if (!model_->deleteRows(rows)) {
        // takeRestored tells a failure caused by a reconnection from a plain connection error.
        const bool restored = tdm_.takeRestored();
        prompts_.warning(this, uiText(restored ? kMsgReconnected : kMsgConnectError));
    }
    // True even when deleting failed, because the user confirmed; false means nothing was
    // attempted.
    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, 0));
    return true;
}

TapeSection::TapeSection(TDM& tdm, Prompts prompts, QWidget* parent)
    : NameSection(tdm, NameTable::Tapes, kMsgEdgeBandName, QStringLiteral("GE"), std::move(prompts), parent) {
    setObjectName(QStringLiteral("TapeSection"));
    tools_ = new QToolButton(this);
    tools_->setObjectName(QStringLiteral("bTapeTools"));
    tools_->setPopupMode(QToolButton::InstantPopup);
    tools_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(tools_);
    actDelete_ = menu->addAction(QString());
    tools_->setMenu(menu);
    connect(actDelete_, &QAction::triggered, this, &TapeSection::deleteMarked);
    // The cast relies on the base constructor having made a QVBoxLayout; index 0 puts the tools
    // button above the grid.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, tools_, 0, Qt::AlignLeft);

    connect(grid_, &DbGrid::insertPressed, this, &NameSection::appendRow);
    connect(model_, &NameTableModel::renamed, this, &TapeSection::carryRename);
    // Called inside TapeSection's constructor, this resolves to TapeSection::retranslate, so the
    // button and menu texts are set too.
    retranslate();
}

void TapeSection::retranslate() {
    NameSection::retranslate();
    tools_->setText(uiText(kMsgTools));
    actDelete_->setText(uiText(kMsgDeleteSelected));
}

void TapeSection::carryRename(const QString& oldName, const QString& newName) {
    // The tape row is stored already; a failure in carrying the name along
    // must not undo or block it.
    try {
        // An exception from a picker or the callback is swallowed; remaining pickers are skipped,
        // but the stored rename stays.
        for (QComboBox* picker : sidePickers_) renameTapeInPicker(picker, oldName, newName);
        if (tapeRenamed) tapeRenamed(oldName, newName);
    } catch (const std::exception&) {
    }
}

NotesSection::NotesSection(TDM& tdm, Prompts prompts, QWidget* parent)
    : NameSection(tdm, NameTable::Notes, kMsgNotes, QStringLiteral("SDBGNote"), std::move(prompts), parent) {
    setObjectName(QStringLiteral("NotesSection"));
    // Here retranslate is the base version: the notes section has no tools button.
    retranslate();
}

}  // namespace kalvex
