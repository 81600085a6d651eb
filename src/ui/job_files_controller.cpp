/*
 * Carries out the job file commands of the main window and keeps the session files. Save, add and
 * the two imports pass the job tables of the data page to the core file functions, then refresh
 * the view. At start-up restoreJobState() must run first; restoreLayoutState() then uses the note
 * it kept, connects change signals and starts the autosave timer. Each tick waits for quiet after
 * the last change, or for a maximum delay after the first, then copies the session and encodes and
 * writes it on a std::async worker. Close stops the timer, waits for that worker and writes
 * synchronously.
 */
#include "ui/job_files_controller.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "core/app/messages.h"
#include "core/editing/layout_editor.h"
#include "core/files/imports.h"
#include "core/files/job_state.h"
#include "core/files/spec_file.h"
#include "ui/database/prompts.h"
#include "ui/job/job_tables_view.h"
#include "ui/main_window.h"
#include "ui/pages/data_page.h"
#include "ui/ui_text.h"

namespace kalvex {

namespace {

// "The job could not be saved: <why>", at close and for a failed background save.
StatusMessage jobNotSavedMessage(const std::string& why) {
    constexpr int kMsgJobNotSaved = 368;
    return {messages().text(kMsgJobNotSaved) + ": " + why, IconError, 20};
}

}  // namespace

// Shape ids for added specifications come from newShapeId_. The timer is created here but starts
// only in restoreLayoutState().
JobFilesController::JobFilesController(TfrmMain& window, QObject* parent)
    : QObject(parent), window_(window), newShapeId_(defaultShapeIdSource()) {
    chooseFile = [this](const QString& title, const QString& filter, bool save) {
        return defaultChooseFile(title, filter, save);
    };
    // The default question uses the window's title and counts only Yes as true.
    askYesNo = [this](const QString& question) {
        return QMessageBox::question(&window_, window_.windowTitle(), question, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    // Staying ("No") is the default: Enter must not throw the day's work away.
    askQuitWithoutSaving = [this](const QString& question) {
        return Prompts::standard().askYesNo(&window_, question);
    };
    // Each timeout runs autosaveTick(), which decides on its own whether a save is due.
    autosaveTimer_ = new QTimer(this);
    autosaveTimer_->setObjectName("AutosaveTimer");
    autosaveTimer_->setInterval(kAutosaveTickMs);
    connect(autosaveTimer_, &QTimer::timeout, this, &JobFilesController::autosaveTick);
}

// Collects a write still under way before the controller goes, so its result is not lost.
JobFilesController::~JobFilesController() { waitForBackgroundWrite(); }

// Session files live in the absolute program folder; the trailing slash lets names be appended
// directly.
std::string JobFilesController::folder() const {
    return QDir(window_.programFolder()).absolutePath().toStdString() + "/";
}

QString JobFilesController::defaultChooseFile(const QString& title, const QString& filter, bool save) {
    const QString folder = QString::fromStdString(window_.options().ProgramFolder).trimmed();
    return save ? QFileDialog::getSaveFileName(&window_, title, folder, filter)
                : QFileDialog::getOpenFileName(&window_, title, folder, filter);
}

void JobFilesController::afterTablesChanged() { window_.dataPage()->jobTables()->tablesReset(); }

void JobFilesController::saveProject() {
    const JobTables& tables = window_.dataPage()->jobTables()->tables();
    // Nothing to save while both tables are empty, so no dialog opens.
    if (tables.rxM.rows.empty() && tables.rxD.rows.empty()) return;
    const QString chosen = chooseFile(uiText(140), "spc (*.spc)", true);
    if (chosen.isEmpty()) return;
    const SpecFileNames names = specFileNamesForSave(chosen.toStdString());
    // Asks only when the core says files would be overwritten; No leaves everything untouched.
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

// Adds the specification's rows to the current tables; it is also the entry point for a file
// opened by name.
void JobFilesController::addProjectFile(const QString& fileName) {
    JobTablesView* view = window_.dataPage()->jobTables();
    const SpecAddResult r = AddSpecification(fileName.toStdString(), view->tables(), view->shapeStore(),
                                             view->catalogue(), window_.options(), view->editState(), newShapeId_);
    if (!r.remapped.empty()) {
        // The rows keep the file's rule; the user learns which ones to check.
        constexpr int kMsgRemappedRows = 342;
        window_.ShowStatus(StatusMessage{r.status.text + " " + Text(kMsgRemappedRows) + RemappedRowsText(r.remapped),
                                         IconWarning, 20});
    } else if (!r.status.empty()) {
        window_.ShowStatus(r.status);
    }
    // The view is refreshed whatever the result, since rows may have been added even when a
    // warning was shown.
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
    // Imported rows take the sheet and detail pickers' current positions.
    const PickerSelection pickers{view->sheetPicker()->currentIndex(), view->detailPicker()->currentIndex(), {}};
    const ImportResult r = importer(chosen.toStdString(), view->tables(), view->catalogue(), window_.options(),
                                    pickers, view->editState(), messages());
    if (!r.status.empty()) window_.ShowStatus(r.status);
    afterTablesChanged();
}

// Loads the session tables and shapes, shows any problems at once, restores the last material and
// derives the default rotation from the detail table. restoredNote_ is kept for
// restoreLayoutState(). mayWrite_ turns false when a damaged file could not be kept, which stops
// both autosave and the close write.
StatusMessage JobFilesController::restoreJobState() {
    JobTablesView* view = window_.dataPage()->jobTables();
    const SessionLoadResult r =
        loadSession(folder(), view->tables(), view->shapeStore(), view->catalogue(), window_.options());
    if (!r.job.tablesStatus.empty()) window_.ShowStatus(r.job.tablesStatus);
    if (!r.job.shapesStatus.empty()) window_.ShowStatus(r.job.shapesStatus);
    if (r.job.lastMaterial) window_.options().LastMaterial = std::uint8_t(*r.job.lastMaterial);
    view->editState().defaultRotation = InitialDefaultRotation(view->tables().rxD);
    view->tablesRestored();
    restoredNote_ = r.note;
    mayWrite_ = !r.keepFailed;
    return r.problem;
}

// Must follow restoreJobState(): the layout to restore is chosen from the note it kept.
void JobFilesController::restoreLayoutState() {
    const SessionFiles files = sessionFilesIn(folder());
    if (const auto layout = layoutStateToRestore(files, restoredNote_); layout && restoreLayout) {
        if (!restoreLayout(QString::fromStdString(*layout), QString::fromStdString(restoredNote_->historyEntry))) {
            // The next layout shown replaces the file: a copy is kept first.
            constexpr int kMsgLayoutNotRestored = 370;
            constexpr int kMsgCopyKept = 366;
            std::string text = messages().text(kMsgLayoutNotRestored);
            // The message names the damaged copy only when keepDamagedCopy succeeded.
            if (keepDamagedCopy(*layout))
                text += ". " + messages().text(kMsgCopyKept) + " \"" + kLayoutStateFile + kDamagedSuffix + "\"";
            window_.ShowStatus(StatusMessage{text, IconError, 20});
        }
    }
    // What was restored is what the files hold: nothing to save yet.
    savedLayout_ = layoutFingerprint();
    // Drops any pending change, so a freshly restored session is not written back at once.
    changedSince_.invalidate();

    // Any reset, reorder, edit, insert or removal in a grid model counts as a change; a missing
    // model is skipped.
    auto watch = [this](QAbstractItemModel* model) {
        if (!model) return;
        connect(model, &QAbstractItemModel::modelReset, this, &JobFilesController::markChanged);
        connect(model, &QAbstractItemModel::layoutChanged, this, &JobFilesController::markChanged);
        connect(model, &QAbstractItemModel::dataChanged, this, &JobFilesController::markChanged);
        connect(model, &QAbstractItemModel::rowsInserted, this, &JobFilesController::markChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &JobFilesController::markChanged);
    };
    watch(window_.dataPage()->sheetGrid()->model());
    watch(window_.dataPage()->detailGrid()->model());
    connect(window_.dataPage()->jobTables(), &JobTablesView::tablesChanged, this, &JobFilesController::markChanged);
    // Background saving starts only now, after both restores.
    autosaveTimer_->start();
}

bool JobFilesController::takeSnapshot(SessionSnapshot& out, std::string* error) {
    JobTablesView* view = window_.dataPage()->jobTables();
    std::optional<ShownLayout> layout = shownLayout ? shownLayout() : std::nullopt;
    return takeSessionSnapshot(view->tables(), view->shapeStore(), window_.options().Decimals, layout,
                               view->catalogue(), out, error);
}

// Stops the timer and collects the running write before the synchronous write, so the two writes
// never overlap on the same files.
bool JobFilesController::saveJobStateForClose() {
    autosaveTimer_->stop();
    waitForBackgroundWrite();
    std::string error;
    // With mayWrite_ false nothing is written; the error explains that no copy of the damaged file
    // was kept.
    if (!mayWrite_) {
        constexpr int kMsgCopyNotKept = 371;
        error = messages().text(kMsgCopyNotKept) + " \"" + kJobStateTablesFile + "\"";
    } else {
        SessionSnapshot snapshot;
        if (takeSnapshot(snapshot, &error) && writeSessionSnapshot(sessionFilesIn(folder()), snapshot, &error))
            return true;
    }
    constexpr int kMsgQuitWithoutSaving = 369;
    const StatusMessage notSaved = jobNotSavedMessage(error);
    const QString question = QString::fromStdString(notSaved.text + "\n\n" + messages().text(kMsgQuitWithoutSaving));
    // Quitting anyway closes the window; otherwise the error is shown, autosave resumes and false
    // keeps the window open.
    if (askQuitWithoutSaving(question)) return true;
    window_.ShowStatus(notSaved);
    autosaveTimer_->start();
    return false;
}

// lastChange_ restarts on every change, while changedSince_ is set only by the first change since
// the last save; together they give the quiet time and the longest wait.
void JobFilesController::markChanged() {
    lastChange_.start();
    if (!changedSince_.isValid()) changedSince_.start();
}

// Returns 0 when there is no layout, no store, or the slot is busy. Otherwise it mixes the slot's
// content fingerprint with the slot index and the hashes of the header and history entry, so
// switching slot or entry also counts as a change.
std::uint64_t JobFilesController::layoutFingerprint() const {
    const std::optional<ShownLayout> layout = shownLayout ? shownLayout() : std::nullopt;
    if (!layout || !layout->store || layout->store->slotBusy(layout->slot)) return 0;
    std::uint64_t h = SlotFingerprint(layout->store->slot(layout->slot));
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
    mix(std::uint64_t(layout->slot) + 1);
    mix(std::hash<std::string>{}(layout->header));
    mix(std::hash<std::string>{}(layout->historyEntry));
    return h;
}

// Without `wait`, only a write that has already finished is collected. get() empties the future,
// so writing_.valid() is false again and the next write may start.
void JobFilesController::collectBackgroundWrite(bool wait) {
    if (!writing_.valid()) return;
    if (!wait && writing_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    const std::string error = writing_.get();
    // A success re-arms the failure message; each failure calls markChanged(), so the save is
    // retried on a later tick.
    if (error.empty()) {
        autosaveFailureShown_ = false;
    } else if (!autosaveFailureShown_) {
        // Said once, not every few seconds; the changes stay to be saved.
        autosaveFailureShown_ = true;
        window_.ShowStatus(jobNotSavedMessage(error));
        markChanged();
    } else {
        markChanged();
    }
}

void JobFilesController::waitForBackgroundWrite() { collectBackgroundWrite(true); }

void JobFilesController::autosaveTick() {
    collectBackgroundWrite(false);
    // Nothing is read from a slot the calculation thread is filling; the
    // save waits for the calculation to end.
    if (window_.layoutStore().calculating() || !mayWrite_ || writing_.valid()) return;
    const std::uint64_t layout = layoutFingerprint();
    if (layout != savedLayout_) markChanged();
    if (!changedSince_.isValid()) return;
    // Example: changes at 0 s, 1.5 s and 3 s. At the 4 s tick the last change is only 1 s old, but
    // the first is 4 s old, which is not under 4000 ms, so the save goes ahead.
    if (lastChange_.elapsed() < kAutosaveQuietMs && changedSince_.elapsed() < kAutosaveMaxDelayMs) return;

    // Cleared before the copy, so changes made during the write start a new wait.
    changedSince_.invalidate();
    savedLayout_ = layout;
    // Only a copy is taken here (about a millisecond for 10,000 rows); the
    // encoding and the disk work happen on the worker.
    JobTablesView* view = window_.dataPage()->jobTables();
    // Only this copy crosses to the worker, which captures it and the file names by value and
    // never touches the controller or the live tables.
    std::shared_ptr<const SessionCopy> copy =
        copySession(view->tables(), view->shapeStore(), window_.options().Decimals,
                    shownLayout ? shownLayout() : std::nullopt, view->catalogue());
    writing_ = std::async(std::launch::async, [copy, files = sessionFilesIn(folder())] {
        SessionSnapshot snapshot;
        std::string e;
        if (!takeSessionSnapshot(*copy, snapshot, &e) || !writeSessionSnapshot(files, snapshot, &e))
            return e.empty() ? std::string("write failed") : e;
        return std::string();
    });
}

}  // namespace kalvex
