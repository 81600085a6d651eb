/*
 * Implements the print-preview window. TfrmPrint holds the current report, builds it with a
 * builder for the mode or with the built-in cut report, and shows it in ReportPreview, a scroll
 * area whose PreviewCanvas paints the visible pages at the chosen zoom. The preview keeps each
 * page's top in tops_, works out the current page from the scroll position and sends it through
 * pageChanged; the window copies it into the page box and the status line. Printing copies the
 * user's printer setup into a new job for the pages chosen in TfrmPrintPage. Saving, opening and
 * exporting go through the report file and export functions, and failures are reported through the
 * status callback or the prompt boxes.
 */
#include "ui/reports/print_window.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "core/common/file_io.h"
#include "core/files/read_support.h"
#include "core/reports/report_file.h"
#include "platform/reports/report_render.h"
#include "ui/language_support.h"
#include "ui/reports/print_page_dialog.h"
#include "ui/ui_text.h"

namespace kalvex {

namespace {

// These are rows of the text table, read through uiText by retranslate and the failure messages.
enum : int {
    kMsgFileDestroyed = 80,
    kMsgPrintFailed = 418,
    kMsgNoPrinter = 419,
    kMsgPrinterUnavailable = 420,
    kMsgCannotWrite = 421,
    kMsgJobNotTaken = 422,
    kMsgNone = 425,
    kMsgInputError = 79,
    kMsgScale = 103,
    kMsgPrint = 109,
    kMsgWaiting = 187,
    kMsgFirst = 205,
    kMsgNext = 206,
    kMsgLast = 207,
    kMsgPrevious = 208,
    kMsgPage = 209,
    kMsgOf = 210,
    kMsgPrintLayout = 211,
    kMsgCurrentPage = 212,
    kMsgSave = 213,
    kMsgOpen = 214,
    kMsgExport = 215,
    kMsgRtf = 216,
    kMsgHtml = 217,
    kMsgXml = 218,
    kMsgOle = 219,
    kMsgSaveReport = 220,
    kMsgOpenReport = 221,
    kMsgWholePage = 224,
    kMsgPageWidth = 225,
    kMsgClose = 227,
};

// The gap also sits above the first page, and the fit commands leave one gap on each side.
constexpr int kGap = 10;          // pixels between pages
// When the cache is full the oldest picture is dropped first; paintPages enforces this.
constexpr int kCachedPages = 12;  // page pictures kept
// A larger page (an A4 page at 500 % is 22 million) is drawn straight into
// the view each time: a prepared report from a file may have pages of metres.
constexpr qint64 kMaxCachedPagePixels = 32ll * 1000 * 1000;

// The fifth export item has no row in the message table.
QString pdfItemText() {
    // Any language other than these two gets the English text.
    switch (messages().language()) {
        case LangRussian: return QString::fromUtf8("Документ PDF");
        case LangPolish: return QString::fromUtf8("Dokument PDF");
        default: return QStringLiteral("PDF file");
    }
}

QString pngItemText() {
    switch (messages().language()) {
        case LangRussian: return QString::fromUtf8("Рисунки PNG (по странице)");
        case LangPolish: return QString::fromUtf8("Obrazy PNG (strona na plik)");
        default: return QStringLiteral("PNG pictures (one per page)");
    }
}

// The default branch covers Pdf.
QString filterFor(report::ExportFormat f) {
    switch (f) {
        case report::ExportFormat::Rtf: return QStringLiteral("RTF (*.rtf)");
        case report::ExportFormat::Html: return QStringLiteral("HTML (*.html *.htm)");
        case report::ExportFormat::SpreadsheetXml: return QStringLiteral("Excel XML (*.xml)");
        case report::ExportFormat::Xlsx: return QStringLiteral("Excel (*.xlsx)");
        case report::ExportFormat::Png: return QStringLiteral("PNG (*.png)");
        default: return QStringLiteral("PDF (*.pdf)");
    }
}

}  // namespace

// ---- the preview ----

class PreviewCanvas : public QWidget {
public:
    explicit PreviewCanvas(ReportPreview* owner) : QWidget(nullptr), owner_(owner) {
        setObjectName("frxPrevPages");
        // paintEvent fills the whole exposed area itself, so Qt need not clear the background
        // first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        // Grey surrounds the pages. paintPages draws only the pages that meet the exposed
        // rectangle.
        p.fillRect(event->rect(), QColor(128, 128, 128));
        owner_->paintPages(p, event->rect());
    }

private:
    ReportPreview* owner_;
};

// relayout sizes the canvas, not the scroll area, so the scroll bars cover the whole column of
// pages. Every vertical scroll works out the current page again.
ReportPreview::ReportPreview(QWidget* parent) : QScrollArea(parent) {
    setObjectName("frxPrev");
    setWidget(new PreviewCanvas(this));
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateCurrent(); });
    relayout();
}

