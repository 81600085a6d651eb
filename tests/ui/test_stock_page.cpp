// The stock page in the real main window: choosing a material in LVM,
// marking rows in Gmat and moving them into the sheet table, the way back
// from the sheet table, the keys and the confirmations.
// With KALVEX_STOCK_SHOT set to a file name, the page is also saved there
// as a picture once the rows are shown.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "core/app/messages.h"
#include "platform/database/stock_changes.h"
#include "platform/database/tdm_stock.h"
#include "platform/registry.h"
#include "ui/database/connection_dialog.h"
#include "ui/database/database_controller.h"
#include "ui/job/job_grid.h"
#include "ui/job/job_tables_view.h"
#include "ui/main_window.h"
#include "ui/pages/data_page.h"
#include "ui/pages/stock_grid.h"
#include "ui/pages/stock_page.h"
#include "ui/status_panel.h"
#include "window_fixture.h"

using namespace kalvex;

namespace {

constexpr int kMdf = 3;       // "MDF 19 mm" of the sample catalogue
constexpr int kWhite = 1;     // "Chipboard 16 mm white"

StockItem piece(std::int32_t num, double x, double y, std::int32_t q, std::int32_t qm, const char* n) {
    StockItem r;
    r.Num = num;
    r.X = x;
    r.Y = y;
    r.Q = q;
    r.QM = qm;
    r.N = n;
    return r;
}

// Keys go where the user's keys go: to the widget with the focus; the grid
// stores an editor's text through a queued call.
void type(QWidget* grid, const QString& text) {
    for (QChar ch : text) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QTest::keyClick(target, ch.toLatin1());
        QApplication::processEvents();
    }
}

void key(QWidget* grid, Qt::Key k) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
    QTest::keyClick(target, k);
    QApplication::processEvents();
}

QPoint rowCentre(QTableView* grid, int row) { return grid->visualRect(grid->model()->index(row, 0)).center(); }

}  // namespace

class TestStockPage : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TfrmMain> window_;
    QStringList questions_;
    bool answer_ = true;

    TfrmMain* open() {
        window_ = std::make_unique<TfrmMain>(folder_->path());
        kalvex::testing::answerConnectionDialog(*window_);
        window_->resize(1200, 760);
        window_->show();
        window_->activateWindow();
        if (!QTest::qWaitForWindowActive(window_.get())) qWarning("window not active");
        StockPage* page = window_->stockPage();
        page->askYesNo = [this](QWidget*, const QString& q) {
            questions_ << q;
            return answer_;
        };
        return window_.get();
    }

    TDM& tdm() { return window_->database()->tdm(); }
    StockPage* page() { return window_->stockPage(); }
    StockGrid* gmat() { return page()->grid(); }
    SheetTable& sheets() { return window_->dataPage()->jobTables()->tables().rxM; }

    // A click on the LVM item of the material named `name`.
    void clickMaterial(const QString& name) {
        QListWidget* lvm = page()->materialList();
        const QList<QListWidgetItem*> items = lvm->findItems(name, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        lvm->scrollToItem(items.front());
        QTest::mouseClick(lvm->viewport(), Qt::LeftButton, Qt::NoModifier, lvm->visualItemRect(items.front()).center());
    }

    void seedStock() {
        QVERIFY(AddStockRows(tdm(), {piece(kMdf, 2800, 2070, 5, 2, "whole sheet"),
                                     piece(kMdf, 1000, 500, 3, 3, "R12"),
                                     piece(kMdf, 600, 400, 1, 1, "R7"),
                                     piece(kWhite, 2750, 1830, 10, 10, "")}));
    }

private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        const auto key = openOptionsKey();
        key->clear();
        writeLanguageKey(*key);
        key->sync();
        messages().setLanguage(LangEnglish);
        questions_.clear();
        answer_ = true;
    }

    void cleanup() {
        if (window_) window_->close();
        window_.reset();
    }

    void chooseMarkAndMoveIntoTheSheetTable();
    void returningSheetRowsAndRefusals();
    void keysAndConfirmations();
    void clipboardRoundTrip();
    void pasteKeepsTheLinesBeforeAnUnknownMaterial();
    void databaseFailureMovesNothing();
    void anotherWorkstationGotThereFirst();
};

