// The job tables view driven as a user drives it: keys and clicks in GM and
// GD, the toolbar menus, the panels, the clipboard and the summary window.

#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "core/app/messages.h"
#include "core/job/grid_support.h"
#include "ui/database/database_controller.h"
#include "ui/job/job_grid.h"
#include "ui/job/job_panels.h"
#include "ui/job/job_tables_view.h"
#include "ui/job/summary_window.h"

using namespace kalvex;

// Drives the job tables view the way a user does, with key presses, mouse clicks, triggered
// actions and clipboard text, then checks the sheet and detail tables, the grid models, the panels
// and the status messages. Every test builds a Fixture, a shown and active view over a three-entry
// catalogue in which yes/no questions are answered from a flag and status messages are collected.
// The key helpers send each key to the focused widget and then process events, so queued editor
// commits land before the checks run. Tests that fill the tables directly call tablesReset so the
// grids pick up the change. Some tests save screenshots to the build directory.
Q_DECLARE_METATYPE(kalvex::StatusMessage)

namespace {

// Three entries: Num 10, 20 and 30, a name, and a third value that later tests read back as the
// sheet KW (4.4, 3.2 and 0). The order matters because rows and pickers refer to entries by index
// 0–2.
Catalogue sampleCatalogue() { return {{10, "Board white", 4.4}, {20, "Board beech", 3.2}, {30, "Glass 4 mm", 0}}; }

// One plain 32×32 picture per catalogue entry, in catalogue order. paintedCells checks that the
// second colour (200, 150, 90) appears in the name cell of a row with Ind 1.
QList<QPixmap> samplePictures() {
    QList<QPixmap> out;
    // Three colours to match the three catalogue entries; a different count would no longer pair
    // each picture with an entry.
    for (QColor c : {QColor(240, 240, 235), QColor(200, 150, 90), QColor(150, 210, 220)}) {
        QPixmap pm(32, 32);
        pm.fill(c);
        out << pm;
    }
    return out;
}

// Both area scales are 1,000,000, so millimetre sizes turn into square metres in the summary. For
// example, 1000×1000 gives 1.
Options sampleOptions() {
    Options o;
    o.SheetAreaScale = 1000000;
    o.DetailAreaScale = 1000000;
    return o;
}

// A shown view over the sample catalogue; confirmations answered by `answer`.
struct Fixture {
    // Declared before `view` because members are built in declaration order and the view is
    // constructed from it. Tests change fields here and then call applyOptions, so the view works
    // from this same object.
    Options options = sampleOptions();
    // Built with the options above. Its widgets are found by object name through the accessors
    // below.
    JobTablesView view{options};
    // Every question text passed to askYesNo, in order, so tests can check which confirmation was
    // asked.
    QStringList questions;
    // What every confirmation returns. A test sets it to false to check that "No" leaves the
    // tables as they were.
    bool answer = true;
    // Every statusRequested message, in order. lastStatus and the icon checks read the end of this
    // list.
    QList<StatusMessage> statuses;

    // The view must be shown and active before any test runs, because key clicks go to
    // QApplication::focusWidget, and that widget is only set in an active window.
    Fixture() {
        // Replaces the confirmation dialog so no modal window blocks the test. It records the
        // question and returns `answer`.
        view.askYesNo = [this](QWidget*, const QString& q) {
            questions << q;
            return answer;
        };
        QObject::connect(&view, &JobTablesView::statusRequested, [this](const StatusMessage& m) { statuses << m; });
        // Sets the catalogue before showing the view so the pickers and grids start filled with
        // the three entries.
        view.setCatalogue(sampleCatalogue(), samplePictures());
        // A fixed size keeps column widths, panel positions and screenshot pixels the same from
        // run to run.
        view.resize(1360, 560);
        view.show();
        view.activateWindow();
        // If the window never becomes active, the QVERIFY returns from the constructor early and
        // the test records a failure.
        QVERIFY(QTest::qWaitForWindowActive(&view));
    }
    // Both grids are found by object name on every call. They return null if the view has no child
    // with that name.
    JobGrid* gm() { return view.findChild<JobGrid*>("GM"); }
    JobGrid* gd() { return view.findChild<JobGrid*>("GD"); }
    // Direct references to the view's tables. Changes made through them do not reach the grids
    // until tablesReset is called.
    SheetTable& sheets() { return view.tables().rxM; }
    DetailTable& details() { return view.tables().rxD; }
    QAction* action(const char* name) { return view.findChild<QAction*>(name); }
    // Returns an empty string when no status has been sent, so comparisons stay well defined
    // before the first message.
    QString lastStatus() const { return statuses.isEmpty() ? QString() : QString::fromStdString(statuses.last().text); }
};

// Keys go where the user's keys go: to the widget with the focus.
void type(JobGrid* grid, const QString& text) {
    // One key at a time, so that after the first character opens a cell editor the rest go to that
    // editor. toLatin1 limits this helper to Latin-1 characters.
    for (QChar ch : text) {
        // Falls back to the grid when nothing has focus, so the keys still reach the view.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QTest::keyClick(target, ch.toLatin1());
        // Lets the editor that opened on this key take focus before the next character is sent.
        QApplication::processEvents();
    }
}

// Same routing as `type`, for named keys and modifier combinations such as Ctrl+V.
void key(JobGrid* grid, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
    QTest::keyClick(target, k, mods);
    // The grid stores an editor's text through a queued call.
    QApplication::processEvents();
}

// Focus comes first so the following keys land on this grid. Setting the current index moves the
// cursor without opening an editor.
void goTo(JobGrid* grid, int row, int column) {
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
}

// Clicks the centre of the row's cell in column 2 on the viewport, as a real mouse click would.
// Ctrl makes it add to the marks; a plain click replaces them.
void clickRow(JobGrid* grid, int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QRect r = grid->visualRect(grid->model()->index(row, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, r.center());
}

// Takes Num and Name from the catalogue entry at `ind`, so `ind` must be 0, 1 or 2. NC is not set
// here; tests that need row numbers call RenumberRows.
DetailRow detailRow(int ind, double x, double y, int q) {
    DetailRow r;
    r.Ind = ind;
    r.Num = sampleCatalogue()[std::size_t(ind)].Num;
    r.Name = sampleCatalogue()[std::size_t(ind)].Mat;
    r.X = x;
    r.Y = y;
    r.Q = q;
    return r;
}

// Same as detailRow, for a sheet row. Trims, PT, KW and Note keep their default values unless the
// test sets them.
SheetRow sheetRow(int ind, double x, double y, int q) {
    SheetRow r;
    r.Ind = ind;
    r.Num = sampleCatalogue()[std::size_t(ind)].Num;
    r.Name = sampleCatalogue()[std::size_t(ind)].Mat;
    r.X = x;
    r.Y = y;
    r.Q = q;
    return r;
}

}  // namespace

class TestJobTables : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before every test function. Setting English each time keeps the header,
    // question and status texts the tests compare stable.
    void init() { messages().setLanguage(LangEnglish); }

