// The data module against real databases: files in a temporary folder and a
// throwaway PostgreSQL cluster started for this run (tests/platform/pg_cluster.sh).
// Every test runs once per engine.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "platform/database/sample_data.h"
#include "platform/database/server_uri.h"
#include "platform/database/stock_changes.h"
#include "platform/database/tdm.h"
#include "platform/database/tdm_stock.h"
#include "pg_test_cluster.h"

using namespace kalvex;

// Registers the two enums so that QTest data columns can hold them: backend in initTestCase_data
// and table in the rename test.
Q_DECLARE_METATYPE(kalvex::DbEngine)
Q_DECLARE_METATYPE(kalvex::NameTable)

namespace {

// A connection of our own to the database named by `text`, so the module
// under test is not involved.
class Inspect {
public:
    // A server URI opens a QPSQL connection with host, port, user and database taken from the
    // parsed URI, left unset if parsing fails; any other text is a SQLite file name. The result of
    // open is not checked, so a failed open shows up as failing queries.
    explicit Inspect(const QString& text) {
        if (isServerUri(text)) {
            const auto uri = parseServerUri(text);
            db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
            if (uri) {
                db_.setHostName(uri->host);
                db_.setPort(uri->port);
                db_.setUserName(uri->user);
                db_.setDatabaseName(uri->database);
            }
        } else {
            db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
            db_.setDatabaseName(text);
        }
        db_.open();
    }
    // The handle is reset before removeDatabase so that no copy of the connection is still alive
    // when it is removed; every instance uses the same connection name.
    ~Inspect() {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlDatabase& db() { return db_; }
    bool isServer() const { return db_.driverName() == QLatin1String("QPSQL"); }

    // Column names of `table` in their stored order, in lower case.
    QStringList columnsOf(const QString& table) {
        QStringList names;
        QSqlQuery q(db_);
        // PostgreSQL stores unquoted names in lower case, so the table name is lowered for
        // information_schema; both queries order by column position, and the names are lowered so
        // both engines compare alike.
        if (isServer()) {
            q.prepare(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = "
                                     "current_schema() AND table_name = ? ORDER BY ordinal_position"));
            q.addBindValue(table.toLower());
        } else {
            q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
            q.addBindValue(table);
        }
        if (q.exec())
            while (q.next()) names << q.value(0).toString().toLower();
        return names;
    }

    // Runs the statements in order on one query and returns false at the first failure; statements
    // that ran before it stay applied.
    bool run(const QStringList& statements) {
        QSqlQuery q(db_);
        for (const QString& s : statements)
            if (!q.exec(s)) return false;
        return true;
    }

private:
    QString name_ = QStringLiteral("inspect");
    QSqlDatabase db_;
};

// Names come in the order that tdm.materials returns them; a failed read gives an empty list
// instead of an error.
QStringList materialNames(TDM& tdm) {
    QStringList names;
    const auto rows = tdm.materials();
    if (rows)
        for (const MaterialRow& r : *rows) names << r.Mat;
    return names;
}

// Lowers each entry so that expected column lists can be written in the schema's own case.
QStringList lower(QStringList list) {
    for (QString& s : list) s = s.toLower();
    return list;
}

}  // namespace

// QtTest runs every slot once for each row of initTestCase_data, so each test runs against SQLite
// and then PostgreSQL; init gives each test a new folder and skips or fails the server rows when
// the cluster cannot be used.
class TestDatabase : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void cleanupTestCase();
    void init();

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
    void namesAddedByTwoWorkstationsAreStoredOnce();
    void renamingANameDeletedElsewhereStoresNothing_data();
    void renamingANameDeletedElsewhereStoresNothing();
    void stockRowNeverKeepsQMAboveQ();
    void closedModuleRefusesWork();
    void errorsAreTheDatabasesOwnWords();
    void serverPasswordComesFromPgpassEnvironmentOrSession();
    void badServerTextsFailCleanly_data();
    void badServerTextsFailCleanly();
    void lostServerGivesErrorsNeverAnEmptyCatalogue();
    void serverRestartRepeatsAReadAndRefusesAWritePlainly();

private:
    DbEngine engine() const;
    // A new, empty database: a file name in a fresh folder, or a database
    // created on the cluster.
    QString fresh(const QString& name);
    // One cluster serves the whole run: it is started in initTestCase and stopped in
    // cleanupTestCase.
    PgTestCluster cluster_;
    QString serverBase_;    // "postgresql://kalvex@127.0.0.1:PORT/"
    // Replaced in each init, so every test gets its own empty folder and the previous folder is
    // removed with its QTemporaryDir.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestDatabase::initTestCase_data() {
    QTest::addColumn<DbEngine>("backend");
    QTest::newRow("sqlite") << DbEngine::SQLite;
    QTest::newRow("postgresql") << DbEngine::PostgreSQL;
}

