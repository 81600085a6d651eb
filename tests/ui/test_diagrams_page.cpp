// The cut-diagram page driven offscreen over a calculated layout: diagrams
// and tiles, the information panel, zoom, cut lines, the saved layout files,
// the history and the grouping of identical sheets.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>
#include <memory>

#include "core/diagrams/diagram_view.h"
#include "core/diagrams/history.h"
#include "core/diagrams/layout_file.h"
#include "core/engine/calculate.h"
#include "core/engine/slot_memory.h"
#include "core/engine/store.h"
#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/files/batch.h"
#include "platform/database/sample_data.h"
#include "ui/diagrams/detail_window.h"
#include "ui/diagrams/roll_up_panel.h"
#include "ui/pages/diagrams_page.h"
#include "job_rows.h"

using namespace kalvex;

namespace {

// Exact colour of the cut-line dots. Tests count pixels of this colour in a grabbed diagram to
// tell whether cut lines are drawn: none until "bVR" turns them on, and none again after it turns
// them off.
const QColor kSkyBlue(166, 202, 240);

// Material indices used by sheetRow and detailRow are positions in this list: 0 is Chipboard, 1 is
// Glass, 2 is MDF. Two tests overwrite catalogue_ while the page holds a pointer to it, so
// cleanup() restores this list.
Catalogue smallCatalogue() {
    return {{11, "Chipboard", 4}, {12, "Glass", 0}, {13, "MDF", 3}};
}

using kalvex::testing::detailRow;
using kalvex::testing::sheetRow;

// Three sheets of chipboard that come out identical (four 500 x 500 each),
// and one glass sheet with two details.
JobTables groupedJob(const Catalogue& c) {
    // Traced: each 1100 x 1100 chipboard sheet holds a 2 x 2 grid of 500 x 500 doors, so 12 doors
    // fill exactly three identical sheets. The 2000 x 1000 glass sheet gets two 600 x 400 shelves,
    // which leaves 2.0 - 2 x 0.24 = 1.52 m² of waste, or 76 %.
    JobTables t;
    t.rxM.append(sheetRow(c, 0, 1100, 1100, 3));
    t.rxM.append(sheetRow(c, 1, 2000, 1000, 1));
    t.rxD.append(detailRow(c, 0, 500, 500, 12, "door"));
    t.rxD.append(detailRow(c, 1, 600, 400, 2, "shelf"));
    return t;
}

// Sheets the page shows: used, with details, not a repeat.
int shownSheets(const LayoutStore& store, int slot) {
    // Walks every material of the slot whose Computed flag is set. A sheet counts when it is used,
    // holds details and has Copies above zero. The bool sum adds 0 or 1 per sheet. For groupedJob
    // it gives 2: the grouped chipboard entry and the glass sheet.
    int n = 0;
    const auto& s = store.slot(slot);
    for (std::size_t m = 0; m < s.Sheets.size(); ++m)
        if (m < s.Computed.size() && s.Computed[m])
            for (const List& l : s.Sheets[m]) n += l.Used == 1 && l.DetailCount != 0 && l.Copies > 0;
    return n;
}

// Sums the tiles held by each diagram. A grouped diagram counts its tiles once, not once per copy,
// so groupedJob gives 4 + 2 rather than 12 + 2.
int tileCount(const QList<MList*>& diagrams) {
    int n = 0;
    for (const MList* d : diagrams) n += int(d->details().size());
    return n;
}

// Compares QColor::rgb(), which is always opaque, so only the colour channels matter. The match is
// exact, with no tolerance, so anti-aliased edge pixels of a nearby colour are not counted.
int countColour(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y).rgb() == colour.rgb();
    return n;
}

// A flat 16 x 16 pixmap. Any area painted with it shows exactly this colour, so a test can tell
// which material's texture a tile used by reading a single pixel.
QPixmap solidTexture(const QColor& colour) {
    QPixmap pm(16, 16);
    pm.fill(colour);
    return pm;
}

}  // namespace

// Every test builds its own store and page, either through calculated() or by hand. cleanup()
// destroys both after each test, so no state carries from one test to the next.
class DiagramsPageTest : public QObject {
    Q_OBJECT

    Catalogue catalogue_ = smallCatalogue();
    // Shared by every page the fixture builds and by every CalculateJob call, so layouts and page
    // settings come from the same options.
    Options options_ = defaultOptions("");
    // Owned here while the page keeps only a raw pointer to it. cleanup() therefore resets page_
    // before store_.
    std::unique_ptr<LayoutStore> store_;
    std::unique_ptr<DiagramsPage> page_;
    // Read through the lambda given to setDetailRowCount, at the moment of each call. It is set to
    // the job's detail row count just before the calculation runs.
    int detailRows_ = 0;

    // A fresh page over a fresh store with `job` calculated into slot 0.
    DiagramsPage* calculated(JobTables job) {
        // Order matters. The store exists before the page is given it, and the page is shown and
        // exposed before the calculation, so the viewport already has its real width when the
        // first rebuild derives the scale. Returns nullptr when the window never gets exposed or
        // the job fails preparation, and every caller checks that with QVERIFY.
        store_ = std::make_unique<LayoutStore>();
        page_ = std::make_unique<DiagramsPage>();
        page_->setStore(store_.get());
        page_->setCatalogue(&catalogue_);
        page_->setOptions(&options_);
        // One texture per catalogue entry, in catalogue order: chipboard, glass, MDF.
        page_->setTextures({solidTexture(QColor(200, 170, 120)), solidTexture(QColor(150, 200, 190)),
                            solidTexture(QColor(120, 90, 60))});
        // Captures this, so the later assignment to detailRows_ is what the page reads.
        page_->setDetailRowCount([this] { return detailRows_; });
        // Always answers yes, so any save that finds an existing file overwrites it without
        // stopping.
        page_->setOverwriteQuestion([](const QString&) { return true; });
        // A fixed size gives a fixed viewport width, which keeps PixelScale and the diagram
        // positions checked below reproducible.
        page_->resize(1300, 850);
        page_->show();
        if (!QTest::qWaitForWindowExposed(page_.get())) return nullptr;
        detailRows_ = int(job.rxD.size());
        const CalculationResult r = CalculateJob(job, catalogue_, options_, *store_, 7);
        if (!r.prepared.ok) return nullptr;
        // The page only builds diagrams when told a calculation has finished. Before this call the
        // store holds the layout but nothing is drawn.
        page_->onCalculationCompleted(r.slot);
        return page_.get();
    }

    template <typename T>
    T* child(const char* name) {
        return page_->findChild<T*>(name);
    }

private slots:
    // Runs before each test function, so every literal information text below is compared in
    // English.
    void init() { messages().setLanguage(LangEnglish); }