    // Looks up the named children the rest of the view is reached through. A missing name fails
    // with that name as the message.
    void controlsByName() {
        Fixture f;
        for (const char* name : {"bsSkinGroupBox1", "bsSkinGroupBox2", "GBEdge1", "bsGBE", "GBPQ"})
            QVERIFY2(f.view.findChild<QGroupBox*>(name), name);
        for (const char* name : {"GM", "GD"}) QVERIFY2(f.view.findChild<QTableView*>(name), name);
        for (const char* name : {"CBMaterialM", "CBMaterialD", "cE1", "cE2", "cE3", "cE4"})
            QVERIFY2(f.view.findChild<QComboBox*>(name), name);
        for (const char* name : {"TL", "TT", "TR", "TB", "TAll", "PQV"})
            QVERIFY2(f.view.findChild<QLineEdit*>(name), name);
        for (const char* name : {"BEdge", "sbE"}) QVERIFY2(f.view.findChild<QToolButton*>(name), name);
        QVERIFY(f.view.findChild<QCheckBox*>("CAll"));
        // The summary window is a child of the view, so its LIS list can be found even before the
        // window is opened.
        QVERIFY(f.view.findChild<TfrmSum*>("TfrmSum")->findChild<QTreeWidget*>("LIS"));
        // Header texts come from the English message table that init selected.
        QCOMPARE(f.gm()->model()->headerData(SC_PT, Qt::Horizontal).toString(), QString("Edge Trim"));
        QCOMPARE(f.gd()->model()->headerData(DC_NameE, Qt::Horizontal).toString(), QString("Band Type"));
        QCOMPARE(f.view.findChild<QGroupBox*>("bsSkinGroupBox1")->title(), QString("Table of Sheets"));
    }

    void insertStartsARowWithNewRowValues() {
        Fixture f;
        // Sets the defaults a new row takes: rotation 2, and the detail picker's entry 1, which is
        // Board beech with Num 20.
        f.view.editState().defaultRotation = 2;
        f.view.detailPicker()->setCurrentIndex(1);
        f.gd()->setFocus();
        // On an empty table, Insert makes the first row. It gets NC 1, Q 1, kind "D", the default
        // rotation and the picked material, and the cursor moves to the name column.
        key(f.gd(), Qt::Key_Insert);
        QCOMPARE(f.details().size(), std::size_t(1));
        const DetailRow& r = f.details().rows[0];
        QCOMPARE(r.NC, 1);
        QCOMPARE(r.Q, 1);
        QCOMPARE(r.PD, std::string("D"));
        QCOMPARE(r.Rotation, 2);
        QCOMPARE(r.Num, 20);
        QCOMPARE(f.gd()->currentIndex().column(), int(DC_Name));
        QCOMPARE(f.gd()->model()->rowCount(), 1);

        // Insert puts the new row before the current one.
        goTo(f.gd(), 0, DC_X);
        // The table now has two rows. Inserting at row 0 keeps the cursor on row 0, which is the
        // new row.
        key(f.gd(), Qt::Key_Insert);
        QCOMPARE(f.details().size(), std::size_t(2));
        QCOMPARE(f.gd()->currentIndex().row(), 0);
        // Insert from inside an editor stores the cell first.
        goTo(f.gd(), 0, DC_X);
        // The first key opens an editor on X. Insert is pressed while it is open.
        type(f.gd(), "640");
        QVERIFY(f.gd()->isEditing());
        key(f.gd(), Qt::Key_Insert);
        QCOMPARE(f.details().size(), std::size_t(3));
        // The typed 640 is stored in rows[1], the row that was current before the insert pushed it
        // down one place.
        QCOMPARE(*f.details().rows[1].X, 640.0);
        // Down on the last row appends one.
        goTo(f.gd(), 2, DC_X);
        key(f.gd(), Qt::Key_Down);
        QCOMPARE(f.details().size(), std::size_t(4));
        // The appended row is numbered 4, so NC follows the row's position after the earlier
        // inserts.
        QCOMPARE(f.details().rows[3].NC, 4);
    }

    // Each case inserts a row in one grid and types into one column. `shown` is the EditRole text
    // once Enter is pressed. Comma decimals come back with a point, X, Y, Q, PRT and rotation drop
    // a minus sign, notes keep it, and the KW and band type columns take no typing.
    void typingIntoCells_data() {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("sheet X comma") << true << int(SC_X) << "12,5" << "12.5";
        QTest::newRow("sheet Y dash ignored") << true << int(SC_Y) << "-800" << "800";
        QTest::newRow("sheet Q dash ignored") << true << int(SC_Q) << "-3" << "3";
        QTest::newRow("sheet PRT") << true << int(SC_PRT) << "-4" << "4";
        QTest::newRow("sheet note keeps dash") << true << int(SC_Note) << "a-b" << "a-b";
        // "4.4" is the KW of catalogue entry 0. The new sheet row takes it from the picked
        // material, and typed text leaves it unchanged.
        QTest::newRow("sheet KW takes nothing") << true << int(SC_KW) << "77" << "4.4";
        QTest::newRow("detail X comma") << false << int(DC_X) << "0,25" << "0.25";
        QTest::newRow("detail Q dash") << false << int(DC_Q) << "-7" << "7";
        QTest::newRow("rotation digits only") << false << int(DC_Rotation) << "a3-1" << "1";
        QTest::newRow("rotation above 2") << false << int(DC_Rotation) << "12" << "2";
        QTest::newRow("band type takes nothing") << false << int(DC_NameE) << "xyz" << "";
    }

    void typingIntoCells() {
        QFETCH(bool, sheet);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Fixture f;
        JobGrid* grid = sheet ? f.gm() : f.gd();
        grid->setFocus();
        // Insert on an empty grid gives row 0 to type into.
        key(grid, Qt::Key_Insert);
        goTo(grid, 0, column);
        type(grid, typed);
        key(grid, Qt::Key_Return);
        // After Return no editor should be left open, since every case here is accepted.
        QVERIFY(!grid->isEditing());
        QCOMPARE(grid->model()->index(0, column).data(Qt::EditRole).toString(), shown);
    }

    void rotationIgnoresBackspace() {
        Fixture f;
        f.gd()->setFocus();
        key(f.gd(), Qt::Key_Insert);
        // Rotation only accepts values up to 2.
        goTo(f.gd(), 0, DC_Rotation);
        type(f.gd(), "1");
        key(f.gd(), Qt::Key_Backspace);
        type(f.gd(), "0");
        key(f.gd(), Qt::Key_Return);
        // The backspace is dropped, so the stored text is "10", and the test expects 2 to be kept.
        QCOMPARE(f.details().rows[0].Rotation, 2);  // "10" stored as 2
    }

