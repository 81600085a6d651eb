// The connection dialog and the connection made at start-up, offscreen.

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "platform/database/tdm.h"
#include "ui/database/connection_dialog.h"
#include "ui/database/database_controller.h"
#include "ui/database/lamp.h"
#include "../platform/pg_test_cluster.h"
#include "sample_database.h"

using namespace kalvex;

namespace {

// Colours the tests compare against Lamp::color(): lime after a successful connection and red when
// there is none, including straight after construction.
const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);

// Message boxes answered from a script, remembering what was asked.
struct ScriptedPrompts {
    // Each prompt's text is appended in the order it was shown, so a test can compare a whole list
    // and catch both extra and missing prompts.
    QStringList questions, warnings, informations, errors, passwordRequests;
    QList<bool> answers;  // consumed in order; No when exhausted

    // The callbacks capture this, so the ScriptedPrompts must outlive every dialog or controller
    // that gets the result. Each test declares the script before the dialog or controller, so the
    // script is destroyed after them.
    Prompts prompts() {
        Prompts p;
        p.askYesNo = [this](QWidget*, const QString& text) {
            questions << text;
            // Each question consumes one scripted answer from the front. For example, answers =
            // {true} gives Yes to the first question and No to any later one, so an unexpected
            // second question quietly gets No.
            return answers.isEmpty() ? false : answers.takeFirst();
        };
        p.warning = [this](QWidget*, const QString& text) { warnings << text; };
        p.information = [this](QWidget*, const QString& text) { informations << text; };
        p.error = [this](QWidget*, const QString& text) { errors << text; };
        // Records the request and gives no password back, so a test can check that no password was
        // asked for.
        p.password = [this](QWidget*, const QString& text) -> std::optional<QString> {
            passwordRequests << text;
            return std::nullopt;
        };
        return p;
    }
};

// findChild searches all descendants by objectName and returns null when no child of type T has
// that name. Some tests therefore QVERIFY the pointer before using it.
template <class T>
T* child(QWidget* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

// Runs `step` against the dialog once its modal loop is running.
void whenShown(TfrmCDB* dialog, std::function<void(TfrmCDB*)> step) {
    // A zero-delay single shot runs only once an event loop is turning, so a step queued before
    // exec() runs inside the dialog's modal loop. Tying it to dialog drops it if the dialog is
    // destroyed first. A QVERIFY failure here records the failure but returns only from this
    // lambda.
    QTimer::singleShot(0, dialog, [dialog, step] {
        QVERIFY(dialog->isVisible());
        step(dialog);
    });
}

// The click is delivered at once, and the connection attempt, including any scripted question,
// finishes before this returns. That is why tests can assert straight after calling it.
void typeAndConnect(TfrmCDB* dialog, const QString& path) {
    child<QLineEdit>(dialog, "EPath")->setText(path);
    QTest::mouseClick(child<QPushButton>(dialog, "bO"), Qt::LeftButton);
}

}  // namespace

// A Qt Test class. Each private slot is one test, a slot ending in _data supplies its rows,
// initTestCase runs once before all tests, and init runs before every test and every data row.
class TestConnectionDialog : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before any test. config_ is a member, so the folder survives every test that
    // writes the registry.
    void initTestCase() {
        // The registry lands in this folder, never in the user's own.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }
    // Resets the language before each test, so a test that switches to Russian and fails before
    // switching back does not change the expected texts of the next one.
    void init() { messages().setLanguage(LangEnglish); }

    void controlsCarryTheirNamesAndTexts();
    void connectToANewPathCreatesTheDatabase();
    void missingFileIsCreatedOnlyAfterYes_data();
    void missingFileIsCreatedOnlyAfterYes();
    void firstStartAsksOnlyForANameTypedInstead();
    void badFileGivesRedLampAndWarning_data();
    void badFileGivesRedLampAndWarning();
    void closeIsRefusedWithoutConnection();
    void closeWithoutConnectionYesEndsTheProgram();
    void closeRequestsFromOutsideAreRefused();
    void fileDialogLooksForDatabaseFiles();
    void firstStartOffersTheDefaultFile();
    void storedPathThatFailsShowsErrorThenDialog();
    void storedPathConnectsWithoutDialog();
    void showConnectionDialogStoresTheTrimmedPath();
    void russianTexts();
    void longTextIsKeptWholeInTheRegistry();
    void serverAddressIsTakenAsTyped();
    void lostServerShowsTheErrorAndTheDialog();

private:
    // Removed together with its contents when the test object is destroyed at the end of the run.
    QTemporaryDir config_;
};

