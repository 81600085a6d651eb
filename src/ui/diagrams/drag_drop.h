#pragma once
// Manual editing on the diagrams page: dragging detail tiles between sheet
// diagrams and the unplaced strip (Qt drag objects, each target deciding
// whether it accepts), the turning click, Alt + right click emptying a
// sheet, clicks marking rests, the rest name editor `ERname`, unmarking
// rests, and undo / redo of the edits of the shown layout.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <vector>

#include "core/editing/layout_editor.h"
#include "core/engine/random.h"

class QDragMoveEvent;
class QDropEvent;
class QLineEdit;
class QMimeData;
class QMouseEvent;
class QToolButton;

namespace kalvex {

class DiagramsPage;
class MList;
class RestsPanel;
class TDM;
class TDetail;

inline constexpr const char* kDetailMimeType = "application/x-kalvex3-detail";

class DiagramEditing : public QObject {
    Q_OBJECT
public:
    explicit DiagramEditing(DiagramsPage* page);
    ~DiagramEditing() override;

    // The editor of the page's store (made anew when the store changes).
    LayoutEditor& editor();
    const DragState& dragState() const { return drag_; }
    QLineEdit* nameEditor() const { return erName_; }  // ERname
    RestsPanel* restsPanel() const { return restsPanel_; }
    QToolButton* undoButton() const { return undoButton_; }
    QToolButton* redoButton() const { return redoButton_; }

    // Edits are refused while this answers true (a calculation runs);
    // unset: the main window's calculation state.
    void setBusyCheck(std::function<bool()> busy) { busy_ = std::move(busy); }
    // Yes/No questions; unset: a message box.
    void setQuestion(std::function<bool(const QString&)> ask) { ask_ = std::move(ask); }
    bool ask(const QString& question) const;
    // The data module for rest names and storing; unset: the main window's.
    void setStock(TDM* tdm) { stock_ = tdm; }
    TDM* stock() const;
    void setRandomSeed(std::uint32_t seed) { random_.setSeed(seed); }

    // bRdelete: asks, then unmarks every rest of the shown layout. False
    // when there was nothing to unmark or the answer was No.
    bool unmarkAllRests();
    void undo();
    void redo();
    void retranslate();
    bool busy() const;

    // After an edit: the diagrams take their sheets' records and tiles
    // again; `strip` rebuilds the unplaced strip as well.
    void refreshDiagram(int matIndex, int sheetIndex);
    void refreshAll();
    void updateActions();
    DiagramsPage* page() const { return page_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Press {
        QPointer<QWidget> widget;  // the diagram or the strip
        QPoint pos;
        Qt::MouseButton button = Qt::NoButton;
        std::int32_t detailId = -1;  // -1: the press was on the free sheet
        int matIndex = 0;
        bool dragged = false;
    };

    void attach(QWidget* widget);
    bool diagramEvent(MList* diagram, QEvent* event);
    bool stripEvent(QWidget* target, QEvent* event);
    bool pressOnDiagram(MList* diagram, QMouseEvent* event);
    void pressOnStrip(QMouseEvent* event);
    bool moveWhilePressed(QMouseEvent* event);
    void releaseAfterPress(QMouseEvent* event);
    void startDrag(const TDetail& tile, QWidget* source, TileSource kind, std::int32_t sheetCopies);
    void turnTile(QWidget* widget, std::int32_t detailId, int matIndex);
    void markRestAt(MList* diagram, const QPoint& pos);
    void openNameEditor(MList* diagram, const QRect& tileRect, const QString& name, std::int32_t number);
    void applyNameEditor();
    void afterEdit();
    MList* diagramOf(int matIndex, int sheetIndex) const;
    bool ourDrag(const QMimeData* mime) const;
    // The drag-over of a diagram at `p` (its client pixels); a refusal is
    // said on the status line.
    EditAnswer dragOver(MList* diagram, const QPoint& p);
    // A refused edit's reason on the status line, once per reason; cleared
    // when a drag finds a place again.
    void sayRefusal(const EditAnswer& answer, bool everyTime = false);
    void clearRefusal();

    DiagramsPage* page_;
    // Compared in the event filter, which also sees the page's own teardown.
    QPointer<QWidget> canvas_;
    std::unique_ptr<LayoutEditor> editor_;
    DragState drag_;
    QPointer<MList> dragSource_;
    Press press_;
    LcgRandom random_;
    StatusMessage refusalShown_;
    std::function<bool()> busy_;
    std::function<bool(const QString&)> ask_;
    TDM* stock_ = nullptr;
    LayoutStore* editorStore_ = nullptr;
    QLineEdit* erName_ = nullptr;
    std::int32_t erNameTag_ = 0;
    RestsPanel* restsPanel_ = nullptr;
    QToolButton* restsButton_ = nullptr;   // bRS
    QToolButton* unmarkButton_ = nullptr;  // bRdelete
    QToolButton* undoButton_ = nullptr;
    QToolButton* redoButton_ = nullptr;
};

}  // namespace kalvex
