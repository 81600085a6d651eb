// The main window's side of the file manager: what opening a file does.

#include "ui/filemanager/file_manager_window.h"
#include "ui/job_files_controller.h"
#include "ui/main_window.h"
#include "ui/pages/diagrams_page.h"
#include "ui/reports/print_controller.h"
#include "ui/reports/print_window.h"

namespace kalvex {

// Builds the window on the first call only and returns the same window after that. The handlers
// capture this rather than copies, so each call reads options_ as it is at that moment.
TfrmFM* TfrmMain::fileManager() {
    if (fileManager_) return fileManager_;
    fileManager_ = new TfrmFM(this);
    fileManager_->programFolderOption = [this] { return QString::fromStdString(options_.ProgramFolder); };
    fileManager_->language = [this] { return int(options_.Language); };
    // Always reports success, so a specification handed over here counts as opened and the file
    // manager never keeps the window for it.
    fileManager_->openSpecification = [this](const QString& path) {
        files_->addProjectFile(path);
        return true;
    };
    fileManager_->openLayout = [this](const QString& path) {
        // The calculation writes the slot a restore would fill.
        if (calculationRunning()) return false;
        showPage(PageDiagrams);
        diagramsPage_->openLayoutFrom(path);
        return true;
    };
    // Returns false only when the report cannot be read, which leaves the file manager open.
    // Otherwise exec() runs the print window modally, and true comes back once it closes.
    fileManager_->openPreparedReport = [this](const QString& path) {
        TfrmPrint* print = printController_->printWindow();
        if (!print->openReportFrom(path)) return false;
        print->showMaximized();
        print->exec();
        return true;
    };
    return fileManager_;
}

void TfrmMain::showFileManager() {
    TfrmFM* window = fileManager();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kalvex
