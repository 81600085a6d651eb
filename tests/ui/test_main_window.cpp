// The main window driven offscreen: pages and captions, the status panel and
// its time-out, first show with and without an options file, skins, grid
// widths, tab switching and closing.

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "platform/registry.h"
#include "ui/database/connection_dialog.h"
#include "ui/database/database_controller.h"
#include "ui/job/job_tables_view.h"
#include "ui/main_window.h"
#include "ui/pages/data_page.h"
#include "ui/status_panel.h"
#include "ui/status_pictures.h"
#include "window_fixture.h"

using namespace kalvex;

namespace {

using kalvex::testing::writeOptions;

Options readOptions(const QString& folder) {
    return LoadOptions(folder.toStdString(), messages()).options;
}

// Finds a child of type T by object name anywhere under root and returns null when none matches,
// so callers either check the result or rely on the name being present in the window.
template <typename T>
T* find(QObject* root, const char* name) {
    return root->findChild<T*>(name);
}

}  // namespace

// Each test builds its own window over a fresh temporary program folder, with the options key
// emptied first. No test sees another test's saved options, geometry, grid widths or skin.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    // Owns the window under test so that cleanup can close it even when a check has already
    // returned early.
    std::unique_ptr<TfrmMain> window_;

    // Builds the window without showing it, so a test can spy on signals or read design widths
    // before the first show. The connection dialog is answered here so that showing the window
    // does not wait on it.
    TfrmMain* make() {
        window_ = std::make_unique<TfrmMain>(folder_->path());
        kalvex::testing::answerConnectionDialog(*window_);
        return window_.get();
    }

    // Builds and shows the window; the first show is where options are loaded and the first page
    // is shown.
    TfrmMain* open() {
        make()->show();
        return window_.get();
    }

