// Storing marked rests in the stock table and taking them out by name, on
// a real SQLite file.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "platform/database/rest_stock.h"
#include "platform/database/tdm.h"

using namespace kalvex;

class RestStockTest : public QObject {
    Q_OBJECT

    static RestStockRow row(const char* name, double x, int q) { return {x, 200, q, q, 5, name, 0}; }

private slots:
    void storesEveryRowOrNone() {
        QTemporaryDir dir;
        TDM tdm(QStringLiteral("rest_stock_1"));
        QVERIFY(tdm.open(dir.filePath("k.db")));
        QVERIFY(StoreRestsInStock(tdm, {row("R1", 300, 1), row("R2", 400, 3), row("R3", 500, 2)}));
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
        QString error;
        QVERIFY(!StoreRestsInStock(tdm, {row("R4", 100, 1), row("bad", 100, 1)}, &error));
        QVERIFY(error.contains("refused"));
        QCOMPARE(int(tdm.stockOf(5)->size()), 3);
    }

    void deletesTheFirstRowOfEachName() {
        QTemporaryDir dir;
        TDM tdm(QStringLiteral("rest_stock_2"));
        QVERIFY(tdm.open(dir.filePath("k.db")));
        QVERIFY(StoreRestsInStock(tdm, {row("R7", 1, 1), row("R8", 2, 1), row("R7", 3, 1)}));
        QVERIFY(DeleteStockRowsNamed(tdm, {"R7", "R99"}));
        const auto rows = tdm.stockOf(5);
        QCOMPARE(int(rows->size()), 2);
        QCOMPARE(rows->at(0).N, QString("R8"));
        QCOMPARE(*rows->at(1).X, 3.0);  // the later R7 stays
    }
};

QTEST_MAIN(RestStockTest)
#include "test_rest_stock.moc"