int ReportPreview::pageCount() const { return report_ ? int(report_->pages.size()) : 0; }

qint64 ReportPreview::cachedPixels() const {
    qint64 n = 0;
    for (const QPixmap& pm : cache_) n += qint64(pm.width()) * pm.height();
    return n;
}

// The report is held by pointer, not copied. The caller keeps it alive and calls setReport again
// after replacing it, which also drops every picture drawn from the old pages.
void ReportPreview::setReport(const report::Report* report) {
    report_ = report;
    cache_.clear();
    cacheOrder_.clear();
    rendered_ = 0;
    current_ = 0;
    relayout();
    verticalScrollBar()->setValue(0);
    updateCurrent();
    widget()->update();
}

// The zoom is clamped to 5 % to 500 %. A change under 1e-9 is ignored, so applying the same zoom
// again keeps the cache. The current page is saved before relayout moves every top, so the view
// can scroll back to it.
void ReportPreview::setZoom(double zoom) {
    zoom = std::clamp(zoom, 0.05, 5.0);
    if (std::abs(zoom - zoom_) < 1e-9) return;
    const int page = current_;
    zoom_ = zoom;
    cache_.clear();
    cacheOrder_.clear();
    relayout();
    if (page > 0) goToPage(page);
    widget()->update();
}

// The zoom is pixels per page unit. With an 800×600 view and a 595×842 page the result is
// min(780/595, 580/842) = min(1.31, 0.69) = 0.69. Page 1 is measured while no page is current.
double ReportPreview::fitWholePage() {
    if (pageCount() == 0) return zoom_;
    const report::Page& p = report_->pages[std::size_t(std::max(1, current_) - 1)];
    const QSize view = viewport()->size();
    setZoom(std::min((view.width() - 2.0 * kGap) / p.width, (view.height() - 2.0 * kGap) / p.height));
    return zoom_;
}

double ReportPreview::fitPageWidth() {
    if (pageCount() == 0) return zoom_;
    const report::Page& p = report_->pages[std::size_t(std::max(1, current_) - 1)];
    // Only the width counts here, so a tall page then needs scrolling.
    setZoom((viewport()->width() - 2.0 * kGap) / p.width);
    return zoom_;
}

// Setting the scroll value first runs updateCurrent through valueChanged. The check that follows
// still makes the requested page current when the upper-third probe lands on another page, as it
// can near the end where the view cannot scroll any further.
void ReportPreview::goToPage(int page) {
    if (pageCount() == 0) return;
    page = std::clamp(page, 1, pageCount());
    verticalScrollBar()->setValue(tops_[std::size_t(page - 1)] - kGap);
    if (current_ != page) {
        current_ = page;
        emit pageChanged(page);
    }
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    relayout();
}

void ReportPreview::relayout() {
    // A page's top is the sum of the gaps and zoomed heights above it. At zoom 1 with pages 842
    // high, the tops are 10, 862 and 1714.
    tops_.clear();
    // A widget is at most QWIDGETSIZE_MAX tall: pages below that are not
    // reachable anyway, and the sum must not overflow.
    constexpr qint64 kLimit = QWIDGETSIZE_MAX;
    qint64 y = kGap;
    int width = 0;
    if (report_)
        for (const report::Page& p : report_->pages) {
            tops_.push_back(int(std::min(y, kLimit)));
            y = std::min(y + qint64(std::ceil(p.height * zoom_)) + kGap, kLimit);
            width = std::max(width, int(std::ceil(p.width * zoom_)));
        }
    // The canvas is never smaller than the viewport, so grey fills the view when the pages are
    // small or there are none.
    widget()->resize(std::max(width + 2 * kGap, viewport()->width()), std::max(int(y), viewport()->height()));
}

