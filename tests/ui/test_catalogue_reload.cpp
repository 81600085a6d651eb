// The catalogue reload into pickers, the stock list, the "Материал" menu and
// the data-preparation controls.

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "platform/database/tdm.h"
#include "ui/database/connection_dialog.h"
#include "ui/database/database_controller.h"
#include "ui/database/lamp.h"
#include "sample_database.h"

using namespace kalvex;

namespace {

// Stands in for the dialogs: warning and error texts are kept in order, information is dropped and
// every yes/no question is answered no. The lambdas capture this, so the Recorder must outlive
// whatever holds the returned Prompts.
struct Recorder {
    QStringList warnings, errors;
    Prompts prompts() {
        Prompts p;
        p.askYesNo = [](QWidget*, const QString&) { return false; };
        p.warning = [this](QWidget*, const QString& text) { warnings << text; };
        p.information = [](QWidget*, const QString&) {};
        p.error = [this](QWidget*, const QString& text) { errors << text; };
        return p;
    }
};

// A ready controller over a new sample database in its own folder.
struct Fixture {
    // Members are built in this order, and the order matters: dir must exist before withPath uses
    // its path, and recorder must be built before controller takes its prompts and destroyed after
    // it.
    QTemporaryDir dir;
    TDM tdm;
    Options options;
    Recorder recorder;
    DatabaseController controller;
    Lamp lamp;

    // tdm is named by the caller so each test uses its own connection name. The lamp is attached
    // before ConnectDatabase runs; the tests read its colour and tooltip after later reloads.
    explicit Fixture(const char* name)
        : tdm(QString::fromLatin1(name)),
          options(withPath(dir.filePath(QStringLiteral("k.db")))),
          controller(tdm, options, dir.path(), nullptr, recorder.prompts()) {
        controller.setLamp(&lamp);
        controller.ConnectDatabase();
    }
    // Creates the sample database file at path, ignoring whether that succeeded, and returns
    // options that point at it with DbPathSet marked.
    static Options withPath(const QString& path) {
        kalvex::testing::createSampleDatabase(path);
        Options o;
        o.DbPath = path.toStdString();
        o.DbPathSet = 1;
        return o;
    }
};

// Collects every item text in box order; an empty box gives an empty list.
QStringList itemsOf(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    return items;
}

// The eight sample materials sorted by name, the order every list is expected to take after a
// reload.
const QStringList kSampleNameOrder = {"Chipboard 16 mm oak", "Chipboard 16 mm white", "Float glass 4 mm",
                                      "Float glass 6 mm",    "HDF 3 mm",              "MDF 19 mm",
                                      "Mirror 4 mm",         "Plywood 18 mm birch"};
// The Num of the material at the same position in kSampleNameOrder; for example position 0,
// "Chipboard 16 mm oak", has Num 2 and position 5, "MDF 19 mm", has Num 3.
const QList<int> kSampleNumOrder = {2, 1, 6, 7, 5, 3, 8, 4};

}  // namespace

class TestCatalogueReload : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function, so the texts compared below are the English ones.
    void init() { messages().setLanguage(LangEnglish); }

    void fillsEveryListInNameOrderWithNum();
    void threeMaterialsGiveThreeEntriesEverywhere();
    void dataPreparationStepsRunOnlyOnThatPage();
    void pickersKeepTheirChoice();
    void unreadablePictureDoesNotStopTheReload();
    void failureWarnsTurnsLampRedAndReconnects();
    void brokenTablesLeadToTheDialog();
    void nothingHappensBeforeTheDatabaseIsReady();
};

