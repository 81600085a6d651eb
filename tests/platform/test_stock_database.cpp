// The stock operations of the data module against real database files,
// with database failures injected in the middle of a change.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/database/rest_stock.h"
#include "platform/database/stock_changes.h"
#include "platform/database/tdm.h"
#include "platform/database/tdm_stock.h"

using namespace kalvex;

// Registers StockOutcome with Qt's meta-type system, so its values can be held in a QVariant.
Q_DECLARE_METATYPE(kalvex::StockOutcome)

namespace {

// A second connection of our own, as another program on the same file.
class OtherConnection {
public:
    // Opens a plain QSQLITE connection under the name "other" on the same file. A busy timeout of
    // 0 makes its statements return at once when the file is locked instead of waiting. The result
    // of open() is not checked; a connection that did not open shows up as exec() returning false.
    explicit OtherConnection(const QString& file) : name_(QStringLiteral("other")) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        db.open();
    }
    // The handle is scoped in an inner block so no QSqlDatabase copy is left alive when
    // removeDatabase runs; Qt warns about removing a connection that is still in use.
    ~OtherConnection() {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    // Runs one statement in autocommit mode and reports only whether it succeeded.
    bool exec(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        return q.exec(sql);
    }

private:
    QString name_;
};

// Builds an unsaved stock row from the given fields; id and damaged keep their defaults.
StockItem piece(std::int32_t num, double x, double y, std::int32_t q, std::int32_t qm, const char* n = "") {
    StockItem r;
    r.Num = num;
    r.X = x;
    r.Y = y;
    r.Q = q;
    r.QM = qm;
    r.N = n;
    return r;
}

}  // namespace

// Every test function gets its own temporary directory and database file, made in init() and
// thrown away in cleanup(), so no case sees another's rows.
class TestStockDatabase : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsRoundTripWithTheQmRule();
    void transferOfFivePiecesIsAllOrNothing_data();
    void transferOfFivePiecesIsAllOrNothing();
    void addingManyRowsIsAllOrNothing();
    void lockedDatabaseChangesNothing();
    void deleteByNoteTakesTheFirstMatchOnly();
    void storedValuesOutOfRangeReadAsDamaged_data();
    void storedValuesOutOfRangeReadAsDamaged();
    void damagedQuantityIsNeverTakenButCanBeMendedOrDeleted();

private:
    // Owned by the test: created in init(), deleted in cleanup().
    QTemporaryDir* dir_ = nullptr;
    TDM* tdm_ = nullptr;
    QString file_;
};

// A failed open stops the test function here, before its body runs on a missing database.
void TestStockDatabase::init() {
    dir_ = new QTemporaryDir;
    file_ = dir_->filePath(QStringLiteral("stock.db"));
    tdm_ = new TDM(QStringLiteral("stock-test"));
    QString error;
    QVERIFY2(tdm_->open(file_, &error), qPrintable(error));
}

// The data module is deleted before the directory that holds its file.
void TestStockDatabase::cleanup() {
    delete tdm_;
    delete dir_;
}

void TestStockDatabase::rowsRoundTripWithTheQmRule() {
    // The first row has QM 9 over Q 5 and the second has QM -1, so the reads below show both
    // bounds of the rule that QM stays within 0..Q.
    const auto ids = AddStockRows(*tdm_, {piece(3, 2800.5, 2070, 5, 9, "rest A"), piece(4, 100, 50, 2, -1)});
    QVERIFY(ids);
    QCOMPARE(int(ids->size()), 2);
    auto three = ReadStock(*tdm_, 3);
    QVERIFY(three);
    QCOMPARE(int(three->size()), 1);
    QCOMPARE(three->front().id, ids->front());
    QCOMPARE(three->front().X, std::optional<double>(2800.5));
    QCOMPARE(three->front().QM, std::optional<std::int32_t>(5));  // QM above Q stored as Q
    QCOMPARE(QString::fromStdString(three->front().N), QStringLiteral("rest A"));
    QCOMPARE(ReadStockRow(*tdm_, ids->back())->QM, std::optional<std::int32_t>(0));  // below 0 as 0
    QCOMPARE(int(ReadStock(*tdm_, std::nullopt)->size()), 2);

    StockItem edited = three->front();
    edited.Q = 2;
    // Lowering Q from 5 to 2 pulls the stored QM (5) down to 2 as well.
    QVERIFY(saveStockEdit(*tdm_, three->front(), edited).ok());
    QCOMPARE(ReadStockRow(*tdm_, edited.id)->QM, std::optional<std::int32_t>(2));
    // Deletes every row as just read. The later edit, still based on the old row, then finds
    // nothing and reports RowGone.
    QVERIFY(deleteStockRows(*tdm_, *ReadStock(*tdm_, std::nullopt)).ok());
    QVERIFY(ReadStock(*tdm_, std::nullopt)->empty());
    edited.N = "gone";
    QCOMPARE(saveStockEdit(*tdm_, three->front(), edited).outcome, StockOutcome::RowGone);
}