void TestStockPage::chooseMarkAndMoveIntoTheSheetTable() {
    TfrmMain* w = open();
    seedStock();
    SheetRow typed;
    typed.Name = "HDF 3 mm";
    typed.Num = 5;
    typed.X = 2440;
    typed.Y = 1220;
    sheets().append(typed);
    RenumberRows(sheets());
    w->dataPage()->jobTables()->tablesReset();

    w->showPage(TfrmMain::PageStock);
    QListWidget* lvm = page()->materialList();
    QCOMPARE(lvm->count(), 8);
    QCOMPARE(lvm->viewMode(), QListView::IconMode);
    QVERIFY(!lvm->item(0)->icon().isNull());
    // The first material is chosen at start-up: it has no stock.
    QCOMPARE(gmat()->model()->rowCount(), 0);
    QVERIFY(!page()->moveButton()->isEnabled());
    QVERIFY(!page()->printButton()->isEnabled());
    // The editing menus of the main window are hidden on this page.
    QVERIFY(!w->findChild<QMenu*>("mTools")->menuAction()->isVisible());

    clickMaterial(QStringLiteral("MDF 19 mm"));
    QCOMPARE(gmat()->model()->rowCount(), 3);
    QCOMPARE(gmat()->markedRows(), (std::set<std::size_t>{0}));
    QVERIFY(page()->moveButton()->isEnabled());
    QVERIFY(page()->printButton()->isEnabled());
    QCOMPARE(gmat()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Quantity to Load"));

    if (const QByteArray shot = qgetenv("KALVEX_STOCK_SHOT"); !shot.isEmpty()) {
        QTest::qWait(200);
        QVERIFY(w->grab().save(QString::fromLocal8Bit(shot)));
    }

    // A plain click clears the marks; Ctrl+clicks mark the first two rows.
    QWidget* viewport = gmat()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, rowCentre(gmat(), 2));
    QCOMPARE(gmat()->markedRows(), std::set<std::size_t>{});
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, rowCentre(gmat(), 0));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, rowCentre(gmat(), 1));
    QCOMPARE(gmat()->markedRows(), (std::set<std::size_t>{0, 1}));

    // "No" changes nothing.
    answer_ = false;
    page()->moveButton()->click();
    QCOMPARE(questions_, QStringList{QStringLiteral("Move Marked Material to the Table of Sheets")});
    QCOMPARE(int(sheets().size()), 1);

    answer_ = true;
    page()->moveButton()->click();
    QCOMPARE(int(sheets().size()), 3);
    const SheetRow& top = sheets().rows[0];
    const SheetRow& next = sheets().rows[1];
    QCOMPARE(top.Q, 3);  // the last moved comes first
    QCOMPARE(QString::fromStdString(top.Note), QStringLiteral("R12"));
    QCOMPARE(next.Q, 2);
    QCOMPARE(next.X, std::optional<double>(2800));
    for (const SheetRow* r : {&top, &next}) {
        QCOMPARE(QString::fromStdString(r->Pr), QStringLiteral("R"));
        QCOMPARE(r->Num, kMdf);
        QCOMPARE(QString::fromStdString(r->Name), QStringLiteral("MDF 19 mm"));
    }
    QCOMPARE(sheets().rows[2].NC, 3);
    QCOMPARE(w->dataPage()->sheetGrid()->model()->rowCount(), 3);
    QCOMPARE(w->dataPage()->jobTables()->sheetPicker()->currentText(), QStringLiteral("MDF 19 mm"));

    // The stock: the first row keeps 3, the second is gone; the last row is
    // current and marked.
    QCOMPARE(gmat()->model()->rowCount(), 2);
    QCOMPARE(gmat()->model()->index(0, MC_Q).data().toString(), QStringLiteral("3"));
    QCOMPARE(gmat()->model()->index(0, MC_QM).data().toString(), QStringLiteral("3"));
    QCOMPARE(gmat()->currentRowNumber(), 1);
    QCOMPARE(gmat()->markedRows(), (std::set<std::size_t>{1}));
    const auto stored = ReadStock(tdm(), kMdf);
    QVERIFY(stored);
    QCOMPARE(int(stored->size()), 2);
    QCOMPARE(stored->front().Q, std::optional<std::int32_t>(3));
    QCOMPARE(stored->front().QM, std::optional<std::int32_t>(3));
    QCOMPARE(int(ReadStock(tdm(), kWhite)->size()), 1);  // other materials untouched
}

