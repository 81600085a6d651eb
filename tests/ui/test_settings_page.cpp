// The settings page as a user works with it: the results section reloading
// the stored values, the OK action (kerfs, the edge-tape column, twice in a
// row, a field that stops it) and the language group with Qt's own buttons.

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "window_fixture.h"
#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/job/grid_support.h"
#include "core/job/rows.h"
#include "ui/dxf/tfrm_acad.h"
#include "ui/job/job_tables_view.h"
#include "ui/reports/print_window.h"
#include "ui/main_window.h"
#include "ui/pages/data_page.h"
#include "ui/pages/settings_page.h"
#include "ui/status_panel.h"
#include "sample_database.h"

using namespace kalvex;

// Each test builds its own program folder and window through open(), so no options, database or
// job carries over from one test to the next.
class SettingsPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    // Reset before folder_ in cleanup(), because the window works on the files of that folder.
    std::unique_ptr<TfrmMain> window_;
    // Texts the window would have shown as a settings failure; open() routes them here, and init()
    // empties the list before each test.
    QStringList failures_;

    // Writes an options file with the database path stored as chosen and the given language,
    // creates the sample database, and copies the kitchen example in as the job state. Returns
    // nullptr if the options file or the database cannot be written, and ends on the settings
    // page.
    TfrmMain* open(int language = LangEnglish) {
        folder_ = std::make_unique<QTemporaryDir>();
        const QString dir = folder_->path();
        Options o = defaultOptions(dir.toStdString() + "/");
        o.DbPath = "Kalvex3.db";
        o.DbPathSet = 1;
        o.Language = language;
        OptionsRecord record = beginOptionsRecord(o);
        finishOptionsRecord(record, o);
        if (!writeOptionsFile(dir.toStdString() + "/", record)) return nullptr;
        if (!kalvex::testing::createSampleDatabase(dir + "/Kalvex3.db")) return nullptr;
        const QString examples = QStringLiteral(KALVEX_SOURCE_DIR "/examples/");
        QFile::copy(examples + "kitchen.spc", dir + "/Kalvex3.dat");
        QFile::copy(examples + "kitchen.spca", dir + "/Kalvex3.dac");
        window_ = std::make_unique<TfrmMain>(dir);
        // Only this hook reveals a failed OK, so tests count failures_ rather than look for a box.
        window_->settingsFailureShown = [this](const QString& text) { failures_ << text; };
        window_->show();
        window_->showPage(TfrmMain::PageSettings);
        return window_.get();
    }

    // Stops the whole run with qFatal when the name is missing, so a test never goes on with a
    // null control.
    template <class T>
    T* control(const char* name) {
        T* w = window_->findChild<T*>(name);
        if (!w) qFatal("no control %s", name);
        return w;
    }

    // A throwaway box reads the Yes text that Qt's current translation gives, which shows whether
    // the language switch reached Qt's own buttons.
    QString yesText() {
        QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text();
    }

