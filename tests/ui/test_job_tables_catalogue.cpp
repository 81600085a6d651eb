// The job tables view filled by a real catalogue reload: pickers, side tape
// pickers, the notes pick list, material names from Num, the main menu's
// "Материал".

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/job/grid_support.h"
#include "platform/database/tdm.h"
#include "ui/database/database_controller.h"
#include "ui/job/job_grid.h"
#include "ui/job/job_tables_view.h"
#include "sample_database.h"

using namespace kalvex;

namespace {

QStringList itemsOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

Prompts silentPrompts() {
    Prompts p;
    p.askYesNo = [](QWidget*, const QString&) { return false; };
    p.warning = [](QWidget*, const QString&) {};
    p.information = [](QWidget*, const QString&) {};
    return p;
}

}  // namespace

class TestJobTablesCatalogue : public QObject {
    Q_OBJECT

private slots:
    void init() { messages().setLanguage(LangEnglish); }

    void reloadFillsTheDataPreparationControls() {
        QTemporaryDir dir;
        Options options;
        options.DbPath = dir.filePath("k.db").toStdString();
        options.DbPathSet = 1;
        QVERIFY(kalvex::testing::createSampleDatabase(dir.filePath("k.db")));
        TDM tdm(QStringLiteral("jobcat"));
        DatabaseController controller(tdm, options, dir.path(), nullptr, silentPrompts());
        QVERIFY(controller.ConnectDatabase());
        QVERIFY(tdm.addName(NameTable::Tapes, "Band 2 mm").has_value());
        QVERIFY(tdm.addName(NameTable::Tapes, "Band 0.4 mm").has_value());
        QVERIFY(tdm.addName(NameTable::Notes, "door").has_value());

        JobTablesView view(options);
        SheetRow sheet;
        sheet.Num = 3;  // MDF 19 mm, under an old name
        sheet.Name = "MDF (old)";
        sheet.Ind = 5;
        view.tables().rxM.append(sheet);
        DetailRow gone;
        gone.Num = 4242;  // no longer in the catalogue
        gone.Name = "Removed board";
        gone.Ind = 7;
        view.tables().rxD.append(gone);

        QMenu materialMenu;
        CatalogueTargets targets;
        targets.materialMenu = &materialMenu;
        targets.dataPreparationActive = true;
        view.fillCatalogueTargets(targets);
        QVERIFY(controller.ReloadCatalogue(targets));
        QList<QPixmap> pictures;
        for (int i = 0; i < int(controller.catalogue().size()); ++i) pictures << controller.picture(i);
        view.setCatalogue(controller.catalogue(), pictures);

        QCOMPARE(view.sheetPicker()->count(), 8);
        QCOMPARE(view.detailPicker()->count(), 8);
        const QStringList tapes = QStringList{"-"} + *tdm.nameList(NameTable::Tapes);
        QVERIFY(tapes.contains("Band 2 mm"));
        for (QComboBox* side : view.tapePickers()) QCOMPARE(itemsOf(side), tapes);
        QCOMPARE(view.detailGrid()->notePickList(), *tdm.nameList(NameTable::Notes));

        // Names follow Num; an unknown number takes the first entry.
        QCOMPARE(view.tables().rxM.rows[0].Name, std::string("MDF 19 mm"));
        QCOMPARE(view.tables().rxM.rows[0].Ind, 5);
        QCOMPARE(view.tables().rxD.rows[0].Name, controller.catalogue()[0].Mat);
        QCOMPARE(view.tables().rxD.rows[0].Ind, 0);
        QCOMPARE(view.sheetPicker()->currentIndex(), 5);
        QCOMPARE(view.detailPicker()->currentIndex(), 0);
        QCOMPARE(view.sheetGrid()->model()->index(0, SC_Name).data().toString(), QString("MDF 19 mm"));
        QVERIFY(!view.sheetGrid()->model()->index(0, SC_Name).data(JobGridModel::PictureRole).value<QPixmap>().isNull());

        // "Материал" of the main menu gives the current rows of both tables that material.
        materialMenu.actions()[2]->trigger();
        QCOMPARE(view.tables().rxM.rows[0].Num, controller.catalogue()[2].Num);
        QCOMPARE(view.tables().rxD.rows[0].Num, controller.catalogue()[2].Num);
        QCOMPARE(view.sheetPicker()->currentIndex(), 2);
        QCOMPARE(view.detailPicker()->currentIndex(), 2);
    }
};

QTEST_MAIN(TestJobTablesCatalogue)
#include "test_job_tables_catalogue.moc"
