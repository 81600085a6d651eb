// The main window's side of the settings page: the OK action, the theme, the
// program folder and the print setup.

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>

#include "core/app/settings.h"
#include "core/job/rows.h"
#include "platform/registry.h"
#include "ui/database/catalogue_section.h"
#include "ui/database/database_controller.h"
#include "ui/database/name_sections.h"
#include "ui/job/job_tables_view.h"
#include "ui/main_window.h"
#include "ui/pages/data_page.h"
#include "ui/pages/settings_page.h"
#include "ui/reports/print_controller.h"
#include "ui/reports/print_window.h"
#include "ui/skin.h"
#include "ui/status_panel.h"
#include "ui/ui_text.h"

namespace kalvex {

// The six buttons of the settings page are connected once; the OK button goes through a lambda so
// that ApplySettings runs with its default `closing` argument.
void TfrmMain::wireSettings() {
    connect(settingsPage_->okButton(), &QPushButton::clicked, this, [this] { ApplySettings(); });
    connect(settingsPage_->themeButton(), &QPushButton::clicked, this, &TfrmMain::chooseTheme);
    connect(settingsPage_->folderButton(), &QToolButton::clicked, this, &TfrmMain::chooseProgramFolder);
    connect(settingsPage_->printerButton(), &QPushButton::clicked, this, &TfrmMain::choosePrinter);
    connect(settingsPage_->pageButton(), &QPushButton::clicked, this, &TfrmMain::choosePage);
    connect(settingsPage_->fontButton(), &QPushButton::clicked, this, &TfrmMain::choosePrintFont);
}

// Nothing else changes until ApplySettingsValues has converted every field into `options_`. On
// failure the method stops at once, so the language, the tables and the kerfs keep their previous
// state. `closing` skips the catalogue reload and the status message, which a window that is going
// away does not need.
bool TfrmMain::ApplySettings(bool closing) {
    // Steps 1 to 4; a field that does not convert ends the action there.
    if (const auto failure = ApplySettingsValues(settingsPage_->values(), options_)) {
        // The failing field is looked up by the object name held in `failure->field`. If no widget
        // has that name, the page and section stay as they are and only the message appears.
        // "EditSep" lives on the Basic section and every other field on Results.
        if (QWidget* field = settingsPage_->findChild<QWidget*>(QString::fromStdString(failure->field))) {
            showPage(PageSettings);
            settingsPage_->showSection(failure->field == "EditSep" ? SettingsPage::Basic : SettingsPage::Results);
            field->setFocus();
        }
        // A set `settingsFailureShown` hook takes the message in place of the critical box.
        if (settingsFailureShown) settingsFailureShown(QString::fromStdString(failure->message));
        else QMessageBox::critical(this, windowTitle(), QString::fromStdString(failure->message));
        return false;
    }
    ApplyLanguage();
    // The job tables are read after the options are stored, so applyOptions and the kerf loop
    // below see the new values.
    JobTablesView* view = dataPage_->jobTables();
    // Steps 2 and 5: the edge-tape column and button, the gap column.
    view->applyOptions();
    // Step 6: nothing typed into the tape or notes grids is lost.
    tapeSection_->commitPending();
    notesSection_->commitPending();
    // A closing window shows no catalogue: reading it again could only raise
    // a database message while the window goes away.
    if (!closing) ReloadCatalogue(pages_->currentIndex());
    // Step 7: the kerf the calculation will use.
    JobTables& tables = view->tables();
    // Each sheet row gets its kerf again from the new options and the catalogue, looked up by the
    // row's name, so rows typed earlier follow the changed settings.
    for (SheetRow& row : tables.rxM.rows) row.KW = SheetKerfWidth(options_, view->catalogue(), row.Name);
    // Step 8.
    view->tablesReset();
    if (!closing) ShowStatus(uiText(76), 2, 20);
    return true;
}

// The file dialog starts in "Skins" under `filesFolder_`. A failed load leaves the application
// unskinned, clears `skinFile_` and writes nothing, so only a skin that loaded is stored as the
// skin name.
void TfrmMain::chooseTheme() {
    const QString start = QDir(filesFolder_).filePath("Skins");
    const QString chosen = QFileDialog::getOpenFileName(this, uiText(243), start, QStringLiteral("*.qss"));
    if (chosen.isEmpty()) return;
    skinFile_ = loadSkin(chosen) ? chosen : QString();
    if (skinFile_.isEmpty()) return;
    const auto key = openOptionsKey();
    writeSkinName(*key, skinFile_);
}

// The chosen folder is stored with native separators and always one trailing separator. For
// example, on Windows "C:/Work" becomes "C:\Work\".
void TfrmMain::chooseProgramFolder() {
    const QString chosen =
        QFileDialog::getExistingDirectory(this, uiText(313), QString::fromStdString(options_.ProgramFolder));
    if (chosen.isEmpty()) return;
    QString folder = QDir::toNativeSeparators(chosen);
    if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
    options_.ProgramFolder = folder.toStdString();
    settingsPage_->setProgramFolder(folder);
}

// The page's printer setup edits the print window's own printer, the one whose setup later print
// jobs copy.
QPrinter* TfrmMain::reportPrinter() { return &printController_->printWindow()->printer(); }

void TfrmMain::choosePrinter() {
    QPrintDialog dialog(reportPrinter(), this);
    dialog.setWindowTitle(uiText(202));
    // The result of exec is ignored, because QPrintDialog writes the choices into the printer
    // itself when it is accepted.
    dialog.exec();
}

void TfrmMain::choosePage() {
    // Sizes in hundredths of a millimetre, shown in millimetres; margins from
    // 5 to 20 mm as the page setup allows.
    QDialog dialog(this);
    dialog.setObjectName("DPaS");
    dialog.setWindowTitle(uiText(203));
    auto* form = new QFormLayout(&dialog);
    // Each box shows a stored hundredths value in millimetres, so 21000 shows as 210.0 mm.
    // setValue clamps to the range, so a stored left margin of 300 shows as 5.0 and is saved as
    // 500 on OK.
    auto edit = [&](const char* name, int value, double low, double high) {
        auto* e = new QDoubleSpinBox(&dialog);
        e->setObjectName(name);
        e->setDecimals(1);
        e->setRange(low, high);
        e->setSuffix(" mm");
        e->setValue(value / 100.0);
        return e;
    };
    QDoubleSpinBox* width = edit("PageWidth", options_.PageWidth, 10, 2000);
    QDoubleSpinBox* height = edit("PageHeight", options_.PageHeight, 10, 2000);
    QDoubleSpinBox* margins[4] = {edit("MarginLeft", options_.MarginLeft, 5, 20),
                                  edit("MarginTop", options_.MarginTop, 5, 20),
                                  edit("MarginRight", options_.MarginRight, 5, 20),
                                  edit("MarginBottom", options_.MarginBottom, 5, 20)};
    form->addRow(uiText(265), width);
    form->addRow(uiText(266), height);
    const int marginRows[4] = {163, 164, 165, 166};
    for (int i = 0; i < 4; ++i) form->addRow(uiText(marginRows[i]), margins[i]);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Cancel leaves every page option unchanged.
    if (dialog.exec() != QDialog::Accepted) return;
    // Millimetres go back to hundredths by rounding, so 210.0 becomes 21000. With one decimal
    // shown, saved values are multiples of 10.
    auto hundredths = [](QDoubleSpinBox* e) { return std::int32_t(std::lround(e->value() * 100)); };
    options_.PageWidth = hundredths(width);
    options_.PageHeight = hundredths(height);
    options_.MarginLeft = hundredths(margins[0]);
    options_.MarginTop = hundredths(margins[1]);
    options_.MarginRight = hundredths(margins[2]);
    options_.MarginBottom = hundredths(margins[3]);
}

void TfrmMain::choosePrintFont() {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, QFont(QString::fromStdString(options_.PrintFont)), this, uiText(204));
    if (!ok) return;
    // Only the family is kept, cut to 50 characters; the size and style chosen in the dialog are
    // dropped.
    options_.PrintFont = font.family().left(50).toStdString();
}

}  // namespace kalvex
