// The settings-page sections over the database: catalogue grid GMN with the
// material panel bAEM, tape grid GE and notes grid SDBGNote.

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>
#include <stdexcept>

#include "core/app/messages.h"
#include "platform/database/tdm.h"
#include "ui/database/catalogue_models.h"
#include "ui/database/catalogue_section.h"
#include "ui/database/database_controller.h"
#include "ui/database/name_sections.h"

using namespace kalvex;

namespace {

// Stands in for the dialogs: every question, information and warning text is recorded in order.
// Questions take their answers from the front of answers and get no once the list is used up; no
// error prompt is set.
struct Script {
    QStringList questions, informations, warnings;
    QList<bool> answers;
    Prompts prompts() {
        Prompts p;
        p.askYesNo = [this](QWidget*, const QString& t) {
            questions << t;
            return answers.isEmpty() ? false : answers.takeFirst();
        };
        p.information = [this](QWidget*, const QString& t) { informations << t; };
        p.warning = [this](QWidget*, const QString& t) { warnings << t; };
        return p;
    }
};

// Each test gets its own folder and connection name; the tests below expect the database opened
// here to hold the same eight sample materials the catalogue grid shows.
struct Db {
    QTemporaryDir dir;
    TDM tdm;
    explicit Db(const char* name) : tdm(QString::fromLatin1(name)) {
        QVERIFY(tdm.open(dir.filePath(QStringLiteral("k.db"))));
    }
    // Writes a 20 x 10 picture of one colour in the given format and returns its path; whether the
    // save worked is not checked.
    QString writeImage(const QString& fileName, const char* format, QColor colour) {
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(fileName);
        image.save(path, format);
        return path;
    }
};

// findChild searches all descendants by object name; a missing child is reported by name on the
// log and comes back null.
template <class T>
T* child(QWidget* parent, const char* name) {
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    if (!w) qWarning("no child %s", name);
    return w;
}

QStringList itemsOf(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    return items;
}

// Returns the first row holding name, or -1 when no row does.
int rowOfName(NameTableModel* model, const QString& name) {
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->nameAt(i) == name) return i;
    return -1;
}

}  // namespace

class TestCatalogueSection : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function, so the texts compared below are the English ones.
    void init() { messages().setLanguage(LangEnglish); }

    void catalogueGridAndPanelControls();
    void kerfCellRefusesEmptyAndUnreasonableWidths();
    void storingNeedsAPictureAndAName_data();
    void storingNeedsAPictureAndAName();
    void pictureFileSetsTheName_data();
    void pictureFileSetsTheName();
    void addingStoresABitmap();
    void editingChangesTheMaterialAndTellsTheJobTables();
    void deletingAsksThenTakesStockAndJobRows();
    void aSecondMaterialOfTheSameNameIsRefused();
    void materialDeletedOnAnotherWorkstation();
    void tapeRenameReachesPickersButNotTheDashEntry();
    void renamedNameDeletedOnAnotherWorkstation_data();
    void renamedNameDeletedOnAnotherWorkstation();
    void tapeInsertAndEnterAppend();
    void deletingMarkedTapesAsksFirst();
    void notesGridKeys();
    void textsFollowTheLanguage();
};

