/*
 * Wires manual editing of the cutting diagrams into the diagrams page by putting event filters on
 * the canvas, the strip of unplaced details, its scroll viewport and each sheet diagram. A press
 * is stored in `press_`; a move past the drag distance starts a `QDrag` whose state is kept in
 * `drag_`, and a release without a move turns the tile or marks a rest. Drops, turns, rest marks
 * and renames go to a `LayoutEditor` bound to the page's store. After each change the affected
 * diagrams are rebuilt from the shown slot by `refreshDiagram`, and `afterEdit` then resets the
 * undo and redo buttons.
 */
#include "ui/diagrams/drag_drop.h"

#include <QApplication>
#include <QDateTime>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

#include "core/common/rounding.h"
#include "platform/database/rest_stock.h"
#include "ui/database/database_controller.h"
#include "ui/diagrams/diagram_controls.h"
#include "ui/diagrams/rests_panel.h"
#include "ui/flow_layout.h"
#include "ui/main_window.h"
#include "ui/pages/diagrams_page.h"
#include "ui/ui_text.h"

namespace kalvex {

namespace {

// Message table indices read through `uiText` for two tooltips and the unmark-all question.
enum : int { kMsgStoreRests = 111, kMsgUnmarkAllHint = 112, kMsgUnmarkAllQuestion = 185 };

// Background of the drag image.
const QColor kSkyBlue(166, 202, 240);

// Detail tiles truncate toward zero, so 50.9 pixels becomes 50.
int trunc(double v) { return static_cast<int>(truncate(v)); }
// Half-even rounding, used for rests and the drag image: 2.5 gives 2 and 3.5 gives 4.
int round(double v) { return static_cast<int>(roundHalfEven(v)); }

// Texts of the undo and redo buttons, which the message table does not hold.
QString historyText(bool redo) {
    // The language is read on each call, so `retranslate` picks up a switch; any language without
    // its own case gets English.
    switch (messages().language()) {
        case LangRussian:
            return redo ? QStringLiteral("Вернуть отмененное изменение раскроя (Ctrl+Y)")
                        : QStringLiteral("Отменить последнее изменение раскроя (Ctrl+Z); перенос остатков на склад "
                                         "не отменяется");
        case LangPolish:
            return redo ? QStringLiteral("Ponów cofniętą zmianę rozkroju (Ctrl+Y)")
                        : QStringLiteral("Cofnij ostatnią zmianę rozkroju (Ctrl+Z); przeniesienia odpadów do "
                                         "magazynu nie można cofnąć");
        default:
            return redo ? QStringLiteral("Redo the undone layout edit (Ctrl+Y)")
                        : QStringLiteral("Undo the last layout edit (Ctrl+Z); storing offcuts in stock is not undone");
    }
}

// A navy square with a white "R" on a transparent 20 x 20 pixmap; `cross` adds the red diagonal
// that the unmark-all button shows.
QIcon restIcon(bool cross) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.fillRect(QRect(3, 4, 14, 12), QColor(0, 0, 128));
    p.setPen(Qt::white);
    p.drawText(QRect(3, 4, 14, 12), Qt::AlignCenter, QStringLiteral("R"));
    if (cross) {
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(2, 2, 18, 18);
    }
    return QIcon(pm);
}

// An auto-raised bar button with a 20-pixel icon, named so it can be found by object name.
QToolButton* barButton(QWidget* parent, const char* name, const QIcon& icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(icon);
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(true);
    return b;
}

// The drag image: the tile's proportions in a 64-pixel box, sky blue, the
// count in a corner and the detail number in the middle.
QPixmap dragImage(const TDetail& tile, std::int32_t count) {
    // The longer side gets 64 pixels and the shorter side is scaled to match: a 200 x 50 tile
    // gives side = round(50 * 64 / 200) = 16, so the image is 64 x 16. The `max(1, ...)` guards
    // stop a zero-size tile from dividing by zero or giving an empty pixmap.
    const int tw = std::max(1, tile.rect.width()), th = std::max(1, tile.rect.height());
    const int longer = std::max(tw, th), shorter = std::min(tw, th);
    const int side = std::max(1, round(double(shorter) * 64 / longer));
    const int w = tw >= th ? 64 : side, h = tw >= th ? side : 64;
    QPixmap pm(w, h);
    pm.fill(kSkyBlue);
    QPainter p(&pm);
    QFont font("Arial");
    font.setPointSize(8);
    p.setFont(font);
    p.setPen(Qt::black);
    const QFontMetrics fm(font);
    // The count sits 7 pixels in from the right edge, with its baseline one ascent below the top.
    p.drawText(w - 7, 1 + fm.ascent(), QString::number(count));
    p.setPen(Qt::blue);
    const QString nc = QString::number(tile.record.NC);
    // A turned tile's number is drawn at 90 degrees, so it runs along the tall image.
    if (!tile.Rotated) {
        p.drawText(w / 2 - fm.horizontalAdvance(nc) / 2, fm.height() / 2 + h / 2 - 1, nc);
    } else {
        drawTurnedText(p, w / 2 - fm.height() / 2, font.pointSize() / 2 + h / 2, nc, 90);
    }
    return pm;
}

}  // namespace

