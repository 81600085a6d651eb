// The file manager as a user works with it: the program folder listed, the
// kind and mask filters, a job added from the list and a saved layout
// restored from it, and a folder copied into with the clipboard.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "ui/calculation_controller.h"
#include "ui/filemanager/file_manager_window.h"
#include "ui/job/job_tables_view.h"
#include "ui/main_window.h"
#include "ui/pages/data_page.h"
#include "ui/pages/diagrams_page.h"
#include "window_fixture.h"

using namespace kalvex;

namespace {

// Collects the column-0 text of the top-level items in list order, ".." included.
QStringList listed(QTreeWidget* list) {
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i) names << list->topLevelItem(i)->text(0);
    return names;
}

// Requires exactly one exact match, then sets both the current item and the selection. A failed
// QVERIFY2 returns from this helper only.
void selectOnly(QTreeWidget* list, const QString& name) {
    list->clearSelection();
    const auto found = list->findItems(name, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(name));
    list->setCurrentItem(found.first());
    found.first()->setSelected(true);
}

}  // namespace

class FileManagerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TfrmMain> window_;

private slots:
    void init() {
        messages().setLanguage(LangEnglish);
        folder_ = std::make_unique<QTemporaryDir>();
        const QString dir = folder_->path();
        // Besides the level-0 program folder, glass.spc and an empty notes.txt are added. The
        // notes file never appears in the listings below.
        kalvex::testing::prepareProgramFolder(dir, 0);
        QVERIFY(QFile::copy(QStringLiteral(KALVEX_SOURCE_DIR "/examples/glass.spc"), dir + "/glass.spc"));
        // The temporary QFile creates the empty file and closes it at the end of the statement.
        QFile(dir + "/notes.txt").open(QIODevice::WriteOnly);
        window_ = std::make_unique<TfrmMain>(dir);
        window_->show();
    }

    void cleanup() {
        // The window is destroyed before the folder it works in.
        window_.reset();
        folder_.reset();
    }

    void listsFiltersAndOpensJobsAndLayouts() {
        TfrmMain* w = window_.get();
        const QString dir = folder_->path();
        // A saved layout to open later.
        w->calculation()->run();
        QTRY_VERIFY_WITH_TIMEOUT(!w->calculationRunning(), 60000);
        // Saving the layout also writes kitchen.kw3 beside kitchen.sl3, yet only the .sl3 is
        // listed below.
        QVERIFY(w->diagramsPage()->saveLayoutTo(dir + "/kitchen.sl3"));
        QVERIFY(QFile::exists(dir + "/kitchen.kw3"));

        QToolButton* bFM = w->findChild<QToolButton*>("bFM");
        QVERIFY(bFM);
        bFM->click();
        TfrmFM* fm = w->fileManager();
        QVERIFY(fm->isVisible());
        // FormActivate is called directly so the folder is read as it would be on activation.
        fm->FormActivate();
        // The current folder is a std::string ending with a slash.
        QCOMPARE(fm->currentFolder(), dir.toStdString() + "/");
        QTreeWidget* list = fm->list();
        QCOMPARE(listed(list), (QStringList{"..", "glass.spc", "kitchen.sl3"}));

        auto* kinds = fm->findChild<QComboBox*>("CBFC");
        // Kind 1 leaves only the layout file.
        kinds->setCurrentIndex(1);
        fm->RefreshFileList();
        QCOMPARE(listed(list), (QStringList{"..", "kitchen.sl3"}));
        // Kind 3 with cbT checked and the mask "gl?ss" leaves only glass.spc, and even ".."
        // disappears.
        kinds->setCurrentIndex(3);
        fm->findChild<QCheckBox*>("cbT")->click();
        fm->findChild<QLineEdit*>("ES")->setText("gl?ss");
        fm->findChild<QPushButton*>("bF")->click();
        QCOMPARE(listed(list), (QStringList{"glass.spc"}));

        // A job adds its rows to the tables and the window closes.
        const std::size_t rowsBefore = w->dataPage()->jobTables()->tables().rxD.size();
        selectOnly(list, "glass.spc");
        QVERIFY(list->headerItem()->text(0).startsWith("Name file/folder (Parent catalog: "));
        // "bO" opens the job: its rows join the detail table and the manager hides.
        fm->findChild<QPushButton*>("bO")->click();
        QVERIFY(w->dataPage()->jobTables()->tables().rxD.size() > rowsBefore);
        QVERIFY(!fm->isVisible());

        // A layout is restored on the diagrams page.
        // The check boxes keep their state; the emptied mask now lists nothing.
        w->showFileManager();
        // cbT stays checked and the mask is now empty, so nothing is listed until cbT is unchecked
        // and the list refreshed.
        fm->FormActivate();
        QVERIFY(listed(list).isEmpty());
        fm->findChild<QCheckBox*>("cbT")->click();
        fm->RefreshFileList();
        // The spy counts restorations; the double-click is emitted directly on the current item.
        QSignalSpy restored(w->diagramsPage(), &DiagramsPage::layoutRestored);
        selectOnly(list, "kitchen.sl3");
        emit list->itemDoubleClicked(list->currentItem(), 0);
        QCOMPARE(restored.count(), 1);
        QCOMPARE(w->pages()->currentIndex(), int(TfrmMain::PageDiagrams));
        QVERIFY(!w->diagramsPage()->diagrams().isEmpty());
    }

    // Covers a new folder, a duplicate name, moving a job with its companion file, deleting both,
    // and pasting a source that is gone.
    void copiesIntoANewFolderAndDeletesWithCompanions() {
        TfrmMain* w = window_.get();
        const QString dir = folder_->path();
        QVERIFY(QFile::copy(QStringLiteral(KALVEX_SOURCE_DIR "/examples/kitchen.spc"), dir + "/kitchen.spc"));
        QVERIFY(QFile::copy(QStringLiteral(KALVEX_SOURCE_DIR "/examples/kitchen.spca"), dir + "/kitchen.spca"));
        TfrmFM* fm = w->fileManager();
        fm->show();
        fm->FormActivate();
        // The name, warning and yes/no dialogs are replaced by lambdas: the folder name is fixed,
        // warnings are collected, and every question is answered yes.
        fm->askFolderName = [](const QString&, const QString&) { return QStringLiteral("Заказ 7"); };
        QStringList warnings;
        fm->showWarning = [&](const QString& text) { warnings << text; };
        fm->askYesNo = [](const QString&) { return true; };

        fm->findChild<QToolButton*>("bNF")->click();
        QVERIFY(listed(fm->list()).contains("Заказ 7"));
        // A second folder with the same name only raises the warning.
        fm->findChild<QToolButton*>("bNF")->click();
        QCOMPARE(warnings, QStringList{"Folder with such name already exists"});

        selectOnly(fm->list(), "kitchen.spc");
        // "bCut" marks the file for a move; entering the new folder and pasting moves it.
        fm->findChild<QToolButton*>("bCut")->click();
        selectOnly(fm->list(), "Заказ 7");
        fm->openSelected();
        fm->findChild<QToolButton*>("bP")->click();
        // Only kitchen.spc is listed, but kitchen.spca moved with it.
        QCOMPARE(listed(fm->list()), (QStringList{"..", "kitchen.spc"}));
        QVERIFY(QFile::exists(dir + "/Заказ 7/kitchen.spca"));
        QVERIFY(!QFile::exists(dir + "/kitchen.spca"));

        selectOnly(fm->list(), "kitchen.spc");
        // Deleting kitchen.spc, confirmed by askYesNo, also removes its .spca companion.
        fm->findChild<QToolButton*>("bD")->click();
        QCOMPARE(listed(fm->list()), QStringList{".."});
        QVERIFY(!QFile::exists(dir + "/Заказ 7/kitchen.spca"));

        // The moved source is gone: a second paste reports it.
        warnings.clear();
        // The clipboard still names the moved-away source, so the paste fails with a warning.
        fm->findChild<QToolButton*>("bP")->click();
        QCOMPARE(warnings, QStringList{"Copy File Error"});
    }

    // The window's own dialogs and boxes hand the activation back later: the
    // folder chosen stays, answered from the real boxes.
    void keepsTheFolderAfterItsOwnDialogs_data() {
        // Each row names the button object clicked, which decides the box that opens.
        QTest::addColumn<QString>("dialog");
        QTest::newRow("delete confirmation") << "bD";
        QTest::newRow("warning box") << "bP";
        QTest::newRow("folder name") << "bNF";
        QTest::newRow("folder dialog") << "BEdge";
    }

    void keepsTheFolderAfterItsOwnDialogs() {
        QFETCH(QString, dialog);
        TfrmMain* w = window_.get();
        const QString dir = folder_->path();
        QVERIFY(QDir(dir).mkpath("Order 7/inner"));
        QVERIFY(QFile::copy(QStringLiteral(KALVEX_SOURCE_DIR "/examples/glass.spc"), dir + "/Order 7/a.spc"));
        w->showFileManager();
        TfrmFM* fm = w->fileManager();
        // Waits for real activation before reading the folder, since activation sets it.
        QTRY_VERIFY(fm->isActiveWindow());
        QCOMPARE(fm->currentFolder(), dir.toStdString() + "/");
        selectOnly(fm->list(), "Order 7");
        fm->openSelected();
        const std::string chosen = dir.toStdString() + "/Order 7/";
        QCOMPARE(fm->currentFolder(), chosen);

        // Whatever box opens is answered as a user would: No, OK, Cancel;
        // the folder dialog picks "inner".
        std::string expected = chosen;
        bool answered = false;
        // Real boxes block in their own event loop, so a timer polling every 20 ms answers
        // whichever modal widget is active.
        QTimer answer;
        connect(&answer, &QTimer::timeout, fm, [&] {
            QWidget* box = QApplication::activeModalWidget();
            // Nothing is done while no box is open or the manager itself is the modal widget.
            if (!box || box == fm) return;
            answered = true;
            if (auto* files = qobject_cast<QFileDialog*>(box)) {
                files->setDirectory(dir + "/Order 7/inner");
                QMetaObject::invokeMethod(files, "accept");
                return;
            }
            if (auto* message = qobject_cast<QMessageBox*>(box)) {
                QAbstractButton* no = message->button(QMessageBox::No);
                (no ? no : message->button(QMessageBox::Ok))->click();
                return;
            }
            // Any other dialog, such as the folder-name input, is cancelled.
            if (auto* other = qobject_cast<QDialog*>(box)) other->reject();
        });
        answer.start(20);
        if (dialog == "bD") {
            selectOnly(fm->list(), "a.spc");
        } else if (dialog == "bP") {
            // A cut file gone before the paste: the copy error box.
            QVERIFY(QFile::copy(dir + "/Order 7/a.spc", dir + "/Order 7/b.spc"));
            fm->RefreshFileList();
            selectOnly(fm->list(), "b.spc");
            fm->findChild<QToolButton*>("bCut")->click();
            QVERIFY(QFile::remove(dir + "/Order 7/b.spc"));
        } else if (dialog == "BEdge") {
            // The folder dialog is answered with "inner", so only here does the folder change.
            expected = dir.toStdString() + "/Order 7/inner/";
        }
        fm->findChild<QToolButton*>(dialog)->click();
        answer.stop();
        // answered proves that a box really opened.
        QVERIFY(answered);
        QCOMPARE(fm->currentFolder(), expected);

        // The activation that follows, now or at the next click in the list.
        QApplication::processEvents();
        fm->activateWindow();
        QTRY_VERIFY(fm->isActiveWindow());
        QApplication::processEvents();
        QCOMPARE(fm->currentFolder(), expected);
        QVERIFY(QFile::exists(dir + "/Order 7/a.spc"));  // No deleted nothing

        // Back from another window: the program folder again.
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());
        fm->activateWindow();
        QTRY_VERIFY(fm->isActiveWindow());
        QCOMPARE(fm->currentFolder(), dir.toStdString() + "/");
    }
};

int main(int argc, char** argv) { return kalvex::testing::runWithOwnRegistry<FileManagerTest>(argc, argv); }
#include "test_file_manager.moc"
