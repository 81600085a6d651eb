#include "ui/job_files_controller.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "core/app/messages.h"
#include "core/files/imports.h"
#include "core/files/job_state.h"
#include "core/files/spec_file.h"
#include "ui/job/job_tables_view.h"
#include "ui/main_window.h"
#include "ui/pages/data_page.h"
#include "ui/ui_text.h"

namespace kalvex {

JobFilesController::JobFilesController(TfrmMain& window, QObject* parent)
    : QObject(parent), window_(window), newShapeId_(defaultShapeIdSource()) {
    chooseFile = [this](const QString& title, const QString& filter, bool save) {
        return defaultChooseFile(title, filter, save);
    };
    askYesNo = [this](const QString& question) {
        return QMessageBox::question(&window_, window_.windowTitle(), question, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
}

QString JobFilesController::defaultChooseFile(const QString& title, const QString& filter, bool save) {
    const QString folder = QString::fromStdString(window_.options().ProgramFolder).trimmed();
    return save ? QFileDialog::getSaveFileName(&window_, title, folder, filter)
                : QFileDialog::getOpenFileName(&window_, title, folder, filter);
}

void JobFilesController::afterTablesChanged() { window_.dataPage()->jobTables()->tablesReset(); }

void JobFilesController::saveProject() {
    const JobTables& tables = window_.dataPage()->jobTables()->tables();
    if (tables.rxM.rows.empty() && tables.rxD.rows.empty()) return;
    const QString chosen = chooseFile(uiText(140), "spc (*.spc)", true);
    if (chosen.isEmpty()) return;
    const SpecFileNames names = specFileNamesForSave(chosen.toStdString());
    if (specSaveNeedsConfirmation(names) && !askYesNo(QString::fromStdString(specOverwriteQuestion()))) return;
    JobTablesView* view = window_.dataPage()->jobTables();
    const SpecSaveResult r = SaveSpecification(names, view->tables(), view->shapeStore(), window_.options().Decimals);
    if (!r.status.empty()) window_.ShowStatus(r.status);
    // A write that failed must not pass for a saved job.
    if (!r.saved && !r.error.empty())
        window_.ShowStatus(StatusMessage{r.error, IconError, 20});
}

void JobFilesController::addProject() {
    const QString chosen = chooseFile(uiText(139), "spc (*.spc)", false);
    if (!chosen.isEmpty()) addProjectFile(chosen);
}

void JobFilesController::addProjectFile(const QString& fileName) {
    JobTablesView* view = window_.dataPage()->jobTables();
    const SpecAddResult r = AddSpecification(fileName.toStdString(), view->tables(), view->shapeStore(),
                                             view->catalogue(), window_.options(), view->editState(), newShapeId_);
    if (!r.status.empty()) window_.ShowStatus(r.status);
    afterTablesChanged();
}

void JobFilesController::importTextFile() { importFile(uiText(152), "tc3 (*.tc3)", &ImportTextSpecification); }

void JobFilesController::importKalvex2File() {
    importFile(uiText(139), "kvx2 (*.kvx2)", &ImportPreviousGeneration);
}

void JobFilesController::importFile(const QString& title, const QString& filter, Importer importer) {
    const QString chosen = chooseFile(title, filter, false);
    if (chosen.isEmpty()) return;
    JobTablesView* view = window_.dataPage()->jobTables();
    const PickerSelection pickers{view->sheetPicker()->currentIndex(), view->detailPicker()->currentIndex()};
    const ImportResult r = importer(chosen.toStdString(), view->tables(), view->catalogue(), window_.options(),
                                    pickers, view->editState(), messages());
    if (!r.status.empty()) window_.ShowStatus(r.status);
    afterTablesChanged();
}

void JobFilesController::restoreJobState() {
    JobTablesView* view = window_.dataPage()->jobTables();
    const std::string folder = QDir(window_.programFolder()).absolutePath().toStdString() + "/";
    const JobStateLoadResult r =
        LoadJobState(folder, view->tables(), view->shapeStore(), view->catalogue(), window_.options());
    if (!r.tablesStatus.empty()) window_.ShowStatus(r.tablesStatus);
    if (!r.shapesStatus.empty()) window_.ShowStatus(r.shapesStatus);
    if (r.lastMaterial) window_.options().LastMaterial = std::uint8_t(*r.lastMaterial);
    view->editState().defaultRotation = InitialDefaultRotation(view->tables().rxD);
    view->tablesRestored();
}

void JobFilesController::saveJobState() {
    JobTablesView* view = window_.dataPage()->jobTables();
    const std::string folder = QDir(window_.programFolder()).absolutePath().toStdString() + "/";
    std::string error;
    if (!SaveJobState(folder, view->tables(), view->shapeStore(), window_.options().Decimals, &error))
        QMessageBox::critical(&window_, window_.windowTitle(), QString::fromStdString(error));
}

}  // namespace kalvex