// `random_` is seeded from the clock in milliseconds and later handed to `markRest`. The canvas
// filter sees each new diagram as it arrives, and the strip and viewport filters take presses and
// drops.
DiagramEditing::DiagramEditing(DiagramsPage* page)
    : QObject(page), page_(page), random_(static_cast<std::uint32_t>(QDateTime::currentMSecsSinceEpoch())) {
    setObjectName(QStringLiteral("DiagramEditing"));
    canvas_ = page_->canvas_;
    canvas_->installEventFilter(this);
    page_->strip_->installEventFilter(this);
    // The viewport must accept drops so that a tile dropped beside the strip widget still lands in
    // the strip.
    page_->unplacedBox_->viewport()->setAcceptDrops(true);
    page_->unplacedBox_->viewport()->installEventFilter(this);

    // The editor is a child of the canvas, so `openNameEditor` can place it with a diagram's
    // canvas position plus the tile's own offset.
    erName_ = new QLineEdit(page_->canvas_);
    erName_->setObjectName(QStringLiteral("ERname"));
    erName_->hide();
    erName_->installEventFilter(this);

    restsPanel_ = new RestsPanel(this, page_);
    restsPanel_->hide();

    // The buttons exist only when the page has this bar, so `retranslate` and `updateActions`
    // check each pointer first.
    if (auto* bar = page_->findChild<QFrame*>(QStringLiteral("bsSkinPanelDiagrams"))) {
        auto* layout = dynamic_cast<FlowLayout*>(bar->layout());
        QStyle* st = page_->style();
        restsButton_ = barButton(bar, "bRS", restIcon(false));
        unmarkButton_ = barButton(bar, "bRdelete", restIcon(true));
        undoButton_ = barButton(bar, "bUndo", st->standardIcon(QStyle::SP_ArrowBack));
        redoButton_ = barButton(bar, "bRedo", st->standardIcon(QStyle::SP_ArrowForward));
        if (layout) {
            // The four buttons go in order straight after the placement button.
            int at = layout->indexOf(page_->placementButton_) + 1;
            for (QToolButton* b : {restsButton_, unmarkButton_, undoButton_, redoButton_}) layout->insertWidget(at++, b);
        }
        connect(restsButton_, &QToolButton::clicked, restsPanel_, &RestsPanel::showCentred);
        connect(unmarkButton_, &QToolButton::clicked, this, [this] { unmarkAllRests(); });
        connect(undoButton_, &QToolButton::clicked, this, &DiagramEditing::undo);
        connect(redoButton_, &QToolButton::clicked, this, &DiagramEditing::redo);
        restsButton_->setEnabled(false);
        unmarkButton_->setEnabled(false);
    }
    // `WidgetWithChildrenShortcut` keeps Ctrl+Z and Ctrl+Y working only while focus is somewhere
    // inside the page.
    auto* undoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), page_);
    undoKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undoKey, &QShortcut::activated, this, &DiagramEditing::undo);
    auto* redoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), page_);
    redoKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(redoKey, &QShortcut::activated, this, &DiagramEditing::redo);
    // A layout restored into a slot makes that slot's edit history meaningless, so the editor
    // drops the history and the buttons are reset.
    connect(page_, &DiagramsPage::layoutRestored, this, [this](int slot) {
        editor().forgetSlot(slot);
        updateActions();
    });
    retranslate();
    updateActions();
}

