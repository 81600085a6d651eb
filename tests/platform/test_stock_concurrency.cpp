// Two workstations changing the same stock rows at once, on both engines:
// stale reads and transactions that overlap lose no update, a material
// deleted meanwhile leaves no stray rows, and a server that stops in the
// middle of a transfer leaves nothing half-done.

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <thread>

#include "core/app/options.h"
#include "pg_test_cluster.h"
#include "platform/database/stock_changes.h"
#include "platform/database/tdm.h"
#include "platform/database/tdm_stock.h"

using namespace kalvex;

Q_DECLARE_METATYPE(kalvex::DbEngine)

namespace {

constexpr int kMdf = 3;  // "MDF 19 mm" of the sample catalogue

StockItem piece(double x, int q, int qm, const char* note = "") {
    StockItem r;
    r.Num = kMdf;
    r.X = x;
    r.Y = 600;
    r.Q = q;
    r.QM = qm;
    r.N = note;
    return r;
}

Catalogue catalogue() { return {{1, "Chipboard 16 mm white", 4.4}, {kMdf, "MDF 19 mm", 4}}; }

// What one workstation's stock page decides for "Move to Table of Sheets"
// over the rows it shows, with `qm` pieces to take from the row `id`.
StockTransfer transferFrom(const std::vector<StockItem>& shown, std::int64_t id, int qm) {
    StockTable stock;
    stock.rows = shown;
    for (std::size_t i = 0; i < stock.rows.size(); ++i)
        if (stock.rows[i].id == id) {
            stock.rows[i].QM = qm;
            stock.marked.insert(i);
        }
    stock.current = 0;
    SheetTable sheets;
    Options options;
    return MoveStockToSheets(stock, sheets, catalogue(), 1, options);
}

std::optional<StockItem> rowOf(TDM& tdm, std::int64_t id) { return ReadStockRow(tdm, id); }

int strayRows(TDM& tdm) {
    QSqlQuery q(tdm.database());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM rxMat WHERE Num NOT IN (SELECT Num FROM rxOM)")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Runs `work` with a connection of its own on another thread, as a second
// workstation does; join() waits for it.
class Workstation {
public:
    Workstation(QString text, std::function<StockResult(TDM&)> work)
        : thread_([this, text, work] {
              TDM tdm(QStringLiteral("workstation-thread"));
              QString error;
              if (!tdm.open(text, &error)) {
                  result_.message = QStringLiteral("cannot open: ") + error;
                  return;
              }
              result_ = work(tdm);
          }) {}
    ~Workstation() {
        if (thread_.joinable()) thread_.join();
    }
    StockResult join() {
        thread_.join();
        return result_;
    }

private:
    StockResult result_;
    std::thread thread_;
};

}  // namespace

class TestStockConcurrency : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() {
        QTest::addColumn<DbEngine>("backend");
        QTest::newRow("sqlite") << DbEngine::SQLite;
        QTest::newRow("postgresql") << DbEngine::PostgreSQL;
    }
    void initTestCase() { cluster_.start(QStringLiteral("kalvex_concurrency")); }
    void cleanupTestCase() { cluster_.stop(); }
    void init();

    void staleReadsOfTwoWorkstationsLoseNothing();
    void overlappingTransfersWaitAndCheckAgain();
    void materialDeletedOnAnotherWorkstation();
    void rowTakenInFullOnAnotherWorkstation();
    void deletionWaitsForRowsBeingAddedToTheMaterial();
    // Last: it stops and restarts the server.
    void serverStoppedInTheMiddleOfATransfer();

private:
    bool server() const;
    // A database with the sample catalogue and no stock.
    QString fresh();

    PgTestCluster cluster_;
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestStockConcurrency::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    if (!server()) return;
    if (!cluster_.skip.isEmpty()) QSKIP(qPrintable(cluster_.skip));
    if (!cluster_.error.isEmpty()) QFAIL(qPrintable(cluster_.error));
}

bool TestStockConcurrency::server() const {
    QFETCH_GLOBAL(DbEngine, backend);
    return backend == DbEngine::PostgreSQL;
}

QString TestStockConcurrency::fresh() {
    if (!server()) return dir_->filePath(QStringLiteral("stock.db"));
    const QString text = cluster_.base + QStringLiteral("kalvex_concurrency");
    TDM admin(QStringLiteral("emptier"));
    // Dropped tables come back with the sample rows on the next connection.
    if (admin.open(text))
        QSqlQuery(admin.database()).exec(QStringLiteral("DROP TABLE IF EXISTS rxOM, rxT, rxN, rxMat"));
    return text;
}

