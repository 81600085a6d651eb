// Editing on the cut-diagram page, driven offscreen: tiles dragged between
// diagrams, onto the strip and back with QTest mouse events, refusing
// targets, the turning click, Alt + right click, rests marked by a click,
// named in ERname, stored in stock and taken out again, undo and redo.
//
// The offscreen platform has no drag loop of its own (QDrag::exec returns
// at once), so the test plays the platform's part after the press and move
// have started the drag: it sends the drag-enter, drag-move and drop events
// to the window, at window points along the cursor's road, as Qt's own drag
// does. The window finds the widget under the cursor and maps the point, so
// the page's own mapping and Qt's choice of drop target are under test.

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QSpinBox>
#include <QWindow>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "core/app/messages.h"
#include "core/editing/layout_editor.h"
#include "core/engine/calculate.h"
#include "platform/database/rest_stock.h"
#include "platform/database/tdm.h"
#include "ui/diagrams/drag_drop.h"
#include "ui/diagrams/rests_panel.h"
#include "ui/pages/diagrams_page.h"
#include "ui/ui_text.h"

using namespace kalvex;

namespace {

Catalogue catalogue() { return {{11, "Chipboard", 4}}; }

SheetRow sheetRow(double x, double y) {
    SheetRow s;
    s.Num = 11;
    s.Name = "Chipboard";
    s.Ind = 0;
    s.X = x;
    s.Y = y;
    s.Q = 1;
    return s;
}

DetailRow detailRow(double x, double y, int q, int rotation = 0) {
    DetailRow d;
    d.Num = 11;
    d.Name = "Chipboard";
    d.Ind = 0;
    d.X = x;
    d.Y = y;
    d.Q = q;
    d.Rotation = rotation;
    return d;
}

// Two sheets from two rows (never grouped): one gets a 1500 x 900 detail and
// the 300 x 200 one beside it, the other a 1500 x 900 detail.
JobTables job() {
    JobTables t;
    t.rxM.append(sheetRow(2000, 1000));
    t.rxM.append(sheetRow(2000, 1000));
    t.rxD.append(detailRow(1500, 900, 2));
    t.rxD.append(detailRow(300, 200, 1, 1));
    return t;
}

// Glass: kerf 0, trims 10 at the sides and 20 at top and bottom, two
// sheets from two rows. A 2000 x 1400 light can share a sheet with nothing
// but the 900 x 900 pane, which leaves free areas beside and below.
constexpr std::int32_t kGlass = 21;

JobTables glassJob() {
    JobTables t;
    for (int i = 0; i < 2; ++i) {
        SheetRow s = sheetRow(3210, 2250);
        s.Num = kGlass;
        s.Name = "Float glass";
        s.TL = s.TR = 10;
        s.TT = s.TB = 20;
        t.rxM.append(s);
    }
    DetailRow light = detailRow(2000, 1400, 2);
    DetailRow pane = detailRow(900, 900, 1);
    for (DetailRow* d : {&light, &pane}) {
        d->Num = kGlass;
        d->Name = "Float glass";
    }
    t.rxD.append(light);
    t.rxD.append(pane);
    return t;
}

QPixmap texture() {
    QPixmap pm(16, 16);
    pm.fill(QColor(200, 170, 120));
    return pm;
}

}  // namespace

class DiagramEditingTest : public QObject {
    Q_OBJECT

    Catalogue catalogue_ = catalogue();
    Options options_ = defaultOptions("");
    std::unique_ptr<LayoutStore> store_;
    std::unique_ptr<DiagramsPage> page_;

    DiagramsPage* calculated(JobTables t = job()) {
        store_ = std::make_unique<LayoutStore>();
        page_ = std::make_unique<DiagramsPage>();
        page_->setStore(store_.get());
        page_->setCatalogue(&catalogue_);
        page_->setOptions(&options_);
        page_->setTextures({texture()});
        page_->editing()->setQuestion([](const QString&) { return true; });
        page_->editing()->setBusyCheck([] { return false; });
        page_->resize(1300, 850);
        page_->show();
        if (!QTest::qWaitForWindowExposed(page_.get())) return nullptr;
        const CalculationResult r = CalculateJob(t, catalogue_, options_, *store_, 7);
        if (!r.prepared.ok) return nullptr;
        page_->onCalculationCompleted(r.slot);
        return page_.get();
    }

