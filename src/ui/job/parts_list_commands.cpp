/*
 * Wires the two parts-list items into a menu and runs each command. Import asks for a file, fills
 * a PartsImportDialog with copies of the view's catalogue, tapes, options, picker indices and edit
 * state, then calls start() before exec. A mapping remembered for the file's header is read before
 * the dialog opens, and stored again after rows are appended. Save writes the view's tables to CSV
 * or Excel. File choice, the dialog run, tape names and status output go through the replaceable
 * std::function members, and status is skipped when showStatus is unset.
 */
#include "ui/job/parts_list_commands.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QSettings>

#include "core/app/options.h"
#include "core/files/parts_export.h"
#include "core/files/parts_import.h"
#include "platform/registry.h"
#include "ui/job/job_tables_view.h"
#include "ui/job/parts_import_dialog.h"

namespace kalvex {
namespace {

constexpr int kMsgImportItem = 500;
constexpr int kMsgSaveItem = 539;
constexpr int kMsgPartsLists = 547;
constexpr int kMsgCannotRead = 541;

// Looks up a row of the parts message table as a QString.
QString text(int row) { return QString::fromStdString(partsText(row)); }

// The last mapping of each header, under the program's registry key.
const char* const kMappingGroup = "PartsListColumns";

// The registry value name for a header signature is its qHash written in hex, so header text of
// any length becomes a short key.
QString mappingKey(const std::string& signature) {
    return QString::number(qHash(QString::fromStdString(signature)), 16);
}

}  // namespace

// The separator and both actions go at the end of the menu, with empty captions until applyTexts()
// fills them.
PartsListCommands::PartsListCommands(QMenu* menu, JobTablesView& view, Options& options, QObject* parent)
    : QObject(parent), view_(view), options_(options) {
    setObjectName("PartsListCommands");
    menu->addSeparator();
    importAction_ = menu->addAction(QString());
    importAction_->setObjectName("miImportPartsList");
    saveAction_ = menu->addAction(QString());
    saveAction_->setObjectName("miSaveTablesParts");
    connect(importAction_, &QAction::triggered, this, &PartsListCommands::importPartsList);
    connect(saveAction_, &QAction::triggered, this, &PartsListCommands::saveTables);
    // Open and save dialogs start in the options' ProgramFolder, trimmed of spaces, with no parent
    // window.
    chooseFile = [this](const QString& title, const QString& filter, bool save) {
        const QString folder = QString::fromStdString(options_.ProgramFolder).trimmed();
        return save ? QFileDialog::getSaveFileName(nullptr, title, folder, filter)
                    : QFileDialog::getOpenFileName(nullptr, title, folder, filter);
    };
    // The default run is a modal exec; any result but Accepted counts as cancel.
    runDialog = [](PartsImportDialog& d) { return d.exec() == QDialog::Accepted; };
    applyTexts();
}

void PartsListCommands::applyTexts() {
    importAction_->setText(text(kMsgImportItem));
    saveAction_->setText(text(kMsgSaveItem));
}

void PartsListCommands::importPartsList() {
    const QString name = chooseFile(text(kMsgImportItem), text(kMsgPartsLists) + " (*.csv *.xlsx *.txt)", false);
    if (name.isEmpty()) return;
    PartsImportDialog::Inputs in;
    in.fileName = name;
    in.catalogue = view_.catalogue();
    if (tapes) in.tapes = tapes();
    in.options = options_;
    in.pickers = PickerSelection{view_.sheetPicker()->currentIndex(), view_.detailPicker()->currentIndex(), {}};
    in.editState = view_.editState();
    PartsImportDialog dialog(std::move(in), view_.window());
    // Opens the options key on each call and returns an empty string when the signature has no
    // stored value, which the dialog treats as no remembered mapping.
    dialog.rememberedFields = [](const std::string& signature) {
        const auto key = openOptionsKey();
        key->beginGroup(kMappingGroup);
        return key->value(mappingKey(signature)).toString().toStdString();
    };
    // start() reads the file, so fileRead() and problem() mean something only after it.
    dialog.start();
    if (!dialog.fileRead()) {
        if (showStatus) showStatus(StatusMessage{(text(kMsgCannotRead) + dialog.problem()).toStdString(), IconError, 20});
        return;
    }
    if (!runDialog(dialog)) return;
    const PartsConversion& c = dialog.conversion();
    // A refused conversion appends nothing even though the user pressed Ok.
    if (c.refused) return;
    // Appends the converted rows and returns how many were added; tablesReset() then refreshes the
    // view.
    const std::size_t added = appendPartsList(view_.tables(), c, view_.editState());
    view_.tablesReset();
    // A signature that is empty or made only of '|' characters is not remembered, so a file with
    // blank headers leaves no mapping.
    if (!dialog.headerSignatureText().empty() && dialog.headerSignatureText().find_first_not_of('|') != std::string::npos) {
        const auto key = openOptionsKey();
        key->beginGroup(kMappingGroup);
        key->setValue(mappingKey(dialog.headerSignatureText()), QString::fromStdString(dialog.fieldsText()));
    }
    // Reports the number of rows added and the number of lines the conversion skipped.
    if (showStatus)
        showStatus(StatusMessage{partsText(kMsgRowsAdded) + std::to_string(added) + ", " + partsText(kMsgRowsSkipped) +
                                     std::to_string(c.skippedLines.size()),
                                 IconInfo, 10});
}

void PartsListCommands::saveTables() {
    const JobTables& tables = view_.tables();
    // Nothing to write when both tables are empty; no dialog opens.
    if (tables.rxM.empty() && tables.rxD.empty()) return;
    QString name = chooseFile(text(kMsgSaveItem), "CSV (*.csv);;Excel (*.xlsx)", true);
    if (name.isEmpty()) return;
    // A name with no known parts-file extension gets ".csv", so "list" is saved as "list.csv".
    if (partsFileKind(name.toStdString()) == PartsFileKind::Unknown) name += ".csv";
    std::string error;
    // On failure writePartsFile fills `error`, which is shown as is.
    if (!writePartsFile(name.toStdString(), tables, messages(), &error)) {
        if (showStatus) showStatus(StatusMessage{error, IconError, 20});
        return;
    }
    if (showStatus) showStatus(StatusMessage{partsText(kMsgTablesSaved) + name.toStdString(), IconInfo, 10});
}

}  // namespace kalvex
