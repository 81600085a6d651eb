#pragma once
// The calculation in the window: "Выполнить расчет" prepares the job on the
// window's thread and runs the search on its own thread (`MyThread`), the
// progress panel follows it, and the completion handler shows the result.

#include <QElapsedTimer>
#include <QObject>

#include "core/engine/runner.h"
#include "core/engine/store.h"

class QTimer;

namespace kalvex {

class TfrmMain;

class CalculationController : public QObject {
    Q_OBJECT
public:
    CalculationController(TfrmMain& window, LayoutStore& store, QObject* parent = nullptr);
    ~CalculationController() override;

    // bsSkinSpeedButton10Click
    void run();
    // bsSkinButton3Click
    void stop();
    bool running() const { return runner_.running() || busy_; }

signals:
    // Before the search starts writing a slot that the window may be showing
    // (a full history reuses slot 100): the diagrams must let go of it.
    void shownSlotAboutToBeRewritten();
    // The completion handler's steps that belong to the diagrams: rebuild
    // the view of `slot` and add the history entry.
    void completed(int slot, bool stopped);

private:
    void onProgress(int placed);
    void onFinished();
    void onTick();
    QString elapsedText() const;

    TfrmMain& window_;
    LayoutStore& store_;
    CalculationRunner runner_;
    QTimer* timer2_;
    QElapsedTimer clock_;
    bool busy_ = false;
    bool stopped_ = false;
};

}  // namespace kalvex
