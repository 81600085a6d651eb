#pragma once
// The page "Диаграммы раскроя": the sheet diagrams of the shown layout in
// `SBR`, the strip of unplaced details in `SBU`, the information panel
// `PSD`, the zoom, cut lines, history, grouping, placement list and the
// saved layout files.

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/app/options.h"
#include "core/common/status.h"
#include "core/diagrams/diagram_view.h"
#include "core/diagrams/history.h"
#include "core/diagrams/layout_file.h"
#include "core/engine/store.h"
#include "core/job/catalogue.h"
#include "ui/diagrams/diagram_controls.h"

class QAction;
class QComboBox;
class QLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QSlider;
class QSpinBox;
class QToolButton;

namespace kalvex {

class DiagramEditing;
class RollUpPanel;
class TfrmDetail;

class DiagramsPage : public QWidget {
    Q_OBJECT
public:
    explicit DiagramsPage(QWidget* parent = nullptr);
    ~DiagramsPage() override;

    // ---- what the window gives the page ----
    void setStore(LayoutStore* store);
    void setCatalogue(const Catalogue* catalogue) { catalogue_ = catalogue; }
    // Null: the page uses the defaults.
    void setOptions(const Options* options);
    // MatI / ImLM: one picture per material index (16 x 16 is used as it is,
    // any other size is scaled).
    void setTextures(const QList<QPixmap>& textures);
    // The detail table's row count, for grouping; unset: the largest detail
    // number of the shown slot.
    void setDetailRowCount(std::function<int()> rows) { detailRowCount_ = std::move(rows); }
    // Where status messages go; unset: the main window's ShowStatus when the
    // page sits in one.
    void setStatusSink(std::function<void(const StatusMessage&)> sink) { statusSink_ = std::move(sink); }
    // The Yes/No question before a save overwrites a file; true is Yes.
    void setOverwriteQuestion(std::function<bool(const QString& text)> ask) { askOverwrite_ = std::move(ask); }

    // The end of a calculation that filled and shows `slot`: rebuilds the
    // diagrams, adds the history entry and resets the viewing mode.
    void onCalculationCompleted(int slot);

    // Before a calculation rewrites the slot on show (a full history reuses
    // slot 100): the controls are freed so that nothing reads the slot while
    // the calculation thread writes it. The next rebuild shows a layout again.
    void releaseShownSlot();
    // While a calculation runs nothing may restore, refresh, regroup or
    // save: the commands are disabled and each refuses as well.
    void setCalculationRunning(bool running);
    bool calculationRunning() const;

    // ---- the page's operations ----
    void RebuildDiagrams(float zoom);
    void RebuildUnplacedBox(float scale);
    void applyZoom();                   // bS: Enter or its buttons
    void setShowCutLines(bool show);    // bVR
    void setShowCutNumbers(bool show);  // bCutNumbers
    // Writes the drawings (.dxf or .svg by the name; .dxf added otherwise) of
    // every sheet layout, or of the sheet last under the mouse; the status
    // line names the files or the failure.
    bool exportDrawings(const QString& fileName, bool allSheets);
    void refreshDiagrams();             // bRefresh
    void pickHistoryItem(int index);    // bsSkinHistory, on close-up
    void showUniqueSheets();            // MenuItem4
    void showAllSheets();               // MenuItem5
    void fillDetailPlacement();         // bSDET without showing the window
    void showDetailPlacement();         // bSDET
    // bSL / bOL after their dialogs; false when nothing was written / restored.
    bool saveLayoutTo(const QString& chosenName);
    bool openLayoutFrom(const QString& fileName);
    // The layout of the last session, with its own entry in the list of
    // previous layouts and no message of its own.
    bool restoreSessionLayout(const QString& fileName, const QString& historyEntry);
    // The page's show handler.
    void onPageShown();
    // Texts of the current language.
    void retranslate();

    // ---- state for the window and tests ----
    const DiagramViewState& viewState() const { return view_; }
    const LayoutHistory& history() const { return history_; }
    QList<MList*> diagrams() const;
    const UnplacedStrip* unplacedStrip() const { return strip_; }
    QScrollArea* diagramBox() const { return diagramBox_; }  // SBR
    QWidget* diagramCanvas() const { return canvas_; }
    QStringList infoLines() const { return infoLines_; }
    QString infoCaption() const;
    TfrmDetail* detailWindow();
    const StatusMessage& lastStatus() const { return lastStatus_; }
    // Drag and drop, rests and the edit history.
    DiagramEditing* editing() const { return editing_; }

