// The diagram page's hidden machine-output commands, driven through their
// objectNames: the NC settings box, the NC programs and the export file,
// and the main window keeping their buttons hidden.

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/engine/calculate.h"
#include "core/engine/store.h"
#include "core/nc/nc_program.h"
#include "ui/database/connection_dialog.h"
#include "ui/database/database_controller.h"
#include "ui/main_window.h"
#include "ui/pages/diagrams_page.h"
#include "ui/pages/machine_output.h"
#include "job_rows.h"
#include "window_fixture.h"

using namespace kalvex;

namespace {

// A two-entry catalogue, chipboard then glass, shared by every test through catalogue_.
Catalogue smallCatalogue() { return {{11, "Chipboard", 4}, {12, "Glass", 0}}; }

using kalvex::testing::detailRow;
using kalvex::testing::sheetRow;

// Three identical chipboard sheets (four doors each) and one glass sheet
// with two shelves that use the gap and carry the mark "АБ".
JobTables job(const Catalogue& c) {
    JobTables t;
    // The first sheet is on the chipboard entry and the second on the glass; the remaining
    // arguments go to the testing helpers as given.
    t.rxM.append(sheetRow(c, 0, 1100, 1100, 3));
    t.rxM.append(sheetRow(c, 1, 2000, 1000, 1));
    t.rxD.append(detailRow(c, 0, 500, 500, 12, "door"));
    DetailRow shelf = detailRow(c, 1, 600, 400, 2, "shelf");
    // SetZ and NoteG give the shelves the gap and the mark that the NC and export tests check: the
    // 610 by 410 working size and the letters in the program.
    shelf.SetZ = true;
    shelf.NoteG = "АБ";
    t.rxD.append(shelf);
    return t;
}

// Returns the whole file, or an empty array if it cannot be opened, so a missing output fails the
// comparisons instead of aborting the test.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class MachineOutputTest : public QObject {
    Q_OBJECT

    Catalogue catalogue_ = smallCatalogue();
    Options options_ = defaultOptions("");
    // Rebuilt in init for each test and released in cleanup, the page before the store.
    std::unique_ptr<LayoutStore> store_;
    std::unique_ptr<DiagramsPage> page_;
    MachineOutput* output_ = nullptr;
    std::unique_ptr<QTemporaryDir> dir_;
    // The answer the fake save dialog returns, and the title and filter it was last asked with.
    QString dialogAnswer_, dialogTitle_, dialogFilter_;
    // Texts sent to the information box and status messages sent by the output, recorded in order.
    QStringList boxes_;
    std::vector<StatusMessage> statuses_;

    // Finds a page widget by objectName, which is how the tests reach the hidden machine-output
    // controls.
    template <typename T>
    T* child(const char* name) {
        return page_->findChild<T*>(name);
    }

private slots:
    void init() {
        messages().setLanguage(LangEnglish);
        options_ = defaultOptions("");
        // The shelves' frames in the NC program and their working sizes in the export are offset
        // by this gap of 5.
        options_.Gap = 5;
        store_ = std::make_unique<LayoutStore>();
        page_ = std::make_unique<DiagramsPage>();
        page_->setStore(store_.get());
        page_->setCatalogue(&catalogue_);
        page_->setOptions(&options_);
        // The status callback, save dialog and information box are replaced by recorders, so a
        // test sets dialogAnswer_ first and then checks what was asked and shown; an empty answer
        // acts as a cancelled dialog.
        output_ = new MachineOutput(page_.get(), store_.get(), &catalogue_, &options_,
                                    [this](const StatusMessage& m) { statuses_.push_back(m); });
        output_->setSaveDialog([this](const QString& title, const QString& filter) {
            dialogTitle_ = title;
            dialogFilter_ = filter;
            return dialogAnswer_;
        });
        output_->setInformationBox([this](const QString& text) { boxes_ << text; });
        // Cleared after the hooks are installed so no answer or message carries over from the
        // previous test.
        dialogAnswer_.clear();
        boxes_.clear();
        statuses_.clear();
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());

