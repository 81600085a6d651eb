/*
 * Links the diagram page and the stock page to one print window. The constructor gives the window
 * callbacks that read the layout store, options, catalogue names and the page's view state each
 * time a report is built. It also installs builders for modes 0 and 2, and leaves mode 1 to the
 * window's own cut report. print() records the chosen print style and derives cut lines before the
 * window builds its report. printStock() makes a finished report from the stock page's table and
 * hands it to the window, which shows it without a builder. The callbacks capture the page and
 * catalogue pointers by value and dereference them on every build.
 */
#include "ui/reports/print_controller.h"

#include <QDateTime>
#include <QListWidget>
#include <QLocale>
#include <QPrintDialog>
#include <QToolButton>

#include "core/app/messages.h"
#include "core/engine/cut_lines.h"
#include "core/reports/labels_report.h"
#include "core/reports/stock_print.h"
#include "core/reports/summary_report.h"
#include "platform/reports/report_render.h"
#include "platform/reports/zint_barcode.h"
#include "ui/pages/diagrams_page.h"
#include "ui/pages/stock_page.h"
#include "ui/reports/print_window.h"

namespace kalvex {

PrintController::PrintController(QWidget* window, DiagramsPage* page, LayoutStore* store, Options* options,
                                 const Catalogue* catalogue, std::function<int()> detailRows)
    : QObject(window), page_(page), store_(store), options_(options), window_(new TfrmPrint(window)) {
    TfrmPrint::Sources sources;
    sources.store = store;
    sources.options = options;
    // The names are read again on each build, so a reloaded catalogue is seen without attaching
    // anything again; a null catalogue gives an empty list.
    sources.materialNames = [catalogue] {
        std::vector<std::string> names;
        if (catalogue)
            for (const CatalogueMaterial& m : *catalogue) names.push_back(m.Mat);
        return names;
    };
    // The header and the cut-line flag come from the page's current view state when the report is
    // built, not when the controller is made.
    sources.header = [page] { return page->viewState().RHeader; };
    sources.showCutLines = [page] { return page->viewState().ShowCutLines; };
    sources.detailRowCount = std::move(detailRows);
    sources.status = [page](const StatusMessage& m) { page->setStatusMessage(m); };
    window_->setSources(std::move(sources));
    // Mode 0 is the sheets report of the store's shown slot; the tape legend the window passes in
    // is not used here.
    window_->setBuilder(0, [](const TfrmPrint::Sources& s, const report::TapeLegend&, const report::PrintSettings& settings,
                              const report::TextMeasurer& measurer) {
        report::SummaryReportInput in;
        in.store = s.store;
        in.slot = s.store->ShownSlot;
        in.options = s.options;
        if (s.materialNames) in.materialNames = s.materialNames();
        return report::BuildSheetsReport(in, messages(), measurer, settings);
    });
    // Mode 2 builds labels. The encoder is a function-local static, so the address stored in the
    // input stays valid after the lambda returns. It is handed over only when LabelBarcodes is
    // set.
    window_->setBuilder(2, [](const TfrmPrint::Sources& s, const report::TapeLegend&, const report::PrintSettings& settings,
                              const report::TextMeasurer& measurer) {
        static const report::ZintBarcodeEncoder zint;
        report::LabelsInput in;
        in.store = s.store;
        in.slot = s.store->ShownSlot;
        in.options = s.options;
        if (s.materialNames) in.materialNames = s.materialNames();
        if (s.options->LabelBarcodes) in.barcodes = &zint;
        return report::BuildLabels(in, messages(), measurer, settings);
    });
    connect(page, &DiagramsPage::printRequested, this, [this](int mode, int style) { print(mode, style); });

    connect(page, &DiagramsPage::printerSetupRequested, this, &PrintController::printerSetup);
    // From the start the page's print-style check matches the stored option.
    page->setPrintStyleChecked(options->PrintStyle);
}

void PrintController::print(int mode, int style, bool modal) {
    // Style 0, or any value outside 1 to 3, leaves PrintStyle, the check and the cut lines as they
    // are. For example print(1, 0) only opens the window.
    if (style >= 1 && style <= 3) {
        options_->PrintStyle = style;
        page_->setPrintStyleChecked(style);
        // Labels show no cut lines.
        if (mode != 2) DeriveCutLines(*store_, store_->ShownSlot, options_->PlaceBottomUp == 1);
    }
    // The modal path opens the window maximized and waits in exec(). Otherwise the report is built
    // and shown, and the call returns at once.
    if (modal) window_->openReport(mode);
    else window_->prepareReport(mode);
}

void PrintController::attachStock(StockPage* stock) {
    stock_ = stock;
    connect(stock, &StockPage::printRequested, this, [this] { printStock(); });
}

// This does nothing until attachStock has run. With no chosen material, or a position with no item
// in the list, the material name stays empty.
void PrintController::printStock(bool modal) {
    if (!stock_) return;
    report::StockPrintInput in;
    in.rows = stock_->table().rows;
    if (const auto chosen = stock_->chosenMaterial())
        if (QListWidgetItem* item = stock_->materialList()->item(*chosen)) in.materialName = item->text().toStdString();
    // The date and time are formatted for the current UI language.
    in.dateTime = report::ReportDateTime(messages().language());
    constexpr int kMsgStockPrintTitle = 567;
    // The constant is passed as the title row, and uiText turns it into the window title while
    // this report is shown.
    window_->showPrepared(report::BuildStockPrint(in, messages()), modal, kMsgStockPrintTitle);
}

void PrintController::setStartFolder(const QString& folder) { window_->setStartFolder(folder); }

void PrintController::printerSetup() {
    // The dialog edits the print window's own printer. Every later print job copies its settings
    // from that printer.
    QPrintDialog dialog(&window_->printer(), page_);
    dialog.exec();
}

}  // namespace kalvex
