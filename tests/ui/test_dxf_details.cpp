// Shaped details as the user makes them: "Детали AutoCad" → "Добавить деталь
// AutoCad" previews a drawing in `TfrmAcad`, "Добавить" appends the row and
// its outline, the calculation places it, and its tile paints the outline.
// With KALVEX_SHOTS_DIR set, pictures of the preview and of the diagrams
// are saved there.

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/diagrams/shape_drawing.h"
#include "ui/calculation_controller.h"
#include "ui/diagrams/diagram_controls.h"
#include "ui/dxf/dxf_details.h"
#include "ui/dxf/tfrm_acad.h"
#include "ui/job/job_tables_view.h"
#include "ui/main_window.h"
#include "ui/pages/data_page.h"
#include "ui/pages/diagrams_page.h"
#include "ui/status_panel.h"
#include "window_fixture.h"

using namespace kalvex;

namespace {

// The macro and the literal are joined at compile time, so the prefix ends with a slash and file
// names are appended straight after it.
const QString kExamples = QStringLiteral(KALVEX_SOURCE_DIR "/examples/");
// Silver is one of the three shape colours accepted on the outline, and it is also the colour that
// must stay rare away from the outline.
const QColor kSilver(192, 192, 192);

// Does nothing unless KALVEX_SHOTS_DIR is set. A failed save makes QVERIFY return from this helper
// only, so the failure is recorded and the calling test goes on.
void saveShot(const QPixmap& picture, const QString& name) {
    const QString dir = qEnvironmentVariable("KALVEX_SHOTS_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QVERIFY(picture.save(dir + "/" + name));
}

// Points along the strokes, one or more per pixel of their length.
QList<QPoint> strokePixels(const std::vector<OutlineStroke>& strokes, const QPoint& origin) {
    // Points are relative to the strokes' own frame and are shifted by origin, here a tile's
    // top-left corner.
    QList<QPoint> out;
    for (const OutlineStroke& s : strokes) {
        if (!s.arc) {
            // A line gets n = its longer axis extent + 1 steps, and i runs 0..n, so both ends are
            // included and no pixel is skipped. For example, (0,0) to (10,3) gives n = 11 and 12
            // points about 0.9 px apart in x.
            const int n = int(std::max(std::abs(s.x2 - s.x1), std::abs(s.y2 - s.y1))) + 1;
            for (int i = 0; i <= n; ++i)
                out << origin + QPoint(int(std::lround(s.x1 + (s.x2 - s.x1) * i / n)),
                                       int(std::lround(s.y1 + (s.y2 - s.y1) * i / n)));
            continue;
        }
        // a and b are the half-axes of the arc's bounding box. Dividing by 57.3 (degrees per
        // radian) turns span times radius into arc length in pixels: a = b = 100 over 90 degrees
        // gives n = 158.
        const double a = s.width / 2, b = s.height / 2;
        const int n = int(std::max(a, b) * s.spanDeg / 57.3) + 1;
        for (int i = 1; i < n; ++i) {  // the ends may be covered by the lines beside them
            // y is subtracted because screen y grows downward, so growing angles run
            // counterclockwise on screen and 90 degrees lands on the top of the box.
            const double t = (s.startDeg + s.spanDeg * i / n) * M_PI / 180;
            out << origin + QPoint(int(std::lround(s.left + a + a * std::cos(t))),
                                   int(std::lround(s.top + b - b * std::sin(t))));
        }
    }
    return out;
}

// Whether the pixel or one beside it has the colour: pixel rounding of a
// painter's arc and of our sampling may differ by one.
bool colourNear(const QImage& image, const QPoint& p, const QColor& colour) {
    // Looks at the 3x3 neighbourhood and skips points off the image, so samples on the border
    // never read outside it.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            if (image.rect().contains(q) && image.pixelColor(q) == colour) return true;
        }
    return false;
}

}  // namespace

// Each test function gets its own temporary program folder and main window from init(), and
// cleanup() takes them down again.
class DxfDetailsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TfrmMain> window_;

