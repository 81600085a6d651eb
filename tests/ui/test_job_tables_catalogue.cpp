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
#include "core/job/summary.h"
#include "platform/database/tdm.h"
#include "ui/database/database_controller.h"
#include "ui/job/job_grid.h"
#include "ui/job/job_tables_view.h"
#include "sample_database.h"

using namespace kalvex;

namespace {

// Collects every item text of a combo box in order, so a picker's whole list can be compared with
// one QCOMPARE.
QStringList itemsOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// Prompt callbacks that answer no to every yes/no question and drop warnings and information
// texts, so the controller never waits on a dialog during the test.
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
    // Each test starts in English because the status and tooltip texts compared below come from
    // the message tables of the current language.
    void init() { messages().setLanguage(LangEnglish); }

    void reloadFillsTheDataPreparationControls() {
        QTemporaryDir dir;
        Options options;
        options.DbPath = dir.filePath("k.db").toStdString();
        options.DbPathSet = 1;
        // The sample file must exist before ConnectDatabase, which connects to the path set in the
        // options.
        QVERIFY(kalvex::testing::createSampleDatabase(dir.filePath("k.db")));
        TDM tdm(QStringLiteral("jobcat"));
        DatabaseController controller(tdm, options, dir.path(), nullptr, silentPrompts());
        QVERIFY(controller.ConnectDatabase());
        // These names are added after connecting, so finding them in the tape pickers and the
        // notes list shows that the reload reads them from the database.
        QVERIFY(tdm.addName(NameTable::Tapes, "Band 2 mm").has_value());
        QVERIFY(tdm.addName(NameTable::Tapes, "Band 0.4 mm").has_value());
        QVERIFY(tdm.addName(NameTable::Notes, "door").has_value());

        JobTablesView view(options);
        // A sheet row with a stale name but a Num that is in the catalogue; the reload must
        // replace the name and keep its position 5.
        SheetRow sheet;
        sheet.Num = 3;  // MDF 19 mm, under an old name
        sheet.Name = "MDF (old)";
        sheet.Ind = 5;
        view.tables().rxM.append(sheet);
        // A detail row whose Num has no catalogue entry, to check that it keeps its name and Num
        // and only loses its position.
        DetailRow gone;
        gone.Num = 4242;  // no longer in the catalogue
        gone.Name = "Removed board";
        gone.Ind = 7;
        view.tables().rxD.append(gone);

        // The menu is passed in through the targets so the reload can fill it; its third action is
        // triggered at the end of the test.
        QMenu materialMenu;
        CatalogueTargets targets;
        targets.materialMenu = &materialMenu;
        targets.dataPreparationActive = true;
        // The view puts its own pickers and grids into the targets before the controller fills
        // them, with dataPreparationActive set.
        view.fillCatalogueTargets(targets);
        QVERIFY(controller.ReloadCatalogue(targets));
        QList<QPixmap> pictures;
        // One picture per catalogue index, handed to the view together with the catalogue.
        for (int i = 0; i < int(controller.catalogue().size()); ++i) pictures << controller.picture(i);
        view.setCatalogue(controller.catalogue(), pictures);

        // The sample catalogue holds eight materials, so each picker lists eight items.
        QCOMPARE(view.sheetPicker()->count(), 8);
        QCOMPARE(view.detailPicker()->count(), 8);
        // Each side tape picker lists "-" first and then the tape names in the database's order.
        const QStringList tapes = QStringList{"-"} + *tdm.nameList(NameTable::Tapes);
        QVERIFY(tapes.contains("Band 2 mm"));
        for (QComboBox* side : view.tapePickers()) QCOMPARE(itemsOf(side), tapes);
        QCOMPARE(view.detailGrid()->notePickList(), *tdm.nameList(NameTable::Notes));

        // Names and positions follow Num; an unknown number keeps its row
        // and marks it, it never takes another material.
        QCOMPARE(view.tables().rxM.rows[0].Name, std::string("MDF 19 mm"));
        QCOMPARE(view.tables().rxM.rows[0].Ind, 5);
        QCOMPARE(view.tables().rxD.rows[0].Name, std::string("Removed board"));
        QCOMPARE(view.tables().rxD.rows[0].Num, 4242);
        QCOMPARE(view.tables().rxD.rows[0].Ind, -1);
        // The sheet picker follows the first sheet row's Ind 5, while the detail picker shows
        // nothing (-1) for the unknown material.
        QCOMPARE(view.sheetPicker()->currentIndex(), 5);
        QCOMPARE(view.detailPicker()->currentIndex(), -1);
        QCOMPARE(view.sheetGrid()->model()->index(0, SC_Name).data().toString(), QString("MDF 19 mm"));
        // A row on a known material carries a picture in the grid's picture role.
        QVERIFY(!view.sheetGrid()->model()->index(0, SC_Name).data(JobGridModel::PictureRole).value<QPixmap>().isNull());

        // "Материал" of the main menu gives the current rows of both tables that material.
        materialMenu.actions()[2]->trigger();
        // Both rows take the Num of catalogue entry 2, and the detail row that was marked gets Ind
        // 2 back, so both pickers move to 2.
        QCOMPARE(view.tables().rxM.rows[0].Num, controller.catalogue()[2].Num);
        QCOMPARE(view.tables().rxD.rows[0].Num, controller.catalogue()[2].Num);
        QCOMPARE(view.tables().rxD.rows[0].Ind, 2);
        QCOMPARE(view.sheetPicker()->currentIndex(), 2);
        QCOMPARE(view.detailPicker()->currentIndex(), 2);
    }