// A failed start is not reported here: it stays in cluster_.skip or cluster_.error, and init turns
// it into a skip or a failure for the PostgreSQL rows only, so the SQLite rows still run.
void TestDatabase::initTestCase() {
    cluster_.start(QStringLiteral("kalvex_test"));
    serverBase_ = cluster_.base;
}

void TestDatabase::cleanupTestCase() {
    cluster_.stop();
}

void TestDatabase::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    if (engine() != DbEngine::PostgreSQL) return;
    // A missing PostgreSQL skips the server rows, while one that is installed but unusable fails
    // them.
    if (!cluster_.skip.isEmpty()) QSKIP(qPrintable(cluster_.skip));
    if (!cluster_.error.isEmpty()) QFAIL(qPrintable(cluster_.error));
}

// Reads the backend column of the current global data row, so it only has a value while a test
// function runs.
DbEngine TestDatabase::engine() const {
    QFETCH_GLOBAL(DbEngine, backend);
    return backend;
}

QString TestDatabase::fresh(const QString& name) {
    // For SQLite only a path in the new folder is returned; the test expects the file to appear
    // once TDM opens it.
    if (engine() == DbEngine::SQLite) return dir_->filePath(name);
    // Emptying the one test database is much quicker than making a new one.
    Inspect admin(serverBase_ + QStringLiteral("kalvex_test"));
    // Dropping the public schema with CASCADE removes every table of the previous test, and
    // client_min_messages = warning hides the notices the cascade prints. For the server the name
    // argument is ignored, because every test shares kalvex_test.
    if (!admin.run({QStringLiteral("SET client_min_messages = warning"), QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE"), QStringLiteral("CREATE SCHEMA public")}))
        qWarning("cannot empty the test database");
    return serverBase_ + QStringLiteral("kalvex_test");
}

void TestDatabase::newFileHasTheFourTablesWithTheirFields() {
    const QString text = fresh(QStringLiteral("Kalvex3.db"));
    {
        // The module is opened in its own scope so that its connection is closed before the file
        // and its columns are inspected.
        TDM tdm(QStringLiteral("t1"));
        QString error;
        QVERIFY2(tdm.open(text, &error), qPrintable(error));
        QVERIFY(tdm.isOpen());
        QCOMPARE(tdm.engine(), engine());
        QVERIFY(tdm.checkTables());
    }
    // The server's tables carry their own row address as a last column.
    const QStringList rowid = engine() == DbEngine::PostgreSQL ? QStringList{"rowid"} : QStringList{};
    if (engine() == DbEngine::SQLite) {
        QVERIFY(QFile::exists(text));
        // Nothing of the creation is left beside the file.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("Kalvex3.db")});
    }
    // Exact names; KW is field 2 of rxOM and X, Y, Q are fields 1 to 3 of
    // rxMat, which the grids' '-' rules count on.
    Inspect db(text);
    // Column order is checked as well as the names. rxOM has no rowid column on either engine,
    // unlike the other three tables on the server.
    QCOMPARE(db.columnsOf("rxOM"), lower({"Num", "Mat", "KW", "Image"}));
    QCOMPARE(db.columnsOf("rxT"), lower(QStringList{"NameE"} + rowid));
    QCOMPARE(db.columnsOf("rxN"), lower(QStringList{"NameN"} + rowid));
    QCOMPARE(db.columnsOf("rxMat"), lower(QStringList{"Num", "X", "Y", "Q", "QM", "N"} + rowid));
}

void TestDatabase::newFileHoldsTheSampleCatalogue() {
    TDM tdm(QStringLiteral("t2"));
    QVERIFY(tdm.open(fresh(QStringLiteral("new.db"))));

    struct Expected {
        int num;
        const char* mat;
        double kw;
    };
    // The sample catalogue's numbers, names and KW values. Each row is looked up by Num, so the
    // order in which materials() returns them does not matter here.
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
        // The pictures are converted to one format so that the equality checks below compare
        // pixels rather than storage formats.
        pictures << image.convertToFormat(QImage::Format_RGB32);
    }
    // Every material can be told apart by its picture, and a picture is not
    // one flat colour.
    for (int i = 0; i < pictures.size(); ++i) {
        for (int j = i + 1; j < pictures.size(); ++j) QVERIFY(pictures[i] != pictures[j]);
        QSet<QRgb> colours;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) colours.insert(pictures[i].pixel(x, y));
        // More than four distinct colours in 32 by 32 pixels rules out a picture that is flat or
        // nearly flat.
        QVERIFY(colours.size() > 4);
    }

    // Tapes and notes are checked only against a lower bound, plus one known tape name, so adding
    // more sample names keeps the test valid.
    const auto tapes = tdm.nameList(NameTable::Tapes);
    QVERIFY(tapes);
    QVERIFY(tapes->size() >= 2);
    QVERIFY(tapes->contains(QStringLiteral("PVC 2 mm white")));
    const auto notes = tdm.nameList(NameTable::Notes);
    QVERIFY(notes);
    QVERIFY(notes->size() >= 2);
}

void TestDatabase::reopenKeepsRowsAndNeverReusesNum() {
    const QString file = fresh(QStringLiteral("k.db"));
    int added = 0;
    {
        TDM tdm(QStringLiteral("t3"));
        QVERIFY(tdm.open(file));
        const auto num = tdm.addMaterial(QStringLiteral("Acrylic 5 mm"), 2.5, QByteArray("BM.."));
        QVERIFY(num);
        added = *num;
        // New numbers start above the eight sample materials.
        QVERIFY(added > 8);
        QVERIFY(tdm.addName(NameTable::Tapes, QStringLiteral("Edge X")));
        // The material is deleted before the module closes, so after reopening only the eight
        // samples remain, while the added tape name is kept.
        QVERIFY(tdm.deleteMaterial(added));
    }
    TDM tdm(QStringLiteral("t3b"));
    QVERIFY(tdm.open(file));
    QVERIFY(tdm.nameList(NameTable::Tapes)->contains(QStringLiteral("Edge X")));
    QCOMPARE(int(tdm.materials()->size()), 8);
    // A deleted material's number stays its own: saved layouts refer to it.
    const auto again = tdm.addMaterial(QStringLiteral("Acrylic 5 mm"), std::nullopt, QByteArray());
    QVERIFY(again);
    // Adding the same name again must give a larger Num than the deleted one, and a KW passed as
    // nullopt is read back as an empty optional.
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
    // sizeof counts the terminating zero, so one is subtracted to write only the literal's
    // characters.
    QTest::newRow("random bytes") << QByteArray(kNotADatabase, int(sizeof kNotADatabase) - 1) << QStringList{};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    // The remaining rows start from an empty file and create tables through Inspect: a valid
    // SQLite file without our tables, with rxOM lacking KW, or with no rxMat.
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
    if (engine() == DbEngine::PostgreSQL) {
        // A server database with some of our tables is someone else's: it is
        // neither used nor completed.
        if (schema.isEmpty() || !schema.join(' ').contains("rxT")) QSKIP("a file's case");
        const QString text = fresh(QString());
        Inspect prepare(text);
        // SQLite's BLOB becomes BYTEA so the same statements run on the server.
        QVERIFY(prepare.run(schema.replaceInStrings("BLOB", "BYTEA")));
        // The column lists taken before and after the open show that a refused open added no
        // columns to the partial tables.
        const QStringList before = prepare.columnsOf("rxOM") + prepare.columnsOf("rxMat");
        TDM tdm(QStringLiteral("t4"));
        QString error;
        QVERIFY(!tdm.open(text, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!tdm.isOpen());
        QCOMPARE(prepare.columnsOf("rxOM") + prepare.columnsOf("rxMat"), before);
        return;
    }
    const QString file = dir_->filePath(QStringLiteral("bad.db"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Creating tables through Inspect turns the empty file into a SQLite database. Its bytes are
    // read here so the comparison after the refused open can prove that the file was left
    // unchanged.
    if (!schema.isEmpty()) QVERIFY(Inspect(file).run(schema));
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
    const QString file = fresh(QStringLiteral("trim.db"));
    TDM tdm(QStringLiteral("t5"));
    // Spaces around the text are dropped before use, and path() reports the trimmed text.
    QVERIFY(tdm.open(QStringLiteral("  ") + file + QStringLiteral("  ")));
    QCOMPARE(tdm.path(), file);
    // The remaining checks concern files and folders, which the server has none of.
    if (engine() == DbEngine::PostgreSQL) return;
    QVERIFY(QFile::exists(file));
    const QDir dir(dir_->path());

    // A folder or an empty path is no database.
    QVERIFY(!tdm.open(dir.path()));
    QVERIFY(!tdm.open(QStringLiteral("   ")));
    // Nor is a file in a folder that does not exist.
    QVERIFY(!tdm.open(dir.filePath(QStringLiteral("missing/k.db"))));
    QVERIFY(!tdm.isOpen());
}

void TestDatabase::catalogueIsInNameOrderIgnoringCase() {
    TDM tdm(QStringLiteral("t6"));
    QVERIFY(tdm.open(fresh(QStringLiteral("o.db"))));
    const auto samples = tdm.materials();
    QVERIFY(samples);
    // All samples are deleted first so that only the six added names are ordered.
    for (const MaterialRow& r : *samples) QVERIFY(tdm.deleteMaterial(r.Num));
    for (const char* name : {"oak veneer", "MDF 19", "birch", "Ясень", "акрил", "Birch"})
        QVERIFY(tdm.addMaterial(QString::fromUtf8(name), 1, QByteArray()));
    // Case is ignored in the order, and the test expects Birch before birch, and Latin names
    // before Cyrillic ones, with акрил before Ясень.
    QCOMPARE(materialNames(tdm), (QStringList{"Birch", "birch", "MDF 19", "oak veneer", QString::fromUtf8("акрил"),
                                              QString::fromUtf8("Ясень")}));

    for (const char* name : {"pvc", "ABS", "Melamine"}) QVERIFY(tdm.addName(NameTable::Notes, QString::fromUtf8(name)));
    const QStringList notes = *tdm.nameList(NameTable::Notes);
    // The notes are checked only by their relative positions, since the sample notes are mixed in:
    // ABS, then Melamine, then pvc despite its lower case.
    QVERIFY(notes.indexOf("ABS") < notes.indexOf("Melamine"));
    QVERIFY(notes.indexOf("Melamine") < notes.indexOf("pvc"));
}

void TestDatabase::valuesWithQuotesAreStoredAsTyped() {
    TDM tdm(QStringLiteral("t7"));
    QVERIFY(tdm.open(fresh(QStringLiteral("q.db"))));
    // Quotes, a statement separator, a backslash and LIKE wildcards must each come back exactly as
    // typed in the material, tape and note tables.
    const QStringList tricky = {QStringLiteral("O'Brien \"oak\""), QStringLiteral("x'); DROP TABLE rxOM; --"),
                                QStringLiteral("back\\slash ; %_")};
    for (const QString& name : tricky) {
        // The image bytes start with a zero byte and contain quotes; the explicit length of 5
        // keeps the leading zero and the full content.
        const auto num = tdm.addMaterial(name, 2, QByteArray("\0BM'\"", 5));
        QVERIFY(num);
        const auto row = tdm.material(*num);
        QVERIFY(row);
        QCOMPARE(row->Mat, name);
        QCOMPARE(row->Image, QByteArray("\0BM'\"", 5));
        QVERIFY(tdm.addName(NameTable::Tapes, name));
        QVERIFY(tdm.addName(NameTable::Notes, name));
    }
    // checkTables passing after the statement-like name was stored shows that the schema is
    // unchanged.
    QVERIFY(tdm.checkTables());
    for (const QString& name : tricky) {
        QVERIFY(materialNames(tdm).contains(name));
        QVERIFY(tdm.nameList(NameTable::Tapes)->contains(name));
        QVERIFY(tdm.nameList(NameTable::Notes)->contains(name));
    }
    // Num 9 is expected to be the first added material, just above the eight samples.
    const auto first = tdm.material(9);
    QVERIFY(first);
    QVERIFY(tdm.updateMaterial(9, QStringLiteral("it's \"new\""), 1.5, first->Image));
    QCOMPARE(tdm.material(9)->Mat, QStringLiteral("it's \"new\""));
}

void TestDatabase::deletingAMaterialTakesItsStockRowsOnly() {
    TDM tdm(QStringLiteral("t8"));
    QVERIFY(tdm.open(fresh(QStringLiteral("s.db"))));
    // The second value of each row is the material Num, so two rows belong to material 3 and one
    // to material 4.
    QVERIFY(tdm.addStock({0, 3, 2800.0, 2070.0, 2, 1, QStringLiteral("rest A")}));
    QVERIFY(tdm.addStock({0, 3, 1000.0, 500.0, 1, 1, QString()}));
    QVERIFY(tdm.addStock({0, 4, 2500.0, 1250.0, 5, 5, QString()}));

    QVERIFY(tdm.deleteMaterial(3));
    QVERIFY(!tdm.material(3).has_value());
    QCOMPARE(int(tdm.stockOf(3)->size()), 0);
    QCOMPARE(int(tdm.stockOf(4)->size()), 1);
    // Seven materials are left: the eight samples minus the one deleted.
    QCOMPARE(int(tdm.materials()->size()), 7);
}

void TestDatabase::tapesAndNotesEditAndDelete() {
    TDM tdm(QStringLiteral("t9"));
    QVERIFY(tdm.open(fresh(QStringLiteral("n.db"))));
    const auto before = *tdm.names(NameTable::Tapes);
    // Renaming a tape to AAA first must make it lead the sorted name list.
    QVERIFY(tdm.renameName(NameTable::Tapes, before.front().rowId, QStringLiteral("AAA first")));
    QCOMPARE(tdm.nameList(NameTable::Tapes)->front(), QStringLiteral("AAA first"));

    std::vector<qint64> ids;
    const auto notes = tdm.names(NameTable::Notes);
    QVERIFY(notes);
    for (const NameRow& r : *notes) ids.push_back(r.rowId);
    const int noteCount = int(ids.size());
    // Only the first two collected ids are kept, and they are deleted in one call.
    ids.resize(2);
    QVERIFY(tdm.deleteNames(NameTable::Notes, ids));
    QCOMPARE(int(tdm.names(NameTable::Notes)->size()), noteCount - 2);
    // The tapes were not touched by deleting notes.
    QCOMPARE(tdm.names(NameTable::Tapes)->size(), before.size());
}

void TestDatabase::namesAddedByTwoWorkstationsAreStoredOnce() {
    const QString text = fresh(QStringLiteral("shared.db"));
    // Two modules on the same file or database stand for two workstations.
    TDM a(QStringLiteral("wa")), b(QStringLiteral("wb"));
    QVERIFY(a.open(text));
    QVERIFY(b.open(text));
    const QStringList sample = *a.nameList(NameTable::Tapes);
    const QStringList firstRun{QStringLiteral("Band Type 1"), QStringLiteral("Band Type 2"), QStringLiteral("Band Type 3")};
    QVERIFY(a.addNames(NameTable::Tapes, firstRun));
    // The second workstation's first start: only what is missing is added,
    // a name twice in one list once.
    QVERIFY(b.addNames(NameTable::Tapes, firstRun + QStringList{QStringLiteral("Band Type 4"), QStringLiteral("Band Type 4")}));
    // Both lists are sorted before comparing, because only which names are stored is checked, not
    // the order in which they are stored.
    QStringList expected = sample + firstRun + QStringList{QStringLiteral("Band Type 4")};
    expected.sort();
    for (TDM* w : {&a, &b}) {
        QStringList stored = *w->nameList(NameTable::Tapes);
        stored.sort();
        QCOMPARE(stored, expected);
    }
    // The notes table is its own: the same names are added there.
    const int notes = int(b.names(NameTable::Notes)->size());
    QVERIFY(b.addNames(NameTable::Notes, firstRun));
    // Reading through a shows that b's additions are visible to the other workstation.
    QCOMPARE(int(a.names(NameTable::Notes)->size()), notes + 3);
}

void TestDatabase::renamingANameDeletedElsewhereStoresNothing_data() {
    QTest::addColumn<NameTable>("table");
    QTest::newRow("tape") << NameTable::Tapes;
    QTest::newRow("note") << NameTable::Notes;
}

void TestDatabase::renamingANameDeletedElsewhereStoresNothing() {
    QFETCH(NameTable, table);
    const QString text = fresh(QStringLiteral("names.db"));
    TDM a(QStringLiteral("wa")), b(QStringLiteral("wb"));
    QVERIFY(a.open(text));
    QVERIFY(b.open(text));
    const auto seen = *b.names(table);  // what B's grid shows
    QVERIFY(seen.size() >= 2);
    // a deletes the row that b still shows, so b's rename targets a row id that no longer exists.
    QVERIFY(a.deleteNames(table, {seen[0].rowId}));

    QString error;
    // The rename must fail with a message, rather than quietly changing no row or adding the name
    // again.
    QVERIFY(!b.renameName(table, seen[0].rowId, QStringLiteral("Renamed late"), &error));
    QVERIFY(!error.isEmpty());
    // A missing row gives an engaged false, unlike a failed query, which gives an empty optional.
    QCOMPARE(b.hasName(table, seen[0].rowId), std::optional<bool>(false));
    QVERIFY(!a.nameList(table)->contains(QStringLiteral("Renamed late")));
    QCOMPARE(a.names(table)->size(), seen.size() - 1);

    // A row still there is renamed for both.
    QCOMPARE(b.hasName(table, seen[1].rowId), std::optional<bool>(true));
    QVERIFY(b.renameName(table, seen[1].rowId, QStringLiteral("Renamed in time")));
    QVERIFY(a.nameList(table)->contains(QStringLiteral("Renamed in time")));
}

void TestDatabase::stockRowNeverKeepsQMAboveQ() {
    TDM tdm(QStringLiteral("t11"));
    QVERIFY(tdm.open(fresh(QStringLiteral("m.db"))));
    struct Case {
        int q, qm, storedQm;
    };
    // Each case is {Q, QM asked for, QM stored}. A QM above Q is cut down to Q, as in {3, 7, 3},
    // while {5, 2, 2} keeps 2 and {0, 1, 0} stores 0. An update asking for Q + 4 is cut to Q in
    // the same way.
    for (const Case& c : {Case{3, 7, 3}, Case{3, 3, 3}, Case{5, 2, 2}, Case{0, 1, 0}}) {
        const auto id = tdm.addStock({0, 2, 100.0, 50.0, c.q, c.qm, QStringLiteral("O'rest")});
        QVERIFY(id);
        const auto rows = tdm.stockOf(2);
        QCOMPARE(rows->back().QM.value(), c.storedQm);
        StockRow edited = rows->back();
        edited.QM = c.q + 4;
        QVERIFY(tdm.updateStock(edited));
        QCOMPARE(tdm.stockOf(2)->back().QM.value(), c.q);
        // The note with a quote survives both the add and the update.
        QCOMPARE(tdm.stockOf(2)->back().N, QStringLiteral("O'rest"));
    }
}

void TestDatabase::closedModuleRefusesWork() {
    TDM tdm(QStringLiteral("t10"));
    QString error;
    // An unopened module answers every call with false or an empty optional, and checkTables also
    // gives a message.
    QVERIFY(!tdm.isOpen());
    QVERIFY(!tdm.checkTables(&error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!tdm.materials().has_value());
    QVERIFY(!tdm.addMaterial(QStringLiteral("x"), 1, QByteArray()).has_value());
    QVERIFY(!tdm.deleteMaterial(1));
    QVERIFY(!tdm.names(NameTable::Tapes).has_value());
}

void TestDatabase::errorsAreTheDatabasesOwnWords() {
    const QString text = fresh(QStringLiteral("words.db"));
    TDM tdm(QStringLiteral("t16"));
    QVERIFY(tdm.open(text));
    {
        // The table is dropped through a separate connection, in its own scope so that connection
        // closes before the module's next read.
        Inspect other(text);
        QVERIFY(other.run({QStringLiteral("DROP TABLE rxT")}));
    }
    QString error;
    QVERIFY(!tdm.nameList(NameTable::Tapes, &error));
    // What the engine says about the table, without the driver's words.
    const QString expected = engine() == DbEngine::SQLite ? QStringLiteral("no such table: rxT")
                                                          : QStringLiteral("relation \"rxt\" does not exist");
    QVERIFY2(error.contains(expected), qPrintable(error));
    for (const char* driverWords : {"QPSQL", "Unable to", "not supported"})
        QVERIFY2(!error.contains(QLatin1String(driverWords)), qPrintable(error));
}

void TestDatabase::serverPasswordComesFromPgpassEnvironmentOrSession() {
    if (engine() != DbEngine::PostgreSQL) QSKIP("a file has no password");
    const QString text = fresh(QString());
    const QByteArray pgpass = qgetenv("PGPASSFILE");
    QFile file(QFile::decodeName(pgpass));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A pgpass line is host:port:database:user:password, so the text from the fifth field onward
    // is the password.
    const QString password = QString::fromUtf8(file.readAll()).trimmed().section(QLatin1Char(':'), 4);
    QVERIFY(!password.isEmpty());

    TDM tdm(QStringLiteral("t12"));
    QVERIFY(tdm.open(text));  // ~/.pgpass, here PGPASSFILE
    QVERIFY(!tdm.passwordRequired());

    // Pointing PGPASSFILE at a file that does not exist leaves no password, so the open fails and
    // reports that a password is required.
    qputenv("PGPASSFILE", QFile::encodeName(dir_->filePath(QStringLiteral("none"))));
    QString error;
    QVERIFY(!tdm.open(text, &error));
    QVERIFY(tdm.passwordRequired());
    QVERIFY(!tdm.isOpen());

    // PGPASSWORD is the second source. It is removed right after the open so that the
    // session-password cases below find neither the file nor the variable.
    qputenv("PGPASSWORD", password.toUtf8());
    QVERIFY2(tdm.open(text, &error), qPrintable(error));
    qunsetenv("PGPASSWORD");

    // A wrong session password fails and again sets the required flag; the right password opens
    // and reads the catalogue.
    tdm.setSessionPassword(password + QStringLiteral("x"));
    QVERIFY(!tdm.open(text));
    QVERIFY(tdm.passwordRequired());
    tdm.setSessionPassword(password);
    QVERIFY(tdm.open(text));
    QVERIFY(tdm.materials());
    // PGPASSFILE is restored so that later tests still find the password.
    qputenv("PGPASSFILE", pgpass);
}

void TestDatabase::badServerTextsFailCleanly_data() {
    QTest::addColumn<QString>("tail");  // after "postgresql://kalvex@127.0.0.1:PORT"
    QTest::newRow("no database") << QString();
    QTest::newRow("unknown database") << QStringLiteral("/no_such_db");
    QTest::newRow("unknown parameter") << QStringLiteral("/postgres?options=-c%20search_path%3Dx");
    QTest::newRow("database name with quotes") << QStringLiteral("/x'%20OR%20'1");
}

void TestDatabase::badServerTextsFailCleanly() {
    QFETCH(QString, tail);
    if (engine() != DbEngine::PostgreSQL) QSKIP("server addresses only");
    TDM tdm(QStringLiteral("t13"));
    QString error;
    // chopped(1) drops the base's trailing slash, so each tail follows host and port directly.
    QVERIFY(!tdm.open(serverBase_.chopped(1) + tail, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!tdm.isOpen());
    QVERIFY(!tdm.materials().has_value());

    // A password in the text is refused before anything is sent.
    const QString withPassword = QString(serverBase_).replace(QStringLiteral("kalvex@"), QStringLiteral("kalvex:secret@"));
    // The error must point the user to pgpass.
    QVERIFY(!tdm.open(withPassword + QStringLiteral("postgres"), &error));
    QVERIFY(error.contains(QStringLiteral("pgpass")));
}

void TestDatabase::lostServerGivesErrorsNeverAnEmptyCatalogue() {
    if (engine() != DbEngine::PostgreSQL) QSKIP("a file cannot go away under an open connection");
    const QString text = fresh(QString());
    TDM tdm(QStringLiteral("t14"));
    QVERIFY(tdm.open(text));
    QCOMPARE(int(tdm.materials()->size()), 8);

    // halt stops the server under the open connection; every read and write must then fail with an
    // error and never return an empty result.
    QVERIFY(cluster_.halt());
    QString error;
    QVERIFY(!tdm.materials(&error).has_value());
    QVERIFY(!error.isEmpty());
    QVERIFY(!tdm.checkTables());
    QVERIFY(!tdm.nameList(NameTable::Tapes).has_value());
    QVERIFY(!tdm.addMaterial(QStringLiteral("x"), 1, QByteArray()).has_value());
    error.clear();
    QVERIFY(!tdm.open(text, &error));
    QVERIFY(!error.isEmpty());
    // A lost server is not a password problem, so the password flag stays off.
    QVERIFY(!tdm.passwordRequired());

    QString port;
    // On failure, restart leaves the script's message in port, which QVERIFY2 shows; the cluster
    // must come back on the same port for the text to stay valid.
    QVERIFY2(cluster_.restart(&port), qPrintable(port));
    QVERIFY(tdm.open(text));
    QCOMPARE(int(tdm.materials()->size()), 8);
}

void TestDatabase::serverRestartRepeatsAReadAndRefusesAWritePlainly() {
    if (engine() != DbEngine::PostgreSQL) QSKIP("a file has no server to restart");
    const QString text = fresh(QString());
    TDM tdm(QStringLiteral("t15"));
    QVERIFY(tdm.open(text));
    QVERIFY(tdm.addStock({0, 3, 2800.0, 2070.0, 2, 2, QStringLiteral("sheet")}));
    const QStringList catalogue = materialNames(tdm);
    const QStringList tapes = *tdm.nameList(NameTable::Tapes);
    // Halts and restarts the cluster on the same port, leaving the module's connection broken
    // until its next use.
    const auto restart = [this] {
        QString port;
        return cluster_.halt() && cluster_.restart(&port);
    };

    // Each read meets a connection the restart has broken: it is made again
    // and the read gives what the database holds, not an error.
    struct Read {
        const char* what;
        std::function<bool(TDM&)> answersAsBefore;
    };
    // Each entry checks one read path against values taken before any restart; ReadStock is
    // checked as well as stockOf.
    const std::vector<Read> reads = {
        {"catalogue", [&](TDM& t) { return materialNames(t) == catalogue; }},
        {"one material", [](TDM& t) { return t.material(3).has_value() && t.material(3)->Mat == "MDF 19 mm"; }},
        {"tapes", [&](TDM& t) { return t.nameList(NameTable::Tapes) == tapes; }},
        {"stock", [](TDM& t) { return t.stockOf(3).has_value() && t.stockOf(3)->size() == 1; }},
        {"stock rows", [](TDM& t) { return ReadStock(t, 3).has_value() && ReadStock(t, 3)->size() == 1; }},
    };
    int restarts = 0;
    for (const Read& read : reads) {
        QVERIFY(restart());
        ++restarts;
        QVERIFY2(read.answersAsBefore(tdm), read.what);
        // The reconnection count rises by one per restart, so each read made its connection again
        // exactly once.
        QCOMPARE(tdm.reconnections(), restarts);
    }

    // A write is not repeated behind the user's back: it is refused with a
    // plain message, stores nothing, and the connection works again.
    StockItem rest;
    // A rest for material 3, which the refused write must not store.
    rest.Num = 3;
    rest.X = 600;
    rest.Y = 400;
    rest.Q = 1;
    rest.QM = 1;
    rest.N = "R1";
    QVERIFY(restart());
    // The first write after a restart fails and reports reconnected, not connectionLost, and
    // leaves only the one existing row; the same call then succeeds, giving two rows.
    const StockResult refused = addStockRows(tdm, {rest});
    QCOMPARE(refused.outcome, StockOutcome::Failed);
    QVERIFY(refused.reconnected);
    QVERIFY(!refused.connectionLost);
    QCOMPARE(refused.message,
             QStringLiteral("The connection to the database was lost and has been restored: please repeat the action"));
    QCOMPARE(tdm.reconnections(), restarts + 1);
    QCOMPARE(int(tdm.stockOf(3)->size()), 1);
    QVERIFY(addStockRows(tdm, {rest}).ok());
    QCOMPARE(int(tdm.stockOf(3)->size()), 2);

    // A catalogue or name edit after a restart: not stored, said once, and
    // the next edit works on the connection made again.
    const qint64 tape = tdm.names(NameTable::Tapes)->front().rowId;
    struct Write {
        const char* what;
        std::function<bool(TDM&)> store;
    };
    const std::vector<Write> writes = {
        {"tape rename", [&](TDM& t) { return t.renameName(NameTable::Tapes, tape, QStringLiteral("AAA tape")); }},
        {"material rename", [](TDM& t) { return t.setMaterialName(3, QStringLiteral("MDF 19 mm raw")); }},
    };
    for (const Write& write : writes) {
        QVERIFY(restart());
        QVERIFY2(!write.store(tdm), write.what);
        // takeRestored reports the restoration once and then clears it, so a second call returns
        // false.
        QVERIFY2(tdm.takeRestored(), write.what);
        QVERIFY(!tdm.takeRestored());
        QVERIFY2(write.store(tdm), write.what);
    }
    // Both edits made on the second attempt are stored.
    QCOMPARE(tdm.nameList(NameTable::Tapes)->front(), QStringLiteral("AAA tape"));
    QCOMPARE(tdm.material(3)->Mat, QStringLiteral("MDF 19 mm raw"));

    // A server still away: no reconnection, the error and the dialog's flag.
    QVERIFY(cluster_.halt());
    QVERIFY(!tdm.materials().has_value());
    // With the server still down, the stock write reports connectionLost and no reconnection.
    const StockResult lost = addStockRows(tdm, {rest});
    QVERIFY(lost.connectionLost);
    QVERIFY(!lost.reconnected);
    QString port;
    // The cluster is started again so that it is running when cleanupTestCase stops it.
    QVERIFY2(cluster_.restart(&port), qPrintable(port));
}

// Generates main, which creates the application object and runs every slot once for each global
// data row.
QTEST_MAIN(TestDatabase)
#include "test_database.moc"