void TestStockPage::returningSheetRowsAndRefusals() {
    TfrmMain* w = open();
    JobTablesView* view = w->dataPage()->jobTables();
    SheetRow a;
    a.Name = "Float glass 4 mm";
    a.Num = 6;
    a.X = 3210;
    a.Y = 2250;
    a.Q = 4;
    a.Note = "spare";
    SheetRow b = a;
    b.Q = 2;
    b.Note = "kept";
    sheets().append(a);
    sheets().append(b);
    RenumberRows(sheets());
    view->tablesReset();

    // The current row (none marked) goes back, under its own material.
    sheets().current = 0;
    sheets().marked.clear();
    view->tablesReset();
    view->findChild<QAction*>("mToStockM")->trigger();
    QCOMPARE(int(sheets().size()), 1);
    QCOMPARE(QString::fromStdString(sheets().rows[0].Note), QStringLiteral("kept"));
    QCOMPARE(sheets().rows[0].NC, 1);
    const auto glass = ReadStock(tdm(), 6);
    QVERIFY(glass);
    QCOMPARE(int(glass->size()), 1);
    QCOMPARE(glass->front().Q, std::optional<std::int32_t>(4));
    QCOMPARE(glass->front().QM, std::optional<std::int32_t>(4));
    QCOMPARE(QString::fromStdString(glass->front().N), QStringLiteral("spare"));
    QVERIFY(questions_.isEmpty());  // no confirmation

    // A database that refuses: the sheet row stays where it is.
    tdm().close();
    view->findChild<QAction*>("mToStockM")->trigger();
    QCOMPARE(int(sheets().size()), 1);
}

void TestStockPage::keysAndConfirmations() {
    TfrmMain* w = open();
    seedStock();
    w->showPage(TfrmMain::PageStock);
    clickMaterial(QStringLiteral("MDF 19 mm"));
    gmat()->setFocus();

    // Insert and Enter add rows with the new-row values, X current.
    key(gmat(), Qt::Key_Insert);
    QCOMPARE(gmat()->model()->rowCount(), 4);
    QCOMPARE(gmat()->currentIndex().column(), int(MC_X));
    QCOMPARE(gmat()->model()->index(3, MC_Q).data().toString(), QStringLiteral("1"));
    key(gmat(), Qt::Key_Return);
    QCOMPARE(int(ReadStock(tdm(), kMdf)->size()), 5);

    // '-' is not typed into Q; a QM above Q is stored as Q.
    const QModelIndex q = gmat()->model()->index(4, MC_Q);
    gmat()->setCurrentIndex(q);
    type(gmat(), "-7");
    key(gmat(), Qt::Key_Return);
    QCOMPARE(q.data().toString(), QStringLiteral("7"));
    const QModelIndex qm = gmat()->model()->index(4, MC_QM);
    gmat()->setCurrentIndex(qm);
    type(gmat(), "9");
    key(gmat(), Qt::Key_Return);
    QCOMPARE(qm.data().toString(), QStringLiteral("7"));
    QCOMPARE(ReadStock(tdm(), kMdf)->back().QM, std::optional<std::int32_t>(7));

    // Delete asks first; "No" keeps the rows.
    gmat()->setFocus();
    gmat()->showTableState(0, {0, 1}, -1);
    answer_ = false;
    key(gmat(), Qt::Key_Delete);
    QCOMPARE(questions_.last(), QStringLiteral("Delete Selected Rows"));
    QCOMPARE(gmat()->model()->rowCount(), 5);
    answer_ = true;
    key(gmat(), Qt::Key_Delete);
    QCOMPARE(gmat()->model()->rowCount(), 3);

    // Sorting by length: downwards, then upwards.
    QAction* byX = page()->sortMenu()->findChild<QAction*>("mStockSortX");
    QVERIFY(byX);
    byX->trigger();
    QCOMPARE(gmat()->model()->index(0, MC_X).data().toString(), QStringLiteral("600"));
    byX->trigger();
    QCOMPARE(gmat()->model()->index(0, MC_X).data().toString(), QStringLiteral(""));

    // Clearing the material asks, then empties it; other materials stay.
    page()->toolsMenu()->findChild<QAction*>("mStockClear")->trigger();
    QCOMPARE(questions_.last(), QStringLiteral("Clear Storehouse from This Material"));
    QCOMPARE(gmat()->model()->rowCount(), 0);
    QVERIFY(!page()->moveButton()->isEnabled());
    QVERIFY(!byX->isEnabled());
    QVERIFY(page()->sortMenu()->findChild<QAction*>("mStockSortN")->isEnabled());
    QCOMPARE(int(ReadStock(tdm(), kWhite)->size()), 1);

    // A click beside every item leaves no material: no row can be added.
    QListWidget* lvm = page()->materialList();
    QTest::mouseClick(lvm->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(lvm->viewport()->width() - 3, lvm->viewport()->height() - 3));
    QVERIFY(!page()->chosenMaterial());
    gmat()->setFocus();
    key(gmat(), Qt::Key_Insert);
    QCOMPARE(gmat()->model()->rowCount(), 0);
    QCOMPARE(int(ReadStock(tdm(), kMdf)->size()), 0);
}

