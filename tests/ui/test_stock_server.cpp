// The stock page on a shop server that stops while a transfer waits for a
// row another workstation holds: the window says the connection failed,
// shows the connection dialog, keeps running, and after the restart the
// stock and the sheet table are as they were before the transfer.

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <atomic>
#include <thread>

#include "../platform/pg_test_cluster.h"
#include "core/app/messages.h"
#include "core/job/rows.h"
#include "platform/database/stock_changes.h"
#include "platform/database/tdm.h"
#include "platform/database/tdm_stock.h"
#include "platform/registry.h"
#include "ui/database/connection_dialog.h"
#include "ui/database/database_controller.h"
#include "ui/job/job_tables_view.h"
#include "ui/main_window.h"
#include "ui/calculation_controller.h"
#include "ui/database/catalogue_section.h"
#include "ui/database/lamp.h"
#include "ui/pages/data_page.h"
#include "ui/pages/settings_page.h"
#include "ui/status_panel.h"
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

// Answers message boxes as a user would (Yes to a question) and keeps their
// texts; with `shot` set, the window behind the first box is saved with it.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QWidget* window = nullptr, QString shot = {}) : window_(window), shot_(std::move(shot)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            texts << box->text();
            if (!shot_.isEmpty() && window_) saveShot(box);
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
            else box->accept();
        });
        timer_.start(50);
    }
    QStringList texts;

private:
    void saveShot(QMessageBox* box) {
        QPixmap picture = window_->grab();
        QPainter painter(&picture);
        const QPixmap boxPicture = box->grab();
        painter.drawPixmap((picture.width() - boxPicture.width()) / 2, (picture.height() - boxPicture.height()) / 2,
                           boxPicture);
        painter.end();
        picture.save(shot_);
        shot_.clear();
    }
    QTimer timer_;
    QWidget* window_;
    QString shot_;
};

// Side by side, as two screens of the shop would show them.
void saveSideBySide(QWidget& left, QWidget& right, const QString& path) {
    const QPixmap a = left.grab(), b = right.grab();
    QPixmap both(a.width() + 8 + b.width(), std::max(a.height(), b.height()));
    both.fill(Qt::darkGray);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, a);
    painter.drawPixmap(a.width() + 8, 0, b);
    painter.end();
    both.save(path);
}

QString startWindow(TfrmMain& window, const QString& uri, int* dialogs) {
    window.database()->execDialog = [uri, dialogs](TfrmCDB& dialog) {
        ++*dialogs;
        connectTo(dialog, uri);
        return int(QDialog::Accepted);
    };
    window.resize(1200, 760);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return QStringLiteral("the window was not shown");
    return window.database()->tdm().engine() == DbEngine::PostgreSQL ? QString()
                                                                     : QStringLiteral("not on the server");
}

SheetRow sheetOf(int num, const char* name) {
    SheetRow r;
    r.Num = num;
    r.Name = name;
    r.X = 2800;
    r.Y = 2070;
    r.Q = 2;
    return r;
}

DetailRow detailOf(int num, const char* name, double x, double y, int q) {
    DetailRow r;
    r.Num = num;
    r.Name = name;
    r.X = x;
    r.Y = y;
    r.Q = q;
    return r;
}

}  // namespace