DiagramEditing::~DiagramEditing() = default;

// Resets every tooltip in the current language; the panel translates itself.
void DiagramEditing::retranslate() {
    if (restsButton_) restsButton_->setToolTip(uiText(kMsgStoreRests));
    if (unmarkButton_) unmarkButton_->setToolTip(uiText(kMsgUnmarkAllHint));
    if (undoButton_) undoButton_->setToolTip(historyText(false));
    if (redoButton_) redoButton_->setToolTip(historyText(true));
    restsPanel_->retranslate();
}

// The editor is built lazily and rebuilt whenever the page's store pointer changes, which drops
// the old history. With no store it binds to a static empty store, so a reference can always be
// returned.
LayoutEditor& DiagramEditing::editor() {
    LayoutStore* store = page_->store_;
    static LayoutStore empty;
    if (!editor_ || editorStore_ != store) {
        editor_ = std::make_unique<LayoutEditor>(store ? *store : empty);
        editorStore_ = store;
    }
    return *editor_;
}

// An injected `busy_` callback takes precedence; otherwise editing is locked while the main window
// runs a calculation.
bool DiagramEditing::busy() const {
    if (busy_) return busy_();
    if (auto* main = qobject_cast<TfrmMain*>(page_->window())) return main->calculationRunning();
    return false;
}

