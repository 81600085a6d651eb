#pragma once
// The job's files in the window: "Сохранить проект", "Добавить проект", the
// imports of the main menu, and the session state (job tables and shown
// layout) at first show, in the background after changes, and at close.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <future>
#include <optional>

#include "core/common/status.h"
#include "core/files/imports.h"
#include "core/files/read_support.h"
#include "core/state/session_state.h"

class QTimer;

namespace kalvex {

class TfrmMain;

class JobFilesController : public QObject {
    Q_OBJECT
public:
    JobFilesController(TfrmMain& window, QObject* parent = nullptr);
    ~JobFilesController() override;

    // The file dialogs, replaceable in tests: (title, filter, save?) → name,
    // empty when cancelled. They open in the option ProgramFolder.
    std::function<QString(const QString& title, const QString& filter, bool save)> chooseFile;
    // The Yes/No question; "No" changes nothing.
    std::function<bool(const QString& question)> askYesNo;
    // The question when the session cannot be written at close: true quits
    // without saving; the default answer stays.
    std::function<bool(const QString& question)> askQuitWithoutSaving;
    // The layout shown on the diagrams page, when there is one.
    std::function<std::optional<ShownLayout>()> shownLayout;
    // Puts the layout state file back on the diagrams page with its history
    // entry; false when it could not be restored.
    std::function<bool(const QString& fileName, const QString& historyEntry)> restoreLayout;

    void saveProject();
    void addProject();
    // The file manager opens a specification by name.
    void addProjectFile(const QString& fileName);
    void importTextFile();
    void importKalvex2File();

    // First show, once the catalogue is loaded: the job tables. What went
    // wrong (a damaged file and the copy kept of it) is returned, to be shown
    // after the welcome text.
    StatusMessage restoreJobState();
    // Then the layout of the last session; starts the background saving.
    void restoreLayoutState();
    // Close: writes the session; when it cannot, asks whether to quit
    // without saving. False: the window stays open.
    bool saveJobStateForClose();

    // ---- saving in the background ----
    // The tables or the layout changed: a save follows within kAutosaveMaxDelayMs.
    void markChanged();
    bool autosavePending() const { return changedSince_.isValid(); }
    // Finishes a write under way (at close, and in tests).
    void waitForBackgroundWrite();
    // Runs the checks of the timer at once (tests).
    void autosaveTick();
    // The quiet time after the last change, and the longest wait after the first.
    static constexpr int kAutosaveQuietMs = 2000;
    static constexpr int kAutosaveMaxDelayMs = 4000;
    static constexpr int kAutosaveTickMs = 1000;

private:
    using Importer = ImportResult (*)(const std::string&, JobTables&, const Catalogue&, const Options&,
                                      const PickerSelection&, JobEditState&, const MessageTable&);
    void importFile(const QString& title, const QString& filter, Importer importer);
    QString defaultChooseFile(const QString& title, const QString& filter, bool save);
    void afterTablesChanged();
    std::string folder() const;
    bool takeSnapshot(SessionSnapshot& out, std::string* error);
    std::uint64_t layoutFingerprint() const;
    void collectBackgroundWrite(bool wait);

    TfrmMain& window_;
    ShapeIdSource newShapeId_;

    QTimer* autosaveTimer_ = nullptr;
    QElapsedTimer changedSince_;   // first change not yet saved
    QElapsedTimer lastChange_;
    std::uint64_t savedLayout_ = 0;  // fingerprint of the layout last taken
    std::optional<SessionNote> restoredNote_;
    bool mayWrite_ = true;         // false when a damaged file could not be copied first
    std::future<std::string> writing_;  // the error of the write under way, empty when it worked
    bool autosaveFailureShown_ = false;
};

}  // namespace kalvex
