// The print window and its page-range dialog, driven offscreen: lazy preview
// of a long report, paging and zoom, printing a page list, prepared reports
// saved and reopened, and the diagram page's print commands.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "core/engine/calculate.h"
#include "core/files/batch.h"
#include "core/reports/report_file.h"
#include "platform/database/sample_data.h"
#include "ui/pages/diagrams_page.h"
#include "ui/reports/print_controller.h"
#include "ui/reports/print_page_dialog.h"
#include "ui/reports/print_window.h"

#include <sys/stat.h>

using namespace kalvex;

namespace {

// `sheets` sheets, two details on each.
std::unique_ptr<LayoutStore> longLayout(int sheets) {
    // Slot 0 gets one material (index 0) marked computed, with kerf 4. Each sheet is 2800 by 2070
    // and holds two 1000 by 600 details side by side at x 0 and 1004, that is, 1000 plus the kerf.
    // For sheets = 3 this makes 3 sheets and 6 details with Ids 0 to 5.
    auto store = std::make_unique<LayoutStore>();
    auto& s = store->slot(0);
    s.Sheets.resize(1);
    s.Details.resize(1);
    s.Computed = {1};
    store->MaterialKerf = {4};
    for (int i = 0; i < sheets; ++i) {
        List l;
        l.X = 2800;
        l.Y = 2070;
        l.NC = 1;
        l.Used = 1;
        l.DetailCount = 2;
        l.Copies = 1;
        // Area is the product, 2800 * 2070 = 5796000.
        l.Area = l.X * l.Y;
        s.Sheets[0].push_back(l);
        for (int k = 0; k < 2; ++k) {
            Detail d;
            d.Id = 2 * i + k;
            d.NC = std::uint16_t(k + 1);
            d.X = 1000;
            d.Y = 600;
            d.PosX = float(k * 1004);
            d.PosY = 0;
            d.SheetIndex = i;
            d.Placed = 1;
            s.Details[0].push_back(d);
        }
    }
    return store;
}

// Message boxes written down instead of shown.
Prompts boxesInto(QStringList& boxes) {
    // Errors, warnings and notes only append their text; a yes/no question is recorded too and
    // answered no. The lambdas hold `boxes` by reference, so that list must outlive any use of the
    // prompts.
    Prompts p;
    p.error = [&boxes](QWidget*, const QString& text) { boxes << text; };
    p.warning = p.error;
    p.information = p.error;
    p.askYesNo = [&boxes](QWidget*, const QString& text) {
        boxes << text;
        return false;
    };
    return p;
}

// Asks pdfinfo for the page count of a PDF; a missing file, a missing pdfinfo or output without a
// "Pages:" line all give -1.
int pdfPages(const QString& path) {
    QProcess p;
    p.start("pdfinfo", {path});
    p.waitForFinished();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace

class TestPrintWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<LayoutStore> store_;
    Options options_ = defaultOptions("");
    // Owned here and reset in cleanup before store_, which it points into.
    std::unique_ptr<TfrmPrint> window_;
    std::vector<StatusMessage> statuses_;

    // Each call replaces the previous window. The material name and header are fixed, and status
    // messages are collected so tests can read the last "Page n of m".
    TfrmPrint* makeWindow(LayoutStore* store) {
        window_ = std::make_unique<TfrmPrint>();
        TfrmPrint::Sources s;
        s.store = store;
        s.options = &options_;
        s.materialNames = [] { return std::vector<std::string>{"Chipboard 16 mm white"}; };
        s.header = [] { return std::string("Order 17"); };
        s.showCutLines = [] { return false; };
        s.status = [this](const StatusMessage& m) { statuses_.push_back(m); };
        window_->setSources(s);
        window_->resize(1200, 800);
        return window_.get();
    }
    template <typename T>
    T* child(const char* name) {
        // A missing child ends the run with its name instead of a null dereference.
        T* w = window_->findChild<T*>(name);
        if (!w) qFatal("no child %s", name);
        return w;
    }

private slots:
    void init() {
        // Assigned in place because windows hold a pointer to options_; a test that changed the
        // style does not leak it into the next.
        options_ = defaultOptions("");
        statuses_.clear();
    }

    // A 300-page report is built and shown; after the first paint only one to three pages have
    // been drawn. Paging, zoom, the tool bar wheel and a rebuild are then checked against it.
    void longReportPagesLazily() {
        store_ = longLayout(300);
        TfrmPrint* w = makeWindow(store_.get());
        w->prepareReport(1);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->preview()->pageCount(), 300);
        QCOMPARE(child<QSpinBox>("bsNp")->maximum(), 300);
        QCOMPARE(child<QSpinBox>("bsNp")->value(), 1);
        QVERIFY(child<QLabel>("WaitingNotice")->isHidden());
        QCOMPARE(statuses_.back().text, std::string("Page 1 of 300"));
        // Lets the first paint run before the drawn pages are counted.
        QApplication::processEvents();
        const int drawn = w->preview()->renderedPages();
        QVERIFY2(drawn >= 1 && drawn <= 3, qPrintable(QString::number(drawn)));

        child<QToolButton>("pN")->click();
        QCOMPARE(w->preview()->currentPage(), 2);
        QCOMPARE(child<QSpinBox>("bsNp")->value(), 2);
        QCOMPARE(statuses_.back().text, std::string("Page 2 of 300"));
        child<QToolButton>("pL")->click();
        QCOMPARE(w->preview()->currentPage(), 300);
        child<QSpinBox>("bsNp")->setValue(150);
        QCOMPARE(w->preview()->currentPage(), 150);
        child<QToolButton>("pP")->click();
        QCOMPARE(w->preview()->currentPage(), 149);
        child<QToolButton>("pF")->click();
        QCOMPARE(w->preview()->currentPage(), 1);

        // Zoom: only the pages in view are drawn again.
        child<QSpinBox>("WS")->setValue(250);
        QCOMPARE(w->preview()->zoom(), 2.5);
        w->preview()->viewport()->repaint();
        // Measured against the count before zooming: repainting at 250 % may draw at most three
        // more pages.
        QVERIFY(w->preview()->renderedPages() - drawn <= 3);
        child<QToolButton>("WholeP")->click();
        // The whole-page fit writes its zoom into the spin box as a rounded percentage, for
        // example 0.47 becomes 47; below 100 for these sheets.
        const int whole = child<QSpinBox>("WS")->value();
        QCOMPARE(whole, int(std::lround(w->preview()->zoom() * 100)));
        QVERIFY(whole < 100);
        child<QToolButton>("WidthP")->click();
        QVERIFY(child<QSpinBox>("WS")->value() > whole);
        QCOMPARE(w->preview()->currentPage(), 1);

        // The wheel over the tool bar scrolls the preview.
        auto* bar = window_->findChild<QWidget*>("bsSkinToolBarPrint");
        const int before = w->preview()->verticalScrollBar()->value();
        // One wheel notch down (delta -120) is sent to the tool bar, not to the preview, and must
        // still move the preview's scroll bar down.
        QWheelEvent wheel(QPointF(5, 5), bar->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &wheel);
        QVERIFY(w->preview()->verticalScrollBar()->value() > before);

        // Opening again rebuilds the same pages.
        const report::Report first = w->report();
        w->prepareReport(1);
        QCOMPARE(int(w->report().pages.size()), int(first.pages.size()));
        QCOMPARE(std::get<report::Memo>(w->report().pages[7].objects[3]).text,
                 std::get<report::Memo>(first.pages[7].objects[3]).text);
    }

