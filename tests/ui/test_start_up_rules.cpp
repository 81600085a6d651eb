// Start-up and page rules a user meets: a stored database path whose file is
// gone, the panels every page hides, F9 refused on another page, and saving
// an empty job.

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "ui/database/connection_dialog.h"
#include "ui/database/database_controller.h"
#include "ui/job/job_tables_view.h"
#include "ui/job_files_controller.h"
#include "ui/main_window.h"
#include "ui/pages/data_page.h"
#include "window_fixture.h"

using namespace kalvex;

namespace {

// Writes an options file into dir with the given database path; chosen sets DbPathSet, which marks
// the path as one the user picked.
void writeOptions(const QString& dir, const std::string& dbPath, bool chosen) {
    Options o = defaultOptions(dir.toStdString() + "/");
    o.DbPath = dbPath;
    o.DbPathSet = chosen ? 1 : 0;
    kalvex::testing::writeOptions(dir + "/", o);
}

// Answers the message boxes the window raises while it starts.
QTimer* closeMessageBoxes(QStringList* seen) {
    // The timer has no parent, so the caller owns it; it polls every 50 ms until it is destroyed.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [seen] {
        // The connection dialog is left alone because tests answer it through execDialog. Other
        // boxes are recorded by Qt's message label, or by their title when that label is absent,
        // and then closed.
        if (QWidget* box = QApplication::activeModalWidget(); box && !box->inherits("kalvex::TfrmCDB")) {
            seen->append(box->findChild<QLabel*>("qt_msgbox_label") ? box->findChild<QLabel*>("qt_msgbox_label")->text()
                                                                     : box->windowTitle());
            box->close();
        }
    });
    timer->start(50);
    return timer;
}

}  // namespace

class StartUpRulesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TfrmMain> window_;

private slots:
    void init() {
        messages().setLanguage(LangEnglish);
        folder_ = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        window_.reset();
        folder_.reset();
    }

    void aStoredPathWhoseFileIsGoneIsNotCreatedAnew() {
        const QString dir = folder_->path();
        writeOptions(dir, "moved/Kalvex3.db", true);
        QStringList boxes;
        // The unique_ptr stops and frees the answering timer when the test returns.
        std::unique_ptr<QTimer> answering(closeMessageBoxes(&boxes));
        window_ = std::make_unique<TfrmMain>(dir);
        int dialogs = 0;
        // The hook is set after construction and before show(), which is when start-up raises the
        // dialog, so no real dialog ever opens.
        window_->database()->execDialog = [&](TfrmCDB&) {
            ++dialogs;
            return int(TfrmCDB::ExitProgram);
        };
        window_->show();
        // The dialog must come exactly once, and answering "exit" stops start-up there.
        QTRY_COMPARE(dialogs, 1);
        // A stored, chosen path whose file is gone must not be created again, neither the file nor
        // its folder.
        QVERIFY(!QFileInfo::exists(dir + "/moved/Kalvex3.db"));
        QVERIFY(!QFileInfo::exists(dir + "/moved"));
        QVERIFY(boxes.contains(QString::fromStdString(Text(322))));
        window_.reset();
    }

    void pagesHideTheMaterialEditorAndF9RefusalShowsTheTables() {
        const QString dir = folder_->path();
        // An empty path that is not chosen makes this a first start, so the connection dialog
        // creates the database.
        writeOptions(dir, "", false);  // a first start: "Connect" creates it
        kalvex::testing::copyLastJob(dir, QStringLiteral("kitchen"));
        window_ = std::make_unique<TfrmMain>(dir);
        kalvex::testing::answerConnectionDialog(*window_);
        window_->show();
        QTRY_VERIFY(window_->database()->databaseReady());

        auto* editor = window_->findChild<QGroupBox*>("bAEM");
        QVERIFY(editor);
        // The material editor is shown by hand each time, so every page change has to hide it
        // itself.
        editor->show();
        window_->showPage(TfrmMain::PageSettings);
        QVERIFY(!editor->isVisible());
        editor->show();
        window_->showPage(TfrmMain::PageData);
        QVERIFY(!editor->isVisibleTo(window_.get()));

        // Details without sheets: the calculation refuses the job on any page
        // and shows the tables.
        JobTablesView* view = window_->dataPage()->jobTables();
        view->tables().rxM.clear();
        view->tablesReset();
        // The run is started from the stock page, so the switch back to the data page comes from
        // the refusal alone.
        window_->showPage(TfrmMain::PageStock);
        QVERIFY(window_->dataPage()->runButton()->isEnabled());
        window_->dataPage()->runButton()->click();  // what F9 does
        QCOMPARE(window_->pages()->currentIndex(), int(TfrmMain::PageData));
        QVERIFY(!window_->calculationRunning());

        // Both tables empty: saving opens no dialog at all.
        view->tables().rxD.clear();
        view->tablesReset();
        int dialogs = 0;
        window_->jobFiles()->chooseFile = [&](const QString&, const QString&, bool) {
            ++dialogs;
            return QString();
        };
        // Both tables are empty, so saving must return before it asks for a file; chooseFile
        // counts any dialog it would open.
        window_->jobFiles()->saveProject();
        QCOMPARE(dialogs, 0);
    }
};

int main(int argc, char** argv) { return kalvex::testing::runWithOwnRegistry<StartUpRulesTest>(argc, argv); }
#include "test_start_up_rules.moc"
