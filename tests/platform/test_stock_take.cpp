// Taking pieces from one stock row: the condition Q >= n holds under
// several processes taking from the same row at once, on both engines.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <memory>

#include "pg_test_cluster.h"
#include "platform/database/stock_changes.h"
#include "platform/database/tdm.h"

using namespace kalvex;

// The global data column holds DbEngine values, which QFETCH_GLOBAL reads through QVariant.
Q_DECLARE_METATYPE(kalvex::DbEngine)
Q_DECLARE_METATYPE(kalvex::StockOutcome)

namespace {

// One worker process: `takes` times one piece from `rowId`, then prints
// "taken conflicts failures".
int runWorker(const QString& text, qint64 rowId, int takes) {
    // Each worker process opens its own connection, so the takes really overlap across processes.
    TDM tdm(QStringLiteral("worker"));
    QString error;
    // Exit code 2 with the reason on stderr; the parent requires exit code 0.
    if (!tdm.open(text, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    int taken = 0, conflicts = 0, failures = 0;
    for (int i = 0; i < takes; ++i) {
        const StockResult r = takeFromStock(tdm, rowId, 1);
        if (r.outcome == StockOutcome::Done) ++taken;
        // The last piece deletes the row: later takes find it gone.
        else if ((r.outcome == StockOutcome::Conflict && r.left == 0 && r.message.endsWith(QLatin1String(": 0"))) ||
                 (r.outcome == StockOutcome::RowGone && !r.message.isEmpty()))
            ++conflicts;
        else {
            // Any other outcome, or a refusal without the expected reason, counts as a failure,
            // and its message goes to stderr.
            ++failures;
            std::fprintf(stderr, "%s\n", qPrintable(r.message));
        }
    }
    // This single line is what the parent splits into the three counts.
    std::printf("%d %d %d\n", taken, conflicts, failures);
    return 0;
}

}  // namespace

// Every test function runs once per engine row from initTestCase_data, and one PostgreSQL cluster
// serves the whole run.
class TestStockTake : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() {
        QTest::addColumn<DbEngine>("backend");
        QTest::newRow("sqlite") << DbEngine::SQLite;
        QTest::newRow("postgresql") << DbEngine::PostgreSQL;
    }
    // Problems starting the cluster are recorded in skip or error rather than reported here;
    // init() acts on them per test.
    void initTestCase() { cluster_.start(QStringLiteral("kalvex_stock")); }
    void cleanupTestCase() { cluster_.stop(); }
    void init();

    void takeKeepsQMWithinQAndRefusesTooMany();
    void parallelProcessesNeverTakeMoreThanThereIs_data();
    void parallelProcessesNeverTakeMoreThanThereIs();

private:
    QString fresh();

    PgTestCluster cluster_;
    std::unique_ptr<QTemporaryDir> dir_;
};

// SQLite cases always run. PostgreSQL cases are skipped when the cluster could not be had, and
// fail when it errored.
void TestStockTake::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QFETCH_GLOBAL(DbEngine, backend);
    if (backend != DbEngine::PostgreSQL) return;
    if (!cluster_.skip.isEmpty()) QSKIP(qPrintable(cluster_.skip));
    if (!cluster_.error.isEmpty()) QFAIL(qPrintable(cluster_.error));
}

QString TestStockTake::fresh() {
    QFETCH_GLOBAL(DbEngine, backend);
    // A path in the new temporary directory, so the file starts out empty.
    if (backend == DbEngine::SQLite) return dir_->filePath(QStringLiteral("stock.db"));
    const QString text = cluster_.base + QStringLiteral("kalvex_stock");
    TDM tdm(QStringLiteral("emptier"));
    // Stock rows of an earlier case go; the tables stay.
    if (tdm.open(text)) QSqlQuery(tdm.database()).exec(QStringLiteral("DELETE FROM rxMat"));
    return text;
}