    // The stock print has a title of its own; a report of the window gets
    // the window's title back. Closing the window clears "Page n of m" from
    // the main window's status line.
    void titlesAndNoStalePageStatus() {
        // The timer records the title and status only on its first pass after the page status
        // exists, then rejects; one closer serves both shows.
        store_ = longLayout(3);
        TfrmPrint* w = makeWindow(store_.get());
        report::Report stock;
        stock.pages.resize(2);
        for (auto& p : stock.pages) p.width = 794, p.height = 1123;
        // Closes the window once its modal loop runs, noting what it showed.
        QStringList seen;
        QTimer closer;
        closer.setInterval(20);
        connect(&closer, &QTimer::timeout, w, [&] {
            // Waiting for w to be the active modal widget keeps the timer from acting before the
            // modal loop has started.
            if (QApplication::activeModalWidget() != w || statuses_.empty()) return;
            const QString status = QString::fromStdString(statuses_.back().text);
            if (!status.startsWith("Page")) return;  // not built yet
            if (seen.isEmpty()) seen << w->windowTitle() << status;
            w->reject();
        });
        closer.start();
        w->showPrepared(stock, true, 567);
        QCOMPARE(seen, (QStringList{"Material Stock Print", "Page 1 of 2"}));
        // After the window closes the last status is empty, so no "Page n of m" stays behind.
        QVERIFY(statuses_.back().text.empty());
        seen.clear();
        w->openReport(1);
        QCOMPARE(seen, (QStringList{"Print Layout", "Page 1 of 3"}));
        QVERIFY(statuses_.back().text.empty());
    }

