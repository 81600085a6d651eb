#pragma once
// The main window `TfrmMain`: four pages, the main menu, the status panel
// and the window's life from first show to close.

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

#include "core/app/options.h"
#include "core/common/status.h"
#include "core/engine/store.h"
#include "platform/database/tdm.h"

class QAction;
class QCloseEvent;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;

namespace kalvex {

class CalculationController;
class PrintController;
class CatalogueSection;
class DataPage;
class DatabaseController;
class JobFilesController;
class PartsListCommands;
class NotesSection;
class TapeSection;
class DiagramsPage;
class MachineOutput;
class SettingsPage;
class StatusPanel;
class StockPage;
class TfrmAbout;
class TfrmFM;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    enum Page { PageData = 0, PageDiagrams = 1, PageStock = 2, PageSettings = 3 };

    // `programFolder` is the folder of the options, job state, help and skin
    // files: the executable's folder in the program, a scratch one in tests.
    explicit TfrmMain(const QString& programFolder, QWidget* parent = nullptr);
    // An installed program reads its help, skins and Polish texts from
    // `filesFolder` and keeps the rest in `programFolder`.
    TfrmMain(const QString& programFolder, const QString& filesFolder, QWidget* parent = nullptr);
    ~TfrmMain() override;

    const QString& programFolder() const { return programFolder_; }
    const QString& filesFolder() const { return filesFolder_; }

    // The process-wide program options.
    Options& options() { return options_; }
    const Options& options() const { return options_; }

    // The status panel message: icon 1 error picture, 2 information picture,
    // any other none; `seconds` > 0 clears it after that many seconds.
    void ShowStatus(const QString& text, int icon, int seconds);
    void ShowStatus(const StatusMessage& message);
    // A message of the table, shown again in the new language when it changes.
    void ShowStatusRow(int row, int icon, int seconds);
    StatusPanel* statusPanel() const { return statusPanel_; }

    // Shown while a calculation runs; the window then refuses to close.
    void setCalculationRunning(bool running);

    // The size, position and maximised state of the last run (before show).
    void restoreWindowGeometry();
    // A second start of the program asked for this window.
    void bringToFront();
    bool calculationRunning() const;
    QFrame* calculationPanel() const { return calculationPanel_; }    // bsSkinPanelR
    QProgressBar* progressGauge() const { return progressGauge_; }    // bsPB
    QLabel* elapsedLabel() const { return elapsedLabel_; }            // LInd
    QPushButton* stopButton() const { return stopButton_; }           // bsSkinButton3

    // The layout store: 101 history slots of layout records.
    LayoutStore& layoutStore() { return store_; }
    DatabaseController* database() const { return db_; }
    CalculationController* calculation() const { return calc_; }
    JobFilesController* jobFiles() const { return files_; }

    QTabWidget* pages() const { return pages_; }
    DataPage* dataPage() const { return dataPage_; }
    DiagramsPage* diagramsPage() const { return diagramsPage_; }
    MachineOutput* machineOutput() const { return machineOutput_; }  // bFFA, bFINI, GBINI, bEx
    StockPage* stockPage() const { return stockPage_; }
    SettingsPage* settingsPage() const { return settingsPage_; }
    void showPage(Page page);
    // Before a calculation: the catalogue, the pickers and the material names
    // of the job rows are read again. False when the reload failed (it has
    // said so) and the calculation must not use the old names.
    bool refreshCatalogueForCalculation();
    // The page last shown, 1 to 4 (0 before the first).
    int currentTabNumber() const { return currentTabNumber_; }

    // "Удалить отмеченные строки" and "Сортировка по..." of the main menu
    // are enabled exactly while at least one job table has rows.
    void setJobTablesHaveRows(bool anyRows);

    // The settings page's OK action; false when a field stopped it. At close
    // the options and tables take the page's values without the catalogue
    // reload and the confirmation.
    bool ApplySettings(bool closing = false);
    // Replaces the message box that names a field the OK action refused.
    std::function<void(const QString&)> settingsFailureShown;
    // The printer of the reports, chosen with `Spr` or `bPSet`.
    QPrinter* reportPrinter();
    PrintController* printController() const { return printController_; }

    // Puts the texts of the current language (option Language) into the
    // window's controls.
    void ApplyLanguage();

    // Skin: the path last loaded, empty when the program runs unskinned.
    const QString& skinFile() const { return skinFile_; }
    void loadSkinFromRegistry();

    void setAboutWindow(TfrmAbout* about) { about_ = about; }