// Checks the dialog as built, before any connection attempt: object names, English texts and the
// red lamp.
void TestConnectionDialog::controlsCarryTheirNamesAndTexts() {
    TDM tdm(QStringLiteral("c1"));
    ScriptedPrompts script;
    TfrmCDB dialog(tdm, script.prompts());
    QCOMPARE(dialog.objectName(), QStringLiteral("TfrmCDB"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Connecting to database..."));
    QCOMPARE(child<QLabel>(&dialog, "Lorg")->text(), QStringLiteral("Locate the path to Kalvex 3 Net database"));
    QVERIFY(child<QLineEdit>(&dialog, "EPath"));
    QVERIFY(child<QToolButton>(&dialog, "BCat"));
    // The folder button must show an icon, not text alone.
    QVERIFY(!child<QToolButton>(&dialog, "BCat")->icon().isNull());
    QCOMPARE(child<QPushButton>(&dialog, "bO")->text(), QStringLiteral("Connect"));
    QCOMPARE(child<QPushButton>(&dialog, "bCl")->text(), QStringLiteral("Close"));
    QVERIFY(child<Lamp>(&dialog, "Shape1"));
    QCOMPARE(child<QLabel>(&dialog, "bsSP")->text(), QStringLiteral("No connection to database"));
    QCOMPARE(child<Lamp>(&dialog, "Shape1")->color(), kRed);
    // No caption buttons: only "Закрыть" closes it.
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint));
}

void TestConnectionDialog::connectToANewPathCreatesTheDatabase() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Kalvex3.db"));
    TDM tdm(QStringLiteral("c2"));
    ScriptedPrompts script;
    // The one expected question, whether to create the missing file, is answered Yes.
    script.answers = {true};
    TfrmCDB dialog(tdm, script.prompts());
    dialog.show();
    // Blanks around the path do not count.
    typeAndConnect(&dialog, QStringLiteral("  ") + file + QStringLiteral(" "));
    // The question quotes the trimmed path. For example, "  /tmp/x/Kalvex3.db " is asked about as
    // "/tmp/x/Kalvex3.db".
    QCOMPARE(script.questions, QStringList{QStringLiteral("The database file ") + file +
                                           QStringLiteral(" does not exist. Create a new database with the sample "
                                                          "catalogue?")});
    QVERIFY(QFile::exists(file));
    QVERIFY(tdm.isOpen());
    QCOMPARE(tdm.path(), file);
    QVERIFY(dialog.isConnected());
    QCOMPARE(child<Lamp>(&dialog, "Shape1")->color(), kLime);
    QCOMPARE(child<QLabel>(&dialog, "bsSP")->text(), QStringLiteral("Database connection is successful"));
    QVERIFY(script.warnings.isEmpty());

    // Connected, "Закрыть" closes without a question.
    QTest::mouseClick(child<QPushButton>(&dialog, "bCl"), Qt::LeftButton);
    // Closing while connected hides the dialog with Accepted and asks nothing more, so exactly one
    // question was recorded in all.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(script.questions.size(), 1);
}

void TestConnectionDialog::missingFileIsCreatedOnlyAfterYes_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("answer");
    // The language is passed as an int column and set with messages().setLanguage at the start of
    // the test.
    QTest::newRow("No: the dialog stays as it was") << int(LangEnglish) << false;
    QTest::newRow("Yes: the sample database") << int(LangEnglish) << true;
    QTest::newRow("Russian, No") << int(LangRussian) << false;
}