void TestStockDatabase::transferOfFivePiecesIsAllOrNothing_data() {
    // 1-based index into the five rows; row 5 is taken whole and so is deleted rather than
    // updated.
    QTest::addColumn<int>("failingPiece");  // 0: no failure
    QTest::newRow("no failure") << 0;
    QTest::newRow("first piece fails") << 1;
    QTest::newRow("third piece fails") << 3;
    QTest::newRow("a deleted piece fails") << 5;
}

void TestStockDatabase::transferOfFivePiecesIsAllOrNothing() {
    QFETCH(int, failingPiece);
    std::vector<StockItem> rows;
    // Four rows of Q 4, QM 1 each lose one piece (4 -> 3), and the fifth (Q 2, QM 2) goes whole. A
    // stored transfer therefore leaves four rows, each with Q 3.
    for (int i = 0; i < 4; ++i) rows.push_back(piece(3, 1000 + i, 500, 4, 1));
    rows.push_back(piece(3, 2000, 500, 2, 2));  // taken whole: deleted
    const auto ids = AddStockRows(*tdm_, rows);
    QVERIFY(ids);
    if (failingPiece) {
        const qint64 id = (*ids)[std::size_t(failingPiece - 1)];
        OtherConnection other(file_);
        // Both triggers are needed because rows 1-4 are updated and row 5 is deleted. With piece 3
        // failing, rows 1 and 2 have already been changed when the abort comes, so the rollback
        // itself is tested.
        for (const char* when : {"UPDATE", "DELETE"})
            QVERIFY(other.exec(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE %1 ON rxMat WHEN OLD.rowid = %2 "
                                              "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                                   .arg(QString::fromLatin1(when))
                                   .arg(id)));
    }
    const std::vector<StockItem> before = *ReadStock(*tdm_, 3);

    StockTable stock;
    stock.rows = before;
    // Marks all five rows, so each is moved with its QM.
    for (std::size_t i = 0; i < 5; ++i) stock.marked.insert(i);
    stock.current = 0;
    SheetTable rxM;
    Options options;
    options.SawWidth = 0;
    const Catalogue catalogue = {{3, "MDF 19 mm", 4}};
    // The copies are what MoveStockToSheets changes; only the returned transfer is stored.
    StockTable stockAfter = stock;
    SheetTable sheetsAfter = rxM;
    const StockTransfer transfer = MoveStockToSheets(stockAfter, sheetsAfter, catalogue, 0, options);
    QCOMPARE(transfer.moved, 5);

    const StockResult result = storeStockTransfer(*tdm_, transfer);
    const bool stored = result.ok();
    // fullText() is searched rather than message, because the engine's own text, which carries the
    // trigger's words, sits in it.
    const QString error = result.fullText();
    const std::vector<StockItem> after = *ReadStock(*tdm_, 3);
    if (!failingPiece) {
        QVERIFY2(stored, qPrintable(error));
        QCOMPARE(int(after.size()), 4);
        for (const StockItem& r : after) QCOMPARE(r.Q, std::optional<std::int32_t>(3));
    } else {
        QVERIFY(!stored);
        QVERIFY2(error.contains(QStringLiteral("injected failure")), qPrintable(error));
        // Equal to the rows read before means even rows updated ahead of the failing one were
        // restored.
        QVERIFY(after == before);  // not one piece moved
    }
}

void TestStockDatabase::addingManyRowsIsAllOrNothing() {
    OtherConnection other(file_);
    // Only the second row's note is 'bad', so the first insert has already gone through when the
    // abort comes and must be undone too.
    QVERIFY(other.exec(QStringLiteral("CREATE TRIGGER fail_add BEFORE INSERT ON rxMat WHEN NEW.N = 'bad' "
                                      "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")));
    QString error;
    QVERIFY(!AddStockRows(*tdm_, {piece(3, 1, 1, 1, 1, "good"), piece(3, 2, 2, 1, 1, "bad")}, &error));
    QVERIFY(error.contains(QStringLiteral("injected failure")));
    QVERIFY(ReadStock(*tdm_, std::nullopt)->empty());
}