void TestStockConcurrency::staleReadsOfTwoWorkstationsLoseNothing() {
    const QString text = fresh();
    TDM a(QStringLiteral("a")), b(QStringLiteral("b"));
    QVERIFY(a.open(text));
    QVERIFY(b.open(text));
    const auto added = addStockRows(a, {piece(2800, 10, 10, "sheet"), piece(900, 2, 2, "rest")});
    QVERIFY(added.ok());
    const std::int64_t row = added.ids[0];
    // Both pages show Q 10 from here on.
    const std::vector<StockItem> seenA = *ReadStock(a, kMdf), seenB = *ReadStock(b, kMdf);

    // A moves 3 to its sheet table, then B moves 4 from what it still shows.
    QVERIFY(storeStockTransfer(a, transferFrom(seenA, row, 3)).ok());
    QVERIFY(storeStockTransfer(b, transferFrom(seenB, row, 4)).ok());
    QCOMPARE(rowOf(a, row)->Q, std::optional<std::int32_t>(3));
    QCOMPARE(rowOf(a, row)->QM, std::optional<std::int32_t>(3));

    // A returns its 3 sheets (a new row) while B asks for 5 it believes are there.
    SheetTable sheets;
    SheetRow s;
    s.Num = kMdf;
    s.X = 2800;
    s.Y = 600;
    s.Q = 3;
    s.Note = "sheet";
    sheets.rows = {s};
    sheets.current = 0;
    const SheetReturn back = SheetsToStock(sheets, kMdf);
    QVERIFY(addStockRows(a, back.added).ok());
    const StockResult refused = storeStockTransfer(b, transferFrom(seenB, row, 5));
    QCOMPARE(refused.outcome, StockOutcome::Conflict);
    QCOMPARE(refused.left, 3);
    QCOMPARE(refused.message, QStringLiteral("The stock changed on another workstation, pieces left: 3"));

    // Grid edits and deletions from the stale view: a note goes through
    // without touching Q; a Q or a deletion made on the old Q is refused.
    StockItem noted = seenB[0];
    noted.N = "checked";
    QVERIFY(saveStockEdit(b, seenB[0], noted).ok());
    StockItem counted = seenB[0];
    counted.Q = 12;
    const StockResult edit = saveStockEdit(b, seenB[0], counted);
    QCOMPARE(edit.outcome, StockOutcome::Conflict);
    QCOMPARE(edit.left, 3);
    StockItem wanted = seenB[0];
    wanted.QM = 9;  // kept within the Q the row has now
    QVERIFY(saveStockEdit(b, seenB[0], wanted).ok());
    const StockResult deletion = deleteStockRows(b, seenB);
    QCOMPARE(deletion.outcome, StockOutcome::Conflict);

    const std::vector<StockItem> now = *ReadStock(a, kMdf);
    QCOMPARE(int(now.size()), 3);  // the rest row, untouched, is not deleted either
    QCOMPARE(now[0].Q, std::optional<std::int32_t>(3));
    QCOMPARE(now[0].QM, std::optional<std::int32_t>(3));
    QCOMPARE(now[0].N, std::string("checked"));
    QCOMPARE(now[2].Q, std::optional<std::int32_t>(3));  // the returned sheets
    // 10 + 2 pieces at the start; B's 4 are in its sheet table.
    int pieces = 0;
    for (const StockItem& r : now) pieces += r.Q.value_or(0);
    QCOMPARE(pieces, 12 - 4);

    // The Q the page shows now: its edit and its deletion go through.
    const std::vector<StockItem> current = *ReadStock(b, kMdf);
    counted = current[0];
    counted.Q = 12;
    QVERIFY(saveStockEdit(b, current[0], counted).ok());
    QCOMPARE(rowOf(a, row)->Q, std::optional<std::int32_t>(12));
    QVERIFY(deleteStockRows(b, {*rowOf(b, row)}).ok());
    QVERIFY(!rowOf(a, row));
}