void TestConnectionDialog::missingFileIsCreatedOnlyAfterYes() {
    QFETCH(int, language);
    QFETCH(bool, answer);
    messages().setLanguage(language);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("shop.db"));
    // The existing file is connected first, so the test can see whether a No answer keeps that
    // earlier connection.
    QVERIFY(kalvex::testing::createSampleDatabase(good));
    const QString typo = dir.filePath(QStringLiteral("shpo.db"));
    TDM tdm(QStringLiteral("c2b"));
    ScriptedPrompts script;
    script.answers = {answer};
    TfrmCDB dialog(tdm, script.prompts());
    dialog.show();
    typeAndConnect(&dialog, good);
    QVERIFY(dialog.isConnected());
    QVERIFY(script.questions.isEmpty());  // a file that is there is simply opened

    // The misspelt name does not exist, so this attempt must ask before creating anything.
    typeAndConnect(&dialog, typo);
    const QString question =
        language == LangRussian
            ? QStringLiteral("Файл базы данных ") + typo +
                  QStringLiteral(" не существует. Создать новую базу данных с образцом каталога?")
            : QStringLiteral("The database file ") + typo +
                  QStringLiteral(" does not exist. Create a new database with the sample catalogue?");
    QCOMPARE(script.questions, QStringList{question});
    QCOMPARE(QFile::exists(typo), answer);
    // On No, nothing is created and the connection to good stays open. On Yes, the new sample
    // database at typo replaces it. Either way the lamp stays lime and no warning is shown.
    QCOMPARE(tdm.path(), answer ? typo : good);
    QVERIFY(tdm.isOpen());
    QVERIFY(dialog.isConnected());
    QCOMPARE(child<Lamp>(&dialog, "Shape1")->color(), kLime);
    // The typed text stays in the path field even when the user declined to create the file.
    QCOMPARE(child<QLineEdit>(&dialog, "EPath")->text(), typo);
    QVERIFY(script.warnings.isEmpty());
    // After Yes, the created database holds the sample catalogue, which has 8 materials.
    if (answer) QCOMPARE(int(tdm.materials()->size()), 8);
    messages().setLanguage(LangEnglish);
}

void TestConnectionDialog::badFileGivesRedLampAndWarning_data() {
    QTest::addColumn<QByteArray>("content");
    // Neither row is a valid database: one is 300 identical bytes and the other is a zero-length
    // file.
    QTest::newRow("random bytes") << QByteArray(300, '\x5a');
    QTest::newRow("empty file") << QByteArray();
}