void TestStockPage::clipboardRoundTrip() {
    TfrmMain* w = open();
    seedStock();
    w->showPage(TfrmMain::PageStock);
    clickMaterial(QStringLiteral("MDF 19 mm"));
    gmat()->showTableState(1, {}, -1);
    page()->toolsMenu()->findChild<QAction*>("mStockCopy")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("3\t1000\t500\t3\t3\tR12"));

    page()->toolsMenu()->findChild<QAction*>("mStockPaste")->trigger();
    QCOMPARE(gmat()->model()->rowCount(), 4);
    QCOMPARE(gmat()->currentRowNumber(), 3);

    QStringList statuses;
    page()->showStatus = [&](const StatusMessage& m) { statuses << QString::fromStdString(m.text); };
    QGuiApplication::clipboard()->setText(QStringLiteral("3\t10\t10\r\n3\tword\t10\r\n3\t20\t20"));
    page()->toolsMenu()->findChild<QAction*>("mStockPaste")->trigger();
    QCOMPARE(statuses, QStringList{QStringLiteral(
                           "Clipboard format is corrupted. Not a valid value in the field X, clipboard line 2")});
    QCOMPARE(gmat()->model()->rowCount(), 5);
}

void TestStockPage::pasteKeepsTheLinesBeforeAnUnknownMaterial() {
    TfrmMain* w = open();
    seedStock();
    w->showPage(TfrmMain::PageStock);
    clickMaterial(QStringLiteral("MDF 19 mm"));
    QStringList statuses;
    page()->showStatus = [&](const StatusMessage& m) { statuses << QString::fromStdString(m.text); };
    auto xs = [this] {
        QStringList out;
        const std::vector<StockItem> rows = ReadStock(tdm(), kMdf).value_or(std::vector<StockItem>{});
        for (const StockItem& r : rows) out << QString::number(r.X.value_or(-1));
        return out;
    };
    const QStringList before = xs();
    auto paste = [&](const QString& text) {
        statuses.clear();
        QGuiApplication::clipboard()->setText(text);
        page()->toolsMenu()->findChild<QAction*>("mStockPaste")->trigger();
    };

    // A material number the catalogue does not hold: named, with its line.
    paste(QStringLiteral("3\t30\t30\r\n999\t40\t40\r\n3\t50\t50"));
    QCOMPARE(statuses, QStringList{QStringLiteral("The catalogue has no material number 999, clipboard line 2")});
    QCOMPARE(xs(), before + QStringList{"30"});
    QCOMPARE(gmat()->model()->rowCount(), before.size() + 1);

    // A negative size names its field.
    paste(QStringLiteral("3\t60\t-60"));
    QCOMPARE(statuses, QStringList{QStringLiteral(
                           "Clipboard format is corrupted. Negative value in the field Y, clipboard line 1")});
    QCOMPARE(xs(), before + QStringList{"30"});

    // A material deleted on another workstation since the catalogue was
    // read: the lines before its first one are still stored.
    TDM other(QStringLiteral("other-workstation"));
    QVERIFY(other.open(tdm().path()));
    QVERIFY(other.deleteMaterial(kWhite));
    paste(QStringLiteral("3\t70\t70\r\n1\t80\t80\r\n3\t90\t90"));
    QCOMPARE(statuses, QStringList{QStringLiteral("The material has been deleted from the catalogue on another "
                                                  "workstation, clipboard line 2")});
    QCOMPARE(xs(), before + QStringList({"30", "70"}));
    QVERIFY(ReadStock(tdm(), kWhite)->empty());
}

void TestStockPage::databaseFailureMovesNothing() {
    TfrmMain* w = open();
    seedStock();
    w->showPage(TfrmMain::PageStock);
    clickMaterial(QStringLiteral("MDF 19 mm"));
    // The database refuses to change the second piece.
    QSqlQuery(tdm().database())
        .exec(QStringLiteral("CREATE TRIGGER fail BEFORE DELETE ON rxMat WHEN OLD.N = 'R12' "
                             "BEGIN SELECT RAISE(ABORT, 'disk went away'); END"));
    QStringList statuses;
    page()->showStatus = [&](const StatusMessage& m) { statuses << QString::fromStdString(m.text); };
    const std::vector<StockItem> before = *ReadStock(tdm(), kMdf);
    gmat()->showTableState(0, {0, 1}, -1);
    // The database's own words go to the log, the window says it plainly.
    QTest::ignoreMessage(QtWarningMsg, "database: disk went away");
    page()->moveButton()->click();
    QCOMPARE(statuses, QStringList{QStringLiteral("An error has occurred while connecting to database")});
    QVERIFY(sheets().empty());
    QCOMPARE(w->dataPage()->sheetGrid()->model()->rowCount(), 0);
    QVERIFY(*ReadStock(tdm(), kMdf) == before);
    QCOMPARE(gmat()->model()->rowCount(), 3);
    QCOMPARE(gmat()->model()->index(0, MC_Q).data().toString(), QStringLiteral("5"));
}

