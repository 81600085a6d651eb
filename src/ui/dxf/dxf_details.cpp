/*
 * Connects the detail toolbar's outline actions to DXF import and preview. Import reads a chosen
 * file into `preview_` and shows it in the `TfrmAcad` window. Show builds `preview_` from the
 * current detail rows. The window's add signal appends a detail from `preview_`, which is the
 * state shared by the last import or show and `add`. The show action's enabled state is recomputed
 * when the grid, the tables or the menu change.
 */
#include "ui/dxf/dxf_details.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QMenu>

#include "ui/dxf/tfrm_acad.h"
#include "ui/job/job_grid.h"
#include "ui/job/job_tables_view.h"
#include "ui/ui_text.h"

namespace kalvex {

DxfDetails::DxfDetails(JobTablesView& view, Options& options, QWidget* dialogParent)
    : QObject(dialogParent),
      view_(view),
      options_(options),
      dialogParent_(dialogParent),
      window_(new TfrmAcad(dialogParent)),
      newShapeId_(defaultShapeIdSource()) {
    setObjectName("DxfDetails");
    // The default chooser starts in the trimmed program folder; tests can replace it.
    chooseFile = [this](const QString& title, const QString& filter) {
        const QString folder = QString::fromStdString(options_.ProgramFolder).trimmed();
        return QFileDialog::getOpenFileName(dialogParent_, title, folder, filter);
    };
    connect(window_, &TfrmAcad::addRequested, this, &DxfDetails::add);

    QAction* importAction = view_.addOutlineAction();
    QAction* showAction = view_.showOutlineAction();
    importAction->setEnabled(true);
    connect(importAction, &QAction::triggered, this, &DxfDetails::ImportDxfDetail);
    connect(showAction, &QAction::triggered, this, &DxfDetails::ShowDxfDetail);
    // The view reads the grid's current row first (it connected earlier).
    connect(view_.detailGrid(), &JobGrid::tableStateChanged, this, &DxfDetails::refreshCommands);
    connect(&view_, &JobTablesView::tablesChanged, this, &DxfDetails::refreshCommands);
    // The menu hook applies only when the import action sits in a `QMenu`.
    if (auto* menu = qobject_cast<QMenu*>(importAction->parent()))
        connect(menu, &QMenu::aboutToShow, this, &DxfDetails::refreshCommands);
    refreshCommands();
}

void DxfDetails::refreshCommands() { view_.showOutlineAction()->setEnabled(ShowDxfDetailEnabled(view_.tables().rxD)); }

void DxfDetails::ImportDxfDetail() {
    const QString chosen = chooseFile(uiText(141), QStringLiteral("dxf (*.dxf)"));
    if (chosen.isEmpty()) return;
    // Import and `add` use the same `newShapeId_` source for new shape ids.
    DxfImportResult r = kalvex::ImportDxfDetail(chosen.toStdString(), newShapeId_);
    preview_ = std::move(r.preview);
    if (showStatus) showStatus(r.status);
    if (preview_.failed) {
        window_->close();
        return;
    }
    window_->showPreview(preview_);
}

void DxfDetails::ShowDxfDetail() {
    refreshCommands();
    // Enabling is checked again, since the current row may have changed since the last refresh.
    if (!view_.showOutlineAction()->isEnabled()) return;
    preview_ = kalvex::ShowDxfDetail(view_.tables().rxD, view_.shapeStore());
    window_->showPreview(preview_);
}

void DxfDetails::add() {
    // Only a preview that allows adding takes effect; `add` then clears that.
    if (!preview_.canAdd) return;
    if (AddDxfDetail(preview_, view_.tables(), view_.shapeStore(), view_.catalogue(),
                     view_.detailPicker()->currentIndex(), options_, view_.editState(), newShapeId_))
        view_.tablesReset();
    // One preview gives one row.
    preview_.canAdd = false;
}

}  // namespace kalvex