// Without an injected `ask_`, a Yes/No box is shown that defaults to No, so only an explicit Yes
// confirms.
bool DiagramEditing::ask(const QString& question) const {
    if (ask_) return ask_(question);
    return QMessageBox::question(page_, QApplication::applicationName(), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

// The stock is returned only once the database reports it is ready; otherwise null, and
// `markRestAt` then works without stock notes.
TDM* DiagramEditing::stock() const {
    if (stock_) return stock_;
    if (auto* main = qobject_cast<TfrmMain*>(page_->window()))
        if (main->database() && main->database()->databaseReady()) return &main->database()->tdm();
    return nullptr;
}

// ---- diagrams and tiles ----

MList* DiagramEditing::diagramOf(int matIndex, int sheetIndex) const {
    // A linear search that matches on material and on `Tag`, which is the sheet index; null when
    // that sheet has no diagram.
    for (MList* d : page_->diagrams())
        if (d->MatIndex() == matIndex && d->Tag() == sheetIndex) return d;
    return nullptr;
}

// Rebuilds one diagram from the shown slot: it first copies the sheet record, then adds a tile for
// each detail placed (`Placed == 1`) on sheet `e`, then a tile for each rest on that sheet. A
// missing diagram, a missing store or an out-of-range index makes it a no-op, so a `fromSheet` of
// -1 changes nothing.
void DiagramEditing::refreshDiagram(int m, int e) {
    MList* diagram = diagramOf(m, e);
    LayoutStore* store = page_->store_;
    if (!diagram || !store) return;
    const auto& slot = store->slot(store->ShownSlot);
    if (std::size_t(m) >= slot.Sheets.size() || std::size_t(e) >= slot.Sheets[std::size_t(m)].size()) return;
    diagram->updateSheet(slot.Sheets[std::size_t(m)][std::size_t(e)]);
    diagram->clearTiles();
    const double s = page_->view_.PixelScale;
    const auto& details = slot.Details[std::size_t(m)];
    for (std::size_t k = 0; k < details.size(); ++k) {
        const Detail& d = details[k];
        if (d.Placed != 1 || d.SheetIndex != e) continue;
        TDetail tile;
        tile.Tag = d.Id;
        tile.record = d;
        tile.Rotated = d.Rotated == 1;
        tile.materialName = page_->materialName(d.MatIndex);
        tile.Scale = float(s);
        tile.OnSheet = true;
        tile.SheetIndex = e;
        tile.material = m;
        tile.detailIndex = int(k);
        // Stored sizes are scaled to pixels and truncated: X = 600 and Y = 300 at scale 0.5 give
        // 300 x 150, and a turned tile swaps this to 150 x 300.
        int w = trunc(d.X * s), h = trunc(d.Y * s);
        if (tile.Rotated) std::swap(w, h);
        tile.rect = QRect(trunc(d.PosX * s), trunc(d.PosY * s), w, h);
        diagram->addDetail(std::move(tile));
    }
    const List& sheet = slot.Sheets[std::size_t(m)][std::size_t(e)];
    for (std::size_t r = 0; r < slot.Rests.size(); ++r) {
        const RestM& rest = slot.Rests[r];
        // Rests are kept in one flat list across all materials, so a rest belongs to this sheet
        // only when both the sheet index and the sheet's `Num` match.
        if (rest.SheetIndex != e || rest.Num != sheet.Num) continue;
        TRest tile;
        tile.record = rest;
        tile.Tag = rest.SheetIndex;
        tile.restIndex = int(r);
        // Rests are rounded rather than truncated: X = 101 at scale 0.5 is 50.5, which rounds
        // half-even to 50.
        tile.rect = QRect(round(rest.X * s), round(rest.Y * s), round(rest.W * s), round(rest.H * s));
        diagram->addRest(std::move(tile));
    }
    diagram->update();
}

// Used after undo and redo, when any sheet may have changed. When every sheet that needs a diagram
// has one, each diagram and the strip are refreshed in place; otherwise the whole page is rebuilt.
void DiagramEditing::refreshAll() {
    LayoutStore* store = page_->store_;
    if (!store) return;
    const auto& slot = store->slot(store->ShownSlot);
    bool missing = false;
    for (std::size_t m = 0; m < slot.Sheets.size(); ++m) {
        if (m >= slot.Computed.size() || !slot.Computed[m]) continue;
        for (std::size_t e = 0; e < slot.Sheets[m].size(); ++e) {
            const List& s = slot.Sheets[m][e];
            // A sheet needs a diagram when it is used, holds details and has at least one copy.
            if (s.Used == 1 && s.DetailCount != 0 && s.Copies > 0 && !diagramOf(int(m), int(e))) missing = true;
        }
    }
    if (missing) {
        // An undo gave back a sheet whose diagram a rebuild had dropped.
        const int scroll = page_->diagramBox_->verticalScrollBar()->value();
        // A rebuild resets the scroll position, so the old value is put back afterwards.
        page_->RebuildDiagrams(page_->view_.Zoom);
        page_->diagramBox_->verticalScrollBar()->setValue(scroll);
        return;
    }
    for (MList* d : page_->diagrams()) refreshDiagram(d->MatIndex(), d->Tag());
    page_->RebuildUnplacedBox(page_->view_.PixelScale);
}

// Revalidates the history against the store, then enables undo or redo only when a store exists,
// nothing is being calculated and the history allows the step.
void DiagramEditing::updateActions() {
    LayoutStore* store = page_->store_;
    if (store) editor().revalidate();
    const bool idle = !busy();
    if (undoButton_) undoButton_->setEnabled(store && idle && editor().canUndo());
    if (redoButton_) redoButton_->setEnabled(store && idle && editor().canRedo());
}

// Each successful edit ends here, so the undo and redo buttons follow the new history.
void DiagramEditing::afterEdit() { updateActions(); }

// The diagrams are refreshed only when something was undone. The name editor is hidden in every
// case, because the rest it names may no longer exist.
void DiagramEditing::undo() {
    if (busy() || !page_->store_) return;
    if (editor().undo()) refreshAll();
    erName_->hide();
    updateActions();
}

void DiagramEditing::redo() {
    if (busy() || !page_->store_) return;
    if (editor().redo()) refreshAll();
    erName_->hide();
    updateActions();
}

// ---- events ----

void DiagramEditing::attach(QWidget* widget) {
    // The property ensures the filter is installed only once per widget; `eventFilter` also reads
    // it to tell a fresh diagram from one already seen.
    if (widget->property("kalvexEditing").toBool()) return;
    widget->setProperty("kalvexEditing", true);
    widget->installEventFilter(this);
}

// Only drags that carry the detail MIME type are taken; any other drag is ignored everywhere.
bool DiagramEditing::ourDrag(const QMimeData* mime) const { return mime && mime->hasFormat(QLatin1String(kDetailMimeType)); }

bool DiagramEditing::eventFilter(QObject* watched, QEvent* event) {
    // The canvas filter only watches for new children and always returns false, so the canvas
    // still handles its own events.
    if (watched == canvas_.data()) {
        if (event->type() == QEvent::ChildPolished) {
            if (auto* diagram = qobject_cast<MList*>(static_cast<QChildEvent*>(event)->child())) {
                // A rebuild: the editor's tile is gone.
                if (!diagram->property("kalvexEditing").toBool()) erName_->hide();
                attach(diagram);
                updateActions();
            }
        }
        return false;
    }
    if (watched == erName_) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter and Return apply the name, and Escape or a double-click closes the editor
            // without saving; all of these are consumed.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                applyNameEditor();
                return true;
            }
            if (key == Qt::Key_Escape) {
                erName_->hide();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            erName_->hide();
            return true;
        }
        return false;
    }
    // Diagrams are checked before the strip targets; any other watched object passes its events
    // on.
    if (auto* diagram = qobject_cast<MList*>(watched)) return diagramEvent(diagram, event);
    if (watched == page_->strip_ || watched == page_->unplacedBox_->viewport())
        return stripEvent(static_cast<QWidget*>(watched), event);
    return false;
}