void TestCatalogueSection::catalogueGridAndPanelControls() {
    Db db("s1");
    Script script;
    CatalogueSection section(db.tdm, script.prompts());
    section.resize(640, 480);
    section.show();
    section.activate();
    // The grid opens on the first row, and its columns take 63 and 30 percent of the viewport with
    // integer division; a 600-pixel viewport gives 378 and 180.
    auto* gmn = child<DbGrid>(&section, "GMN");
    QVERIFY(gmn);
    QCOMPARE(gmn->model()->rowCount(), 8);
    QCOMPARE(gmn->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name of Material"));
    QCOMPARE(gmn->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kerf Width"));
    QCOMPARE(gmn->model()->index(0, 0).data().toString(), QStringLiteral("Chipboard 16 mm oak"));
    QCOMPARE(gmn->model()->index(0, 1).data().toString(), QStringLiteral("4.4"));
    QCOMPARE(gmn->currentIndex().row(), 0);
    const int width = gmn->viewport()->width();
    QCOMPARE(gmn->columnWidth(0), width * 63 / 100);
    QCOMPARE(gmn->columnWidth(1), width * 30 / 100);
    QCOMPARE(child<QToolButton>(&section, "bpDB")->text(), QStringLiteral("Main Actions"));

    for (const char* name : {"LMat", "PMat", "lMKW"}) QVERIFY(child<QLabel>(&section, name));
    QVERIFY(child<QLineEdit>(&section, "Emat"));
    QVERIFY(child<QDoubleSpinBox>(&section, "EKW"));
    for (const char* name : {"bLPic", "bMAE", "bCloseM"}) QVERIFY(child<QPushButton>(&section, name));
    auto* panel = child<QGroupBox>(&section, "bAEM");
    // The material panel stays hidden until openAdd and carries the add-mode texts once open.
    QVERIFY(!panel->isVisible());
    section.openAdd();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->title(), QStringLiteral("Material"));
    QCOMPARE(child<QLabel>(&section, "LMat")->text(), QStringLiteral("New Material"));
    QCOMPARE(child<QPushButton>(&section, "bMAE")->text(), QStringLiteral("Add"));
    QCOMPARE(child<QPushButton>(&section, "bLPic")->text(), QStringLiteral("Load Image"));
    // Over the grid, 100 pixels from the top, centred.
    QCOMPARE(panel->y(), 100);
    // A tolerance of one pixel allows for how halving an odd width rounds.
    QVERIFY(qAbs(panel->x() - (section.width() - panel->width()) / 2) <= 1);
    QTest::mouseClick(child<QPushButton>(&section, "bCloseM"), Qt::LeftButton);
    QVERIFY(!panel->isVisible());
}

void TestCatalogueSection::kerfCellRefusesEmptyAndUnreasonableWidths() {
    Db db("s2");
    Script script;
    CatalogueSection section(db.tdm, script.prompts());
    section.activate();
    DbGrid* gmn = section.grid();
    const int row = section.model()->rowOfNum(3);
    const QModelIndex kw = section.model()->index(row, MaterialTableModel::ColKW);
    QAbstractItemDelegate* delegate = gmn->itemDelegate();
    QStyleOptionViewItem option;
    // The delegate's editor for a kerf cell is a line edit that drops minus signs and takes a
    // comma as the decimal separator, so "-3,-5" becomes "3,5" and is stored as 3.5.
    QWidget* editor = delegate->createEditor(gmn->viewport(), option, kw);
    auto* edit = qobject_cast<QLineEdit*>(editor);
    QVERIFY(edit);
    QTest::keyClicks(edit, QStringLiteral("-3,-5"));
    QCOMPARE(edit->text(), QStringLiteral("3,5"));
    delegate->setModelData(edit, section.model(), kw);
    QCOMPARE(*db.tdm.material(3)->KW, 3.5);
    // The editor was created for this call only and is removed here.
    delete editor;

    // The model refuses what is not a kerf width, an empty cell and a width
    // no saw has (it would leave every detail unplaced), and says why.
    for (const QString& bad : {QStringLiteral("-2"), QStringLiteral("abc"), QString(), QStringLiteral("99999999"),
                               QStringLiteral("20.01"), QStringLiteral("inf")}) {
        script.warnings.clear();
        QVERIFY2(!section.model()->setData(kw, bad, Qt::EditRole), qPrintable(bad));
        // Each refused value gives the same warning naming the accepted range.
        QCOMPARE(script.warnings, QStringList{QStringLiteral("Input Data Error: Kerf Width 0 - 20")});
    }
    QCOMPARE(*db.tdm.material(3)->KW, 3.5);
    // Both ends of the range are accepted: 20 and 0 are stored, while 20.01 above was refused.
    QVERIFY(section.model()->setData(kw, QStringLiteral("20"), Qt::EditRole));
    QCOMPARE(*db.tdm.material(3)->KW, 20.0);
    QVERIFY(section.model()->setData(kw, QStringLiteral("0"), Qt::EditRole));
    QCOMPARE(*db.tdm.material(3)->KW, 0.0);
    QVERIFY(section.model()->setData(kw, QStringLiteral("3,5"), Qt::EditRole));

    // Names are edited in the grid too.
    const QModelIndex mat = section.model()->index(row, MaterialTableModel::ColMat);
    // A name with quotes is stored exactly as typed.
    QVERIFY(section.model()->setData(mat, QStringLiteral("MDF 19 mm \"E1\""), Qt::EditRole));
    QCOMPARE(db.tdm.material(3)->Mat, QStringLiteral("MDF 19 mm \"E1\""));
}

void TestCatalogueSection::storingNeedsAPictureAndAName_data() {
    // The picture check comes before the name check, so with no picture even an empty name gets
    // the picture message; a name of spaces counts as no name.
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("no picture") << false << "Walnut" << "The image should be loaded";
    QTest::newRow("no picture, no name") << false << "" << "The image should be loaded";
    QTest::newRow("blank name") << true << "   " << "The material name needs to be entered";
}

void TestCatalogueSection::storingNeedsAPictureAndAName() {
    QFETCH(bool, withPicture);
    QFETCH(QString, name);
    QFETCH(QString, message);
    Db db("s3");
    Script script;
    CatalogueSection section(db.tdm, script.prompts());
    section.show();
    section.activate();
    section.openAdd();
    if (withPicture) QVERIFY(section.loadPicture(db.writeImage("walnut.bmp", "BMP", Qt::darkRed)));
    child<QLineEdit>(&section, "Emat")->setText(name);
    QTest::mouseClick(child<QPushButton>(&section, "bMAE"), Qt::LeftButton);
    QCOMPARE(script.informations, QStringList{message});
    // Each refusal gives exactly one information and leaves the catalogue at eight materials.
    QCOMPARE(int(db.tdm.materials()->size()), 8);
}

void TestCatalogueSection::pictureFileSetsTheName_data() {
    // A loaded picture file gives the material name from its file name up to the first dot, so
    // "white.board.16.bmp" gives "white"; a file that fails to load leaves the typed name and an
    // empty preview.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("name");
    QTest::newRow("jpeg") << "oak.jpg" << QByteArray("JPEG") << true << "oak";
    QTest::newRow("bitmap, several dots") << "white.board.16.bmp" << QByteArray("BMP") << true << "white";
    QTest::newRow("jpeg named .jpeg") << "glass.jpeg" << QByteArray("JPEG") << true << "glass";
    // Only a lower-case "bmp" ending is read as a bitmap; the rest as JPEG.
    QTest::newRow("BMP in capitals") << "upper.BMP" << QByteArray("BMP") << false << "kept";
    // These bytes are a bitmap, but the ".jpg" ending makes them read as JPEG, and the load fails.
    QTest::newRow("bitmap named .jpg") << "liar.jpg" << QByteArray("BMP") << false << "kept";
    QTest::newRow("not a picture") << "junk.bmp" << QByteArray() << false << "kept";
}

void TestCatalogueSection::pictureFileSetsTheName() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);
    QFETCH(bool, loads);
    QFETCH(QString, name);
    Db db("s4");
    QString path;
    // An empty format means the file is written with text that is not a picture.
    if (format.isEmpty()) {
        path = db.dir.filePath(fileName);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("definitely not an image");
    } else {
        path = db.writeImage(fileName, format.constData(), Qt::darkYellow);
    }
    Script script;
    CatalogueSection section(db.tdm, script.prompts());
    section.openAdd();
    child<QLineEdit>(&section, "Emat")->setText(QStringLiteral("kept"));
    QCOMPARE(section.loadPicture(path), loads);
    QCOMPARE(child<QLineEdit>(&section, "Emat")->text(), name);
    QCOMPARE(child<QLabel>(&section, "PMat")->pixmap().isNull(), !loads);
}