    // A big job's row numbers and quantities were cut ("49…", "18" for
    // 1835): the columns widen to their longest value when a job is shown.
    // They are never narrowed: a small job keeps the widths as they are.
    void numberColumnsFitTheirLongestValue() {
        // Checks the NC and Q columns of both grids: they must end wider than their longest text
        // plus 8 pixels, and never narrower than their starting width.
        Fixture f;
        struct Column {
            JobGrid* grid;
            int column;
        };
        const Column columns[] = {{f.gm(), SC_NC}, {f.gm(), SC_Q}, {f.gd(), DC_NC}, {f.gd(), DC_Q}};
        QList<int> usual;
        for (const Column& c : columns) usual << c.grid->horizontalHeader()->sectionSize(c.column);

        f.sheets().append(sheetRow(0, 2800, 2070, 1835));
        // 12,345 rows make the detail NC "12345", and row 7000's quantity of 100000 is the longest
        // Q. This gives a long value to each of the four columns.
        for (int i = 0; i < 12345; ++i) f.details().append(detailRow(0, 300, 200, i == 7000 ? 100000 : 1));
        RenumberRows(f.sheets());
        RenumberRows(f.details());
        // The widths are only expected to change here, when the whole job is shown again.
        f.view.tablesReset();
        // Longest texts in the same order as `columns`. The sheet table has a single row, so its
        // NC is "1" and its Q is "1835".
        const QString longest[] = {"1", "1835", "12345", "100000"};
        for (int i = 0; i < 4; ++i) {
            const Column& c = columns[i];
            const int textWidth = c.grid->fontMetrics().horizontalAdvance(longest[i]);
            QVERIFY2(c.grid->horizontalHeader()->sectionSize(c.column) > textWidth + 8, qPrintable(longest[i]));
            QVERIFY(c.grid->horizontalHeader()->sectionSize(c.column) >= usual[i]);
        }
        // Seen as the user sees it: the cell text is not elided.
        const QModelIndex cell = f.gd()->model()->index(12344, DC_NC);
        // Scrolling to the last row makes visualRect return that cell's real on-screen rectangle,
        // not an off-screen one.
        f.gd()->scrollTo(cell);
        const QRect r = f.gd()->visualRect(cell);
        // The 8-pixel margin matches the one used in the width check above.
        QCOMPARE(f.gd()->fontMetrics().elidedText("12345", Qt::ElideRight, r.width() - 8), QString("12345"));

        f.sheets().clear();
        f.details().clear();
        f.sheets().append(sheetRow(0, 2800, 2070, 2));
        f.details().append(detailRow(0, 300, 200, 3));
        RenumberRows(f.sheets());
        RenumberRows(f.details());
        QList<int> wide;
        // The widths are read before the reset of the small job, so the comparison shows that
        // tablesReset made nothing narrower.
        for (const Column& c : columns) wide << c.grid->horizontalHeader()->sectionSize(c.column);
        f.view.tablesReset();
        for (int i = 0; i < 4; ++i) QCOMPARE(columns[i].grid->horizontalHeader()->sectionSize(columns[i].column), wide[i]);
    }

    void outlineDetailSizeTakesNoKey() {
        Fixture f;
        DetailRow a = detailRow(0, 300, 200, 1);
        // Kind "A" marks an outline detail. Its X and Y cells accept neither typed keys nor F2.
        a.PD = "A";
        f.details().append(a);
        f.view.tablesReset();
        for (int column : {int(DC_X), int(DC_Y)}) {
            goTo(f.gd(), 0, column);
            // A digit would normally open an editor; here no editor opens and the sizes stay at
            // 300 and 200.
            type(f.gd(), "9");
            QVERIFY(!f.gd()->isEditing());
            key(f.gd(), Qt::Key_F2);
            QVERIFY(!f.gd()->isEditing());
        }
        QCOMPARE(*f.details().rows[0].X, 300.0);
        QCOMPARE(*f.details().rows[0].Y, 200.0);
    }

    void escapeKeepsTheRowAndWhatWasTyped() {
        Fixture f;
        f.gd()->setFocus();
        key(f.gd(), Qt::Key_Insert);
        goTo(f.gd(), 0, DC_X);
        type(f.gd(), "12,5");
        // Escape closes the editor and still stores the typed 12.5, instead of throwing the text
        // away.
        key(f.gd(), Qt::Key_Escape);
        QVERIFY(!f.gd()->isEditing());
        QCOMPARE(f.details().size(), std::size_t(1));
        QCOMPARE(*f.details().rows[0].X, 12.5);
    }

    void textTheFilesCannotKeepIsToldAtOnce() {
        Fixture f;
        f.gd()->setFocus();
        key(f.gd(), Qt::Key_Insert);
        goTo(f.gd(), 0, DC_Note);
        // Writes straight through the model, with no editor, so only the status the model sends is
        // tested.
        f.gd()->gridModel()->setData(f.gd()->gridModel()->index(0, DC_Note), QStringLiteral("Łódź"), Qt::EditRole);
        QCOMPARE(f.details().rows[0].Note, std::string("Łódź"));  // kept in the table as typed
        // The message ends with the characters that are refused, here all of the note except "d".
        // It is an error status, but the note is still kept.
        QVERIFY(f.lastStatus().endsWith(QStringLiteral("Łóź")));
        QCOMPARE(f.statuses.last().icon, int(IconError));
        f.statuses.clear();
        // This Cyrillic note gives no status at all, so only some non-ASCII text is reported.
        f.gd()->gridModel()->setData(f.gd()->gridModel()->index(0, DC_Note), QStringLiteral("Дуб"), Qt::EditRole);
        QVERIFY(f.statuses.isEmpty());
    }