    // The save, open and export dialogs start in the folder given at start
    // (the program folder); a later call leaves a folder once set alone.
    void dialogsStartInTheProgramFolder() {
        TfrmPrint w;
        QVERIFY(w.saveFolder().isEmpty());
        // The first folder given sticks; the second call is checked to change nothing.
        w.setStartFolder("/opt/kalvex");
        QCOMPARE(w.saveFolder(), QStringLiteral("/opt/kalvex"));
        QCOMPARE(w.openFolder(), QStringLiteral("/opt/kalvex"));
        QCOMPARE(w.exportFolder(), QStringLiteral("/opt/kalvex"));
        w.setStartFolder("/elsewhere");
        QCOMPARE(w.saveFolder(), QStringLiteral("/opt/kalvex"));
    }

    void pageDialogChoices() {
        TfrmPrintPage dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* all = dialog.findChild<QRadioButton*>("rbAll");
        auto* current = dialog.findChild<QRadioButton*>("rbCurrent");
        auto* numbers = dialog.findChild<QRadioButton*>("rbNumbers");
        auto* edit = dialog.findChild<QLineEdit*>("Ep");
        QVERIFY(all->isChecked());
        // pagesToPrint takes the current page and the page count: "all" gives 1 to the count,
        // "current" gives just the current page.
        QCOMPARE(dialog.pagesToPrint(3, 5), (std::vector<int>{1, 2, 3, 4, 5}));
        current->setChecked(true);
        QCOMPARE(dialog.pagesToPrint(3, 5), (std::vector<int>{3}));
        // Entering the edit chooses the page numbers.
        edit->setFocus();
        QTRY_VERIFY(numbers->isChecked());
        QTest::keyClicks(edit, "1,3,5-12");
        // Ranges expand in order: 5-12 over 20 pages gives 5 to 12 after 1 and 3.
        QCOMPARE(dialog.pagesToPrint(1, 20), (std::vector<int>{1, 3, 5, 6, 7, 8, 9, 10, 11, 12}));
        edit->setText("1-x");
        // A list that cannot be read falls back to all pages, here 1 to 4.
        QCOMPARE(dialog.pagesToPrint(1, 4), (std::vector<int>{1, 2, 3, 4}));
        // Choosing the numbers moves the focus into the edit.
        all->setFocus();
        // The numbers choice is cleared and "all" chosen first, so checking numbers again is a
        // fresh toggle while the focus is on the other button.
        numbers->setChecked(false);
        all->setChecked(true);
        numbers->setChecked(true);
        QTRY_VERIFY(edit->hasFocus());
        // Shown again: all pages, an empty edit.
        dialog.hide();
        // Hiding and showing again resets the dialog to all pages and an empty edit.
        dialog.show();
        QVERIFY(all->isChecked());
        QVERIFY(edit->text().isEmpty());
        QVERIFY(dialog.findChild<QLabel*>()->text().contains("page ranges,\nseparated"));
    }