void TestConnectionDialog::badFileGivesRedLampAndWarning() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.db"));
    const QString bad = dir.filePath(QStringLiteral("bad.db"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // A good database is opened first, so the test can check that the later failed attempt drops
    // it.
    QVERIFY(kalvex::testing::createSampleDatabase(good));

    TDM tdm(QStringLiteral("c3"));
    ScriptedPrompts script;
    TfrmCDB dialog(tdm, script.prompts());
    dialog.show();
    typeAndConnect(&dialog, good);
    QVERIFY(dialog.isConnected());
    // A failed attempt drops the old connection too.
    typeAndConnect(&dialog, bad);
    QVERIFY(!tdm.isOpen());
    QVERIFY(!dialog.isConnected());
    QCOMPARE(child<Lamp>(&dialog, "Shape1")->color(), kRed);
    QCOMPARE(child<QLabel>(&dialog, "bsSP")->text(), QStringLiteral("No connection to database"));
    QCOMPARE(script.warnings, QStringList{QStringLiteral("An error has occurred while connecting to database")});
    // The failed attempt leaves the bad file's size as it was. For example, the empty file is
    // still 0 bytes afterwards.
    QCOMPARE(QFileInfo(bad).size(), qint64(content.size()));
}

void TestConnectionDialog::closeIsRefusedWithoutConnection() {
    TDM tdm(QStringLiteral("c4"));
    ScriptedPrompts script;
    // The exit question is answered No.
    script.answers = {false};
    TfrmCDB dialog(tdm, script.prompts());
    QSignalSpy exitSpy(&dialog, &TfrmCDB::exitRequested);
    dialog.show();
    QTest::mouseClick(child<QPushButton>(&dialog, "bCl"), Qt::LeftButton);
    QCOMPARE(script.questions,
             QStringList{QStringLiteral("Not connected to database\nWould you like to exit the program?")});
    // "No": the dialog stays, lamp red.
    QVERIFY(dialog.isVisible());
    QCOMPARE(child<Lamp>(&dialog, "Shape1")->color(), kRed);
    // Declining to exit does not emit exitRequested.
    QCOMPARE(exitSpy.count(), 0);
}

void TestConnectionDialog::closeWithoutConnectionYesEndsTheProgram() {
    TDM tdm(QStringLiteral("c5"));
    ScriptedPrompts script;
    script.answers = {true};
    TfrmCDB dialog(tdm, script.prompts());
    QSignalSpy exitSpy(&dialog, &TfrmCDB::exitRequested);
    // exec() blocks, so the Close click has to be queued to run inside the modal loop.
    whenShown(&dialog, [](TfrmCDB* d) { QTest::mouseClick(child<QPushButton>(d, "bCl"), Qt::LeftButton); });
    // A Yes to the exit question ends exec() with ExitProgram rather than Accepted or Rejected,
    // and exitRequested is emitted exactly once.
    QCOMPARE(dialog.exec(), int(TfrmCDB::ExitProgram));
    QCOMPARE(exitSpy.count(), 1);
}

void TestConnectionDialog::closeRequestsFromOutsideAreRefused() {
    QTemporaryDir dir;
    TDM tdm(QStringLiteral("c6"));
    ScriptedPrompts script;
    // No answers are scripted; any question asked would be recorded and would fail the final
    // check.
    TfrmCDB dialog(tdm, script.prompts());
    dialog.show();
    QVERIFY(kalvex::testing::createSampleDatabase(dir.filePath(QStringLiteral("x.db"))));
    typeAndConnect(&dialog, dir.filePath(QStringLiteral("x.db")));
    QVERIFY(dialog.isConnected());
    // Even connected, only "Закрыть" closes it: not Escape, not a close request.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    // QWidget::close returns false when the close event is ignored, which the dialog does even
    // while connected.
    QVERIFY(!dialog.close());
    QVERIFY(dialog.isVisible());
    // reject() also leaves the dialog shown, and none of these three refusals asks anything.
    dialog.reject();
    QVERIFY(dialog.isVisible());
    QVERIFY(script.questions.isEmpty());
}

void TestConnectionDialog::fileDialogLooksForDatabaseFiles() {
    QTemporaryDir dir;
    TDM tdm(QStringLiteral("c7"));
    ScriptedPrompts script;
    TfrmCDB dialog(tdm, script.prompts());
    const QString start = dir.filePath(QStringLiteral("mine.db"));
    // The caller owns the returned dialog, so it is deleted at the end. The dialog's starting
    // directory comes from the folder of the start path.
    QFileDialog* files = dialog.makeFileDialog(start);
    QCOMPARE(files->objectName(), QStringLiteral("bsDB"));
    // The title is the Russian text even though init set English.
    QCOMPARE(files->windowTitle(), QStringLiteral("Путь к Базе данных"));
    QCOMPARE(files->fileMode(), QFileDialog::ExistingFile);
    QVERIFY(files->nameFilters().join(' ').contains(QStringLiteral("*.db *.sqlite")));
    // Both sides are made absolute so that differences in path form do not fail the comparison.
    QCOMPARE(QDir(files->directory()).absolutePath(), QDir(dir.path()).absolutePath());
    delete files;
}

void TestConnectionDialog::firstStartOffersTheDefaultFile() {
    QTemporaryDir dir;
    TDM tdm(QStringLiteral("c8"));
    Options options;
    // DbPathSet 0 means no path is stored, so the left-over DbPath text must be ignored and the
    // default offered.
    options.DbPathSet = 0;
    options.DbPath = "left over";
    ScriptedPrompts script;
    DatabaseController controller(tdm, options, dir.path(), nullptr, script.prompts());
    int languageApplied = 0;
    // The hook must run exactly once during the first start.
    controller.applyLanguage = [&] { ++languageApplied; };
    QString offered;
    // The step connects to whatever name the dialog offers and then closes. ConnectDatabase blocks
    // in the dialog's exec() until that happens.
    whenShown(controller.dialog(), [&](TfrmCDB* d) {
        offered = d->path();
        QTest::mouseClick(child<QPushButton>(d, "bO"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(d, "bCl"), Qt::LeftButton);
    });
    QVERIFY(controller.ConnectDatabase());
    // Offered by name: it lives in the program folder, wherever that is.
    QCOMPARE(offered, QStringLiteral("Kalvex3.db"));
    const QString expected = QDir(dir.path()).filePath(QStringLiteral("Kalvex3.db"));
    QVERIFY(QFile::exists(expected));
    QCOMPARE(tdm.path(), expected);
    QVERIFY(script.questions.isEmpty());  // the program's own offer is not asked about
    QVERIFY(controller.databaseReady());
    // The stored path is the bare name, not the full path, and the flag now marks a stored path.
    QCOMPARE(QString::fromStdString(options.DbPath), QStringLiteral("Kalvex3.db"));
    QCOMPARE(int(options.DbPathSet), 1);
    QCOMPARE(languageApplied, 1);

    // The next start opens the same file from the stored name, not from
    // wherever the process happens to run.
    tdm.close();
    // The working folder is switched so that a name resolved against it would land in elsewhere.
    // It is restored before any assertion, so a failure cannot leave the process in that folder.
    const QString cwd = QDir::currentPath();
    QTemporaryDir elsewhere;
    QDir::setCurrent(elsewhere.path());
    // The second controller reads the options the first one wrote: DbPathSet 1 and DbPath
    // "Kalvex3.db".
    DatabaseController next(tdm, options, dir.path(), nullptr, script.prompts());
    const bool connected = next.ConnectDatabase();
    QDir::setCurrent(cwd);
    QVERIFY(connected);
    QCOMPARE(tdm.path(), expected);
    QVERIFY(script.errors.isEmpty());
    // Nothing was created in the current folder, so the name was resolved against the program
    // folder.
    QVERIFY(!QFile::exists(QDir(elsewhere.path()).filePath(QStringLiteral("Kalvex3.db"))));
}

void TestConnectionDialog::firstStartAsksOnlyForANameTypedInstead() {
    QTemporaryDir dir;
    TDM tdm(QStringLiteral("c8b"));
    Options options;
    options.DbPathSet = 0;
    ScriptedPrompts script;
    // The single expected question, about the misspelt name, is answered No.
    script.answers = {false};
    DatabaseController controller(tdm, options, dir.path(), nullptr, script.prompts());
    whenShown(controller.dialog(), [&](TfrmCDB* d) {
        typeAndConnect(d, QStringLiteral("Kalvex3.bd"));  // a slip of the fingers: No
        QVERIFY(!d->isConnected());
        typeAndConnect(d, QStringLiteral("Kalvex3.db"));  // the offered name: no question
        QTest::mouseClick(child<QPushButton>(d, "bCl"), Qt::LeftButton);
    });
    QVERIFY(controller.ConnectDatabase());
    QCOMPARE(script.questions.size(), 1);
    // The question quotes the typed name joined to the program folder, not the bare name.
    QVERIFY(script.questions.front().contains(QDir(dir.path()).filePath(QStringLiteral("Kalvex3.bd"))));
    QVERIFY(!QFile::exists(QDir(dir.path()).filePath(QStringLiteral("Kalvex3.bd"))));
    QCOMPARE(tdm.path(), QDir(dir.path()).filePath(QStringLiteral("Kalvex3.db")));

    // Once stored, the default name is a path like any other: a later
    // "Соединиться" to it after the file has gone asks first.
    tdm.close();
    // The stored file is deleted, so the stored name now points at nothing.
    QVERIFY(QFile::remove(QDir(dir.path()).filePath(QStringLiteral("Kalvex3.db"))));
    script.questions.clear();
    script.answers = {false};
    whenShown(controller.dialog(), [&](TfrmCDB* d) {
        typeAndConnect(d, QStringLiteral("Kalvex3.db"));
        // done() ends exec() directly, without the Close button's exit question, so the only
        // question counted is the creation one.
        d->done(QDialog::Accepted);
    });
    controller.ShowConnectionDialog();
    QCOMPARE(script.questions.size(), 1);
    QVERIFY(!QFile::exists(QDir(dir.path()).filePath(QStringLiteral("Kalvex3.db"))));
}

void TestConnectionDialog::storedPathThatFailsShowsErrorThenDialog() {
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.db"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Plain text with no database header, so opening the stored path fails.
    f.write("not a database, no header at all ..............................................................");
    f.close();
    const QString good = dir.filePath(QStringLiteral("good.db"));
    QVERIFY(kalvex::testing::createSampleDatabase(good));

    TDM tdm(QStringLiteral("c9"));
    Options options;
    options.DbPathSet = 1;
    options.DbPath = bad.toStdString();
    ScriptedPrompts script;
    DatabaseController controller(tdm, options, dir.path(), nullptr, script.prompts());
    QString offered;
    int flagWhileShown = -1;
    whenShown(controller.dialog(), [&](TfrmCDB* d) {
        offered = d->path();
        // Read while the dialog is up: the expected 0 shows the stored flag is cleared after the
        // failed open, before the dialog appears.
        flagWhileShown = options.DbPathSet;
        // The two trailing blanks are trimmed, so the stored DbPath is good exactly, without them.
        typeAndConnect(d, good + QStringLiteral("  "));
        QTest::mouseClick(child<QPushButton>(d, "bCl"), Qt::LeftButton);
    });
    QVERIFY(controller.ConnectDatabase());
    // A stored path that fails is reported as an error, not a warning. Warnings stay empty because
    // the dialog's own attempt succeeded.
    QCOMPARE(script.errors, QStringList{QStringLiteral("An error has occurred while connecting to database")});
    QVERIFY(script.warnings.isEmpty());
    QCOMPARE(offered, bad);
    QCOMPARE(flagWhileShown, 0);
    QCOMPARE(QString::fromStdString(options.DbPath), good);
    QCOMPARE(int(options.DbPathSet), 1);
    QVERIFY(controller.databaseReady());
    QCOMPARE(tdm.path(), good);
}

void TestConnectionDialog::storedPathConnectsWithoutDialog() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("k.db"));
    TDM tdm(QStringLiteral("c10"));
    Options options;
    options.DbPathSet = 1;
    options.DbPath = file.toStdString();
    QVERIFY(kalvex::testing::createSampleDatabase(file));
    ScriptedPrompts script;
    DatabaseController controller(tdm, options, dir.path(), nullptr, script.prompts());
    bool dialogShown = false;
    TfrmCDB* d = controller.dialog();
    // Queued without whenShown: if the dialog never appears, the step does nothing. If it does
    // appear, the step records that and ends exec() so the test cannot block.
    QTimer::singleShot(0, d, [&dialogShown, d] {
        if (!d->isVisible()) return;
        dialogShown = true;
        d->done(QDialog::Accepted);
    });
    QVERIFY(controller.ConnectDatabase());
    QVERIFY(controller.databaseReady());
    QVERIFY(tdm.isOpen());
    QVERIFY(script.warnings.isEmpty());
    QVERIFY(script.errors.isEmpty());
    // Lets the queued step run before its flag is checked.
    QCoreApplication::processEvents();
    QVERIFY(!dialogShown);
}