        // The page must be shown and exposed, because isVisible checks in the tests are true only
        // when the widget's window is shown.
        page_->resize(1200, 800);
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        JobTables t = job(catalogue_);
        // Calculates the job into the store and gives the page the result slot; the three
        // identical chipboard sheets and the glass sheet give two diagrams.
        const CalculationResult r = CalculateJob(t, catalogue_, options_, *store_, 7);
        QVERIFY(r.prepared.ok);
        page_->onCalculationCompleted(r.slot);
        QCOMPARE(page_->diagrams().size(), 2);
    }

    // The page goes first, while the store it was given still exists.
    void cleanup() {
        page_.reset();
        store_.reset();
    }

    void controlsExistAndStayHidden() {
        // All seven controls must exist by objectName; onPageShown then must leave the buttons and
        // the box hidden.
        for (const char* name : {"bFFA", "bFINI", "bEx", "GBINI", "G09", "M02", "bsSkinButton6"})
            QVERIFY2(child<QWidget>(name), name);
        page_->onPageShown();
        for (const char* name : {"bFFA", "bFINI", "bEx", "GBINI"}) QVERIFY2(child<QWidget>(name)->isHidden(), name);
        // bFFA follows the layout like the page's other buttons, unseen.
        QVERIFY(child<QWidget>("bFFA")->isEnabled());
        QCOMPARE(child<QWidget>("bFFA")->toolTip(), QString("Output File for Automation"));
        QCOMPARE(child<QWidget>("bEx")->toolTip(), QString("Export into file"));
        QCOMPARE(child<QGroupBox>("GBINI")->title(), QString("Options"));
    }

    void settingsBoxCopiesTheChecksIntoTheOptions() {
        output_->showOptions(options_);
        QVERIFY(!child<QCheckBox>("G09")->isChecked());
        QVERIFY(!child<QCheckBox>("M02")->isChecked());
        // bFINI opens the options box and bsSkinButton6 closes it, copying the check boxes into
        // options_; showOptions only sets the boxes from the options it is given.
        child<QToolButton>("bFINI")->click();
        QVERIFY(child<QGroupBox>("GBINI")->isVisible());
        child<QCheckBox>("G09")->setChecked(true);
        child<QPushButton>("bsSkinButton6")->click();
        QVERIFY(child<QGroupBox>("GBINI")->isHidden());
        QCOMPARE(int(options_.GenG09), 1);
        QCOMPARE(int(options_.GenM02), 0);

        Options stored = options_;
        stored.GenG09 = 0;
        stored.GenM02 = 1;
        output_->showOptions(stored);
        QVERIFY(!child<QCheckBox>("G09")->isChecked());
        QVERIFY(child<QCheckBox>("M02")->isChecked());
    }

    void ncProgramsOnePerDistinctSheet() {
        child<QCheckBox>("G09")->setChecked(true);
        child<QCheckBox>("M02")->setChecked(true);
        // The answer is a base name; each program file gets a two-digit number and ".iso", here
        // order00.iso and order01.iso.
        dialogAnswer_ = dir_->filePath("order");
        child<QToolButton>("bFFA")->click();
        QCOMPARE(dialogTitle_, QString("Output file"));
        QCOMPARE(dialogFilter_, QString("iso (*.iso)"));
        QVERIFY(statuses_.empty());
        // The chipboard sheet and its two repeats give one program, the glass another.
        const QString first = dir_->filePath("order00.iso"), second = dir_->filePath("order01.iso");
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList({"order00.iso", "order01.iso"}));
        // The information box lists every written file, each on its own CRLF-separated line.
        QCOMPARE(boxes_, QStringList("Files\r\n" + first + "\r\n" + second + "\r\nare successfully create"));

        const QByteArray chipboard = readAll(first), glass = readAll(second);
        // With G09 checked the cutting moves carry G09, and with M02 checked the chipboard program
        // ends with M02, M03 and M04.
        QVERIFY(chipboard.contains("G01 G09 "));
        QVERIFY(chipboard.endsWith("M02\r\nM03\r\nM04\r\n"));
        // The shelves: a gap frame each, then "А" and "Б" above each one's far edge.
        const auto& shelves = store_->slot(store_->ShownSlot).Details[1];
        // For each shelf the frame starts at its position shifted by the gap of 5, and the length
        // of its first cut depends on whether the shelf is rotated.
        for (const Detail& d : shelves) {
            const qint64 x0 = ncRoundT(double(d.PosX) + 5), y0 = ncRoundT(double(d.PosY) + 5);
            QVERIFY(glass.contains(QByteArray("G00 X%1 Y%2\r\nG01 G09 X%3\r\n")
                                       .replace("%1", QByteArray::number(x0))
                                       .replace("%2", QByteArray::number(y0))
                                       .replace("%3", QByteArray::number(x0 + (d.Rotated ? 4000 : 6000)))));
            // a and b come from the shelf's left edge and its far edge, PosY plus the size chosen
            // by rotation; each letter's strokes are checked at fixed offsets from that point.
            const qint64 a = ncRoundE(d.PosX), b = ncRoundE(double(d.PosY) + (d.Rotated ? d.X : d.Y));
            QVERIFY(glass.contains("M03\r\n") && glass.endsWith("M04\r\n"));
            QVERIFY(glass.contains(QByteArray("G00 X") + QByteArray::number(a + 200) + " Y" +
                                   QByteArray::number(b - 700) + "\r\nG01 X" + QByteArray::number(a + 350)));
            QVERIFY(glass.contains(QByteArray("G00 X") + QByteArray::number(a + 400 + 500) + " Y" +
                                   QByteArray::number(b - 200) + "\r\nG01 X" + QByteArray::number(a + 400 + 200)));
        }
        // M02 followed by M03 appears inside the glass program, not only at its end.
        QVERIFY(glass.indexOf("M02\r\nM03\r\n") > 0);
    }

    void ncInRussianAndCancelled() {
        messages().setLanguage(LangRussian);
        // An empty answer acts as a cancel: no file is written and no box is shown.
        dialogAnswer_.clear();
        child<QToolButton>("bFFA")->click();
        QCOMPARE(dialogTitle_, QString("Формирование файлов для автомата раскроя"));
        QVERIFY(boxes_.isEmpty());
        QVERIFY(QDir(dir_->path()).entryList(QDir::Files).isEmpty());

        dialogAnswer_ = dir_->filePath("r");
        child<QToolButton>("bFFA")->click();
        QCOMPARE(boxes_.size(), 1);
        QVERIFY(boxes_[0].startsWith("Файлы\r\n") && boxes_[0].endsWith("\r\nуспешно сформированы"));
    }

    // A path in a folder that does not exist: nothing is written and no box appears, only one
    // error status shown for 20 seconds.
    void ncIntoAMissingFolderReportsTheError() {
        dialogAnswer_ = dir_->filePath("missing/order");
        child<QToolButton>("bFFA")->click();
        QVERIFY(boxes_.isEmpty());
        QCOMPARE(int(statuses_.size()), 1);
        QCOMPARE(statuses_[0].icon, int(IconError));
        QCOMPARE(statuses_[0].seconds, 20);
    }

    void exportWritesOneSheetOfIdenticalOnes() {
        dialogAnswer_ = dir_->filePath("job.cex");
        child<QToolButton>("bEx")->click();
        QCOMPARE(dialogTitle_, QString("Create Export File"));
        QCOMPARE(dialogFilter_, QString("cex (*.cex)"));
        // Unlike the NC box with its CRLF, the export box separates its lines with LF.
        QCOMPARE(boxes_, QStringList("Export File\n" + dialogAnswer_ + "\nis successfully create"));
        // Working sizes: the shelves carry the gap on both sides.
        QCOMPARE(readAll(dialogAnswer_), QByteArray("1\tChipboard\t1\tdoor\t4\tPart\t500\t500\r\n"
                                                    "2\tGlass\t2\tshelf\t2\tPart\t610\t410\r\n"));

        // Under Polish the static dialog titles still come out as the English texts.
        messages().setLanguage(LangPolish);
        QCOMPARE(MachineOutput::exportDialogTitle(), QString("Create Export File"));
        QCOMPARE(MachineOutput::ncDialogTitle(), QString("Output file"));
    }

    // The main window: the buttons and the box are hidden on the page for
    // the whole run, and the check boxes show the options file.
    void mainWindowHidesThemAndShowsTheOptions() {
        QTemporaryDir folder;
        // The options file is written with M02 on into the folder the window is given; G09 keeps
        // its default, unchecked as in the page tests.
        Options o = defaultOptions(folder.path().toStdString() + "/");
        o.GenM02 = 1;
        kalvex::testing::writeOptions(folder.path(), o);

        TfrmMain w(folder.path());
        // The connection dialog is answered through the testing helper before the window is shown.
        kalvex::testing::answerConnectionDialog(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Switches to the second tab and lets events run, then checks that the controls are still
        // hidden there.
        w.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
        QTest::qWait(50);
        for (const char* name : {"bFFA", "bFINI", "bEx", "GBINI"}) {
            QWidget* c = w.findChild<QWidget*>(name);
            QVERIFY2(c && c->isHidden(), name);
        }
        QVERIFY(w.findChild<QCheckBox*>("M02")->isChecked());
        QVERIFY(!w.findChild<QCheckBox*>("G09")->isChecked());
        w.findChild<QCheckBox*>("G09")->setChecked(true);
        // Closing the box writes the check boxes into the window's options, as it does on the bare
        // page.
        w.findChild<QPushButton*>("bsSkinButton6")->click();
        QCOMPARE(int(w.options().GenG09), 1);
        w.close();
    }
};

// Runs the test class through runWithOwnRegistry instead of QTEST_MAIN.
int main(int argc, char** argv) { return kalvex::testing::runWithOwnRegistry<MachineOutputTest>(argc, argv); }

#include "test_machine_output.moc"