class TestStockServer : public QObject {
    Q_OBJECT

private slots:
    void serverStopsWhileATransferWaits();
    void restartBetweenACatalogueEditAndACalculation();
    void materialDeletedOnAnotherWorkstation();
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
    // Plain words: the driver's own go to the log.
    QCOMPARE(statuses, QStringList{QStringLiteral("An error has occurred while connecting to database")});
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

void TestStockServer::restartBetweenACatalogueEditAndACalculation() {
    PgTestCluster cluster;
    cluster.start(QStringLiteral("works"));
    if (!cluster.skip.isEmpty()) QSKIP(qPrintable(cluster.skip));
    QVERIFY2(cluster.error.isEmpty(), qPrintable(cluster.error));
    const QString uri = cluster.base + QStringLiteral("works");

    QTemporaryDir folder;
    const auto key = openOptionsKey();
    key->clear();
    writeLanguageKey(*key);
    key->sync();
    messages().setLanguage(LangEnglish);

    TfrmMain window(folder.path());
    int dialogs = 0;
    const QString started = startWindow(window, uri, &dialogs);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    QCOMPARE(dialogs, 1);

    JobTablesView* view = window.dataPage()->jobTables();
    view->tables().rxM.append(sheetOf(kMdf, "MDF 19 mm"));
    view->tables().rxD.rows.clear();
    view->tables().rxD.append(detailOf(kMdf, "MDF 19 mm", 600, 400, 6));
    view->tablesReset();
    window.showPage(TfrmMain::PageSettings);
    window.settingsPage()->showSection(SettingsPage::Materials);

    BoxAnswerer answer(&window, qEnvironmentVariable("KALVEX_RESTART_SHOT"));
    QStringList& boxes = answer.texts;
    QString port;
    QVERIFY(cluster.halt());
    QVERIFY2(cluster.restart(&port), qPrintable(port));

    // A rename in the catalogue grid on the connection the restart broke:
    // not stored, and said so plainly, once.
    auto* gmn = window.findChild<QTableView*>(QStringLiteral("GMN"));
    QVERIFY(gmn);
    QAbstractItemModel* materials = gmn->model();
    int row = -1;
    for (int r = 0; r < materials->rowCount(); ++r)
        if (materials->index(r, 0).data().toString() == QLatin1String("MDF 19 mm")) row = r;
    QVERIFY(row >= 0);
    QVERIFY(!materials->setData(materials->index(row, 0), QStringLiteral("MDF 19 mm raw"), Qt::EditRole));
    QTRY_COMPARE(boxes, QStringList{QStringLiteral(
                            "The connection to the database was lost and has been restored: please repeat the action")});
    TDM other(QStringLiteral("other-workstation"));
    QVERIFY(other.open(uri));
    QCOMPARE(other.material(kMdf)->Mat, QStringLiteral("MDF 19 mm"));

    // Another restart, then F9: the catalogue read before the calculation is
    // repeated on a new connection, and the job is laid out.
    QVERIFY(cluster.halt());
    QVERIFY2(cluster.restart(&port), qPrintable(port));
    boxes.clear();
    window.calculation()->run();
    QTRY_VERIFY_WITH_TIMEOUT(!window.calculationRunning(), 60000);
    const QString status = window.statusPanel()->text();
    QVERIFY2(status.startsWith(QLatin1String("Calculation Completed")), qPrintable(status));
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
    QCOMPARE(dialogs, 1);
    QVERIFY(window.dataPage()->lamp()->connected());
    window.close();
    cluster.stop();
}

void TestStockServer::materialDeletedOnAnotherWorkstation() {
    PgTestCluster cluster;
    cluster.start(QStringLiteral("pair"));
    if (!cluster.skip.isEmpty()) QSKIP(qPrintable(cluster.skip));
    QVERIFY2(cluster.error.isEmpty(), qPrintable(cluster.error));
    const QString uri = cluster.base + QStringLiteral("pair");

    QTemporaryDir folderA, folderB;
    const auto key = openOptionsKey();
    key->clear();
    writeLanguageKey(*key);
    key->sync();
    messages().setLanguage(LangEnglish);

    constexpr int kHdf = 5;  // "HDF 3 mm" of the sample catalogue
    int dialogs = 0;
    TfrmMain a(folderA.path());
    QString started = startWindow(a, uri, &dialogs);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    TfrmMain b(folderB.path());
    started = startWindow(b, uri, &dialogs);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    QCOMPARE(dialogs, 2);
    b.move(1210, 0);

    // B's job: carcass parts of MDF, backs of HDF.
    JobTablesView* view = b.dataPage()->jobTables();
    view->tables().rxM.append(sheetOf(kMdf, "MDF 19 mm"));
    view->tables().rxM.append(sheetOf(kHdf, "HDF 3 mm"));
    view->tables().rxD.rows.clear();
    view->tables().rxD.append(detailOf(kMdf, "MDF 19 mm", 720, 560, 4));
    view->tables().rxD.append(detailOf(kHdf, "HDF 3 mm", 716, 556, 2));
    view->tables().rxD.append(detailOf(kMdf, "MDF 19 mm", 564, 300, 8));
    view->tablesReset();
    b.showPage(TfrmMain::PageStock);
    b.showPage(TfrmMain::PageData);
    const Catalogue before = b.database()->catalogue();
    QCOMPARE(view->tables().rxM.rows[1].Ind, FindMaterialByNum(before, kHdf));

    // A deletes "HDF 3 mm" from the shared catalogue.
    BoxAnswerer answer;
    a.showPage(TfrmMain::PageSettings);
    a.settingsPage()->showSection(SettingsPage::Materials);
    auto* gmn = a.findChild<QTableView*>(QStringLiteral("GMN"));
    QVERIFY(gmn);
    int row = -1;
    for (int r = 0; r < gmn->model()->rowCount(); ++r)
        if (gmn->model()->index(r, 0).data().toString() == QLatin1String("HDF 3 mm")) row = r;
    QVERIFY(row >= 0);
    gmn->setCurrentIndex(gmn->model()->index(row, 0));
    a.findChild<CatalogueSection*>()->deleteCurrent();
    QVERIFY2(answer.texts.size() == 2 && answer.texts[0].contains(QLatin1String("other workstations")),
             qPrintable(answer.texts.join(QLatin1Char('\n'))));
    TDM other(QStringLiteral("check"));
    QVERIFY(other.open(uri));
    QVERIFY(!other.material(kHdf));

    // B reads the catalogue again: its HDF rows keep their material, marked,
    // and the status line names them; F9 refuses them by name.
    b.showPage(TfrmMain::PageStock);
    b.showPage(TfrmMain::PageData);
    const SheetTable& rxM = view->tables().rxM;
    const DetailTable& rxD = view->tables().rxD;
    QCOMPARE(rxM.rows[1].Name, std::string("HDF 3 mm"));
    QCOMPARE(rxM.rows[1].Ind, -1);
    QCOMPARE(rxD.rows[1].Name, std::string("HDF 3 mm"));
    QCOMPARE(rxD.rows[1].Ind, -1);
    QCOMPARE(rxM.rows[0].Ind, FindMaterialByNum(b.database()->catalogue(), kMdf));
    const QString said = b.statusPanel()->text();
    QVERIFY2(said.contains(QLatin1String("\"HDF 3 mm\" (sheet rows 2, detail rows 2)")), qPrintable(said));
    if (const QString shot = qEnvironmentVariable("KALVEX_TWO_WORKSTATIONS_SHOT"); !shot.isEmpty()) {
        a.showPage(TfrmMain::PageSettings);
        saveSideBySide(a, b, shot);
    }
    b.calculation()->run();
    QVERIFY(!b.calculationRunning());
    QVERIFY2(b.statusPanel()->text().startsWith(QLatin1String("The material of these rows is not in the catalogue")),
             qPrintable(b.statusPanel()->text()));
    a.close();
    b.close();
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
