// The data module against real database files in a temporary folder.

#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/database/sample_data.h"
#include "platform/database/tdm.h"

using namespace kalvex;

namespace {

// Column names of `table` in their stored order, read over a connection of
// our own so the module under test is not involved.
QStringList columnsOf(const QString& file, const QString& table) {
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
            q.addBindValue(table);
            if (q.exec())
                while (q.next()) names << q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
    return names;
}

void runSql(const QString& file, const QStringList& statements) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepare"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements) QVERIFY2(q.exec(s), qPrintable(s));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("prepare"));
}

QStringList materialNames(TDM& tdm) {
    QStringList names;
    const auto rows = tdm.materials();
    if (rows)
        for (const MaterialRow& r : *rows) names << r.Mat;
    return names;
}

}  // namespace

class TestDatabase : public QObject {
    Q_OBJECT

private slots:
    void newFileHasTheFourTablesWithTheirFields();
    void newFileHoldsTheSampleCatalogue();
    void reopenKeepsRowsAndNeverReusesNum();
    void filesThatAreNoDatabaseFailCleanly_data();
    void filesThatAreNoDatabaseFailCleanly();
    void pathIsTrimmed();
    void catalogueIsInNameOrderIgnoringCase();
    void valuesWithQuotesAreStoredAsTyped();
    void deletingAMaterialTakesItsStockRowsOnly();
    void tapesAndNotesEditAndDelete();
    void stockRowNeverKeepsQMAboveQ();
    void closedModuleRefusesWork();
};

void TestDatabase::newFileHasTheFourTablesWithTheirFields() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Kalvex3.db"));
    {
        TDM tdm(QStringLiteral("t1"));
        QString error;
        QVERIFY2(tdm.open(file, &error), qPrintable(error));
        QVERIFY(tdm.isOpen());
        QVERIFY(tdm.checkTables());
    }
    QVERIFY(QFile::exists(file));
    // Nothing of the creation is left beside the file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Kalvex3.db")});
    // Exact names; KW is field 2 of rxOM and X, Y, Q are fields 1 to 3 of
    // rxMat, which the grids' '-' rules count on.
    QCOMPARE(columnsOf(file, "rxOM"), (QStringList{"Num", "Mat", "KW", "Image"}));
    QCOMPARE(columnsOf(file, "rxT"), (QStringList{"NameE"}));
    QCOMPARE(columnsOf(file, "rxN"), (QStringList{"NameN"}));
    QCOMPARE(columnsOf(file, "rxMat"), (QStringList{"Num", "X", "Y", "Q", "QM", "N"}));
}

void TestDatabase::newFileHoldsTheSampleCatalogue() {
    QTemporaryDir dir;
    TDM tdm(QStringLiteral("t2"));
    QVERIFY(tdm.open(dir.filePath(QStringLiteral("new.db"))));

    struct Expected {
        int num;
        const char* mat;
        double kw;
    };
    const Expected expected[] = {
        {1, "Chipboard 16 mm white", 4.4}, {2, "Chipboard 16 mm oak", 4.4}, {3, "MDF 19 mm", 4},
        {4, "Plywood 18 mm birch", 3.2},   {5, "HDF 3 mm", 3},              {6, "Float glass 4 mm", 0},
        {7, "Float glass 6 mm", 0},        {8, "Mirror 4 mm", 0},
    };
    const auto rows = tdm.materials();
    QVERIFY(rows);
    QCOMPARE(int(rows->size()), 8);
    QList<QImage> pictures;
    for (const Expected& e : expected) {
        const auto it = std::find_if(rows->begin(), rows->end(), [&](const MaterialRow& r) { return r.Num == e.num; });
        QVERIFY2(it != rows->end(), e.mat);
        QCOMPARE(it->Mat, QString::fromUtf8(e.mat));
        QVERIFY(it->KW.has_value());
        QCOMPARE(*it->KW, e.kw);
        QVERIFY2(it->Image.startsWith("BM"), "pictures are stored as Windows bitmaps");
        QImage image;
        QVERIFY(image.loadFromData(it->Image, "BMP"));
        QCOMPARE(image.size(), QSize(32, 32));
        pictures << image.convertToFormat(QImage::Format_RGB32);
    }
    // Every material can be told apart by its picture, and a picture is not
    // one flat colour.
    for (int i = 0; i < pictures.size(); ++i) {
        for (int j = i + 1; j < pictures.size(); ++j) QVERIFY(pictures[i] != pictures[j]);
        QSet<QRgb> colours;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) colours.insert(pictures[i].pixel(x, y));
        QVERIFY(colours.size() > 4);
    }

    const auto tapes = tdm.nameList(NameTable::Tapes);
    QVERIFY(tapes);
    QVERIFY(tapes->size() >= 2);
    QVERIFY(tapes->contains(QStringLiteral("PVC 2 mm white")));
    const auto notes = tdm.nameList(NameTable::Notes);
    QVERIFY(notes);
    QVERIFY(notes->size() >= 2);
}

