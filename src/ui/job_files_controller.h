#pragma once
// The job's files in the window: "Сохранить проект", "Добавить проект", the
// imports of the main menu, and the job state files at first show and close.

#include <QObject>
#include <QString>
#include <functional>

#include "core/files/imports.h"
#include "core/files/read_support.h"

namespace kalvex {

class TfrmMain;

class JobFilesController : public QObject {
    Q_OBJECT
public:
    JobFilesController(TfrmMain& window, QObject* parent = nullptr);

    // The file dialogs, replaceable in tests: (title, filter, save?) → name,
    // empty when cancelled. They open in the option ProgramFolder.
    std::function<QString(const QString& title, const QString& filter, bool save)> chooseFile;
    // The Yes/No question; "No" changes nothing.
    std::function<bool(const QString& question)> askYesNo;

    void saveProject();
    void addProject();
    // The file manager opens a specification by name.
    void addProjectFile(const QString& fileName);
    void importTextFile();
    void importKalvex2File();

    // First show, once the catalogue is loaded.
    void restoreJobState();
    // Close.
    void saveJobState();

private:
    using Importer = ImportResult (*)(const std::string&, JobTables&, const Catalogue&, const Options&,
                                      const PickerSelection&, JobEditState&, const MessageTable&);
    void importFile(const QString& title, const QString& filter, Importer importer);
    QString defaultChooseFile(const QString& title, const QString& filter, bool save);
    void afterTablesChanged();

    TfrmMain& window_;
    ShapeIdSource newShapeId_;
};

}  // namespace kalvex
