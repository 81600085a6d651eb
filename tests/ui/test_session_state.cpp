// The last session in the window: a damaged job state is kept and said, a
// cell refuses what the files cannot hold, a close that cannot save asks,
// the shown layout comes back after a restart, and changes are saved in the
// background so that a killed program loses seconds, not the session.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <memory>
#include <tuple>

#include "core/app/messages.h"
#include "core/editing/layout_editor.h"
#include "core/files/spec_records.h"
#include "core/job/grid_support.h"
#include "core/state/session_state.h"
#include "platform/termination_signal.h"
#include "ui/diagrams/drag_drop.h"
#include "ui/job/job_grid.h"
#include "ui/job/job_tables_view.h"
#include "ui/job_files_controller.h"
#include "ui/main_window.h"
#include "ui/pages/data_page.h"
#include "ui/pages/diagrams_page.h"
#include "ui/status_panel.h"
#include "window_fixture.h"

using namespace kalvex;

namespace {

constexpr const char* kChildFolderVariable = "KALVEX_SESSION_CHILD";
constexpr int kEditedQuantity = 77;

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The quantity of the first detail record of a job state file, -1 when there is none.
int firstDetailQuantity(const QString& datPath) {
    const QByteArray bytes = fileBytes(datPath);
    for (qsizetype at = 0; at + qsizetype(kSpecRecordSize) <= bytes.size(); at += qsizetype(kSpecRecordSize)) {
        const SpecRecord r = decodeSpecRecord(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData() + at), kSpecRecordSize));
        if (r.Tag == 'D') return r.Q;
    }
    return -1;
}

void setFirstDetailQuantity(TfrmMain& w, int q) {
    auto* model = w.dataPage()->detailGrid()->model();
    QVERIFY(model->setData(model->index(0, DC_Q), QString::number(q), Qt::EditRole));
}

// Where every detail of a slot lies, and its rests: what a restored layout must show again.
using Placement = std::tuple<int, std::int32_t, float, float, std::int32_t, int, int>;
std::vector<Placement> placements(const LayoutStore& store, int slot) {
    std::vector<Placement> out;
    const auto& details = store.slot(slot).Details;
    for (std::size_t m = 0; m < details.size(); ++m)
        for (const Detail& d : details[m])
            out.emplace_back(int(m), d.Id, d.PosX, d.PosY, d.SheetIndex, d.Placed, d.Rotated);
    std::sort(out.begin(), out.end());
    return out;
}

// The child of the crash test: the window on the given folder, one edit, then
// it runs until it is killed.
int runChild(int argc, char** argv) {
    QApplication app(argc, argv);
    messages().setLanguage(LangEnglish);
    TfrmMain w(qEnvironmentVariable(kChildFolderVariable));
    w.show();
    while (!w.database()->databaseReady()) QApplication::processEvents(QEventLoop::AllEvents, 50);
    auto* model = w.dataPage()->detailGrid()->model();
    if (!model->setData(model->index(0, DC_Q), QString::number(kEditedQuantity), Qt::EditRole)) return 3;
    std::fputs("edited\n", stdout);
    std::fflush(stdout);
    return app.exec();
}

}  // namespace

class SessionStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TfrmMain> window_;

    QString dat() const { return folder_->path() + "/Kalvex3.dat"; }

    TfrmMain* open() {
        window_ = std::make_unique<TfrmMain>(folder_->path());
        window_->show();
        if (!QTest::qWaitFor([this] { return window_->database()->databaseReady(); }, 10000)) return nullptr;
        return window_.get();
    }

