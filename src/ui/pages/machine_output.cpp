/*
 * Adds three hidden tool buttons to the diagram page's tool bar and a floating settings box, and
 * sends each button click through a save dialog to a core writer. The NC command asks for an .iso
 * name without an overwrite question, builds NcSettings from the G09 and M02 check boxes and the
 * window's options, and calls WriteNcPrograms. The export command asks for a .cex name with the
 * overwrite question and calls WriteExportFile. Both send a failure to the status callback with
 * the error icon and a success to an information box. runSaveDialog and inform use injected
 * replacements for the dialog and the box when these are set.
 */
#include "ui/pages/machine_output.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app/messages.h"
#include "core/files/export_file.h"
#include "core/nc/nc_program.h"
#include "ui/flow_layout.h"
#include "ui/ui_text.h"

namespace kalvex {

namespace {

// Row numbers into the message table, passed to uiText each time retranslate runs, so a language
// switch renews these captions.
enum : int {
    kMsgOptions = 7,         // "Настройки", the settings box
    kMsgNcCommand = 290,     // "Сформировать файл для автомата раскроя"
    kMsgExportCommand = 316, // "Экспорт в файл"
};

// Only Russian gets the Russian fixed texts; every other language of the message table gets the
// English ones.
bool russian() { return messages().language() == LangRussian; }

// Captions the message table has no row for, fixed per language.
QString fixedText(const char* ru, const char* en) { return QString::fromUtf8(russian() ? ru : en); }

// Makes an auto-raised button with a 20 x 20 icon under `parent`, hidden at once; it still takes
// clicks and can be found by its objectName.
QToolButton* hiddenToolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(true);
    b->hide();
    return b;
}

}  // namespace

MachineOutput::MachineOutput(QWidget* page, LayoutStore* store, const Catalogue* catalogue, Options* options,
                             std::function<void(const StatusMessage&)> status)
    : QObject(page), page_(page), store_(store), catalogue_(catalogue), options_(options), status_(std::move(status)) {
    setObjectName("MachineOutput");
    // The tool bar is found by objectName; without it the buttons and the box are still made, with
    // the page as parent, but get no place in a row.
    QWidget* bar = page->findChild<QWidget*>("bsSkinPanelDiagrams");
    QWidget* parent = bar ? bar : page;
    ncButton_ = hiddenToolButton(parent, "bFFA", QStyle::SP_DriveHDIcon);
    settingsButton_ = hiddenToolButton(parent, "bFINI", QStyle::SP_FileDialogInfoView);
    exportButton_ = hiddenToolButton(parent, "bEx", QStyle::SP_DialogSaveButton);
    // Only a FlowLayout tool bar gets the buttons in its row: right after bOL, or at the end when
    // bOL is missing, in the order export, settings, NC. Example: bOL at index 4 puts them at 5, 6
    // and 7.
    if (auto* row = bar ? dynamic_cast<FlowLayout*>(bar->layout()) : nullptr) {
        const QWidget* open = bar->findChild<QWidget*>("bOL");
        int at = open ? row->indexOf(open) + 1 : row->count();
        for (QToolButton* b : {exportButton_, settingsButton_, ncButton_}) row->insertWidget(at++, b);
    }
    connect(ncButton_, &QToolButton::clicked, this, &MachineOutput::bFFAClick);
    connect(settingsButton_, &QToolButton::clicked, this, &MachineOutput::bFINIClick);
    connect(exportButton_, &QToolButton::clicked, this, &MachineOutput::bExClick);

    // The box floats over the page, outside its layout, until Ok hides it.
    settingsBox_ = new QGroupBox(page);
    settingsBox_->setObjectName("GBINI");
    // The filled background lets the floating box cover the diagrams under it instead of showing
    // them through.
    settingsBox_->setAutoFillBackground(true);
    g09_ = new QCheckBox(settingsBox_);
    g09_->setObjectName("G09");
    m02_ = new QCheckBox(settingsBox_);
    m02_->setObjectName("M02");
    okButton_ = new QPushButton(QStringLiteral("Ok"), settingsBox_);
    okButton_->setObjectName("bsSkinButton6");
    connect(okButton_, &QPushButton::clicked, this, &MachineOutput::bsSkinButton6Click);
    auto* box = new QVBoxLayout(settingsBox_);
    box->addWidget(g09_);
    box->addWidget(m02_);
    box->addWidget(okButton_, 0, Qt::AlignRight);
    // Hidden until bFINIClick shows it; retranslate, run next, sets its title and check-box texts
    // and sizes it to them.
    settingsBox_->hide();

    retranslate();
}

