#include "ui/reports/print_controller.h"

#include <QPrintDialog>

#include "core/engine/cut_lines.h"
#include "ui/pages/diagrams_page.h"
#include "ui/reports/print_window.h"

namespace kalvex {

PrintController::PrintController(QWidget* window, DiagramsPage* page, LayoutStore* store, Options* options,
                                 const Catalogue* catalogue, std::function<int()> detailRows)
    : QObject(window), page_(page), store_(store), options_(options), window_(new TfrmPrint(window)) {
    TfrmPrint::Sources sources;
    sources.store = store;
    sources.options = options;
    sources.materialNames = [catalogue] {
        std::vector<std::string> names;
        if (catalogue)
            for (const CatalogueMaterial& m : *catalogue) names.push_back(m.Mat);
        return names;
    };
    sources.header = [page] { return page->viewState().RHeader; };
    sources.showCutLines = [page] { return page->viewState().ShowCutLines; };
    sources.detailRowCount = std::move(detailRows);
    sources.status = [page](const StatusMessage& m) { page->setStatusMessage(m); };
    window_->setSources(std::move(sources));
    connect(page, &DiagramsPage::printRequested, this, [this](int mode, int style) { print(mode, style); });
    connect(page, &DiagramsPage::printerSetupRequested, this, &PrintController::printerSetup);
    page->setPrintStyleChecked(options->PrintStyle);
}

void PrintController::print(int mode, int style, bool modal) {
    if (style >= 1 && style <= 3) {
        options_->PrintStyle = style;
        page_->setPrintStyleChecked(style);
        DeriveCutLines(*store_, store_->ShownSlot, options_->PlaceBottomUp == 1);
    }
    if (modal) window_->openReport(mode);
    else window_->prepareReport(mode);
}

void PrintController::printerSetup() {
    QPrintDialog dialog(&window_->printer(), page_);
    dialog.exec();
}

}  // namespace kalvex