    void printsTheChosenPages() {
        store_ = longLayout(5);
        TfrmPrint* w = makeWindow(store_.get());
        w->prepareReport(1);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("printed.pdf");
        w->printer().setOutputFormat(QPrinter::PdfFormat);
        w->printer().setOutputFileName(pdf);
        // An explicit page list prints exactly those pages: three of five.
        QVERIFY(w->printPages({1, 3, 4}));
        QCOMPARE(pdfPages(pdf), 3);
        // A page list the dialog rejects prints all pages.
        QTimer::singleShot(0, [&] {
            auto* dialog = w->pageDialog();
            dialog->findChild<QRadioButton*>("rbNumbers")->setChecked(true);
            dialog->findChild<QLineEdit*>("Ep")->setText("two");
            dialog->accept();
        });
        child<QToolButton>("butP")->click();
        QCOMPARE(pdfPages(pdf), 5);
        // A list naming only pages past the end says so and keeps the dialog open; nothing is printed.
        QVERIFY(QFile::remove(pdf));
        bool stayed = false;
        QString said;
        QTimer::singleShot(0, [&] {
            auto* dialog = w->pageDialog();
            dialog->findChild<QRadioButton*>("rbNumbers")->setChecked(true);
            dialog->findChild<QLineEdit*>("Ep")->setText("9-12");
            dialog->accept();
            // Read right after accept: with only pages 9 to 12 asked for in a 5-page report, the
            // dialog must still be visible with its notice shown; reject then ends the loop.
            stayed = dialog->isVisible();
            auto* label = dialog->findChild<QLabel*>("LNoPages");
            said = label && label->isVisible() ? label->text() : QString();
            dialog->reject();
        });
        child<QToolButton>("butP")->click();
        QVERIFY(stayed);
        QCOMPARE(said, QStringLiteral("The report has no such pages. Pages in the report: 5"));
        QVERIFY(!QFile::exists(pdf));
        // A printer that refuses the job is said so in the print window, not passed over.
        QStringList boxes;
        w->setPrompts(boxesInto(boxes));
        // The folder does not exist, so the PDF file cannot be written.
        const QString missing = dir.filePath("no such folder/printed.pdf");
        w->printer().setOutputFileName(missing);
        statuses_.clear();
        QTimer::singleShot(0, [&] { w->pageDialog()->accept(); });
        child<QToolButton>("butP")->click();
        QCOMPARE(boxes, QStringList{"Printing failed. Printer: PDF " + missing + "\nCannot write the file " + missing});
        // The failure goes to the message box only; no status carries the error icon.
        for (const StatusMessage& m : statuses_) QVERIFY(m.icon != IconError);
    }

    // After a print that failed, the printer takes a new setup and prints.
    void afterAFailedPrintTheNextSetupPrints_data() {
        // Each row names a way to fail the first print and the box text expected; %1 stands for
        // the missing file path.
        QTest::addColumn<QString>("failure");  // how the first print fails
        QTest::addColumn<QString>("box");      // the message box over the print window
        QTest::newRow("no printer at all") << "native, no name"
                                           << "Printing failed. Printer: (none)\n"
                                              "No printer is chosen and there is no default printer";
        QTest::newRow("a file that cannot be written") << "pdf, missing folder"
                                                       << "Printing failed. Printer: PDF %1\nCannot write the file %1";
        // What Qt sets up when the machine has no printer at all.
        QTest::newRow("PDF output without a file") << "pdf, no name"
                                                   << "Printing failed. Printer: (none)\n"
                                                      "No printer is chosen and there is no default printer";
    }