// Only the check boxes change here; any nonzero GenG09 or GenM02 checks its box, and the options
// stay untouched until Ok copies the boxes back.
void MachineOutput::showOptions(const Options& options) {
    g09_->setChecked(options.GenG09 != 0);
    m02_->setChecked(options.GenM02 != 0);
}

// No layout sizes the floating box, so adjustSize at the end fits it to the texts of the new
// language.
void MachineOutput::retranslate() {
    ncButton_->setToolTip(uiText(kMsgNcCommand));
    settingsButton_->setToolTip(fixedText("Параметры инициализации", "Initialization Parameters"));
    exportButton_->setToolTip(uiText(kMsgExportCommand));
    settingsBox_->setTitle(uiText(kMsgOptions));
    g09_->setText(fixedText("Генерировать G09", "Generate G09"));
    m02_->setText(fixedText("Генерировать M02", "Generate M02"));
    settingsBox_->adjustSize();
}

QString MachineOutput::ncDialogTitle() {
    return fixedText("Формирование файлов для автомата раскроя", "Output file");
}

QString MachineOutput::exportDialogTitle() { return fixedText("Формирование файла экспорта", "Create Export File"); }

// An injected dialog gets only the title and filter, so the folder and confirmOverwrite apply only
// to the Qt dialog, which opens in ProgramFolder; an empty name is Cancel.
QString MachineOutput::runSaveDialog(const QString& title, const QString& filter, bool confirmOverwrite) {
    if (saveDialog_) return saveDialog_(title, filter);
    const QString folder = QString::fromStdString(options_->ProgramFolder);
    return QFileDialog::getSaveFileName(page_, title, folder, filter, nullptr,
                                        confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
}

void MachineOutput::inform(const QString& text) {
    if (informationBox_) informationBox_(text);
    else QMessageBox::information(page_, QApplication::applicationName(), text);
}

// Places the box 8 pixels in from the tool bar's left edge and 4 below its bottom when the bar
// exists, otherwise leaves it where it was, then raises it above the page's other children.
void MachineOutput::bFINIClick() {
    settingsBox_->adjustSize();
    if (QWidget* bar = page_->findChild<QWidget*>("bsSkinPanelDiagrams"))
        settingsBox_->move(bar->geometry().left() + 8, bar->geometry().bottom() + 4);
    settingsBox_->show();
    settingsBox_->raise();
}

// Writes the check boxes into the window's options as 1 or 0 and hides the box.
void MachineOutput::bsSkinButton6Click() {
    options_->GenG09 = g09_->isChecked() ? 1 : 0;
    options_->GenM02 = m02_->isChecked() ? 1 : 0;
    settingsBox_->hide();
}

void MachineOutput::bFFAClick() {
    // The programs name themselves: no overwrite question.
    const QString name = runSaveDialog(ncDialogTitle(), QStringLiteral("iso (*.iso)"), false);
    // An empty name is a cancelled dialog; nothing is written.
    if (name.isEmpty()) return;
    writeNcPrograms(name);
}

// Returns false without a store, or when the writer reports failure; the error goes to the status
// callback with the error icon and the number 20. On success the writer's box text is shown.
bool MachineOutput::writeNcPrograms(const QString& chosenName) {
    if (!store_) return false;
    NcSettings settings;
    // The generator reads the check boxes, not the options.
    settings.g09 = g09_->isChecked();
    settings.m02 = m02_->isChecked();
    // The gap and the bottom-up placement flag come from the options, and the current message
    // language is handed to the writer too.
    settings.gap = options_->Gap;
    const NcWriteResult r = WriteNcPrograms(*store_, chosenName.toStdString(), settings, options_->PlaceBottomUp != 0,
                                            messages().language());
    if (!r.ok) {
        if (status_) status_({r.error, IconError, 20});
        return false;
    }
    inform(QString::fromStdString(r.boxText));
    return true;
}

void MachineOutput::bExClick() {
    // Unlike the NC command, the export asks before overwriting an existing file.
    const QString name = runSaveDialog(exportDialogTitle(), QStringLiteral("cex (*.cex)"), true);
    if (name.isEmpty()) return;
    writeExportFile(name);
}

// Needs both the store and the catalogue; the options' detail length scale and digit count reach
// the writer as its ExportFormat.
bool MachineOutput::writeExportFile(const QString& fileName) {
    if (!store_ || !catalogue_) return false;
    const ExportFormat format{options_->DetailLenScale, options_->DetailLenDigits};
    const ExportResult r =
        WriteExportFile(fileName.toStdString(), *store_, *catalogue_, format, messages().language());
    if (!r.written) {
        if (status_) status_({r.error, IconError, 20});
        return false;
    }
    inform(QString::fromStdString(r.boxText));
    return true;
}

}  // namespace kalvex
