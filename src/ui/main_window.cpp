/*
 * Builds the main window: four tab pages, the menu bar, the status area and the language chooser.
 * It wires the database, calculation, job-file, parts-list and print controllers to them. The
 * constructor runs in English and leaves the program without a database. On the first show,
 * firstShow loads the options, connects to the database, reloads the catalogue, restores the job
 * state, applies the real language and restores the layout. Closing saves the options, the job
 * state and the grid widths. Shared state, such as options_, tdm_, store_ and the flags
 * hasLayout_, databaseStepDone_ and catalogueStale_, ties the pages and controllers together.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QRandomGenerator>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <vector>

#include "core/app/messages.h"
#include "core/common/text.h"
#include "core/engine/placed_details.h"
#include "core/job/catalogue_edits.h"
#include "core/job/first_run.h"
#include "core/job/layout_commands.h"
#include "platform/registry.h"
#include "ui/about_window.h"
#include "ui/language_support.h"
#include "ui/filemanager/file_manager_window.h"
#include "ui/calculation_controller.h"
#include "ui/database/catalogue_section.h"
#include "ui/database/database_failure.h"
#include "ui/database/database_controller.h"
#include "ui/database/lamp.h"
#include "ui/database/name_sections.h"
#include "ui/dxf/dxf_details.h"
#include "ui/job/job_tables_view.h"
#include "ui/job/parts_list_commands.h"
#include "ui/job_files_controller.h"
#include "ui/pages/data_page.h"
#include "ui/pages/diagrams_page.h"
#include "ui/pages/machine_output.h"
#include "ui/pages/settings_page.h"
#include "ui/pages/stock_page.h"
#include "ui/reports/print_controller.h"
#include "ui/skin.h"
#include "ui/status_panel.h"
#include "ui/status_pictures.h"
#include "ui/ui_text.h"

namespace kalvex {

namespace {


// Returns one width per header section, including hidden ones. For example, three columns with the
// middle one hidden give {w0, w1, w2}, where w1 is the width the hidden column has when shown, not
// 0.
std::vector<int> columnWidths(const QTableView* grid) {
    QHeaderView* header = grid->horizontalHeader();
    std::vector<int> widths(header->count());
    for (int i = 0; i < header->count(); ++i) {
        // A hidden column reports no width; its own comes back once it is
        // shown, and that is the width to keep.
        const bool hidden = header->isSectionHidden(i);
        if (hidden) header->setSectionHidden(i, false);
        widths[i] = header->sectionSize(i);
        if (hidden) header->setSectionHidden(i, true);
    }
    return widths;
}

void setColumnWidths(QTableView* grid, const std::vector<int>& widths) {
    QHeaderView* header = grid->horizontalHeader();
    // Only as many columns as both the header and the list have are resized. Extra saved widths
    // are ignored, and columns without a saved width keep their current size.
    for (int i = 0; i < header->count() && i < int(widths.size()); ++i) header->resizeSection(i, widths[i]);
}

// uiText rows for the four page titles, in tab order. The sort rows follow the order of sortNames
// in buildMenu.
constexpr int kPageTitleRows[4] = {4, 5, 6, 7};
constexpr int kSortRows[4] = {14, 15, 16, 17};

}  // namespace

// The counter lives for the whole process, so the first call gives "kalvex-1" and the next gives
// "kalvex-2". Each window gets a distinct name.
QString TfrmMain::windowConnectionName() {
    static int windows = 0;
    return QStringLiteral("kalvex-%1").arg(++windows);
}

// The files folder defaults to the program folder.
TfrmMain::TfrmMain(const QString& programFolder, QWidget* parent) : TfrmMain(programFolder, programFolder, parent) {}

// The order of the build steps matters. buildSettingsSections needs db_ for its lambdas.
// wireJobTables needs the sections, the menu actions and files_. wireDiagrams needs calc_ and
// files_. applyMenuTexts comes last because partsList_ is only created in wireJobTables.
TfrmMain::TfrmMain(const QString& programFolder, const QString& filesFolder, QWidget* parent)
    : QMainWindow(parent),
      programFolder_(QDir(programFolder).absolutePath()),
      filesFolder_(QDir(filesFolder).absolutePath()) {
    setObjectName("TfrmMain");
    setWindowTitle("Kalvex 3 Net");
    resize(1200, 780);

    // Until the options are read the program speaks English.
    options_ = processStartOptions();
    messages().setLanguage(LangEnglish);

    auto* central = new QWidget(this);
    central->setObjectName("MainClient");
    pages_ = new QTabWidget(central);
    pages_->setObjectName("PageControl1");
    dataPage_ = new DataPage(options_);
    dataPage_->setObjectName("tsData");
    diagramsPage_ = new DiagramsPage;
    diagramsPage_->setObjectName("tsDiagrams");
    stockPage_ = new StockPage;
    stockPage_->setObjectName("tsStock");
    settingsPage_ = new SettingsPage;
    settingsPage_->setObjectName("tsOptions");
    // The tab index follows this order. showPage casts a menu index straight to a tab index, so
    // the page order, pageNames and kPageTitleRows must stay in step.
    for (QWidget* page : {static_cast<QWidget*>(dataPage_), static_cast<QWidget*>(diagramsPage_),
                          static_cast<QWidget*>(stockPage_), static_cast<QWidget*>(settingsPage_)})
        pages_->addTab(page, QString());
    connect(pages_, &QTabWidget::currentChanged, this, &TfrmMain::onPageShown);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Leaving the application marks the catalogue stale. onActivated reloads it on return,
        // because another program may have changed the shared catalogue in the meantime.
        if (state != Qt::ApplicationActive) catalogueStale_ = true;
    });

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->setSpacing(3);
    layout->addWidget(pages_, 1);
    buildStatusArea(central);
    layout->addWidget(bottomPanel_);
    setCentralWidget(central);

    buildMenu();

    db_ = new DatabaseController(tdm_, options_, programFolder_, this, Prompts::standard(), this);
    // The database controller can ask the window to re-apply the whole language.
    db_->applyLanguage = [this] { ApplyLanguage(); };
    db_->setLamp(dataPage_->lamp());
    // Ending the program from the connection dialog must work before the
    // event loop runs, when QCoreApplication::exit alone would be lost.
    connect(db_, &DatabaseController::exitRequested, this, [] {
        QCoreApplication::exit(0);
        // The queued second exit runs once the event loop has started.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    });
    buildSettingsSections();
    wireSettings();

    buildLanguageChooser();
    connect(this, &TfrmMain::languageChoiceNeeded, this, &TfrmMain::offerLanguageChoice);

    // Both controllers take this window by reference and must exist before the wiring below
    // connects to them.
    calc_ = new CalculationController(*this, store_, this);
    files_ = new JobFilesController(*this, this);
    wireJobTables();
    wireDiagrams();

    statusTimer_ = new QTimer(this);
    statusTimer_->setObjectName("Timer1");
    // Ticks once a second. onStatusTimer decides from the measured elapsed time when the message
    // has run out.
    statusTimer_->setInterval(1000);
    // Ticks must not come early, or a message would outstay its time-out by
    // a further second.
    statusTimer_->setTimerType(Qt::PreciseTimer);
    connect(statusTimer_, &QTimer::timeout, this, &TfrmMain::onStatusTimer);

    connect(dataPage_->runButton(), &QToolButton::clicked, calc_, &CalculationController::run);
    connect(calc_, &CalculationController::completed, this, &TfrmMain::onCalculationCompleted);
    auto* runKey = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(runKey, &QShortcut::activated, this, [this] {
        // The run button is only enabled after the database connects in firstShow, so F9 does
        // nothing before that.
        if (dataPage_->runButton()->isEnabled()) dataPage_->runButton()->click();
    });

    // The menu texts come from the English messages set above. ApplyLanguage rewrites them once
    // the options are known.
    applyMenuTexts();
}

TfrmMain::~TfrmMain() {
    // Children still emit while they are torn down (an editor left open in a
    // grid commits on focus-out); this window must not hear them half gone.
    for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
}

void TfrmMain::buildSettingsSections() {
    // Gives a settings panel a margin-free layout holding a single section widget.
    auto place = [this](SettingsPage::Section section, QWidget* content) {
        QWidget* panel = settingsPage_->sectionPanel(section);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    };
    catalogueSection_ = new CatalogueSection(tdm_, Prompts::standard());
    tapeSection_ = new TapeSection(tdm_, Prompts::standard());
    notesSection_ = new NotesSection(tdm_, Prompts::standard());
    place(SettingsPage::Materials, catalogueSection_);
    place(SettingsPage::EdgeTapes, tapeSection_);
    place(SettingsPage::Notes, notesSection_);
    connect(settingsPage_, &SettingsPage::sectionShown, this, [this](int section) {
        // A section shown before the database is ready loads nothing.
        if (!db_->databaseReady()) return;
        if (section == SettingsPage::Materials) catalogueSection_->activate();
        if (section == SettingsPage::EdgeTapes) tapeSection_->activate();
        if (section == SettingsPage::Notes) notesSection_->activate();
    });
    connect(settingsPage_->connectButton(), &QPushButton::clicked, this, [this] { db_->ShowConnectionDialog(); });

    // What catalogue edits do to the job's rows.
    catalogueSection_->materialEdited = [this](int num, const QString& name, double kw) {
        // A catalogue edit rewrites the job rows directly, and tablesReset then makes the view
        // show the new rows.
        ApplyMaterialEdit(dataPage_->jobTables()->tables(), num, name.toStdString(), kw, options_);
        dataPage_->jobTables()->tablesReset();
    };
    catalogueSection_->materialDeleted = [this](int num) {
        RemoveMaterialRows(dataPage_->jobTables()->tables(), num);
        dataPage_->jobTables()->tablesReset();
    };
    tapeSection_->setSidePickers(dataPage_->jobTables()->tapePickers());
    tapeSection_->tapeRenamed = [this](const QString& oldName, const QString& newName) {
        RenameTapeInRows(dataPage_->jobTables()->tables().rxD, oldName.toStdString(), newName.toStdString());
        dataPage_->jobTables()->tablesReset();
    };
}

void TfrmMain::wireJobTables() {
    JobTablesView* view = dataPage_->jobTables();
    connect(view, &JobTablesView::statusRequested, this, qOverload<const StatusMessage&>(&TfrmMain::ShowStatus));
    connect(view, &JobTablesView::rowsPresenceChanged, this, &TfrmMain::setJobTablesHaveRows);
    connect(view, &JobTablesView::removeCutPartsRequested, this, [this, view] {
        if (!hasLayout_ || store_.slotBusy(store_.ShownSlot)) return;  // nothing before the first layout
        view->removePlacedDetails(PlacedDetailRowNumbers(store_, store_.ShownSlot));
    });
    connect(view, &JobTablesView::removeCutMaterialRequested, this, [this, view] {
        if (!hasLayout_ || store_.slotBusy(store_.ShownSlot)) return;
        std::vector<SheetUse> uses;
        // Each used sheet is reduced to its row number and copy count, the form RemoveUsedSheets
        // takes.
        for (const UsedSheet& u : UsedSheets(store_, store_.ShownSlot)) uses.push_back({u.rowNumber, u.copies});
        RemoveUsedSheets(view->tables().rxM, uses);
        view->tablesReset();
    });
    // The stock page works on the same sheet table and database.
    stockPage_->attach(&tdm_, &options_, view);
    stockPage_->showStatus = [this](const StatusMessage& m) { ShowStatus(m); };
    connect(view, &JobTablesView::moveToStockRequested, stockPage_, &StockPage::returnSheetsToStock);
    connect(this, &TfrmMain::pageShown, stockPage_, [this](int index) {
        if (index == PageStock) stockPage_->pageShown();
    });
    connect(catalogueSection_, &CatalogueSection::stockChanged, stockPage_, &StockPage::reloadRows);
    // Queued: the stock command that found the catalogue stale has finished first.
    connect(stockPage_, &StockPage::catalogueStale, this, [this] {
        ReloadCatalogue(pages_->currentIndex());
        stockPage_->reloadRows();
    }, Qt::QueuedConnection);
    JobMainMenu menu;
    // The view connects these actions to its own commands. Delete-selected and sorting are also
    // enabled or disabled later by applyTableCommandRule.
    menu.selectAll = selectAllAction_;
    menu.clearTables = clearTablesAction_;
    menu.deleteSelected = deleteSelectedAction_;
    for (int i = 0; i < 4; ++i) menu.sort[i] = sortActions_[i];
    view->connectMainMenu(menu);

    connect(dataPage_->saveProjectButton(), &QToolButton::clicked, files_, &JobFilesController::saveProject);
    connect(dataPage_->addProjectButton(), &QToolButton::clicked, files_, &JobFilesController::addProject);
    connect(importTextAction_, &QAction::triggered, files_, &JobFilesController::importTextFile);
    connect(importKalvex2Action_, &QAction::triggered, files_, &JobFilesController::importKalvex2File);
    // These four are enabled now because their handlers have just been connected.
    for (QAction* a : {selectAllAction_, clearTablesAction_, importTextAction_, importKalvex2Action_})
        a->setEnabled(true);

    partsList_ = new PartsListCommands(importMenu_, *view, options_, this);
    partsList_->showStatus = [this](const StatusMessage& m) { ShowStatus(m); };
    partsList_->tapes = [this] {
        std::vector<std::string> names;
        // With no tape rows, for example when the database gives none, the list stays empty.
        if (const auto rows = tdm_.names(NameTable::Tapes))
            for (const NameRow& r : *rows) names.push_back(r.name.toStdString());
        return names;
    };

    // The DXF commands are parented to this window, which owns them. No pointer to them is kept.
    auto* dxf = new DxfDetails(*view, options_, this);
    dxf->showStatus = [this](const StatusMessage& m) { ShowStatus(m); };
}

void TfrmMain::wireDiagrams() {
    JobTablesView* view = dataPage_->jobTables();
    diagramsPage_->setStore(&store_);
    diagramsPage_->setCatalogue(&db_->catalogue());
    diagramsPage_->setOptions(&options_);
    // The row count is read fresh at each call, so it follows later edits of the detail table.
    diagramsPage_->setDetailRowCount([view] { return int(view->tables().rxD.size()); });
    diagramsPage_->setStatusSink([this](const StatusMessage& m) { ShowStatus(m); });
    // Hidden for the whole run: nothing shows these buttons again.
    machineOutput_ = new MachineOutput(diagramsPage_, &store_, &db_->catalogue(), &options_,
                                       [this](const StatusMessage& m) { ShowStatus(m); });
    connect(this, &TfrmMain::calculationCompleted, diagramsPage_, &DiagramsPage::onCalculationCompleted);
    connect(calc_, &CalculationController::shownSlotAboutToBeRewritten, diagramsPage_,
            &DiagramsPage::releaseShownSlot);
    // A restored layout is a layout as much as a calculated one.
    connect(diagramsPage_, &DiagramsPage::layoutRestored, this, [this, view] {
        hasLayout_ = true;
        view->setLayoutComputed(true);
    });
    files_->shownLayout = [this]() -> std::optional<ShownLayout> {
        if (!hasLayout_) return std::nullopt;
        // There is no layout to save before the first calculation or restore. The header text is
        // trimmed before it is stored.
        return ShownLayout{&store_, store_.ShownSlot, trimText(diagramsPage_->viewState().RHeader),
                           diagramsPage_->history().editText};
    };
    files_->restoreLayout = [this](const QString& fileName, const QString& entry) {
        return diagramsPage_->restoreSessionLayout(fileName, entry);
    };
    printController_ = new PrintController(this, diagramsPage_, &store_, &options_, &db_->catalogue(),
                                           [view] { return int(view->tables().rxD.size()); });
    printController_->attachStock(stockPage_);
    printController_->setStartFolder(programFolder_);
}

void TfrmMain::buildLanguageChooser() {
    // A floating frame with no layout slot, kept hidden until offerLanguageChoice centres and
    // shows it over the pages.
    languageChooser_ = new QFrame(this);
    languageChooser_->setObjectName("GBLng");
    languageChooser_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    languageChooser_->setLineWidth(2);
    languageChooser_->setAutoFillBackground(true);
    auto* title = new QLabel(QStringLiteral("Language / Язык"), languageChooser_);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* english = new QPushButton(QStringLiteral("Select"), languageChooser_);
    english->setObjectName("bsSkinButton1");
    auto* russian = new QPushButton(QStringLiteral("Выбрать"), languageChooser_);
    russian->setObjectName("bsSkinButton5");
    auto* grid = new QGridLayout(languageChooser_);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->addWidget(title, 0, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("English"), languageChooser_), 1, 0, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Русский"), languageChooser_), 1, 1, Qt::AlignHCenter);
    grid->addWidget(english, 2, 0);
    grid->addWidget(russian, 2, 1);
    languageChooser_->adjustSize();
    languageChooser_->hide();
    connect(english, &QPushButton::clicked, this, [this] { chooseFirstLanguage(LangEnglish); });
    connect(russian, &QPushButton::clicked, this, [this] { chooseFirstLanguage(LangRussian); });
}

void TfrmMain::offerLanguageChoice() {
    languageChooser_->adjustSize();
    // Centred in the window: for example, a 1200×780 window and a 300×120 frame put the frame at
    // (450, 330).
    languageChooser_->move((width() - languageChooser_->width()) / 2, (height() - languageChooser_->height()) / 2);
    languageChooser_->show();
    languageChooser_->raise();
}

// Applies the picked language first, so the sample texts below come out in it. Writing the
// language key at the end stops onActivated from offering the choice again.
void TfrmMain::chooseFirstLanguage(int language) {
    languageChooser_->hide();
    options_.Language = language;
    ApplyLanguage();

    // Sample data in the chosen language, so a new user sees what the
    // tables can hold.
    if (db_->databaseReady()) {
        QStringList tapes;
        // Five sample tape names, the uiText(55) text followed by " 1" to " 5".
        for (int n = 1; n <= 5; ++n) tapes << uiText(55) + QStringLiteral(" %1").arg(n);
        QString error;
        // A failure here is only reported; the sample rows are still filled.
        if (!tdm_.addNames(NameTable::Tapes, tapes, &error)) ShowStatus(DatabaseFailureStatus(error));
        // The reload puts the new tapes into the pickers, whose entries are read next.
        ReloadCatalogue(PageData);
        JobTablesView* view = dataPage_->jobTables();
        std::vector<std::string> entries;
        if (!view->tapePickers().empty()) {
            // All pickers are taken to hold the same entries, so the first one stands for them
            // all. With no pickers the list stays empty.
            const QComboBox* picker = view->tapePickers().front();
            for (int i = 0; i < picker->count(); ++i) entries.push_back(picker->itemText(i).toStdString());
        }
        ApplyFirstRunSamples(view->tables().rxD, entries, language,
                             [](int n) { return int(QRandomGenerator::global()->bounded(n)); });
        view->tablesReset();
    }
    writeLanguageKey(*openOptionsKey());
}

// With no database there is nothing to reload, which counts as success. When the controller's
// reload fails, false is returned and the pages keep their old catalogue.
bool TfrmMain::ReloadCatalogue(int pageIndex) {
    if (!db_->databaseReady()) return true;
    JobTablesView* view = dataPage_->jobTables();
    CatalogueTargets targets;
    targets.materialMenu = materialMenu_;
    targets.materialChosen = [view](int ind) { view->chooseMaterialBoth(ind); };
    targets.dataPreparationActive = pageIndex == PageData;
    targets.LVM = stockPage_->materialList();
    view->fillCatalogueTargets(targets);
    if (!db_->ReloadCatalogue(targets)) return false;
    QList<QPixmap> pictures;
    // One picture per catalogue entry, in the same order, so index i of both lists names one
    // material.
    for (int i = 0; i < int(db_->catalogue().size()); ++i) pictures.append(db_->picture(i));
    view->setCatalogue(db_->catalogue(), pictures);
    stockPage_->setCatalogue(db_->catalogue(), pictures);
    diagramsPage_->setTextures(db_->images16());
    // The material menu is only usable while the catalogue has entries.
    materialMenu_->setEnabled(!db_->catalogue().empty());
    return true;
}

bool TfrmMain::refreshCatalogueForCalculation() {
    // Before the database step the catalogue is left as it is.
    if (!databaseStepDone_) return true;
    return ReloadCatalogue(PageData);
}

void TfrmMain::onCalculationCompleted(int slot, bool) {
    // Set for every completed calculation; the second argument is not used.
    hasLayout_ = true;
    // The diagram view of the new slot and its history entry hang on this.
    emit calculationCompleted(slot);
}

void TfrmMain::buildStatusArea(QWidget* central) {
    bottomPanel_ = new QFrame(central);
    bottomPanel_->setObjectName("bsSkinPanel8");

    calculationPanel_ = new QFrame(bottomPanel_);
    calculationPanel_->setObjectName("bsSkinPanelR");
    progressGauge_ = new QProgressBar(calculationPanel_);
    progressGauge_->setObjectName("bsPB");
    progressGauge_->setValue(0);
    elapsedLabel_ = new QLabel(calculationPanel_);
    elapsedLabel_->setObjectName("LInd");
    stopButton_ = new QPushButton(calculationPanel_);
    stopButton_->setObjectName("bsSkinButton3");
    auto* calcLayout = new QHBoxLayout(calculationPanel_);
    calcLayout->setContentsMargins(0, 0, 0, 0);
    calcLayout->addWidget(progressGauge_, 1);
    calcLayout->addWidget(elapsedLabel_);
    calcLayout->addWidget(stopButton_);
    // The visibility of this panel is also the calculation-running flag that calculationRunning
    // reads.
    calculationPanel_->hide();

    statusPanel_ = new StatusPanel(bottomPanel_);

    auto* bottomLayout = new QVBoxLayout(bottomPanel_);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(2);
    bottomLayout->addWidget(calculationPanel_);
    bottomLayout->addWidget(statusPanel_);
}

void TfrmMain::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");

    // Menus and actions start with empty texts; applyMenuTexts fills them in, and the object names
    // make them findable.
    auto action = [this](QMenu* menu, const char* name) {
        QAction* a = menu->addAction(QString());
        a->setObjectName(name);
        return a;
    };
    auto menu = [bar](const char* name) {
        QMenu* m = bar->addMenu(QString());
        m->setObjectName(name);
        // The menu's own action is named after the menu, for example "mMaterialItem".
        m->menuAction()->setObjectName(QString(name) + "Item");
        return m;
    };

    mainMenu_ = menu("mMain");
    const char* pageNames[4] = {"miPageData", "miPageDiagrams", "miPageStock", "miPageOptions"};
    for (int i = 0; i < 4; ++i) {
        pageActions_[i] = action(mainMenu_, pageNames[i]);
        connect(pageActions_[i], &QAction::triggered, this, [this, i] { showPage(Page(i)); });
    }
    mainMenu_->addSeparator();
    importMenu_ = mainMenu_->addMenu(QString());
    importMenu_->setObjectName("mImport");
    importMenu_->menuAction()->setObjectName("miImport");
    importTextAction_ = action(importMenu_, "miImportText");
    importKalvex2Action_ = action(importMenu_, "miImportKalvex2");
    // Kept, because setEditingMenusVisible hides and shows this separator with the editing menus.
    exportSeparator_ = mainMenu_->addSeparator();
    exportSeparator_->setObjectName("miExportSeparator");
    // An empty item: nothing hangs under it.
    exportAction_ = action(mainMenu_, "miExport");
    mainMenu_->addSeparator();
    exitAction_ = action(mainMenu_, "miExit");
    connect(exitAction_, &QAction::triggered, this, &QWidget::close);

    materialMenu_ = menu("mMaterial");

    // The menu the window shows and hides as "Редактирование".
    toolsMenu_ = menu("mTools");
    selectAllAction_ = action(toolsMenu_, "miSelectAll");
    clearTablesAction_ = action(toolsMenu_, "miClearTables");
    deleteSelectedAction_ = action(toolsMenu_, "miDeleteSelected");

    sortMenu_ = menu("mSort");
    const char* sortNames[4] = {"miSortMaterial", "miSortLength", "miSortHeight", "miSortQuantity"};
    for (int i = 0; i < 4; ++i) sortActions_[i] = action(sortMenu_, sortNames[i]);

    helpMenu_ = menu("mHelp");
    helpAction_ = action(helpMenu_, "miHelp");
    helpAction_->setShortcut(QKeySequence(Qt::Key_F1));
    // F1 works anywhere in this window, not only while the menu has focus.
    helpAction_->setShortcutContext(Qt::WindowShortcut);
    connect(helpAction_, &QAction::triggered, this, &TfrmMain::openHelp);
    siteAction_ = action(helpMenu_, "miSite");
    connect(siteAction_, &QAction::triggered, this, &TfrmMain::openMakerSite);
    helpMenu_->addSeparator();
    aboutAction_ = action(helpMenu_, "miAbout");
    connect(aboutAction_, &QAction::triggered, this, &TfrmMain::showAbout);

    fileManagerButton_ = new QToolButton(bar);
    fileManagerButton_->setObjectName("bFM");
    fileManagerButton_->setAutoRaise(true);
    fileManagerButton_->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    fileManagerButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setCornerWidget(fileManagerButton_, Qt::TopRightCorner);
    connect(fileManagerButton_, &QToolButton::clicked, this, &TfrmMain::showFileManager);

    // Their commands are not built yet: the catalogue fills "Материал", the
    // job tables own the editing and sorting commands, the imports their
    // items. Each is enabled by the code that gives it a handler.
    materialMenu_->setEnabled(false);
    for (QAction* a : {selectAllAction_, clearTablesAction_, deleteSelectedAction_, importTextAction_,
                       importKalvex2Action_})
        a->setEnabled(false);
    for (QAction* a : sortActions_) a->setEnabled(false);
}

// Every text comes from uiText in the current messages language, so this runs again after each
// language change.
void TfrmMain::applyMenuTexts() {
    fileManagerButton_->setText(uiText(292));
    mainMenu_->setTitle(uiText(0));
    for (int i = 0; i < 4; ++i) {
        pageActions_[i]->setText(uiText(kPageTitleRows[i]));
        pages_->setTabText(i, uiText(kPageTitleRows[i]));
    }
    importMenu_->setTitle(uiText(9));
    importTextAction_->setText(uiText(151));
    importKalvex2Action_->setText(uiText(160));
    // Guarded because the parts-list commands are created later than the menu.
    if (partsList_) partsList_->applyTexts();
    exportAction_->setText(uiText(8));
    exitAction_->setText(uiText(10));
    materialMenu_->setTitle(uiText(1));
    toolsMenu_->setTitle(uiText(29));
    selectAllAction_->setText(uiText(11));
    clearTablesAction_->setText(uiText(12));
    deleteSelectedAction_->setText(uiText(13));
    sortMenu_->setTitle(uiText(2));
    for (int i = 0; i < 4; ++i) sortActions_[i]->setText(uiText(kSortRows[i]));
    helpMenu_->setTitle(uiText(3));
    helpAction_->setText(uiText(18));
    siteAction_->setText(uiText(19));
    aboutAction_->setText(uiText(20));
    stopButton_->setText(uiText(27));
    // Any language other than Russian gives the English name, Polish included.
    statusPanel_->setAccessibleName(messages().language() == LangRussian ? "Информационная панель"
                                                                          : "Information panel");
}

// The message language is set first because uiText, used below, reads it. The null guards cover
// parts that may not exist yet when this runs.
void TfrmMain::ApplyLanguage() {
    messages().setLanguage(options_.Language);
    // The translation files are looked for in the files folder. A false result means the Polish
    // "MesP.txt" could not be read.
    if (!installDialogTranslations(options_.Language, filesFolder_))
        QMessageBox::information(this, windowTitle(), QStringLiteral("Error Messages file "));
    // The Polish texts first: every window below reads them.
    if (messages().language() == LangPolish) {
        const QString terms = QDir(filesFolder_).filePath("TermsP.txt");
        const PolishTermsResult r = LoadPolishTerms(messages(), terms.toStdString());
        if (r.reportError) QMessageBox::information(this, windowTitle(), kErrorTermsFile);
    }
    if (db_) db_->retranslate();
    if (catalogueSection_) catalogueSection_->retranslate();
    if (tapeSection_) tapeSection_->retranslate();
    if (notesSection_) notesSection_->retranslate();
    applyMenuTexts();
    dataPage_->applyTexts();
    stockPage_->applyTexts();
    settingsPage_->applyTexts();
    diagramsPage_->retranslate();
    if (machineOutput_) machineOutput_->retranslate();
    applyLanguageToRegistered();
    // Only a message shown by row number can be put in the new language. Its picture is kept.
    if (statusRow_) statusPanel_->setMessage(uiText(statusRow_), statusPanel_->picture());
}

// ---- status panel ----

void TfrmMain::ShowStatusRow(int row, int icon, int seconds) {
    ShowStatus(uiText(row), icon, seconds);
    // Set after the call because ShowStatus resets it to 0.
    statusRow_ = row;
}

void TfrmMain::ShowStatus(const QString& text, int icon, int seconds) {
    // Free text cannot be re-translated, so it drops any row number. Any earlier time-out is
    // cancelled.
    statusRow_ = 0;
    statusTimer_->stop();
    // Any other icon value shows no picture.
    const int picture = icon == IconError     ? kErrorPicture
                        : icon == IconInfo    ? kInfoPicture
                        : icon == IconWarning ? kWarningPicture
                                              : 0;
    statusPanel_->setMessage(text, picture);
    // With seconds of 0 or less, the message stays until it is replaced or cleared.
    if (seconds > 0) {
        statusShownAt_.start();
        statusSeconds_ = seconds;
        statusTimer_->start();
    }
    // Shown at once, even while a long operation keeps the event loop busy.
    statusPanel_->repaint();
}

void TfrmMain::ShowStatus(const StatusMessage& message) {
    ShowStatus(QString::fromStdString(message.text), message.icon, message.seconds);
}

void TfrmMain::onStatusTimer() {
    // Whole seconds since the message was shown. Counting them on (rather than
    // taking the seconds within the minute) lets a time-out of a minute or
    // more run out too.
    const qint64 elapsedSeconds = statusShownAt_.elapsed() / 1000;
    // Strictly greater: with a 10-second time-out, the tick at about 10 s gives 10, which is not
    // greater, so the message stays. The tick at about 11 s clears it, so the message shows for
    // about 11 seconds.
    if (elapsedSeconds > statusSeconds_) {
        statusPanel_->clear();
        statusRow_ = 0;
        statusPanel_->repaint();
        statusTimer_->stop();
    }
}

// ---- calculation state ----

void TfrmMain::setCalculationRunning(bool running) {
    calculationPanel_->setVisible(running);
    if (diagramsPage_) diagramsPage_->setCalculationRunning(running);
}

// isHidden rather than isVisible, so the flag holds even while the main window itself is hidden.
bool TfrmMain::calculationRunning() const { return !calculationPanel_->isHidden(); }

// ---- pages and menus ----

void TfrmMain::showPage(Page page) { pages_->setCurrentIndex(page); }

void TfrmMain::setEditingMenusVisible(bool visible) {
    // The export separator goes with the editing menus.
    for (QAction* a : {materialMenu_->menuAction(), toolsMenu_->menuAction(), sortMenu_->menuAction(),
                       importMenu_->menuAction(), exportSeparator_})
        a->setVisible(visible);
}

void TfrmMain::setJobTablesHaveRows(bool anyRows) {
    jobTablesHaveRows_ = anyRows;
    applyTableCommandRule();
}

void TfrmMain::applyTableCommandRule() {
    // Deleting and sorting are only offered while the job tables have rows.
    deleteSelectedAction_->setEnabled(jobTablesHaveRows_);
    sortMenu_->setEnabled(jobTablesHaveRows_);
}

void TfrmMain::onPageShown(int index) {
    // The number is kept 1-based, so the first tab is 1.
    currentTabNumber_ = index + 1;
    // Before the database step, only the tab number is recorded.
    if (!databaseStepDone_) return;
    if (index == PageData) {
        setEditingMenusVisible(true);
        applyTableCommandRule();
    } else {
        setEditingMenusVisible(false);
        // "Экспорт" is never shown again once hidden.
        exportAction_->setVisible(false);
    }
    // Every page switch reloads the catalogue and tells it whether the data page is the active
    // one.
    ReloadCatalogue(index);
    // Every page hides the saved-rests panel and the material editor.
    for (const char* panel : {"GBSR", "bAEM"})
        if (auto* w = findChild<QWidget*>(QLatin1String(panel))) w->hide();
    emit pageShown(index);
}

void TfrmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Only gaining activation counts; losing it is handled by the application-state handler in the
    // constructor.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) onActivated();
}

void TfrmMain::onActivated() {
    // Every activation shows the editing menus, whatever page is current.
    setEditingMenusVisible(true);
    // Back from another program (another workstation's window, say): what
    // changed in the shared catalogue meanwhile is shown now. A message box
    // of our own closing is no such return, so there is no reload storm.
    if (catalogueStale_ && databaseStepDone_ && !QApplication::activeModalWidget()) {
        catalogueStale_ = false;
        // Stock rows are reloaded only when the catalogue reload succeeded and the stock page is
        // current.
        if (ReloadCatalogue(pages_->currentIndex()) && pages_->currentIndex() == PageStock) stockPage_->reloadRows();
    }
    // Checked on every activation until chooseFirstLanguage writes the key.
    if (!languageKeyExists(*openOptionsKey())) emit languageChoiceNeeded();
}

// ---- life cycle ----

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Later shows, for example after a restore from minimised, do not repeat the start-up steps.
    if (!firstShown_) {
        firstShown_ = true;
        firstShow();
    }
}

void TfrmMain::firstShow() {
    loadOptionsStep();
    if (!db_->ConnectDatabase()) return;  // the user chose to end the program
    databaseStepDone_ = true;
    // The run button and F9 work only from this point on.
    dataPage_->runButton()->setEnabled(true);

    // The job state files need the catalogue: rows of unknown materials go.
    ReloadCatalogue(PageData);
    const StatusMessage stateProblem = files_->restoreJobState();

    // Shown by row, so that the language applied just below can translate it. The 10-second
    // time-out makes it clear by itself.
    ShowStatusRow(30, IconNone, 10);
    // A damaged job state is said after the welcome, or it would be gone at once.
    if (!stateProblem.empty()) ShowStatus(stateProblem);

    // The options are loaded by now, so this applies the stored language rather than the start-up
    // English.
    ApplyLanguage();
    applyTableCommandRule();
    LoadGridWidths();

    // Setting the current tab to the tab that is already current emits no currentChanged, so in
    // that case onPageShown is called directly.
    if (pages_->currentIndex() != PageData)
        pages_->setCurrentIndex(PageData);
    else
        onPageShown(PageData);
    files_->restoreLayoutState();
}

void TfrmMain::loadOptionsStep() {
    // The folder is passed with a trailing native separator.
    const std::string folder = QDir::toNativeSeparators(programFolder_ + "/").toStdString();
    const LoadOptionsResult result = LoadOptions(folder, messages());
    options_ = result.options;
    if (!result.status.empty()) ShowStatus(result.status);

    switch (result.outcome) {
    case OptionsOutcome::Loaded:
    case OptionsOutcome::NoGRecord:
        // Options from the file keep their values, and only the skin comes from the registry.
        loadSkinFromRegistry();
        ShowOptions();
        break;
    case OptionsOutcome::Missing:
    case OptionsOutcome::Empty:
    case OptionsOutcome::Damaged:
        SetDefaultOptions();
        ShowOptions();
        // Set after ShowOptions, so pages built from the defaults do not see it, but the message
        // language set below does.
        options_.Language = LangEnglish;
        break;
    }
    // The option is the language index that picks the message texts.
    messages().setLanguage(options_.Language);
}

void TfrmMain::SetDefaultOptions() {
    // The defaults replace any options that were partly read.
    options_ = defaultOptions(QDir::toNativeSeparators(programFolder_ + "/").toStdString());
    loadSkinFromRegistry();
    setEditingMenusVisible(true);
    // The print font, printer orientation and page setup are taken from the
    // options by the print window.
}

void TfrmMain::ShowOptions() {
    // The label barcode option comes from the registry key, not from the options file.
    options_.LabelBarcodes = readLabelBarcodes(*openOptionsKey());
    dataPage_->showOptions(options_);
    stockPage_->showOptions(options_);
    settingsPage_->showOptions(options_);
    // Not null-checked, since the constructor always creates it before the first show.
    machineOutput_->showOptions(options_);
    diagramsPage_->setPrintStyleChecked(options_.PrintStyle);
}

void TfrmMain::loadSkinFromRegistry() {
    const auto key = openOptionsKey();
    const QString path = skinPathFor(readSkinName(*key), filesFolder_);
    // When the skin does not load, skinFile_ is left empty.
    skinFile_ = loadSkin(path) ? path : QString();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Closing is refused while a calculation runs.
    if (calculationRunning()) {
        event->ignore();
        return;
    }
    // The options are written before the job state, so they are saved even when the close is then
    // cancelled.
    SaveOptions();
    // When the session cannot be written the user may stay.
    if (databaseStepDone_ && !files_->saveJobStateForClose()) {
        event->ignore();
        return;
    }
    statusTimer_->stop();
    // The grid widths are saved after the database closes, and only when the close goes through.
    tdm_.close();
    SaveGridWidths();
    event->accept();
}

void TfrmMain::SaveOptions() {
    options_.SectionListWidth = settingsPage_->sectionListWidth();
    options_.SheetBoxWidth = dataPage_->sheetBoxWidth();
    // Fields before offset 76 come from the options as they stand now, the
    // rest from the options after the settings page's OK action.
    OptionsRecord record = beginOptionsRecord(options_);
    // The settings page's values are taken in here, between the two halves of the record. The
    // stock box width is read afterwards.
    ApplySettings(true);
    options_.StockBoxWidth = stockPage_->materialBoxWidth();
    finishOptionsRecord(record, options_);

    std::string error;
    if (!writeOptionsFile(programFolder_.toStdString(), record, &error))
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(error));
}

void TfrmMain::LoadGridWidths() {
    // The current widths serve as defaults for columns that have no saved width.
    std::vector<int> sheet = columnWidths(dataPage_->sheetGrid());
    std::vector<int> detail = columnWidths(dataPage_->detailGrid());
    const auto key = openOptionsKey();
    kalvex::LoadGridWidths(*key, sheet, detail);
    setColumnWidths(dataPage_->sheetGrid(), sheet);
    setColumnWidths(dataPage_->detailGrid(), detail);
    // Saved widths narrower than the loaded job's numbers are widened.
    dataPage_->jobTables()->fitNumberColumns();
}

void TfrmMain::SaveGridWidths() {
    const auto key = openOptionsKey();
    // Saves the column widths, window geometry and label barcode choice together.
    kalvex::SaveGridWidths(*key, columnWidths(dataPage_->sheetGrid()), columnWidths(dataPage_->detailGrid()));
    writeWindowGeometry(*key, saveGeometry());
    writeLabelBarcodes(*key, options_.LabelBarcodes);
}

void TfrmMain::restoreWindowGeometry() {
    const QByteArray geometry = readWindowGeometry(*openOptionsKey());
    if (!geometry.isEmpty()) restoreGeometry(geometry);  // Qt keeps it on a screen that exists
}

void TfrmMain::bringToFront() {
    // Only the minimised bit is cleared, so a maximised window comes back maximised.
    if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

// ---- help, site, About ----

QString TfrmMain::helpFilePath() const {
    // Every language but Russian gets the English help file.
    const char* name = options_.Language == LangRussian ? "Kalvex3HelpRus.html" : "Kalvex3HelpEng.html";
    return QDir(filesFolder_).filePath(name);
}

void TfrmMain::openHelp() {
    const QString path = helpFilePath();
    // A missing help file does nothing.
    if (QFileInfo::exists(path)) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TfrmMain::openMakerSite() { QDesktopServices::openUrl(QUrl(kMakerSite)); }

void TfrmMain::showAbout() {
    // Created once and parented to this window. Its texts are re-applied at each opening, so it
    // follows language changes.
    if (!about_) about_ = new TfrmAbout(this);
    about_->applyTexts();
    about_->exec();
}

}  // namespace kalvex