void TestCatalogueSection::addingStoresABitmap() {
    Db db("s5");
    Script script;
    CatalogueSection section(db.tdm, script.prompts());
    QSignalSpy changed(&section, &CatalogueSection::catalogueChanged);
    section.show();
    section.activate();
    // The button runs the file choice, then the loading.
    const QString jpeg = db.writeImage("walnut.jpg", "JPEG", QColor(90, 60, 40));
    // Replacing the file choice keeps bLPic from opening a file dialog.
    section.choosePictureFile = [jpeg] { return jpeg; };
    section.openAdd();
    QTest::mouseClick(child<QPushButton>(&section, "bLPic"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(&section, "Emat")->text(), QStringLiteral("walnut"));
    // The spaces around the typed name are trimmed before it is stored.
    child<QLineEdit>(&section, "Emat")->setText(QStringLiteral("  Walnut 18 mm  "));
    child<QDoubleSpinBox>(&section, "EKW")->setValue(2.5);
    QTest::mouseClick(child<QPushButton>(&section, "bMAE"), Qt::LeftButton);

    QCOMPARE(script.informations, QStringList{QStringLiteral("Material is successfully added")});
    const auto rows = db.tdm.materials();
    QCOMPARE(int(rows->size()), 9);
    // The sample Nums are 1 to 8, so the new material gets 9.
    const auto it = std::find_if(rows->begin(), rows->end(), [](const MaterialRow& r) { return r.Num == 9; });
    QVERIFY(it != rows->end());
    QCOMPARE(it->Mat, QStringLiteral("Walnut 18 mm"));
    QCOMPARE(*it->KW, 2.5);
    // The picture is stored as a bitmap even though a JPEG was loaded, and it keeps its 20 x 10
    // size.
    QVERIFY(it->Image.startsWith("BM"));
    QImage stored;
    QVERIFY(stored.loadFromData(it->Image, "BMP"));
    QCOMPARE(stored.size(), QSize(20, 10));
    QCOMPARE(section.model()->rowCount(), 9);
    QCOMPARE(changed.count(), 1);
    // The panel stays open for the next one.
    QVERIFY(child<QGroupBox>(&section, "bAEM")->isVisible());
}

void TestCatalogueSection::editingChangesTheMaterialAndTellsTheJobTables() {
    Db db("s6");
    Script script;
    CatalogueSection section(db.tdm, script.prompts());
    QList<std::tuple<int, QString, double>> edited;
    // The callback receives the Num, the new name and the new kerf width of each stored edit.
    section.materialEdited = [&](int num, const QString& name, double kw) { edited.append({num, name, kw}); };
    section.show();
    section.activate();
    // The MDF material, Num 3, is current when the panel opens, so the panel is filled from it.
    section.grid()->setCurrentIndex(section.model()->index(section.model()->rowOfNum(3), 0));
    section.openEdit();
    QCOMPARE(child<QLabel>(&section, "LMat")->text(), QStringLiteral("Edit Material"));
    QCOMPARE(child<QPushButton>(&section, "bMAE")->text(), QStringLiteral("Edit"));
    QCOMPARE(child<QLineEdit>(&section, "Emat")->text(), QStringLiteral("MDF 19 mm"));
    QCOMPARE(child<QDoubleSpinBox>(&section, "EKW")->value(), 4.0);
    QVERIFY(!child<QLabel>(&section, "PMat")->pixmap().isNull());

    // Moving in the grid meanwhile does not redirect the edit.
    section.grid()->setCurrentIndex(section.model()->index(0, 0));
    child<QLineEdit>(&section, "Emat")->setText(QStringLiteral("MDF 19 mm raw"));
    child<QDoubleSpinBox>(&section, "EKW")->setValue(4.2);
    QTest::mouseClick(child<QPushButton>(&section, "bMAE"), Qt::LeftButton);

    // The edit lands on Num 3, the material current at openEdit; Num 2, now current in the grid,
    // keeps its name.
    QCOMPARE(db.tdm.material(3)->Mat, QStringLiteral("MDF 19 mm raw"));
    QCOMPARE(*db.tdm.material(3)->KW, 4.2);
    QCOMPARE(db.tdm.material(2)->Mat, QStringLiteral("Chipboard 16 mm oak"));
    QCOMPARE(edited.size(), 1);
    QCOMPARE(std::get<0>(edited[0]), 3);
    QCOMPARE(std::get<1>(edited[0]), QStringLiteral("MDF 19 mm raw"));
    QCOMPARE(std::get<2>(edited[0]), 4.2);
    QCOMPARE(script.informations, QStringList{QStringLiteral("Material data is successfully changed")});
}

void TestCatalogueSection::deletingAsksThenTakesStockAndJobRows() {
    Db db("s7");
    // One stock row each for materials 3 and 4, so the deletion can be seen to take only the stock
    // of 3.
    QVERIFY(db.tdm.addStock({0, 3, 1000.0, 500.0, 2, 2, QStringLiteral("rest")}));
    QVERIFY(db.tdm.addStock({0, 4, 2500.0, 1250.0, 1, 1, QString()}));
    Script script;
    // The first deletion is answered no, the second yes.
    script.answers = {false, true};
    CatalogueSection section(db.tdm, script.prompts());
    QList<int> deleted;
    section.materialDeleted = [&](int num) { deleted << num; };
    QSignalSpy stock(&section, &CatalogueSection::stockChanged);
    section.activate();
    section.grid()->setCurrentIndex(section.model()->index(section.model()->rowOfNum(3), 0));

    section.deleteCurrent();  // No
    QVERIFY(db.tdm.material(3).has_value());
    QCOMPARE(int(db.tdm.stockOf(3)->size()), 1);
    QVERIFY(deleted.isEmpty());

    section.deleteCurrent();  // Yes
    const QString question = QStringLiteral(
        "Are you sure you want to delete the material?\n"
        "\"MDF 19 mm\"\n"
        "All cut-offs will be deleted and you will not be able to open saved layouts!\n"
        "Jobs open on other workstations keep their rows of this material, marked, and cannot be calculated "
        "with them; the stock of this material is deleted for every workstation. The rows of this material in "
        "this job are deleted.");
    // The same question is asked both times, naming the material between quotes.
    QCOMPARE(script.questions, (QStringList{question, question}));
    QVERIFY(!db.tdm.material(3).has_value());
    QCOMPARE(int(db.tdm.stockOf(3)->size()), 0);
    QCOMPARE(int(db.tdm.stockOf(4)->size()), 1);
    // Only after the yes do the material and its stock go, the job tables hear of Num 3, stock
    // listeners get one signal and the grid loses a row.
    QCOMPARE(deleted, QList<int>{3});
    QCOMPARE(stock.count(), 1);
    QCOMPARE(section.model()->rowCount(), 7);
    QCOMPARE(script.informations, QStringList{QStringLiteral("Material is deleted")});
}

void TestCatalogueSection::aSecondMaterialOfTheSameNameIsRefused() {
    Db db("s7a");
    Script script;
    CatalogueSection section(db.tdm, script.prompts());
    section.show();
    section.activate();
    const QString picture = db.writeImage("glass.bmp", "BMP", Qt::cyan);
    // Each attempt loads the picture again before setting the name and pressing bMAE.
    auto store = [&](const QString& name) {
        QVERIFY(section.loadPicture(picture));
        child<QLineEdit>(&section, "Emat")->setText(name);
        QTest::mouseClick(child<QPushButton>(&section, "bMAE"), Qt::LeftButton);
    };
    // Add, OK, Add again: one row, and the second time says why.
    section.openAdd();
    // The first store adds the material; the second, and the third in capitals with spaces, are
    // refused, so the catalogue ends at nine with one such name.
    store(QStringLiteral("Szkło float 4 mm"));
    store(QStringLiteral("Szkło float 4 mm"));
    store(QStringLiteral("  SZKŁO FLOAT 4 MM "));
    int rows = 0;
    const auto materials = db.tdm.materials();
    for (const MaterialRow& m : *materials) rows += m.Mat.toLower() == QStringLiteral("szkło float 4 mm");
    QCOMPARE(rows, 1);
    QCOMPARE(int(db.tdm.materials()->size()), 9);
    // Names are compared without regard to case or surrounding spaces, and the warning quotes the
    // name as typed without those spaces.
    QCOMPARE(script.warnings,
             (QStringList{QStringLiteral("The catalogue already holds a material of this name: Szkło float 4 mm"),
                          QStringLiteral("The catalogue already holds a material of this name: SZKŁO FLOAT 4 MM")}));

    // Editing into another material's name is refused; into its own, in
    // other letters, is taken.
    script.warnings.clear();
    section.grid()->setCurrentIndex(section.model()->index(section.model()->rowOfNum(3), 0));
    section.openEdit();
    child<QLineEdit>(&section, "Emat")->setText(QStringLiteral("szkło float 4 mm"));
    QTest::mouseClick(child<QPushButton>(&section, "bMAE"), Qt::LeftButton);
    // Renaming Num 3 to the glass's name is refused and costs one warning.
    QCOMPARE(db.tdm.material(3)->Mat, QStringLiteral("MDF 19 mm"));
    QCOMPARE(script.warnings.size(), 1);
    child<QLineEdit>(&section, "Emat")->setText(QStringLiteral("mdf 19 MM"));
    QTest::mouseClick(child<QPushButton>(&section, "bMAE"), Qt::LeftButton);
    // A change of case in its own name counts as no clash, so it is stored with no new warning.
    QCOMPARE(db.tdm.material(3)->Mat, QStringLiteral("mdf 19 MM"));
    QCOMPARE(script.warnings.size(), 1);
}

void TestCatalogueSection::materialDeletedOnAnotherWorkstation() {
    Db db("s7b");
    Script script;
    script.answers = {true};
    CatalogueSection section(db.tdm, script.prompts());
    QList<int> deleted;
    section.materialDeleted = [&](int num) { deleted << num; };
    QSignalSpy stock(&section, &CatalogueSection::stockChanged);
    section.show();
    section.activate();
    const QString gone = QStringLiteral("The material has been deleted from the catalogue on another workstation");

    // Editing a material that another workstation deletes meanwhile.
    section.grid()->setCurrentIndex(section.model()->index(section.model()->rowOfNum(3), 0));
    section.openEdit();
    // A second connection to the same file acts as another workstation deleting behind the
    // section's back.
    TDM other(QStringLiteral("s7b-other"));
    QVERIFY(other.open(db.tdm.path()));
    QVERIFY(other.deleteMaterial(3));
    child<QLineEdit>(&section, "Emat")->setText(QStringLiteral("MDF 19 mm raw"));
    QTest::mouseClick(child<QPushButton>(&section, "bMAE"), Qt::LeftButton);
    QCOMPARE(script.warnings, QStringList{gone});
    QVERIFY(script.informations.isEmpty());
    // The edit of the deleted material warns, shows no success and reads the catalogue again,
    // leaving seven rows.
    QCOMPARE(section.model()->rowCount(), 7);
    QVERIFY(!db.tdm.material(3));

    // Deleting one that is already gone: the same message, and its job rows go.
    section.grid()->setCurrentIndex(section.model()->index(section.model()->rowOfNum(4), 0));
    QVERIFY(other.deleteMaterial(4));
    section.deleteCurrent();
    QCOMPARE(script.warnings, (QStringList{gone, gone}));
    // Deleting a material already gone gives the same warning, yet materialDeleted still fires for
    // Num 4, and by now stockChanged has been emitted twice.
    QCOMPARE(deleted, QList<int>{4});
    QCOMPARE(section.model()->rowCount(), 6);
    QCOMPARE(stock.count(), 2);

    // A name typed into the grid for a material deleted meanwhile.
    const QModelIndex first = section.model()->index(0, 0);
    const QString firstName = first.data(Qt::EditRole).toString();
    QVERIFY(other.deleteMaterial(section.model()->rowAt(0).Num));
    // A grid edit of a row deleted meanwhile returns false at once; the warning arrives later, so
    // the test waits for it.
    QVERIFY(!section.model()->setData(first, QStringLiteral("renamed"), Qt::EditRole));
    QTRY_COMPARE(script.warnings.size(), 3);
    QCOMPARE(script.warnings.last(), gone);
    QCOMPARE(section.model()->rowCount(), 5);
    QVERIFY(section.model()->index(0, 0).data(Qt::EditRole).toString() != firstName);
    // After these three cases the tables still pass their own check.
    QVERIFY(db.tdm.checkTables());
}

void TestCatalogueSection::tapeRenameReachesPickersButNotTheDashEntry() {
    Db db("s8");
    // A tape literally named "-" is added to set it apart from the "-" entry every side picker
    // starts with.
    QVERIFY(db.tdm.addName(NameTable::Tapes, QStringLiteral("-")));
    Script script;
    TapeSection section(db.tdm, script.prompts());
    section.activate();
    QComboBox sides[4];
    for (QComboBox& s : sides) fillTapePicker(&s, *db.tdm.nameList(NameTable::Tapes));
    section.setSidePickers({&sides[0], &sides[1], &sides[2], &sides[3]});
    QList<QPair<QString, QString>> renames;
    section.tapeRenamed = [&](const QString& o, const QString& n) { renames.append({o, n}); };

    NameTableModel* model = section.model();
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name of Edge Band"));
    // The headers name the edge band; each rename that is stored reaches every side picker and
    // tapeRenamed.
    QVERIFY(model->setData(model->index(rowOfName(model, "PVC 2 mm white"), 0), "PVC 2 mm grey", Qt::EditRole));
    QVERIFY(model->setData(model->index(rowOfName(model, "-"), 0), "Dash tape", Qt::EditRole));
    for (QComboBox& s : sides) {
        // Renaming the tape called "-" leaves each picker's leading "-" entry in place.
        QCOMPARE(s.itemText(0), QStringLiteral("-"));
        QVERIFY(itemsOf(s).contains("PVC 2 mm grey"));
        QVERIFY(!itemsOf(s).contains("PVC 2 mm white"));
        QVERIFY(itemsOf(s).contains("Dash tape"));
    }
    QCOMPARE(renames, (QList<QPair<QString, QString>>{{"PVC 2 mm white", "PVC 2 mm grey"}, {"-", "Dash tape"}}));
    QVERIFY(db.tdm.nameList(NameTable::Tapes)->contains("PVC 2 mm grey"));

    // A failure while carrying the name along does not undo the stored rename.
    section.tapeRenamed = [](const QString&, const QString&) { throw std::runtime_error("job tables busy"); };
    // setData still reports success and the new name stays stored although tapeRenamed throws.
    QVERIFY(model->setData(model->index(rowOfName(model, "ABS 2 mm oak"), 0), "ABS 2 mm walnut", Qt::EditRole));
    QVERIFY(db.tdm.nameList(NameTable::Tapes)->contains("ABS 2 mm walnut"));
    // Setting the same name is no rename.
    renames.clear();
    section.tapeRenamed = [&](const QString& o, const QString& n) { renames.append({o, n}); };
    QVERIFY(model->setData(model->index(rowOfName(model, "Dash tape"), 0), "Dash tape", Qt::EditRole));
    QVERIFY(renames.isEmpty());
}

void TestCatalogueSection::renamedNameDeletedOnAnotherWorkstation_data() {
    QTest::addColumn<bool>("tapes");
    QTest::addColumn<QString>("message");
    QTest::newRow("tape") << true << QStringLiteral("The edge tape has been deleted on another workstation");
    QTest::newRow("note") << false << QStringLiteral("The note has been deleted on another workstation");
}

void TestCatalogueSection::renamedNameDeletedOnAnotherWorkstation() {
    QFETCH(bool, tapes);
    QFETCH(QString, message);
    Db db("s8b");
    Script script;
    // The tape and notes sections are driven through their common NameSection type; only the tape
    // section has a rename callback to watch.
    std::unique_ptr<NameSection> section;
    if (tapes)
        section = std::make_unique<TapeSection>(db.tdm, script.prompts());
    else
        section = std::make_unique<NotesSection>(db.tdm, script.prompts());
    const NameTable table = tapes ? NameTable::Tapes : NameTable::Notes;
    QList<QPair<QString, QString>> renames;
    if (tapes)
        static_cast<TapeSection*>(section.get())->tapeRenamed = [&](const QString& o, const QString& n) {
            renames.append({o, n});
        };
    section->activate();
    NameTableModel* model = section->model();
    const int shown = model->rowCount();
    const QString victim = model->nameAt(0);

    TDM other(QStringLiteral("s8b-other"));
    QVERIFY(other.open(db.tdm.path()));
    // The other workstation deletes the first stored row; the checks below rely on it being the
    // row the model shows at 0.
    QVERIFY(other.deleteNames(table, {other.names(table)->front().rowId}));

    // The rename is refused and the warning comes later, so the test waits for it.
    QVERIFY(!model->setData(model->index(0, 0), QStringLiteral("Renamed late"), Qt::EditRole));
    QTRY_COMPARE(script.warnings, QStringList{message});
    // The list is read again: the row is gone here too, and nothing was renamed.
    QCOMPARE(model->rowCount(), shown - 1);
    QCOMPARE(rowOfName(model, victim), -1);
    QCOMPARE(rowOfName(model, QStringLiteral("Renamed late")), -1);
    QVERIFY(!other.nameList(table)->contains(QStringLiteral("Renamed late")));
    QVERIFY(renames.isEmpty());

    // A rename that fails with the row still there is the connection's fault.
    db.tdm.close();
    // With the connection closed the row is still listed, so the failure is reported as a
    // connection error, not as a deletion elsewhere.
    QVERIFY(!model->setData(model->index(0, 0), QStringLiteral("Renamed offline"), Qt::EditRole));
    QTRY_COMPARE(script.warnings.size(), 2);
    QCOMPARE(script.warnings.last(), QStringLiteral("An error has occurred while connecting to database"));
}

void TestCatalogueSection::tapeInsertAndEnterAppend() {
    Db db("s9");
    Script script;
    TapeSection section(db.tdm, script.prompts());
    QList<QPair<QString, QString>> renames;
    section.tapeRenamed = [&](const QString& o, const QString& n) { renames.append({o, n}); };
    section.show();
    // Key presses reach the grid only while its window is the active one.
    QApplication::setActiveWindow(&section);
    section.activate();
    DbGrid* ge = child<DbGrid>(&section, "GE");
    const int before = section.model()->rowCount();

    struct Case {
        Qt::Key key;
        QString typed;
    };
    // Insert and Return each append a row and open a line editor on it; Return in the editor
    // commits the typed name.
    for (const Case& c : {Case{Qt::Key_Insert, "Melamine 0.8 mm"}, Case{Qt::Key_Return, "PVC 1 mm black"}}) {
        QTest::keyClick(ge, c.key);
        QVERIFY(ge->isEditing());
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(editor));
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor commits through a queued call.
        QTRY_VERIFY(!ge->isEditing());
        QVERIFY2(db.tdm.nameList(NameTable::Tapes)->contains(c.typed), qPrintable(c.typed));
    }
    // Two new tapes are stored and shown, and neither is reported as a rename.
    QCOMPARE(section.model()->rowCount(), before + 2);
    // A new tape is no rename.
    QVERIFY(renames.isEmpty());

    // A row appended and left without a name is dropped.
    QTest::keyClick(ge, Qt::Key_Insert);
    QVERIFY(ge->isEditing());
    // Escape leaves the new row without a name, so neither the grid nor the table grows.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!ge->isEditing());
    QCOMPARE(section.model()->rowCount(), before + 2);
    QCOMPARE(int(db.tdm.names(NameTable::Tapes)->size()), before + 2);
}

