// The calculation as the user runs it: the kitchen sample restored from the
// job state files, "Выполнить расчет", the window refusing to close while the
// search runs, the stop button, and the diagrams of the finished layout.

#include <QApplication>
#include <QComboBox>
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
#include "platform/database/tdm.h"
#include "ui/calculation_controller.h"
#include "ui/job/job_tables_view.h"
#include "ui/main_window.h"
#include "ui/pages/data_page.h"
#include "ui/pages/diagrams_page.h"
#include "ui/status_panel.h"
#include "ui/status_pictures.h"
#include "window_fixture.h"

using namespace kalvex;

class CalculationWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TfrmMain> window_;

    TfrmMain* open(int calcLevel) {
        folder_ = std::make_unique<QTemporaryDir>();
        kalvex::testing::prepareProgramFolder(folder_->path(), calcLevel);  // the kitchen sample as the last job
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
        int instances = 0;
        for (const DetailRow& row : w->dataPage()->jobTables()->tables().rxD.rows) instances += row.Q;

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
        // The gauge counts the placed details, not the sheets.
        QCOMPARE(w->progressGauge()->maximum(), instances);
        QCOMPARE(w->progressGauge()->text(), QString("Placed %1 of %1 details").arg(instances));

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

    void leftoverDetailsMakeTheCompletionAWarning() {
        TfrmMain* w = open(1);
        DetailTable& rxD = w->dataPage()->jobTables()->tables().rxD;
        DetailRow tooBig = rxD.rows.front();
        tooBig.X = 9000;  // longer than any sheet
        tooBig.Q = 2;
        rxD.append(tooBig);
        w->dataPage()->jobTables()->tablesReset();
        w->dataPage()->runButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w->calculationRunning(), 60000);
        const QString text = w->statusPanel()->text();
        QVERIFY2(text.startsWith("Calculation Completed. Time of Calculation - ") &&
                     text.endsWith(". Parts left unplaced: 2"),
                 qPrintable(text));
        QCOMPARE(w->statusPanel()->picture(), kWarningPicture);
        if (const QByteArray shot = qgetenv("KALVEX_UNPLACED_SHOT"); !shot.isEmpty()) {
            w->resize(1400, 900);
            QTest::qWait(200);
            QVERIFY(w->grab().save(QString::fromLocal8Bit(shot)));
        }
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

    // Another workstation deletes the material of the first sheet row: the
    // run reads the catalogue first and refuses the row by name instead of
    // laying it out under a material that no longer exists.
    void aMaterialDeletedElsewhereIsRefusedByTheRun() {
        TfrmMain* w = open(1);
        JobTablesView* view = w->dataPage()->jobTables();
        const SheetRow first = view->tables().rxM.rows.front();
        TDM other(QStringLiteral("calc-other"));
        QVERIFY(other.open(folder_->filePath("Kalvex3.db")));
        QVERIFY(other.deleteMaterial(first.Num));

        w->dataPage()->runButton()->click();
        QVERIFY(!w->calculationRunning());
        QCOMPARE(w->layoutStore().NextSlot, 0);
        const QString expected =
            QString::fromStdString(Text(375)) + "\"" + QString::fromStdString(first.Name) + "\" (sheet rows 1";
        QVERIFY2(w->statusPanel()->text().startsWith(expected), qPrintable(w->statusPanel()->text()));
        QCOMPARE(view->tables().rxM.rows.front().Num, first.Num);
        QCOMPARE(view->tables().rxM.rows.front().Ind, -1);
    }

    // A rename made elsewhere shows when the program comes back from another
    // program, not when one of its own windows hands the focus back.
    void returningFromAnotherProgramReadsTheCatalogue() {
        TfrmMain* w = open(1);
        QVERIFY(QTest::qWaitForWindowActive(w));
        JobTablesView* view = w->dataPage()->jobTables();
        const SheetRow first = view->tables().rxM.rows.front();
        TDM other(QStringLiteral("calc-rename"));
        QVERIFY(other.open(folder_->filePath("Kalvex3.db")));
        QVERIFY(other.setMaterialName(first.Num, QStringLiteral("Renamed elsewhere")));

        QWidget ownWindow;  // a window of this program, as a message box is
        auto focusRoundTrip = [&] {
            ownWindow.show();
            ownWindow.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&ownWindow));
            ownWindow.hide();
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
        };
        focusRoundTrip();
        QCOMPARE(view->tables().rxM.rows.front().Name, first.Name);

        // The program in the background (the offscreen platform has no other
        // program to switch to, so its notice is given by hand), then back.
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        focusRoundTrip();
        QTRY_COMPARE(view->tables().rxM.rows.front().Name, std::string("Renamed elsewhere"));
        QVERIFY(view->sheetPicker()->findText(QStringLiteral("Renamed elsewhere")) >= 0);
    }
};

int main(int argc, char** argv) { return kalvex::testing::runWithOwnRegistry<CalculationWindowTest>(argc, argv); }

#include "test_calculation_window.moc"
