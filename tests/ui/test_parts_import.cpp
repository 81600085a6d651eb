// "Import" -> "Parts list (CSV, Excel)…" and "Save Tables (CSV, Excel)…" in
// the running window: the preview dialog's recognised fields, bad cells in
// red with their reasons, the skip choice, a changed column, the remembered
// mapping, and the rows appended as one change.
// With KALVEX_SHOT_DIR set the dialog is also saved as pictures there.

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QScreen>
#include <QToolTip>

#include <fstream>
#include <memory>

#include "core/app/messages.h"
#include "core/files/parts_columns.h"
#include "core/files/parts_grid.h"
#include "ui/job/job_tables_view.h"
#include "ui/job/parts_import_dialog.h"
#include "ui/job/parts_list_commands.h"
#include "ui/main_window.h"
#include "ui/pages/data_page.h"
#include "ui/status_panel.h"
#include "window_fixture.h"

using namespace kalvex;

namespace {

// Example files come from the source tree, whose path is built in through KALVEX_SOURCE_DIR.
const QString kExamples = QStringLiteral(KALVEX_SOURCE_DIR "/examples/");

// Returns the field chosen for a sheet column, using the combo named CBField_ plus the column
// letter. "(no combo)" makes a missing combo fail the comparison with a readable value instead of
// dereferencing null.
QString fieldOf(PartsImportDialog& d, const char* column) {
    auto* c = d.findChild<QComboBox*>(QString("CBField_") + column);
    return c ? c->currentText() : QString("(no combo)");
}

// The dialog as the screen shows it, with the hover text of `hover` when
// given (a real screen is needed for that: run under xvfb-run with xcb).
void shot(QWidget& w, const char* name, QTableWidget* grid = nullptr, QTableWidgetItem* hover = nullptr) {
    // Without KALVEX_SHOT_DIR nothing is shown or saved, so ordinary runs take no pictures.
    const QString dir = qEnvironmentVariable("KALVEX_SHOT_DIR");
    if (dir.isEmpty()) return;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(200);
    QPixmap picture;
    // The tooltip is a separate window that a widget grab does not draw. So the tip is shown at
    // the cell's centre and the frame's area is grabbed from the screen. When that grab is null,
    // the plain widget grab below is used instead.
    if (grid && hover) {
        const QRect cell = grid->visualItemRect(hover);
        QToolTip::showText(grid->viewport()->mapToGlobal(cell.center()), hover->toolTip(), grid->viewport());
        QTest::qWait(400);
        const QRect frame = w.frameGeometry();
        picture = w.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        QToolTip::hideText();
    }
    if (picture.isNull()) picture = w.grab();
    QVERIFY(picture.save(dir + "/" + name));
}

}  // namespace

// Each test gets a freshly prepared program folder and a shown 1280x760 main window. The
// chooseFile and runDialog hooks replace the file dialog and the import dialog's run, so each test
// scripts both.
class PartsImportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TfrmMain> window_;
    PartsListCommands* commands_ = nullptr;
    JobTablesView* view_ = nullptr;

    // Writes the bytes unchanged in binary mode, so separators, line endings and encodings reach
    // the importer exactly as given.
    QString writeFile(const QString& name, const std::string& bytes) {
        const QString path = folder_->path() + "/" + name;
        std::ofstream(path.toStdString(), std::ios::binary) << bytes;
        return path;
    }

