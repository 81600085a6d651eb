// Storing marked rests in the stock table and taking them out again, by the
// row storing made (or by name for rows without one), on a real SQLite file.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "platform/database/rest_stock.h"
#include "platform/database/stock_changes.h"
#include "platform/database/tdm.h"
#include "platform/database/tdm_stock.h"

using namespace kalvex;

class RestStockTest : public QObject {
    Q_OBJECT

    static RestStockRow row(const char* name, double x, int q) { return {x, 200, q, q, 5, name, 0}; }

private slots:
    void storesEveryRowOrNone() {
        QTemporaryDir dir;
        TDM tdm(QStringLiteral("rest_stock_1"));
        QVERIFY(tdm.open(dir.filePath("k.db")));
        QVERIFY(StoreRestsInStock(tdm, {row("R1", 300, 1), row("R2", 400, 3), row("R3", 500, 2)}).ok());
        const auto rows = tdm.stockOf(5);
        QCOMPARE(int(rows->size()), 3);
        QCOMPARE(rows->at(1).N, QString("R2"));
        QCOMPARE(*rows->at(1).Q, 3);
        QCOMPARE(*rows->at(1).QM, 3);
        QCOMPARE(*rows->at(2).X, 500.0);
        QCOMPARE(*StockNotes(tdm), (std::vector<std::string>{"R1", "R2", "R3"}));

        // A failing row takes the rows before it back out.
        QSqlDatabase db = tdm.database();
        QVERIFY(QSqlQuery(db).exec("CREATE TRIGGER refuse BEFORE INSERT ON rxMat WHEN NEW.N = 'bad' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const StockResult refused = StoreRestsInStock(tdm, {row("R4", 100, 1), row("bad", 100, 1)});
        QVERIFY(!refused.ok());
        QVERIFY(refused.detail.contains("refused"));
        QCOMPARE(int(tdm.stockOf(5)->size()), 3);
    }

    void deletesTheFirstRowOfEachName() {
        QTemporaryDir dir;
        TDM tdm(QStringLiteral("rest_stock_2"));
        QVERIFY(tdm.open(dir.filePath("k.db")));
        QVERIFY(StoreRestsInStock(tdm, {row("R7", 1, 1), row("R8", 2, 1), row("R7", 3, 1)}).ok());
        QVERIFY(DeleteStockRowsNamed(tdm, {"R7", "R99"}));
        const auto rows = tdm.stockOf(5);
        QCOMPARE(int(rows->size()), 2);
        QCOMPARE(rows->at(0).N, QString("R8"));
        QCOMPARE(*rows->at(1).X, 3.0);  // the later R7 stays
    }

    // Two rests of one name: the saved row takes out the stock row that
    // storing it made, not the first row of that name; a row changed since
    // is told apart from one that is gone.
    void findsAndDeletesTheRowStoringMade() {
        QTemporaryDir dir;
        TDM tdm(QStringLiteral("rest_stock_3"));
        QVERIFY(tdm.open(dir.filePath("k.db")));
        const StockResult added =
            StoreRestsInStock(tdm, {row("R7", 1, 1), row("R8", 2, 4), row("R7", 3, 1), row("R9", 4, 1)});
        QVERIFY(added.ok() && added.ids.size() == 4);
        const std::vector<std::int64_t>& ids = added.ids;
        SavedRests saved;
        const RestStockRow stored[] = {row("R7", 1, 1), row("R8", 2, 4), row("R7", 3, 1), row("R9", 4, 1)};
        for (std::size_t i = 0; i < 4; ++i) saved.append(stored[i], ids[i]);
        // A piece of R8 taken on the stock page, R9 deleted there.
        QVERIFY(takeFromStock(tdm, ids[1], 1).ok());
        QVERIFY(DeleteStoredRests(tdm, {*ReadStockRow(tdm, ids[3])}).ok());

        const auto now = ReadStoredRests(tdm, saved.rows());
        QVERIFY(now && now->size() == 4);
        QCOMPARE(CompareStoredRow(saved.rows()[2], (*now)[2]), StoredRowState::Unchanged);
        QCOMPARE(*(*now)[2]->X, 3.0);
        QCOMPARE(CompareStoredRow(saved.rows()[1], (*now)[1]), StoredRowState::Changed);
        QCOMPARE(*(*now)[1]->Q, 3);
        QCOMPARE(CompareStoredRow(saved.rows()[3], (*now)[3]), StoredRowState::Gone);

        QVERIFY(DeleteStoredRests(tdm, {*(*now)[2]}).ok());
        auto rows = tdm.stockOf(5);
        QCOMPARE(int(rows->size()), 2);
        QCOMPARE(rows->at(0).N, QString("R7"));
        QCOMPARE(*rows->at(0).X, 1.0);  // the first R7 stays

        // A row without a stock id (an older table) is found by its name.
        SavedRestRow legacy = saved.rows()[0];
        legacy.StockId = 0;
        const auto byName = ReadStoredRests(tdm, {legacy});
        QVERIFY(byName && (*byName)[0]);
        QCOMPARE((*byName)[0]->id, ids[0]);

        // Pieces taken after the read: the deletion holds back, whole.
        QVERIFY(takeFromStock(tdm, ids[1], 1).ok());
        const StockResult held = DeleteStoredRests(tdm, {*(*now)[1], *(*byName)[0]});
        QVERIFY(!held.ok());
        QVERIFY(!held.message.isEmpty());
        QCOMPARE(int(tdm.stockOf(5)->size()), 2);
    }
};

QTEST_MAIN(RestStockTest)
#include "test_rest_stock.moc"
