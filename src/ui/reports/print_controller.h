#pragma once
// The diagram page's print commands: bPrint, N110, N210, Kalvex11 open the
// print window on the cut report; bPSet chooses the printer of the reports.

#include <QObject>
#include <QPointer>
#include <functional>

#include "core/app/options.h"
#include "core/engine/store.h"
#include "core/job/catalogue.h"

namespace kalvex {

class DiagramsPage;
class StockPage;
class TfrmPrint;

class PrintController : public QObject {
    Q_OBJECT
public:
    PrintController(QWidget* window, DiagramsPage* page, LayoutStore* store, Options* options,
                    const Catalogue* catalogue, std::function<int()> detailRows);

    TfrmPrint* printWindow() const { return window_; }
    // The program folder, where the print window's file dialogs start.
    void setStartFolder(const QString& folder);
    // `style` 0 keeps PrintStyle; 1 to 3 set it, check its item and derive
    // the cut lines first. `modal` false builds and shows without waiting
    // (tests).
    void print(int mode, int style, bool modal = true);
    void printerSetup();
    // bMp1 of the stock page: the stock print of the chosen material.
    void attachStock(StockPage* stock);
    void printStock(bool modal = true);

private:
    DiagramsPage* page_;
    StockPage* stock_ = nullptr;
    LayoutStore* store_;
    Options* options_;
    TfrmPrint* window_;
};

}  // namespace kalvex