void TestCatalogueReload::fillsEveryListInNameOrderWithNum() {
    Fixture f("r1");
    QVERIFY(f.controller.databaseReady());
    QComboBox m, d;
    QListWidget lvm;
    QMenu menu;
    QList<int> chosen;
    CatalogueTargets t;
    t.CBMaterialM = &m;
    t.CBMaterialD = &d;
    t.LVM = &lvm;
    t.materialMenu = &menu;
    // The menu reports a chosen material through this callback, passing the action's data.
    t.materialChosen = [&](int ind) { chosen << ind; };
    QVERIFY(f.controller.ReloadCatalogue(t));

    // Both material pickers must list the names in sorted order, keep each material's Num as item
    // data, and show an icon for every item.
    for (QComboBox* box : {&m, &d}) {
        QCOMPARE(itemsOf(*box), kSampleNameOrder);
        for (int i = 0; i < box->count(); ++i) {
            QCOMPARE(box->itemData(i).toInt(), kSampleNumOrder[i]);
            QVERIFY(!box->itemIcon(i).isNull());
        }
    }
    // The controller's own catalogue follows the same order, so cat[i] lines up with item i of
    // each list; cat[0] is the oak chipboard with KW 4.4 and cat[5] is the MDF with KW 4.0.
    const Catalogue& cat = f.controller.catalogue();
    QCOMPARE(int(cat.size()), 8);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(cat[i].Num, kSampleNumOrder[i]);
        QCOMPARE(QString::fromStdString(cat[i].Mat), kSampleNameOrder[i]);
    }
    QCOMPARE(cat[0].KW, 4.4);
    QCOMPARE(cat[5].KW, 4.0);
    // One small and one large picture per material, 16 x 16 and 32 x 32.
    QCOMPARE(f.controller.images16().size(), 8);
    QCOMPARE(f.controller.images32().size(), 8);
    QCOMPARE(f.controller.images16()[0].size(), QSize(16, 16));
    QCOMPARE(f.controller.images32()[0].size(), QSize(32, 32));

    QCOMPARE(lvm.count(), 8);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(lvm.item(i)->text(), kSampleNameOrder[i]);
        QCOMPARE(lvm.item(i)->data(Qt::UserRole).toInt(), kSampleNumOrder[i]);
    }

    // Unlike the pickers and the stock list, the menu stores the catalogue position as data, not
    // the Num: action 0 carries 0 although its material has Num 2.
    const QList<QAction*> actions = menu.actions();
    QCOMPARE(actions.size(), 8);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(actions[i]->text(), kSampleNameOrder[i]);
        QCOMPARE(actions[i]->data().toInt(), i);
        // The item shows the top-left 15 x 15 of the material's picture.
        const QImage shown = actions[i]->icon().pixmap(15, 15).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage corner =
            f.controller.picture(i).copy(0, 0, 15, 15).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, corner);
    }
    // Action 3 is "Float glass 6 mm" (Num 7); triggering it passes its position 3, not 7, to
    // materialChosen.
    actions[3]->trigger();
    QCOMPARE(chosen, QList<int>{3});

    // A second reload replaces, never appends.
    QVERIFY(f.controller.ReloadCatalogue(t));
    QCOMPARE(m.count(), 8);
    QCOMPARE(lvm.count(), 8);
    QCOMPARE(menu.actions().size(), 8);
}

// Deleting Nums 1 to 5 leaves only 6, 7 and 8, the two float glasses and the mirror.
void TestCatalogueReload::threeMaterialsGiveThreeEntriesEverywhere() {
    Fixture f("r2");
    for (int num : {1, 2, 3, 4, 5}) QVERIFY(f.tdm.deleteMaterial(num));
    QComboBox m, d;
    QListWidget lvm;
    QMenu menu;
    CatalogueTargets t;
    t.CBMaterialM = &m;
    t.CBMaterialD = &d;
    t.LVM = &lvm;
    t.materialMenu = &menu;
    QVERIFY(f.controller.ReloadCatalogue(t));
    const QStringList names = {"Float glass 4 mm", "Float glass 6 mm", "Mirror 4 mm"};
    QCOMPARE(itemsOf(m), names);
    QCOMPARE(itemsOf(d), names);
    QCOMPARE(lvm.count(), 3);
    QCOMPARE(menu.actions().size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(lvm.item(i)->text(), names[i]);
        // The menu data is renumbered from 0 for the shortened catalogue instead of keeping the
        // old positions 2, 3 and 7.
        QCOMPARE(menu.actions()[i]->data().toInt(), i);
    }
}

