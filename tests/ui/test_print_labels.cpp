// The summary report, the labels and the stock print reached from the
// window: "Отчет" and BPL on the diagram page, bMp1 on the stock page, and
// the barcode check box of the settings page kept in the registry.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "core/engine/calculate.h"
#include "core/files/batch.h"
#include "platform/database/sample_data.h"
#include "platform/database/tdm_stock.h"
#include "platform/registry.h"
#include "ui/database/connection_dialog.h"
#include "ui/database/database_controller.h"
#include "ui/main_window.h"
#include "ui/pages/diagrams_page.h"
#include "ui/pages/settings_page.h"
#include "ui/pages/stock_page.h"
#include "ui/reports/print_controller.h"
#include "ui/reports/print_window.h"
#include "window_fixture.h"

using namespace kalvex;

namespace {

// Counts Picture objects over all pages of a report, so a label print can be told apart with
// barcodes (many pictures) or without them (none); an empty report counts zero.
int countPictures(const report::Report& r) {
    int n = 0;
    for (const report::Page& p : r.pages)
        n += int(std::count_if(p.objects.begin(), p.objects.end(),
                               [](const report::Object& o) { return std::holds_alternative<report::Picture>(o); }));
    return n;
}

// True as soon as one Memo on any page holds `text` as a substring; other object kinds are not
// searched, and a report with no pages gives false.
bool anyText(const report::Report& r, const std::string& text) {
    for (const report::Page& p : r.pages)
        for (const report::Object& o : p.objects)
            if (const auto* m = std::get_if<report::Memo>(&o); m && m->text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

class TestPrintLabels : public QObject {
    Q_OBJECT
    QTemporaryDir config_;

private slots:
    // config_ is a member, so the folder set here lasts for every test function, including the
    // registry round trip of the last one.
    void initTestCase() {
        // The registry of this test is a folder of its own.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }

    // A real calculation of the example kitchen job feeds a DiagramsPage hosted with a
    // PrintController; the summary and label buttons are then clicked and what the print window
    // showed is checked.
    void diagramPageOpensSummaryAndLabels() {
        Options options = defaultOptions("");
        Catalogue catalogue;
        // The same name-sorted catalogue goes to the reader and to the calculation, so both see
        // the materials in one order.
        for (const SampleMaterial& m : sampleMaterials()) catalogue.push_back({m.Num, m.Mat, m.KW});
        std::sort(catalogue.begin(), catalogue.end(), [](const auto& a, const auto& b) { return a.Mat < b.Mat; });
        JobReadSetup setup;
        setup.catalogue = catalogue;
        setup.options = options;
        LoadedJob job = readSpecificationFile(KALVEX_SOURCE_DIR "/examples/kitchen.spc", setup);
        QVERIFY2(job.ok, job.status.text.c_str());
        LayoutStore store;
        const CalculationResult r = CalculateJob(job.tables, catalogue, options, store, 1);
        QVERIFY(r.prepared.ok);

        QWidget host;
        auto* page = new DiagramsPage(&host);
        page->setStore(&store);
        page->setCatalogue(&catalogue);
        page->setOptions(&options);
        // Status messages are dropped here; only the shown report matters.
        page->setStatusSink([](const StatusMessage&) {});
        // The controller and the page have host as parent and go with it at the end of the
        // function.
        auto* controller = new PrintController(&host, page, &store, &options, &catalogue, [] { return -1; });
        page->onCalculationCompleted(r.slot);
        TfrmPrint* w = controller->printWindow();

        auto* reportButton = page->findChild<QToolButton*>("bsSkinSpeedButton4");
        auto* labelsButton = page->findChild<QToolButton*>("BPL");
        QVERIFY(reportButton && labelsButton);
        QVERIFY(reportButton->isEnabled() && labelsButton->isEnabled());
        QCOMPARE(reportButton->text(), uiText(108));

        // What the modal window showed, taken before it is closed.
        report::Report shown;
        int shownMode = -1;
        // Each click below opens the print window modally and does not return until it closes; the
        // modal loop still delivers this timer, which copies the report and mode and then accepts,
        // ending the loop. Using w as context drops the connection if the window goes away.
        QTimer closer;
        connect(&closer, &QTimer::timeout, w, [&] {
            if (w->isVisible() && w->isModal()) {
                shown = w->report();
                shownMode = w->mode();
                w->accept();
            }
        });
        closer.start(20);

        // A style other than the one the button uses is set first, so the comparison after the
        // click shows the button sets PrintStyle to 1 itself.
        options.PrintStyle = 3;
        reportButton->click();
        QCOMPARE(shownMode, 0);
        QCOMPARE(options.PrintStyle, 1);
        QVERIFY(!shown.pages.empty());
        // The summary page is landscape: wider than high.
        QVERIFY(shown.pages.front().width > shown.pages.front().height);
        QVERIFY(anyText(shown, "Summary Report") || anyText(shown, "Сводный отчет"));

        // Labels are tried with barcodes off first; style 2 is preset so the check after the click
        // shows the style ending at 1 again.
        options.PrintStyle = 2;
        options.LabelBarcodes = false;
        labelsButton->click();
        QCOMPARE(shownMode, 2);
        QCOMPARE(options.PrintStyle, 1);
        // Label pages are portrait, and with barcodes off not one picture is placed.
        QVERIFY(shown.pages.front().width < shown.pages.front().height);
        QCOMPARE(countPictures(shown), 0);
        // The page count without barcodes is kept to show that barcodes add pictures but no pages.
        const std::size_t plainPages = shown.pages.size();

        options.LabelBarcodes = true;
        labelsButton->click();
        QCOMPARE(shown.pages.size(), plainPages);
        QVERIFY(countPictures(shown) > 36);
        // Stopped before the optional non-modal show below, so nothing accepts that window.
        closer.stop();

        // The picture of the window goes to $KALVEX_LABELS_PNG when that is set.
        const QString png = qEnvironmentVariable("KALVEX_LABELS_PNG");
        // The window is made non-modal before print so that print returns with the window shown,
        // and the test can wait for it to be exposed and grab it.
        if (!png.isEmpty()) {
            w->setModal(false);
            controller->print(2, 1, false);
            w->resize(1280, 800);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QTest::qWait(50);
            QVERIFY(w->grab().save(png));
            w->hide();
        }
    }

    // A whole main window: 55 stock rows of one material are added to its database, that material
    // is chosen in the list, and the stock print is checked to hold two pages that reach the last
    // row.
    void stockPagePrintsTheChosenMaterial() {
        QTemporaryDir folder;
        auto window = std::make_unique<TfrmMain>(folder.path());
        kalvex::testing::answerConnectionDialog(*window);
        window->resize(1200, 760);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        std::vector<StockItem> rows;
        // Each row gets its own name R1 to R55, so finding "R55" in the print shows the last row
        // was printed, not only the first page's rows.
        for (int i = 0; i < 55; ++i) {
            StockItem s;
            s.Num = 3;  // "MDF 19 mm" of the sample catalogue
            s.X = 2000 + i;
            s.Y = 1000;
            s.Q = 1;
            s.QM = 1;
            s.N = "R" + std::to_string(i + 1);
            rows.push_back(s);
        }
        QVERIFY(AddStockRows(window->database()->tdm(), rows));
        StockPage* page = window->stockPage();
        window->showPage(TfrmMain::PageStock);
        QListWidget* lvm = page->materialList();
        // The material must appear exactly once in the list for the row passed to chooseMaterial
        // to be the right one.
        const auto items = lvm->findItems("MDF 19 mm", Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        page->chooseMaterial(lvm->row(items.front()));
        QCOMPARE(int(page->table().rows.size()), 55);

        // The print window already exists as a child of the main window before anything is
        // printed.
        TfrmPrint* w = window->findChild<TfrmPrint*>();
        QVERIFY(w);
        report::Report shown;
        QTimer closer;
        connect(&closer, &QTimer::timeout, w, [&] {
            if (w->isVisible() && w->isModal()) {
                shown = w->report();
                w->accept();
            }
        });
        closer.start(20);
        page->printButton()->click();
        closer.stop();
        QCOMPARE(shown.pages.size(), std::size_t(2));
        QVERIFY(anyText(shown, "MDF 19 mm"));
        QVERIFY(anyText(shown, "R55"));
        // The window's own tool bar pages the stock print.
        QCOMPARE(w->preview()->pageCount(), 2);
    }

    // The value is first written off with the key in its own block, so the key is released before
    // the window reads the registry.
    void barcodeCheckBoxIsKeptInTheRegistry() {
        {
            const auto key = openOptionsKey();
            writeLabelBarcodes(*key, false);
        }
        QTemporaryDir folder;
        auto window = std::make_unique<TfrmMain>(folder.path());
        kalvex::testing::answerConnectionDialog(*window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* box = window->settingsPage()->findChild<QCheckBox*>("cBarcode");
        QVERIFY(box);
        QVERIFY(!box->isChecked());  // off until the user turns it on
        box->setChecked(true);
        // The check box takes effect in the options only through ApplySettings, which must report
        // success.
        QVERIFY(window->ApplySettings());
        QVERIFY(window->options().LabelBarcodes);
        // The window is closed and destroyed before the key is opened again, so the value read
        // back comes from the registry and not from the live window.
        window->close();
        window.reset();
        const auto key = openOptionsKey();
        QVERIFY(readLabelBarcodes(*key));
    }
};

QTEST_MAIN(TestPrintLabels)
#include "test_print_labels.moc"
