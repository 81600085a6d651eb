#pragma once
// The parts-list commands of the main menu's "Import": "Parts list (CSV,
// Excel)…" appends a list through the preview dialog as one change, "Save
// Tables (CSV, Excel)…" writes both tables as a parts list.

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "core/common/status.h"

class QAction;
class QMenu;

namespace kalvex {

class JobTablesView;
class PartsImportDialog;
struct Options;

class PartsListCommands : public QObject {
    Q_OBJECT
public:
    // Adds the two items to `menu`.
    PartsListCommands(QMenu* menu, JobTablesView& view, Options& options, QObject* parent = nullptr);

    // Replaceable in tests: the file dialog (title, filter, save?) → name,
    // empty when cancelled; the preview dialog's run (true: Ok).
    std::function<QString(const QString& title, const QString& filter, bool save)> chooseFile;
    std::function<bool(PartsImportDialog& dialog)> runDialog;
    // The catalogue's edge tape names.
    std::function<std::vector<std::string>()> tapes;
    std::function<void(const StatusMessage&)> showStatus;

    void importPartsList();
    void saveTables();
    void applyTexts();

    QAction* importAction() const { return importAction_; }
    QAction* saveAction() const { return saveAction_; }

private:
    JobTablesView& view_;
    Options& options_;
    QAction* importAction_ = nullptr;
    QAction* saveAction_ = nullptr;
};

}  // namespace kalvex