    // Two workstations on one database file: what the first changes in the
    // catalogue reaches the second's job rows at its next reload.
    void changesOfAnotherWorkstationReachTheRows() {
        QTemporaryDir dir;
        const QString file = dir.filePath("shared.db");
        QVERIFY(kalvex::testing::createSampleDatabase(file));
        Options options;
        options.DbPath = file.toStdString();
        options.DbPathSet = 1;
        // A second TDM opened directly on the same file acts as the other workstation, with no
        // controller of its own.
        TDM other(QStringLiteral("jobcat-a"));
        QVERIFY(other.open(file));
        TDM tdm(QStringLiteral("jobcat-b"));
        DatabaseController controller(tdm, options, dir.path(), nullptr, silentPrompts());
        QVERIFY(controller.ConnectDatabase());

        JobTablesView view(options);
        QList<StatusMessage> said;
        // Every status message the view emits is recorded, to check that a vanished material is
        // reported exactly once.
        connect(&view, &JobTablesView::statusRequested, this, [&](const StatusMessage& m) { said << m; });
        // The reload of the first test, repeated with an empty picture list so it can run several
        // times.
        auto reload = [&] {
            CatalogueTargets targets;
            targets.dataPreparationActive = true;
            view.fillCatalogueTargets(targets);
            QVERIFY(controller.ReloadCatalogue(targets));
            view.setCatalogue(controller.catalogue(), {});
        };
        // Builders for rows with a Num, a name and fixed X and Y; Ind is left to the reload.
        auto sheetOf = [](int num, const char* name) {
            SheetRow r;
            r.Num = num;
            r.Name = name;
            r.X = 2440;
            r.Y = 1220;
            return r;
        };
        auto detailOf = [](int num, const char* name) {
            DetailRow r;
            r.Num = num;
            r.Name = name;
            r.X = 500;
            r.Y = 400;
            return r;
        };
        // Material 5 is used by one sheet row and two detail rows, so the later report must list
        // all three.
        view.tables().rxM.append(sheetOf(5, "HDF 3 mm"));
        view.tables().rxM.append(sheetOf(6, "Float glass 4 mm"));
        view.tables().rxD.append(detailOf(6, "Float glass 4 mm"));
        view.tables().rxD.append(detailOf(5, "HDF 3 mm"));
        view.tables().rxD.append(detailOf(5, "HDF 3 mm"));
        reload();
        // Before any change, Num 5 is at position 4 and Num 6 at position 2 of the name-sorted
        // catalogue, and nothing is reported.
        QCOMPARE(view.tables().rxM.rows[0].Ind, 4);
        QCOMPARE(view.tables().rxM.rows[1].Ind, 2);
        QVERIFY(said.isEmpty());

        // The first workstation renames the glass so that it sorts last and
        // deletes the HDF.
        QVERIFY(other.setMaterialName(6, QStringLiteral("Tempered glass 4 mm")));
        QVERIFY(other.deleteMaterial(5));
        // After this reload the renamed glass sorts to the end, and Num 5 is no longer in the
        // catalogue.
        reload();

        const SheetTable& rxM = view.tables().rxM;
        const DetailTable& rxD = view.tables().rxD;
        // No row is removed for a vanished material; both tables keep their counts.
        QCOMPARE(rxM.size(), std::size_t(2));
        QCOMPARE(rxD.size(), std::size_t(3));
        QCOMPARE(rxM.rows[1].Name, std::string("Tempered glass 4 mm"));
        QCOMPARE(rxM.rows[1].Ind, 6);  // last of seven
        QCOMPARE(rxD.rows[0].Ind, 6);
        // Catalogue entry 6 is the renamed glass with its Num 6 unchanged; the deletion left seven
        // entries.
        QCOMPARE(controller.catalogue()[6].Num, 6);
        // Each row on the deleted material keeps its Num and old name but gets Ind -1.
        for (int num : {rxM.rows[0].Num, rxD.rows[1].Num, rxD.rows[2].Num}) QCOMPARE(num, 5);
        for (const std::string& name : {rxM.rows[0].Name, rxD.rows[1].Name, rxD.rows[2].Name})
            QCOMPARE(name, std::string("HDF 3 mm"));
        for (int ind : {rxM.rows[0].Ind, rxD.rows[1].Ind, rxD.rows[2].Ind}) QCOMPARE(ind, -1);
        // The sheet picker shows the first sheet row, which is marked, so -1; the detail picker
        // shows the first detail row, the glass at 6.
        QCOMPARE(view.sheetPicker()->currentIndex(), -1);
        QCOMPARE(view.detailPicker()->currentIndex(), 6);

        // One error status names the material once and lists its sheet and detail rows by 1-based
        // number after the text of message 372.
        QCOMPARE(said.size(), 1);
        QCOMPARE(QString::fromStdString(said[0].text),
                 QString::fromStdString(Text(372)) + "\"HDF 3 mm\" (sheet rows 1, detail rows 2, 3)");
        QCOMPARE(said[0].icon, IconError);

        // The grid shows the marked rows: no picture, a tip, the gone role.
        const QModelIndex hdf = view.sheetGrid()->model()->index(0, SC_Name);
        QCOMPARE(hdf.data().toString(), QString("HDF 3 mm"));
        QVERIFY(hdf.data(JobGridModel::GoneMaterialRole).toBool());
        QVERIFY(hdf.data(JobGridModel::PictureRole).value<QPixmap>().isNull());
        QCOMPARE(hdf.data(Qt::ToolTipRole).toString(), QString::fromStdString(Text(377)));
        // A row on a material still in the catalogue has neither the gone role nor a tooltip.
        const QModelIndex glass = view.sheetGrid()->model()->index(1, SC_Name);
        QVERIFY(!glass.data(JobGridModel::GoneMaterialRole).toBool());
        QVERIFY(!glass.data(Qt::ToolTipRole).isValid());

        // Only when this environment variable holds a file path is the view shown and a screenshot
        // saved there; otherwise the view stays hidden.
        if (const QByteArray shot = qgetenv("KALVEX_GONE_MATERIAL_SHOT"); !shot.isEmpty()) {
            view.resize(1000, 500);
            view.show();
            QTest::qWait(100);
            QVERIFY(view.grab().save(QString::fromLocal8Bit(shot)));
        }

        // Told once: the next reload keeps the marks and says nothing.
        reload();
        // The mark stays on the row, but no second status is emitted.
        QCOMPARE(said.size(), 1);
        QCOMPARE(rxM.rows[0].Ind, -1);

        // Total Areas and the calculation refuse the rows, naming them.
        const SummaryResult summary = ComputeSummary(view.tables(), controller.catalogue(), options);
        // With a marked row the summary is not shown; its status lists the sheet rows after the
        // text of message 375.
        QVERIFY(!summary.show);
        QCOMPARE(QString::fromStdString(summary.status.text),
                 QString::fromStdString(Text(375)) + "\"HDF 3 mm\" (sheet rows 1)");
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test, with init before each
// one.
QTEST_MAIN(TestJobTablesCatalogue)
#include "test_job_tables_catalogue.moc"