    // `bFM`: the file manager, created on first use and kept for the run.
    void showFileManager();
    TfrmFM* fileManager();

    // The help file for the current language in the program folder.
    QString helpFilePath() const;

signals:
    // On every activation while the registry key "Lang" is missing: the
    // first-run language chooser `GBLng` is to be offered.
    void languageChoiceNeeded();
    // A page was shown once the database step of the first show has run;
    // pages and the catalogue hook their own show work here.
    void pageShown(int index);
    // A calculation has ended and `slot` is the shown slot.
    void calculationCompleted(int slot);

public slots:
    void openHelp();
    void openMakerSite();
    void showAbout();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Each window has a database connection of its own, so that two windows
    // in one process act as two workstations.
    static QString windowConnectionName();
    void buildMenu();
    void buildStatusArea(QWidget* central);
    void applyMenuTexts();

    void firstShow();
    void loadOptionsStep();
    void SetDefaultOptions();
    void ShowOptions();
    void onPageShown(int index);
    void onActivated();
    // Set while the program was in the background: the next activation
    // reads the catalogue again, once.
    bool catalogueStale_ = false;
    void applyTableCommandRule();
    void setEditingMenusVisible(bool visible);

    void buildSettingsSections();
    void wireSettings();
    void chooseTheme();
    void chooseProgramFolder();
    void choosePrinter();
    void choosePage();
    void choosePrintFont();
    void wireJobTables();
    void wireDiagrams();
    void buildLanguageChooser();
    void offerLanguageChoice();
    void chooseFirstLanguage(int language);
    bool ReloadCatalogue(int pageIndex);
    void onCalculationCompleted(int slot, bool stopped);

    void SaveOptions();
    void LoadGridWidths();
    void SaveGridWidths();

    void onStatusTimer();

    QString programFolder_;
    QString filesFolder_;
    Options options_;
    LayoutStore store_;
    TDM tdm_{windowConnectionName()};
    DatabaseController* db_ = nullptr;
    CalculationController* calc_ = nullptr;
    JobFilesController* files_ = nullptr;
    CatalogueSection* catalogueSection_ = nullptr;
    TapeSection* tapeSection_ = nullptr;
    NotesSection* notesSection_ = nullptr;

    QTabWidget* pages_ = nullptr;
    DataPage* dataPage_ = nullptr;
    DiagramsPage* diagramsPage_ = nullptr;
    MachineOutput* machineOutput_ = nullptr;
    StockPage* stockPage_ = nullptr;
    SettingsPage* settingsPage_ = nullptr;

    StatusPanel* statusPanel_ = nullptr;
    QFrame* bottomPanel_ = nullptr;  // bsSkinPanel8
    QFrame* calculationPanel_ = nullptr;
    QProgressBar* progressGauge_ = nullptr;
    QLabel* elapsedLabel_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    PrintController* printController_ = nullptr;

    QTimer* statusTimer_ = nullptr;  // Timer1
    QElapsedTimer statusShownAt_;
    int statusSeconds_ = 0;
    int statusRow_ = 0;

public:
    QFrame* languageChooser() const { return languageChooser_; }

private:
    QMenu* mainMenu_ = nullptr;
    QMenu* materialMenu_ = nullptr;
    QMenu* toolsMenu_ = nullptr;
    QMenu* sortMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QMenu* importMenu_ = nullptr;
    QAction* pageActions_[4] = {};
    QAction* exportSeparator_ = nullptr;
    QAction* exportAction_ = nullptr;
    QAction* exitAction_ = nullptr;
    QAction* selectAllAction_ = nullptr;
    QAction* clearTablesAction_ = nullptr;
    QAction* deleteSelectedAction_ = nullptr;
    QAction* sortActions_[4] = {};
    QAction* importTextAction_ = nullptr;
    QAction* importKalvex2Action_ = nullptr;
    PartsListCommands* partsList_ = nullptr;  // the parts-list items of "Import"
    QAction* helpAction_ = nullptr;
    QAction* siteAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QToolButton* fileManagerButton_ = nullptr;  // bFM
    TfrmFM* fileManager_ = nullptr;

    TfrmAbout* about_ = nullptr;
    QString skinFile_;
    bool firstShown_ = false;
    bool hasLayout_ = false;  // a calculation has produced a layout
    QFrame* languageChooser_ = nullptr;  // GBLng
    bool databaseStepDone_ = false;
    bool jobTablesHaveRows_ = false;
    int currentTabNumber_ = 0;
};

}  // namespace kalvex