void TestStockDatabase::lockedDatabaseChangesNothing() {
    const auto ids = AddStockRows(*tdm_, {piece(3, 1, 1, 5, 2), piece(3, 2, 2, 1, 1)});
    QVERIFY(ids);
    // Closes the main connection, so the only two users of the file are the impatient module and
    // the other connection.
    tdm_->close();
    TDM impatient(QStringLiteral("impatient"));
    {
        // Our own module, told not to wait for the lock.
        QVERIFY(impatient.open(file_));
        // Connect options take effect on open, hence close, set the busy timeout to 0 and reopen.
        // The transfer then fails at once on the lock instead of waiting for it.
        QSqlDatabase db = impatient.database();
        db.close();
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(db.open());
    }
    OtherConnection other(file_);
    // An exclusive transaction on the other connection keeps the lock held until the rollback
    // below.
    QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));

    StockTransfer transfer;
    // Takes 2 of the first row's 5 and the single piece of the second, which is then deleted.
    transfer.taken = {{(*ids)[0], 3, 2}, {(*ids)[1], 3, 1}};
    transfer.deleted = {(*ids)[1]};
    const StockResult result = storeStockTransfer(impatient, transfer);
    const QString error = result.fullText();
    QVERIFY(!result.ok());
    QVERIFY2(error.contains(QStringLiteral("locked"), Qt::CaseInsensitive), qPrintable(error));
    // Releases the lock so the read can run; Q 5 and both rows still present show nothing was
    // written.
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    const auto rows = ReadStock(impatient, 3);
    QVERIFY(rows);
    QCOMPARE(int(rows->size()), 2);
    QCOMPARE(rows->front().Q, std::optional<std::int32_t>(5));
}

void TestStockDatabase::deleteByNoteTakesTheFirstMatchOnly() {
    // Two rows carry the note R12 in different materials, and R1 is a third, different note.
    QVERIFY(AddStockRows(*tdm_, {piece(3, 1, 1, 1, 1, "R12"), piece(4, 2, 2, 1, 1, "R12"), piece(3, 3, 3, 1, 1, "R1")}));
    QVERIFY(DeleteStockRowsNamed(*tdm_, {"R12", "R9"}));  // R9: no row, nothing deleted
    const auto rows = *ReadStock(*tdm_, std::nullopt);
    // Of the two R12 rows, only the material 3 one goes; two rows remaining with material 4 first
    // shows that the second R12 and R1 are kept.
    QCOMPARE(int(rows.size()), 2);
    QCOMPARE(rows.front().Num, 4);
}

void TestStockDatabase::storedValuesOutOfRangeReadAsDamaged_data() {
    // Each row stores one set of raw values through another connection and states what the read
    // must report.
    QTest::addColumn<QString>("values");  // X, Y, Q, QM as SQL literals
    QTest::addColumn<int>("damaged");     // bits 1 << StockField
    QTest::addColumn<QString>("shown");   // X, Y, Q, QM as the read row holds them ("-" empty)
    QTest::newRow("Q beyond 32 bits") << "2800, 2070, 5000000000, 1" << (1 << STF_Q) << "2800 2070 - 1";
    // 4294967297 is 2^32 + 1; its low 32 bits are 1, a plausible count, so cutting it to 32 bits
    // would hide the damage.
    QTest::newRow("Q 2^32 + 1") << "2800, 2070, 4294967297, 1" << (1 << STF_Q) << "2800 2070 - 1";
    QTest::newRow("Q far below") << "2800, 2070, -5000000000, 1" << (1 << STF_Q) << "2800 2070 - 1";
    QTest::newRow("QM beyond 32 bits") << "2800, 2070, 3, 9999999999" << (1 << STF_QM) << "2800 2070 3 -";
    QTest::newRow("Q a word") << "2800, 2070, 'many', 1" << (1 << STF_Q) << "2800 2070 - 1";
    QTest::newRow("Q a fraction") << "2800, 2070, 2.5, 1" << (1 << STF_Q) << "2800 2070 - 1";
    // 9e999 is too large for a double and is stored as infinity.
    QTest::newRow("X infinite") << "9e999, 2070, 3, 1" << (1 << STF_X) << "- 2070 3 1";
    QTest::newRow("Y a word") << "2800, 'wide', 3, 1" << (1 << STF_Y) << "2800 - 3 1";
    // The exact int32 bounds still fit and are read as numbers, not as damage.
    QTest::newRow("the 32-bit limits are values") << "2800, 2070, 2147483647, -2147483648" << 0
                                                  << "2800 2070 2147483647 -2147483648";
    QTest::newRow("empty fields are no damage") << "NULL, NULL, NULL, NULL" << 0 << "- - - -";
}