void ReportPreview::updateCurrent() {
    if (pageCount() == 0) {
        current_ = 0;
        return;
    }
    // The page that holds the upper third of the view.
    const int probe = verticalScrollBar()->value() + viewport()->height() / 3;
    // upper_bound finds the first page that starts below the probe, and the page before it holds
    // the probe. A probe above the first top still gives page 1.
    const auto it = std::upper_bound(tops_.begin(), tops_.end(), probe);
    const int page = std::max(1, int(it - tops_.begin()));
    if (page != current_) {
        current_ = page;
        emit pageChanged(page);
    }
}

void ReportPreview::paintPages(QPainter& p, const QRect& exposed) {
    if (!report_) return;
    // Pictures are drawn in device pixels, so pages stay sharp on high-density screens.
    const qreal ratio = devicePixelRatioF();
    const int canvasW = widget()->width();
    // Drawing starts at the last page whose top is at or above the exposed top, since that page
    // can reach down into the area. The loop stops at the first top below the exposed bottom.
    const auto first = std::upper_bound(tops_.begin(), tops_.end(), exposed.top());
    for (std::size_t k = std::size_t(std::max<std::ptrdiff_t>(0, first - tops_.begin() - 1)); k < tops_.size(); ++k) {
        if (tops_[k] > exposed.bottom()) break;
        const report::Page& page = report_->pages[k];
        const int w = int(std::ceil(page.width * zoom_)), h = int(std::ceil(page.height * zoom_));
        const QRect rect((canvasW - w) / 2, tops_[k], w, h);
        if (!rect.intersects(exposed)) continue;
        // A page over kMaxCachedPagePixels device pixels is drawn straight in, clipped to the
        // exposed part, and is never cached. A 3000×4000 device page is 12 million pixels and is
        // cached.
        if (qint64(std::ceil(w * ratio)) * qint64(std::ceil(h * ratio)) > kMaxCachedPagePixels) {
            p.save();
            p.setClipRect(rect & exposed);
            p.fillRect(rect & exposed, Qt::white);
            p.translate(rect.topLeft());
            report::RenderPage(p, page, zoom_);
            p.restore();
            // rendered_ counts every page drawing, direct or into the cache.
            ++rendered_;
            p.setPen(QColor(60, 60, 60));
            p.drawRect(rect.adjusted(0, 0, -1, -1));
            continue;
        }
        // Pictures are keyed by page index. setReport and setZoom empty the cache, so a held
        // picture belongs to the current report and zoom.
        auto it = cache_.find(int(k));
        if (it == cache_.end()) {
            QPixmap pm(QSize(std::max(1, int(w * ratio)), std::max(1, int(h * ratio))));
            pm.setDevicePixelRatio(ratio);
            pm.fill(Qt::white);
            {
                QPainter pp(&pm);
                report::RenderPage(pp, page, zoom_);
            }
            ++rendered_;
            it = cache_.insert(int(k), pm);
            cacheOrder_.push_back(int(k));
            // Beyond kCachedPages the picture inserted earliest is removed, by insertion order and
            // not by last use. The iterator is looked up again because the removal can invalidate
            // it.
            if (int(cacheOrder_.size()) > kCachedPages) {
                cache_.remove(cacheOrder_.front());
                cacheOrder_.erase(cacheOrder_.begin());
                it = cache_.find(int(k));
            }
        }
        p.drawPixmap(rect.topLeft(), *it);
        p.setPen(QColor(60, 60, 60));
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

// ---- the window ----

TfrmPrint::TfrmPrint(QWidget* parent) : QDialog(parent), printer_(QPrinter::HighResolution) {
    setObjectName("TfrmPrint");
    // retranslate runs again whenever the program language changes.
    registerForLanguage(this, [this] { retranslate(); });
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    buildControls();
    retranslate();
}

TfrmPrint::~TfrmPrint() = default;

// Modes outside 0 to 2 are ignored. A mode with no builder falls back to what buildReport does
// without one.
void TfrmPrint::setBuilder(int mode, Builder builder) {
    if (mode >= 0 && mode <= 2) builders_[mode] = std::move(builder);
}

void TfrmPrint::buildControls() {
    auto* bar = new QWidget(this);
    bar->setObjectName("bsSkinToolBarPrint");
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    QStyle* st = style();
    auto tool = [&](const char* name, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(bar);
        b->setObjectName(name);
        b->setIcon(st->standardIcon(icon));
        b->setAutoRaise(true);
        barLayout->addWidget(b);
        return b;
    };
    butP_ = tool("butP", QStyle::SP_DialogApplyButton);
    connect(butP_, &QToolButton::clicked, this, &TfrmPrint::butPClick);
    bS_ = tool("bS", QStyle::SP_DialogSaveButton);
    connect(bS_, &QToolButton::clicked, this, &TfrmPrint::bSClick);
    bO_ = tool("bO", QStyle::SP_DialogOpenButton);
    connect(bO_, &QToolButton::clicked, this, &TfrmPrint::bOClick);
    bE_ = tool("bE", QStyle::SP_FileDialogDetailedView);
    exportMenu_ = new QMenu(bE_);
    // The six items match the six formats in order, and retranslate sets their texts by the same
    // index.
    const char* names[6] = {"E1", "E2", "E3", "E4", "E5", "E6"};
    const report::ExportFormat formats[6] = {report::ExportFormat::Rtf, report::ExportFormat::Html,
                                             report::ExportFormat::SpreadsheetXml, report::ExportFormat::Xlsx,
                                             report::ExportFormat::Pdf, report::ExportFormat::Png};
    for (int k = 0; k < 6; ++k) {
        exportItems_[k] = exportMenu_->addAction(QString());
        exportItems_[k]->setObjectName(names[k]);
        const report::ExportFormat f = formats[k];
        connect(exportItems_[k], &QAction::triggered, this, [this, f] { exportClick(f); });
    }
    bE_->setMenu(exportMenu_);
    bE_->setPopupMode(QToolButton::InstantPopup);

    zoomBox_ = new QSpinBox(bar);
    zoomBox_->setObjectName("WS");
    // The box allows 0, but setZoom raises any value below 5 % to 5 %.
    zoomBox_->setRange(0, 500);
    zoomBox_->setValue(100);
    zoomBox_->setSuffix(QStringLiteral(" %"));
    // With tracking off, a typed zoom is applied only on Enter or loss of focus, not after every
    // digit.
    zoomBox_->setKeyboardTracking(false);
    barLayout->addSpacing(8);
    barLayout->addWidget(zoomBox_);
    connect(zoomBox_, &QSpinBox::valueChanged, this, [this](int v) { preview_->setZoom(v / 100.0); });
    wholePage_ = tool("WholeP", QStyle::SP_TitleBarMaxButton);
    connect(wholePage_, &QToolButton::clicked, this, [this] {
        // The box is set with its signal blocked, so the fitted zoom is not rounded to a whole
        // percent and applied again. Without the block, 0.689 would become 69 and then 0.69.
        const QSignalBlocker block(zoomBox_);
        zoomBox_->setValue(int(std::lround(preview_->fitWholePage() * 100)));
    });
    pageWidth_ = tool("WidthP", QStyle::SP_ToolBarHorizontalExtensionButton);
    connect(pageWidth_, &QToolButton::clicked, this, [this] {
        const QSignalBlocker block(zoomBox_);
        zoomBox_->setValue(int(std::lround(preview_->fitPageWidth() * 100)));
    });
    barLayout->addSpacing(8);
    first_ = tool("pF", QStyle::SP_MediaSkipBackward);
    previous_ = tool("pP", QStyle::SP_MediaSeekBackward);
    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName("bsNp");
    // showReport widens the range once the page count is known.
    pageBox_->setRange(1, 1);
    pageBox_->setKeyboardTracking(false);
    barLayout->addWidget(pageBox_);
    next_ = tool("pN", QStyle::SP_MediaSeekForward);
    last_ = tool("pL", QStyle::SP_MediaSkipForward);
    connect(first_, &QToolButton::clicked, this, [this] { preview_->goToPage(1); });
    connect(previous_, &QToolButton::clicked, this, [this] { preview_->goToPage(preview_->currentPage() - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { preview_->goToPage(preview_->currentPage() + 1); });
    connect(last_, &QToolButton::clicked, this, [this] { preview_->goToPage(preview_->pageCount()); });
    // Changes made by onPageChanged are blocked, so this reacts only to the user.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) {
        if (v != preview_->currentPage()) preview_->goToPage(v);
    });
    barLayout->addSpacing(8);
    pageStatus_ = new QLabel(bar);
    pageStatus_->setObjectName("PageStatus");
    barLayout->addWidget(pageStatus_);
    barLayout->addStretch(1);
    exit_ = tool("bExit", QStyle::SP_DialogCloseButton);
    exit_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Closing accepts the dialog, which ends the exec in openReport or showPrepared.
    connect(exit_, &QToolButton::clicked, this, &QDialog::accept);

    preview_ = new ReportPreview(this);
    connect(preview_, &ReportPreview::pageChanged, this, &TfrmPrint::onPageChanged);
    // The notice is a child of the preview, so it floats over the pages; prepareReport centres it.
    waiting_ = new QLabel(preview_);
    waiting_->setObjectName("WaitingNotice");
    waiting_->setFixedSize(250, 50);
    waiting_->setAlignment(Qt::AlignCenter);
    waiting_->setWordWrap(true);
    waiting_->setFrameShape(QFrame::Box);
    waiting_->setAutoFillBackground(true);
    QFont f = waiting_->font();
    f.setPointSize(10);
    waiting_->setFont(f);
    waiting_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(preview_, 1);
    // eventFilter catches wheel events over the window and the toolbar.
    installEventFilter(this);
    bar->installEventFilter(this);

    pageDialog_ = new TfrmPrintPage(this);
}

void TfrmPrint::retranslate() {
    // The title row of a prepared report, when set, is kept after a language change.
    setWindowTitle(uiText(titleRow_ ? titleRow_ : kMsgPrintLayout));
    butP_->setToolTip(uiText(kMsgPrint));
    bS_->setToolTip(uiText(kMsgSave));
    bO_->setToolTip(uiText(kMsgOpen));
    bE_->setToolTip(uiText(kMsgExport));
    exportItems_[0]->setText(uiText(kMsgRtf));
    exportItems_[1]->setText(uiText(kMsgHtml));
    exportItems_[2]->setText(uiText(kMsgXml));
    exportItems_[3]->setText(uiText(kMsgOle));
    exportItems_[4]->setText(pdfItemText());
    exportItems_[5]->setText(pngItemText());
    zoomBox_->setToolTip(uiText(kMsgScale));
    wholePage_->setToolTip(uiText(kMsgWholePage));
    pageWidth_->setToolTip(uiText(kMsgPageWidth));
    first_->setToolTip(uiText(kMsgFirst));
    previous_->setToolTip(uiText(kMsgPrevious));
    next_->setToolTip(uiText(kMsgNext));
    last_->setToolTip(uiText(kMsgLast));
    pageBox_->setToolTip(uiText(kMsgCurrentPage));
    exit_->setText(uiText(kMsgClose));
    waiting_->setText(uiText(kMsgWaiting));
    pageDialog_->retranslate();
}

bool TfrmPrint::eventFilter(QObject* watched, QEvent* event) {
    // The wheel anywhere over the window scrolls the preview.
    if (event->type() == QEvent::Wheel && watched != preview_->viewport() && watched != zoomBox_ && watched != pageBox_) {
        QApplication::sendEvent(preview_->verticalScrollBar(), event);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPrint::setStartFolder(const QString& folder) {
    // Only an empty folder is filled in, so a folder the user has already picked is kept.
    for (QString* f : {&saveFolder_, &openFolder_, &exportFolder_})
        if (f->isEmpty()) *f = folder;
}

void TfrmPrint::showStatus(const StatusMessage& m) {
    // The last status is kept so clearPageStatus can tell a page notice from a warning.
    lastStatus_ = m;
    if (sources_.status) sources_.status(m);
}

// The mode is clamped to 0..2, the indices of builders_. The title row is reset, and the preview
// is emptied before the build.
void TfrmPrint::prepareReport(int mode) {
    mode_ = std::clamp(mode, 0, 2);
    titleRow_ = 0;
    setWindowTitle(uiText(kMsgPrintLayout));
    opened_ = true;
    showStatus({});
    report_ = {};
    preview_->setReport(&report_);
    if (!isVisible()) show();
    // The notice is centred over the preview once the window has its size.
    waiting_->move((preview_->width() - waiting_->width()) / 2, (preview_->height() - waiting_->height()) / 2);
    waiting_->show();
    waiting_->raise();
    // This lets the waiting notice paint before a build that may take a while.
    QApplication::processEvents();
    buildReport();
    pageBox_->setValue(1);
    preview_->setFocus();
}

void TfrmPrint::openReport(int mode) {
    // The modal path opens maximized and blocks in exec until the window closes. opened_ is
    // cleared only after that.
    setWindowState(windowState() | Qt::WindowMaximized);
    setModal(true);
    prepareReport(mode);
    exec();
    opened_ = false;
    clearPageStatus();
}

void TfrmPrint::clearPageStatus() {
    // "Page 3 of 3" means nothing once the window is closed; a warning stays.
    if (lastStatus_.icon == IconNone && !lastStatus_.text.empty()) showStatus({});
}

// Shows a ready report without the builders or the waiting notice. A non-modal call returns at
// once and leaves the window open.
void TfrmPrint::showPrepared(report::Report report, bool modal, int titleRow) {
    showStatus({});
    titleRow_ = titleRow;
    setWindowTitle(uiText(titleRow_ ? titleRow_ : kMsgPrintLayout));
    report_ = std::move(report);
    if (modal) {
        setWindowState(windowState() | Qt::WindowMaximized);
        setModal(true);
    }
    if (!isVisible()) show();
    waiting_->hide();
    showReport();
    pageBox_->setValue(1);
    preview_->setFocus();
    if (modal) {
        exec();
        clearPageStatus();
    }
}

void TfrmPrint::buildReport() {
    report::PrintSettings settings;
    // The printer keeps the user's choice; each report takes its own from it.
    const report::Orientation chosen = printer_.pageLayout().orientation() == QPageLayout::Landscape
                                           ? report::Orientation::Landscape
                                           : report::Orientation::Portrait;
    // The orientation depends on the mode, on PrintStyle (1 when there are no options) and on the
    // printer's current orientation.
    settings.orientation =
        report::ReportOrientation(mode_, sources_.options ? sources_.options->PrintStyle : 1, chosen);
    settings.dateTime = report::ReportDateTime(messages().language());
    settings.header = sources_.header ? sources_.header() : std::string();
    report::TapeLegend legend;
    const report::QtTextMeasurer measurer;
    // Without store or options the report stays as empty as prepareReport left it. A mode 0 or 2
    // without a builder is also left empty.
    if (sources_.store && sources_.options) {
        LayoutStore& store = *sources_.store;
        // Activation: the report marks are cleared and the legend built first.
        report::ClearReportMarks(store, store.ShownSlot);
        legend = report::BuildTapeLegend(store, store.ShownSlot);
        if (builders_[mode_]) {
            report_ = builders_[mode_](sources_, legend, settings, measurer);
        } else if (mode_ == 1) {
            report::CutReportInput in;
            in.store = &store;
            in.slot = store.ShownSlot;
            in.options = sources_.options;
            if (sources_.materialNames) in.materialNames = sources_.materialNames();
            // With no callback the cut lines are off, and the detail row count is -1.
            in.showCutLines = sources_.showCutLines && sources_.showCutLines();
            in.legend = legend;
            in.detailRowCount = sources_.detailRowCount ? sources_.detailRowCount() : -1;
            report_ = report::BuildCutReport(in, messages(), measurer, settings);
        }
    }
    waiting_->hide();
    showReport();
}

void TfrmPrint::showReport() {
    preview_->setReport(&report_);
    // An empty report still gives the page box the range 1 to 1.
    const int n = std::max(1, preview_->pageCount());
    pageBox_->setRange(1, n);
    // The zoom is applied again to the new report; setZoom does nothing when the value is
    // unchanged.
    preview_->setZoom(zoomBox_->value() / 100.0);
    if (preview_->pageCount() > 0) {
        preview_->goToPage(1);
        // goToPage(1) does not signal when page 1 is already current, so the page box and the
        // status are refreshed here directly.
        onPageChanged(1);
    } else {
        pageStatus_->clear();
    }
}

void TfrmPrint::onPageChanged(int page) {
    {
        // The signal is blocked so that setting the box does not call goToPage again.
        const QSignalBlocker block(pageBox_);
        pageBox_->setValue(page);
    }
    const QString text = uiText(kMsgPage) + QLatin1Char(' ') + QString::number(page) + uiText(kMsgOf) +
                         QString::number(preview_->pageCount());
    pageStatus_->setText(text);
    // The page text also goes to the status callback with no icon; clearPageStatus later
    // recognises it by that.
    showStatus({text.toStdString(), IconNone, 0});
}

namespace {

// A printer for one job, set up as the user chose `from`.
void copySetup(const QPrinter& from, QPrinter& job) {
    // Only native output takes the chosen printer's name; output to a file is directed by the
    // output file name.
    job.setOutputFormat(from.outputFormat());
    if (from.outputFormat() == QPrinter::NativeFormat) job.setPrinterName(from.printerName());
    job.setOutputFileName(from.outputFileName());
    job.setPageLayout(from.pageLayout());
    job.setCopyCount(from.copyCount());
    job.setCollateCopies(from.collateCopies());
    job.setColorMode(from.colorMode());
    job.setDuplex(from.duplex());
    job.setPageOrder(from.pageOrder());
    job.setDocName(from.docName());
    job.setResolution(from.resolution());
}

// PDF format, or any output file name, counts as printing to a file.
bool printsToFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty();
}

}  // namespace

QString TfrmPrint::printerRefusal() const {
    // Without a printer Qt falls back to PDF output with no file: that is
    // no printer, not a file the user chose.
    if (printsToFile(printer_)) return printer_.outputFileName().isEmpty() ? uiText(kMsgNoPrinter) : QString();
    // Native output needs a printer name and a valid printer.
    if (printer_.printerName().isEmpty()) return uiText(kMsgNoPrinter);
    if (!printer_.isValid()) return uiText(kMsgPrinterUnavailable);
    return {};
}

void TfrmPrint::showPrintFailure(const QString& reason) {
    const bool toFile = printsToFile(printer_);
    QString name = toFile ? printer_.outputFileName() : printer_.printerName();
    // A blank name is shown as the "none" text. A file is shown with a PDF prefix and native
    // separators.
    if (name.trimmed().isEmpty()) name = uiText(kMsgNone);
    else if (toFile) name = QStringLiteral("PDF ") + QDir::toNativeSeparators(name);
    const QString text = uiText(kMsgPrintFailed) + name + QStringLiteral("\n") + reason;
    // The error box is used when set, otherwise the warning box; with neither, nothing is shown.
    const auto& box = prompts_.error ? prompts_.error : prompts_.warning;
    if (box) box(this, text);
}

// Returns true only when report::PrintReport succeeds. Each job is a new QPrinter with a copy of
// the user's setup, so printer_ itself is never started.
bool TfrmPrint::printPages(const std::vector<int>& pages) {
    if (pages.empty() || report_.pages.empty()) return false;
    if (const QString refusal = printerRefusal(); !refusal.isEmpty()) {
        showPrintFailure(refusal);
        return false;
    }
    QPrinter job(QPrinter::HighResolution);
    copySetup(printer_, job);
    if (report::PrintReport(report_, job, pages)) return true;
    // A job that a failure left active is aborted before the message is shown.
    if (job.printerState() == QPrinter::Active) job.abort();
    showPrintFailure(printsToFile(printer_) ? uiText(kMsgCannotWrite) + QDir::toNativeSeparators(job.outputFileName())
                                            : uiText(kMsgJobNotTaken));
    return false;
}

void TfrmPrint::butPClick() {
    // The count is set each time, so the dialog checks a typed list against this report.
    pageDialog_->setPageCount(preview_->pageCount());
    if (pageDialog_->exec() != QDialog::Accepted) return;
    const std::vector<int> pages = pageDialog_->pagesToPrint(preview_->currentPage(), preview_->pageCount());
    // A choice that gives no pages prints nothing and shows nothing.
    if (!pages.empty() && !report_.pages.empty()) printPages(pages);
}

bool TfrmPrint::saveReportTo(const QString& path) {
    std::string error;
    // A failed save is reported in the status line with the path and the error text, and the
    // report stays as it is.
    if (!report::SaveReportFile(report_, path.toStdString(), &error)) {
        showStatus({uiText(kMsgFileDestroyed).toStdString() + " \"" + path.toStdString() + "\". " + error, IconError, 20});
        return false;
    }
    return true;
}

bool TfrmPrint::openReportFrom(const QString& path) {
    report::DecodedReport d = report::LoadReportFile(path.toStdString());
    if (!d.report) {
        // The preview keeps what it showed.
        if (isNotRegular(pathKind(path.toStdString()))) {
            showStatus(notRegularFileMessage(QFileInfo(path).fileName().toStdString(), messages()));
            return false;
        }
        showStatus({uiText(kMsgFileDestroyed).toStdString() + " \"" + QFileInfo(path).fileName().toStdString() +
                        "\". " + uiText(kMsgInputError).toStdString(),
                    IconError, 20});
        return false;
    }
    // The loaded report replaces the built one; the mode and the window title are left as they
    // were.
    report_ = std::move(*d.report);
    showReport();
    return true;
}

bool TfrmPrint::exportTo(report::ExportFormat format, const QString& path) {
    QString error;
    // The export error text is shown just as the export function gave it.
    if (!report::ExportReport(report_, format, path, &error)) {
        showStatus({error.toStdString(), IconError, 20});
        return false;
    }
    return true;
}

void TfrmPrint::bSClick() {
    QString name = QFileDialog::getSaveFileName(this, uiText(kMsgSaveReport), saveFolder_, QStringLiteral("*.fr3"));
    if (name.isEmpty()) return;
    // The suffix check ignores case, so "plan" is saved as "plan.fr3" and "PLAN.FR3" is kept as it
    // is.
    if (!name.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive)) name += QStringLiteral(".fr3");
    // Each dialog remembers its own last folder for the next time.
    saveFolder_ = QFileInfo(name).absolutePath();
    saveReportTo(name);
}

void TfrmPrint::bOClick() {
    const QString name = QFileDialog::getOpenFileName(this, uiText(kMsgOpenReport), openFolder_, QStringLiteral("*.fr3"));
    if (name.isEmpty()) return;
    openFolder_ = QFileInfo(name).absolutePath();
    openReportFrom(name);
}

void TfrmPrint::exportClick(report::ExportFormat format) {
    QString name = QFileDialog::getSaveFileName(this, uiText(kMsgExport), exportFolder_, filterFor(format));
    if (name.isEmpty()) return;
    const QString ext = report::ExportExtension(format);
    // The format's extension is added only when the name has no suffix at all, so "report.v2"
    // keeps its suffix.
    if (QFileInfo(name).suffix().isEmpty()) name += ext;
    exportFolder_ = QFileInfo(name).absolutePath();
    exportTo(format, name);
}

}  // namespace kalvex