bool DiagramEditing::diagramEvent(MList* diagram, QEvent* event) {
    // Only a press can be consumed outright; a move is consumed once it starts a drag, and a
    // release is always passed on so the diagram still sees it.
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return pressOnDiagram(diagram, static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove:
            return moveWhilePressed(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            releaseAfterPress(static_cast<QMouseEvent*>(event));
            return false;
        case QEvent::DragEnter: {
            auto* e = static_cast<QDragEnterEvent*>(event);
            if (!ourDrag(e->mimeData()) || busy() || !page_->store_) {
                e->ignore();
                return true;
            }
            // Taken whatever the point: Qt sends the moves that follow only to
            // a widget that took the enter, and the cursor enters a diagram
            // over its trims or near a tile's edge. The move sent right after
            // the enter gives the answer for the point.
            e->acceptProposedAction();
            return true;
        }
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            if (!ourDrag(e->mimeData()) || busy() || !page_->store_) {
                e->ignore();
                return true;
            }
            // The point is in the diagram's own pixel coordinates, the same system as the tile
            // rectangles.
            const QPoint p = e->position().toPoint();
            const EditAnswer answer = dragOver(diagram, p);
            // Acceptance depends on the exact point: no answer holds for an area.
            if (answer) {
                e->acceptProposedAction();
                // The 1 x 1 rectangle makes Qt send a new move for every pixel, so each point is
                // judged on its own.
                e->accept(QRect(p, QSize(1, 1)));
            } else {
                e->ignore(QRect(p, QSize(1, 1)));
            }
            return true;
        }
        case QEvent::DragLeave:
            return true;
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            if (!ourDrag(e->mimeData()) || busy() || !page_->store_) return true;
            // The drop point has the last word, as a last drag-over there.
            if (!dragOver(diagram, e->position().toPoint())) return true;
            // The drag state is copied before the editor changes the store.
            const DragState drag = drag_;
            const int source = drag.DragSource;
            // The source sheet must be found before the drop, because afterwards the detail's
            // `SheetIndex` names the target sheet.
            std::int32_t fromSheet = -1;
            // A drop this page did not start may name any material.
            const auto& details = page_->store_->slot(page_->store_->ShownSlot).Details;
            if (source == 0 && std::size_t(drag.DragMatIndex) < details.size()) {
                for (const Detail& d : details[std::size_t(drag.DragMatIndex)])
                    if (d.Id == drag.DragId) fromSheet = d.SheetIndex;
            }
            const EditAnswer answer = editor().dropOnSheet(drag, diagram->MatIndex(), diagram->Tag(),
                                                           page_->paint_.placeBottomUp());
            if (!answer) {
                sayRefusal(answer, true);
                return true;
            }
            e->acceptProposedAction();
            // Source 0 refreshes the sheet the tile left; source 1 rebuilds the strip it came
            // from.
            if (source == 0) refreshDiagram(drag.DragMatIndex, fromSheet);
            refreshDiagram(diagram->MatIndex(), diagram->Tag());
            if (source == 1) page_->RebuildUnplacedBox(page_->view_.PixelScale);
            afterEdit();
            return true;
        }
        default:
            return false;
    }
}