void TestStockPage::anotherWorkstationGotThereFirst() {
    TfrmMain* w = open();
    seedStock();
    w->showPage(TfrmMain::PageStock);
    clickMaterial(QStringLiteral("MDF 19 mm"));
    QStringList statuses;
    const auto shown = page()->showStatus;
    page()->showStatus = [&](const StatusMessage& m) {
        statuses << QString::fromStdString(m.text);
        shown(m);
    };
    TDM other(QStringLiteral("other-workstation"));
    QVERIFY(other.open(tdm().path()));
    const std::vector<StockItem> rows = *ReadStock(other, kMdf);

    // 4 of the 5 whole sheets the page still shows go elsewhere; the page
    // wants 2 of them and all 3 R12: nothing moves, the grid shows the 1 left.
    QVERIFY(takeFromStock(other, rows[0].id, 4).ok());
    gmat()->showTableState(0, {0, 1}, -1);
    page()->moveButton()->click();
    QCOMPARE(statuses, QStringList{QStringLiteral("The stock changed on another workstation, pieces left: 1")});
    QVERIFY(sheets().empty());
    QCOMPARE(gmat()->model()->index(0, MC_Q).data().toString(), QStringLiteral("1"));
    QCOMPARE(ReadStockRow(tdm(), rows[1].id)->Q, std::optional<std::int32_t>(3));
    if (const QByteArray shot = qgetenv("KALVEX_STOCK_CONFLICT_SHOT"); !shot.isEmpty()) {
        QTest::qWait(200);
        QVERIFY(w->grab().save(QString::fromLocal8Bit(shot)));
    }

    // A note typed on a row whose Q changed meanwhile keeps the new Q.
    QVERIFY(takeFromStock(other, rows[1].id, 1).ok());
    QVERIFY(gmat()->model()->setData(gmat()->model()->index(1, MC_N), QStringLiteral("R12 checked")));
    QApplication::processEvents();
    QCOMPARE(ReadStockRow(tdm(), rows[1].id)->Q, std::optional<std::int32_t>(2));
    QCOMPARE(ReadStockRow(tdm(), rows[1].id)->N, std::string("R12 checked"));

    // The material is deleted on the other workstation: a transfer and a
    // return of its sheets say so, change nothing, and the list forgets it.
    QVERIFY(other.deleteMaterial(kMdf));
    statuses.clear();
    gmat()->showTableState(0, {0}, -1);
    page()->moveButton()->click();
    const QString gone = QStringLiteral("The material has been deleted from the catalogue on another workstation");
    QCOMPARE(statuses, QStringList{gone});
    QVERIFY(sheets().empty());
    QTRY_COMPARE(page()->materialList()->count(), 7);
    QCOMPARE(gmat()->model()->rowCount(), 0);

    SheetRow sheet;
    sheet.Name = "MDF 19 mm";
    sheet.Num = kMdf;
    sheet.X = 2800;
    sheet.Y = 2070;
    sheet.Q = 2;
    sheets().append(sheet);
    RenumberRows(sheets());
    sheets().current = 0;
    w->dataPage()->jobTables()->tablesReset();
    statuses.clear();
    w->dataPage()->jobTables()->findChild<QAction*>("mToStockM")->trigger();
    QCOMPARE(statuses, QStringList{gone});
    QCOMPARE(int(sheets().size()), 1);
    QVERIFY(ReadStock(tdm(), kMdf)->empty());

    // The sheet table's next reload keeps the row with its material, marked, and says why.
    w->showPage(TfrmMain::PageData);
    QCOMPARE(w->statusPanel()->text(),
             QStringLiteral("The material is no longer in the catalogue (deleted on another workstation); its rows "
                            "are kept and marked, choose a material for them: \"MDF 19 mm\" (sheet rows 1)"));
    QCOMPARE(sheets().rows[0].Num, kMdf);
    QCOMPARE(sheets().rows[0].Ind, -1);
}

int main(int argc, char** argv) { return kalvex::testing::runWithOwnRegistry<TestStockPage>(argc, argv); }

#include "test_stock_page.moc"