void TestStockConcurrency::overlappingTransfersWaitAndCheckAgain() {
    const QString text = fresh();
    TDM a(QStringLiteral("a"));
    QVERIFY(a.open(text));
    const auto added = addStockRows(a, {piece(2800, 10, 10), piece(1400, 5, 5)});
    QVERIFY(added.ok());
    const std::vector<StockItem> seen = *ReadStock(a, kMdf);

    // A has taken 6 of the 10 and not yet committed; B wants 6 of them and
    // 1 of the other row, in one transfer.
    QVERIFY(a.beginWrite());
    QSqlQuery q(a.database());
    QVERIFY(q.exec(QStringLiteral("UPDATE rxMat SET Q = Q - 6, QM = Q - 6 WHERE rowid = %1").arg(added.ids[0])));
    StockTransfer both = transferFrom(seen, added.ids[0], 6);
    both.taken.push_back({added.ids[1], kMdf, 1});
    Workstation b(text, [both](TDM& tdm) { return storeStockTransfer(tdm, both); });
    QThread::msleep(500);  // B waits for A's lock meanwhile
    QVERIFY(a.commit());
    const StockResult r = b.join();
    QCOMPARE(r.outcome, StockOutcome::Conflict);
    QCOMPARE(r.left, 4);
    QCOMPARE(rowOf(a, added.ids[0])->Q, std::optional<std::int32_t>(4));
    QCOMPARE(rowOf(a, added.ids[1])->Q, std::optional<std::int32_t>(5));  // not half-done

    // The same race with enough pieces: both takes count.
    QVERIFY(a.beginWrite());
    QVERIFY(q.exec(QStringLiteral("UPDATE rxMat SET Q = Q - 1 WHERE rowid = %1").arg(added.ids[0])));
    StockTransfer two = transferFrom(seen, added.ids[0], 2);
    Workstation c(text, [two](TDM& tdm) { return storeStockTransfer(tdm, two); });
    QThread::msleep(300);
    QVERIFY(a.commit());
    QVERIFY(c.join().ok());
    QCOMPARE(rowOf(a, added.ids[0])->Q, std::optional<std::int32_t>(1));
}

void TestStockConcurrency::materialDeletedOnAnotherWorkstation() {
    const QString text = fresh();
    TDM a(QStringLiteral("a")), b(QStringLiteral("b"));
    QVERIFY(a.open(text));
    QVERIFY(b.open(text));
    const auto added = addStockRows(b, {piece(2800, 10, 10)});
    QVERIFY(added.ok());
    const std::vector<StockItem> seen = *ReadStock(b, kMdf);

    QVERIFY(a.deleteMaterial(kMdf));
    QString error;
    QVERIFY(!a.deleteMaterial(kMdf, &error));  // a second deletion finds nothing
    QVERIFY(!error.isEmpty());

    // B still shows the material, its stock row and sheet rows of it.
    const StockResult transfer = storeStockTransfer(b, transferFrom(seen, added.ids[0], 2));
    QCOMPARE(transfer.outcome, StockOutcome::MaterialGone);
    QCOMPARE(transfer.message, QStringLiteral("The material has been deleted from the catalogue on another workstation"));
    for (const std::vector<StockItem>& rows : {std::vector<StockItem>{piece(2800, 3, 3, "returned")},
                                               std::vector<StockItem>{piece(600, 1, 1, "R1"), piece(500, 1, 1, "R2")}}) {
        const StockResult stored = addStockRows(b, rows);
        QCOMPARE(stored.outcome, StockOutcome::MaterialGone);
        QCOMPARE(stored.num, kMdf);
        QVERIFY(stored.ids.empty());
    }
    // A paste that mixes a known material with the deleted one adds nothing.
    StockItem other = piece(100, 1, 1);
    other.Num = 1;
    QCOMPARE(addStockRows(b, {other, piece(100, 1, 1)}).outcome, StockOutcome::MaterialGone);
    StockItem edited = seen[0];
    edited.N = "late";
    QCOMPARE(saveStockEdit(b, seen[0], edited).outcome, StockOutcome::RowGone);
    QCOMPARE(takeFromStock(b, added.ids[0], 1).outcome, StockOutcome::RowGone);
    QVERIFY(deleteStockRows(b, seen).ok());  // already gone: nothing to do

    QCOMPARE(strayRows(a), 0);
    QVERIFY(ReadStock(a, std::nullopt)->empty());
    QVERIFY(b.checkTables());
}

void TestStockConcurrency::rowTakenInFullOnAnotherWorkstation() {
    const QString text = fresh();
    TDM a(QStringLiteral("a")), b(QStringLiteral("b"));
    QVERIFY(a.open(text));
    QVERIFY(b.open(text));
    const auto added = addStockRows(a, {piece(2800, 4, 4), piece(1400, 2, 2)});
    QVERIFY(added.ok());
    const std::vector<StockItem> seenB = *ReadStock(b, kMdf);

    // A moves all four pieces of the first row to its sheet table: the row goes.
    QVERIFY(storeStockTransfer(a, transferFrom(*ReadStock(a, kMdf), added.ids[0], 4)).ok());
    QVERIFY(!rowOf(b, added.ids[0]));

    // Whatever B does with the row it still shows is refused, and the
    // reason does not claim a deletion that did not happen.
    const QString gone = QStringLiteral("The stock row has been taken in full or deleted on another workstation");
    StockItem edited = seenB[0];
    edited.N = "late";
    for (const StockResult& r : {storeStockTransfer(b, transferFrom(seenB, added.ids[0], 1)),
                                 takeFromStock(b, added.ids[0], 1), saveStockEdit(b, seenB[0], edited)}) {
        QCOMPARE(r.outcome, StockOutcome::RowGone);
        QCOMPARE(r.rowId, added.ids[0]);
        QCOMPARE(r.message, gone);
    }
    // The other row is untouched by the refused transfer.
    QCOMPARE(rowOf(a, added.ids[1])->Q, std::optional<std::int32_t>(2));
}