    float scale() const { return page_->viewState().PixelScale; }
    QPoint px(double xmm, double ymm) const { return QPoint(int(xmm * scale()), int(ymm * scale())); }

    const Detail& small() const {
        for (const Detail& d : store_->slot(store_->ShownSlot).Details[0])
            if (d.NC == 2) return d;
        throw "no small detail";
    }

    MList* diagramOf(int sheet) {
        for (MList* d : page_->diagrams())
            if (d->Tag() == sheet) return d;
        return nullptr;
    }

    const TDetail* tileOf(const MList* diagram, std::int32_t id) {
        for (const auto& t : diagram->details())
            if (t->Tag == id) return t.get();
        return nullptr;
    }

    // Press a tile and move past the drag distance: the page starts the drag.
    void startDrag(QWidget* source, QPoint at) {
        QTest::mousePress(source, Qt::LeftButton, {}, at);
        QTest::mouseMove(source, at + QPoint(QApplication::startDragDistance() + 5, 0));
    }

    // The platform's part of a drag: the cursor meets the window at the
    // first point of `road` (points of `target`), moves along it and the
    // button is let go at its end. As Qt's drag does, the move after the
    // enter starts as accepted when the enter was, and the drop comes only
    // when the last move was accepted (else the drag leaves). Returns
    // whether the drop was taken.
    bool dragAlong(QWidget* target, const QList<QPoint>& road, std::int32_t id) {
        QWindow* window = target->window()->windowHandle();
        if (!window || road.isEmpty()) return false;
        auto atWindow = [target](QPoint p) { return QPointF(target->mapTo(target->window(), p)); };
        QMimeData mime;
        mime.setData(QLatin1String(kDetailMimeType), QByteArray::number(id));
        QDragEnterEvent enter(atWindow(road.front()).toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(window, &enter);
        Qt::DropAction last = enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction;
        for (const QPoint& p : road) {
            QDragMoveEvent move(atWindow(p).toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, {});
            if (last != Qt::IgnoreAction) {
                move.setDropAction(last);
                move.accept();
            }
            QApplication::sendEvent(window, &move);
            last = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        }
        if (last == Qt::IgnoreAction) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(window, &leave);
            return false;
        }
        QDropEvent drop(atWindow(road.back()), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(window, &drop);
        return drop.isAccepted();
    }

    // The cursor's road from `from` (a point of `source`) to `to` (a point
    // of `target`), a few pixels a step.
    static QList<QPoint> road(QWidget* source, QPoint from, QWidget* target, QPoint to) {
        const QPoint a = target->mapFrom(target->window(), source->mapTo(source->window(), from));
        const int steps = std::max(1, (to - a).manhattanLength() / 4);
        QList<QPoint> points;
        for (int i = 0; i <= steps; ++i) points << a + (to - a) * i / steps;
        return points;
    }

    // A drop where the cursor enters right at `at`.
    bool dropOn(QWidget* target, QPoint at, std::int32_t id) { return dragAlong(target, {at}, id); }

    void setZoom(int percent) { page_->findChild<QSpinBox*>("bS")->setValue(percent); }

    const Detail& detailById(std::int32_t id) const {
        for (const auto& details : store_->slot(store_->ShownSlot).Details)
            for (const Detail& d : details)
                if (d.Id == id) return d;
        throw "no such detail";
    }

    std::int32_t paneId() const {
        for (const Detail& d : store_->slot(store_->ShownSlot).Details[0])
            if (d.X == 900) return d.Id;
        return -1;
    }

    // The page's own answer for the drag under way at `p` of `diagram`, the
    // drag state left as it was.
    EditAnswer answerAt(MList* diagram, QPoint p, DragState* after = nullptr) const {
        DragState drag = page_->editing()->dragState();
        const EditAnswer answer = DragOverSheet(*store_, drag, diagram->MatIndex(), diagram->Tag(), p.x(), p.y(),
                                                diagram->width(), diagram->height(), scale(), false);
        if (after) *after = drag;
        return answer;
    }

    // Points of `diagram`, `step` pixels apart, that are on screen (the
    // window finds the diagram there) and whose answer satisfies `keep`.
    QList<QPoint> pointsWhere(MList* diagram, const std::function<bool(const EditAnswer&)>& keep,
                              int step = 7) const {
        QList<QPoint> points;
        for (int y = 3; y < diagram->height(); y += step)
            for (int x = 3; x < diagram->width(); x += step) {
                const QPoint p(x, y);
                if (page_->window()->childAt(diagram->mapTo(diagram->window(), p)) != diagram) continue;
                if (keep(answerAt(diagram, p))) points << p;
            }
        return points;
    }

private slots:
    void init() {
        messages().setLanguage(LangEnglish);
        options_ = defaultOptions("");
        catalogue_ = catalogue();
    }

    // Drops into the open waste of a glass sheet at two zooms, from the
    // strip, from the other sheet and within the same sheet. The cursor meets
    // each diagram over its trims and crosses tile edges on its way: every
    // point the page's drag-over accepts must take the drop, and the pane
    // must land where that drag-over put it.
    void dropsIntoFreeAreasAlongTheCursorsRoad() {
        catalogue_ = {{kGlass, "Float glass", 0}};
        enum class From { Strip, OtherSheet, SameSheet };
        const struct {
            const char* name;
            From from;
        } sources[] = {{"strip", From::Strip}, {"other sheet", From::OtherSheet}, {"same sheet", From::SameSheet}};
        for (int zoom : {50, 100})
            for (const auto& source : sources)
                for (int pick = 0; pick < 3; ++pick) {
                    const QByteArray what = QByteArray(source.name) + ", zoom " + QByteArray::number(zoom) +
                                            ", point " + QByteArray::number(pick);
                    QVERIFY2(calculated(glassJob()), what);
                    setZoom(zoom);
                    const std::int32_t pane = paneId();
                    QVERIFY2(pane >= 0, what);
                    MList* home = diagramOf(detailById(pane).SheetIndex);
                    MList* other = diagramOf(1 - detailById(pane).SheetIndex);
                    QVERIFY2(home && other, what);
                    QWidget* from = home;
                    QPoint start;
                    if (source.from == From::Strip) {
                        // Put in the strip through the editor: not what is under test here.
                        const Detail& d = detailById(pane);
                        QVERIFY(page_->editing()->editor().dropOnStrip(
                            StartDrag(d, d.Rotated == 1, TileSource::Sheet, home->Copies(), 0)));
                        page_->editing()->refreshAll();
                        from = const_cast<UnplacedStrip*>(page_->unplacedStrip());
                        QCOMPARE(int(page_->unplacedStrip()->details().size()), 1);
                        start = page_->unplacedStrip()->details().front()->rect.center();
                    } else {
                        start = tileOf(home, pane)->rect.center();
                    }
                    MList* target = source.from == From::SameSheet ? home : other;
                    startDrag(from, start);
                    QVERIFY2(page_->editing()->dragState().DragId == pane, what);

                    const QList<QPoint> free = pointsWhere(target, [](const EditAnswer& a) { return bool(a); });
                    QVERIFY2(free.size() >= 3, what);
                    const QPoint at = free[pick * (free.size() - 1) / 2];
                    DragState expected;
                    QVERIFY2(answerAt(target, at, &expected), what);
                    QVERIFY2(dragAlong(target, road(from, start, target, at), pane), what);
                    const Detail& moved = detailById(pane);
                    QVERIFY2(moved.Placed == 1, what);
                    QVERIFY2(moved.SheetIndex == target->Tag(), what);
                    QVERIFY2(moved.PosX == expected.DropX && moved.PosY == expected.DropY, what);
                    QVERIFY2(tileOf(target, pane), what);
                }
    }

    // Refused edits say why on the status line: a drop (its reason is the
    // page's drag-over answer at the last point), a turn, a rest mark.
    void refusedEditsSayWhy() {
        catalogue_ = {{kGlass, "Float glass", 0}};
        QVERIFY(calculated(glassJob()));
        const std::int32_t pane = paneId();
        MList* home = diagramOf(detailById(pane).SheetIndex);
        MList* other = diagramOf(1 - detailById(pane).SheetIndex);
        const LayoutStore::Slot before = store_->slot(store_->ShownSlot);

        const QPoint start = tileOf(home, pane)->rect.center();
        startDrag(home, start);
        for (EditRefusal why : {EditRefusal::TooSmall, EditRefusal::EdgeBand, EditRefusal::WithinTrims}) {
            // The bands along tile edges are 4 mm wide, under a pixel here.
            const QList<QPoint> refused =
                pointsWhere(other, [why](const EditAnswer& a) { return a.refusal == why; },
                            why == EditRefusal::EdgeBand ? 1 : 7);
            QVERIFY(!refused.isEmpty());
            const QPoint at = refused[refused.size() / 2];
            QVERIFY(!dragAlong(other, road(home, start, other, at), pane));
            QCOMPARE(store_->slot(store_->ShownSlot).Details, before.Details);
            QCOMPARE(page_->lastStatus(), EditRefusalMessage(why));
        }
        // A place found again clears the reason.
        const QList<QPoint> free = pointsWhere(other, [](const EditAnswer& a) { return bool(a); });
        QVERIFY(!free.isEmpty());
        QVERIFY(dragAlong(other, road(home, start, other, free.front()), pane));
        QVERIFY(page_->lastStatus().empty());

        // The light's rule forbids turning it; a click on the trims marks no rest.
        const Detail* light = nullptr;
        for (const Detail& d : store_->slot(store_->ShownSlot).Details[0])
            if (d.X == 2000 && d.SheetIndex == home->Tag()) light = &d;
        QVERIFY(light);
        QTest::mouseClick(home, Qt::LeftButton, {}, tileOf(home, light->Id)->rect.center());
        QCOMPARE(page_->lastStatus().text, std::string("This part may not be turned (its rotation rule)"));
        QTest::mouseClick(home, Qt::LeftButton, {}, QPoint(home->width() - 1, home->height() / 2));
        QCOMPARE(page_->lastStatus(), EditRefusalMessage(EditRefusal::WithinTrims));
        QVERIFY(store_->slot(store_->ShownSlot).Rests.empty());
    }

    // A drop of our kind that no drag of this page started (another program
    // can offer the same data type) finds no layout to take it from.
    void aForeignDropBeforeAnyLayoutChangesNothing() {
        store_ = std::make_unique<LayoutStore>();
        page_ = std::make_unique<DiagramsPage>();
        page_->setStore(store_.get());
        page_->setCatalogue(&catalogue_);
        page_->setOptions(&options_);
        page_->setTextures({texture()});
        page_->editing()->setBusyCheck([] { return false; });
        page_->resize(1300, 850);
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        auto* sbu = page_->findChild<QScrollArea*>("SBU");
        QVERIFY(sbu);
        dropOn(sbu->viewport(), QPoint(20, 20), 7);
        QVERIFY(store_->slot(store_->ShownSlot).Details.empty());
    }

    void dragsBetweenDiagramsTheStripAndBack() {
        QVERIFY(calculated());
        const std::int32_t id = small().Id;
        const int from = small().SheetIndex, to = 1 - from;
        MList* a = diagramOf(from);
        MList* b = diagramOf(to);
        QVERIFY(a && b);
        QCOMPARE(int(a->details().size()), 2);
        QCOMPARE(int(b->details().size()), 1);

        // Sheet to sheet: the free right part of the other sheet.
        const TDetail* tile = tileOf(a, id);
        QVERIFY(tile);
        startDrag(a, tile->rect.center());
        QCOMPARE(page_->editing()->dragState().DragSource, 0);
        QCOMPARE(page_->editing()->dragState().DragId, id);
        QCOMPARE(page_->editing()->dragState().DragCount, 1);
        // Refused: on the band of the big detail's right edge, and by the information panel.
        QVERIFY(!dropOn(b, px(1501, 500), id));
        QVERIFY(!dropOn(page_->findChild<QWidget*>("RHeader"), QPoint(5, 5), id));
        QCOMPARE(small().SheetIndex, from);
        QVERIFY(dropOn(b, px(1750, 500), id));
        QCOMPARE(small().SheetIndex, to);
        QCOMPARE(small().PosX, 1504.0f);
        QCOMPARE(small().PosY, 0.0f);
        QCOMPARE(int(a->details().size()), 1);
        QCOMPARE(int(b->details().size()), 2);
        QCOMPARE(b->sheet().DetailCount, 2);

        // Sheet to the strip (empty: the drop lands on the scroll box).
        startDrag(b, tileOf(b, id)->rect.center());
        auto* sbu = page_->findChild<QScrollArea*>("SBU");
        QVERIFY(dropOn(sbu->viewport(), QPoint(20, 20), id));
        QCOMPARE(small().Placed, 0);
        QCOMPARE(int(b->details().size()), 1);
        QCOMPARE(int(page_->unplacedStrip()->details().size()), 1);

        // Strip to sheet, bottom up: the detail sits at the foot of the free rectangle.
        options_.PlaceBottomUp = 1;
        QWidget* strip = const_cast<UnplacedStrip*>(page_->unplacedStrip());
        startDrag(strip, page_->unplacedStrip()->details().front()->rect.center());
        QCOMPARE(page_->editing()->dragState().DragSource, 1);
        QVERIFY(dropOn(a, px(1800, 300), id));
        QCOMPARE(small().SheetIndex, from);
        QCOMPARE(small().PosY, 1000.0f - 200);
        QVERIFY(page_->unplacedStrip()->details().empty());

        // Three moves undone bring the calculated layout back.
        auto* undo = page_->findChild<QToolButton*>("bUndo");
        QVERIFY(undo->isEnabled());
        for (int i = 0; i < 3; ++i) QTest::mouseClick(undo, Qt::LeftButton);
        QVERIFY(!undo->isEnabled());
        QCOMPARE(int(a->details().size()), 2);
        QVERIFY(page_->findChild<QToolButton*>("bRedo")->isEnabled());
    }

    void turningClickAndEmptyingASheet() {
        QVERIFY(calculated());
        const std::int32_t id = small().Id;
        MList* a = diagramOf(small().SheetIndex);
        const std::uint8_t was = small().Rotated;
        const QPoint c = tileOf(a, id)->rect.topLeft() + QPoint(2, 2);
        QTest::mouseClick(a, Qt::LeftButton, {}, c);
        // Turned it is 200 x 300: it fits the 1000 high sheet beside the big detail.
        QCOMPARE(small().Rotated, std::uint8_t(1 - was));
        QCOMPARE(tileOf(a, id)->Rotated, small().Rotated == 1);

        // Alt + right click on the free sheet: nothing left on it.
        QTest::mouseClick(a, Qt::RightButton, Qt::AltModifier, px(1900, 950));
        QVERIFY(a->details().empty());
        QCOMPARE(a->sheet().DetailCount, 0);
        QCOMPARE(a->WastePercent(), 100.0f);
        QCOMPARE(small().Placed, 0);
        // The strip shows the freed details only after "Refresh".
        QVERIFY(page_->unplacedStrip()->details().empty());
        QTest::mouseClick(page_->findChild<QToolButton*>("bRefresh"), Qt::LeftButton);
        QCOMPARE(int(page_->unplacedStrip()->details().size()), 2);
    }

    void nothingIsEditedWhileACalculationRuns() {
        QVERIFY(calculated());
        bool running = true;
        page_->editing()->setBusyCheck([&running] { return running; });
        const LayoutStore::Slot before = store_->slot(store_->ShownSlot);
        MList* a = diagramOf(small().SheetIndex);
        const TDetail* tile = tileOf(a, small().Id);
        startDrag(a, tile->rect.center());
        QCOMPARE(page_->editing()->dragState().DragId, -1);  // no drag began
        QTest::mouseClick(a, Qt::LeftButton, {}, tile->rect.topLeft() + QPoint(2, 2));
        QTest::mouseClick(a, Qt::RightButton, Qt::AltModifier, px(1900, 950));
        QTest::mouseClick(diagramOf(1 - small().SheetIndex), Qt::LeftButton, {}, px(1800, 500));
        QCOMPARE(store_->slot(store_->ShownSlot).Details, before.Details);
        QCOMPARE(store_->slot(store_->ShownSlot).Sheets, before.Sheets);
        QVERIFY(store_->slot(store_->ShownSlot).Rests.empty());
        running = false;
        QTest::mouseClick(a, Qt::RightButton, Qt::AltModifier, px(1900, 950));
        QVERIFY(a->details().empty());
    }

    void markRestByClickNameItAndStoreIt() {
        QTemporaryDir dir;
        TDM tdm(QStringLiteral("editing"));
        QVERIFY(tdm.open(dir.filePath("stock.db")));
        // The job's material is in the database's catalogue: rests are stored only under one that is.
        QVERIFY(QSqlQuery(tdm.database()).exec(QStringLiteral("INSERT INTO rxOM (Num, Mat, KW) VALUES (11, 'Chipboard', 4)")));
        QVERIFY(tdm.addStock(StockRow{0, 11, 100.0, 100.0, 1, 1, QStringLiteral("old R12")}));
        options_.SignRests = 1;
        QVERIFY(calculated());
        page_->editing()->setStock(&tdm);
        MList* b = diagramOf(1 - small().SheetIndex);

        QTest::mouseClick(b, Qt::LeftButton, {}, px(1800, 500));
        const auto& rests = store_->slot(store_->ShownSlot).Rests;
        QCOMPARE(int(rests.size()), 1);
        QCOMPARE(rests[0].X, 1504.0f);
        QCOMPARE(rests[0].W, 496.0f);
        QCOMPARE(rests[0].H, 1000.0f);
        QVERIFY(rests[0].Name != "R1" && rests[0].Name != "R12");
        QCOMPARE(int(b->rests().size()), 1);
        QCOMPARE(b->sheet().RestArea, 496.0f * 1000);

        // The name editor is open on the tile: Enter renames.
        auto* name = page_->findChild<QLineEdit*>("ERname");
        QVERIFY(name->isVisible());
        name->setText("Kept");
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(!name->isVisible());
        QCOMPARE(rests[0].Name, std::string("Kept"));
        // A right press on the rest opens the editor again; Escape and a
        // double click close it without a change.
        const QPoint onRest = b->rests().front()->rect.center();
        QTest::mouseClick(b, Qt::RightButton, {}, onRest);
        QVERIFY(name->isVisible());
        QCOMPARE(name->text(), QString("Kept"));
        name->setText("Other");
        QTest::keyClick(name, Qt::Key_Escape);
        QVERIFY(!name->isVisible());
        QTest::mouseClick(b, Qt::RightButton, {}, onRest);
        QTest::mouseDClick(name, Qt::LeftButton);
        QVERIFY(!name->isVisible());
        QCOMPARE(rests[0].Name, std::string("Kept"));

        // "Unmark All Offcuts" answered No keeps them.
        page_->editing()->setQuestion([](const QString&) { return false; });
        QTest::mouseClick(page_->findChild<QToolButton*>("bRdelete"), Qt::LeftButton);
        QCOMPARE(int(rests.size()), 1);
        page_->editing()->setQuestion([](const QString&) { return true; });

        // Store: one stock row, one rxSR row, the rests unmarked.
        RestsPanel* panel = page_->editing()->restsPanel();
        QTest::mouseClick(page_->findChild<QToolButton*>("bRS"), Qt::LeftButton);
        QVERIFY(panel->isVisible());
        panel->findChild<QAction*>("N37")->trigger();
        const auto notes = StockNotes(tdm);
        QVERIFY(notes);
        QCOMPARE(int(notes->size()), 2);
        QCOMPARE(notes->back(), std::string("Kept"));
        auto stock = tdm.stockOf(11);
        QCOMPARE(*stock->back().Q, 1);
        QCOMPARE(*stock->back().X, 496.0);
        QCOMPARE(panel->model()->rowCount(), 1);
        QCOMPARE(panel->model()->index(0, SavedRestsModel::ColNote).data().toString(), QString("Kept"));
        QVERIFY(rests.empty());
        QVERIFY(b->rests().empty());

        // Deleting the selected row takes the rest out of stock again.
        panel->grid()->selectRow(0);
        panel->findChild<QAction*>("N38")->trigger();
        QCOMPARE(panel->model()->rowCount(), 0);
        QCOMPARE(int(StockNotes(tdm)->size()), 1);

        // A click on a rest tile unmarks it.
        QTest::mouseClick(b, Qt::LeftButton, {}, px(1800, 500));
        QCOMPARE(int(rests.size()), 1);
        QTest::mouseClick(b, Qt::LeftButton, {}, px(1800, 500));
        QVERIFY(rests.empty());
        QCOMPARE(b->sheet().RestArea, 0.0f);
        // Ctrl+Z gives the unmarked rest back, Ctrl+Y takes it again.
        page_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page_.get()));
        page_->diagramBox()->setFocus();
        QTest::keyClick(page_->diagramBox(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(int(rests.size()), 1);
        QCOMPARE(int(b->rests().size()), 1);
        QTest::keyClick(page_->diagramBox(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(rests.empty());
    }

    // A rest once stored is not stored again (after "No" to unmarking, and
    // after the layout went through a file); deleting its saved row takes
    // out the stock row storing made, not the first row of its name, and
    // asks when that row has changed since.
    void storedRestsAreStoredOnceAndDeletedByTheirOwnRow() {
        QTemporaryDir dir;
        TDM tdm(QStringLiteral("storedonce"));
        QVERIFY(tdm.open(dir.filePath("stock.db")));
        QVERIFY(QSqlQuery(tdm.database()).exec(QStringLiteral("INSERT INTO rxOM (Num, Mat, KW) VALUES (11, 'Chipboard', 4)")));
        QVERIFY(tdm.addStock(StockRow{0, 11, 100.0, 100.0, 1, 1, QStringLiteral("Kept")}));
        QVERIFY(calculated());
        page_->editing()->setStock(&tdm);
        QStringList questions;
        bool answer = false;
        // "Move to stock" and "Delete Selected Rows" Yes, any other as `answer`.
        page_->editing()->setQuestion([&](const QString& q) {
            questions << q;
            return q == uiText(186) || q == uiText(13) ? true : answer;
        });
        MList* b = diagramOf(1 - small().SheetIndex);
        QTest::mouseClick(b, Qt::LeftButton, {}, px(1800, 500));
        auto& rests = store_->slot(store_->ShownSlot).Rests;
        QCOMPARE(int(rests.size()), 1);
        QTest::mouseClick(b, Qt::RightButton, {}, b->rests().front()->rect.center());
        auto* name = page_->findChild<QLineEdit*>("ERname");
        name->setText("Kept");
        QTest::keyClick(name, Qt::Key_Return);

        RestsPanel* panel = page_->editing()->restsPanel();
        QAction* store = panel->findChild<QAction*>("N37");
        store->trigger();
        QCOMPARE(int(StockNotes(tdm)->size()), 2);
        QCOMPARE(int(rests.size()), 1);  // "No" to unmarking
        QVERIFY(rests[0].StockId > 0);
        store->trigger();
        QCOMPARE(int(StockNotes(tdm)->size()), 2);
        QCOMPARE(page_->lastStatus().text, std::string("Every marked offcut is already in stock"));
        QCOMPARE(panel->model()->rowCount(), 1);

        // Through a saved file and back: still stored.
        const QString file = dir.filePath("kept.sl3");
        QVERIFY(page_->saveLayoutTo(file));
        QVERIFY(page_->openLayoutFrom(file));
        const auto& restored = store_->slot(store_->ShownSlot).Rests;
        QCOMPARE(int(restored.size()), 1);
        QCOMPARE(restored[0].StockId, rests[0].StockId);
        // A new rest beside it is stored alone.
        MList* a = diagramOf(small().SheetIndex);
        QTest::mouseClick(a, Qt::LeftButton, {}, px(1900, 950));
        QCOMPARE(int(restored.size()), 2);
        store->trigger();
        QCOMPARE(int(StockNotes(tdm)->size()), 3);
        QCOMPARE(page_->lastStatus().text, std::string("Already in stock, offcuts skipped: 1"));
        QCOMPARE(panel->model()->rowCount(), 2);

        // The first saved row: its own stock row goes, the older "Kept" stays.
        questions.clear();
        panel->grid()->selectRow(0);
        panel->findChild<QAction*>("N38")->trigger();
        QCOMPARE(questions.size(), 1);  // only "Delete Selected Rows": the row is as stored
        auto stock = tdm.stockOf(11);
        QCOMPARE(int(stock->size()), 2);
        QCOMPARE(stock->front().N, QString("Kept"));
        QCOMPARE(*stock->front().X, 100.0);
        QCOMPARE(panel->model()->rowCount(), 1);

        // The second one's stock row has lost a piece: asked, "No" keeps all.
        QVERIFY(QSqlQuery(tdm.database()).exec(QStringLiteral("UPDATE rxMat SET Q = 5, QM = 5 WHERE N <> 'Kept'")));
        questions.clear();
        answer = false;
        panel->grid()->selectRow(0);
        panel->findChild<QAction*>("N38")->trigger();
        QCOMPARE(questions.size(), 2);
        QVERIFY(questions.back().startsWith(uiText(404)));
        QVERIFY(questions.back().contains(QStringLiteral(", 5)")));
        QCOMPARE(int(tdm.stockOf(11)->size()), 2);
        QCOMPARE(panel->model()->rowCount(), 1);
        answer = true;
        panel->grid()->selectRow(0);
        panel->findChild<QAction*>("N38")->trigger();
        QCOMPARE(int(tdm.stockOf(11)->size()), 1);
        QCOMPARE(panel->model()->rowCount(), 0);
    }

    // Rows of the saved-rests table are the only link to the rests put into
    // stock: while the stock cannot be reached, deleting them must not
    // drop that link and leave the rests in stock.
    void savedRowsStayWhileTheStockIsClosed() {
        QTemporaryDir dir;
        TDM tdm(QStringLiteral("closedstock"));
        QVERIFY(tdm.open(dir.filePath("stock.db")));
        QVERIFY(QSqlQuery(tdm.database()).exec(QStringLiteral("INSERT INTO rxOM (Num, Mat, KW) VALUES (11, 'Chipboard', 4)")));
        QVERIFY(calculated());
        page_->editing()->setStock(&tdm);
        MList* b = diagramOf(1 - small().SheetIndex);
        QTest::mouseClick(b, Qt::LeftButton, {}, px(1800, 500));
        QCOMPARE(int(store_->slot(store_->ShownSlot).Rests.size()), 1);
        RestsPanel* panel = page_->editing()->restsPanel();
        panel->findChild<QAction*>("N37")->trigger();
        QCOMPARE(panel->model()->rowCount(), 1);
        QCOMPARE(int(StockNotes(tdm)->size()), 1);

        page_->editing()->setStock(nullptr);
        for (const char* action : {"N38", "N40"}) {
            panel->grid()->selectRow(0);
            panel->findChild<QAction*>(action)->trigger();
            QCOMPARE(panel->model()->rowCount(), 1);
            QCOMPARE(int(StockNotes(tdm)->size()), 1);
        }
        page_->editing()->setStock(&tdm);
        panel->findChild<QAction*>("N40")->trigger();
        QCOMPARE(panel->model()->rowCount(), 0);
        QCOMPARE(int(StockNotes(tdm)->size()), 0);
    }
};

QTEST_MAIN(DiagramEditingTest)
#include "test_diagram_editing.moc"