// Passes the pixel point, the diagram size, the scale and the placement direction to
// `DragOverSheet`. A yes clears any refusal shown, and a no states its reason.
EditAnswer DiagramEditing::dragOver(MList* diagram, const QPoint& p) {
    const EditAnswer answer = DragOverSheet(*page_->store_, drag_, diagram->MatIndex(), diagram->Tag(), p.x(), p.y(),
                                            diagram->width(), diagram->height(), page_->view_.PixelScale,
                                            page_->paint_.placeBottomUp());
    if (answer)
        clearRefusal();
    else
        sayRefusal(answer);
    return answer;
}

// `everyTime` is set for single actions such as a drop, a turn or a mark, so a repeated refusal is
// shown again; an empty message never reaches the status bar.
void DiagramEditing::sayRefusal(const EditAnswer& answer, bool everyTime) {
    const StatusMessage message = EditRefusalMessage(answer);
    // A drag asks at every pixel: the same reason is said once.
    if (message.empty() || (!everyTime && message == refusalShown_ && page_->lastStatus() == message)) return;
    refusalShown_ = message;
    page_->showStatus(message);
}

// The status bar is cleared only if it still shows this refusal, so a later unrelated message is
// not wiped.
void DiagramEditing::clearRefusal() {
    if (refusalShown_.empty()) return;
    if (page_->lastStatus() == refusalShown_) page_->showStatus({});
    refusalShown_ = {};
}

// Presses and releases count only on the strip widget and are never consumed. The viewport takes
// part only in drag events, and it accepts any detail drag while idle.
bool DiagramEditing::stripEvent(QWidget* target, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (target == page_->strip_) pressOnStrip(static_cast<QMouseEvent*>(event));
            return false;
        case QEvent::MouseMove:
            return target == page_->strip_ && moveWhilePressed(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            if (target == page_->strip_) releaseAfterPress(static_cast<QMouseEvent*>(event));
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            if (ourDrag(e->mimeData()) && !busy()) {
                e->acceptProposedAction();
                clearRefusal();
            } else {
                e->ignore();
            }
            return true;
        }
        case QEvent::DragLeave:
            return true;
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            if (!ourDrag(e->mimeData()) || busy() || !page_->store_) return true;
            const DragState drag = drag_;
            std::int32_t fromSheet = -1;
            const auto& details = page_->store_->slot(page_->store_->ShownSlot).Details;
            // A drag naming a material outside the shown slot is dropped without effect.
            if (std::size_t(drag.DragMatIndex) >= details.size()) return true;
            for (const Detail& d : details[std::size_t(drag.DragMatIndex)])
                if (d.Id == drag.DragId) fromSheet = d.SheetIndex;
            // Only a sheet tile changes anything here.
            if (drag.DragSource == 0 && editor().dropOnStrip(drag)) {
                e->acceptProposedAction();
                page_->RebuildUnplacedBox(page_->view_.PixelScale);
                refreshDiagram(drag.DragMatIndex, fromSheet);
                afterEdit();
            }
            return true;
        }
        default:
            return false;
    }
}

// Each press starts from an empty record. A hit on a rest is handled at once and consumed: a
// right-click opens its name editor, and any other button unmarks it. A hit on a detail, or a
// plain press on free area, is only recorded for the later move or release.
bool DiagramEditing::pressOnDiagram(MList* diagram, QMouseEvent* event) {
    press_ = {};
    const QPoint pos = event->position().toPoint();
    const DiagramHit hit = diagram->hitTest(pos);
    if (hit.rest) {
        if (busy()) return true;
        if (event->button() == Qt::RightButton) {
            openNameEditor(diagram, hit.rest->rect, QString::fromStdString(hit.rest->record.Name), hit.rest->record.Number);
        } else {
            const int m = hit.rest->record.MatIndex, e = hit.rest->Tag;
            // The diagram is refreshed even when the unmark fails, so it always matches the store.
            if (editor().unmarkRest(e, hit.rest->record.Number)) afterEdit();
            refreshDiagram(m, e);
            erName_->hide();
        }
        return true;
    }
    press_.widget = diagram;
    press_.pos = pos;
    press_.button = event->button();
    press_.matIndex = diagram->MatIndex();
    if (hit.detail) {
        press_.detailId = hit.detail->Tag;
        return false;
    }
    // Alt with a right-click on the free area empties the whole sheet.
    if (event->button() == Qt::RightButton && event->modifiers() == Qt::AltModifier) {
        press_ = {};
        if (busy()) return true;
        if (editor().emptySheet(diagram->MatIndex(), diagram->Tag())) {
            refreshDiagram(diagram->MatIndex(), diagram->Tag());
            erName_->hide();
            afterEdit();
        }
        return true;
    }
    return false;
}

