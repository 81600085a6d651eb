#pragma once
// The program's side of the database: making the connection at start-up and
// on request (ConnectDatabase, ShowConnectionDialog) and reloading the
// catalogue into the controls that list materials (ReloadCatalogue).

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/job/catalogue.h"
#include "platform/database/tdm.h"
#include "platform/registry.h"
#include "ui/database/connection_dialog.h"
#include "ui/database/prompts.h"

class QComboBox;
class QListWidget;
class QMenu;
class QWidget;

namespace kalvex {

struct Options;
class Lamp;

// The controls a catalogue reload fills. Null pointers and empty functions are
// skipped, so a page can pass only what it has.
struct CatalogueTargets {
    QComboBox* CBMaterialM = nullptr;  // sheet material picker
    QComboBox* CBMaterialD = nullptr;  // detail material picker
    QListWidget* LVM = nullptr;        // stock page material list (icon mode)
    QMenu* materialMenu = nullptr;     // main menu "Материал"
    // A click on an item of "Материал": the material position Ind.
    std::function<void(int ind)> materialChosen;

    // Steps that run only while the data-preparation page is the active page.
    bool dataPreparationActive = false;
    std::vector<QComboBox*> tapePickers;  // the four side pickers: "-" and every tape
    std::function<void(const QStringList& notes)> fillNotePickList;
    std::function<void(const Catalogue& catalogue)> refreshJobMaterialNames;
    // Each picker selects the entry of its table's first row, or entry 0.
    std::function<void()> selectMaterialPickers;
};

class DatabaseController : public QObject {
    Q_OBJECT
public:
    // `options` supplies and receives DbPath / DbPathSet; `programFolder`
    // gives the default database "Kalvex3.db"; `dialogParent` owns TfrmCDB.
    DatabaseController(TDM& tdm, Options& options, QString programFolder, QWidget* dialogParent,
                       Prompts prompts = Prompts::standard(), QObject* parent = nullptr);
    ~DatabaseController() override;

    TDM& tdm() { return tdm_; }
    TfrmCDB* dialog() { return dialog_; }

    // The lamp cShape of the data-preparation toolbar (may stay null).
    void setLamp(Lamp* cShape) { cShape_ = cShape; }
    // The window's ApplyLanguage, run before the dialog is shown.
    std::function<void()> applyLanguage;
    // Runs the connection dialog modally and returns its result; tests
    // answer it without a modal loop.
    std::function<int(TfrmCDB& dialog)> execDialog = [](TfrmCDB& dialog) { return dialog.exec(); };
    // The registry key that keeps the whole database text beside the options.
    std::function<std::unique_ptr<QSettings>()> openKey = openOptionsKey;
    // DbPath, or the whole text from the registry when DbPath is its cut start.
    QString databaseText();

    // Connects at start-up or after a failed reload. Returns true when the
    // database is ready; false when the user chose to end the program
    // (exitRequested has then been emitted).
    bool ConnectDatabase();
    // The settings page button bBc. False when the user chose to end the program.
    bool ShowConnectionDialog();
    bool databaseReady() const { return ready_; }
    // Texts of the current language for the dialog and the lamp's hint.
    void retranslate();

    // Refills the targets from the catalogue. On failure: warning box, red
    // lamp, ConnectDatabase; returns false.
    bool ReloadCatalogue(const CatalogueTargets& targets);

    // The state of the last successful reload, in picker order.
    const Catalogue& catalogue() const { return catalogue_; }
    const QList<QPixmap>& images16() const { return images16_; }
    const QList<QPixmap>& images32() const { return images32_; }
    // The material's full-size picture by position (null when out of range).
    QPixmap picture(int ind) const;

    // A catalogue picture from its stored bytes; a blank square when the bytes
    // are no picture.
    static QPixmap pictureFromBytes(const QByteArray& bytes);

signals:
    void exitRequested();

private:
    int runDialog();
    void storeDialogPath();
    void setLampState(bool ok);

    TDM& tdm_;
    Options& options_;
    QString programFolder_;
    Prompts prompts_;
    QPointer<TfrmCDB> dialog_;
    Lamp* cShape_ = nullptr;
    bool ready_ = false;
    Catalogue catalogue_;
    QList<QPixmap> pictures_;
    QList<QPixmap> images16_;
    QList<QPixmap> images32_;
};

// Empties `picker` and fills it with "-" followed by `tapes`.
void fillTapePicker(QComboBox* picker, const QStringList& tapes);
// In `picker`, the entries equal to `oldName` take `newName`; entry 0 (the
// "-" entry) never changes.
void renameTapeInPicker(QComboBox* picker, const QString& oldName, const QString& newName);

}  // namespace kalvex