private slots:
    void init() {
        messages().setLanguage(LangEnglish);
        folder_ = std::make_unique<QTemporaryDir>();
        kalvex::testing::prepareProgramFolder(folder_->path(), 0);  // the kitchen job as the last job
    }
    void cleanup() {
        if (window_) window_->jobFiles()->waitForBackgroundWrite();
        window_.reset();
        folder_.reset();
    }

    void damagedStateKeptAndMessageShown_data() {
        QTest::addColumn<QString>("closing");
        QTest::newRow("Exit") << "Exit";
        QTest::newRow("close button") << "close";
        QTest::newRow("SIGTERM") << "SIGTERM";
        QTest::newRow("SIGINT") << "SIGINT";
        QTest::newRow("SIGHUP") << "SIGHUP";
    }
    void damagedStateKeptAndMessageShown() {
        QFETCH(QString, closing);
        // The kitchen job cut short in the middle of a record.
        QByteArray cut = fileBytes(dat()).left(9684);
        {
            QFile f(dat());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(cut);
        }
        TfrmMain* w = open();
        QVERIFY(w);
        const QString status = w->statusPanel()->text();
        QVERIFY2(status.contains("File is Destroyed \"Kalvex3.dat\". Input Data Error"), qPrintable(status));
        QVERIFY2(status.contains("A copy of the file is kept as \"Kalvex3.dat.damaged\""), qPrintable(status));
        QCOMPARE(fileBytes(dat() + ".damaged"), cut);

        // Every way of closing writes the session and leaves the copy.
        TerminationSignal termination;
        connect(&termination, &TerminationSignal::terminationRequested, w, &QWidget::close);
        if (closing == "Exit")
            w->findChild<QAction*>("miExit")->trigger();
        else if (closing == "close")
            QVERIFY(w->close());
        else
            std::raise(closing == "SIGTERM" ? SIGTERM : closing == "SIGINT" ? SIGINT : SIGHUP);
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(fileBytes(dat() + ".damaged"), cut);
        QVERIFY(fileBytes(dat()) != cut);
    }

    void typedOutOfRangeCellRefused() {
        TfrmMain* w = open();
        QVERIFY(w);
        auto* grid = qobject_cast<JobGrid*>(w->dataPage()->sheetGrid());
        QVERIFY(grid);
        const SheetRow before = w->dataPage()->jobTables()->tables().rxM.rows[0];
        const QModelIndex cell = grid->model()->index(0, SC_X);
        grid->setCurrentIndex(cell);
        static_cast<QAbstractItemView*>(grid)->edit(cell);
        QWidget* editor = grid->openEditor();
        QVERIFY(editor);
        QTest::keyClicks(editor, "999999999");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(w->statusPanel()->text(),
                 QString("X is 1e+09 (sizes and trims must be finite and at most 10000000)"));
        QVERIFY(grid->isEditing());
        QCOMPARE(w->dataPage()->jobTables()->tables().rxM.rows[0], before);
    }

    void closeThatCannotSaveAsks() {
        TfrmMain* w = open();
        QVERIFY(w);
        const QByteArray before = fileBytes(dat());
        // A value no file can carry, as another way into the tables might leave it.
        w->dataPage()->jobTables()->tables().rxM.rows[0].X = 1e9;
        // The window's own question: Enter keeps the window open.
        bool boxSeen = false;
        QTimer::singleShot(300, [&boxSeen] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                boxSeen = true;
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        QVERIFY(!w->close());
        QVERIFY(boxSeen);
        QVERIFY(w->isVisible());

        QStringList asked;
        bool quit = false;
        w->jobFiles()->askQuitWithoutSaving = [&](const QString& question) {
            asked << question;
            return quit;
        };
        QVERIFY(!w->close());  // "No": the user stays with the work
        QVERIFY(w->isVisible());
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains("The job could not be saved: cannot save sheet row 1: X is 1e+09"),
                 qPrintable(asked[0]));
        QVERIFY(asked[0].contains("Quit without saving?"));

        quit = true;
        QVERIFY(w->close());
        QCOMPARE(asked.size(), 2);
        QCOMPARE(fileBytes(dat()), before);  // the last good state stays
    }

    void layoutRestoredAfterRestart() {
        TfrmMain* w = open();
        QVERIFY(w);
        w->dataPage()->runButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w->calculationRunning(), 60000);
        LayoutStore& store = w->layoutStore();
        const int shown = store.ShownSlot;
        QVERIFY(!w->diagramsPage()->diagrams().isEmpty());

        // A hand edit: the first used sheet gives up its details.
        int material = -1;
        for (std::size_t m = 0; m < store.slot(shown).Sheets.size() && material < 0; ++m)
            if (!store.slot(shown).Sheets[m].empty() && store.slot(shown).Sheets[m][0].Used) material = int(m);
        QVERIFY(material >= 0);
        QVERIFY(w->diagramsPage()->editing()->editor().emptySheet(material, 0));
        w->diagramsPage()->editing()->refreshAll();
        // And a marked rest.
        RestM rest;
        rest.X = 10;
        rest.Y = 20;
        rest.W = 300;
        rest.H = 200;
        rest.Area = 60000;
        rest.Pieces = 1;
        rest.Number = 7;
        rest.SheetIndex = 1;
        rest.MatIndex = material;
        rest.Num = store.MaterialNum[std::size_t(material)];
        rest.Name = "R7";
        store.Rests(shown).push_back(rest);

        const auto expected = placements(store, shown);
        const std::string entry = w->diagramsPage()->history().editText;
        // The job tables change after the calculation; the layout stays as it was.
        w->dataPage()->jobTables()->tables().rxD.clear();
        w->dataPage()->jobTables()->tablesReset();
        QVERIFY(w->close());
        window_.reset();

        w = open();
        QVERIFY(w);
        const LayoutStore& again = w->layoutStore();
        QCOMPARE(placements(again, again.ShownSlot), expected);
        QCOMPARE(again.slot(again.ShownSlot).Rests.size(), std::size_t(1));
        QCOMPARE(again.slot(again.ShownSlot).Rests[0].Name, std::string("R7"));
        QCOMPARE(again.slot(again.ShownSlot).Rests[0].W, 300.0f);
        QCOMPARE(w->diagramsPage()->history().items, std::vector<std::string>{entry});
        QCOMPARE(w->diagramsPage()->history().editText, entry);
        QVERIFY(!w->diagramsPage()->diagrams().isEmpty());
        QVERIFY(w->dataPage()->jobTables()->tables().rxD.empty());
    }

    void damagedLayoutStateKeptAndSaid() {
        // A note of the last save that kept a layout, and a layout file no reader takes.
        const SessionNote note{std::uint64_t(QFileInfo(dat()).size()), true, "09:00:00"};
        QFile noteFile(folder_->path() + "/" + kStateNoteFile);
        QVERIFY(noteFile.open(QIODevice::WriteOnly));
        noteFile.write(QByteArray::fromStdString(encodeSessionNote(note)));
        noteFile.close();
        const QByteArray garbage(1000, 'x');
        QFile layout(folder_->path() + "/" + kLayoutStateFile);
        QVERIFY(layout.open(QIODevice::WriteOnly));
        layout.write(garbage);
        layout.close();

        TfrmMain* w = open();
        QVERIFY(w);
        const QString status = w->statusPanel()->text();
        QVERIFY2(status.contains("The layout of the last session could not be restored"), qPrintable(status));
        QVERIFY2(status.contains("\"Kalvex3Layout.sl3.damaged\""), qPrintable(status));
        QCOMPARE(fileBytes(layout.fileName() + ".damaged"), garbage);
        QVERIFY(w->diagramsPage()->diagrams().isEmpty());
        QVERIFY(!w->dataPage()->jobTables()->tables().rxD.empty());  // the job itself is there
    }

    void autosaveAfterAChange() {
        TfrmMain* w = open();
        QVERIFY(w);
        QVERIFY(firstDetailQuantity(dat()) != kEditedQuantity);
        setFirstDetailQuantity(*w, kEditedQuantity);
        QVERIFY(w->jobFiles()->autosavePending());
        // At most five seconds after the last change (a second of slack for
        // the write itself).
        QTRY_COMPARE_WITH_TIMEOUT(firstDetailQuantity(dat()), kEditedQuantity, 6000);
        QTRY_VERIFY(!w->jobFiles()->autosavePending());
    }

    void noAutosaveWhileACalculationFillsTheSlot() {
        TfrmMain* w = open();
        QVERIFY(w);
        const QByteArray before = fileBytes(dat());
        w->layoutStore().BusySlot = w->layoutStore().NextSlot;  // as the calculation thread holds it
        setFirstDetailQuantity(*w, kEditedQuantity);
        QTest::qWait(JobFilesController::kAutosaveMaxDelayMs + 2 * JobFilesController::kAutosaveTickMs);
        QCOMPARE(fileBytes(dat()), before);
        w->layoutStore().BusySlot = -1;
        QTRY_COMPARE_WITH_TIMEOUT(firstDetailQuantity(dat()), kEditedQuantity, 6000);
    }

    void killedWindowLeavesItsEditForTheNextStart() {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildFolderVariable, folder_->path());
        child.setProcessEnvironment(env);
        child.setProgram(QCoreApplication::applicationFilePath());
        child.start();
        QVERIFY(child.waitForStarted(10000));
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("edited"), 60000);
        // Killed once the background save has had its chance; nothing runs at exit.
        QTRY_COMPARE_WITH_TIMEOUT(firstDetailQuantity(dat()), kEditedQuantity, 20000);
        // The new "Kalvex3.dat" is in place before the other files of the
        // save; killed in between, the next start rightly goes back to the
        // last whole save. A moment lets this one finish.
        QTest::qWait(1000);
        child.kill();  // SIGKILL
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        TfrmMain* w = open();
        QVERIFY(w);
        QCOMPARE(w->dataPage()->jobTables()->tables().rxD.rows[0].Q, kEditedQuantity);
        QVERIFY(!w->statusPanel()->text().contains("Destroyed"));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kChildFolderVariable)) return runChild(argc, argv);
    return kalvex::testing::runWithOwnRegistry<SessionStateTest>(argc, argv);
}

#include "test_session_state.moc"