void TestConnectionDialog::showConnectionDialogStoresTheTrimmedPath() {
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.db"));
    const QString second = dir.filePath(QStringLiteral("b.db"));
    TDM tdm(QStringLiteral("c11"));
    // The controller starts with tdm already open on first.
    QVERIFY(tdm.open(first));
    QVERIFY(kalvex::testing::createSampleDatabase(second));
    Options options;
    options.DbPathSet = 1;
    options.DbPath = first.toStdString();
    ScriptedPrompts script;
    DatabaseController controller(tdm, options, dir.path(), nullptr, script.prompts());
    // Connects from the stored path, with no dialog shown.
    QVERIFY(controller.ConnectDatabase());
    QString offered;
    QColor lampOnShow;
    whenShown(controller.dialog(), [&](TfrmCDB* d) {
        offered = d->path();
        lampOnShow = child<Lamp>(d, "Shape1")->color();
        typeAndConnect(d, QStringLiteral(" ") + second + QStringLiteral(" "));
        QTest::mouseClick(child<QPushButton>(d, "bCl"), Qt::LeftButton);
    });
    QVERIFY(controller.ShowConnectionDialog());
    QCOMPARE(offered, first);
    // The lamp is lime when the dialog opens, because the database was already connected.
    QCOMPARE(lampOnShow, kLime);
    // The stored path is the trimmed second, with no surrounding blanks.
    QCOMPARE(QString::fromStdString(options.DbPath), second);
    QCOMPARE(tdm.path(), second);

    // Giving up in the dialog asks the window to end the program.
    tdm.close();
    // Yes to the exit question, which is asked because tdm is closed when Close is clicked.
    script.answers = {true};
    QSignalSpy exitSpy(&controller, &DatabaseController::exitRequested);
    whenShown(controller.dialog(), [&](TfrmCDB* d) {
        QCOMPARE(child<Lamp>(d, "Shape1")->color(), kRed);
        QTest::mouseClick(child<QPushButton>(d, "bCl"), Qt::LeftButton);
    });
    // The controller returns false and relays the dialog's exit request through its own
    // exitRequested signal, exactly once.
    QVERIFY(!controller.ShowConnectionDialog());
    QCOMPARE(exitSpy.count(), 1);
}