void TestCatalogueReload::dataPreparationStepsRunOnlyOnThatPage() {
    Fixture f("r3");
    QComboBox sides[4];
    // The tape pickers start with a stale entry so that a refill shows up as its disappearance.
    for (QComboBox& s : sides) s.addItems({"-", "old tape"});
    QStringList notesGiven;
    int namesRefreshed = 0, pickersSelected = 0;
    CatalogueTargets t;
    t.tapePickers = {&sides[0], &sides[1], &sides[2], &sides[3]};
    t.fillNotePickList = [&](const QStringList& notes) { notesGiven = notes; };
    t.refreshJobMaterialNames = [&](const Catalogue& c) { namesRefreshed = int(c.size()); };
    t.selectMaterialPickers = [&] { ++pickersSelected; };

    // Another page (the stock page): the tape pickers stay as they are.
    t.dataPreparationActive = false;
    QVERIFY(f.controller.ReloadCatalogue(t));
    QCOMPARE(itemsOf(sides[0]), (QStringList{"-", "old tape"}));
    QVERIFY(notesGiven.isEmpty());
    QCOMPARE(namesRefreshed + pickersSelected, 0);
    // A reload off the data-preparation page leaves the lamp red; only the reload below turns it
    // green.
    QCOMPARE(f.lamp.color(), QColor(Qt::red));

    t.dataPreparationActive = true;
    QVERIFY(f.controller.ReloadCatalogue(t));
    const QStringList tapes = *f.tdm.nameList(NameTable::Tapes);
    // Each side picker is rebuilt as a "-" entry followed by the stored tape names, dropping "old
    // tape".
    for (QComboBox& s : sides) QCOMPARE(itemsOf(s), QStringList{"-"} + tapes);
    QCOMPARE(notesGiven, *f.tdm.nameList(NameTable::Notes));
    // The job-name callback receives the whole catalogue of eight, and the picker selection runs
    // once per reload.
    QCOMPARE(namesRefreshed, 8);
    QCOMPARE(pickersSelected, 1);
    QCOMPARE(f.lamp.color(), QColor(Qt::green));
    QCOMPARE(f.lamp.toolTip(), QStringLiteral("Database connection is successful"));
}

void TestCatalogueReload::pickersKeepTheirChoice() {
    Fixture f("r4");
    QComboBox m;
    // The spy counts currentIndexChanged; clearing it after the user's own choice leaves only what
    // the reload emits.
    QSignalSpy changes(&m, &QComboBox::currentIndexChanged);
    CatalogueTargets t;
    t.CBMaterialM = &m;
    QVERIFY(f.controller.ReloadCatalogue(t));
    m.setCurrentIndex(5);
    changes.clear();
    QVERIFY(f.controller.ReloadCatalogue(t));
    // The catalogue is unchanged, so index 5 still names the same material.
    QCOMPARE(m.currentIndex(), 5);
    // Refilling is not a choice by the user.
    QCOMPARE(changes.count(), 0);
}

void TestCatalogueReload::unreadablePictureDoesNotStopTheReload() {
    Fixture f("r5");
    // The name sorts ahead of every sample name, so this material lands at position 0; its picture
    // bytes are not an image.
    QVERIFY(f.tdm.addMaterial(QStringLiteral("AAA no picture"), 1, QByteArray("garbage bytes")));
    QComboBox m;
    QMenu menu;
    CatalogueTargets t;
    t.CBMaterialM = &m;
    t.materialMenu = &menu;
    QVERIFY(f.controller.ReloadCatalogue(t));
    QCOMPARE(m.count(), 9);
    QCOMPARE(m.itemText(0), QStringLiteral("AAA no picture"));
    // The material still gets a non-empty picture and the reload raises no warning.
    QVERIFY(!f.controller.picture(0).isNull());
    QVERIFY(f.recorder.warnings.isEmpty());
}

