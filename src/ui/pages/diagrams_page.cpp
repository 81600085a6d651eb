/*
 * Builds and runs the layout diagrams page: a wrapping tool bar of zoom, cut-line, export,
 * view-mode, save and open, print, history and header controls above a scroll area of sheet
 * diagrams, with a roll-up information panel beside it and a roll-up strip of unplaced details
 * below. setStore, setOptions and setTextures give it the layout store, the options and the
 * catalogue pictures. Each rebuild asks PlanDiagrams for the sheet rectangles of the store's shown
 * slot at the current zoom and box width, then creates MList diagrams on a canvas, all at once or
 * as they scroll into view. Actions that read or write the store are refused while a calculation
 * runs, and enableDiagramButtons keeps the buttons in step with that and with whether any diagram
 * exists.
 */
#include "ui/pages/diagrams_page.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTime>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/app/messages.h"
#include "core/common/file_io.h"
#include "core/diagrams/diagram_view.h"
#include "core/drawings/drawing_files.h"
#include "core/diagrams/history.h"
#include "core/diagrams/layout_file.h"
#include "core/engine/cut_lines.h"
#include "core/engine/slot_materials.h"
#include "core/engine/store.h"
#include "core/diagrams/text_helpers.h"
#include "core/engine/random.h"
#include "ui/diagrams/detail_window.h"
#include "ui/diagrams/drag_drop.h"
#include "ui/diagrams/roll_up_panel.h"
#include "ui/flow_layout.h"
#include "ui/main_window.h"
#include "ui/ui_text.h"

namespace kalvex {

namespace {

// Numbers of the message-table texts this page shows through uiText.
enum : int {
    kMsgZoom = 103,
    kMsgHeader = 105,
    kMsgUnplaced = 107,
    kMsgCutLines = 110,
    kMsgCannotWrite = 421,
    kMsgCutNumbers = 450,
    kMsgExportDrawing = 451,
    kMsgShownSheet = 466,
    kMsgAllSheetsDrawn = 467,
    kMsgDrawingsWritten = 468,
    kMsgDrawingFilter = 469,
    kMsgSaveLayout = 189,
    kMsgOpenLayout = 190,
    kMsgRefresh = 315,
};


// The current time in the system's long time format (hours, minutes and
// seconds; Qt's long format would add the time zone).
QString longTimeText() {
    // Removing every 't' drops the zone field: "HH:mm:ss t" becomes "HH:mm:ss ", and trimming
    // takes off the trailing space.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QTime::currentTime().toString(format.trimmed());
}

// The buttons that act on a shown layout; those another part of the window
// has not created yet are skipped.
const char* const kDiagramButtons[] = {"bS",  "bPrint", "bVL", "bPL1", "BPL",      "bSDET",  "bRS",
                                       "bVR", "bSL",    "bFFA", "bRdelete", "bsSkinSpeedButton4",
                                       "bCutNumbers", "bExportDrawing"};

// Of the diagram buttons, those that read or write the store beyond the
// shown tiles; they wait for a running calculation to end.
bool waitsForCalculation(const char* name) {
    // Exact-name search; every name in kDiagramButtons except the zoom box "bS" is listed here, so
    // only zoom stays usable during a calculation.
    for (const char* n : {"bVL", "bSDET", "bVR", "bSL", "bRS", "bRdelete", "bFFA", "bPL1", "BPL", "bPrint",
                          "bsSkinSpeedButton4", "bCutNumbers", "bExportDrawing"})
        if (qstrcmp(name, n) == 0) return true;
    return false;
}

// The cut-lines button's picture: a sheet crossed by dotted cuts.
QIcon cutLinesIcon() {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // A light-brown sheet with a darker outline, then one dotted vertical and one dotted
    // horizontal cut across it.
    p.fillRect(QRect(2, 2, 16, 16), QColor(222, 198, 160));
    p.setPen(QColor(120, 90, 50));
    p.drawRect(QRect(2, 2, 15, 15));
    p.setPen(QPen(QColor(30, 110, 220), 1, Qt::DotLine));
    p.drawLine(9, 2, 9, 17);
    p.drawLine(2, 11, 17, 11);
    return QIcon(pm);
}

// The cut-numbers button's picture: a numbered circle on a cut.
QIcon cutNumbersIcon() {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Antialiased for the circle and the digit; the red cut runs the full height and the white
    // circle covers its middle.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 0, 0), 1));
    p.drawLine(10, 1, 10, 19);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(10, 10), 7, 7);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(3, 3, 14, 14), Qt::AlignCenter, QStringLiteral("1"));
    return QIcon(pm);
}

// Four small sheets in a two-by-two grid, the lower right one marked with a red bar.
QIcon viewModeIcon() {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(QColor(222, 198, 160));
    p.drawRect(QRect(1, 3, 8, 6));
    p.drawRect(QRect(11, 3, 8, 6));
    p.drawRect(QRect(1, 11, 8, 6));
    p.setPen(QPen(Qt::red, 2));
    p.drawLine(18, 11, 18, 17);
    p.setPen(QColor(60, 60, 60));
    p.drawRect(QRect(11, 11, 7, 6));
    return QIcon(pm);
}

// Icon-only at 20 by 20 pixels; buttons that show a caption set their text style after this call.
QToolButton* toolButton(QWidget* parent, const char* name, const QIcon& icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(icon);
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(true);
    return b;
}

// A caption and its fields: they wrap to the next row of the bar together.
QWidget* fieldGroup(QWidget* bar, std::initializer_list<QWidget*> widgets) {
    auto* group = new QWidget(bar);
    // Grows only where asked: an editable box would otherwise take half a row.
    group->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (QWidget* w : widgets) {
        w->setParent(group);
        // Only the last widget gets stretch 1, so any extra width the group is given goes to its
        // field and not to its caption.
        row->addWidget(w, w == *std::prev(widgets.end()) ? 1 : 0);
    }
    return group;
}

// A sunken vertical line that splits the bar into groups.
QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

// paint_ points at the page's own default options until setOptions supplies others, so painting
// always has options. retranslate then fills every caption, and enableDiagramButtons starts the
// layout buttons disabled because no diagram exists yet.
DiagramsPage::DiagramsPage(QWidget* parent) : QWidget(parent), defaultOptions_(defaultOptions("")) {
    paint_.options = &defaultOptions_;
    buildControls();
    editing_ = new DiagramEditing(this);
    retranslate();
    enableDiagramButtons();
}

// The editing filter goes first: the page's widgets still send events while
// Qt takes them down, and the filter reads the page.
DiagramsPage::~DiagramsPage() { delete editing_; }