    void badCellShowsMessageAndStaysInEdit() {
        Fixture f;
        f.gd()->setFocus();
        key(f.gd(), Qt::Key_Insert);
        // Down on the last row appends a row, so there is a second row the cursor could move to.
        key(f.gd(), Qt::Key_Down);  // a second row to move to
        goTo(f.gd(), 0, DC_X);
        // Two decimal points cannot be read as a number. The editor stays open, an error status is
        // sent and X stays unset.
        type(f.gd(), "1.2.3");
        key(f.gd(), Qt::Key_Return);
        QVERIFY(f.gd()->isEditing());
        QCOMPARE(f.lastStatus(), QString("'1.2.3' is not a valid floating point value"));
        QCOMPARE(f.statuses.last().icon, int(IconError));
        QVERIFY(!f.details().rows[0].X.has_value());

        // Leaving the row does not leave the text behind.
        key(f.gd(), Qt::Key_Down);
        // Waits so that any queued moves or commits run before the check that the cursor is still
        // on row 0.
        QTest::qWait(20);
        QVERIFY(f.gd()->isEditing());
        QCOMPARE(f.gd()->currentIndex().row(), 0);
        // Neither does a command.
        f.action("mSortD1")->trigger();
        QVERIFY(f.gd()->isEditing());
        QCOMPARE(f.view.editState().detailSortDescending[1], false);

        // The same editor is still open and still holds the rejected text. The text is selected
        // and replaced so the next Return is accepted.
        auto* editor = qobject_cast<QLineEdit*>(f.gd()->openEditor());
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString("1.2.3"));
        editor->selectAll();
        type(f.gd(), "15");
        key(f.gd(), Qt::Key_Return);
        QVERIFY(!f.gd()->isEditing());
        QCOMPARE(*f.details().rows[0].X, 15.0);
    }

    // The view is destroyed while its cell editor holds a rejected "x".
    void closingWithARefusedCellOpen() {
        {
            // The fixture lives only inside this block so the view is gone before the wait below.
            Fixture f;
            f.gd()->setFocus();
            key(f.gd(), Qt::Key_Insert);
            goTo(f.gd(), 0, DC_Q);
            type(f.gd(), "x");
            key(f.gd(), Qt::Key_Return);
            key(f.gd(), Qt::Key_Up);
            QVERIFY(f.gd()->isEditing());
        }
        QTest::qWait(20);  // the queued steps of the closed view find nothing to act on
    }

    void marksAndDelete() {
        Fixture f;
        // Four rows with X 100 to 103, so which rows are deleted can be read from the X values
        // left behind.
        for (int i = 0; i < 4; ++i) f.details().append(detailRow(0, 100 + i, 50, 1));
        f.view.tablesReset();
        clickRow(f.gd(), 0);
        // Ctrl+clicks add rows 1 and 3 to `marked`. The plain click on row 0 only moves the
        // current row and marks nothing.
        clickRow(f.gd(), 1, Qt::ControlModifier);
        clickRow(f.gd(), 3, Qt::ControlModifier);
        QCOMPARE(f.details().marked, (std::set<std::size_t>{1, 3}));
        // A plain click clears the marks.
        clickRow(f.gd(), 2);
        QVERIFY(f.details().marked.empty());
        QCOMPARE(f.details().current, 2);
        // Delete with no row marked does nothing.
        key(f.gd(), Qt::Key_Delete);
        QVERIFY(f.questions.isEmpty());
        // `questions` stays empty: with nothing marked, no confirmation is asked and no row is
        // deleted.
        QCOMPARE(f.details().size(), std::size_t(4));

        clickRow(f.gd(), 1, Qt::ControlModifier);
        clickRow(f.gd(), 3, Qt::ControlModifier);
        f.answer = false;
        // With rows 1 and 3 marked, the delete asks first. The answer comes from `f.answer`.
        key(f.gd(), Qt::Key_Delete);
        QCOMPARE(f.questions, QStringList{"Delete Selected Rows"});
        QCOMPARE(f.details().size(), std::size_t(4));  // "No" changes nothing
        f.answer = true;
        key(f.gd(), Qt::Key_Delete);
        QCOMPARE(f.details().size(), std::size_t(2));
        QCOMPARE(*f.details().rows[0].X, 100.0);
        // Rows with X 101 and 103 are gone. The rows left are renumbered, so X 102 is now NC 2,
        // and the grid shows two rows.
        QCOMPARE(*f.details().rows[1].X, 102.0);
        QCOMPARE(f.details().rows[1].NC, 2);
        QCOMPARE(f.gd()->model()->rowCount(), 2);

        // The sheet grid's menu item deletes only marked rows.
        f.sheets().append(sheetRow(0, 2800, 2070, 1));
        f.view.tablesReset();
        goTo(f.gm(), 0, SC_X);
        // MenuItem7 is the sheet grid's delete. The one sheet row is current but not marked, so it
        // stays.
        f.action("MenuItem7")->trigger();
        QCOMPARE(f.sheets().size(), std::size_t(1));
    }

    void sortingTwiceTurnsTheOrder() {
        Fixture f;
        // Added out of order (300, 100, 200) so both sort directions give a visible change.
        for (double x : {300.0, 100.0, 200.0}) f.details().append(detailRow(0, x, 10, 1));
        f.view.tablesReset();
        QVERIFY(f.view.findChild<QToolButton*>("sbSortD")->isEnabled());
        // mSortD1 sorts by X, ascending the first time. NC is given again after sorting, so the
        // last row shows 3.
        f.action("mSortD1")->trigger();
        QCOMPARE(f.gd()->model()->index(0, DC_X).data().toString(), QString("100"));
        QCOMPARE(f.gd()->model()->index(2, DC_NC).data().toString(), QString("3"));
        // The same command a second time reverses the order, putting 300 first.
        f.action("mSortD1")->trigger();
        QCOMPARE(f.gd()->model()->index(0, DC_X).data().toString(), QString("300"));
        f.action("mSortD4")->trigger();
        QVERIFY(f.action("mSortD4")->isChecked());
    }

    void commandsFollowTheirEnablingRules() {
        Fixture f;
        // Records every rowsPresenceChanged signal. The last one tells whether any rows exist
        // after the insert.
        QSignalSpy presence(&f.view, &JobTablesView::rowsPresenceChanged);
        auto* sortM = f.view.findChild<QToolButton*>("sbSortM");
        // An empty table disables sorting, select-all, multiply and detail rotation, while insert
        // (MenuItem6) and paste stay enabled.
        QVERIFY(!sortM->isEnabled());
        QVERIFY(!f.action("mSelectAllM")->isEnabled());
        QVERIFY(f.action("MenuItem6")->isEnabled());
        QVERIFY(f.action("mPasteM")->isEnabled());
        QVERIFY(!f.action("mMultiply")->isEnabled());
        QVERIFY(!f.view.findChild<QToolButton*>("sbRotationD")->isEnabled());
        f.gm()->setFocus();
        key(f.gm(), Qt::Key_Insert);
        QVERIFY(sortM->isEnabled());
        QVERIFY(f.action("mCopyM")->isEnabled());
        // Removing cut parts needs rows and a computed layout. Here there are rows but no layout
        // yet.
        QVERIFY(!f.action("mRemoveCutM")->isEnabled());
        QVERIFY(!presence.isEmpty());
        QCOMPARE(presence.last().at(0).toBool(), true);
        f.view.setLayoutComputed(true);
        QVERIFY(f.action("mRemoveCutM")->isEnabled());
        // The detail version also needs detail rows, and so far only a sheet row exists.
        QVERIFY(!f.action("mRemoveCutD")->isEnabled());  // no detail yet
        // With EdgeTape 0 the band button is hidden. The view reads the changed option only when
        // applyOptions is called.
        f.options.EdgeTape = 0;
        f.view.applyOptions();
        QVERIFY(f.view.findChild<QToolButton*>("sbE")->isHidden());
    }

    void optionalColumns() {
        Fixture f;
        // With the sample options (only the area scales set), the band type, gap and order columns
        // start hidden.
        QVERIFY(f.gd()->isColumnHidden(DC_NameE));
        QVERIFY(f.gd()->isColumnHidden(DC_SetZ));
        QVERIFY(f.gd()->isColumnHidden(DC_Zakaz));
        f.options.EdgeTape = 1;
        f.options.Gap = 2;
        f.options.OrderColumn = 1;
        f.view.applyOptions();
        // Texts are applied again as well, in case the shown headers or columns depend on them.
        f.view.applyTexts();
        QVERIFY(!f.gd()->isColumnHidden(DC_NameE));
        QVERIFY(!f.gd()->isColumnHidden(DC_SetZ));
        QVERIFY(!f.gd()->isColumnHidden(DC_Zakaz));
        // Enabling these options shows their own columns and leaves these other optional columns
        // hidden.
        for (int hidden : {int(DC_DateO), int(DC_NoteG), int(DC_Dist1)}) QVERIFY(f.gd()->isColumnHidden(hidden));
        QVERIFY(!f.view.findChild<QToolButton*>("sbE")->isHidden());

        // Space turns the gap flag over.
        f.gd()->setFocus();
        key(f.gd(), Qt::Key_Insert);
        goTo(f.gd(), 0, DC_SetZ);
        // Space on the SetZ cell turns the flag over without opening an editor. Pressing it twice
        // brings it back.
        key(f.gd(), Qt::Key_Space);
        QVERIFY(f.details().rows[0].SetZ);
        key(f.gd(), Qt::Key_Space);
        QVERIFY(!f.details().rows[0].SetZ);
    }

    void pasteAddsRowsAndStopsAtABadLine() {
        Fixture f;
        // Three lines. The second names a material not in the catalogue, so pasting keeps only the
        // first line and drops the third.
        QGuiApplication::clipboard()->setText("Board beech\t500\t400\t2\r\nNo such board\t1\t1\t1\r\nGlass 4 mm\t9\t9\t9\r\n");
        f.action("mPasteD")->trigger();
        QCOMPARE(f.details().size(), std::size_t(1));
        QCOMPARE(f.details().rows[0].Num, 20);
        QCOMPARE(*f.details().rows[0].X, 500.0);
        QCOMPARE(f.details().rows[0].Q, 2);
        QCOMPARE(f.gd()->model()->rowCount(), 1);
        // The status gives the 1-based line number and the name that was not found.
        QCOMPARE(f.lastStatus(),
                 QString("Clipboard format is corrupted: line 2, material: 'No such board' is not in the catalogue"));
    }

    // Ctrl+V goes to the grid with the focus; inside a cell editor it is the
    // editor's own paste.
    void ctrlVPastesIntoTheFocusedGrid() {
        Fixture f;
        // "board BEECH" matches Board beech (Num 20) although the case differs, and "716,5" is
        // read as 716.5.
        QGuiApplication::clipboard()->setText("board BEECH\t716,5\t396\t2\r\n");
        f.gd()->setFocus();
        key(f.gd(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.details().size(), std::size_t(1));
        QCOMPARE(*f.details().rows[0].X, 716.5);
        QCOMPARE(f.details().rows[0].Num, 20);
        // The details grid had focus, so the sheet table is unchanged.
        QCOMPARE(f.sheets().size(), std::size_t(0));

        // A sheet line. The 3 in the eighth field becomes Q.
        QGuiApplication::clipboard()->setText("Board white\t2800\t2070\t0\t0\t0\t0\t3\r\n");
        f.gm()->setFocus();
        key(f.gm(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.sheets().size(), std::size_t(1));
        QCOMPARE(f.sheets().rows[0].Q, 3);
        QCOMPARE(f.details().size(), std::size_t(1));

        QGuiApplication::clipboard()->setText("12,5");
        goTo(f.gd(), 0, DC_X);
        // F2 opens the editor. Ctrl+A and Ctrl+V then go to that editor, so the text replaces X
        // instead of adding rows.
        key(f.gd(), Qt::Key_F2);
        key(f.gd(), Qt::Key_A, Qt::ControlModifier);
        key(f.gd(), Qt::Key_V, Qt::ControlModifier);
        key(f.gd(), Qt::Key_Return);
        QCOMPARE(f.details().size(), std::size_t(1));
        QCOMPARE(*f.details().rows[0].X, 12.5);
    }

    void copyAndPasteSheetsBack() {
        Fixture f;
        // Ind 1 is Board beech with KW 3.2. The trims, PT and note check that copying keeps the
        // fields of a full sheet line.
        SheetRow a = sheetRow(1, 2800, 2070, 2);
        a.TL = 10;
        a.TR = 10;
        a.PT = 5;
        a.Note = "left over";
        f.sheets().append(a);
        f.sheets().append(sheetRow(2, 3210, 2250, 1));
        f.view.tablesReset();
        f.action("mSelectAllM")->trigger();
        // Select-all marks both sheet rows, so the copy takes both.
        QCOMPARE(f.gm()->markedRows().size(), std::size_t(2));
        f.action("mCopyM")->trigger();
        // The paste appends the two copied rows after the originals, giving four. rows[2] is the
        // copy of `a`.
        f.action("mPasteM")->trigger();
        QCOMPARE(f.sheets().size(), std::size_t(4));
        const SheetRow& back = f.sheets().rows[2];
        QCOMPARE(back.Name, a.Name);
        QCOMPARE(*back.X, 2800.0);
        QCOMPARE(back.Q, 2);
        QCOMPARE(back.PT, 5);
        QCOMPARE(back.Note, std::string("left over"));
        // 3.2 is Board beech's catalogue KW.
        QCOMPARE(back.KW, 3.2);

        // With no row marked the clipboard is emptied and adds nothing.
        clickRow(f.gm(), 0);
        f.action("mCopyM")->trigger();
        // After a plain click nothing is marked, so copying writes an empty clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        f.action("mPasteM")->trigger();
        QCOMPARE(f.sheets().size(), std::size_t(4));
    }

    // Malformed clipboard texts. Each one goes through three paste commands, and the only check is
    // that every grid shows as many rows as its table holds.
    void anyClipboardTextIsSafe_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("line ends only") << QString("\r\n\n\r");
        QTest::newRow("tabs only") << QString("\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t");
        QTest::newRow("huge number") << QString("Board white\t1e400\t5\t1");
        QTest::newRow("many fields") << QString("Board white" + QString("\t1").repeated(200));
        QTest::newRow("outline line without outlines") << QString(
            "Board white\t10\t10\t1\t0\t\tFalse\tFalse\tFalse\tFalse\tFalse\t\tnote\tA\r\n");
        // Bytes that are not valid UTF-8 are turned into replacement characters by fromUtf8.
        QTest::newRow("binary") << QString::fromUtf8("\x01\x02\xff\xfe\t\x7f\t\xd0\x96\r");
        QTest::newRow("long line") << QString(200000, QChar('x'));
    }

    void anyClipboardTextIsSafe() {
        QFETCH(QString, text);
        Fixture f;
        // Two named paste actions and the action named N82, each triggered with the same clipboard
        // text.
        for (const char* command : {"mPasteM", "mPasteD", "N82"}) {
            QGuiApplication::clipboard()->setText(text);
            f.action(command)->trigger();
        }
        // Whatever each paste added or refused, the grids must still match their tables.
        QCOMPARE(f.gm()->model()->rowCount(), int(f.sheets().size()));
        QCOMPARE(f.gd()->model()->rowCount(), int(f.details().size()));
    }

    void trimPanel() {
        Fixture f;
        f.sheets().append(sheetRow(0, 2800, 2070, 1));
        f.sheets().append(sheetRow(0, 2800, 2070, 1));
        // Only row 0 gets a trim. The panel opens with the current row 1.
        f.sheets().rows[0].TL = 7;
        f.view.tablesReset();
        goTo(f.gm(), 1, SC_X);
        f.view.findChild<QToolButton*>("BEdge")->click();
        TrimPanel* panel = f.view.trimPanel();
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->field(0)->text(), QString("7"));  // the first row's trims
        // Centred over GM, 20 pixels left and 20 below, as far as the view allows.
        const QPoint gridCentre = f.gm()->mapTo(&f.view, f.gm()->rect().center());
        QVERIFY2(qAbs(panel->geometry().center().x() - (gridCentre.x() - 20)) <= 2,
                 qPrintable(QString("panel %1 px wide at %2, grid centre %3")
                                .arg(panel->width()).arg(panel->x()).arg(gridCentre.x())));
        QVERIFY(qAbs(panel->geometry().center().y() - (gridCentre.y() + 20)) <= 2);
        // Saved for looking at by hand; no check reads the file.
        f.view.grab().save(QDir(KALVEX_BIN_DIR).filePath("job_trim_panel.png"));
        // Four fields set to left 10, top 0, right "10,0" (a comma decimal) and bottom 0. The test
        // expects PT 5 and TR 10 on the current row.
        const char* values[4] = {"10", "0", "10,0", "0"};
        for (int i = 0; i < 4; ++i) {
            panel->field(i)->clear();
            QTest::keyClicks(panel->field(i), values[i]);
        }
        panel->okButton()->click();
        QVERIFY(!panel->isVisible());
        QCOMPARE(f.sheets().rows[1].PT, 5);
        QCOMPARE(f.sheets().rows[1].TR, 10.0);
        QCOMPARE(f.sheets().rows[0].PT, 0);  // not the current row

        f.action("mSelectAllM")->trigger();
        f.view.findChild<QToolButton*>("BEdge")->click();
        // All-sides disables the separate fields. The all field drops the minus from "-15", and Ok
        // sets all four trims of every marked row to 15 with PT 15.
        panel->allSides()->setChecked(true);
        QVERIFY(!panel->field(0)->isEnabled());
        panel->allField()->clear();
        QTest::keyClicks(panel->allField(), "-15");
        QCOMPARE(panel->allField()->text(), QString("15"));
        panel->okButton()->click();
        for (const SheetRow& r : f.sheets().rows) {
            QCOMPARE(r.TB, 15.0);
            QCOMPARE(r.PT, 15);
        }

        // The button of a PT cell opens the panel at the mouse on that row's trims.
        f.sheets().rows[1].TT = 4;
        f.view.tablesReset();
        // The splitter sizes give the sheet grid enough width for the PT cell and its button to be
        // on screen.
        f.view.splitter()->setSizes({900, 460});
        goTo(f.gm(), 1, SC_PT);
        f.gm()->scrollTo(f.gm()->currentIndex());
        QApplication::processEvents();
        // The button rectangle comes from the delegate's own helper, so the click lands where the
        // button is painted.
        const QRect button = JobCellDelegate::cellButtonRect(f.gm()->visualRect(f.gm()->currentIndex()));
        QTest::mouseClick(f.gm()->viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
        QVERIFY(panel->isVisible());
        QVERIFY(!panel->allSides()->isChecked());
        QCOMPARE(panel->field(1)->text(), QString("4"));
        const QPoint pointer = f.gm()->viewport()->mapTo(&f.view, button.center());
        // The panel's left edge is 80 pixels left of the pointer, held at 0 near the view's edge.
        QCOMPARE(panel->x(), std::max(0, pointer.x() - 80));
        panel->cancelButton()->click();
        QVERIFY(!panel->isVisible());
        // Cancel closes the panel and keeps TT at 4.
        QCOMPARE(f.sheets().rows[1].TT, 4.0);
    }

    void panelOkWritesIntoTheRowsItWasOpenedFor() {
        Fixture f;
        for (int i = 0; i < 3; ++i) f.sheets().append(sheetRow(0, 2800, 2070, 1));
        f.view.tablesReset();
        goTo(f.gm(), 0, SC_X);
        f.view.findChild<QToolButton*>("BEdge")->click();
        TrimPanel* panel = f.view.trimPanel();
        QVERIFY(panel->isVisible());
        // The panel was opened for row 0. Moving the cursor to row 2 does not change the rows it
        // writes to.
        goTo(f.gm(), 2, SC_X);  // the user wanders off with the panel open
        panel->field(0)->clear();
        QTest::keyClicks(panel->field(0), "12");
        panel->okButton()->click();
        QVERIFY(!panel->isVisible());
        QCOMPARE(f.sheets().rows[0].TL, 12.0);
        QCOMPARE(f.sheets().rows[2].TL, 0.0);

        // A row added meanwhile: positions may name other rows, nothing is written.
        goTo(f.gm(), 1, SC_X);
        f.view.findChild<QToolButton*>("BEdge")->click();
        // The tables change while the panel is open. tablesReset then makes the rows the panel
        // remembered out of date.
        f.sheets().append(sheetRow(0, 1000, 1000, 1));
        f.view.tablesReset();
        panel->field(0)->clear();
        QTest::keyClicks(panel->field(0), "9");
        panel->okButton()->click();
        QVERIFY(!panel->isVisible());
        // No row gets TL 9: Ok after a reset writes into no row and still closes the panel.
        for (const SheetRow& r : f.sheets().rows) QVERIFY(r.TL != 9.0);
    }

    void tapePanel() {
        Fixture f;
        f.options.EdgeTape = 1;
        f.view.applyOptions();
        CatalogueTargets targets;
        // With EdgeTape on there is one tape picker for each of the four sides, and each is filled
        // with "-" followed by the two bands.
        f.view.fillCatalogueTargets(targets);
        QCOMPARE(int(targets.tapePickers.size()), 4);
        for (QComboBox* picker : targets.tapePickers) fillTapePicker(picker, {"Band 1", "Band 2"});
        DetailRow d = detailRow(0, 500, 300, 1);
        // "Gone band" is not in the band list, so its picker shows "-". "Band 2" is found.
        d.NameET = "Gone band";
        d.NameEL = "Band 2";
        f.details().append(d);
        f.details().append(detailRow(0, 400, 300, 1));
        f.details().rows[1].PD = "A";
        f.view.tablesReset();

        // The cell button of a "D" row opens the panel on the row's tapes.
        goTo(f.gd(), 0, DC_NameE);
        // Calls the grid's cell-button handler directly with a global position, instead of
        // clicking on screen.
        f.gd()->cellButtonPressed(0, DC_NameE, f.gd()->mapToGlobal(QPoint(300, 60)));
        TapePanel* panel = f.view.tapePanel();
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->picker(0)->currentText(), QString("Band 2"));
        QCOMPARE(panel->picker(1)->currentText(), QString("-"));  // not in the list
        f.view.grab().save(QDir(KALVEX_BIN_DIR).filePath("job_tape_panel.png"));
        // Index 1 is "Band 1", since index 0 is "-". Ok writes the top tape and sets ET, and EL
        // stays set because the left side kept "Band 2".
        panel->picker(1)->setCurrentIndex(1);
        panel->okButton()->click();
        QVERIFY(!panel->isVisible());
        QCOMPARE(f.details().rows[0].NameET, std::string("Band 1"));
        QVERIFY(f.details().rows[0].ET);
        QVERIFY(f.details().rows[0].EL);

        // On an "A" row the cell button does nothing.
        goTo(f.gd(), 1, DC_NameE);
        f.gd()->cellButtonPressed(1, DC_NameE, f.gd()->mapToGlobal(QPoint(300, 60)));
        QVERIFY(!panel->isVisible());
        // From the toolbar every side starts on "-"; Ok on an "A" row keeps the panel.
        f.view.findChild<QToolButton*>("sbE")->click();
        for (int side = 0; side < 4; ++side) QCOMPARE(panel->picker(side)->currentIndex(), 0);
        // The current row is the "A" row, so Ok does not apply and the panel stays open until
        // Cancel.
        panel->okButton()->click();
        QVERIFY(panel->isVisible());
        panel->cancelButton()->click();
        QVERIFY(!panel->isVisible());
    }

    void multiplyPanel() {
        Fixture f;
        f.details().append(detailRow(0, 500, 300, 3));
        f.view.tablesReset();
        goTo(f.gd(), 0, DC_X);
        // The panel opens on the current row with factor 1. A factor that is not an integer is
        // refused with a status and the panel stays open.
        f.action("mMultiply")->trigger();
        MultiplyPanel* panel = f.view.multiplyPanel();
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->factor()->text(), QString("1"));
        panel->factor()->clear();
        QTest::keyClicks(panel->factor(), "x");
        QTest::keyClick(panel->factor(), Qt::Key_Return);
        QVERIFY(panel->isVisible());  // refused with the conversion message
        QCOMPARE(f.lastStatus(), QString("'x' is not a valid integer value"));
        panel->factor()->clear();
        QTest::keyClicks(panel->factor(), "-4");
        QTest::keyClick(panel->factor(), Qt::Key_Return);
        QVERIFY(!panel->isVisible());
        // Q 3 times the factor 4 is 12. The "-4" typed is taken as 4.
        QCOMPARE(f.details().rows[0].Q, 12);
        f.action("mMultiply")->trigger();
        // Escape closes the panel and Q stays at 12.
        QTest::keyClick(panel->factor(), Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        QCOMPARE(f.details().rows[0].Q, 12);
    }

    void removingPlacedDetails() {
        Fixture f;
        f.details().append(detailRow(0, 500, 300, 2));
        f.details().append(detailRow(0, 400, 300, 3));
        RenumberRows(f.details());
        f.view.tablesReset();
        // Removing cut parts only sends a request. The test then calls removePlacedDetails itself,
        // as the receiver of the request would.
        QSignalSpy asked(&f.view, &JobTablesView::removeCutPartsRequested);
        f.view.setLayoutComputed(true);
        QVERIFY(f.action("mRemoveCutD")->isEnabled());
        f.action("mRemoveCutD")->trigger();
        QCOMPARE(asked.count(), 1);
        // Rows NC 1 (Q 2) and NC 2 (Q 3). Each number listed takes one piece from its row, so row
        // 1 is removed, row 2 is left with Q 1 and is numbered 1 again.
        f.view.removePlacedDetails({1, 1, 2, 2});
        QCOMPARE(f.details().size(), std::size_t(1));
        QCOMPARE(f.details().rows[0].Q, 1);
        QCOMPARE(f.gd()->model()->rowCount(), 1);
        QCOMPARE(f.gd()->model()->index(0, DC_NC).data().toString(), QString("1"));
    }

    void materialChoice() {
        Fixture f;
        f.sheets().append(sheetRow(0, 2800, 2070, 1));
        f.details().append(detailRow(0, 500, 300, 1));
        f.view.tablesReset();
        goTo(f.gm(), 0, SC_X);
        goTo(f.gd(), 0, DC_X);
        // setCurrentIndex alone emits no activated signal, so it is emitted by hand as a user's
        // pick would do.
        f.view.sheetPicker()->setCurrentIndex(2);
        emit f.view.sheetPicker()->activated(2);
        // Entry 2 is the glass with Num 30 and KW 0. The pick also becomes options.LastMaterial.
        QCOMPARE(f.sheets().rows[0].Num, 30);
        QCOMPARE(f.sheets().rows[0].KW, 0.0);
        QCOMPARE(f.details().rows[0].Num, 10);  // the detail picker is another picker
        QCOMPARE(int(f.options.LastMaterial), 2);
        f.view.detailPicker()->setCurrentIndex(1);
        emit f.view.detailPicker()->activated(1);
        QCOMPARE(f.details().rows[0].Num, 20);
        // Sets the material on both tables and both pickers at once.
        f.view.chooseMaterialBoth(0);
        QCOMPARE(f.sheets().rows[0].Name, std::string("Board white"));
        QCOMPARE(f.details().rows[0].Name, std::string("Board white"));
        QCOMPARE(f.view.sheetPicker()->currentIndex(), 0);
    }

    void wholeMaterialNamesAreShown() {
        Fixture f;
        for (QComboBox* picker : {f.view.sheetPicker(), f.view.detailPicker()}) {
            const QFontMetrics fm(picker->font());
            const int text = fm.horizontalAdvance(QStringLiteral("Chipboard 16 mm white"));
            // Each picker must be wide enough for a longer material name plus its picture, and its
            // drop-down list at least as wide as a catalogue name.
            QVERIFY(picker->minimumSizeHint().width() >= text + picker->iconSize().width());
            QVERIFY(picker->view()->minimumWidth() >= fm.horizontalAdvance(QStringLiteral("Board white")));
        }
        TfrmSum* sum = f.view.summaryWindow();
        SummaryItem item;
        item.name = "Chipboard 16 mm white, laminated both sides";
        item.Ind = -1;
        // Ind -1 gives an item with no catalogue entry. Column 0 of LIS must still fit the whole
        // long name.
        sum->showItems({item}, {});
        auto* list = sum->findChild<QTreeWidget*>("LIS");
        QVERIFY(list->header()->sectionSize(0) >= list->fontMetrics().horizontalAdvance(QString::fromStdString(item.name)));
    }

    void materialPickGoesToTheRowBeingEdited() {
        Fixture f;
        f.details().append(detailRow(0, 500, 300, 1));
        f.details().append(detailRow(0, 400, 200, 1));
        f.details().current = 1;
        // The row typed last stays marked. The pick must still go to the new current row, not to
        // the marked one.
        f.details().marked = {1};  // the typed row stays marked after Enter
        f.view.tablesReset();
        f.gd()->setFocus();
        QCOMPARE(f.gd()->markedRows(), (std::set<std::size_t>{1}));
        // Down on the last row appends row 2 and makes it current.
        QTest::keyClick(f.gd(), Qt::Key_Down);  // a new row to type in
        QCOMPARE(f.details().size(), std::size_t(3));
        f.view.detailPicker()->setCurrentIndex(1);
        emit f.view.detailPicker()->activated(1);
        QCOMPARE(f.details().rows[2].Num, 20);
        QCOMPARE(f.details().rows[1].Num, 10);  // the earlier row keeps its material
    }

    void catalogueReloadHooks() {
        Fixture f;
        SheetRow s = sheetRow(1, 2800, 2070, 1);
        s.Name = "old name";
        f.sheets().append(s);
        // Ind 2 with Num 99 stands for a material that is gone from the catalogue. The sheet row
        // keeps Ind 1 but has a wrong name.
        DetailRow d = detailRow(2, 10, 10, 1);
        d.Num = 99;  // not in the catalogue any more
        f.details().append(d);
        CatalogueTargets targets;
        f.view.fillCatalogueTargets(targets);
        targets.fillNotePickList({"note one", "note two"});
        // The order matters: the note list, then the material names, then the pickers chosen from
        // the current rows.
        targets.refreshJobMaterialNames(sampleCatalogue());
        targets.selectMaterialPickers();
        // The sheet row's name is set again from catalogue entry 1.
        QCOMPARE(f.sheets().rows[0].Name, std::string("Board beech"));
        // The row whose material has gone keeps it, marked; no entry is chosen for it.
        QCOMPARE(f.details().rows[0].Num, 99);
        QCOMPARE(f.details().rows[0].Name, d.Name);
        QCOMPARE(f.details().rows[0].Ind, -1);
        QCOMPARE(f.view.sheetPicker()->currentIndex(), 1);
        // The current detail row has no catalogue entry, so the detail picker shows no selection.
        QCOMPARE(f.view.detailPicker()->currentIndex(), -1);
        QCOMPARE(f.gd()->notePickList(), (QStringList{"note one", "note two"}));
        QCOMPARE(f.gm()->model()->index(0, SC_Name).data().toString(), QString("Board beech"));
        // The notes column offers the pick list.
        goTo(f.gd(), 0, DC_Note);
        key(f.gd(), Qt::Key_F2);
        // The note editor is a combo box holding the two pick-list entries. Choosing the second
        // and pressing Return stores its text.
        auto* box = qobject_cast<QComboBox*>(f.gd()->openEditor());
        QVERIFY(box);
        QCOMPARE(box->count(), 2);
        box->setCurrentIndex(1);
        key(f.gd(), Qt::Key_Return);
        QCOMPARE(f.details().rows[0].Note, std::string("note two"));
    }

    void mainMenuCommands() {
        Fixture f;
        // Stands in for the main window's actions. JobMainMenu holds pointers to them, so they
        // must live as long as the view uses them.
        QAction selectAll, clear, del, sorts[4];
        JobMainMenu menu;
        menu.selectAll = &selectAll;
        menu.clearTables = &clear;
        menu.deleteSelected = &del;
        for (int i = 0; i < 4; ++i) menu.sort[i] = &sorts[i];
        f.view.connectMainMenu(menu);
        // Delete stays disabled while both tables are empty, and is enabled again after rows are
        // added and tablesReset is called.
        QVERIFY(!del.isEnabled());
        for (double x : {2.0, 1.0}) {
            // X 2 comes before X 1 in both tables, so the sort shows a change in each.
            f.sheets().append(sheetRow(0, x, 1, 1));
            f.details().append(detailRow(0, x, 1, 1));
        }
        f.view.tablesReset();
        QVERIFY(del.isEnabled());
        sorts[1].trigger();  // by length, both tables
        QCOMPARE(*f.sheets().rows[0].X, 1.0);
        QCOMPARE(*f.details().rows[0].X, 1.0);
        selectAll.trigger();
        QCOMPARE(f.gm()->markedRows().size(), std::size_t(2));
        QCOMPARE(f.gd()->markedRows().size(), std::size_t(2));
        QSignalSpy presence(&f.view, &JobTablesView::rowsPresenceChanged);
        // Clearing asks "Clear Tables" first. With `answer` true both tables are emptied and the
        // last presence signal is false.
        clear.trigger();
        QCOMPARE(f.questions.last(), QString("Clear Tables"));
        QVERIFY(f.sheets().empty() && f.details().empty());
        QCOMPARE(presence.last().at(0).toBool(), false);
        QVERIFY(!del.isEnabled());
    }

    void totalAreasWindow() {
        Fixture f;
        // All four trims of 10: (3000−20)×(2000−20)×2 / 1,000,000 = 11.8008, shown as 11.801 in
        // the expected Board white row.
        SheetRow s = sheetRow(0, 3000, 2000, 2);
        s.TL = s.TT = s.TR = s.TB = 10;
        f.sheets().append(s);
        f.sheets().append(sheetRow(1, 1000, 1000, 1));
        f.details().append(detailRow(0, 500, 400, 2));
        f.details().append(detailRow(1, 1000, 1000, 2));
        // Board white details: 500×400×2 + 100×100 = 410,000 mm², which is 0.41. The Board beech
        // detail needs 2 against a sheet area of 1, so a warning status is expected.
        f.details().append(detailRow(0, 100, 100, 1));
        f.view.tablesReset();
        QStringList rows;
        // The timer only fires once an event loop runs. The lambda reads the list while the window
        // opened by trigger runs, and clicking Ok lets trigger return.
        QTimer::singleShot(0, [&] {
            auto* window = f.view.summaryWindow();
            QTreeWidget* lis = window->findChild<QTreeWidget*>("LIS");
            for (int i = 0; i < lis->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = lis->topLevelItem(i);
                rows << item->text(0) + "|" + item->text(1) + "|" + item->text(2);
            }
            window->okButton()->click();
        });
        f.view.totalAreasAction()->trigger();
        // Each row is name|sheet area|detail area, in material order.
        QCOMPARE(rows, (QStringList{"Board white|11.801|0.41", "Board beech|1|2"}));
        QCOMPARE(f.lastStatus(), QString("Attention! Initial material can not suffice"));
        // The tables stay ordered by material.
        QCOMPARE(f.details().rows[1].Ind, 0);
        QCOMPARE(f.details().rows[2].Ind, 1);
        QCOMPARE(f.details().rows[2].NC, 3);
    }

    void paintedCells() {
        Fixture f;
        f.options.EdgeTape = 1;
        f.options.Gap = 3;
        f.view.applyOptions();
        SheetRow s = sheetRow(1, 2800, 2070, 2);
        s.TL = s.TT = 10;
        s.PT = 3;
        s.KW = 3.2;
        f.sheets().append(s);
        f.sheets().append(sheetRow(0, 3660, 1830, 4));
        f.sheets().append(sheetRow(2, 3210, 2250, 1));
        // Width, length and quantity for four details. The material and rotation cycle through i %
        // 3, row 1 gets top and bottom tape, and row 3 is an outline.
        const double sizes[][3] = {{720, 560, 4}, {564, 300, 8}, {1200, 600, 2}, {450, 450, 6}};
        for (int i = 0; i < 4; ++i) {
            DetailRow d = detailRow(i % 3, sizes[i][0], sizes[i][1], int(sizes[i][2]));
            d.Rotation = i % 3;
            d.NameEL = d.NameET = d.NameER = d.NameEB = "-";
            if (i == 1) {
                d.NameET = d.NameEB = "Band 1";
                d.ET = d.EB = true;
            }
            if (i == 3) d.PD = "A";
            d.Note = i == 2 ? "drawer front" : "";
            f.details().append(d);
        }
        RenumberRows(f.sheets());
        RenumberRows(f.details());
        // Fixed splitter sizes, so the PT, name and band cells are on screen in the grab.
        f.view.splitter()->setSizes({640, 720});
        f.view.tablesReset();
        goTo(f.gd(), 2, DC_X);
        // Moves focus away from the sheet grid so it is not painted in its focused look, which
        // could change the sampled pixels.
        f.gm()->clearFocus();
        QApplication::processEvents();

        const QImage shot = f.view.grab().toImage();
        shot.save(QDir(KALVEX_BIN_DIR).filePath("job_tables_view.png"));
        // Turns a cell-relative point into a pixel of the grab, scaled by its device pixel ratio
        // so high-DPI screens sample the same spot.
        auto pixelIn = [&](QTableView* grid, int row, int column, QPoint offset) {
            const QRect cell = grid->visualRect(grid->model()->index(row, column));
            const QPoint at = grid->viewport()->mapTo(&f.view, cell.topLeft() + offset);
            return QColor(shot.pixel(at * shot.devicePixelRatio()));
        };
        // The trim square in money green with navy sides for the set bits.
        QCOMPARE(pixelIn(f.gm(), 0, SC_PT, QPoint(10, 10)), QColor(192, 220, 192));
        QCOMPARE(pixelIn(f.gm(), 0, SC_PT, QPoint(2, 10)), QColor(0, 0, 128));      // left side: bit 0
        QCOMPARE(pixelIn(f.gm(), 1, SC_PT, QPoint(2, 10)), QColor(192, 220, 192));  // no trim
        // The material picture in the square at the left.
        QCOMPARE(pixelIn(f.gm(), 0, SC_Name, QPoint(8, 8)), QColor(200, 150, 90));
        // The tape square: sky blue, black top side only where taped.
        const QRect tape = f.gd()->visualRect(f.gd()->model()->index(1, DC_NameE));
        // The tape square is the cell height minus 4 on each side and is centred across the cell.
        // For example, a 60 px wide, 24 px high cell gives (60−20)/2 = 20.
        const int boxLeft = (tape.width() - (tape.height() - 4)) / 2;
        QCOMPARE(pixelIn(f.gd(), 1, DC_NameE, QPoint(boxLeft + 8, 8)), QColor(166, 202, 240));
        QCOMPARE(pixelIn(f.gd(), 1, DC_NameE, QPoint(boxLeft + 8, 2)), QColor(Qt::black));
        // Row 0 has no top tape, so its top edge shows the square's fill colour, not black.
        QCOMPARE(pixelIn(f.gd(), 0, DC_NameE, QPoint(boxLeft + 8, 2)), QColor(166, 202, 240));
        // An outline detail's name is written in blue: some pixel of its text is.
        const QRect nameCell = f.gd()->visualRect(f.gd()->model()->index(3, DC_Name));
        // Searches the name text from x 30 onward for a mostly blue pixel. Exact pixels are not
        // checked because text rendering varies.
        bool blue = false;
        for (int x = 30; x < nameCell.width() && !blue; ++x)
            for (int y = 3; y < nameCell.height() - 3 && !blue; ++y) {
                const QColor c = pixelIn(f.gd(), 3, DC_Name, QPoint(x, y));
                blue = c.blue() > 150 && c.red() < 120 && c.green() < 120;
            }
        QVERIFY(blue);
    }
};

QTEST_MAIN(TestJobTables)
#include "test_job_tables.moc"
