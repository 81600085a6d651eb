// The stock page on a shop server that stops while a transfer waits for a
// row another workstation holds: the window says the connection failed,
// shows the connection dialog, keeps running, and after the restart the
// stock and the sheet table are as they were before the transfer.

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <atomic>
#include <thread>

#include "../platform/pg_test_cluster.h"
#include "core/app/messages.h"
#include "platform/database/stock_changes.h"
#include "platform/database/tdm.h"
#include "platform/database/tdm_stock.h"
#include "platform/registry.h"
#include "ui/database/connection_dialog.h"
#include "ui/database/database_controller.h"
#include "ui/job/job_tables_view.h"
#include "ui/main_window.h"
#include "ui/pages/data_page.h"
#include "ui/pages/stock_grid.h"
#include "ui/pages/stock_page.h"

using namespace kalvex;

namespace {

constexpr int kMdf = 3;  // "MDF 19 mm" of the sample catalogue

StockItem piece(double x, int q, const char* note) {
    StockItem r;
    r.Num = kMdf;
    r.X = x;
    r.Y = 600;
    r.Q = q;
    r.QM = q;
    r.N = note;
    return r;
}

bool connectTo(TfrmCDB& dialog, const QString& uri) {
    auto* path = dialog.findChild<QLineEdit*>(QStringLiteral("EPath"));
    auto* connect = dialog.findChild<QPushButton*>(QStringLiteral("bO"));
    if (!path || !connect) return false;
    path->setText(uri);
    connect->click();
    return dialog.isConnected();
}

}  // namespace

class TestStockServer : public QObject {
    Q_OBJECT

private slots:
    void serverStopsWhileATransferWaits();
};

void TestStockServer::serverStopsWhileATransferWaits() {
    PgTestCluster cluster;
    cluster.start(QStringLiteral("shop"));
    if (!cluster.skip.isEmpty()) QSKIP(qPrintable(cluster.skip));
    QVERIFY2(cluster.error.isEmpty(), qPrintable(cluster.error));
    const QString uri = cluster.base + QStringLiteral("shop");

    QTemporaryDir folder;
    const auto key = openOptionsKey();
    key->clear();
    writeLanguageKey(*key);
    key->sync();
    messages().setLanguage(LangEnglish);

    TfrmMain window(folder.path());
    int dialogs = 0;
    bool reconnected = false;
    window.database()->execDialog = [&](TfrmCDB& dialog) {
        // The first time at start-up; then after the lost connection, once
        // the server is back.
        if (++dialogs > 1) {
            QString port;
            if (cluster.restart(&port)) reconnected = connectTo(dialog, uri);
            return int(QDialog::Accepted);
        }
        connectTo(dialog, uri);
        return int(QDialog::Accepted);
    };
    window.resize(1200, 760);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TDM& tdm = window.database()->tdm();
    QCOMPARE(tdm.engine(), DbEngine::PostgreSQL);
    const StockResult seeded = addStockRows(tdm, {piece(2800, 10, "sheet"), piece(1400, 5, "half")});
    QVERIFY(seeded.ok());
    const std::vector<StockItem> before = *ReadStock(tdm, kMdf);

    StockPage* page = window.stockPage();
    QStringList statuses;
    const auto shown = page->showStatus;
    page->showStatus = [&](const StatusMessage& m) {
        statuses << QString::fromStdString(m.text);
        shown(m);
    };
    page->askYesNo = [](QWidget*, const QString&) { return true; };
    window.showPage(TfrmMain::PageStock);
    QListWidget* lvm = page->materialList();
    const QList<QListWidgetItem*> items = lvm->findItems(QStringLiteral("MDF 19 mm"), Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    page->chooseMaterial(lvm->row(items.front()));
    QCOMPARE(page->grid()->model()->rowCount(), 2);
    page->grid()->showTableState(0, {0, 1}, -1);

    // Another workstation holds the second row; the server stops as soon as
    // the window's transfer waits for it.
    TDM other(QStringLiteral("other-workstation"));
    QVERIFY(other.open(uri));
    QVERIFY(other.beginWrite());
    QVERIFY(QSqlQuery(other.database())
                .exec(QStringLiteral("UPDATE rxMat SET N = 'held' WHERE rowid = %1").arg(seeded.ids[1])));
    std::atomic<bool> halted = false;
    std::thread stopper([&] {
        TDM watch(QStringLiteral("watcher"));
        if (!watch.open(uri)) return;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000) {
            QSqlQuery q(watch.database());
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'")) &&
                q.next() && q.value(0).toInt() > 0)
                break;
            QThread::msleep(50);
        }
        watch.close();
        halted = cluster.halt();
    });

    // Message boxes are answered as a user would, and their texts kept.
    QStringList boxes;
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->accept();
        }
    });
    answer.start(50);

    page->moveButton()->click();
    stopper.join();
    QVERIFY(halted);
    QCOMPARE(statuses.size(), 1);
    QVERIFY2(statuses.front().startsWith(QLatin1String("An error has occurred while connecting to database: ")),
             qPrintable(statuses.front()));
    QVERIFY(window.dataPage()->jobTables()->tables().rxM.empty());

    // Then the catalogue is read again, which fails: the error box, and the
    // connection dialog, through which the restarted server is reached.
    QTRY_VERIFY_WITH_TIMEOUT(reconnected, 30000);
    QVERIFY(boxes.contains(QStringLiteral("An error has occurred while connecting to database")));
    QCOMPARE(dialogs, 2);
    QVERIFY(window.isVisible());

    // Nothing of the transfer was kept; the page shows the stock again.
    TDM after(QStringLiteral("after"));
    QVERIFY(after.open(uri));
    QVERIFY(*ReadStock(after, kMdf) == before);
    QTRY_COMPARE(page->grid()->model()->rowCount(), 2);
    QVERIFY(window.dataPage()->jobTables()->tables().rxM.empty());

    // A server restart while the window is idle: the next transfer is
    // refused plainly, without a box or the dialog, and the page shows the
    // stock read on the connection made anew.
    QString port;
    QVERIFY(cluster.halt());
    QVERIFY2(cluster.restart(&port), qPrintable(port));
    statuses.clear();
    boxes.clear();
    page->grid()->showTableState(0, {0}, -1);
    page->moveButton()->click();
    QCOMPARE(statuses, QStringList{QStringLiteral(
                           "The connection to the database was lost and has been restored: please repeat the action")});
    QTRY_COMPARE(page->grid()->model()->rowCount(), 2);
    QVERIFY(window.dataPage()->jobTables()->tables().rxM.empty());
    QVERIFY(*ReadStock(after, kMdf) == before);
    // Another restart, and only the pages change: the catalogue is read
    // again without an error, a box or the dialog.
    QVERIFY(cluster.halt());
    QVERIFY2(cluster.restart(&port), qPrintable(port));
    window.showPage(TfrmMain::PageData);
    window.showPage(TfrmMain::PageStock);
    QTest::qWait(200);
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
    QCOMPARE(dialogs, 2);
    QCOMPARE(page->grid()->model()->rowCount(), 2);
    window.close();
    cluster.stop();
}

int main(int argc, char** argv) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestStockServer test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_stock_server.moc"