    // On a freshly calculated groupedJob, checks the grouped diagrams, the two-column placement,
    // the enabled tools and a history of one entry.
    void rebuildShowsEverySheetAndTile() {
        DiagramsPage* page = calculated(groupedJob(catalogue_));
        QVERIFY(page);
        const int slot = store_->ShownSlot;
        const QList<MList*> diagrams = page->diagrams();
        // The three chipboard sheets come grouped: one diagram for them, one for the glass.
        QCOMPARE(diagrams.size(), shownSheets(*store_, slot));
        QCOMPARE(diagrams.size(), 2);
        QCOMPARE(diagrams[0]->Copies(), 3);
        QCOMPARE(tileCount(diagrams), 4 + 2);
        QVERIFY(page->diagramBox()->isVisible());
        QVERIFY(page->unplacedStrip()->details().empty());

        // Two columns: the scale fits two of the widest sheets side by side.
        const int client = page->diagramBox()->viewport()->width();
        // The scale comes from the viewport width and the widest sheet, 2000 mm, at zoom 1.0. The
        // second diagram's width below is 2000 times that scale, truncated to an int.
        QCOMPARE(page->viewState().PixelScale, PixelScale(1.0f, client, 2000));
        QCOMPARE(diagrams[0]->pos(), QPoint(10, 10));
        // Both diagrams share y = 10, so the glass sheet sits in the right column beside the
        // chipboard rather than below it.
        QCOMPARE(diagrams[1]->pos(), QPoint(RightColumnX(page->viewState().PixelScale, 2000), 10));
        QCOMPARE(diagrams[1]->width(), int(2000.0 * double(page->viewState().PixelScale)));

        // Every button that needs a layout is enabled.
        for (const char* name : {"bS", "bVL", "bSDET", "bVR", "bSL"})
            QVERIFY2(child<QWidget>(name)->isEnabled(), name);
        // One entry of the viewing-mode menu is off while the other is on, so only the mode not in
        // use can be chosen.
        QVERIFY(!child<QMenu>("PUVL")->actions()[0]->isEnabled());
        QVERIFY(child<QMenu>("PUVL")->actions()[1]->isEnabled());
        // One calculation makes one history entry, and the history combo mirrors it with one item.
        QCOMPARE(page->history().items.size(), std::size_t(1));
        QCOMPARE(child<QComboBox>("bsSkinHistory")->count(), 1);
    }

    // Hovering a tile or the free sheet fills the information panel with fixed lines. A rolled-up
    // panel ignores hovering.
    void hoverWritesTheInformationLines() {
        DiagramsPage* page = calculated(groupedJob(catalogue_));
        QVERIFY(page);
        MList* glass = page->diagrams()[1];
        const TDetail* tile = glass->details().front().get();
        QTest::mouseMove(glass, tile->rect.center());
        // QTRY_COMPARE polls, because the hover may reach the page after the mouse move returns.
        QTRY_COMPARE(page->infoCaption(), QString("Part"));
        // The real cut length before the cut lines were ever shown (never 0 for a sheet with details).
        const QString cut = page->infoLines().value(14);
        QVERIFY2(cut.startsWith("Cut Length: ") && cut != "Cut Length: 0.000 m.", qPrintable(cut));
        // The waste line is the worked figure from groupedJob: 1.52 m² of 2.0 m² is 76.0 %. The
        // rotation line follows whatever the tile actually holds.
        const QStringList expected = {
            " ",
            "Part No 2",
            "Size: 600 x 400 mm.",
            tile->Rotated ? "Rotated" : "Not Rotated",
            "Notes: shelf",
            " ",
            " ",
            "Sheet No 2 (1)",
            "Size: 2.000 x 1.000 m.",
            "Material: Glass",
            "Quantity of Parts: 2",
            "Quantity of Copies: 1",
            "Waste: 1.520 (76.0%)",
            "Marked Offcuts: 0.000 (0.0%)",
            cut,
            "Notes: ",
        };
        QCOMPARE(page->infoLines(), expected);
        QCOMPARE(child<QLabel>("sLD")->text(), expected.join('\n'));

        // The free area of the sheet describes the sheet.
        QTest::mouseMove(glass, QPoint(glass->width() - 3, glass->height() - 3));
        QTRY_COMPARE(page->infoCaption(), QString("Sheet"));
        QCOMPARE(page->infoLines().mid(0, 2), (QStringList{" ", "Sheet No 2 (1)"}));
        // Without the part block the sheet view is 11 lines long, and the cut length sits at index
        // 8.
        QCOMPARE(page->infoLines()[8], cut);
        QCOMPARE(page->infoLines().size(), 11);
        // ...and ends with the count and length of its saw sequence.
        QVERIFY2(page->infoLines().back().startsWith("Saw sequence, cuts: "), qPrintable(page->infoLines().back()));

        // Rolled up, the panel ignores the mouse.
        auto* panel = child<RollUpPanel>("PSD");
        // Rolling the panel up puts back the default caption right away.
        panel->setRolledUp(true);
        QCOMPARE(page->infoCaption(), QString("Sheets, Parts and Offcuts"));
        const QStringList before = page->infoLines();
        QTest::mouseMove(glass, tile->rect.center());
        // The wait gives any queued hover handling time to run, so the unchanged lines below
        // really show that the hover was ignored.
        QTest::qWait(20);
        QCOMPARE(page->infoLines(), before);
        QCOMPARE(page->infoCaption(), QString("Sheets, Parts and Offcuts"));
    }

    // The language switch takes effect without a rebuild. The next hover already writes Russian
    // text.
    void hoverTextsFollowTheLanguage() {
        DiagramsPage* page = calculated(groupedJob(catalogue_));
        QVERIFY(page);
        messages().setLanguage(LangRussian);
        MList* chipboard = page->diagrams()[0];
        QTest::mouseMove(chipboard, QPoint(chipboard->width() - 2, chipboard->height() - 2));
        QTRY_COMPARE(page->infoCaption(), QString("Лист"));
        QCOMPARE(page->infoLines()[1], QString("Лист № 1 (1)"));
        // Index 5 of the sheet view is the copy count. The grouped chipboard diagram stands for
        // three sheets.
        QCOMPARE(page->infoLines()[5], QString("Количество копий: 3"));
    }