void TestDatabase::reopenKeepsRowsAndNeverReusesNum() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("k.db"));
    int added = 0;
    {
        TDM tdm(QStringLiteral("t3"));
        QVERIFY(tdm.open(file));
        const auto num = tdm.addMaterial(QStringLiteral("Acrylic 5 mm"), 2.5, QByteArray("BM.."));
        QVERIFY(num);
        added = *num;
        QVERIFY(added > 8);
        QVERIFY(tdm.addName(NameTable::Tapes, QStringLiteral("Edge X")));
        QVERIFY(tdm.deleteMaterial(added));
    }
    TDM tdm(QStringLiteral("t3b"));
    QVERIFY(tdm.open(file));
    QVERIFY(tdm.nameList(NameTable::Tapes)->contains(QStringLiteral("Edge X")));
    QCOMPARE(int(tdm.materials()->size()), 8);
    // A deleted material's number stays its own: saved layouts refer to it.
    const auto again = tdm.addMaterial(QStringLiteral("Acrylic 5 mm"), std::nullopt, QByteArray());
    QVERIFY(again);
    QVERIFY(*again > added);
    const auto row = tdm.material(*again);
    QVERIFY(row);
    QVERIFY(!row->KW.has_value());
}

void TestDatabase::filesThatAreNoDatabaseFailCleanly_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("schema");
    // The length is the literal's own: a larger one reads past its end.
    static const char kNotADatabase[] =
        "\x13\x37\xfe\xed this is not a database file at all, just bytes............................."
        "................................................................................................";
    QTest::newRow("random bytes") << QByteArray(kNotADatabase, int(sizeof kNotADatabase) - 1) << QStringList{};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("sqlite without our tables") << QByteArray() << QStringList{"CREATE TABLE other (a INTEGER)"};
    QTest::newRow("rxOM without KW")
        << QByteArray()
        << QStringList{"CREATE TABLE rxOM (Num INTEGER PRIMARY KEY, Mat TEXT, Image BLOB)", "CREATE TABLE rxT (NameE TEXT)",
                       "CREATE TABLE rxN (NameN TEXT)", "CREATE TABLE rxMat (Num INTEGER, X REAL, Y REAL, Q INTEGER, QM INTEGER, N TEXT)"};
    QTest::newRow("no rxMat")
        << QByteArray()
        << QStringList{"CREATE TABLE rxOM (Num INTEGER PRIMARY KEY, Mat TEXT, KW REAL, Image BLOB)",
                       "CREATE TABLE rxT (NameE TEXT)", "CREATE TABLE rxN (NameN TEXT)"};
}

void TestDatabase::filesThatAreNoDatabaseFailCleanly() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, schema);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bad.db"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    if (!schema.isEmpty()) runSql(file, schema);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    TDM tdm(QStringLiteral("t4"));
    QString error;
    QVERIFY(!tdm.open(file, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!tdm.isOpen());
    QVERIFY(!tdm.materials().has_value());
    // An existing file is never turned into a database of ours.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestDatabase::pathIsTrimmed() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("trim.db"));
    TDM tdm(QStringLiteral("t5"));
    QVERIFY(tdm.open(QStringLiteral("  ") + file + QStringLiteral("  ")));
    QCOMPARE(tdm.path(), file);
    QVERIFY(QFile::exists(file));

    // A folder or an empty path is no database.
    QVERIFY(!tdm.open(dir.path()));
    QVERIFY(!tdm.open(QStringLiteral("   ")));
    // Nor is a file in a folder that does not exist.
    QVERIFY(!tdm.open(dir.filePath(QStringLiteral("missing/k.db"))));
    QVERIFY(!tdm.isOpen());
}

void TestDatabase::catalogueIsInNameOrderIgnoringCase() {
    QTemporaryDir dir;
    TDM tdm(QStringLiteral("t6"));
    QVERIFY(tdm.open(dir.filePath(QStringLiteral("o.db"))));
    const auto samples = tdm.materials();
    QVERIFY(samples);
    for (const MaterialRow& r : *samples) QVERIFY(tdm.deleteMaterial(r.Num));
    for (const char* name : {"oak veneer", "MDF 19", "birch", "Ясень", "акрил", "Birch"})
        QVERIFY(tdm.addMaterial(QString::fromUtf8(name), 1, QByteArray()));
    QCOMPARE(materialNames(tdm), (QStringList{"Birch", "birch", "MDF 19", "oak veneer", QString::fromUtf8("акрил"),
                                              QString::fromUtf8("Ясень")}));

    for (const char* name : {"pvc", "ABS", "Melamine"}) QVERIFY(tdm.addName(NameTable::Notes, QString::fromUtf8(name)));
    const QStringList notes = *tdm.nameList(NameTable::Notes);
    QVERIFY(notes.indexOf("ABS") < notes.indexOf("Melamine"));
    QVERIFY(notes.indexOf("Melamine") < notes.indexOf("pvc"));
}

