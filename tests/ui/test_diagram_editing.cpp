// Editing on the cut-diagram page, driven offscreen: tiles dragged between
// diagrams, onto the strip and back with QTest mouse events, refusing
// targets, the turning click, Alt + right click, rests marked by a click,
// named in ERname, stored in stock and taken out again, undo and redo.
//
// The offscreen platform has no drag loop of its own (QDrag::exec returns
// at once), so the test plays the window system's part after the press and
// move have started the drag: it sends the drag-enter, drag-move and drop
// events to the widget under the cursor, as the platform would.

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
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
#include "core/engine/calculate.h"
#include "platform/database/rest_stock.h"
#include "platform/database/tdm.h"
#include "ui/diagrams/drag_drop.h"
#include "ui/diagrams/rests_panel.h"
#include "ui/pages/diagrams_page.h"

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

    DiagramsPage* calculated() {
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
        JobTables t = job();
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

    // The window system's part: the cursor enters `target` at `at`, moves
    // there and the button is let go. Returns whether the target accepted.
    bool dropOn(QWidget* target, QPoint at, std::int32_t id) {
        QMimeData mime;
        mime.setData(QLatin1String(kDetailMimeType), QByteArray::number(id));
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        if (!move.isAccepted()) return false;
        QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        return true;
    }

private slots:
    void init() {
        messages().setLanguage(LangEnglish);
        options_ = defaultOptions("");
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