// Only a press on a tile is recorded; a press on empty strip leaves `press_` cleared, so the
// release does nothing.
void DiagramEditing::pressOnStrip(QMouseEvent* event) {
    press_ = {};
    const QPoint pos = event->position().toPoint();
    const TDetail* tile = page_->strip_->hitTest(pos);
    if (!tile) return;
    press_.widget = page_->strip_;
    press_.pos = pos;
    press_.button = event->button();
    press_.detailId = tile->Tag;
    press_.matIndex = tile->material;
}

// A drag starts once, for a left-button move on a recorded tile, after the Manhattan distance
// reaches the drag distance. With a drag distance of 10, a move of (6, 5) has length 11 and starts
// it.
bool DiagramEditing::moveWhilePressed(QMouseEvent* event) {
    if (!press_.widget || press_.detailId < 0 || press_.dragged || !(event->buttons() & Qt::LeftButton)) return false;
    if ((event->position().toPoint() - press_.pos).manhattanLength() < QApplication::startDragDistance()) return false;
    press_.dragged = true;
    // `dragged` is already set here, so while busy the press is spent and its release does
    // nothing.
    if (busy()) return true;
    QWidget* source = press_.widget;
    if (auto* diagram = qobject_cast<MList*>(source)) {
        for (const auto& tile : diagram->details())
            if (tile->Tag == press_.detailId) {
                // A sheet tile's drag carries the sheet's copy count; a strip tile's carries 0.
                startDrag(*tile, diagram, TileSource::Sheet, diagram->Copies());
                break;
            }
    } else {
        for (const auto& tile : page_->strip_->details())
            if (tile->Tag == press_.detailId) {
                startDrag(*tile, source, TileSource::Strip, 0);
                break;
            }
    }
    // `exec` blocks until the drag ends, and the release may never reach this filter, so the press
    // is cleared here.
    press_ = {};
    return true;
}

void DiagramEditing::releaseAfterPress(QMouseEvent* event) {
    // The press is copied and then cleared, so it never outlives one release.
    const Press press = press_;
    press_ = {};
    if (!press.widget || press.dragged || busy()) return;
    if ((event->position().toPoint() - press.pos).manhattanLength() >= QApplication::startDragDistance()) return;
    // A click turns a tile; a left click on free diagram area marks a rest there.
    if (press.detailId >= 0) {
        turnTile(press.widget, press.detailId, press.matIndex);
    } else if (press.button == Qt::LeftButton) {
        if (auto* diagram = qobject_cast<MList*>(press.widget.data())) markRestAt(diagram, press.pos);
    }
}

// Finds the tile's record by Id in the shown slot and, if found, builds `drag_` from it. It then
// runs a move-only drag whose data is the tile's Id as decimal text, with the image hanging from
// its top-left corner. `dragSource_` stays null for a strip tile.
void DiagramEditing::startDrag(const TDetail& tile, QWidget* source, TileSource kind, std::int32_t sheetCopies) {
    LayoutStore* store = page_->store_;
    if (!store) return;
    const Detail* record = nullptr;
    const auto& details = store->slot(store->ShownSlot).Details;
    if (std::size_t(tile.material) < details.size())
        for (const Detail& d : details[std::size_t(tile.material)])
            if (d.Id == tile.Tag) record = &d;
    if (!record) return;
    drag_ = StartDrag(*record, tile.Rotated, kind, sheetCopies, tile.UnplacedCount);
    // The image shows the count before a strip tile's own count is taken.
    const QPixmap image = dragImage(tile, kind == TileSource::Sheet ? sheetCopies : 1);
    dragSource_ = qobject_cast<MList*>(source);
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(kDetailMimeType), QByteArray::number(tile.Tag));
    auto* qdrag = new QDrag(source);
    qdrag->setMimeData(mime);
    qdrag->setPixmap(image);
    qdrag->setHotSpot(QPoint(0, 0));
    qdrag->exec(Qt::MoveAction, Qt::MoveAction);
}