private slots:
    void init() {
        // English is set before the window is built, so every text compared below is the English
        // one.
        messages().setLanguage(LangEnglish);
        folder_ = std::make_unique<QTemporaryDir>();
        kalvex::testing::prepareProgramFolder(folder_->path(), 1, QStringLiteral("shaped_parts"));
        window_ = std::make_unique<TfrmMain>(folder_->path());
        window_->resize(1280, 760);
        window_->show();
    }

    void cleanup() {
        if (window_) {
            // Stops any calculation still running and waits up to 60 s before the window is
            // destroyed under it.
            window_->calculation()->stop();
            QTRY_VERIFY_WITH_TIMEOUT(!window_->calculationRunning(), 60000);
        }
        window_.reset();
    }

    // Walks the whole shaped-detail path in one window: import from a file, preview, add, show
    // again, a refused file, then calculation and a check of every shaped tile's pixels.
    void importAddCalculateAndTheTilePaintsTheOutline() {
        TfrmMain* w = window_.get();
        JobTablesView* view = w->dataPage()->jobTables();
        auto* dxf = w->findChild<DxfDetails*>("DxfDetails");
        QVERIFY(dxf);
        QCOMPARE(view->addOutlineAction()->text(), QString("Add AutoCad Part"));
        QCOMPARE(view->showOutlineAction()->text(), QString("Show AutoCad Part"));
        // These counts are taken before the import, so the effect of "Add" can be compared
        // exactly.
        const std::size_t rowsBefore = view->tables().rxD.size();
        const std::size_t shapesBefore = view->shapeStore().size();
        QVERIFY(rowsBefore > 0 && shapesBefore > 0);

        QString askedTitle, askedFilter;
        const QString drawing = kExamples + "half_round_tabletop.dxf";
        // Replaces the file dialog: no dialog opens, the title and filter asked for are recorded,
        // and the example drawing is returned.
        dxf->chooseFile = [&](const QString& title, const QString& filter) {
            askedTitle = title;
            askedFilter = filter;
            return drawing;
        };
        QVERIFY(view->addOutlineAction()->isEnabled());
        view->addOutlineAction()->trigger();
        // The title is compared exactly, including its leading space.
        QCOMPARE(askedTitle, QString(" Add AutoCad Part"));
        QCOMPARE(askedFilter, QString("dxf (*.dxf)"));
        QCOMPARE(w->statusPanel()->text(), "Part from AutoCAD is Loaded. File: \"" + drawing + "\"");

        TfrmAcad* preview = dxf->window();
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->windowTitle(), QString("AutoCad Part \"half_round_tabletop.dxf\""));
        QVERIFY(preview->bAAdd()->isVisible());
        QCOMPARE(preview->bAAdd()->text(), QString("Add"));
        QCOMPARE(preview->bAC()->text(), QString("Close"));
        // 1200 x 600 fitted to the client width 440 - 20: a box of 420 x 210.
        const QImage box = preview->IA()->pixmap().toImage();
        QCOMPARE(box.size(), QSize(420, 210));
        // The left edge is half of the 20 px margin. The height is a 5 px top margin, the 210 px
        // box and 55 px below it, where the buttons start 10 px under the box.
        QCOMPARE(preview->IA()->geometry().left(), 10);
        QCOMPARE(preview->height(), 210 + 55 + 5);
        QCOMPARE(preview->bAAdd()->geometry().top(), 5 + 210 + 10);
        // The chord along the bottom, the arc through the top middle and at 45
        // degrees; the inside is left white.
        QCOMPARE(box.pixelColor(100, 209), QColor(Qt::black));
        QVERIFY(colourNear(box, QPoint(210, 0), Qt::black));
        QVERIFY(colourNear(box, QPoint(210 + 148, 210 - 148), Qt::black));
        QVERIFY(colourNear(box, QPoint(210 - 148, 210 - 148), Qt::black));
        QCOMPARE(box.pixelColor(210, 105), QColor(Qt::white));
        QCOMPARE(box.pixelColor(5, 5), QColor(Qt::white));
        // The wait lets the window paint before the screen is grabbed.
        QTest::qWait(200);
        saveShot(preview->screen()->grabWindow(0), "preview_screen.png");
        saveShot(preview->grab(), "preview_window.png");

        // "Добавить": the row takes the detail picker's material.
        view->detailPicker()->setCurrentIndex(0);
        preview->bAAdd()->click();
        QVERIFY(!preview->isVisible());
        QCOMPARE(view->tables().rxD.size(), rowsBefore + 1);
        // A copy is kept so its Fold can be matched against the tiles after the calculation.
        const DetailRow added = view->tables().rxD.rows.back();
        QCOMPARE(QString::fromStdString(added.PD), QString("A"));
        QCOMPARE(*added.X, 1200.0);
        QCOMPARE(*added.Y, 600.0);
        QCOMPARE(QString::fromStdString(added.NF), drawing);
        QCOMPARE(added.Ind, 0);
        // The outline lands in the shape store as seven new entries, and the first of them carries
        // the row's Fold as its id; this links the row to its outline.
        QCOMPARE(view->shapeStore().size(), shapesBefore + 7);
        QCOMPARE(view->shapeStore()[shapesBefore].id, added.Fold);

        // "Показать деталь AutoCad" previews the current (new) row without "Добавить".
        QCOMPARE(view->tables().rxD.current, int(rowsBefore));
        QVERIFY(view->showOutlineAction()->isEnabled());
        view->showOutlineAction()->trigger();
        QVERIFY(preview->isVisible());
        QVERIFY(!preview->bAAdd()->isVisible());
        // The picture drawn from the stored outline must equal the one drawn from the file.
        QCOMPARE(preview->IA()->pixmap().toImage(), box);
        preview->bAC()->click();
        QVERIFY(!preview->isVisible());

        // A drawing the reader refuses: the message, no preview, nothing added.
        const QString broken = folder_->filePath("broken.dxf");
        QFile out(broken);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n100\nAcDbPolyline\n10\n1\n20\n2\n  0\nENDSEC\n");
        out.close();
        dxf->chooseFile = [&](const QString&, const QString&) { return broken; };
        view->addOutlineAction()->trigger();
        QCOMPARE(w->statusPanel()->text(), "File is Destroyed \"" + broken + "\"");
        QVERIFY(!preview->isVisible());
        // The row count is still the one after "Add": the refused file added nothing.
        QCOMPARE(view->tables().rxD.size(), rowsBefore + 1);

        // Calculate; the new detail's tile draws its outline in the light
        // scheme's shape colour.
        w->dataPage()->runButton()->click();
        // The calculation may take up to 120 s. When it finishes, the window switches to the
        // diagrams page.
        QTRY_VERIFY_WITH_TIMEOUT(!w->calculationRunning(), 120000);
        QCOMPARE(w->pages()->currentIndex(), int(TfrmMain::PageDiagrams));
        const LayoutStore& store = w->layoutStore();
        // Outlines are taken from the shown layout slot, not from the view's shape store.
        const ShapeStore& shapes = store.slot(store.ShownSlot).Shapes;
        int shapedTiles = 0, outlinePixels = 0;
        bool newTileSeen = false;
        for (MList* diagram : w->diagramsPage()->diagrams()) {
            // Each diagram is grabbed once, and all of its tiles are checked on that image.
            const QImage image = diagram->grab().toImage();
            for (const auto& tile : diagram->details()) {
                if (tile->record.PD != 'A') continue;
                ++shapedTiles;
                newTileSeen = newTileSeen || tile->record.Fold == added.Fold;
                // The gap counts only for rows with SetZ set. The mapping also uses the tile's
                // scale and height, and the strokes it gives are shifted to the tile's corner in
                // strokePixels.
                const double gap = tile->record.SetZ ? w->options().Gap : 0.0;
                const auto strokes = OutlineStrokes(shapes, tile->record.Fold, tile->Rotated,
                                                    TileOutlineMapping(tile->Scale, gap, tile->rect.height()));
                QVERIFY(!strokes.empty());
                int onOutline = 0, total = 0;
                for (const QPoint& p : strokePixels(strokes, tile->rect.topLeft())) {
                    // Insetting by one pixel keeps out samples where the tile's frame is drawn
                    // over the outline.
                    if (!tile->rect.adjusted(1, 1, -1, -1).contains(p)) continue;  // the frame may cover it
                    ++total;
                    // The shape colour of the tile's scheme: grey on light boards, silver on dark.
                    onOutline += colourNear(image, p, kSilver) || colourNear(image, p, QColor(110, 110, 110)) ||
                                 colourNear(image, p, QColor(128, 128, 128));
                }
                // At least 90% of the samples must be in a shape colour: with 300 samples, 270
                // must match.
                QVERIFY2(total > 0 && onOutline >= total * 9 / 10,
                         qPrintable(QString("%1 of %2 outline pixels in the shape colour").arg(onOutline).arg(total)));
                outlinePixels += total;
                // Silver is not the texture's colour: away from the outline it is rare.
                int silverElsewhere = 0, elsewhere = 0;
                // The interior is taken 3 px inside the frame.
                const QRect inside = tile->rect.adjusted(3, 3, -3, -3);
                // The mask marks a 7x7 square around every sample, so the outline's own thickness
                // and smoothing are not counted as "elsewhere".
                QImage mask(image.size(), QImage::Format_Mono);
                mask.fill(0);
                for (const QPoint& p : strokePixels(strokes, tile->rect.topLeft()))
                    for (int dy = -3; dy <= 3; ++dy)
                        for (int dx = -3; dx <= 3; ++dx)
                            if (mask.rect().contains(p + QPoint(dx, dy))) mask.setPixel(p + QPoint(dx, dy), 1);
                // Only every second pixel in each direction is tested, a quarter of the interior.
                for (int y = inside.top(); y <= inside.bottom(); y += 2)
                    for (int x = inside.left(); x <= inside.right(); x += 2) {
                        if (mask.pixelIndex(x, y)) continue;
                        ++elsewhere;
                        silverElsewhere += image.pixelColor(x, y) == kSilver;
                    }
                // At most one in ten of the remaining pixels may be silver.
                QVERIFY2(silverElsewhere * 10 <= elsewhere,
                         qPrintable(QString("%1 of %2 other pixels silver").arg(silverElsewhere).arg(elsewhere)));
            }
        }
        QVERIFY(newTileSeen);
        // These minimums keep the loop from passing on too few tiles or samples.
        QVERIFY(shapedTiles >= 5);
        QVERIFY(outlinePixels > 200);
        QTest::qWait(200);
        saveShot(w->screen()->grabWindow(0), "diagrams_screen.png");
        saveShot(w->diagramsPage()->grab(), "diagrams_page.png");
        // Guarded because indexing an empty diagram list would fail.
        if (!w->diagramsPage()->diagrams().isEmpty()) saveShot(w->diagramsPage()->diagrams()[0]->grab(), "diagram_0.png");
    }

    // For every row, the show action must be enabled exactly when the row's PD is "A".
    // tablesReset() is called after moving the current row so that the action's state is
    // refreshed.
    void showIsEnabledOnlyForAnOutlineRow() {
        JobTablesView* view = window_->dataPage()->jobTables();
        auto* dxf = window_->findChild<DxfDetails*>("DxfDetails");
        DetailTable& rxD = view->tables().rxD;
        QVERIFY(rxD.size() >= 5);
        for (int row = 0; row < int(rxD.size()); ++row) {
            rxD.current = row;
            view->tablesReset();
            QCOMPARE(view->showOutlineAction()->isEnabled(), rxD.rows[std::size_t(row)].PD == "A");
        }
        // A shaped row whose outline did not come along shows an empty white box.
        rxD.current = 0;
        QCOMPARE(QString::fromStdString(rxD.rows[0].PD), QString("A"));
        // With Fold set to 1 the preview gets no strokes. It is then a 420 x 420 box, sampled
        // every 7 px for white.
        rxD.rows[0].Fold = 1;
        view->tablesReset();
        view->showOutlineAction()->trigger();
        const QImage empty = dxf->window()->IA()->pixmap().toImage();
        QCOMPARE(empty.size(), QSize(420, 420));
        for (int y = 0; y < empty.height(); y += 7)
            for (int x = 0; x < empty.width(); x += 7) QCOMPARE(empty.pixelColor(x, y), QColor(Qt::white));
        dxf->window()->close();
        // Once both tables are emptied there is no shaped row left, so the action must be off.
        rxD.clear();
        view->shapeStore().clear();
        view->tablesReset();
        QVERIFY(!view->showOutlineAction()->isEnabled());
    }
};

// The test class is declared in this .cpp file, so its moc output is included at the end.
int main(int argc, char** argv) { return kalvex::testing::runWithOwnRegistry<DxfDetailsTest>(argc, argv); }
#include "test_dxf_details.moc"