void TestDatabase::valuesWithQuotesAreStoredAsTyped() {
    QTemporaryDir dir;
    TDM tdm(QStringLiteral("t7"));
    QVERIFY(tdm.open(dir.filePath(QStringLiteral("q.db"))));
    const QStringList tricky = {QStringLiteral("O'Brien \"oak\""), QStringLiteral("x'); DROP TABLE rxOM; --"),
                                QStringLiteral("back\\slash ; %_")};
    for (const QString& name : tricky) {
        const auto num = tdm.addMaterial(name, 2, QByteArray("\0BM'\"", 5));
        QVERIFY(num);
        const auto row = tdm.material(*num);
        QVERIFY(row);
        QCOMPARE(row->Mat, name);
        QCOMPARE(row->Image, QByteArray("\0BM'\"", 5));
        QVERIFY(tdm.addName(NameTable::Tapes, name));
        QVERIFY(tdm.addName(NameTable::Notes, name));
    }
    QVERIFY(tdm.checkTables());
    for (const QString& name : tricky) {
        QVERIFY(materialNames(tdm).contains(name));
        QVERIFY(tdm.nameList(NameTable::Tapes)->contains(name));
        QVERIFY(tdm.nameList(NameTable::Notes)->contains(name));
    }
    const auto first = tdm.material(9);
    QVERIFY(first);
    QVERIFY(tdm.updateMaterial(9, QStringLiteral("it's \"new\""), 1.5, first->Image));
    QCOMPARE(tdm.material(9)->Mat, QStringLiteral("it's \"new\""));
}

void TestDatabase::deletingAMaterialTakesItsStockRowsOnly() {
    QTemporaryDir dir;
    TDM tdm(QStringLiteral("t8"));
    QVERIFY(tdm.open(dir.filePath(QStringLiteral("s.db"))));
    QVERIFY(tdm.addStock({0, 3, 2800.0, 2070.0, 2, 1, QStringLiteral("rest A")}));
    QVERIFY(tdm.addStock({0, 3, 1000.0, 500.0, 1, 1, QString()}));
    QVERIFY(tdm.addStock({0, 4, 2500.0, 1250.0, 5, 5, QString()}));

    QVERIFY(tdm.deleteMaterial(3));
    QVERIFY(!tdm.material(3).has_value());
    QCOMPARE(int(tdm.stockOf(3)->size()), 0);
    QCOMPARE(int(tdm.stockOf(4)->size()), 1);
    QCOMPARE(int(tdm.materials()->size()), 7);
}

void TestDatabase::tapesAndNotesEditAndDelete() {
    QTemporaryDir dir;
    TDM tdm(QStringLiteral("t9"));
    QVERIFY(tdm.open(dir.filePath(QStringLiteral("n.db"))));
    const auto before = *tdm.names(NameTable::Tapes);
    QVERIFY(tdm.renameName(NameTable::Tapes, before.front().rowId, QStringLiteral("AAA first")));
    QCOMPARE(tdm.nameList(NameTable::Tapes)->front(), QStringLiteral("AAA first"));

    std::vector<qint64> ids;
    const auto notes = tdm.names(NameTable::Notes);
    QVERIFY(notes);
    for (const NameRow& r : *notes) ids.push_back(r.rowId);
    const int noteCount = int(ids.size());
    ids.resize(2);
    QVERIFY(tdm.deleteNames(NameTable::Notes, ids));
    QCOMPARE(int(tdm.names(NameTable::Notes)->size()), noteCount - 2);
    // The tapes were not touched by deleting notes.
    QCOMPARE(tdm.names(NameTable::Tapes)->size(), before.size());
}

void TestDatabase::stockRowNeverKeepsQMAboveQ() {
    QTemporaryDir dir;
    TDM tdm(QStringLiteral("t11"));
    QVERIFY(tdm.open(dir.filePath(QStringLiteral("m.db"))));
    struct Case {
        int q, qm, storedQm;
    };
    for (const Case& c : {Case{3, 7, 3}, Case{3, 3, 3}, Case{5, 2, 2}, Case{0, 1, 0}}) {
        const auto id = tdm.addStock({0, 2, 100.0, 50.0, c.q, c.qm, QStringLiteral("O'rest")});
        QVERIFY(id);
        const auto rows = tdm.stockOf(2);
        QCOMPARE(rows->back().QM.value(), c.storedQm);
        StockRow edited = rows->back();
        edited.QM = c.q + 4;
        QVERIFY(tdm.updateStock(edited));
        QCOMPARE(tdm.stockOf(2)->back().QM.value(), c.q);
        QCOMPARE(tdm.stockOf(2)->back().N, QStringLiteral("O'rest"));
    }
}

void TestDatabase::closedModuleRefusesWork() {
    TDM tdm(QStringLiteral("t10"));
    QString error;
    QVERIFY(!tdm.isOpen());
    QVERIFY(!tdm.checkTables(&error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!tdm.materials().has_value());
    QVERIFY(!tdm.addMaterial(QStringLiteral("x"), 1, QByteArray()).has_value());
    QVERIFY(!tdm.deleteMaterial(1));
    QVERIFY(!tdm.names(NameTable::Tapes).has_value());
}

QTEST_MAIN(TestDatabase)
#include "test_database.moc"
