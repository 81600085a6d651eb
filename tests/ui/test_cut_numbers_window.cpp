// The saw sequence in the window: the kitchen sample calculated, "Cut
// numbers" drawn over the diagrams, a sheet's hover text with its cut count
// and length, and "Export Drawing..." for the sheet under the mouse and for
// all sheets. With KALVEX_SCREENSHOT set, the window is saved there as a PNG.

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/app/messages.h"
#include "core/cutting/cut_sequence.h"
#include "core/diagrams/diagram_view.h"
#include "ui/diagrams/diagram_controls.h"
#include "ui/main_window.h"
#include "ui/pages/data_page.h"
#include "ui/pages/diagrams_page.h"
#include "ui/status_panel.h"
#include "window_fixture.h"

using namespace kalvex;

class CutNumbersWindowTest : public QObject {
    Q_OBJECT

private slots:
    void numberedCutsHoverAndDrawings() {
        messages().setLanguage(LangEnglish);
        QTemporaryDir folder;
        kalvex::testing::prepareProgramFolder(folder.path(), 1);

        TfrmMain w(folder.path());
        w.resize(1400, 900);
        w.show();
        auto* numbers = w.findChild<QToolButton*>("bCutNumbers");
        auto* exportButton = w.findChild<QToolButton*>("bExportDrawing");
        QVERIFY(numbers && exportButton);
        QVERIFY(numbers->isCheckable());
        QCOMPARE(numbers->toolTip(), QStringLiteral("Cut numbers"));
        QCOMPARE(exportButton->text(), QStringLiteral("Export Drawing\u2026"));

        w.dataPage()->runButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.calculationRunning(), 120000);
        w.showPage(TfrmMain::PageDiagrams);
        QVERIFY(w.diagramsPage()->diagrams().size() > 0);
        QVERIFY(numbers->isEnabled());
        MList* first = w.diagramsPage()->diagrams().front();
        const LayoutStore& store = w.layoutStore();
        const SheetCutSequence seq =
            BuildCutSequence(SheetCutInputOf(store, store.ShownSlot, first->MatIndex(), first->Tag()));
        QVERIFY(seq.ok());
        QVERIFY(seq.count() > 3);

        // The numbers change the picture of the sheet; off again, it is as before.
        const QImage before = first->grab().toImage();
        numbers->click();
        QVERIFY(numbers->isChecked());
        const QImage with = first->grab().toImage();
        QVERIFY(with != before);
        numbers->click();
        QCOMPARE(first->grab().toImage(), before);
        numbers->click();

        // The mouse over the sheet's waste: the sheet's own hover text.
        emit first->hovered(first, nullptr, nullptr);
        const QString info = w.findChild<QLabel*>("sLD")->text();
        const QString line = QString::fromStdString(CutSequenceInfoLine(seq, w.options()));
        QVERIFY2(line.startsWith(QStringLiteral("Saw sequence, cuts: %1, their length: ").arg(seq.count())), qPrintable(line));
        QVERIFY2(info.contains(line), qPrintable(info));

        const QByteArray shot = qgetenv("KALVEX_SCREENSHOT");
        if (!shot.isEmpty()) {
            QTest::qWait(300);
            QVERIFY(w.grab().save(QString::fromUtf8(shot)));
        }

        // Drawings: the sheet under the mouse, then every sheet layout.
        QTemporaryDir out;
        QVERIFY(w.diagramsPage()->exportDrawings(out.path() + "/one.dxf", false));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 1);
        QVERIFY2(w.statusPanel()->text().startsWith("Drawings written: " + out.path() + "/one-"),
                 qPrintable(w.statusPanel()->text()));
        QVERIFY(w.diagramsPage()->exportDrawings(out.path() + "/all.svg", true));
        const QStringList svgs = QDir(out.path()).entryList({"all-*.svg"}, QDir::Files, QDir::Name);
        QVERIFY(svgs.size() >= 2);
        QCOMPARE(svgs.front(), QStringLiteral("all-01.svg"));
        // A folder standing where a drawing goes: refused, said on the status line.
        QVERIFY(QDir(out.path()).mkdir("bad-01.svg"));
        QVERIFY(!w.diagramsPage()->exportDrawings(out.path() + "/bad.svg", true));
        QVERIFY2(w.statusPanel()->text().startsWith("Cannot write the file "), qPrintable(w.statusPanel()->text()));
        QVERIFY(w.close());
    }
};

int main(int argc, char** argv) { return kalvex::testing::runWithOwnRegistry<CutNumbersWindowTest>(argc, argv); }

#include "test_cut_numbers_window.moc"