void TestCatalogueReload::failureWarnsTurnsLampRedAndReconnects() {
    Fixture f("r6");
    QComboBox m;
    CatalogueTargets t;
    t.CBMaterialM = &m;
    t.dataPreparationActive = true;
    QVERIFY(f.controller.ReloadCatalogue(t));
    QCOMPARE(f.lamp.color(), QColor(Qt::green));

    // Closing the connection makes the next reload fail.
    f.tdm.close();
    QVERIFY(!f.controller.ReloadCatalogue(t));
    QCOMPARE(f.recorder.warnings, QStringList{QStringLiteral("An error has occurred while connecting to database")});
    // The failed reload left the picker as it was.
    QCOMPARE(m.count(), 8);
    // ConnectDatabase ran and made the connection again from the stored path:
    // the lamp shows that, not the failure before it.
    QVERIFY(f.tdm.isOpen());
    QVERIFY(f.controller.databaseReady());
    QCOMPARE(f.lamp.color(), QColor(Qt::green));
    // The reconnected database reloads normally again.
    QVERIFY(f.controller.ReloadCatalogue(t));

    // When it cannot be made again (the file has gone, the dialog closed
    // without a connection) the lamp stays red.
    const QString file = f.tdm.path();
    f.tdm.close();
    QVERIFY(QFile::remove(file));
    // The stored file is gone, so reconnection falls back to the connection dialog; this
    // replacement answers it at once as rejected instead of waiting for the user.
    f.controller.execDialog = [](TfrmCDB&) { return int(QDialog::Rejected); };
    QVERIFY(!f.controller.ReloadCatalogue(t));
    QVERIFY(!f.controller.databaseReady());
    QCOMPARE(f.lamp.color(), QColor(Qt::red));
    QCOMPARE(f.lamp.toolTip(), QStringLiteral("An error has occurred while connecting to database"));
}

// Dropping one table leaves the connection open but the tables broken, so the reload fails and the
// reconnection goes on to the dialog.
void TestCatalogueReload::brokenTablesLeadToTheDialog() {
    Fixture f("r7");
    {
        QSqlQuery q(f.tdm.database());
        QVERIFY(q.exec(QStringLiteral("DROP TABLE rxN")));
    }
    const QString other = f.dir.filePath(QStringLiteral("other.db"));
    QVERIFY(kalvex::testing::createSampleDatabase(other));
    TfrmCDB* dialog = f.controller.dialog();
    // A zero-delay single shot runs only once control reaches the event loop, here while the
    // dialog is up; it points EPath at the second sample database, then presses bO and bCl.
    QTimer::singleShot(0, dialog, [dialog, other] {
        dialog->findChild<QLineEdit*>(QStringLiteral("EPath"))->setText(other);
        dialog->findChild<QPushButton*>(QStringLiteral("bO"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("bCl"))->click();
    });
    CatalogueTargets t;
    QVERIFY(!f.controller.ReloadCatalogue(t));
    // The reload's warning, then the failed reconnection's error before the dialog.
    const QStringList text{QStringLiteral("An error has occurred while connecting to database")};
    QCOMPARE(f.recorder.warnings, text);
    QCOMPARE(f.recorder.errors, text);
    // After the dialog both the open connection and the stored options point at the new file.
    QCOMPARE(f.tdm.path(), other);
    QCOMPARE(QString::fromStdString(f.options.DbPath), other);
    QVERIFY(f.controller.ReloadCatalogue(t));
}

// No ConnectDatabase call is made here, so the controller never becomes ready.
void TestCatalogueReload::nothingHappensBeforeTheDatabaseIsReady() {
    QTemporaryDir dir;
    TDM tdm(QStringLiteral("r8"));
    Options options;
    Recorder recorder;
    DatabaseController controller(tdm, options, dir.path(), nullptr, recorder.prompts());
    QComboBox m;
    m.addItem(QStringLiteral("kept"));
    CatalogueTargets t;
    t.CBMaterialM = &m;
    // The reload refuses without touching the picker or prompting the user.
    QVERIFY(!controller.ReloadCatalogue(t));
    QCOMPARE(m.count(), 1);
    QVERIFY(recorder.warnings.isEmpty());
    QVERIFY(recorder.errors.isEmpty());
}

// QTEST_MAIN supplies main, creating the application and running each private slot; the moc
// include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestCatalogueReload)
#include "test_catalogue_reload.moc"