void DiagramsPage::buildControls() {
    // ---- tool bar ----
    auto* bar = new QFrame(this);
    bar->setObjectName("bsSkinPanelDiagrams");
    // The items of this layout wrap to further rows, which is why each caption and its fields are
    // kept in one fieldGroup.
    auto* barLayout = new FlowLayout(bar, 4);
    barLayout->setContentsMargins(4, 2, 4, 2);

    zoomLabel_ = new QLabel(bar);
    zoomBox_ = new QSpinBox(bar);
    zoomBox_->setObjectName("bS");
    // The box holds a percentage: 100 gives view_.Zoom 1.0, and applyZoom narrows the value
    // further with ClampZoomValue.
    zoomBox_->setRange(0, 1000);
    zoomBox_->setSingleStep(1);
    zoomBox_->setValue(100);
    // Without keyboard tracking, typed digits emit valueChanged only on Enter or focus loss, so no
    // rebuild runs for each keystroke.
    zoomBox_->setKeyboardTracking(false);
    zoomBox_->setAccelerated(true);
    zoomTrack_ = new QSlider(Qt::Horizontal, bar);
    zoomTrack_->setObjectName("bSTrack");
    // The slider uses its own step scale, 0 to kZoomTrackSteps, mapped to and from percent by
    // TrackFromZoom and ZoomFromTrack.
    zoomTrack_->setRange(0, kZoomTrackSteps);
    zoomTrack_->setSingleStep(1);
    zoomTrack_->setPageStep(10);
    zoomTrack_->setValue(TrackFromZoom(100));
    zoomTrack_->setFixedWidth(110);
    // Box to slider: the slider is moved with its signals blocked, so it does not write the value
    // back into the box, then the layout is rebuilt.
    connect(zoomBox_, &QSpinBox::valueChanged, this, [this](int v) {
        const QSignalBlocker block(zoomTrack_);
        zoomTrack_->setValue(TrackFromZoom(v));
        applyZoom();
    });
    // A drag changes only the slider; the box, and the rebuild with it, take the value when the
    // slider is let go.
    connect(zoomTrack_, &QSlider::sliderReleased, this,
            [this] { zoomBox_->setValue(ZoomFromTrack(zoomTrack_->value())); });
    // Queued because actionTriggered fires before the slider's value takes the new position; the
    // later call reads the value after the step.
    connect(zoomTrack_, &QSlider::actionTriggered, this, [this](int action) {
        // Clicks on the groove step the zoom at once; drags wait for the release.
        if (action != QAbstractSlider::SliderMove)
            QMetaObject::invokeMethod(
                this, [this] { zoomBox_->setValue(ZoomFromTrack(zoomTrack_->value())); }, Qt::QueuedConnection);
    });

    QStyle* st = style();
    // Checkable; its toggled signal drives setShowCutLines, which also sets the button when the
    // state is changed from code.
    cutLinesButton_ = toolButton(bar, "bVR", cutLinesIcon());
    cutLinesButton_->setCheckable(true);
    connect(cutLinesButton_, &QToolButton::toggled, this, &DiagramsPage::setShowCutLines);
    // The cut-numbers and export buttons are made here, before the loop below adds them to the
    // bar.
    buildDrawingButtons(bar);
    refreshButton_ = toolButton(bar, "bRefresh", st->standardIcon(QStyle::SP_BrowserReload));
    connect(refreshButton_, &QToolButton::clicked, this, &DiagramsPage::refreshDiagrams);

    viewModeButton_ = toolButton(bar, "bVL", viewModeIcon());
    // The view-mode menu opens on any press; the item of the mode already shown is disabled, and
    // at start that is the unique-sheets item.
    viewModeMenu_ = new QMenu(viewModeButton_);
    viewModeMenu_->setObjectName("PUVL");
    uniqueSheetsItem_ = viewModeMenu_->addAction(QString());
    uniqueSheetsItem_->setObjectName("MenuItem4");
    allSheetsItem_ = viewModeMenu_->addAction(QString());
    allSheetsItem_->setObjectName("MenuItem5");
    uniqueSheetsItem_->setEnabled(false);
    connect(uniqueSheetsItem_, &QAction::triggered, this, &DiagramsPage::showUniqueSheets);
    connect(allSheetsItem_, &QAction::triggered, this, &DiagramsPage::showAllSheets);
    viewModeButton_->setMenu(viewModeMenu_);
    viewModeButton_->setPopupMode(QToolButton::InstantPopup);

    placementButton_ = toolButton(bar, "bSDET", st->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(placementButton_, &QToolButton::clicked, this, &DiagramsPage::showDetailPlacement);
    saveButton_ = toolButton(bar, "bSL", st->standardIcon(QStyle::SP_DialogSaveButton));
    connect(saveButton_, &QToolButton::clicked, this, &DiagramsPage::bSLClick);
    openButton_ = toolButton(bar, "bOL", st->standardIcon(QStyle::SP_DialogOpenButton));
    connect(openButton_, &QToolButton::clicked, this, &DiagramsPage::bOLClick);

    historyLabel_ = new QLabel(bar);
    historyBox_ = new QComboBox(bar);
    historyBox_->setObjectName("bsSkinHistory");
    // Editable but read-only, so the line can show history_.editText, which need not match an
    // item; NoInsert keeps Enter from adding entries.
    historyBox_->setEditable(true);
    historyBox_->lineEdit()->setReadOnly(true);
    historyBox_->setInsertPolicy(QComboBox::NoInsert);
    historyBox_->setMinimumContentsLength(10);
    // activated fires only for a pick by the user, not for the changes refreshHistoryCombo makes.
    connect(historyBox_, &QComboBox::activated, this, &DiagramsPage::pickHistoryItem);

    headerLabel_ = new QLabel(bar);
    headerEdit_ = new QLineEdit(bar);
    headerEdit_->setObjectName("RHeader");
    // view_.RHeader follows each edit; saving a layout reads this edit itself and trims its text.
    connect(headerEdit_, &QLineEdit::textChanged, this, [this](const QString& text) { view_.RHeader = text.toStdString(); });

    barLayout->addWidget(fieldGroup(bar, {zoomLabel_, zoomBox_, zoomTrack_}));
    // Only now: moving the box into its group sends it events the filter
    // would read the not yet built diagram box for.
    zoomBox_->installEventFilter(this);
    barLayout->addWidget(separator(bar));
    for (QToolButton* b : {cutLinesButton_, cutNumbersButton_, refreshButton_, viewModeButton_, placementButton_,
                           exportDrawingButton_})
        barLayout->addWidget(b);
    barLayout->addWidget(separator(bar));
    barLayout->addWidget(saveButton_);
    barLayout->addWidget(openButton_);
    barLayout->addWidget(separator(bar));
    buildPrintButtons(bar, barLayout);
    barLayout->addWidget(separator(bar));
    barLayout->addWidget(fieldGroup(bar, {historyLabel_, historyBox_}));
    // Only the header group expands, so it takes what is left of its bar row; the minimum width
    // keeps the edit usable after a wrap.
    headerEdit_->setMinimumWidth(160);
    QWidget* header = fieldGroup(bar, {headerLabel_, headerEdit_});
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    barLayout->addWidget(header);

    // ---- diagrams ----
    diagramBox_ = new QScrollArea(this);
    diagramBox_->setObjectName("SBR");
    // Not resizable: RebuildDiagrams sizes the canvas to the planned sheets itself, and the scroll
    // bars follow that size.
    diagramBox_->setWidgetResizable(false);
    // Always on, so diagramClientWidth can subtract its width whether or not the layout is taller
    // than the box.
    diagramBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Strong focus lets the filter and onDiagramHovered give the box keyboard focus when the mouse
    // is over it.
    diagramBox_->setFocusPolicy(Qt::StrongFocus);
    // The box keeps its place while hidden, so a rebuild measures its width.
    QSizePolicy keep = diagramBox_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    diagramBox_->setSizePolicy(keep);
    diagramBox_->verticalScrollBar()->setObjectName("bsSkinScrollBar14");
    // For a large layout, scrolling makes the diagrams that come into view; with no plan held the
    // call returns at once.
    connect(diagramBox_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { createVisibleDiagrams(); });
    // The canvas has no layout; each diagram is placed on it at its planned rectangle.
    canvas_ = new QWidget;
    canvas_->setObjectName("SBRContents");
    // Mouse tracking on the canvas and the viewport gives move events without a pressed button,
    // which the filter uses to focus the box.
    canvas_->setMouseTracking(true);
    diagramBox_->setWidget(canvas_);
    diagramBox_->viewport()->installEventFilter(this);
    diagramBox_->viewport()->setMouseTracking(true);
    canvas_->installEventFilter(this);
    // Hidden until a rebuild has at least one sheet diagram to show.
    diagramBox_->hide();
    auto* diagramArea = new QWidget(this);
    auto* diagramAreaLayout = new QVBoxLayout(diagramArea);
    diagramAreaLayout->setContentsMargins(0, 0, 0, 0);
    diagramAreaLayout->addWidget(diagramBox_);

    infoPanel_ = new RollUpPanel(this);
    infoPanel_->setObjectName("PSD");
    infoLabel_ = new QLabel;
    infoLabel_->setObjectName("sLD");
    infoLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    infoLabel_->setWordWrap(true);
    infoLabel_->setTextFormat(Qt::PlainText);
    infoLabel_->setMargin(6);
    infoLabel_->setMinimumWidth(220);
    infoPanel_->setBody(infoLabel_);
    // Rolling the panel up or down puts the idle caption back in place of the last hovered item's
    // caption.
    connect(infoPanel_, &RollUpPanel::rollStateChanged, this, [this](bool) { infoPanel_->setCaption(uiText(kMsgCaptionIdle)); });
    auto* infoColumn = new QWidget(this);
    auto* infoColumnLayout = new QVBoxLayout(infoColumn);
    infoColumnLayout->setContentsMargins(0, 0, 0, 0);
    infoColumnLayout->addWidget(infoPanel_);
    infoColumnLayout->addStretch(1);

    // The diagrams take every extra pixel of width; the information column keeps its size unless
    // dragged, and 1000 to 260 is only the starting split.
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(diagramArea);
    splitter->addWidget(infoColumn);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({1000, 260});

    // ---- unplaced details ----
    unplacedPanel_ = new RollUpPanel(this);
    unplacedPanel_->setObjectName("PUD");
    unplacedBox_ = new QScrollArea;
    unplacedBox_->setObjectName("SBU");
    unplacedBox_->setWidgetResizable(false);
    unplacedBox_->horizontalScrollBar()->setObjectName("bsSkinScrollBar16");
    unplacedBox_->setFixedHeight(150);
    // The strip paints through the same paint_ state as the diagrams, so new textures and options
    // reach both.
    strip_ = new UnplacedStrip(&paint_);
    unplacedBox_->setWidget(strip_);
    unplacedPanel_->setBody(unplacedBox_);
    connect(strip_, &UnplacedStrip::hovered, this, &DiagramsPage::onStripHovered);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
    layout->addWidget(unplacedPanel_);
}

void DiagramsPage::buildPrintButtons(QWidget* bar, QLayout* barLayout) {
    printButton_ = toolButton(bar, "bPrint", style()->standardIcon(QStyle::SP_FileDialogContentsView));
    auto* menu = new QMenu(printButton_);
    auto* group = new QActionGroup(menu);
    // Three print styles, one checked at a time by the action group; each item sends
    // printRequested(1, style) with style 1 to 3, while a press on the button itself sends style
    // 0.
    const char* names[3] = {"N110", "N210", "Kalvex11"};
    for (int k = 0; k < 3; ++k) {
        printStyleItems_[k] = menu->addAction(QString());
        printStyleItems_[k]->setObjectName(names[k]);
        printStyleItems_[k]->setCheckable(true);
        group->addAction(printStyleItems_[k]);
        connect(printStyleItems_[k], &QAction::triggered, this, [this, k] { emit printRequested(1, k + 1); });
    }
    printButton_->setMenu(menu);
    // MenuButtonPopup: the main part of the button prints, the arrow opens the style menu.
    printButton_->setPopupMode(QToolButton::MenuButtonPopup);
    connect(printButton_, &QToolButton::clicked, this, [this] { emit printRequested(1, 0); });
    printerButton_ = toolButton(bar, "bPSet", style()->standardIcon(QStyle::SP_ComputerIcon));
    connect(printerButton_, &QToolButton::clicked, this, &DiagramsPage::printerSetupRequested);
    barLayout->addWidget(printButton_);
    barLayout->addWidget(printerButton_);
    // "Отчет" (the summary report) and "Печать ярлыков" (labels), both in style 1.
    auto* reportButton = toolButton(bar, "bsSkinSpeedButton4", QIcon());
    reportButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The first argument of printRequested is 0 here, 2 for the labels button and 1 for the print
    // button above.
    connect(reportButton, &QToolButton::clicked, this, [this] { emit printRequested(0, 1); });
    auto* labelsButton = toolButton(bar, "BPL", style()->standardIcon(QStyle::SP_FileDialogListView));
    connect(labelsButton, &QToolButton::clicked, this, [this] { emit printRequested(2, 1); });
    barLayout->addWidget(reportButton);
    barLayout->addWidget(labelsButton);
    // Style 1 starts checked; setPrintStyleChecked ignores values outside 1 to 3 and leaves the
    // check where it was.
    setPrintStyleChecked(1);
}

void DiagramsPage::setPrintStyleChecked(int style) {
    if (style >= 1 && style <= 3) printStyleItems_[style - 1]->setChecked(true);
}

// The report and labels buttons have no member and are found by object name; the detail window and
// the editing filter may not exist yet, hence the checks.
void DiagramsPage::retranslate() {
    printButton_->setToolTip(uiText(211));
    printStyleItems_[0]->setText(uiText(199));
    printStyleItems_[1]->setText(uiText(200));
    printStyleItems_[2]->setText(uiText(235));
    printerButton_->setToolTip(uiText(248));
    if (auto* b = findChild<QToolButton*>("bsSkinSpeedButton4")) b->setText(uiText(108));
    if (auto* b = findChild<QToolButton*>("BPL")) b->setToolTip(uiText(247));
    zoomLabel_->setText(uiText(kMsgZoom));
    cutLinesButton_->setToolTip(uiText(kMsgCutLines));
    cutNumbersButton_->setToolTip(uiText(kMsgCutNumbers));
    exportDrawingButton_->setText(uiText(kMsgExportDrawing));
    exportShownItem_->setText(uiText(kMsgShownSheet));
    exportAllItem_->setText(uiText(kMsgAllSheetsDrawn));
    refreshButton_->setToolTip(uiText(kMsgRefresh));
    viewModeButton_->setToolTip(uiText(kMsgViewingMode));
    uniqueSheetsItem_->setText(uiText(kMsgUniqueSheetsOnly));
    allSheetsItem_->setText(uiText(kMsgAllSheets));
    placementButton_->setToolTip(uiText(kMsgPlacementCaption));
    saveButton_->setToolTip(uiText(kMsgSaveLayout));
    openButton_->setToolTip(uiText(kMsgOpenLayout));
    historyLabel_->setText(uiText(kMsgHistoryLabel));
    headerLabel_->setText(uiText(kMsgHeader));
    unplacedPanel_->setCaption(uiText(kMsgUnplaced));
    infoPanel_->setCaption(uiText(kMsgCaptionIdle));
    if (detailWindow_) detailWindow_->retranslate();
    if (editing_) editing_->retranslate();
}

// ---- what the window gives ----

void DiagramsPage::setStore(LayoutStore* store) {
    // paint_ keeps its own store pointer, so the diagrams and the strip paint from the store the
    // page reads.
    store_ = store;
    paint_.store = store;
}

void DiagramsPage::setOptions(const Options* options) {
    options_ = options;
    // A null pointer falls back to the page's defaults, so paint_.options is never null and can be
    // dereferenced anywhere on the page.
    paint_.options = options ? options : &defaultOptions_;
}

void DiagramsPage::setTextures(const QList<QPixmap>& textures) {
    // The pictures come in catalogue order; they are remapped to the shown slot's materials, then
    // every diagram and the strip repaint.
    catalogueTextures_ = textures;
    mapTexturesToShownSlot();
    for (MList* d : diagrams()) d->update();
    strip_->update();
}

QString DiagramsPage::materialName(int index) const {
    if (!catalogue_ || !store_) return {};
    return QString::fromStdString(SlotMaterialName(*store_, store_->ShownSlot, index, *catalogue_));
}

void DiagramsPage::mapTexturesToShownSlot() {
    // Without store or catalogue, or while the shown slot is busy, the catalogue order is used as
    // it stands.
    if (!store_ || !catalogue_ || store_->slotBusy(store_->ShownSlot)) {
        paint_.setTextures(catalogueTextures_);
        return;
    }
    const int slot = store_->ShownSlot;
    // One picture per material of the slot or per catalogue row, whichever list is longer: a slot
    // of 3 materials and a catalogue of 5 give 5 entries. value() also yields an empty pixmap for
    // an index past the end of the list.
    const std::size_t count = std::max(store_->slot(slot).Materials.size(), catalogue_->size());
    QList<QPixmap> textures;
    for (std::size_t m = 0; m < count; ++m) {
        const int now = CurrentCatalogueIndex(*store_, slot, int(m), *catalogue_);
        textures << (now >= 0 ? catalogueTextures_.value(now) : QPixmap());  // deleted: plain fill
    }
    paint_.setTextures(textures);
}

int DiagramsPage::detailKinds() const {
    // A detailRowCount_ callback, when set, answers first; otherwise the largest detail number of
    // the shown slot, or 0 without a store.
    if (detailRowCount_) return detailRowCount_();
    return store_ ? LargestDetailNumber(*store_, store_->ShownSlot) : 0;
}

void DiagramsPage::showStatus(const StatusMessage& message) {
    // The message is kept as lastStatus_ even when neither a sink nor the main window takes it; a
    // sink, when set, takes the place of the main window.
    lastStatus_ = message;
    if (statusSink_) {
        statusSink_(message);
    } else if (auto* main = qobject_cast<TfrmMain*>(window())) {
        main->ShowStatus(message);
    }
}

// ---- rebuilding ----

int DiagramsPage::diagramClientWidth() const {
    // The viewport of a hidden box may not have had its resize yet; the box
    // itself has, and its scroll bar is always shown.
    const QScrollBar* bar = diagramBox_->verticalScrollBar();
    // For example, a box 800 pixels wide with a 1-pixel frame and a 17-pixel scroll bar gives 782.
    return diagramBox_->width() - 2 * diagramBox_->frameWidth() -
           bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
}

QList<MList*> DiagramsPage::diagrams() const {
    // The canvas's direct MList children are exactly the diagrams made so far; a layout built in
    // parts may have fewer than plan_.sheets.
    return canvas_->findChildren<MList*>(QString(), Qt::FindDirectChildrenOnly);
}

// Up to this many diagrams are all made at once; a bigger layout gets them
// as they scroll into view.
constexpr std::size_t kDiagramsMadeAtOnce = 100;

void DiagramsPage::RebuildDiagrams(float zoom) {
    // The old plan goes first: moving the scroll bar would make its diagrams.
    plan_ = {};
    planned_.clear();
    clearInfo();
    // Hidden and scrolled to the top; with planned_ already empty, the scroll bar's handler makes
    // nothing.
    diagramBox_->hide();
    diagramBox_->verticalScrollBar()->setValue(0);
    const QList<MList*> old = diagrams();
    // Deleting a diagram also takes it out of the canvas's children.
    for (auto it = old.rbegin(); it != old.rend(); ++it) delete *it;
    // Without a store the page is left with no diagrams and the box hidden.
    if (!store_) return;

    const int slot = store_->ShownSlot;
    mapTexturesToShownSlot();
    // The width is remembered so showEvent can rebuild when the box is later seen at another
    // width.
    builtForWidth_ = diagramClientWidth();
    plan_ = PlanDiagrams(*store_, slot, zoom, builtForWidth_);
    if (plan_.widest == 0) {
        // No sheet got a layout: the strip still shows this slot's details.
        RebuildUnplacedBox(StripScale(*store_, slot, zoom, builtForWidth_));
        return;
    }
    // view_ and paint_ both take the plan's pixel scale, and every tile made below gets it too.
    view_.PixelScale = plan_.pixelScale;
    paint_.PixelScale = plan_.pixelScale;

    QRect bounds;
    // The canvas covers the union of the sheet rectangles plus 11 pixels past the right and bottom
    // edges: sheets reaching x 989 and y 2399 give a canvas of 1000 by 2410.
    for (const SheetDiagramPlan& sp : plan_.sheets) bounds = bounds.united(QRect(sp.rect.x, sp.rect.y, sp.rect.w, sp.rect.h));
    canvas_->resize(bounds.right() + 11, bounds.bottom() + 11);
    // One entry per planned sheet, null until its diagram is made; createVisibleDiagrams fills the
    // gaps.
    planned_.assign(plan_.sheets.size(), nullptr);
    // While rebuilding_ is set, createDiagram adds the planned tiles itself instead of handing the
    // sheet to editing_.
    rebuilding_ = true;
    // For example, 100 sheets are all made now; with 101 only those near the visible part are
    // made.
    if (plan_.sheets.size() <= kDiagramsMadeAtOnce)
        for (std::size_t i = 0; i < plan_.sheets.size(); ++i) createDiagram(i);
    else
        createVisibleDiagrams();
    rebuilding_ = false;

    // The strip uses the diagrams' pixel scale, so a detail is drawn at the same size on and off
    // the sheets.
    RebuildUnplacedBox(view_.PixelScale);
    diagramBox_->show();
}

// Makes the diagram of planned sheet i of the shown slot at its planned rectangle and records it
// in planned_. During a rebuild, or with no editing_, the detail and rest tiles come straight from
// the plan; a diagram made later while scrolling is filled by editing_->refreshDiagram instead.
MList* DiagramsPage::createDiagram(std::size_t i) {
    const SheetDiagramPlan& sp = plan_.sheets[i];
    const auto& s = store_->slot(store_->ShownSlot);
    // Sheets and details are indexed by material first, then by position within that material.
    const List& sheet = s.Sheets[std::size_t(sp.material)][std::size_t(sp.sheetIndex)];
    const QRect geometry(sp.rect.x, sp.rect.y, sp.rect.w, sp.rect.h);
    auto* diagram = new MList(canvas_, geometry, sheet, sp.sheetIndex, materialName(sheet.MatIndex), &paint_);
    planned_[i] = diagram;
    connect(diagram, &MList::hovered, this, &DiagramsPage::onDiagramHovered);
    if (!rebuilding_ && editing_) {
        editing_->refreshDiagram(sp.material, sp.sheetIndex);
    } else {
        for (const DetailTilePlan& tp : sp.details) {
            const Detail& record = s.Details[std::size_t(tp.material)][std::size_t(tp.detailIndex)];
            TDetail tile;
            // A detail tile's Tag carries the record's Id; a rest tile's Tag carries its sheet
            // index.
            tile.Tag = record.Id;
            tile.record = record;
            tile.Rotated = tp.rotated;
            tile.materialName = materialName(record.MatIndex);
            tile.Scale = plan_.pixelScale;
            tile.OnSheet = true;
            tile.SheetIndex = tp.sheetIndex;
            tile.material = tp.material;
            tile.detailIndex = tp.detailIndex;
            tile.rect = QRect(tp.rect.x, tp.rect.y, tp.rect.w, tp.rect.h);
            diagram->addDetail(std::move(tile));
        }
        for (const RestTilePlan& rp : sp.rests) {
            TRest tile;
            tile.record = s.Rests[std::size_t(rp.restIndex)];
            tile.Tag = tile.record.SheetIndex;
            tile.restIndex = rp.restIndex;
            tile.rect = QRect(rp.rect.x, rp.rect.y, rp.rect.w, rp.rect.h);
            diagram->addRest(std::move(tile));
        }
    }
    // Shown explicitly, because a child added to a parent that is already shown stays hidden until
    // shown.
    diagram->show();
    return diagram;
}

void DiagramsPage::createVisibleDiagrams() {
    // Returns at once with no plan held, without a store, or while a calculation runs, since the
    // tiles are read from the store's slot.
    if (planned_.empty() || !store_ || calculationRunning()) return;
    // A screen above and below the visible part, so that scrolling finds
    // the next diagrams painted.
    const int height = std::max(diagramBox_->viewport()->height(), 1);
    // A scroll value of 2000 and a viewport 600 high give the band 1400 to 3200; any sheet that
    // overlaps it and is not made yet is made.
    const int top = diagramBox_->verticalScrollBar()->value() - height;
    const int bottom = diagramBox_->verticalScrollBar()->value() + 2 * height;
    for (std::size_t i = 0; i < planned_.size(); ++i) {
        const TileRect& r = plan_.sheets[i].rect;
        if (!planned_[i] && r.y < bottom && r.y + r.h > top) createDiagram(i);
    }
}

// Drops all that is shown for the slot, that is plan, diagrams, information and strip, without
// building anew, then sets the buttons for a page with no diagram.
void DiagramsPage::releaseShownSlot() {
    plan_ = {};
    planned_.clear();
    clearInfo();
    diagramBox_->hide();
    const QList<MList*> old = diagrams();
    for (auto it = old.rbegin(); it != old.rend(); ++it) delete *it;
    strip_->clear();
    strip_->resize(0, 0);
    enableDiagramButtons();
}

void DiagramsPage::setCalculationRunning(bool running) {
    calculating_ = running;
    enableDiagramButtons();
}

// Running when the window has said so or when the store itself reports a calculation.
bool DiagramsPage::calculationRunning() const { return calculating_ || (store_ && store_->calculating()); }

// Refills the strip with the shown slot's unplaced details at the given scale; when there are none
// the strip shrinks to nothing.
void DiagramsPage::RebuildUnplacedBox(float scale) {
    strip_->clear();
    if (!store_) return;
    const int slot = store_->ShownSlot;
    const std::vector<DetailTilePlan> tiles = PlanUnplacedBox(*store_, slot, scale);
    if (tiles.empty()) {
        strip_->resize(0, 0);
        return;
    }
    // The box is hidden and scrolled to the start while tiles are added, and shown again only if
    // the panel is not rolled up.
    unplacedBox_->hide();
    unplacedBox_->horizontalScrollBar()->setValue(0);
    const auto& details = store_->slot(slot).Details;
    for (const DetailTilePlan& tp : tiles) {
        const Detail& record = details[std::size_t(tp.material)][std::size_t(tp.detailIndex)];
        TDetail tile;
        tile.Tag = record.Id;
        tile.record = record;
        tile.Rotated = tp.rotated;
        tile.materialName = materialName(tp.material);
        tile.Scale = scale;
        tile.OnSheet = false;
        tile.SheetIndex = -1;
        // How many of this detail stayed off the sheets; onStripHovered passes it to
        // DetailInfoLines.
        tile.UnplacedCount = tp.unplacedCount;
        tile.material = tp.material;
        tile.detailIndex = tp.detailIndex;
        tile.rect = QRect(tp.rect.x, tp.rect.y, tp.rect.w, tp.rect.h);
        strip_->addDetail(std::move(tile));
    }
    strip_->fitToTiles();
    unplacedBox_->setVisible(!unplacedPanel_->rolledUp());
}

// ---- zoom, cut lines, refresh ----

void DiagramsPage::applyZoom() {
    // If the clamp changes the value, box and slider are corrected with their signals blocked, so
    // the correction does not start applyZoom a second time.
    const int value = ClampZoomValue(zoomBox_->value());
    if (value != zoomBox_->value()) {
        const QSignalBlocker block(zoomBox_);
        zoomBox_->setValue(value);
        const QSignalBlocker blockTrack(zoomTrack_);
        zoomTrack_->setValue(TrackFromZoom(value));
    }
    // The fraction: a box value of 150 gives a zoom of 1.5.
    view_.Zoom = float(value) / 100.0f;
    RebuildDiagrams(view_.Zoom);
}

void DiagramsPage::deriveCutLines() {
    if (!store_) return;
    const int slot = store_->ShownSlot;
    // Cut lines are derived into the store for the shown slot, in the placing direction of the
    // options.
    DeriveCutLines(*store_, slot, paint_.placeBottomUp());
    const auto& sheets = store_->slot(slot).Sheets;
    for (MList* d : diagrams()) {
        // Each diagram takes the cut length of its own sheet, found by material and by Tag, its
        // index within that material; a diagram whose indices fall outside the store's lists is
        // only repainted.
        const auto m = std::size_t(d->MatIndex());
        if (m < sheets.size() && std::size_t(d->Tag()) < sheets[m].size())
            d->setCutLength(sheets[m][std::size_t(d->Tag())].CutLength);
        d->update();
    }
}

void DiagramsPage::buildDrawingButtons(QWidget* bar) {
    cutNumbersButton_ = toolButton(bar, "bCutNumbers", cutNumbersIcon());
    cutNumbersButton_->setCheckable(true);
    connect(cutNumbersButton_, &QToolButton::toggled, this, &DiagramsPage::setShowCutNumbers);
    exportDrawingButton_ = toolButton(bar, "bExportDrawing", style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    exportDrawingButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* menu = new QMenu(exportDrawingButton_);
    menu->setObjectName("PUExportDrawing");
    exportShownItem_ = menu->addAction(QString());
    exportShownItem_->setObjectName("ExportShownSheet");
    exportAllItem_ = menu->addAction(QString());
    exportAllItem_->setObjectName("ExportAllSheets");
    // Both items open the same file dialog: false exports the hovered sheet, true every sheet of
    // the slot.
    connect(exportShownItem_, &QAction::triggered, this, [this] { chooseDrawingFile(false); });
    connect(exportAllItem_, &QAction::triggered, this, [this] { chooseDrawingFile(true); });
    // Which sheet "the shown one" is follows the mouse.
    connect(menu, &QMenu::aboutToShow, this, [this] { exportShownItem_->setEnabled(hoveredSheet_.first >= 0); });
    exportDrawingButton_->setMenu(menu);
    exportDrawingButton_->setPopupMode(QToolButton::InstantPopup);
}

void DiagramsPage::setShowCutNumbers(bool show) {
    paint_.ShowCutNumbers = show;
    // When called from code, the button is set with its signals blocked, so toggled does not call
    // this again.
    if (cutNumbersButton_->isChecked() != show) {
        const QSignalBlocker block(cutNumbersButton_);
        cutNumbersButton_->setChecked(show);
    }
    for (MList* d : diagrams()) d->update();
}

void DiagramsPage::chooseDrawingFile(bool allSheets) {
    // The dialog caption drops the ellipsis character the menu text carries.
    const QString name = QFileDialog::getSaveFileName(this, uiText(kMsgExportDrawing).remove(QChar(0x2026)),
                                                      QString(), uiText(kMsgDrawingFilter));
    if (!name.isEmpty()) exportDrawings(name, allSheets);
}

bool DiagramsPage::exportDrawings(const QString& fileName, bool allSheets) {
    // Refused without store or catalogue or while a calculation runs; every sheet is described
    // with the name of its material.
    if (!store_ || !catalogue_ || calculationRunning()) return false;
    const int slot = store_->ShownSlot;
    std::vector<std::string> names;
    for (int m = 0; m < int(store_->slot(slot).Sheets.size()); ++m)
        names.push_back(SlotMaterialName(*store_, slot, m, *catalogue_));
    std::vector<SheetDrawing> sheets = DescribeLayout(*store_, slot, paint_.gap(), names);
    if (!allSheets) {
        // A repeat is drawn as the sheet it repeats.
        auto [m, i] = hoveredSheet_;
        const auto& all = store_->slot(slot).Sheets;
        if (m >= 0 && std::size_t(m) < all.size() && i >= 0 && std::size_t(i) < all[std::size_t(m)].size() &&
            all[std::size_t(m)][std::size_t(i)].RepeatOf >= 0)
            i = all[std::size_t(m)][std::size_t(i)].RepeatOf;
        std::erase_if(sheets, [&, m = m, i = i](const SheetDrawing& s) { return s.material != m || s.sheetIndex != i; });
    }
    // With nothing left, for instance when no sheet was hovered yet, the call returns false
    // without a message.
    if (sheets.empty()) return false;
    std::string path = fileName.toStdString();
    DrawingFormat format;
    // A name whose extension DrawingFormatOf does not know gets ".dxf" added: "plan" becomes
    // "plan.dxf".
    if (!DrawingFormatOf(path, format)) path += ".dxf";
    DrawingSettings settings;
    settings.cutNumbers = paint_.ShowCutNumbers;
    settings.language = messages().language();
    const DrawingWriteResult r = WriteDrawings(sheets, path, settings);
    if (!r.ok) {
        // A failure stays 20 seconds with the error picture; a success stays 10 seconds and names
        // each written file, joined by commas.
        showStatus({uiText(kMsgCannotWrite).toStdString() + r.error, IconError, 20});
        return false;
    }
    std::string list;
    for (const std::string& f : r.files) list += (list.empty() ? "" : ", ") + f;
    showStatus({uiText(kMsgDrawingsWritten).toStdString() + list, IconInfo, 10});
    return true;
}

void DiagramsPage::setShowCutLines(bool show) {
    // view_ and paint_ both carry the flag, and the cut lines are derived again on every call,
    // turning off as well as on.
    view_.ShowCutLines = show;
    paint_.ShowCutLines = show;
    if (cutLinesButton_->isChecked() != show) {
        const QSignalBlocker block(cutLinesButton_);
        cutLinesButton_->setChecked(show);
    }
    deriveCutLines();
}

void DiagramsPage::refreshDiagrams() {
    if (calculationRunning() || !store_) return;
    // Only the strip is rebuilt, at the scale StripScale gives for the current zoom and the width
    // last built for; the diagrams stay and just get their cut lines again.
    RebuildUnplacedBox(StripScale(*store_, store_->ShownSlot, view_.Zoom, builtForWidth_));
    deriveCutLines();
}

// ---- information panel ----

void DiagramsPage::clearInfo() {
    infoLines_.clear();
    infoLabel_->clear();
}

QString DiagramsPage::infoCaption() const { return infoPanel_->caption(); }

void DiagramsPage::setInfo(const QString& caption, const std::vector<std::string>& lines) {
    infoLines_.clear();
    // The lines are joined with newlines into the plain-text label, under a caption naming what
    // was hovered.
    for (const std::string& l : lines) infoLines_ << QString::fromStdString(l);
    infoPanel_->setCaption(caption);
    infoLabel_->setText(infoLines_.join(QLatin1Char('\n')));
}

void DiagramsPage::onDiagramHovered(MList* diagram, const TDetail* detail, const TRest* rest) {
    // The hovered sheet is recorded for the export menu, and the box takes focus, even while the
    // panel is rolled up; only the information text is skipped then.
    hoveredSheet_ = {diagram->MatIndex(), diagram->Tag()};
    if (!diagramBox_->hasFocus()) diagramBox_->setFocus();
    if (infoPanel_->rolledUp()) return;
    const Options& o = *paint_.options;
    const std::string sheetMaterial = diagram->materialName().toStdString();
    // The real cut length, whether or not the cut lines are shown or were
    // ever derived (a layout opened from a file holds none), and the sheet's
    // place, as the reports number it.
    List sheet = diagram->sheet();
    // Tag is zero-based, so the first sheet shows as 1.
    const int position = diagram->Tag() + 1;
    // The store's cut length and cut sequence are read only while the shown slot is not busy;
    // otherwise the sheet copy's own CutLength is shown.
    const bool idle = store_ && !store_->slotBusy(store_->ShownSlot);
    if (idle)
        sheet.CutLength =
            SheetCutLength(*store_, store_->ShownSlot, diagram->MatIndex(), diagram->Tag(), o.PlaceBottomUp == 1);
    // A rest comes before a detail, and either before the bare sheet, when more than one is given.
    if (rest) {
        setInfo(uiText(kMsgCaptionRest), RestInfoLines(rest->record, sheet, sheetMaterial, o));
    } else if (detail) {
        setInfo(uiText(kMsgCaptionDetail), DetailInfoLines(detail->record, detail->Rotated,
                                                        detail->materialName.toStdString(), &sheet, sheetMaterial, 0,
                                                        o, messages(), position));
    } else {
        std::vector<std::string> lines = SheetInfoLines(sheet, sheetMaterial, o, messages(), position);
        if (idle)
            lines.push_back(CutSequenceInfoLine(
                BuildCutSequence(SheetCutInputOf(*store_, store_->ShownSlot, diagram->MatIndex(), diagram->Tag())), o));
        setInfo(uiText(kMsgCaptionSheet), lines);
    }
}

void DiagramsPage::onStripHovered(const TDetail* detail) {
    if (infoPanel_->rolledUp()) return;
    // A strip detail lies on no sheet, so no sheet or sheet material is passed, only its count of
    // copies left unplaced.
    setInfo(uiText(kMsgCaptionDetail), DetailInfoLines(detail->record, detail->Rotated, detail->materialName.toStdString(),
                                                    nullptr, std::string(), detail->UnplacedCount, *paint_.options));
}

bool DiagramsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == zoomBox_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on an unchanged value still rebuilds; a changed one arrives
        // through valueChanged.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            zoomBox_->cleanText().toInt() == zoomBox_->value())
            applyZoom();
        // Returning false lets the key still reach the box.
        return false;
    }
    if (watched == diagramBox_->viewport() || watched == canvas_) {
        if (event->type() == QEvent::Wheel) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            const int delta = wheel->angleDelta().y();
            if (delta != 0 && (wheel->modifiers() & Qt::ControlModifier)) {
                // Ctrl with the wheel zooms only while the box is enabled, by the step
                // ZoomAfterWheel gives.
                if (zoomBox_->isEnabled()) zoomBox_->setValue(ZoomAfterWheel(zoomBox_->value(), delta));
            } else if (delta != 0) {
                // Touchpads send fractions of a notch; they scroll in proportion.
                QScrollBar* bar = diagramBox_->verticalScrollBar();
                // One notch of 120 scrolls kWheelScrollPixels; a touchpad delta of 30 scrolls a
                // quarter of that.
                bar->setValue(bar->value() - delta * kWheelScrollPixels / 120);
            }
            // Every wheel event here is consumed, so the scroll area does not scroll a second
            // time.
            return true;
        }
        if (event->type() == QEvent::MouseMove && !diagramBox_->hasFocus()) diagramBox_->setFocus();
        // A larger viewport can bring sheets into view that have no diagram yet.
        if (watched == diagramBox_->viewport() && event->type() == QEvent::Resize) createVisibleDiagrams();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- history and grouping ----

void DiagramsPage::refreshHistoryCombo() {
    // With signals blocked, the combo is refilled from history_; the edit text is set after the
    // index, so it wins over the selected item's text.
    const QSignalBlocker block(historyBox_);
    historyBox_->clear();
    for (const std::string& item : history_.items) historyBox_->addItem(QString::fromStdString(item));
    historyBox_->setCurrentIndex(history_.selected);
    historyBox_->lineEdit()->setText(QString::fromStdString(history_.editText));
}

void DiagramsPage::pickHistoryItem(int index) {
    if (!store_ || calculationRunning()) {
        // The pick is undone on the combo by showing history_ again.
        refreshHistoryCombo();
        return;
    }
    history_.selected = index;
    // An index outside the items keeps the edit text already held.
    history_.editText = index >= 0 && index < int(history_.items.size()) ? history_.items[std::size_t(index)]
                                                                          : history_.editText;
    if (!PickHistoryItem(history_, *store_)) {
        // When the pick fails because the slot was released, the user is told and the combo goes
        // back to the shown slot; other failures leave the combo as picked.
        if (index >= 0 && index < LayoutStore::kSlots && store_->slot(index).Released) {
            constexpr int kMsgLayoutReleased = 591;
            showStatus(StatusMessage{Text(kMsgLayoutReleased), IconInfo, 10});
            history_.selected = store_->ShownSlot;
            // History items are indexed by slot number, as the lookup by ShownSlot shows.
            history_.editText = store_->ShownSlot < int(history_.items.size())
                                    ? history_.items[std::size_t(store_->ShownSlot)]
                                    : history_.editText;
            refreshHistoryCombo();
        }
        return;
    }
    RebuildDiagrams(view_.Zoom);
    enableDiagramButtons();
}

void DiagramsPage::showUniqueSheets() {
    if (!store_ || calculationRunning()) return;
    // The shown slot's sheets are grouped, the layout rebuilt, and the menu then offers only the
    // other mode.
    GroupAllSheets(*store_, store_->ShownSlot, detailKinds());
    RebuildDiagrams(view_.Zoom);
    uniqueSheetsItem_->setEnabled(false);
    allSheetsItem_->setEnabled(true);
}

void DiagramsPage::showAllSheets() {
    if (!store_ || calculationRunning()) return;
    // Seeded from the current milliseconds, so two calls get different seeds.
    LcgRandom random(static_cast<std::uint32_t>(QDateTime::currentMSecsSinceEpoch()));
    UngroupAllSheets(*store_, store_->ShownSlot, detailKinds(), random);
    RebuildDiagrams(view_.Zoom);
    allSheetsItem_->setEnabled(false);
    uniqueSheetsItem_->setEnabled(true);
}

void DiagramsPage::onCalculationCompleted(int slot) {
    RebuildDiagrams(view_.Zoom);
    // The history entry for the finished slot is named by the current time, e.g. "14:05:09".
    AddHistoryEntry(history_, slot, longTimeText().toStdString());
    refreshHistoryCombo();
    uniqueSheetsItem_->setEnabled(false);
    allSheetsItem_->setEnabled(true);
    enableDiagramButtons();
}

// ---- detail placement list ----

TfrmDetail* DiagramsPage::detailWindow() {
    // Made on first use and kept; retranslate updates it once it exists.
    if (!detailWindow_) detailWindow_ = new TfrmDetail(this);
    return detailWindow_;
}

void DiagramsPage::fillDetailPlacement() {
    TfrmDetail* window = detailWindow();
    // Cleared first, so a refused fill leaves the list empty.
    window->LID()->clear();
    if (!store_ || !catalogue_ || calculationRunning()) return;
    try {
        window->fill(DetailPlacementRows(*store_, store_->ShownSlot, *catalogue_, *paint_.options), catalogueTextures_);
    } catch (...) {
        // The list shows what was filled before the failure.
    }
}

void DiagramsPage::showDetailPlacement() {
    fillDetailPlacement();
    // exec blocks until the window is closed.
    detailWindow()->exec();
}

// ---- saved layouts ----

bool DiagramsPage::saveLayoutTo(const QString& chosenName) {
    if (!store_ || !catalogue_) return false;
    if (calculationRunning()) {
        showStatus(CalculationRunningMessage());
        return false;
    }
    // The existence check and the overwrite question use the name LayoutFileName derives from the
    // chosen one.
    const std::string name = LayoutFileName(chosenName.toStdString());
    if (fileExists(name)) {
        const QString question = uiText(kMsgLayoutFileExists);
        // askOverwrite_, when set, replaces the message box; the box defaults to No.
        const bool yes = askOverwrite_ ? askOverwrite_(question)
                                       : QMessageBox::question(this, QApplication::applicationName(), question,
                                                               QMessageBox::Yes | QMessageBox::No,
                                                               QMessageBox::No) == QMessageBox::Yes;
        if (!yes) return false;
    }
    // The header is trimmed before it is saved with the layout.
    const SaveLayoutResult result = SaveLayoutFile(*store_, store_->ShownSlot,
                                                   trimText(headerEdit_->text().toStdString()), *catalogue_,
                                                   chosenName.toStdString());
    if (result.ok) showStatus(result.status);
    // A save that failed, or was refused as too big to read back, must not
    // pass for a saved layout.
    else if (!result.error.empty()) showStatus(StatusMessage{result.error, IconError, 20});
    return result.ok;
}

bool DiagramsPage::restoreSessionLayout(const QString& fileName, const QString& historyEntry) {
    // Quiet on failure: it returns false with no status, and the history entry text comes from the
    // caller.
    if (!store_ || !catalogue_ || calculationRunning()) return false;
    const RestoreLayoutResult result = RestoreLayoutFile(*store_, *catalogue_, fileName.toStdString());
    if (!result.ok) return false;
    AddHistoryEntry(history_, result.slot, historyEntry.toStdString());
    if (result.header) headerEdit_->setText(QString::fromStdString(*result.header));
    RebuildDiagrams(view_.Zoom);
    refreshHistoryCombo();
    diagramBox_->verticalScrollBar()->show();
    enableDiagramButtons();
    emit layoutRestored(result.slot);
    return true;
}

bool DiagramsPage::openLayoutFrom(const QString& fileName) {
    if (!store_ || !catalogue_) return false;
    if (calculationRunning()) {
        showStatus(CalculationRunningMessage());
        return false;
    }
    const RestoreLayoutResult result =
        LoadLayoutFile(*store_, history_, *catalogue_, fileName.toStdString(), longTimeText().toStdString());
    if (!result.ok) {
        showStatus(result.status);
        return false;
    }
    if (result.header) headerEdit_->setText(QString::fromStdString(*result.header));
    RebuildDiagrams(view_.Zoom);
    refreshHistoryCombo();
    diagramBox_->verticalScrollBar()->show();
    diagramBox_->update();
    showStatus(result.status);
    enableDiagramButtons();
    emit layoutRestored(result.slot);
    return true;
}

void DiagramsPage::bSLClick() {
    if (calculationRunning()) return;
    const QString folder = QString::fromStdString(paint_.options->ProgramFolder);
    // DontConfirmOverwrite: the dialog does not ask, because saveLayoutTo asks itself; the dialog
    // starts in the program folder of the options.
    const QString name = QFileDialog::getSaveFileName(this, uiText(kMsgSaveLayout), folder, QStringLiteral("sl3 (*.sl3)"),
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty()) return;
    saveLayoutTo(name);
}

void DiagramsPage::bOLClick() {
    if (calculationRunning()) return;
    const QString folder = QString::fromStdString(paint_.options->ProgramFolder);
    // Only "sl3" layout files are offered, starting in the program folder of the options.
    const QString name = QFileDialog::getOpenFileName(this, uiText(kMsgOpenLayout), folder, QStringLiteral("sl3 (*.sl3)"));
    if (name.isEmpty()) return;
    openLayoutFrom(name);
}

// ---- showing the page ----

void DiagramsPage::enableDiagramButtons() {
    // Each named button is enabled only while diagrams exist and, during a calculation, only if it
    // does not wait for it; open, refresh and history follow the calculation state alone.
    const bool any = !diagrams().isEmpty();
    const bool idle = !calculationRunning();
    for (const char* name : kDiagramButtons)
        if (auto* w = findChild<QWidget*>(QLatin1String(name))) w->setEnabled(any && (idle || !waitsForCalculation(name)));
    // The placement list has rows whenever the slot has details, placed or not.
    if (!any && idle && !strip_->details().empty()) placementButton_->setEnabled(true);
    // The zoom slider follows only whether diagrams exist, not the calculation.
    zoomTrack_->setEnabled(any);
    for (QWidget* w : {static_cast<QWidget*>(openButton_), static_cast<QWidget*>(refreshButton_),
                       static_cast<QWidget*>(historyBox_)})
        w->setEnabled(idle);
}

void DiagramsPage::onPageShown() {
    if (QWidget* top = window()) {
        // These named widgets, found anywhere in the top window, are hidden each time this page
        // shows; missing ones are skipped.
        for (const char* name : {"GBSR", "bAEM"})
            if (auto* w = top->findChild<QWidget*>(QLatin1String(name))) w->hide();
    }
    enableDiagramButtons();
    infoPanel_->setCaption(uiText(kMsgCaptionIdle));
    headerEdit_->setFocus();
}

void DiagramsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A layout built while the page was hidden was measured on a box that
    // had not been laid out; build it again at the width it is seen at.
    if (!diagrams().isEmpty() && builtForWidth_ != diagramClientWidth()) RebuildDiagrams(view_.Zoom);
    onPageShown();
}

}  // namespace kalvex