    void afterAFailedPrintTheNextSetupPrints() {
        QFETCH(QString, failure);
        QFETCH(QString, box);
        store_ = longLayout(3);
        TfrmPrint* w = makeWindow(store_.get());
        w->prepareReport(1);
        QStringList boxes;
        QWidget* boxParent = nullptr;
        Prompts prompts = boxesInto(boxes);
        prompts.error = [&](QWidget* parent, const QString& text) {
            boxParent = parent;
            boxes << text;
        };
        w->setPrompts(prompts);
        QTemporaryDir dir;
        const QString missing = dir.filePath("gone/out.pdf");
        QPrinter& printer = w->printer();
        if (failure == "native, no name") {
            printer.setOutputFileName(QString());
            printer.setOutputFormat(QPrinter::NativeFormat);
            printer.setPrinterName(QString());
            // Where the platform will not keep the native format, this row cannot be set up and is
            // skipped.
            if (printer.outputFormat() != QPrinter::NativeFormat) QSKIP("no native printing here");
        } else {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(failure == "pdf, no name" ? QString() : missing);
        }
        QTimer::singleShot(0, [&] { w->pageDialog()->accept(); });
        child<QToolButton>("butP")->click();
        QCOMPARE(boxes, QStringList{box.contains("%1") ? box.arg(missing) : box});
        // The error box must have the print window as its parent.
        QCOMPARE(boxParent, static_cast<QWidget*>(w));
        // A failed job must not leave the printer active, or the next print could not start.
        QVERIFY(printer.printerState() != QPrinter::Active);

        // Print Setup → "Print to File (PDF)" is taken, and the print comes out.
        const QString pdf = dir.filePath("after.pdf");
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
        QTimer::singleShot(0, [&] { w->pageDialog()->accept(); });
        child<QToolButton>("butP")->click();
        QCOMPARE(pdfPages(pdf), 3);
        // Still one box: the print after the new setup raised no message.
        QCOMPARE(boxes.size(), 1);
        // And again: nothing is left over from the job before.
        QVERIFY(QFile::remove(pdf));
        // A further direct print of one page yields one page, so nothing of the earlier jobs
        // carries over.
        QVERIFY(w->printPages({2}));
        QCOMPARE(pdfPages(pdf), 1);
    }