// Any refusal is shown. A sheet tile's diagram is rebuilt from the store.
void DiagramEditing::turnTile(QWidget* widget, std::int32_t id, int m) {
    LayoutStore* store = page_->store_;
    if (!store) return;
    const EditAnswer answer = editor().turn(m, id);
    if (!answer) {
        sayRefusal(answer, true);
        return;
    }
    if (auto* diagram = qobject_cast<MList*>(widget)) {
        refreshDiagram(diagram->MatIndex(), diagram->Tag());
    } else {
        // A strip tile turns where it lies; the strip is not rebuilt.
        for (const auto& tile : page_->strip_->details())
            if (tile->Tag == id) {
                tile->Rotated = !tile->Rotated;
                tile->record.Rotated = tile->Rotated ? 1 : 0;
                // The width and height swap, so a 40 x 10 tile becomes 10 x 40.
                tile->rect.setSize(tile->rect.size().transposed());
            }
        page_->strip_->update();
    }
    afterEdit();
}

// Stock notes are read only when the database is available. The mark is made at the pixel point,
// and when the options ask for signed rests, the name editor opens over the new rest.
void DiagramEditing::markRestAt(MList* diagram, const QPoint& pos) {
    std::vector<std::string> notes;
    if (TDM* tdm = stock())
        if (auto read = StockNotes(*tdm)) notes = std::move(*read);
    const RestMarkAnswer rest = editor().markRest(diagram->MatIndex(), diagram->Tag(), pos.x(), pos.y(),
                                                  diagram->width(), diagram->height(), page_->view_.PixelScale, random_,
                                                  notes);
    if (!rest) {
        sayRefusal(EditAnswer{rest.refusal}, true);
        return;
    }
    refreshDiagram(diagram->MatIndex(), diagram->Tag());
    afterEdit();
    if (page_->paint_.options && page_->paint_.options->SignRests) {
        const double s = page_->view_.PixelScale;
        openNameEditor(diagram, QRect(round(rest->X * s), round(rest->Y * s), round(rest->W * s), round(rest->H * s)),
                       QString::fromStdString(rest->Name), rest->Number);
    }
}

// The editor is placed at the tile's corner in canvas coordinates. `erNameTag_` keeps the rest's
// number so that `applyNameEditor` can find the rest again.
void DiagramEditing::openNameEditor(MList* diagram, const QRect& tileRect, const QString& name, std::int32_t number) {
    erName_->move(diagram->x() + tileRect.x(), diagram->y() + tileRect.y());
    erName_->raise();
    erName_->setText(name);
    erNameTag_ = number;
    erName_->show();
    erName_->setFocus();
}

// Renames the first rest shown with the remembered number, unless a calculation is running, then
// refreshes its diagram. If no shown rest has that number, the editor just closes.
void DiagramEditing::applyNameEditor() {
    for (MList* d : page_->diagrams())
        for (const auto& tile : d->rests())
            if (tile->record.Number == erNameTag_) {
                if (!busy() && editor().renameRest(erNameTag_, erName_->text().toStdString())) afterEdit();
                refreshDiagram(d->MatIndex(), d->Tag());
                erName_->hide();
                return;
            }
    erName_->hide();
}

// Returns false without asking when there is no store, a calculation is running or the shown slot
// has no rests. After confirmation every diagram is refreshed whatever the editor answered, and
// the editor's answer is returned.
bool DiagramEditing::unmarkAllRests() {
    LayoutStore* store = page_->store_;
    if (!store || busy() || store->slot(store->ShownSlot).Rests.empty()) return false;
    if (!ask(uiText(kMsgUnmarkAllQuestion))) return false;
    const bool done = editor().unmarkAllRests();
    for (MList* d : page_->diagrams()) refreshDiagram(d->MatIndex(), d->Tag());
    erName_->hide();
    afterEdit();
    return done;
}

}  // namespace kalvex