    // A status message from a window the page opened.
    void setStatusMessage(const StatusMessage& message) { showStatus(message); }
    // The print-style item of `style` (1 N110, 2 N210, 3 Kalvex11) is checked.
    void setPrintStyleChecked(int style);

signals:
    // A saved layout was restored and is now the shown slot.
    void layoutRestored(int slot);
    // bPrint (style 0: the current PrintStyle), N110, N210, Kalvex11.
    void printRequested(int mode, int style);
    // bPSet.
    void printerSetupRequested();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class DiagramEditing;
    friend class RestsPanel;
    void buildControls();
    void buildPrintButtons(QWidget* bar, QLayout* barLayout);
    void buildDrawingButtons(QWidget* bar);
    void chooseDrawingFile(bool allSheets);
    // The diagram of plan entry `i` with its detail and rest tiles.
    MList* createDiagram(std::size_t i);
    // A big layout gets its diagrams as they come near the visible part of
    // the scroll box: thousands of sheet controls took a second to build.
    void createVisibleDiagrams();
    void deriveCutLines();
    void enableDiagramButtons();
    void refreshHistoryCombo();
    void setInfo(const QString& caption, const std::vector<std::string>& lines);
    void clearInfo();
    void onDiagramHovered(MList* diagram, const TDetail* detail, const TRest* rest);
    void onStripHovered(const TDetail* detail);
    void showStatus(const StatusMessage& message);
    QString materialName(int index) const;
    // The pictures of the shown slot's materials, found by catalogue number.
    void mapTexturesToShownSlot();
    void bSLClick();
    void bOLClick();
    int detailKinds() const;
    int diagramClientWidth() const;

    LayoutStore* store_ = nullptr;
    const Catalogue* catalogue_ = nullptr;
    const Options* options_ = nullptr;
    Options defaultOptions_;
    QList<QPixmap> catalogueTextures_;  // by catalogue position of now
    std::function<int()> detailRowCount_;
    std::function<void(const StatusMessage&)> statusSink_;
    std::function<bool(const QString&)> askOverwrite_;

    DiagramViewState view_;
    DiagramPaintContext paint_;
    LayoutHistory history_;
    StatusMessage lastStatus_;
    QStringList infoLines_;
    int builtForWidth_ = 0;
    bool calculating_ = false;
    // The plan of the last rebuild, and which of its diagrams exist. A
    // diagram made after the rebuild takes its tiles from the store, which
    // editing may have changed since.
    DiagramPlan plan_;
    std::vector<MList*> planned_;
    bool rebuilding_ = false;

    QScrollArea* diagramBox_ = nullptr;   // SBR
    QWidget* canvas_ = nullptr;           // SBR's contents
    RollUpPanel* unplacedPanel_ = nullptr;  // PUD
    QScrollArea* unplacedBox_ = nullptr;  // SBU
    UnplacedStrip* strip_ = nullptr;
    RollUpPanel* infoPanel_ = nullptr;    // PSD
    QLabel* infoLabel_ = nullptr;         // sLD
    QLabel* zoomLabel_ = nullptr;
    QSpinBox* zoomBox_ = nullptr;         // bS
    QSlider* zoomTrack_ = nullptr;
    QToolButton* cutLinesButton_ = nullptr;  // bVR
    QToolButton* cutNumbersButton_ = nullptr;     // bCutNumbers
    QToolButton* exportDrawingButton_ = nullptr;  // bExportDrawing
    QAction* exportShownItem_ = nullptr;
    QAction* exportAllItem_ = nullptr;
    std::pair<int, int> hoveredSheet_{-1, -1};  // material and sheet index last under the mouse
    QToolButton* refreshButton_ = nullptr;   // bRefresh
    QToolButton* viewModeButton_ = nullptr;  // bVL
    QMenu* viewModeMenu_ = nullptr;          // PUVL
    QAction* uniqueSheetsItem_ = nullptr;    // MenuItem4
    QAction* allSheetsItem_ = nullptr;       // MenuItem5
    QToolButton* placementButton_ = nullptr; // bSDET
    QToolButton* saveButton_ = nullptr;      // bSL
    QToolButton* openButton_ = nullptr;      // bOL
    QLabel* historyLabel_ = nullptr;
    QComboBox* historyBox_ = nullptr;        // bsSkinHistory
    QLabel* headerLabel_ = nullptr;
    QLineEdit* headerEdit_ = nullptr;        // RHeader
    QToolButton* printButton_ = nullptr;     // bPrint
    QAction* printStyleItems_[3] = {};       // N110, N210, Kalvex11
    QToolButton* printerButton_ = nullptr;   // bPSet
    QPointer<TfrmDetail> detailWindow_;
    DiagramEditing* editing_ = nullptr;
};

}  // namespace kalvex
