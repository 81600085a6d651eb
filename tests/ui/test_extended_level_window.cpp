// Level 3 (extended) as the user runs it from the window: the kitchen
// sample, "Run Calculation", a finished, cuttable layout on the diagrams.
// With KALVEX_SCREENSHOT set, the window is saved there as a PNG.

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/engine/extended/extended.h"
#include "../reference/layout_checker.h"
#include "ui/calculation_controller.h"
#include "ui/main_window.h"
#include "ui/pages/data_page.h"
#include "ui/pages/diagrams_page.h"
#include "ui/status_panel.h"
#include "window_fixture.h"

using namespace kalvex;

// Runs level three end to end in a real window and checks the finished layout with the reference
// checker.
class ExtendedLevelWindowTest : public QObject {
    Q_OBJECT

private slots:
    void levelThreeLaysOutTheKitchen() {
        messages().setLanguage(LangEnglish);
        QTemporaryDir folder;
        // The folder is prepared with the kExtendedLevel level, which the calculation then uses.
        kalvex::testing::prepareProgramFolder(folder.path(), kExtendedLevel);

        TfrmMain w(folder.path());
        w.resize(1280, 800);
        w.show();
        w.dataPage()->runButton()->click();
        // The click must start the calculation at once, before the wait of up to 120 s for it to
        // end.
        QVERIFY(w.calculationRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!w.calculationRunning(), 120000);
        // On failure the actual status text is printed.
        QVERIFY2(w.statusPanel()->text().startsWith("Calculation Completed. Time of Calculation - "),
                 qPrintable(w.statusPanel()->text()));
        QVERIFY(w.diagramsPage()->diagrams().size() > 0);
        // The checker validates the shown slot, and its report text becomes the failure message.
        const checker::Report check = checker::checkSlot(w.layoutStore(), w.layoutStore().ShownSlot);
        QVERIFY2(check.ok(), check.text().c_str());
        // A finished run leaves the progress gauge full.
        QCOMPARE(w.progressGauge()->value(), w.progressGauge()->maximum());

        const QByteArray shot = qgetenv("KALVEX_SCREENSHOT");
        if (!shot.isEmpty()) {
            // The pause lets the window paint before it is grabbed into the PNG.
            QTest::qWait(300);
            QVERIFY(w.grab().save(QString::fromUtf8(shot)));
        }
        // close() returns true only when the window accepts being closed.
        QVERIFY(w.close());
    }
};

int main(int argc, char** argv) { return kalvex::testing::runWithOwnRegistry<ExtendedLevelWindowTest>(argc, argv); }

#include "test_extended_level_window.moc"
