#pragma once
// The print window `TfrmPrint`: the preview `frxPrev` of the report of the
// requested mode (0 sheets and rests report, 1 cut report, 2 labels), its
// paging and zoom, printing through `TfrmPrintPage`, prepared reports saved
// and opened as ".fr3", and the exports.

#include <QDialog>
#include <QHash>
#include <QPixmap>
#include <QPrinter>
#include <QScrollArea>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/options.h"
#include "core/common/status.h"
#include "core/engine/store.h"
#include "core/reports/cut_report.h"
#include "core/reports/report_model.h"
#include "platform/reports/report_export.h"
#include "ui/database/prompts.h"

class QAction;
class QLabel;
class QMenu;
class QSpinBox;
class QToolButton;

namespace kalvex {

class TfrmPrintPage;

// The pages one under another; only the pages in view are drawn, each once
// per zoom, so paging and zooming a report of hundreds of pages stay instant.
class ReportPreview : public QScrollArea {
    Q_OBJECT
public:
    explicit ReportPreview(QWidget* parent = nullptr);

    void setReport(const report::Report* report);
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    // Fit a whole page / the page width into the view; returns the zoom.
    double fitWholePage();
    double fitPageWidth();
    void goToPage(int page);  // 1-based
    int currentPage() const { return current_; }
    int pageCount() const;
    // Pages drawn since the report was set or the zoom changed.
    int renderedPages() const { return rendered_; }
    // Pixels held by the page pictures kept for repainting.
    qint64 cachedPixels() const;

signals:
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PreviewCanvas;
    void relayout();
    void updateCurrent();
    void paintPages(QPainter& p, const QRect& exposed);

    const report::Report* report_ = nullptr;
    double zoom_ = 1.0;
    std::vector<int> tops_;  // canvas y of each page
    int current_ = 0;
    int rendered_ = 0;
    QHash<int, QPixmap> cache_;
    std::vector<int> cacheOrder_;
};

class TfrmPrint : public QDialog {
    Q_OBJECT
public:
    // What the window reads when it builds a report.
    struct Sources {
        LayoutStore* store = nullptr;
        Options* options = nullptr;
        std::function<std::vector<std::string>()> materialNames;
        std::function<std::string()> header;        // RHeader
        std::function<bool()> showCutLines;         // bVR
        std::function<int()> detailRowCount;        // rows of the detail table; unset: -1
        std::function<void(const StatusMessage&)> status;
    };
    // A builder of a report kind (the sheets and rests report and the labels
    // plug in here).
    using Builder = std::function<report::Report(const Sources&, const report::TapeLegend&,
                                                  const report::PrintSettings&, const report::TextMeasurer&)>;

    explicit TfrmPrint(QWidget* parent = nullptr);
    ~TfrmPrint() override;

    void setSources(Sources sources) { sources_ = std::move(sources); }
    void setBuilder(int mode, Builder builder);
    // The printer the setup dialog chooses. Each print job runs on a printer
    // of its own set up like this one, so that a job that fails cannot leave
    // this one active (and deaf to the next setup).
    QPrinter& printer() { return printer_; }
    // Message boxes, replaceable in tests.
    void setPrompts(Prompts prompts) { prompts_ = std::move(prompts); }

    // A print command: builds the report of `mode` and shows the window
    // maximised and modal until it is closed.
    void openReport(int mode);
    // The same without the modal loop (tests, screenshots): shown, built.
    void prepareReport(int mode);
    // A report built elsewhere (the stock print) in the same preview, with
    // the same printing and exports.
    // `titleRow`: the message row of the window's title while it shows this
    // report (0: the print window's own).
    void showPrepared(report::Report report, bool modal = true, int titleRow = 0);

    // Where the save, open and export dialogs start until one of them is used
    // (the program folder); afterwards each remembers its last folder.
    void setStartFolder(const QString& folder);
    QString saveFolder() const { return saveFolder_; }
    QString openFolder() const { return openFolder_; }
    QString exportFolder() const { return exportFolder_; }

    const report::Report& report() const { return report_; }
    ReportPreview* preview() const { return preview_; }
    int mode() const { return mode_; }
    const StatusMessage& lastStatus() const { return lastStatus_; }

    // The tool bar's commands after their dialogs.
    bool saveReportTo(const QString& path);
    bool openReportFrom(const QString& path);
    bool exportTo(report::ExportFormat format, const QString& path);
    // Prints on the chosen printer; false with the failure shown in a box
    // over this window, naming the printer and the reason.
    bool printPages(const std::vector<int>& pages);
    TfrmPrintPage* pageDialog() const { return pageDialog_; }
    void retranslate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildReport();
    void showReport();
    void onPageChanged(int page);
    void showStatus(const StatusMessage& m);
    void butPClick();
    void bSClick();
    void bOClick();
    void exportClick(report::ExportFormat format);
    // The reason the chosen printer cannot take a job, empty when it may.
    QString printerRefusal() const;
    void showPrintFailure(const QString& reason);

    Sources sources_;
    Builder builders_[3];
    QPrinter printer_;
    Prompts prompts_ = Prompts::standard();
    report::Report report_;
    int mode_ = 1;
    int titleRow_ = 0;  // 0: the print window's own title
    void clearPageStatus();
    bool opened_ = false;  // a print command opened the window
    StatusMessage lastStatus_;
    QString saveFolder_, openFolder_, exportFolder_;

    ReportPreview* preview_ = nullptr;  // frxPrev
    QLabel* waiting_ = nullptr;
    QToolButton* butP_ = nullptr;
    QToolButton* bS_ = nullptr;
    QToolButton* bO_ = nullptr;
    QToolButton* bE_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    QAction* exportItems_[6] = {};  // E1 … E4, E5 (PDF), E6 (PNG pages)
    QSpinBox* zoomBox_ = nullptr;   // WS
    QToolButton* wholePage_ = nullptr;  // WholeP
    QToolButton* pageWidth_ = nullptr;  // WidthP
    QToolButton* first_ = nullptr;      // pF
    QToolButton* previous_ = nullptr;   // pP
    QToolButton* next_ = nullptr;       // pN
    QToolButton* last_ = nullptr;       // pL
    QSpinBox* pageBox_ = nullptr;       // bsNp
    QToolButton* exit_ = nullptr;       // bExit
    QLabel* pageStatus_ = nullptr;
    TfrmPrintPage* pageDialog_ = nullptr;
};

}  // namespace kalvex