void TestCatalogueSection::deletingMarkedTapesAsksFirst() {
    Db db("s10");
    Script script;
    script.answers = {false, true};
    TapeSection section(db.tdm, script.prompts());
    section.show();
    section.activate();
    DbGrid* ge = section.grid();
    const QStringList all = *db.tdm.nameList(NameTable::Tapes);
    // Rows 0 and 2 are marked for deletion and row 1 is not.
    ge->selectionModel()->clearSelection();
    ge->selectRow(0);
    ge->selectionModel()->select(section.model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    QTest::keyClick(ge, Qt::Key_Delete);  // No
    QCOMPARE(*db.tdm.nameList(NameTable::Tapes), all);
    QTest::keyClick(ge, Qt::Key_Delete);  // Yes
    QCOMPARE(script.questions, (QStringList{"Delete Selected Rows", "Delete Selected Rows"}));
    // The no keeps all tapes; the yes leaves only the unmarked row 1, and the current row goes
    // back to 0.
    QCOMPARE(*db.tdm.nameList(NameTable::Tapes), QStringList{all[1]});
    QCOMPARE(ge->currentIndex().row(), 0);
}

void TestCatalogueSection::notesGridKeys() {
    Db db("s11");
    // Every stored note is deleted first so the grid starts empty.
    std::vector<qint64> ids;
    const auto notes = db.tdm.names(NameTable::Notes);
    for (const NameRow& r : *notes) ids.push_back(r.rowId);
    QVERIFY(db.tdm.deleteNames(NameTable::Notes, ids));
    Script script;
    script.answers = {true};
    NotesSection section(db.tdm, script.prompts());
    section.show();
    QApplication::setActiveWindow(&section);
    section.activate();
    DbGrid* grid = child<DbGrid>(&section, "SDBGNote");
    QCOMPARE(section.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Notes"));

    // An empty table asks nothing.
    QTest::keyClick(grid, Qt::Key_Delete);
    // The single yes answer stays unused until there is a row to delete.
    QVERIFY(script.questions.isEmpty());

    // On the empty grid Return opens an editor for a new note.
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(grid->isEditing());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Customer's \"rush\" order"));
    // The settings page's OK stores a note still being typed.
    section.commitPending();
    QVERIFY(!grid->isEditing());
    QCOMPARE(*db.tdm.nameList(NameTable::Notes), QStringList{QStringLiteral("Customer's \"rush\" order")});

    grid->selectRow(0);
    QTest::keyClick(grid, Qt::Key_Delete);
    // Deleting the one note asks once and uses the prepared yes.
    QCOMPARE(script.questions, QStringList{"Delete Selected Rows"});
    QVERIFY(db.tdm.nameList(NameTable::Notes)->isEmpty());
}

void TestCatalogueSection::textsFollowTheLanguage() {
    Db db("s12");
    Script script;
    CatalogueSection catalogue(db.tdm, script.prompts());
    TapeSection tapes(db.tdm, script.prompts());
    NotesSection notes(db.tdm, script.prompts());
    // The language changes after the sections are built, so the Russian texts appear only through
    // retranslate.
    messages().setLanguage(LangRussian);
    // The guard's destructor restores English on every exit, including the early return of a
    // failed QCOMPARE, so later tests keep English texts.
    struct BackToEnglish {
        ~BackToEnglish() { messages().setLanguage(LangEnglish); }
    } guard;
    catalogue.retranslate();
    tapes.retranslate();
    notes.retranslate();
    QCOMPARE(child<QToolButton>(&catalogue, "bpDB")->text(), QStringLiteral("Основные функции"));
    QCOMPARE(catalogue.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Наименование материала"));
    QCOMPARE(catalogue.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Ширина реза"));
    QCOMPARE(child<QGroupBox>(&catalogue, "bAEM")->title(), QStringLiteral("Материал"));
    QCOMPARE(child<QPushButton>(&catalogue, "bLPic")->text(), QStringLiteral("Загрузить картинку"));
    QCOMPARE(child<QPushButton>(&catalogue, "bCloseM")->text(), QStringLiteral("Закрыть"));
    QCOMPARE(child<QLabel>(&catalogue, "LMat")->text(), QStringLiteral("Новый материал"));
    QCOMPARE(child<QPushButton>(&catalogue, "bMAE")->text(), QStringLiteral("Добавить"));
    QCOMPARE(child<QToolButton>(&tapes, "bTapeTools")->text(), QStringLiteral("Основные функции"));
    QCOMPARE(tapes.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Наименование кромки"));
    QCOMPARE(notes.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Заметки"));
}

// QTEST_MAIN supplies main, creating the application and running each private slot; the moc
// include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestCatalogueSection)
#include "test_catalogue_section.moc"
