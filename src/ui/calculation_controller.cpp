#include "ui/calculation_controller.h"

#include <QDateTime>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QToolButton>

#include "core/engine/preparation.h"
#include "core/engine/calculate.h"
#include "core/engine/placed_details.h"
#include "core/engine/slot_memory.h"
#include "ui/job/job_grid.h"
#include "ui/job/job_tables_view.h"
#include "ui/main_window.h"
#include "ui/pages/data_page.h"
#include "ui/ui_text.h"

namespace kalvex {

CalculationController::CalculationController(TfrmMain& window, LayoutStore& store, QObject* parent)
    : QObject(parent), window_(window), store_(store) {
    timer2_ = new QTimer(this);
    timer2_->setObjectName("Timer2");
    timer2_->setInterval(1000);
    connect(timer2_, &QTimer::timeout, this, &CalculationController::onTick);
    connect(window_.stopButton(), &QPushButton::clicked, this, &CalculationController::stop);
}

CalculationController::~CalculationController() {
    // The runner's destructor stops and joins the thread; its callbacks then
    // find no controller, as they are queued to this object.
    runner_.requestStop();
    runner_.wait();
}

void CalculationController::run() {
    if (running()) return;
    // A material renamed or deleted elsewhere since the last page change
    // must not reach the layout under its old name.
    if (!window_.refreshCatalogueForCalculation()) return;
    JobTablesView* view = window_.dataPage()->jobTables();
    auto random = std::make_unique<LcgRandom>(std::uint32_t(QDateTime::currentMSecsSinceEpoch()));
    if (store_.NextSlot == store_.ShownSlot) emit shownSlotAboutToBeRewritten();
    const PreparedJob job = PrepareJob(view->tables(), view->catalogue(), window_.options(), store_, *random);
    view->tablesReset();
    if (!job.ok) {
        // F9 works on every page; the refusal is about the job tables.
        window_.showPage(TfrmMain::PageData);
        if (!job.status.empty()) window_.ShowStatus(job.status);
        if (job.failure == PreparationFailure::SheetTable) view->sheetGrid()->setFocus();
        if (job.failure == PreparationFailure::DetailTable) view->detailGrid()->setFocus();
        return;
    }

    busy_ = true;
    stopped_ = false;
    window_.elapsedLabel()->clear();
    clock_.start();
    timer2_->start();
    window_.ShowStatus(job.status);
    // Counted in placed details: sheets left spare close in a burst at the
    // end, so a gauge of sheets stood still most of the time.
    constexpr int kMsgPlacedOfDetails = 590;
    window_.progressGauge()->setRange(0, std::max(1, job.detailMaximum));
    window_.progressGauge()->setFormat(uiText(kMsgPlacedOfDetails));
    window_.progressGauge()->setValue(0);
    window_.setCalculationRunning(true);
    window_.dataPage()->runButton()->setEnabled(false);

    // The callbacks run on the calculating thread; the window hears of them
    // through queued calls only.
    runner_.start(
        store_, job.slot, job.settings, std::move(random), {},
        [this](const SearchOutcome&) { QMetaObject::invokeMethod(this, [this] { onFinished(); }, Qt::QueuedConnection); },
        [this](int placed) {
            QMetaObject::invokeMethod(this, [this, placed] { onProgress(placed); }, Qt::QueuedConnection);
        });
}

void CalculationController::stop() {
    if (!running()) return;
    stopped_ = true;
    runner_.requestStop();
}

void CalculationController::onProgress(int placed) { window_.progressGauge()->setValue(placed); }

void CalculationController::onTick() { window_.elapsedLabel()->setText(elapsedText()); }

QString CalculationController::elapsedText() const {
    return QTime(0, 0).addMSecs(int(std::min<qint64>(clock_.elapsed(), 86399999))).toString("H:mm:ss");
}

void CalculationController::onFinished() {
    runner_.wait();
    busy_ = false;
    timer2_->stop();
    window_.showPage(TfrmMain::PageDiagrams);
    window_.progressGauge()->setValue(window_.progressGauge()->maximum());
    window_.setCalculationRunning(false);

    JobTablesView* view = window_.dataPage()->jobTables();
    FinishCalculation(store_, window_.options().PlaceBottomUp != 0, view->shapeStore());
    ReleaseOldSlots(store_, kHistoryByteBudget);
    const QString shown = window_.elapsedLabel()->text();
    window_.ShowStatus(CompletionMessage(stopped_, shown.isEmpty() ? "0:00" : shown.toStdString(),
                                         UnplacedDetailCount(store_, store_.ShownSlot)));
    view->setLayoutComputed(true);
    window_.dataPage()->runButton()->setEnabled(true);
    emit completed(store_.ShownSlot, stopped_);
}

}  // namespace kalvex