void TestStockTake::takeKeepsQMWithinQAndRefusesTooMany() {
    TDM tdm(QStringLiteral("s1"));
    QVERIFY(tdm.open(fresh()));
    // Worked cases: Q 5 QM 1 take 2 leaves Q 3 with QM still 1; Q 5 take 5 deletes the row; Q 2
    // take 3 is refused with 2 left.
    struct Case {
        int q, qm, take;
        StockOutcome outcome;
        int q2, qm2;  // the row afterwards; Q 0: deleted
    };
    const Case cases[] = {
        {5, 5, 2, StockOutcome::Done, 3, 3},     {5, 1, 2, StockOutcome::Done, 3, 1},
        {5, 4, 5, StockOutcome::Done, 0, 0},     {2, 2, 3, StockOutcome::Conflict, 2, 2},
        {0, 0, 1, StockOutcome::Conflict, 0, 0},
    };
    for (const Case& c : cases) {
        const auto id = tdm.addStock({0, 1, 1000.0, 500.0, c.q, c.qm, QStringLiteral("rest")});
        QVERIFY(id);
        const StockResult r = takeFromStock(tdm, *id, c.take);
        QCOMPARE(r.outcome, c.outcome);
        QCOMPARE(r.left, c.q2);
        // The refusal reports the Q that was found, which is the case's unchanged q.
        if (c.outcome == StockOutcome::Conflict)
            QCOMPARE(r.message, QStringLiteral("The stock changed on another workstation, pieces left: %1").arg(c.q));
        else
            QCOMPARE(r.row->QM.value(), c.qm2);
        const auto rows = tdm.stockOf(1);
        // The row counts as kept only if the last row of material 1 is the one just added.
        const bool kept = !rows->empty() && rows->back().rowId == *id;
        QCOMPARE(kept, c.q2 > 0 || c.outcome == StockOutcome::Conflict);
        if (kept) {
            QCOMPARE(rows->back().Q.value(), c.q2);
            QCOMPARE(rows->back().QM.value(), c.qm2);
        }
        // Clears the table so the next case's stockOf(1) sees only its own row.
        QSqlQuery(tdm.database()).exec(QStringLiteral("DELETE FROM rxMat"));
    }
    const auto id = tdm.addStock({0, 1, 10.0, 10.0, 1, 1, QString()});
    // Deleting the material removes its stock rows too, so the take below finds the row gone.
    QVERIFY(tdm.deleteMaterial(1));
    const StockResult gone = takeFromStock(tdm, *id, 1);
    QCOMPARE(gone.outcome, StockOutcome::RowGone);
    QCOMPARE(gone.message, QStringLiteral("The stock row has been taken in full or deleted on another workstation"));
}

void TestStockTake::parallelProcessesNeverTakeMoreThanThereIs_data() {
    QTest::addColumn<int>("takesEach");
    // 8 x 50 is exactly 400, so every take succeeds with no conflicts; 8 x 60 is 480, leaving 80
    // refused.
    QTest::newRow("8 x 50 from 400") << 50;
    QTest::newRow("8 x 60 from 400") << 60;
}

void TestStockTake::parallelProcessesNeverTakeMoreThanThereIs() {
    QFETCH(int, takesEach);
    constexpr int kWorkers = 8;
    constexpr int kPieces = 400;
    const QString text = fresh();
    TDM tdm(QStringLiteral("s2"));
    QVERIFY(tdm.open(text));
    const auto id = tdm.addStock({0, 2, 2800.0, 2070.0, kPieces, kPieces, QString()});
    QVERIFY(id);

    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < kWorkers; ++i) {
        auto p = std::make_unique<QProcess>();
        // Each worker runs this same executable in worker mode, in a process of its own.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--take-worker"), text, QString::number(*id), QString::number(takesEach)});
        workers.push_back(std::move(p));
    }
    int taken = 0, conflicts = 0, failures = 0;
    for (auto& p : workers) {
        // Waits up to 60 s for each worker.
        QVERIFY(p->waitForFinished(60000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        const QStringList counts = QString::fromLatin1(p->readAllStandardOutput()).split(QLatin1Char(' '));
        QCOMPARE(counts.size(), 3);
        taken += counts[0].toInt();
        conflicts += counts[1].toInt();
        failures += counts[2].toInt();
        const QByteArray errors = p->readAllStandardError();
        QVERIFY2(errors.isEmpty(), errors.constData());
    }
    QCOMPARE(failures, 0);
    QCOMPARE(taken, kPieces);
    // Every take beyond the 400 pieces must be a refusal, and none may be a failure.
    QCOMPARE(conflicts, kWorkers * takesEach - kPieces);
    // The last piece taken deleted the row.
    QVERIFY(tdm.stockOf(2)->empty());
}

// Exactly four arguments starting with --take-worker select worker mode; anything else runs the
// tests.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--take-worker") == 0)
        return runWorker(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong(), QByteArray(argv[4]).toInt());
    TestStockTake test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_stock_take.moc"