private slots:
    // Guards the whole run: the options key must lie under XDG_CONFIG_HOME, because every init
    // clears that key.
    void initTestCase() {
        QVERIFY2(openOptionsKey()->fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")),
                 qPrintable(openOptionsKey()->fileName()));
    }

    // The key is cleared and synced before any window exists, so a first show finds no language,
    // skin or grid widths. The style sheet and language are reset because the skin and language
    // tests change them for the whole application.
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        const auto key = openOptionsKey();
        key->clear();
        key->sync();
        qApp->setStyleSheet(QString());
        messages().setLanguage(LangEnglish);
    }

    // A running calculation makes close refuse, so it is switched off first. The close itself
    // writes the options file into the temporary folder, which is then dropped with the next init.
    void cleanup() {
        if (window_) {
            window_->setCalculationRunning(false);
            window_->close();
            window_.reset();
        }
    }

    // The tab order must match the page names. currentTabNumber counts from 1 while currentIndex
    // counts from 0, so the first page gives 0 and 1.
    void pagesAndEnglishCaptions() {
        TfrmMain* w = open();
        QCOMPARE(w->windowTitle(), QString("Kalvex 3 Net"));
        auto* pages = find<QTabWidget>(w, "PageControl1");
        QVERIFY(pages);
        const char* names[] = {"tsData", "tsDiagrams", "tsStock", "tsOptions"};
        const char* captions[] = {"Data Preparing", "Layout Diagrams", "Material Storehouse", "Options"};
        for (int i = 0; i < 4; ++i) {
            QWidget* page = find<QWidget>(w, names[i]);
            QVERIFY2(page, names[i]);
            QCOMPARE(pages->indexOf(page), i);
            QCOMPARE(pages->tabText(i), QString(captions[i]));
        }
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(w->currentTabNumber(), 1);
        QCOMPARE(find<QGroupBox>(w, "bsSkinGroupBox1")->title(), QString("Table of Sheets"));
        for (const char* name : {"GM", "GD", "bsSP", "bsSkinPanelR", "bsSkinGroupBox3", "bsSkinPanel1", "LVO",
                                 "bsSkinButton2", "SBR", "bsSkinSpeedButton10"})
            QVERIFY2(find<QWidget>(w, name), name);
        QVERIFY(find<QTimer>(w, "Timer1"));
    }

    // Checks the menu actions right after the first show, while both job tables are still empty.
    void mainMenu() {
        TfrmMain* w = open();
        for (const char* name : {"miSelectAll", "miClearTables", "miImportText", "miImportKalvex2"}) {
            QAction* a = find<QAction>(w, name);
            QVERIFY2(a, name);
            QVERIFY2(a->isEnabled(), name);
        }
        // With both job tables empty there is nothing to delete or sort.
        QVERIFY(!find<QAction>(w, "miDeleteSelected")->isEnabled());
        QVERIFY(!find<QMenu>(w, "mSort")->isEnabled());
        QCOMPARE(find<QAction>(w, "miHelp")->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(find<QAction>(w, "miHelp")->text(), QString("Content"));
        QCOMPARE(find<QAction>(w, "miExit")->text(), QString("Exit"));

        // The stock page item moves to tab index 2, which currentTabNumber reports as 3.
        find<QAction>(w, "miPageStock")->trigger();
        QCOMPARE(w->pages()->currentIndex(), 2);
        QCOMPARE(w->currentTabNumber(), 3);

        // Exit closes the window; the test only sees it turn invisible, and cleanup then drops it.
        find<QAction>(w, "miExit")->trigger();
        QVERIFY(!w->isVisible());
    }

    // pageShown carries the zero-based index: the diagrams page gives 1 while currentTabNumber
    // says 2. Leaving for diagrams hides Material, Tools, Import and Export. Returning to the data
    // page brings back only the first three.
    void tabSwitchHidesEditingMenus() {
        TfrmMain* w = open();
        QAction* material = find<QMenu>(w, "mMaterial")->menuAction();
        QAction* tools = find<QMenu>(w, "mTools")->menuAction();
        QAction* exportItem = find<QAction>(w, "miExport");
        QVERIFY(material->isVisible() && tools->isVisible() && exportItem->isVisible());

        QSignalSpy shown(w, &TfrmMain::pageShown);
        w->showPage(TfrmMain::PageDiagrams);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).toInt(), 1);
        QCOMPARE(w->currentTabNumber(), 2);
        QVERIFY(!material->isVisible());
        QVERIFY(!tools->isVisible());
        QVERIFY(!find<QAction>(w, "miImport")->isVisible());
        QVERIFY(!exportItem->isVisible());

        w->showPage(TfrmMain::PageData);
        QVERIFY(material->isVisible());
        QVERIFY(tools->isVisible());
        QVERIFY(find<QAction>(w, "miImport")->isVisible());
        QVERIFY(!exportItem->isVisible());  // never shown again

        // Rows in the job tables enable Sort and Delete Selected, which mainMenu saw disabled on
        // empty tables.
        w->setJobTablesHaveRows(true);
        QVERIFY(find<QMenu>(w, "mSort")->isEnabled());
        QVERIFY(find<QAction>(w, "miDeleteSelected")->isEnabled());
    }

    // While the options key has no language entry, an activation emits languageChoiceNeeded and
    // also shows the editing menus hidden by the diagrams page. Once the entry is written, a
    // further activation offers nothing.
    void activationOffersLanguageChoiceUntilChosen() {
        TfrmMain* w = open();
        QSignalSpy offers(w, &TfrmMain::languageChoiceNeeded);
        w->showPage(TfrmMain::PageDiagrams);
        QAction* material = find<QMenu>(w, "mMaterial")->menuAction();
        QVERIFY(!material->isVisible());

        QEvent activation(QEvent::ActivationChange);
        w->activateWindow();
        // Polls until the window reports itself active, and only then sends the activation event
        // by hand.
        QTRY_VERIFY(w->isActiveWindow());
        QApplication::sendEvent(w, &activation);
        QVERIFY(material->isVisible());  // activation shows the editing menus again
        QVERIFY(offers.count() >= 1);

        writeLanguageKey(*openOptionsKey());
        offers.clear();
        QApplication::sendEvent(w, &activation);
        QCOMPARE(offers.count(), 0);
    }

    // Each row names the chooser button to click, the language it must set, and three texts
    // expected afterwards in that language.
    void firstRunLanguageChoice_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("firstTape");
        QTest::addColumn<QString>("notePrefix");
        QTest::addColumn<QString>("welcome");
        QTest::newRow("Select") << "bsSkinButton1" << int(LangEnglish) << "Band Type 1" << "Note " << "Welcome";
        QTest::newRow("Выбрать") << "bsSkinButton5" << int(LangRussian) << "Торцевая лента 1" << "Примечание "
                                 << "Добро пожаловать";
    }

    // One empty row is appended and the view reset before activation. After the choice, that row's
    // Note must start with the chosen language's prefix.
    void firstRunLanguageChoice() {
        QFETCH(QString, button);
        QFETCH(int, language);
        QFETCH(QString, firstTape);
        QFETCH(QString, notePrefix);
        QFETCH(QString, welcome);
        TfrmMain* w = open();
        JobTablesView* view = w->dataPage()->jobTables();
        view->tables().rxD.append(DetailRow{});
        view->tablesReset();

        QEvent activation(QEvent::ActivationChange);
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());
        QApplication::sendEvent(w, &activation);
        QFrame* chooser = w->languageChooser();
        QVERIFY(chooser->isVisible());
        // The chooser must be centred in the window: a 1000-wide window with a 300-wide chooser
        // puts it at x = (1000 - 300) / 2 = 350.
        QCOMPARE(chooser->x(), (w->width() - chooser->width()) / 2);
        QCOMPARE(chooser->y(), (w->height() - chooser->height()) / 2);

        // The click must hide the chooser, store the language in the options and write the
        // language key. Because the key now exists, the last activation offers nothing.
        find<QPushButton>(chooser, qPrintable(button))->click();
        QVERIFY(!chooser->isVisible());
        QCOMPARE(w->options().Language, language);
        QVERIFY(languageKeyExists(*openOptionsKey()));
        // Five sample tapes in the chosen language reach the side pickers.
        const QComboBox* picker = view->tapePickers().front();
        // Every picker starts with "-", so the tape name must be found after it, at an index above
        // 0.
        QCOMPARE(picker->itemText(0), QString("-"));
        QVERIFY(picker->findText(firstTape) > 0);
        QVERIFY(QString::fromStdString(view->tables().rxD.rows[0].Note).startsWith(notePrefix));
        QCOMPARE(w->statusPanel()->text(), welcome);  // shown before the choice, in its language now

        QApplication::sendEvent(w, &activation);
        QVERIFY(!chooser->isVisible());  // never offered again
    }

    // Built before showing so the spy is attached in time for the first pageShown.
    void firstShowWithoutOptionsFile() {
        TfrmMain* w = make();
        QSignalSpy shown(w, &TfrmMain::pageShown);
        w->show();
        // The first page's show work runs once, after the options are in.
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).toInt(), 0);
        QCOMPARE(w->currentTabNumber(), 1);
        // The missing-file message is replaced at once by the welcome text.
        QCOMPARE(w->statusPanel()->text(), QString("Welcome"));
        // Picture 0 is the "none" case also used in statusPictures.
        QCOMPARE(w->statusPanel()->picture(), 0);
        QCOMPARE(w->options().Language, int(LangEnglish));
        // With no options file the defaults apply: English, a sheet box width of 400 and the
        // English help file.
        QCOMPARE(w->options().SheetBoxWidth, 400);
        QCOMPARE(QFileInfo(w->helpFilePath()).fileName(), QString("Kalvex3HelpEng.html"));
    }

    // An options file written before the window exists decides the first show's language. Tab
    // captions, the welcome text and the help file all follow Russian.
    void firstShowTakesLanguageFromOptions() {
        Options o = defaultOptions(folder_->path().toStdString());
        o.Language = LangRussian;
        writeOptions(folder_->path(), o);

        TfrmMain* w = open();
        const char* captions[] = {"Подготовка данных", "Диаграммы раскроя", "Склад материалов", "Настройки"};
        for (int i = 0; i < 4; ++i) QCOMPARE(w->pages()->tabText(i), QString::fromUtf8(captions[i]));
        QCOMPARE(w->statusPanel()->text(), QString::fromUtf8("Добро пожаловать"));
        QCOMPARE(QFileInfo(w->helpFilePath()).fileName(), QString("Kalvex3HelpRus.html"));
    }

    // Kind codes map to pictures: 1 is error, 2 information and 3 warning. Codes 0, 4 and -1 all
    // give picture 0, so an out-of-range kind shows no picture rather than a wrong one.
    void statusPictures_data() {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("picture");
        QTest::newRow("error") << 1 << kErrorPicture;
        QTest::newRow("information") << 2 << kInfoPicture;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("warning") << 3 << kWarningPicture;
        QTest::newRow("unknown kind") << 4 << 0;
        QTest::newRow("negative kind") << -1 << 0;
    }

    // Whichever row runs, the three status pictures themselves must load as non-null images.
    void statusPictures() {
        QFETCH(int, icon);
        QFETCH(int, picture);
        TfrmMain* w = open();
        // The third argument is the time-out in seconds; 0 here keeps the message with no count
        // running.
        w->ShowStatus("message", icon, 0);
        QCOMPARE(w->statusPanel()->text(), QString("message"));
        QCOMPARE(w->statusPanel()->picture(), picture);
        QVERIFY(!statusPicture(kErrorPicture).isNull());
        QVERIFY(!statusPicture(kInfoPicture).isNull());
        QVERIFY(!statusPicture(kWarningPicture).isNull());
    }

    // A 3-second time-out starts Timer1. At 3.4 s the text is still there, and it must be gone
    // within the next 3 s, leaving picture 0 and the timer stopped.
    void statusClearedAfterTimeout() {
        TfrmMain* w = open();
        auto* timer = find<QTimer>(w, "Timer1");
        w->ShowStatus("File not Found", 1, 3);
        QVERIFY(timer->isActive());
        // Cleared only once the whole seconds elapsed exceed the time-out:
        // at the fourth tick, not the third.
        QTest::qWait(3400);
        QCOMPARE(w->statusPanel()->text(), QString("File not Found"));
        QTRY_COMPARE_WITH_TIMEOUT(w->statusPanel()->text(), QString(), 3000);
        QCOMPARE(w->statusPanel()->picture(), 0);
        QVERIFY(!timer->isActive());
    }

    // The second message at 1.5 s restarts the count. At 2.8 s the first message's 2 seconds have
    // passed, yet "second" stays because its own count began at 1.5 s.
    void newMessageRestartsTheCount() {
        TfrmMain* w = open();
        w->ShowStatus("first", 2, 2);
        QTest::qWait(1500);
        w->ShowStatus("second", 2, 2);
        QTest::qWait(1300);  // past the first message's time-out
        QCOMPARE(w->statusPanel()->text(), QString("second"));
        QTRY_COMPARE_WITH_TIMEOUT(w->statusPanel()->text(), QString(), 3000);
    }

    // A zero time-out leaves the text and its information picture in place; after 2.5 s both must
    // still be shown.
    void zeroTimeoutStays() {
        TfrmMain* w = open();
        w->ShowStatus("stays", 2, 5);
        w->ShowStatus("stays", 2, 0);  // also stops the earlier count
        QVERIFY(!find<QTimer>(w, "Timer1")->isActive());
        QTest::qWait(2500);
        QCOMPARE(w->statusPanel()->text(), QString("stays"));
        QCOMPARE(w->statusPanel()->picture(), kInfoPicture);
    }

    // While a calculation runs, close returns false, the window stays visible and Kalvex3.opt is
    // not written. Once the calculation stops, close succeeds and writes a file of exactly
    // kOptionsRecordSize bytes.
    void closeRefusedWhileCalculating() {
        TfrmMain* w = open();
        const QString optFile = folder_->filePath("Kalvex3.opt");
        w->setCalculationRunning(true);
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QVERIFY(!QFile::exists(optFile));

        w->setCalculationRunning(false);
        QVERIFY(w->close());
        QCOMPARE(QFileInfo(optFile).size(), qint64(kOptionsRecordSize));
    }

    // The size is at least 1010x690 and 30 pixels above the minimum size hint, so it is a size the
    // window can really take. Closing saves the geometry, which a new window gets back through
    // restoreWindowGeometry before show. The maximised state round-trips the same way.
    void windowComesBackWhereItWasLeft() {
        TfrmMain* w = open();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QSize size(std::max(1010, w->minimumSizeHint().width() + 30), std::max(690, w->minimumSizeHint().height() + 30));
        w->setGeometry(60, 70, size.width(), size.height());
        QTRY_COMPARE(w->size(), size);
        QVERIFY(w->close());
        // The window is dropped after close so make can build the next one; its geometry was saved
        // by the close.
        window_.reset();

        TfrmMain* again = make();
        again->restoreWindowGeometry();
        again->show();
        QTRY_COMPARE(again->size(), size);
        QVERIFY(!again->isMaximized());

        again->showMaximized();
        QTRY_VERIFY(again->isMaximized());
        QVERIFY(again->close());
        window_.reset();
        TfrmMain* third = make();
        third->restoreWindowGeometry();
        third->show();
        QTRY_VERIFY(third->isMaximized());
    }

    // The options file sets the starting widths, and the StockBoxWidth of 0 is shown as 250. The
    // test then checks which widths a close writes back.
    void closeKeepsPanelWidths() {
        Options o = defaultOptions(folder_->path().toStdString());
        o.SheetBoxWidth = 451;
        o.SectionListWidth = 222;
        o.StockBoxWidth = 0;  // shown as 250
        o.SawWidth = 3.5f;
        writeOptions(folder_->path(), o);

        TfrmMain* w = open();
        QTRY_COMPARE(find<QGroupBox>(w, "bsSkinGroupBox1")->width(), 451);
        auto* splitter = find<QSplitter>(w, "JobSplitter");
        QList<int> sizes = splitter->sizes();
        // Moves the splitter as a drag would, keeping the total. For example, sizes of 451 and 800
        // become 430 and 821.
        sizes[1] += sizes[0] - 430;
        sizes[0] = 430;
        splitter->setSizes(sizes);  // as a drag of the splitter does
        QTRY_COMPARE(find<QGroupBox>(w, "bsSkinGroupBox1")->width(), 430);
        // The stock page has to be shown for its box to be laid out at 250; that shown width is
        // then what gets saved.
        w->showPage(TfrmMain::PageStock);
        QTRY_COMPARE(find<QGroupBox>(w, "bsSkinGroupBox3")->width(), 250);
        QVERIFY(w->close());
        window_.reset();

        // Read back after close: the dragged sheet width, the untouched section list width, the
        // stock width as shown and the saw width all persist.
        const Options saved = readOptions(folder_->path());
        QCOMPARE(saved.SheetBoxWidth, 430);
        QCOMPARE(saved.SectionListWidth, 222);  // a page never shown keeps its width
        QCOMPARE(saved.StockBoxWidth, 250);
        QCOMPARE(saved.SawWidth, 3.5f);
    }

    // GMW0 to GMW3 are stored before the window is built. The block confines this handle to those
    // writes.
    void gridWidthsFromAndToRegistry() {
        {
            const auto key = openOptionsKey();
            for (int i = 0; i < 4; ++i) key->setValue(QString("GMW%1").arg(i), 40 + i);
        }
        make();
        QTableView* gm = window_->dataPage()->sheetGrid();
        QTableView* gd = window_->dataPage()->detailGrid();
        // Design widths are read before show, because show applies the stored widths. Sheet grid
        // column 4 and detail column 0 have no stored entry and must keep these values.
        const int designWidth = gm->horizontalHeader()->sectionSize(4);
        const int detailDesign = gd->horizontalHeader()->sectionSize(0);
        window_->show();

        for (int i = 0; i < 4; ++i) QCOMPARE(gm->horizontalHeader()->sectionSize(i), 40 + i);
        QCOMPARE(gm->horizontalHeader()->sectionSize(4), designWidth);
        QCOMPARE(gd->horizontalHeader()->sectionSize(0), detailDesign);

        // Column 11 is hidden: its width must survive all the same, or the
        // column would come back zero wide once shown.
        QVERIFY(gd->horizontalHeader()->isSectionHidden(11));
        // Widths set just before close are the ones close must write: 66 for column 10 and 77 for
        // the hidden column 11.
        gd->horizontalHeader()->resizeSection(11, 77);
        gd->horizontalHeader()->resizeSection(10, 66);
        QVERIFY(window_->close());
        window_.reset();

        // After close the key holds 43 for GMW3, the design width for GMW4 even though it was
        // never stored before, and the two detail widths.
        const auto key = openOptionsKey();
        QCOMPARE(key->value("GMW3").toInt(), 43);
        QCOMPARE(key->value("GMW4").toInt(), designWidth);
        QCOMPARE(key->value("GDW10").toInt(), 66);
        QCOMPARE(key->value("GDW11").toInt(), 77);
    }

    // Four cases. Skins/vista.qss is used only when the registry names no skin. A named skin is
    // used even without the default. A named skin that is absent gives no style sheet at all, even
    // when vista.qss exists.
    void skins_data() {
        QTest::addColumn<bool>("defaultSkinPresent");
        QTest::addColumn<QString>("registrySkin");  // "<folder>" stands for the program folder
        QTest::addColumn<bool>("skinned");
        QTest::addColumn<QString>("expectedFile");

        QTest::newRow("default skin") << true << QString() << true << QString("<folder>/Skins/vista.qss");
        QTest::newRow("no skin at all") << false << QString() << false << QString();
        QTest::newRow("chosen skin") << false << QString("<folder>/mine.qss") << true
                                     << QString("<folder>/mine.qss");
        QTest::newRow("chosen skin missing: no fallback")
            << true << QString("<folder>/gone.qss") << false << QString();
    }

    void skins() {
        QFETCH(bool, defaultSkinPresent);
        QFETCH(QString, registrySkin);
        QFETCH(bool, skinned);
        QFETCH(QString, expectedFile);
        const QString folder = folder_->path();
        const QString sheet = "QWidget { color: #123456; }";
        // Every skin file gets the same sheet, so the applied style sheet equals it whichever file
        // was picked. QVERIFY here leaves only the lambda.
        auto writeSkin = [&](const QString& path) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(sheet.toUtf8());
        };
        if (defaultSkinPresent) {
            QDir(folder).mkpath("Skins");
            writeSkin(folder + "/Skins/vista.qss");
        }
        // mine.qss exists in every case; only the registry entry decides whether it is used.
        writeSkin(folder + "/mine.qss");
        // replace changes registrySkin in place, so the stored name holds the real temporary
        // folder path.
        if (!registrySkin.isEmpty()) writeSkinName(*openOptionsKey(), registrySkin.replace("<folder>", folder));

        TfrmMain* w = open();
        QCOMPARE(w->skinFile(), expectedFile.replace("<folder>", folder));
        QCOMPARE(qApp->styleSheet(), skinned ? sheet : QString());
    }
};

// Runs the tests under the fixture's own registry setup, which initTestCase checks lies under
// XDG_CONFIG_HOME.
int main(int argc, char** argv) { return kalvex::testing::runWithOwnRegistry<MainWindowTest>(argc, argv); }

#include "test_main_window.moc"