private slots:
    void init() {
        messages().setLanguage(LangEnglish);
        failures_.clear();
    }
    void cleanup() {
        window_.reset();
        folder_.reset();
    }

    // Values typed into the results section without OK are dropped: leaving the section and coming
    // back reloads the stored ones, so ESD is "1" again.
    void resultsSectionReloadsTheStoredValues() {
        TfrmMain* w = open();
        SettingsPage* page = w->settingsPage();
        page->showSection(SettingsPage::Results);
        auto* esd = control<QLineEdit>("ESD");
        QCOMPARE(esd->text(), QString("1"));
        esd->setText("25");
        control<QLineEdit>("EEI")->setText("cm");
        page->showSection(SettingsPage::Basic);
        page->showSection(SettingsPage::Results);
        QCOMPARE(esd->text(), QString("1"));
        QCOMPARE(control<QLabel>("LSD")->text(), QString("Line Dimension (cm)"));
    }

    void okGivesSheetRowsTheKerfTheCalculationUses() {
        TfrmMain* w = open();
        auto& sheets = w->dataPage()->jobTables()->tables().rxM.rows;
        QVERIFY(sheets.size() >= 2);
        // 99 matches no kerf the test expects, so any row OK fails to rewrite stands out.
        for (auto& row : sheets) row.KW = 99;
        sheets[1].Name = "No such material";
        // Saw width 0: each material's own kerf, 0 for one the catalogue lacks.
        control<QDoubleSpinBox>("EditH")->setValue(0);
        // bsSkinButton2 is the OK button of the page in every test here.
        control<QPushButton>("bsSkinButton2")->click();
        QVERIFY(failures_.isEmpty());
        const Catalogue& catalogue = w->dataPage()->jobTables()->catalogue();
        // Row 1 names a material the catalogue lacks, so with saw width 0 its kerf becomes 0.
        QCOMPARE(sheets[1].KW, 0.0);
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            if (i == 1) continue;
            const int m = FindMaterialByName(catalogue, sheets[i].Name);
            QVERIFY(m >= 0);
            QCOMPARE(sheets[i].KW, catalogue[std::size_t(m)].KW);
        }
        // A common saw width wins over the catalogue.
        control<QDoubleSpinBox>("EditH")->setValue(3.2);
        control<QPushButton>("bsSkinButton2")->click();
        // The saw width reaches the rows through a float, so 3.2 arrives as float(3.2) widened to
        // double, not as the double 3.2. Casting KW back to float makes the comparison exact.
        for (const auto& row : sheets) QCOMPARE(float(row.KW), 3.2f);
    }

    void clearingEdgeTapesHidesTheColumnAndButtonAtOnce() {
        TfrmMain* w = open();
        QTableView* gd = w->dataPage()->detailGrid();
        QVERIFY(!gd->isColumnHidden(DC_NameE));
        control<QCheckBox>("CheckTrim")->setChecked(false);
        control<QPushButton>("bsSkinButton2")->click();
        QVERIFY(gd->isColumnHidden(DC_NameE));
        // isVisibleTo(w) asks whether the button would show within the window, even though the
        // data page is not the page shown.
        QVERIFY(!control<QToolButton>("sbE")->isVisibleTo(w));
        QCOMPARE(w->options().EdgeTape, std::uint8_t(0));
    }

    void okTwiceChangesNothingTheSecondTime() {
        TfrmMain* w = open();
        control<QDoubleSpinBox>("EditMR")->setValue(120);
        control<QPushButton>("bsSkinButton2")->click();
        const Options once = w->options();
        // The status is cleared first, so the text checked below can only come from the second
        // click.
        w->statusPanel()->clear();
        control<QPushButton>("bsSkinButton2")->click();
        QVERIFY(w->options() == once);
        QCOMPARE(w->statusPanel()->text(), QString("Parameters are Saved"));
    }

    void aFieldThatIsNotAWholeNumberStopsOk() {
        TfrmMain* w = open();
        // Saw width and language are both changed, so the check can show which settings OK stores
        // before the bad field and which it never reaches.
        control<QDoubleSpinBox>("EditH")->setValue(5);
        control<QRadioButton>("GBL1")->setChecked(true);
        w->settingsPage()->showSection(SettingsPage::Results);
        control<QLineEdit>("ESL")->clear();
        w->statusPanel()->clear();
        control<QPushButton>("bsSkinButton2")->click();
        QCOMPARE(failures_.size(), 1);
        QVERIFY(failures_[0].contains("is not a whole number"));
        QCOMPARE(w->options().SawWidth, 5.f);             // before the field
        QCOMPARE(w->options().Language, int(LangEnglish));  // after it
        // A failed OK reports only through failures_ and writes nothing to the status panel.
        QVERIFY(w->statusPanel()->text().isEmpty());
        // Focus moves to the field only while the window is active, so an inactive window is let
        // through.
        QVERIFY(control<QLineEdit>("ESL")->hasFocus() || !w->isActiveWindow());
    }

    void languageGroupSwitchesTheProgramAndQtButtons() {
        // Opens in Russian, so the first checks prove the stored language is applied at start-up,
        // to both the program's texts and Qt's.
        TfrmMain* w = open(LangRussian);
        QVERIFY(control<QRadioButton>("GBL1")->isChecked());
        QCOMPARE(control<QRadioButton>("GBL1")->text(), QString("Русский"));
        QCOMPARE(yesText(), QString("&Да"));

        control<QRadioButton>("GBL0")->setChecked(true);
        control<QPushButton>("bsSkinButton2")->click();
        QCOMPARE(w->options().Language, int(LangEnglish));
        QCOMPARE(control<QRadioButton>("GBL1")->text(), QString("Russian"));
        QCOMPARE(yesText(), QString("&Yes"));

        // Polish: Qt's Polish texts with the button texts of MesP.txt over them.
        QFile mes(folder_->path() + "/MesP.txt");
        QVERIFY(mes.open(QIODevice::WriteOnly));
        // A MesP.txt entry sets the No button text on top of Qt's Polish translation, while Yes
        // keeps Qt's own text.
        mes.write("MSG_BTN_NO=Nie!\r\n");
        mes.close();
        QFile::copy(QStringLiteral(KALVEX_SOURCE_DIR "/resources/TermsP.txt"), folder_->path() + "/TermsP.txt");
        // Without the terms file from the source tree the Polish switch cannot be checked, so the
        // test is skipped.
        if (!QFile::exists(folder_->path() + "/TermsP.txt")) QSKIP("no Polish terms file in this tree");
        control<QRadioButton>("GBL2")->setChecked(true);
        control<QPushButton>("bsSkinButton2")->click();
        QCOMPARE(w->options().Language, int(LangPolish));
        QCOMPARE(yesText(), QString("&Tak"));
        QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::No)->text(), QString("Nie!"));
        // The catalogue's sections read the Polish texts, not the empty column before them.
        QCOMPARE(control<QToolButton>("bpDB")->text(), QString("Główne funkcje"));
        QCOMPARE(control<QToolButton>("bTapeTools")->text(), QString("Narzędzia"));
    }

    // Windows made before the switch read as windows made after it.
    void windowsMadeEarlierFollowTheSwitch() {
        TfrmMain* w = open(LangRussian);
        auto* print = w->findChild<TfrmPrint*>();
        auto* drawing = w->findChild<TfrmAcad*>();
        QVERIFY(print && drawing);
        const QString russianTitle = print->windowTitle();

        control<QRadioButton>("GBL0")->setChecked(true);
        control<QPushButton>("bsSkinButton2")->click();
        QCOMPARE(w->options().Language, int(LangEnglish));
        // Windows built after the switch give the titles and texts that the earlier windows must
        // now match.
        TfrmPrint freshPrint;
        TfrmAcad freshDrawing;
        QVERIFY(print->windowTitle() != russianTitle);
        QCOMPARE(print->windowTitle(), freshPrint.windowTitle());
        QCOMPARE(drawing->windowTitle(), freshDrawing.windowTitle());
        QCOMPARE(drawing->bAC()->text(), freshDrawing.bAC()->text());
    }
};

int main(int argc, char** argv) { return kalvex::testing::runWithOwnRegistry<SettingsPageTest>(argc, argv); }
#include "test_settings_page.moc"