    void savedReportReopensEqualAndDamagedFilesAreRefused() {
        store_ = longLayout(3);
        options_.PrintStyle = 2;
        TfrmPrint* w = makeWindow(store_.get());
        w->prepareReport(1);
        QCOMPARE(int(w->report().pages.size()), 3);  // two sheet pages and the summary
        const report::Report built = w->report();
        QTemporaryDir dir;
        const QString file = dir.filePath("cut.fr3");
        QVERIFY(w->saveReportTo(file));

        QFile bad(dir.filePath("bad.fr3"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // Contents that are not a report; opening must fail with an error status and leave the
        // shown report as it was.
        bad.write("PK\x03\x04 not a report");
        bad.close();
        QVERIFY(!w->openReportFrom(bad.fileName()));
        QCOMPARE(statuses_.back().icon, int(IconError));
        QCOMPARE(statuses_.back().text, std::string("File is Destroyed \"bad.fr3\". Input Data Error"));
        QVERIFY(w->report() == built);  // the preview keeps its report
        // A pipe is said for what it is, at once.
        QCOMPARE(::mkfifo(dir.filePath("pipe.fr3").toLocal8Bit().constData(), 0600), 0);
        QVERIFY(!w->openReportFrom(dir.filePath("pipe.fr3")));
        QCOMPARE(statuses_.back().text, std::string("Not a regular file \"pipe.fr3\". Input Data Error"));
        QVERIFY(w->report() == built);

        // Marking the material not computed makes a rebuild give only the summary, so the three
        // pages after opening can only come from the saved file.
        store_->slot(0).Computed[0] = 0;
        w->prepareReport(1);
        QCOMPARE(int(w->report().pages.size()), 1);  // only the summary page
        QVERIFY(w->openReportFrom(file));
        QVERIFY(w->report() == built);
        QCOMPARE(w->preview()->pageCount(), 3);
        QCOMPARE(child<QSpinBox>("bsNp")->maximum(), 3);

        QVERIFY(w->exportTo(report::ExportFormat::Pdf, dir.filePath("cut.pdf")));
        QCOMPARE(pdfPages(dir.filePath("cut.pdf")), 3);
        // Exporting into a folder that does not exist fails and leaves an error status.
        QVERIFY(!w->exportTo(report::ExportFormat::Html, dir.filePath("missing/cut.html")));
        QCOMPARE(statuses_.back().icon, int(IconError));
        // PNG: one picture per page, named after the file.
        QVERIFY(w->exportTo(report::ExportFormat::Png, dir.filePath("cut.png")));
        for (int k = 1; k <= 3; ++k) {
            const QImage page(dir.filePath(QStringLiteral("cut-%1.png").arg(k)));
            QVERIFY2(!page.isNull(), qPrintable(QString::number(k)));
            QVERIFY(page.width() > 1000);
        }
        QVERIFY(!QFile::exists(dir.filePath("cut-4.png")));
        const QList<QAction*> items = child<QToolButton>("bE")->menu()->actions();
        QCOMPARE(items.size(), 6);
        QCOMPARE(items[4]->text(), QString("PDF file"));
        QCOMPARE(items[5]->objectName(), QString("E6"));
        QCOMPARE(items[5]->text(), QString("PNG pictures (one per page)"));
    }

    // The diagram page's commands: the style items set PrintStyle and are
    // checked; bPrint prints in the current style. The picture of the window
    // goes to $KALVEX_PRINT_PNG when that is set.
    void diagramPageCommands() {
        Catalogue catalogue;
        for (const SampleMaterial& m : sampleMaterials()) catalogue.push_back({m.Num, m.Mat, m.KW});
        std::sort(catalogue.begin(), catalogue.end(), [](const auto& a, const auto& b) { return a.Mat < b.Mat; });
        JobReadSetup setup;
        setup.catalogue = catalogue;
        setup.options = options_;
        LoadedJob job = readSpecificationFile(KALVEX_SOURCE_DIR "/examples/kitchen.spc", setup);
        QVERIFY2(job.ok, job.status.text.c_str());
        store_ = std::make_unique<LayoutStore>();
        const CalculationResult r = CalculateJob(job.tables, catalogue, options_, *store_, 1);
        QVERIFY(r.prepared.ok);

        QWidget host;
        auto* page = new DiagramsPage(&host);
        page->setStore(store_.get());
        page->setCatalogue(&catalogue);
        page->setOptions(&options_);
        page->setStatusSink([this](const StatusMessage& m) { statuses_.push_back(m); });
        auto* controller = new PrintController(&host, page, store_.get(), &options_, &catalogue, [] { return -1; });
        page->onCalculationCompleted(r.slot);
        // A header with non-ASCII text is set before printing.
        page->findChild<QLineEdit*>("RHeader")->setText(QString::fromUtf8("Кухня К-2026-014"));
        TfrmPrint* w = controller->printWindow();

        auto* n210 = page->findChild<QAction*>("N210");
        auto* kalvex11 = page->findChild<QAction*>("Kalvex11");
        QVERIFY(n210 && kalvex11 && page->findChild<QAction*>("N110"));
        QVERIFY(page->findChild<QToolButton*>("bPSet"));
        auto* bPrint = page->findChild<QToolButton*>("bPrint");
        QVERIFY(bPrint->isEnabled());
        // Before any command the item for style 1 is the checked one.
        QVERIFY(page->findChild<QAction*>("N110")->isChecked());

        // Closes the window once its modal loop runs.
        QTimer closer;
        connect(&closer, &QTimer::timeout, w, [w] {
            // Either test catches the window's modal show; accepting ends the loop so each trigger
            // returns.
            if (QApplication::activeModalWidget() == w || (w->isVisible() && w->isModal())) w->accept();
        });
        closer.start(20);
        // N210 must give style 2 and Kalvex11 style 3, each checked afterwards and each leaving a
        // non-empty report in mode 1.
        for (auto [item, style] : {std::pair{n210, 2}, std::pair{kalvex11, 3}}) {
            item->trigger();
            QCOMPARE(options_.PrintStyle, style);
            QVERIFY(item->isChecked());
            QCOMPARE(w->mode(), 1);
            QVERIFY(!w->report().pages.empty());
        }
        // Style 3 pages are landscape.
        QVERIFY(w->report().pages.front().width > w->report().pages.front().height);
        // bPrint keeps the style.
        bPrint->click();
        QCOMPARE(options_.PrintStyle, 3);
        closer.stop();
        // Made non-modal and the timer stopped, so the style 1 print below stays shown for the
        // optional grab.
        w->setModal(false);

        options_.PrintStyle = 1;
        controller->print(1, 1, false);
        w->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::qWait(50);
        const QString png = qEnvironmentVariable("KALVEX_PRINT_PNG");
        if (!png.isEmpty()) QVERIFY(w->grab().save(png));
        w->hide();
    }

    // A prepared report is a file from anywhere: a page of a few metres must
    // not become a picture of gigabytes, and very many tall pages must not
    // run the page positions past the end of an int.
    void hugePagesFromAFileStayCheap() {
        // No store is given: everything shown comes from the saved file.
        TfrmPrint* w = makeWindow(nullptr);
        report::Report big;
        report::Page page;
        page.width = page.height = 12000;  // 3.2 m square: 144 million pixels at 100 %
        big.pages.push_back(page);
        QTemporaryDir dir;
        const QString file = dir.filePath("big.fr3");
        QVERIFY(report::SaveReportFile(big, file.toStdString()));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->openReportFrom(file));
        w->preview()->setZoom(1.0);
        w->preview()->widget()->repaint();
        QApplication::processEvents();
        QVERIFY(w->preview()->renderedPages() >= 1);
        // The preview's cache must stay at or below 64 million pixels although the page alone is
        // 144 million at 100 %.
        QVERIFY2(w->preview()->cachedPixels() <= 64ll * 1000 * 1000,
                 qPrintable(QString::number(w->preview()->cachedPixels())));

        report::Report tall;
        page.width = 800;
        // At zoom 5 each page is 5 million pixels high; 500 of them sum to 2.5 billion, past the
        // int limit of 2147483647, so stacked page positions held in an int would wrap.
        page.height = 1e6;
        tall.pages.assign(500, page);
        QVERIFY(report::SaveReportFile(tall, file.toStdString()));
        QVERIFY(w->openReportFrom(file));
        w->preview()->setZoom(5.0);  // 500 pages of 5 million pixels each
        // A positive height and scroll value show the stacked positions did not wrap negative;
        // page 400 is still reachable.
        QVERIFY(w->preview()->widget()->height() > 0);
        w->preview()->goToPage(400);
        QCOMPARE(w->preview()->currentPage(), 400);
        QVERIFY(w->preview()->verticalScrollBar()->value() >= 0);
        w->hide();
    }

    void cleanup() {
        // The window goes first because it points into the store.
        window_.reset();
        store_.reset();
    }
};

int main(int argc, char** argv) {
    // Offscreen is used only when no platform is chosen; QApplication is needed for the widgets.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestPrintWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_print_window.moc"