    // No calculation has run, so the store is empty and the page has no options set.
    void showingThePage() {
        store_ = std::make_unique<LayoutStore>();
        page_ = std::make_unique<DiagramsPage>();
        page_->setStore(store_.get());
        page_->setCatalogue(&catalogue_);
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        // Nothing calculated: the scroll box stays hidden and the tools are off.
        page_->RebuildDiagrams(1.0f);
        QVERIFY(!page_->diagramBox()->isVisible());
        for (const char* name : {"bS", "bVL", "bSDET", "bVR", "bSL"}) QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
        QVERIFY(child<QWidget>("bOL")->isEnabled());
        QCOMPARE(page_->infoCaption(), QString("Sheets, Parts and Offcuts"));
        page_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page_.get()));
        // Once the window is activated, keyboard focus goes to the "RHeader" edit, so typing
        // reaches it first.
        QTRY_VERIFY(child<QLineEdit>("RHeader")->hasFocus());
    }

    // Typed zoom values below 25 clamp to 25. For example, "10" and "0" both show 25, while "26"
    // and "250" stay as typed.
    void zoomIsAtLeastTwentyFive() {
        DiagramsPage* page = calculated(groupedJob(catalogue_));
        QVERIFY(page);
        auto* zoom = child<QSpinBox>("bS");
        const int client = page->diagramBox()->viewport()->width();
        struct Case {
            const char* typed;
            int shown;
        };
        for (const Case c : {Case{"10", 25}, Case{"0", 25}, Case{"25", 25}, Case{"26", 26}, Case{"250", 250}}) {
            zoom->setFocus();
            zoom->selectAll();
            QTest::keyClicks(zoom, c.typed);
            QTest::keyClick(zoom, Qt::Key_Return);
            QCOMPARE(zoom->value(), c.shown);
            // Zoom is kept as a fraction, value / 100, and PixelScale and every diagram width are
            // recomputed from it on each Return.
            QCOMPARE(page->viewState().Zoom, float(c.shown) / 100.0f);
            QCOMPARE(page->viewState().PixelScale, PixelScale(float(c.shown) / 100.0f, client, 2000));
            QCOMPARE(page->diagrams()[1]->width(), int(2000.0 * double(page->viewState().PixelScale)));
        }
    }

    void wheelScrollsANotchAndCtrlWheelZooms() {
        DiagramsPage* page = calculated(groupedJob(catalogue_));
        QVERIFY(page);
        auto* zoom = child<QSpinBox>("bS");
        // At 400 % the diagrams are taller than the box, which gives the vertical scroll bar room
        // to move.
        zoom->setValue(400);  // taller than the box
        QScrollBar* bar = page->diagramBox()->verticalScrollBar();
        QVERIFY(bar->maximum() > 20);
        QWidget* viewport = page->diagramBox()->viewport();
        const QPoint at(viewport->width() - 5, viewport->height() - 5);
        // Sends a synthetic wheel event straight to the viewport at a point near its bottom-right
        // corner. A delta of -120 is one notch down.
        auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
            QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &e);
        };
        // Each notch down moves the bar by kWheelScrollPixels, so two notches give twice that.
        for (int expected : {kWheelScrollPixels, 2 * kWheelScrollPixels}) {
            wheel(-120, Qt::NoModifier);
            QCOMPARE(bar->value(), expected);
        }
        wheel(120, Qt::NoModifier);
        QCOMPARE(bar->value(), kWheelScrollPixels);
        wheel(-40, Qt::NoModifier);  // a third of a notch from a touchpad
        // Partial notches scale the step. A delta of -40 is a third of 120, so the bar moves
        // kWheelScrollPixels / 3 in integer pixels.
        QCOMPARE(bar->value(), kWheelScrollPixels + kWheelScrollPixels / 3);

        // Ctrl + wheel zooms by a tenth a notch and leaves the scroll bar to the rebuild.
        wheel(120, Qt::ControlModifier);
        // With Ctrl held, one notch up from 400 gives 440, and one notch down returns to 400. The
        // scroll bar is not moved by the wheel here.
        QCOMPARE(zoom->value(), 440);
        QCOMPARE(page->viewState().Zoom, 4.4f);
        wheel(-120, Qt::ControlModifier);
        QCOMPARE(zoom->value(), 400);

        // The slider: a step of it is a few per cent, not 9 % points a pixel.
        auto* track = child<QSlider>("bSTrack");
        const int at400 = track->value();
        // The slider has its own scale. TrackFromZoom maps 400 to a track position, and
        // ZoomFromTrack maps one step above it back to a zoom.
        QCOMPARE(at400, TrackFromZoom(400));
        track->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QTRY_COMPARE(zoom->value(), ZoomFromTrack(at400 + 1));
        // One slider step from 400 lands strictly between 400 and 420.
        QVERIFY(zoom->value() > 400 && zoom->value() < 420);
    }

    // Cut lengths can exist without cut lines being drawn. Only "bVR" makes the sky-blue dots
    // appear.
    void cutLinesAreDrawnOnlyWhenShown() {
        DiagramsPage* page = calculated(groupedJob(catalogue_));
        QVERIFY(page);
        MList* glass = page->diagrams()[1];
        // Straight after the calculation the glass diagram reports a cut length of 0 and draws no
        // dots.
        QCOMPARE(glass->CutLength(), 0.0f);
        QCOMPARE(countColour(glass->grab().toImage(), kSkyBlue), 0);

        // Refresh derives the cut lengths without drawing the lines.
        const List& record = store_->Sheets(store_->ShownSlot)[1][0];
        // Refresh computes CutLength into the record and the diagram picks it up, yet nothing
        // sky-blue is painted.
        child<QToolButton>("bRefresh")->click();
        QVERIFY(record.CutLength > 0);
        QCOMPARE(glass->CutLength(), record.CutLength);
        QCOMPARE(countColour(glass->grab().toImage(), kSkyBlue), 0);

        // Turning cut lines on also fills the record's Cuts, and the length the diagram reports
        // stays equal to the record's.
        child<QToolButton>("bVR")->click();
        QVERIFY(page->viewState().ShowCutLines);
        QVERIFY(!record.Cuts.empty());
        QCOMPARE(glass->CutLength(), record.CutLength);
        QVERIFY(countColour(glass->grab().toImage(), kSkyBlue) > 0);

        // A second click turns the lines off again, and the dots disappear.
        child<QToolButton>("bVR")->click();
        QVERIFY(!page->viewState().ShowCutLines);
        QCOMPARE(countColour(glass->grab().toImage(), kSkyBlue), 0);
    }

    // Only a diagram that stands for several identical sheets gets the red right edge.
    void groupedDiagramHasARedRightEdge() {
        DiagramsPage* page = calculated(groupedJob(catalogue_));
        QVERIFY(page);
        const QImage grouped = page->diagrams()[0]->grab().toImage();
        const QImage single = page->diagrams()[1]->grab().toImage();
        // Tiles lie over the sheet; the bottom row of the diagram is free.
        QCOMPARE(grouped.pixelColor(grouped.width() - 1, grouped.height() - 1), QColor(Qt::red));
        QVERIFY(single.pixelColor(single.width() - 1, single.height() - 1) != QColor(Qt::red));
    }

    // Each row gives a material index, the texture colour under it, and the expected colours of
    // the outer frame and of the inner gap frame. Indices 7 and 23 get a black frame and a
    // mid-grey gap whatever the texture. Index 0 and index 8 get a white frame on the green
    // texture. Index 0 gets a dark-grey frame on the near-white texture.
    void tileSchemes_data() {
        QTest::addColumn<int>("matIndex");
        QTest::addColumn<QColor>("texture");
        QTest::addColumn<QColor>("frame");
        QTest::addColumn<QColor>("gap");
        const QColor green(0, 128, 0), white(250, 250, 246);
        QTest::newRow("index 7 is dark") << 7 << green << QColor(Qt::black) << QColor(128, 128, 128);
        QTest::newRow("index 23 is dark") << 23 << white << QColor(Qt::black) << QColor(128, 128, 128);
        QTest::newRow("index 8 on a dark board") << 8 << green << QColor(Qt::white) << QColor(192, 192, 192);
        QTest::newRow("index 0 on a dark board") << 0 << green << QColor(Qt::white) << QColor(192, 192, 192);
        QTest::newRow("index 0 on a white board") << 0 << white << QColor(40, 40, 40) << QColor(110, 110, 110);
    }

    // Paints one tile straight into an image, without any page, to check its frame, gap and text
    // colours.
    void tileSchemes() {
        QFETCH(int, matIndex);
        QFETCH(QColor, texture);
        QFETCH(QColor, frame);
        QFETCH(QColor, gap);
        DiagramPaintContext context;
        Options options = defaultOptions("");
        options.Gap = 10;
        context.options = &options;
        // Twenty-four identical textures, so every material index in the data rows finds the same
        // solid colour.
        context.setTextures(QList<QPixmap>(24, solidTexture(texture)));
        TDetail tile;
        tile.record.MatIndex = matIndex;
        tile.record.NC = 7;
        tile.record.X = 600;
        tile.record.Y = 400;
        tile.record.SetZ = 1;
        // A scale of 0.5 turns the 600 x 400 detail into the 300 x 200 rectangle that exactly
        // fills the image.
        tile.Scale = 0.5f;
        tile.rect = QRect(0, 0, 300, 200);
        QImage image(300, 200, QImage::Format_RGB32);
        // Magenta marks any pixel the tile leaves unpainted.
        image.fill(Qt::magenta);
        {
            QPainter p(&image);
            tile.paint(p, context);
        }
        // The outer frame lies on both the first and the last column.
        QCOMPARE(image.pixelColor(0, 100), frame);
        QCOMPARE(image.pixelColor(299, 100), frame);
        // The gap frame, inset by Round(10 * 0.5) = 5 pixels.
        QCOMPARE(image.pixelColor(5, 100), gap);
        // Just outside the gap frame, at x = 4, the texture shows.
        QCOMPARE(image.pixelColor(4, 100), texture);
        QCOMPARE(image.pixelColor(150, 190), texture);
        // Texts are written inside the gap frame; elsewhere the texture shows.
        const QImage inside = image.copy(6, 6, 288, 188);
        QVERIFY(inside.width() * inside.height() - countColour(inside, texture) > 40);

        // A tile narrower than its number shows no text at all.
        tile.record.NC = 12345;
        tile.rect = QRect(0, 0, 20, 200);
        QImage narrow(20, 200, QImage::Format_RGB32);
        narrow.fill(Qt::magenta);
        {
            QPainter p(&narrow);
            tile.paint(p, context);
        }
        const QImage narrowInside = narrow.copy(6, 6, 8, 188);
        QCOMPARE(countColour(narrowInside, texture), narrowInside.width() * narrowInside.height());
    }

    // Checks, on white boards, that labels are dark, that waste is drawn and never left as plain
    // white, and that cut lines show.
    void lightBoardsShowDarkLabelsHatchedWasteAndCuts() {
        DiagramsPage* page = calculated(groupedJob(catalogue_));
        QVERIFY(page);
        const QColor white(255, 255, 255);
        // Three white textures cover the three materials the small catalogue knows.
        page->setTextures(QList<QPixmap>(3, solidTexture(white)));
        MList* glass = page->diagrams()[1];  // two details on a sheet of 2000 x 1000
        const QImage image = glass->grab().toImage();
        const QRect tile = glass->details().front()->rect;
        // Shrinking by 2 px leaves the tile's frame out, so only label pixels can differ from
        // white.
        const QImage inside = image.copy(tile.adjusted(2, 2, -2, -2));
        // Labels are written, and not in white.
        const int unwhite = inside.width() * inside.height() - countColour(inside, white);
        QVERIFY(unwhite > 40);
        int dark = 0;
        for (int y = 0; y < inside.height(); ++y)
            for (int x = 0; x < inside.width(); ++x) dark += qGray(inside.pixel(x, y)) < 80;
        QVERIFY(dark > 20);
        // The bare sheet to the right of the tiles is waste: never plain texture.
        const QImage waste = image.copy(image.width() - 40, 10, 30, image.height() - 20);
        QCOMPARE(countColour(waste, white), 0);

        // Cut lines: a solid dark line under the sky-blue dots.
        child<QToolButton>("bVR")->click();
        const QImage cuts = glass->grab().toImage();
        QVERIFY(countColour(cuts, kSkyBlue) > 0);
        // The solid line under the dots is drawn in (0, 0, 110).
        QVERIFY(countColour(cuts, QColor(0, 0, 110)) > 0);
    }

    // A later calculation in which no sheet gets a layout must still show its
    // own unplaced details, however large, and never the earlier job's.
    void stripAlwaysShowsTheShownSlot_data() {
        // Each row gives the size of the detail in the second job and the trim applied to all four
        // edges of its 1000 x 500 sheet.
        QTest::addColumn<double>("detailX");
        QTest::addColumn<double>("detailY");
        QTest::addColumn<double>("trim");
        QTest::newRow("detail larger than the sheet") << 1200.0 << 800.0 << 0.0;
        // The largest size a job accepts; beyond it preparation refuses the row.
        QTest::newRow("largest sizes") << 1e7 << 1e7 << 0.0;
        // 600 mm off each side of a 1000 x 500 sheet leaves no usable area, so even a 300 x 200
        // detail stays unplaced.
        QTest::newRow("trim larger than the sheet") << 300.0 << 200.0 << 600.0;
    }

    void stripAlwaysShowsTheShownSlot() {
        QFETCH(double, detailX);
        QFETCH(double, detailY);
        QFETCH(double, trim);
        JobTables first = groupedJob(catalogue_);
        // A 3000 x 3000 glass detail cannot fit the 2000 x 1000 sheet, so the first job has
        // exactly one unplaced tile.
        first.rxD.append(detailRow(catalogue_, 1, 3000, 3000, 1, "shower shelf"));
        DiagramsPage* page = calculated(first);
        QVERIFY(page);
        QCOMPARE(page->unplacedStrip()->details().size(), std::size_t(1));

        JobTables second;
        // Material index 2 is MDF. The second job calculates into a new slot and places nothing.
        SheetRow sheet = sheetRow(catalogue_, 2, 1000, 500, 1);
        sheet.TL = sheet.TT = sheet.TR = sheet.TB = trim;
        second.rxM.append(sheet);
        second.rxD.append(detailRow(catalogue_, 2, detailX, detailY, 2, "huge"));
        const CalculationResult r = CalculateJob(second, catalogue_, options_, *store_, 7);
        QVERIFY2(r.prepared.ok, r.prepared.status.text.c_str());
        page->onCalculationCompleted(r.slot);

        QVERIFY(page->diagrams().isEmpty());
        const auto& tiles = page->unplacedStrip()->details();
        // Both "huge" details appear, each with a side clamped into kStripTileMin..kStripTileMax,
        // however large the detail is.
        QCOMPARE(tiles.size(), std::size_t(2));
        for (const auto& t : tiles) {
            QCOMPARE(t->record.Note, std::string("huge"));
            QVERIFY(t->rect.width() >= kStripTileMin && t->rect.width() <= kStripTileMax);
            QVERIFY(t->rect.height() >= kStripTileMin && t->rect.height() <= kStripTileMax);
        }
        QVERIFY(page->unplacedStrip()->width() > 0);
        QVERIFY(child<QWidget>("bSDET")->isEnabled());
        // unplacedStrip() hands back a const pointer, while sendEvent needs a mutable object.
        auto* strip = const_cast<UnplacedStrip*>(page->unplacedStrip());
        const QPoint at = tiles.front()->rect.topLeft() + QPoint(1, 1);
        // The move is sent directly, without QTest, and the caption is checked at once, so the
        // strip handles the hover as the event is delivered.
        QMouseEvent move(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &move);
        QCOMPARE(page->infoCaption(), QString("Part"));
        QVERIFY(page->infoLines().join(" ").contains("Notes: huge"));

        // Back to the first layout: its own strip again.
        page->pickHistoryItem(0);
        QCOMPARE(page->unplacedStrip()->details().size(), std::size_t(1));
        QCOMPARE(page->unplacedStrip()->details().front()->record.Note, std::string("shower shelf"));
    }

    // A layout dropped to bound the history's memory stays in the list; picking
    // it says why it cannot be shown and keeps the shown layout.
    void droppedLayoutIsNotShown() {
        DiagramsPage* page = calculated(groupedJob(catalogue_));
        QVERIFY(page);
        JobTables second = groupedJob(catalogue_);
        // The second calculation lands in slot 1 and becomes the shown layout.
        const CalculationResult r = CalculateJob(second, catalogue_, options_, *store_, 8);
        QVERIFY(r.prepared.ok);
        page->onCalculationCompleted(r.slot);
        // One slot is released, leaving the first layout's history entry without data.
        QCOMPARE(ReleaseOldSlots(*store_, 0), 1);
        const int shownDiagrams = int(page->diagrams().size());
        auto* combo = child<QComboBox>("bsSkinHistory");
        QCOMPARE(combo->count(), 2);

        // Picking the released entry leaves ShownSlot at 1, reports the reason, puts the combo
        // back on entry 1 and keeps the shown diagrams.
        page->pickHistoryItem(0);
        QCOMPARE(store_->ShownSlot, 1);
        QCOMPARE(page->lastStatus().text, std::string("This layout was dropped from memory to make room for newer ones"));
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(int(page->diagrams().size()), shownDiagrams);
        // Picking the live entry works as usual and keeps slot 1.
        page->pickHistoryItem(1);
        QCOMPARE(store_->ShownSlot, 1);
    }

    void shownLayoutKeepsItsMaterialsWhenTheCatalogueChanges() {
        DiagramsPage* page = calculated(groupedJob(catalogue_));
        QVERIFY(page);
        const QColor chipboard(200, 170, 120), glass(150, 200, 190), mdf(120, 90, 60), acrylic(250, 0, 250);
        // A material that sorts first, and the glass deleted.
        catalogue_ = {{5, "AAA acrylic", 2}, {11, "Chipboard", 4}, {13, "MDF", 3}};
        // Textures follow the new catalogue order: acrylic, chipboard, MDF.
        page->setTextures({solidTexture(acrylic), solidTexture(chipboard), solidTexture(mdf)});
        page->RebuildDiagrams(1.0f);
        const QList<MList*> diagrams = page->diagrams();
        QCOMPARE(diagrams.size(), 2);
        const QImage board = diagrams[0]->grab().toImage();
        const QImage pane = diagrams[1]->grab().toImage();
        const QRect boardTile = diagrams[0]->details().front()->rect;
        const QRect paneTile = diagrams[1]->details().front()->rect;
        // The chipboard tile still shows chipboard, so its texture is found through material 11
        // and not through its old position.
        QCOMPARE(board.pixelColor(boardTile.left() + 2, boardTile.bottom() - 8), chipboard);
        // The deleted glass draws in the plain fill, not in another material's picture.
        const QColor paneColour = pane.pixelColor(paneTile.left() + 2, paneTile.bottom() - 8);
        // Glass has no catalogue entry now, so its tile uses a fill that matches none of the three
        // textures.
        QVERIFY(paneColour != mdf && paneColour != acrylic && paneColour != chipboard);
        // The glass name still reaches the diagram and the hover text with its entry gone from the
        // catalogue.
        QCOMPARE(diagrams[1]->materialName(), QString("Glass"));
        QTest::mouseMove(diagrams[1], paneTile.center());
        QTRY_VERIFY(page->infoLines().join(" ").contains("Material: Glass"));
    }

    // Builds a slot by hand with one chipboard sheet, one placed detail, seven unplaced ones and
    // two offcuts, then checks the strip and the offcut tile.
    void unplacedStripAndRestTiles() {
        store_ = std::make_unique<LayoutStore>();
        auto& s = store_->slot(0);
        // One material (index 0, Chipboard) with a single 2000 x 1000 sheet that counts as shown:
        // used, one detail, one copy.
        s.Sheets = {{List{}}};
        List& sheet = s.Sheets[0][0];
        sheet.X = 2000;
        sheet.Y = 1000;
        sheet.NC = 1;
        sheet.Used = 1;
        sheet.DetailCount = 1;
        sheet.Copies = 1;
        sheet.Area = 2e6f;
        s.Computed = {1};
        Detail on;
        on.NC = 1;
        on.X = 500;
        on.Y = 300;
        on.PosX = 0;
        on.PosY = 0;
        on.SheetIndex = 0;
        on.Placed = 1;
        s.Details = {{on}};
        // Five unplaced 400 x 300 details share number 7 and note "left". Two 200 x 100 details
        // share number 9.
        for (int i = 0; i < 5; ++i) {
            Detail d;
            d.Id = 10 + i;
            d.NC = 7;
            d.X = 400;
            d.Y = 300;
            d.Note = "left";
            s.Details[0].push_back(d);
        }
        for (int i = 0; i < 2; ++i) {
            Detail d;
            d.NC = 9;
            d.X = 200;
            d.Y = 100;
            s.Details[0].push_back(d);
        }
        RestM rest;
        rest.X = 1000;
        rest.Y = 500;
        rest.W = 800;
        rest.H = 400;
        rest.SheetIndex = 0;
        rest.Num = sheet.Num;
        rest.Pieces = 1;
        rest.Name = "R17";
        s.Rests = {rest};
        RestM elsewhere = rest;
        // A second offcut refers to sheet 3, which has no diagram, so it gets no tile.
        elsewhere.SheetIndex = 3;  // no such diagram: no tile
        s.Rests.push_back(elsewhere);
        // The per-material counts and kerf are set by hand, because no calculation fills them
        // here.
        store_->SheetCount = {1};
        store_->DetailCount = {8};
        store_->MaterialKerf = {4};
        page_ = std::make_unique<DiagramsPage>();
        page_->setStore(store_.get());
        page_->setCatalogue(&catalogue_);
        page_->setOptions(&options_);
        page_->resize(1300, 850);
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        page_->RebuildDiagrams(1.0f);

        const auto& tiles = page_->unplacedStrip()->details();
        // One tile per unplaced detail, 5 + 2 = 7.
        QCOMPARE(tiles.size(), std::size_t(7));
        for (int i = 0; i < 5; ++i) {
            // Same-number tiles stack with a 3 px offset, at y = 5, 8, 11, 14 and 17, and each
            // shows the group's count of 5.
            QCOMPARE(tiles[std::size_t(i)]->rect.y(), 5 + 3 * i);
            QCOMPARE(tiles[std::size_t(i)]->UnplacedCount, 5);
        }
        // The group of number 9 starts to the right of the stack of number 7.
        QVERIFY(tiles[5]->rect.x() > tiles[0]->rect.right());
        QCOMPARE(tiles[5]->UnplacedCount, 2);

        auto* strip = const_cast<UnplacedStrip*>(page_->unplacedStrip());
        QTest::mouseMove(strip, tiles[4]->rect.center());
        QTRY_COMPARE(page_->infoCaption(), QString("Part"));
        // An unplaced tile's view has no sheet block. It ends with the material of index 0 and the
        // group count.
        QCOMPARE(page_->infoLines(), (QStringList{" ", "Part No 7", "Size: 400 x 300 mm.", "Not Rotated",
                                                  "Material: Chipboard", "Quantity of Parts: 5", "Notes: left"}));

        // The rest lies over the sheet at the rounded scaled position.
        MList* diagram = page_->diagrams().front();
        QCOMPARE(diagram->rests().size(), std::size_t(1));
        const float k = page_->viewState().PixelScale;
        const TRest& tile = *diagram->rests().front();
        // Offcut positions and sizes are rounded with lround after scaling.
        QCOMPARE(tile.rect, QRect(int(std::lround(1000 * k)), int(std::lround(500 * k)), int(std::lround(800 * k)),
                                  int(std::lround(400 * k))));
        QTest::mouseMove(diagram, tile.rect.center());
        QTRY_COMPARE(page_->infoCaption(), QString("Offcut"));
        QCOMPARE(page_->infoLines().mid(0, 6),
                 (QStringList{" ", "Size: 800 x 400 mm.", "R17", " ", " ", "Sheet No 1"}));
        // A quarter of the height below the centre, clear of the offcut's name text, the offcut
        // fill is (0, 0, 128).
        QCOMPARE(diagram->grab().toImage().pixelColor(tile.rect.center() + QPoint(0, tile.rect.height() / 4)),
                 QColor(0, 0, 128));
    }

    // Covers saving (extension, sidecar file, overwrite question), opening a save into a new slot,
    // and refusing a damaged file.
    void savedLayoutOpensBack() {
        DiagramsPage* page = calculated(groupedJob(catalogue_));
        QVERIFY(page);
        QTemporaryDir dir;
        const QString chosen = dir.filePath("kitchen");
        // A chosen name without an extension is saved with ".sl3" appended. A ".kw3" file with the
        // same stem is written next to it.
        const QString file = chosen + ".sl3";
        // The spaces around the header text are trimmed by the time the layout is opened again.
        child<QLineEdit>("RHeader")->setText("  Order 14  ");
        QVERIFY(page->saveLayoutTo(chosen));
        QVERIFY(QFile::exists(file));
        QVERIFY(QFile::exists(dir.filePath("kitchen.kw3")));
        QCOMPARE(page->lastStatus().text, "Layout \"" + file.toStdString() + "\" saved");
        // Icon 2 goes with success. Icon 1 goes with the errors checked below.
        QCOMPARE(page->lastStatus().icon, 2);

        // The overwrite question: "No" leaves the file as it was.
        QString asked;
        page->setOverwriteQuestion([&](const QString& q) {
            asked = q;
            return false;
        });
        // Shrinking the file to 564 bytes gives a size that only stays if a refused overwrite
        // leaves the file alone.
        QFile::resize(file, 564);
        QVERIFY(!page->saveLayoutTo(chosen));
        QCOMPARE(asked, QString("Such File Exists. To Rewrite"));
        QCOMPARE(QFileInfo(file).size(), qint64(564));
        page->setOverwriteQuestion([](const QString&) { return true; });
        // A path that already ends in ".sl3" is accepted too, and this time the overwrite replaces
        // the file.
        QVERIFY(page->saveLayoutTo(file));
        QVERIFY(QFileInfo(file).size() > 564);

        const int calculatedSlot = store_->ShownSlot;
        child<QLineEdit>("RHeader")->clear();
        QVERIFY(page->openLayoutFrom(file));
        // Opening never reuses the calculated slot. The file loads into the next one and becomes
        // shown.
        QCOMPARE(store_->ShownSlot, calculatedSlot + 1);
        QCOMPARE(child<QLineEdit>("RHeader")->text(), QString("Order 14"));
        QCOMPARE(page->viewState().RHeader, std::string("Order 14"));
        QCOMPARE(page->lastStatus().text, "Open Layout \"" + file.toStdString() + "\"");
        QCOMPARE(page->diagrams().size(), 2);
        QCOMPARE(tileCount(page->diagrams()), 6);
        QCOMPARE(page->history().items.size(), std::size_t(2));
        // A history entry made by opening a file ends with " R".
        QVERIFY(page->history().items[1].ends_with(" R"));
        QCOMPARE(child<QComboBox>("bsSkinHistory")->currentIndex(), 1);

        // A damaged file changes nothing and says so with the error picture.
        QFile damaged(dir.filePath("bad.sl3"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // 100 'x' bytes fail to open. Slot, diagrams and history all stay as they were.
        damaged.write(QByteArray(100, 'x'));
        damaged.close();
        QVERIFY(!page->openLayoutFrom(damaged.fileName()));
        QCOMPARE(page->lastStatus().icon, 1);
        QCOMPARE(store_->ShownSlot, calculatedSlot + 1);
        QCOMPARE(page->diagrams().size(), 2);
        QCOMPARE(page->history().items.size(), std::size_t(2));
    }

    // While a calculation runs, open, save and refresh must leave the store alone, and the busy
    // slot is never read.
    void restoreAndRefreshWaitForARunningCalculation() {
        DiagramsPage* page = calculated(groupedJob(catalogue_));
        QVERIFY(page);
        QTemporaryDir dir;
        const QString file = dir.filePath("job.sl3");
        QVERIFY(page->saveLayoutTo(file));
        const int shown = store_->ShownSlot;

        // The window starts a calculation into the next slot.
        page->setCalculationRunning(true);
        store_->BusySlot = store_->NextSlot;
        for (const char* name : {"bOL", "bRefresh", "bsSkinHistory", "bSL", "bVL", "bSDET", "bVR"})
            QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
        QVERIFY(child<QWidget>("bS")->isEnabled());  // looking at the old layout stays possible
        // Opening and saving are refused with a wait message, and no file is created.
        QVERIFY(!page->openLayoutFrom(file));
        QCOMPARE(page->lastStatus().text, std::string("Please, wait. Calculation is Running"));
        QCOMPARE(page->lastStatus().icon, 1);
        QVERIFY(!page->saveLayoutTo(dir.filePath("other.sl3")));
        QVERIFY(!QFile::exists(dir.filePath("other.sl3")));
        QCOMPARE(store_->ShownSlot, shown);
        // NextSlot is unmoved, so the refused open took no slot.
        QCOMPARE(store_->NextSlot, shown + 1);
        QCOMPARE(page->history().items.size(), std::size_t(1));
        // -1 is a marker. Refresh would recompute a real length, so finding -1 afterwards shows it
        // did nothing.
        store_->Sheets(shown)[1][0].CutLength = -1;
        page->refreshDiagrams();
        QCOMPARE(store_->Sheets(shown)[1][0].CutLength, -1.0f);

        // The slot being filled is shown (a full history): nothing reads it.
        store_->BusySlot = store_->ShownSlot;
        page->releaseShownSlot();
        page->applyZoom();
        QVERIFY(page->diagrams().isEmpty());

        // Once the calculation is over, opening works again and takes the slot after the shown
        // one.
        store_->BusySlot = -1;
        page->setCalculationRunning(false);
        QVERIFY(page->openLayoutFrom(file));
        QCOMPARE(store_->ShownSlot, shown + 1);
        QVERIFY(child<QWidget>("bOL")->isEnabled());
        QVERIFY(child<QWidget>("bRefresh")->isEnabled());
    }

    // Selecting a history entry rebuilds the diagrams from that entry's slot.
    void pickingAHistoryEntryShowsItsSlot() {
        DiagramsPage* page = calculated(groupedJob(catalogue_));
        QVERIFY(page);
        // A second calculation of another job: one glass sheet only.
        JobTables second;
        second.rxM.append(sheetRow(catalogue_, 1, 2000, 1000, 1));
        second.rxD.append(detailRow(catalogue_, 1, 900, 900, 1));
        // One 900 x 900 detail on one glass sheet gives a single diagram.
        const CalculationResult r = CalculateJob(second, catalogue_, options_, *store_, 3);
        QVERIFY(r.prepared.ok);
        page->onCalculationCompleted(r.slot);
        QCOMPARE(page->diagrams().size(), 1);
        auto* combo = child<QComboBox>("bsSkinHistory");
        QCOMPARE(combo->count(), 2);

        // While a calculation rewrites the shown slot the page holds nothing of it.
        page->releaseShownSlot();
        QVERIFY(page->diagrams().isEmpty());
        QVERIFY(!child<QWidget>("bSL")->isEnabled());

        // activated is emitted directly, as a user's pick would emit it, so the page reacts
        // through its connection.
        emit combo->activated(0);
        QCOMPARE(store_->ShownSlot, 0);
        QCOMPARE(page->diagrams().size(), 2);
        emit combo->activated(1);
        QCOMPARE(store_->ShownSlot, 1);
        QCOMPARE(page->diagrams().size(), 1);
    }

    // Switching the viewing mode rebuilds the diagrams either with identical sheets grouped or
    // with one diagram per sheet.
    void viewingModeSwitchesGrouping() {
        DiagramsPage* page = calculated(groupedJob(catalogue_));
        QVERIFY(page);
        QMenu* menu = child<QMenu>("PUVL");
        QAction* unique = menu->findChild<QAction*>("MenuItem4");
        QAction* all = menu->findChild<QAction*>("MenuItem5");
        QVERIFY(unique && all);

        // With all sheets shown, the three chipboard copies become three diagrams of one copy
        // each, and the tiles rise to 3 x 4 + 2 = 14.
        all->trigger();
        QList<MList*> diagrams = page->diagrams();
        QCOMPARE(diagrams.size(), 4);
        for (int i = 0; i < 3; ++i) QCOMPARE(diagrams[i]->Copies(), 1);
        QCOMPARE(tileCount(diagrams), 3 * 4 + 2);
        // The action of the mode in use is disabled, and the other one is enabled.
        QVERIFY(unique->isEnabled());
        QVERIFY(!all->isEnabled());

        unique->trigger();
        diagrams = page->diagrams();
        QCOMPARE(diagrams.size(), 2);
        QCOMPARE(diagrams[0]->Copies(), 3);
        QCOMPARE(tileCount(diagrams), 4 + 2);
        QVERIFY(!unique->isEnabled());
        QVERIFY(all->isEnabled());
    }

    // The placement list has one row per detail number, not per placed piece. The 12 doors form a
    // single row.
    void placementListRowsPerDetailNumber() {
        DiagramsPage* page = calculated(groupedJob(catalogue_));
        QVERIFY(page);
        page->fillDetailPlacement();
        QTreeWidget* list = page->detailWindow()->LID();
        QCOMPARE(list->columnCount(), 6);
        QCOMPARE(list->headerItem()->text(1), QString("No in Table"));
        QCOMPARE(list->topLevelItemCount(), 2);
        // The "12" appears in two separate columns of the door row.
        const QStringList first = {"Chipboard", "1", "500 x 500", "12", "12", "door"};
        for (int c = 0; c < 6; ++c) QCOMPARE(list->topLevelItem(0)->text(c), first[c]);
        QCOMPARE(list->topLevelItem(1)->text(0), QString("Glass"));
        // Column 3 of the glass row holds its quantity of 2.
        QCOMPARE(list->topLevelItem(1)->text(3), QString("2"));
    }

    // 500 sheets built by hand check that diagrams are made lazily and that an edit made before a
    // diagram exists still shows. Timings are only printed.
    void largePageBuildsQuickly() {
        // 500 sheets of 40 details each: the figure is logged, not asserted.
        store_ = std::make_unique<LayoutStore>();
        auto& s = store_->slot(0);
        s.Sheets.assign(1, {});
        s.Details.assign(1, {});
        s.Computed = {1};
        int id = 0;
        for (int i = 0; i < 500; ++i) {
            List sheet;
            sheet.X = 2800;
            sheet.Y = 2070;
            sheet.NC = 1;
            sheet.Used = 1;
            sheet.DetailCount = 40;
            sheet.Copies = 1;
            sheet.Area = 2800.f * 2070.f;
            s.Sheets[0].push_back(sheet);
            for (int k = 0; k < 40; ++k) {
                Detail d;
                d.Id = id++;
                d.NC = std::uint16_t(k + 1);
                d.X = 340;
                d.Y = 400;
                // An 8-column grid at 345 mm steps and 5 rows at 405 mm steps. The last column
                // ends at 7 x 345 + 340 = 2755 and the last row at 4 x 405 + 400 = 2020, both
                // inside 2800 x 2070.
                d.PosX = float((k % 8) * 345);
                d.PosY = float((k / 8) * 405);
                d.SheetIndex = i;
                d.Placed = 1;
                s.Details[0].push_back(d);
            }
        }
        store_->SheetCount = {500};
        store_->DetailCount = {20000};
        store_->MaterialKerf = {4};
        page_ = std::make_unique<DiagramsPage>();
        page_->setStore(store_.get());
        page_->setCatalogue(&catalogue_);
        page_->setOptions(&options_);
        page_->resize(1300, 850);
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));

        QElapsedTimer timer;
        timer.start();
        page_->RebuildDiagrams(1.0f);
        const qint64 rebuild = timer.elapsed();
        // Only the diagrams near the visible part are made, each with all
        // its tiles; the rest come as they scroll into view.
        const QList<MList*> first = page_->diagrams();
        // The first rebuild makes at least two diagrams but not all 500, and every diagram it
        // makes has all 40 tiles.
        QVERIFY(first.size() >= 2 && first.size() < 500);
        QCOMPARE(tileCount(first), 40 * int(first.size()));
        QScrollBar* bar = page_->diagramBox()->verticalScrollBar();
        const QRect box(QPoint(0, 0), page_->diagramBox()->viewport()->size());
        // Diagrams made up front start within three viewport heights of the top, and those that
        // meet the viewport are visible.
        for (MList* d : first) QVERIFY(d->y() < 3 * box.height());
        for (const MList* d : first)
            if (d->geometry().intersects(box)) QVERIFY(d->isVisible());

        // A sheet edited while its diagram did not exist yet shows the edit.
        Detail& moved = s.Details[0].back();
        moved.PosX = 1400;
        moved.PosY = 1215;
        const int lastDetail = int(s.Details[0].size()) - 1;
        // The bar is stepped one page at a time so every diagram scrolls into view. max(1, ...)
        // keeps the loop moving if pageStep is 0.
        for (int v = 0; v <= bar->maximum(); v += std::max(1, bar->pageStep())) bar->setValue(v);
        bar->setValue(bar->maximum());
        QCOMPARE(page_->diagrams().size(), 500);
        QCOMPARE(tileCount(page_->diagrams()), 20000);
        const float k = page_->viewState().PixelScale;
        bool found = false;
        for (MList* d : page_->diagrams())
            for (const auto& tile : d->details())
                if (tile->detailIndex == lastDetail) {
                    found = true;
                    // Tile positions are truncated here, not rounded as offcuts are. The moved
                    // tile must sit at int(1400 k), int(1215 k).
                    QCOMPARE(tile->rect.topLeft(), QPoint(int(1400 * double(k)), int(1215 * double(k))));
                }
        QVERIFY(found);
        bar->setValue(0);
        timer.restart();
        // Grabbing the viewport at the top measures the first paint of the box.
        const QImage shown = page_->diagramBox()->viewport()->grab().toImage();
        const qint64 paint = timer.elapsed();
        QVERIFY(!shown.isNull());
        timer.restart();
        page_->setShowCutLines(true);
        const qint64 cuts = timer.elapsed();
        qDebug("500 sheets, 20000 tiles: rebuild %lld ms, first paint of the box %lld ms, cut lines %lld ms", rebuild,
               paint, cuts);
    }

    // The kitchen sample calculated and shown at 100 % with cut lines; the
    // picture goes to $KALVEX_DIAGRAM_PNG when that is set.
    void kitchenSample() {
        // Builds the catalogue from the sample materials and sorts it by name. The textures are
        // then collected in that sorted order, matched by material number, so each texture lines
        // up with its catalogue entry.
        Catalogue catalogue;
        for (const SampleMaterial& m : sampleMaterials()) catalogue.push_back({m.Num, m.Mat, m.KW});
        std::sort(catalogue.begin(), catalogue.end(), [](const auto& a, const auto& b) { return a.Mat < b.Mat; });
        QList<QPixmap> textures;
        for (const CatalogueMaterial& c : catalogue)
            for (const SampleMaterial& m : sampleMaterials())
                if (m.Num == c.Num) textures << QPixmap::fromImage(texturePicture(m.texture));
        catalogue_ = catalogue;

        JobReadSetup setup;
        setup.catalogue = catalogue;
        setup.options = options_;
        // The job is read with the same catalogue and options used to calculate it.
        LoadedJob job = readSpecificationFile(KALVEX_SOURCE_DIR "/examples/kitchen.spc", setup);
        QVERIFY2(job.ok, job.status.text.c_str());

        store_ = std::make_unique<LayoutStore>();
        page_ = std::make_unique<DiagramsPage>();
        page_->setStore(store_.get());
        page_->setCatalogue(&catalogue_);
        page_->setOptions(&options_);
        page_->setTextures(textures);
        page_->resize(1400, 900);
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        const CalculationResult r = CalculateJob(job.tables, catalogue_, options_, *store_, 1);
        QVERIFY2(r.prepared.ok, r.prepared.status.text.c_str());
        page_->onCalculationCompleted(r.slot);
        child<QLineEdit>("RHeader")->setText("Kitchen K-2026-014");
        child<QToolButton>("bVR")->click();

        // One diagram for each sheet that counts as shown.
        QCOMPARE(page_->diagrams().size(), shownSheets(*store_, r.slot));
        int placedOnShown = 0;
        // For each diagram, counts the details of its material that are placed on the sheet whose
        // index equals the diagram's Tag. That total must equal the tiles drawn.
        for (const MList* d : page_->diagrams())
            for (const Detail& det : store_->Details(r.slot)[std::size_t(d->MatIndex())])
                placedOnShown += det.Placed == 1 && det.SheetIndex == d->Tag();
        QCOMPARE(tileCount(page_->diagrams()), placedOnShown);

        MList* first = page_->diagrams().front();
        QTest::mouseMove(first, first->details().front()->rect.center());
        QTRY_COMPARE(page_->infoCaption(), QString("Part"));

        // Only when the variable is set is the whole page saved as a picture.
        const QString png = qEnvironmentVariable("KALVEX_DIAGRAM_PNG");
        if (!png.isEmpty()) {
            QTest::qWait(50);  // the information panel's layout follows its new text
            QVERIFY(page_->grab().save(png));
        }
    }

    // The page goes before the store it points into. The catalogue and language return to what
    // other tests expect.
    void cleanup() {
        page_.reset();
        store_.reset();
        catalogue_ = smallCatalogue();
        messages().setLanguage(LangEnglish);
    }
};

int main(int argc, char** argv) {
    // The platform is read when QApplication is constructed, so "offscreen" must be set before
    // that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DiagramsPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_diagrams_page.moc"