private slots:
    void init() {
        messages().setLanguage(LangEnglish);
        folder_ = std::make_unique<QTemporaryDir>();
        kalvex::testing::prepareProgramFolder(folder_->path(), 1);
        window_ = std::make_unique<TfrmMain>(folder_->path());
        window_->resize(1280, 760);
        window_->show();
        // Found by object name; each test sets its hooks on it before triggering an action.
        commands_ = window_->findChild<PartsListCommands*>("PartsListCommands");
        QVERIFY(commands_);
        view_ = window_->dataPage()->jobTables();
    }

    void cleanup() {
        window_.reset();
        folder_.reset();
    }

    // The cp1251 example must be read with the encoding detected and the first data line at 2,
    // giving 7 rows. The rows must arrive through one model reset.
    void recognisedHeaderAppendsTheRowsAsOneChange() {
        auto* item = window_->findChild<QAction*>("miImportPartsList");
        QVERIFY(item && item->isEnabled());
        QCOMPARE(item->text(), QString("Parts list (CSV, Excel)…"));
        const std::size_t sheets = view_->tables().rxM.size(), details = view_->tables().rxD.size();
        commands_->chooseFile = [](const QString&, const QString& filter, bool save) {
            return !save && filter.contains("*.csv") ? kExamples + "parts_ru_cp1251.csv" : QString();
        };
        bool ran = false;
        commands_->runDialog = [&](PartsImportDialog& d) -> bool {
            ran = true;
            // The inner lambda lets QCOMPARE return early while runDialog still returns a bool. A
            // failed check therefore returns false, so no import happens on top of a failure.
            [&] {
            QCOMPARE(fieldOf(d, "A"), QString("Kind"));
            QCOMPARE(fieldOf(d, "B"), QString("Name"));
            QCOMPARE(fieldOf(d, "D"), QString("Length"));
            QCOMPARE(fieldOf(d, "G"), QString("Grain"));
            QCOMPARE(fieldOf(d, "H"), QString("Edges"));
            QCOMPARE(d.findChild<QComboBox*>("CBEncoding")->currentIndex(), 0);  // detected
            QCOMPARE(d.findChild<QSpinBox*>("SEFirstRow")->value(), 2);
            QCOMPARE(d.findChild<QLabel*>("LPartsSummary")->text(), QString("Rows added: 7, skipped: 0"));
            auto* grid = d.findChild<QTableWidget*>("GPartsPreview");
            // The preview's row index equals the file's line number and its column 0 is A. The
            // value keeps its comma as written, and the cell carries no tooltip.
            QCOMPARE(grid->item(4, 3)->text(), QString("716,5"));  // line 4, column D
            QCOMPARE(grid->item(4, 3)->toolTip(), QString());
            QVERIFY(d.findChild<QPushButton*>("bOk")->isEnabled());
            shot(d, "issue27-recognised-header.png");
            }();
            return !QTest::currentTestFailed();
        };
        // One reset and no row insertions on the detail model mean the appended rows came as a
        // single change.
        QSignalSpy resets(window_->dataPage()->detailGrid()->model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(window_->dataPage()->detailGrid()->model(), &QAbstractItemModel::rowsInserted);
        item->trigger();
        QVERIFY(ran);
        // The 7 added rows show up as 2 in rxM and 5 in rxD.
        QCOMPARE(view_->tables().rxM.size(), sheets + 2);
        QCOMPARE(view_->tables().rxD.size(), details + 5);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(inserts.count(), 0);
        const DetailRow& last = view_->tables().rxD.rows.back();
        QCOMPARE(last.Name, std::string("MDF 19 mm"));
        // The last row's NC must equal the new rxD size, details + 5.
        QCOMPARE(int(last.NC), int(details + 5));
        QCOMPARE(window_->statusPanel()->text(), QString("Rows added: 7, skipped: 0"));
    }

    void badCellsAreRedUntilSkippedAndAColumnCanBeChanged() {
        const QString file = writeFile("bad.csv",
                                       "Part;Material;Length;Width;Qty;Depth\n"
                                       "Shelf;MDF 19 mm;500;300;2;18\n"
                                       "Door;MDF 19 mm;abc;300;1;18\n"
                                       "Top;mdf 19 mm;800;0;1;18\n");
        commands_->chooseFile = [&](const QString&, const QString&, bool) { return file; };
        const std::size_t details = view_->tables().rxD.size();
        commands_->runDialog = [&](PartsImportDialog& d) -> bool {
            [&] {
            auto* grid = d.findChild<QTableWidget*>("GPartsPreview");
            auto* ok = d.findChild<QPushButton*>("bOk");
            QCOMPARE(fieldOf(d, "F"), QString("(ignored)"));
            QVERIFY(!ok->isEnabled());
            QTableWidgetItem* length = grid->item(3, 2);  // line 3, column C
            QCOMPARE(length->toolTip(), QString("line 3, column C (length): 'abc' is not a number"));
            QCOMPARE(length->background().color(), QColor(255, 176, 176));
            QCOMPARE(grid->item(4, 3)->toolTip(), QString("line 4, column D (width): '0' is not a positive number"));
            QCOMPARE(grid->item(2, 2)->toolTip(), QString());
            QVERIFY(d.findChild<QLabel*>("LPartsSummary")->text().startsWith("The parts list is refused: "));
            shot(d, "issue27-bad-cells.png", grid, length);

            d.findChild<QCheckBox*>("CBSkipBad")->setChecked(true);
            QVERIFY(ok->isEnabled());
            QCOMPARE(d.findChild<QLabel*>("LPartsSummary")->text(), QString("Rows added: 1, skipped: 2"));

            // The depth column taken as the width: every row is good now.
            auto* depth = d.findChild<QComboBox*>("CBField_F");
            depth->setCurrentIndex(depth->findText("Width"));
            QCOMPARE(fieldOf(d, "D"), QString("(ignored)"));
            QCOMPARE(d.findChild<QLabel*>("LPartsSummary")->text(), QString("Rows added: 2, skipped: 1"));
            }();
            return !QTest::currentTestFailed();
        };
        window_->findChild<QAction*>("miImportPartsList")->trigger();
        QCOMPARE(view_->tables().rxD.size(), details + 2);
        // The last added row's Y holds 18, the value from column F.
        QCOMPARE(*view_->tables().rxD.rows.back().Y, 18.0);
        QCOMPARE(window_->statusPanel()->text(), QString("Rows added: 2, skipped: 1"));

        // The same header again: the changed column is remembered.
        commands_->runDialog = [&](PartsImportDialog& d) -> bool {
            [&] {
                QCOMPARE(fieldOf(d, "F"), QString("Width"));
                QCOMPARE(fieldOf(d, "D"), QString("(ignored)"));
            }();
            return false;
        };
        window_->findChild<QAction*>("miImportPartsList")->trigger();
        QCOMPARE(view_->tables().rxD.size(), details + 2);
    }

    // A header that is not recognised keeps Ok disabled, and even a true return adds nothing. An
    // .xlsx cut short never reaches the dialog; the status panel reports it as unreadable instead.
    void refusedOrUnreadableListsAddNothing() {
        const std::size_t details = view_->tables().rxD.size();
        const QString unknown = writeFile("unknown.csv", "material;length;width\nTeak;1;1\n");
        commands_->chooseFile = [&](const QString&, const QString&, bool) { return unknown; };
        commands_->runDialog = [&](PartsImportDialog& d) -> bool {
            [&] { QVERIFY(!d.findChild<QPushButton*>("bOk")->isEnabled()); }();
            return true;  // even an Ok that slipped through adds nothing
        };
        window_->findChild<QAction*>("miImportPartsList")->trigger();
        QCOMPARE(view_->tables().rxD.size(), details);

        const QString cut = writeFile("cut.xlsx", "PK\x03\x04 cut short");
        commands_->chooseFile = [&](const QString&, const QString&, bool) { return cut; };
        bool ran = false;
        commands_->runDialog = [&](PartsImportDialog&) { return ran = true; };
        window_->findChild<QAction*>("miImportPartsList")->trigger();
        QVERIFY(!ran);
        QVERIFY(window_->statusPanel()->text().startsWith("The file cannot be read: "));
        QCOMPARE(view_->tables().rxD.size(), details);
    }

    void tablesAreSavedAsAPartsList() {
        auto* item = window_->findChild<QAction*>("miSaveTablesParts");
        QVERIFY(item && item->isEnabled());
        QCOMPARE(item->text(), QString("Save Tables (CSV, Excel)…"));
        for (const char* name : {"job", "job.xlsx"}) {
            const QString chosen = folder_->path() + "/" + name;
            // The hook answers only save requests, so any open request made along the way gets an
            // empty path.
            commands_->chooseFile = [&](const QString&, const QString&, bool save) {
                return save ? chosen : QString();
            };
            item->trigger();
            const QString written = chosen.endsWith(".xlsx") ? chosen : chosen + ".csv";
            QCOMPARE(window_->statusPanel()->text(), "Tables saved: " + written);
            const PartsGridResult g = readPartsFile(written.toStdString(), {}, {});
            QVERIFY2(g.ok, g.problem.c_str());
            QCOMPARE(g.grid.rows.size(), 1 + view_->tables().rxM.size() + view_->tables().rxD.size());
            QCOMPARE(recogniseColumns(g.grid).columns.headerLine, 1);
        }
    }
};

// Same runner as the main window tests, with its own registry.
int main(int argc, char** argv) { return kalvex::testing::runWithOwnRegistry<PartsImportTest>(argc, argv); }
#include "test_parts_import.moc"