void TestConnectionDialog::russianTexts() {
    // The texts are read when the dialog is built, so the language must be set before
    // construction.
    messages().setLanguage(LangRussian);
    TDM tdm(QStringLiteral("c12"));
    ScriptedPrompts script;
    TfrmCDB dialog(tdm, script.prompts());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Соединение с базой данных"));
    QCOMPARE(child<QPushButton>(&dialog, "bO")->text(), QStringLiteral("Соединиться"));
    QCOMPARE(child<QPushButton>(&dialog, "bCl")->text(), QStringLiteral("Закрыть"));
    QCOMPARE(child<QLabel>(&dialog, "bsSP")->text(), QStringLiteral("Нет соединения с базой данных"));
    dialog.show();
    QTest::mouseClick(child<QPushButton>(&dialog, "bCl"), Qt::LeftButton);
    // Compared exactly, character for character, against the question the dialog asks in Russian.
    QCOMPARE(script.questions, QStringList{QStringLiteral(
                                   "Не устанвлено соединение с базой данных\nЗакончить работу с программой?")});
    messages().setLanguage(LangEnglish);
}

void TestConnectionDialog::longTextIsKeptWholeInTheRegistry() {
    QTemporaryDir dir;
    // The folder name makes the full file path longer than 50 characters, as the next line checks.
    const QString folder = dir.filePath(QStringLiteral("a folder name long enough to pass fifty characters"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(QStringLiteral("shop.db"));
    QVERIFY(file.size() > 50);
    QVERIFY(kalvex::testing::createSampleDatabase(file));
    {
        TDM tdm(QStringLiteral("c12"));
        Options options;
        ScriptedPrompts script;
        DatabaseController controller(tdm, options, dir.path(), nullptr, script.prompts());
        whenShown(controller.dialog(), [&](TfrmCDB* d) {
            typeAndConnect(d, file);
            QTest::mouseClick(child<QPushButton>(d, "bCl"), Qt::LeftButton);
        });
        QVERIFY(controller.ShowConnectionDialog());
        QCOMPARE(tdm.path(), file);
    }
    // The next start reads DbPath back cut to 50 characters.
    struct Case {
        QString dbPath;
        QString opened;
    };
    const QString other = dir.filePath(QStringLiteral("o.db"));
    QVERIFY(kalvex::testing::createSampleDatabase(other));
    // Two cases. A DbPath equal to the first 50 characters of file must still open the full file.
    // The other path, never stored here, must open as given. Both must open without an error.
    for (const Case& c : {Case{file.left(50), file}, Case{other, other}}) {
        TDM tdm(QStringLiteral("c13"));
        Options options;
        options.DbPathSet = 1;
        options.DbPath = c.dbPath.toStdString();
        ScriptedPrompts script;
        DatabaseController controller(tdm, options, dir.path(), nullptr, script.prompts());
        QVERIFY(controller.ConnectDatabase());
        QVERIFY(script.errors.isEmpty());
        QCOMPARE(tdm.path(), c.opened);
    }
}

void TestConnectionDialog::serverAddressIsTakenAsTyped() {
    QTemporaryDir dir;
    TDM tdm(QStringLiteral("c14"));
    ScriptedPrompts script;
    TfrmCDB dialog(tdm, script.prompts());
    // A base folder is set so that the test can show a server address is not joined to it.
    dialog.setBaseFolder(dir.path());
    // Port 1 on the loopback: nobody listens, the connection is refused at once.
    const QString uri = QStringLiteral("postgresql://kalvex@127.0.0.1:1/shop");
    dialog.setPath(QStringLiteral("  ") + uri);
    // resolvedPath only trims the blanks: a URI is not treated as a file name under the base
    // folder.
    QCOMPARE(dialog.resolvedPath(), uri);
    dialog.show();
    QTest::mouseClick(child<QPushButton>(&dialog, "bO"), Qt::LeftButton);
    QVERIFY(!dialog.isConnected());
    QCOMPARE(child<Lamp>(&dialog, "Shape1")->color(), kRed);
    QCOMPARE(script.warnings, QStringList{QStringLiteral("An error has occurred while connecting to database")});
    // A refused connection is no password question.
    QVERIFY(script.passwordRequests.isEmpty());
    // The status label's tooltip is expected to carry text after the failed attempt.
    QVERIFY(!child<QLabel>(&dialog, "bsSP")->toolTip().isEmpty());
}

void TestConnectionDialog::lostServerShowsTheErrorAndTheDialog() {
    PgTestCluster cluster;
    cluster.start(QStringLiteral("shop"));
    // The test is skipped when no local server can be started; any other start failure fails it.
    if (!cluster.skip.isEmpty()) QSKIP(qPrintable(cluster.skip));
    QVERIFY2(cluster.error.isEmpty(), qPrintable(cluster.error));
    const QString uri = cluster.base + QStringLiteral("shop");

    TDM tdm(QStringLiteral("c15"));
    Options options;
    options.DbPathSet = 1;
    options.DbPath = uri.toStdString();
    ScriptedPrompts script;
    // The base folder is empty because the stored path is a server URI, not a file name.
    DatabaseController controller(tdm, options, QString(), nullptr, script.prompts());
    QVERIFY(controller.ConnectDatabase());
    QComboBox picker;
    CatalogueTargets targets;
    targets.CBMaterialM = &picker;
    // A successful reload fills the picker with the 8 sample materials.
    QVERIFY(controller.ReloadCatalogue(targets));
    QCOMPARE(picker.count(), 8);

    // Stops the server, so the next reload fails and the controller shows the dialog.
    QVERIFY(cluster.halt());
    bool dialogShown = false;
    QColor lamp;
    // Inside the dialog, the step records the lamp colour, restarts the server, connects again to
    // the same URI and closes.
    whenShown(controller.dialog(), [&](TfrmCDB* d) {
        dialogShown = true;
        lamp = child<Lamp>(d, "Shape1")->color();
        QString port;
        QVERIFY2(cluster.restart(&port), qPrintable(port));
        typeAndConnect(d, uri);
        QTest::mouseClick(child<QPushButton>(d, "bCl"), Qt::LeftButton);
    });
    // The reload that hit the halted server returns false even though the dialog then reconnected.
    // The warning and the error texts are each recorded once.
    QVERIFY(!controller.ReloadCatalogue(targets));
    QCOMPARE(script.warnings, QStringList{QStringLiteral("An error has occurred while connecting to database")});
    QCOMPARE(script.errors, QStringList{QStringLiteral("An error has occurred while connecting to database")});
    QVERIFY(dialogShown);
    QCOMPARE(lamp, kRed);
    // The failed reload left the controls as they were, not emptied.
    QCOMPARE(picker.count(), 8);
    // After the dialog's reconnect, the controller is ready again and a fresh reload succeeds with
    // the same 8 items.
    QVERIFY(controller.databaseReady());
    QVERIFY(controller.ReloadCatalogue(targets));
    QCOMPARE(picker.count(), 8);
    cluster.stop();
}

// Creates the application object, runs every test slot in order and returns the result. The moc
// include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestConnectionDialog)
#include "test_connection_dialog.moc"
