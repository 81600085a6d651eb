// The calculation as the user runs it: the kitchen sample restored from the
// job state files, "Выполнить расчет", the window refusing to close while the
// search runs, the stop button, and the diagrams of the finished layout.

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "ui/calculation_controller.h"
#include "ui/job/job_tables_view.h"
#include "ui/main_window.h"
#include "ui/pages/data_page.h"
#include "ui/pages/diagrams_page.h"
#include "ui/status_panel.h"
#include "sample_database.h"

using namespace kalvex;

namespace {

// A program folder as a user has it after the first start: options naming
// the database, and the kitchen sample as the last job.
void prepareFolder(const QString& folder, int calcLevel) {
    Options o = defaultOptions(folder.toStdString() + "/");
    o.DbPath = "Kalvex3.db";
    o.DbPathSet = 1;
    o.CalcLevel = calcLevel;
    OptionsRecord record = beginOptionsRecord(o);
    finishOptionsRecord(record, o);
    QVERIFY(writeOptionsFile(folder.toStdString() + "/", record));
    QVERIFY(kalvex::testing::createSampleDatabase(folder + "/Kalvex3.db"));
    const QString examples = QStringLiteral(KALVEX_SOURCE_DIR "/examples/");
    QVERIFY(QFile::copy(examples + "kitchen.spc", folder + "/Kalvex3.dat"));
    QVERIFY(QFile::copy(examples + "kitchen.spca", folder + "/Kalvex3.dac"));
}

}  // namespace

class CalculationWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TfrmMain> window_;

    TfrmMain* open(int calcLevel) {
        folder_ = std::make_unique<QTemporaryDir>();
        prepareFolder(folder_->path(), calcLevel);
        window_ = std::make_unique<TfrmMain>(folder_->path());
        window_->show();
        return window_.get();
    }

private slots:
    void init() { messages().setLanguage(LangEnglish); }

    void cleanup() {
        if (window_) {
            window_->calculation()->stop();
            QTRY_VERIFY_WITH_TIMEOUT(!window_->calculationRunning(), 60000);
        }
        window_.reset();
    }

    void runRefusesCloseThenShowsTheDiagrams() {
        TfrmMain* w = open(1);
        QVERIFY(!w->dataPage()->jobTables()->tables().rxD.empty());
        QToolButton* run = w->findChild<QToolButton*>("bsSkinSpeedButton10");
        QVERIFY(run && run->isEnabled());

        run->click();
        QVERIFY(w->calculationRunning());
        QVERIFY(!run->isEnabled());
        QVERIFY(!w->close());  // refused while the search runs
        QVERIFY(w->isVisible());

        QTRY_VERIFY_WITH_TIMEOUT(!w->calculationRunning(), 60000);
        QVERIFY(run->isEnabled());
        QCOMPARE(w->pages()->currentIndex(), int(TfrmMain::PageDiagrams));
        QVERIFY(w->statusPanel()->text().startsWith("Calculation Completed. Time of Calculation - "));
        QVERIFY(w->diagramsPage()->diagrams().size() > 0);
        const LayoutStore& store = w->layoutStore();
        QCOMPARE(store.ShownSlot, 0);
        QCOMPARE(store.NextSlot, 1);
        QCOMPARE(w->progressGauge()->value(), w->progressGauge()->maximum());

        QVERIFY(w->close());
        QCOMPARE(QFileInfo(folder_->filePath("Kalvex3.opt")).size(), qint64(kOptionsRecordSize));
        QVERIFY(QFileInfo(folder_->filePath("Kalvex3.dat")).size() > 0);
    }

    void stopEndsTheCalculationWithItsMessage() {
        TfrmMain* w = open(2);
        w->dataPage()->runButton()->click();
        QVERIFY(w->calculationRunning());
        w->findChild<QPushButton*>("bsSkinButton3")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w->calculationRunning(), 60000);
        QVERIFY2(w->statusPanel()->text().startsWith("Calculation Interrupted. Time of Calculation - "),
                 qPrintable(w->statusPanel()->text()));
        // The run can be started again at once.
        QVERIFY(w->dataPage()->runButton()->isEnabled());
    }

    void aRefusedJobStaysOnTheDataPage() {
        TfrmMain* w = open(1);
        w->dataPage()->jobTables()->tables().rxM.clear();
        w->dataPage()->jobTables()->tablesReset();
        w->dataPage()->runButton()->click();
        QVERIFY(!w->calculationRunning());
        QCOMPARE(w->pages()->currentIndex(), int(TfrmMain::PageData));
        QVERIFY(!w->statusPanel()->text().isEmpty());
        QCOMPARE(w->layoutStore().NextSlot, 0);
    }
};

int main(int argc, char** argv) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CalculationWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_calculation_window.moc"