void TestStockDatabase::storedValuesOutOfRangeReadAsDamaged() {
    QFETCH(QString, values);
    QFETCH(int, damaged);
    QFETCH(QString, shown);
    {
        // The raw values bypass the module's checks. The connection closes at the end of the
        // block, before the module reads.
        OtherConnection other(file_);
        QVERIFY(other.exec(QStringLiteral("INSERT INTO rxMat (Num, X, Y, Q, QM, N) VALUES (3, ") + values +
                           QStringLiteral(", 'far')")));
    }
    // Renders X, Y, Q and QM, with "-" for a field read as empty, in the form used by the shown
    // column.
    auto text = [](const StockItem& r) {
        auto one = [](const auto& v) { return v ? QString::number(*v) : QStringLiteral("-"); };
        return QStringList{one(r.X), one(r.Y), one(r.Q), one(r.QM)}.join(QLatin1Char(' '));
    };
    const auto rows = ReadStock(*tdm_, 3);
    QVERIFY(rows);
    QCOMPARE(int(rows->size()), 1);
    QCOMPARE(int(rows->front().damaged), damaged);
    QCOMPARE(text(rows->front()), shown);
    // Reading the single row must give the same fields and damage bits as reading the whole
    // material.
    const auto row = ReadStockRow(*tdm_, rows->front().id);
    QVERIFY(row);
    QCOMPARE(*row, rows->front());
}

void TestStockDatabase::damagedQuantityIsNeverTakenButCanBeMendedOrDeleted() {
    {
        OtherConnection other(file_);
        // Two rows whose Q does not fit in 32 bits; the second would read as 1 if truncated.
        QVERIFY(other.exec(QStringLiteral("INSERT INTO rxMat (Num, X, Y, Q, QM, N) VALUES (3, 2800, 2070, 5000000000, 1, 'a')")));
        QVERIFY(other.exec(QStringLiteral("INSERT INTO rxMat (Num, X, Y, Q, QM, N) VALUES (3, 1000, 500, 4294967297, 1, 'b')")));
    }
    const auto rows = *ReadStock(*tdm_, 3);
    QCOMPARE(int(rows.size()), 2);
    // Reads the raw column as 64 bits to see what is really stored; -1 when the row is not found.
    auto storedQ = [this](std::int64_t id) {
        QSqlQuery q(tdm_->database());
        q.prepare(QStringLiteral("SELECT Q FROM rxMat WHERE rowid = ?"));
        q.addBindValue(qint64(id));
        return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
    };

    // The conditional take never works on it: a decrement would keep a wrong count.
    const StockResult taken = takeFromStock(*tdm_, rows[0].id, 1);
    // Refused as a conflict whose reason names the damage, and the stored 5000000000 is left as it
    // was.
    QCOMPARE(taken.outcome, StockOutcome::Conflict);
    QVERIFY2(taken.message.contains(QStringLiteral("damaged")), qPrintable(taken.message));
    QCOMPARE(storedQ(rows[0].id), 5000000000LL);
    StockTransfer transfer;
    transfer.taken = {{rows[0].id, 3, 1}};
    // A transfer over the same row is refused the same way.
    QCOMPARE(storeStockTransfer(*tdm_, transfer).outcome, StockOutcome::Conflict);
    QCOMPARE(storedQ(rows[0].id), 5000000000LL);

    // A number typed over it is stored, whatever the damaged value was.
    StockItem mended = rows[0];
    // Parses the typed text into the Q cell of the copy before it is saved over the damaged row.
    QVERIFY(StoreStockCell(mended, MC_Q, "4").ok);
    QVERIFY(saveStockEdit(*tdm_, rows[0], mended).ok());
    QCOMPARE(storedQ(rows[0].id), 4LL);
    // Once a valid Q is stored, the row reads back with no damage bits.
    QCOMPARE(ReadStockRow(*tdm_, rows[0].id)->damaged, std::uint8_t(0));

    // Deleting the row as seen deletes it.
    QVERIFY(deleteStockRows(*tdm_, {rows[1]}).ok());
    // The damaged row that was deleted is gone; the mended one is kept.
    QCOMPARE(int(ReadStock(*tdm_, 3)->size()), 1);
}

// Runs the test object under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestStockDatabase)
#include "test_stock_database.moc"