void TestStockConcurrency::deletionWaitsForRowsBeingAddedToTheMaterial() {
    const QString text = fresh();
    TDM b(QStringLiteral("b"));
    QVERIFY(b.open(text));
    // B is storing a rest of the material and has not committed yet.
    QVERIFY(b.beginWrite());
    QCOMPARE(b.lockMaterial(kMdf), std::optional<bool>(true));
    QVERIFY(QSqlQuery(b.database()).exec(QStringLiteral("INSERT INTO rxMat (Num, X, Y, Q, QM, N) VALUES (3, 600, 400, 1, 1, 'R9')")));
    Workstation a(text, [](TDM& tdm) {
        QString error;
        StockResult r;
        r.outcome = tdm.deleteMaterial(kMdf, &error) ? StockOutcome::Done : StockOutcome::Failed;
        r.message = error;
        return r;
    });
    QThread::msleep(500);
    QVERIFY(b.commit());
    const StockResult deleted = a.join();
    QVERIFY2(deleted.ok(), qPrintable(deleted.message));
    QCOMPARE(strayRows(b), 0);
    QVERIFY(!b.material(kMdf));
}

void TestStockConcurrency::serverStoppedInTheMiddleOfATransfer() {
    if (!server()) QSKIP("a file has no server to stop");
    const QString text = fresh();
    TDM a(QStringLiteral("a"));
    QVERIFY(a.open(text));
    const auto added = addStockRows(a, {piece(2800, 10, 10), piece(1400, 5, 5)});
    QVERIFY(added.ok());
    const std::vector<StockItem> seen = *ReadStock(a, kMdf);

    // A holds the second row; B's transfer takes from the first and then
    // waits for the second when the server goes down.
    QVERIFY(a.beginWrite());
    QVERIFY(QSqlQuery(a.database())
                .exec(QStringLiteral("UPDATE rxMat SET N = 'held' WHERE rowid = %1").arg(added.ids[1])));
    StockTransfer transfer = transferFrom(seen, added.ids[0], 4);
    transfer.taken.push_back({added.ids[1], kMdf, 2});
    Workstation b(text, [transfer](TDM& tdm) { return storeStockTransfer(tdm, transfer); });
    // Should a check below fail, A lets go first, or B would wait for ever.
    auto release = qScopeGuard([&] { a.rollback(); });
    // Watched from a connection of its own: inside A's transaction the
    // server would show the same snapshot of its activity every time.
    TDM watch(QStringLiteral("watch"));
    QVERIFY(watch.open(text));
    bool waiting = false;
    QElapsedTimer clock;
    clock.start();
    while (!waiting && clock.elapsed() < 60000) {
        QThread::msleep(50);
        QSqlQuery q(watch.database());
        waiting = q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'")) &&
                  q.next() && q.value(0).toInt() > 0;
    }
    QVERIFY(waiting);
    watch.close();
    QVERIFY(cluster_.halt());

    const StockResult r = b.join();
    QCOMPARE(r.outcome, StockOutcome::Failed);
    QVERIFY(r.connectionLost);
    // Plain words for the user; the server's own stay beside them.
    QCOMPARE(r.message, QStringLiteral("An error has occurred while connecting to database"));
    QVERIFY(!r.detail.isEmpty());
    // A's connection went down with the server too, and says so.
    const StockResult late = takeFromStock(a, added.ids[0], 1);
    QCOMPARE(late.outcome, StockOutcome::Failed);
    QVERIFY(late.connectionLost);

    QString port;
    QVERIFY2(cluster_.restart(&port), qPrintable(port));
    TDM after(QStringLiteral("after"));
    QVERIFY(after.open(text));
    const std::vector<StockItem> rows = *ReadStock(after, kMdf);
    QCOMPARE(int(rows.size()), 2);
    QVERIFY(rows == seen);  // not one piece taken, A's note not kept
}

QTEST_GUILESS_MAIN(TestStockConcurrency)
#include "test_stock_concurrency.moc"
