// The data module when the database fails under it: a read that breaks off
// is an error, never a short list; a group of inserts is all or nothing.

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/database/tdm.h"

using namespace kalvex;

namespace {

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

}  // namespace

class TestDatabaseFailures : public QObject {
    Q_OBJECT

private slots:
    void stockReadThatBreaksOffIsAnError();
    void tapeGroupIsAddedWholeOrNotAtAll();
};

void TestDatabaseFailures::stockReadThatBreaksOffIsAnError() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("s.db"));
    {
        TDM tdm(QStringLiteral("f1"));
        QVERIFY(tdm.open(file));
        tdm.close();
    }
    // Enough stock rows of one material to fill many pages, written last so
    // that the file's last page holds some of them.
    QStringList fill{QStringLiteral("BEGIN")};
    for (int i = 0; i < 3000; ++i)
        fill << QStringLiteral("INSERT INTO rxMat (Num, X, Y, Q, QM, N) VALUES (3, %1, 100, 1, 1, '%2')")
                    .arg(i + 1)
                    .arg(QString(150, QLatin1Char('r')));
    fill << QStringLiteral("COMMIT");
    runSql(file, fill);
    {
        TDM tdm(QStringLiteral("f2"));
        QVERIFY(tdm.open(file));
        QCOMPARE(int(tdm.stockOf(3)->size()), 3000);
        tdm.close();
    }
    // A damaged last page: the first rows still read, then the read fails.
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    QVERIFY(f.size() > 10 * pageSize);
    f.seek(f.size() - pageSize);
    f.write(QByteArray(64, '\xff'));
    f.close();

    TDM tdm(QStringLiteral("f3"));
    if (!tdm.open(file)) return;  // refusing the damaged file outright is sound too
    QString error;
    const auto rows = tdm.stockOf(3, &error);
    QVERIFY2(!rows.has_value(), "a stock list cut short was returned as complete");
    QVERIFY(!error.isEmpty());
}

void TestDatabaseFailures::tapeGroupIsAddedWholeOrNotAtAll() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.db"));
    {
        TDM tdm(QStringLiteral("f4"));
        QVERIFY(tdm.open(file));
        tdm.close();
    }
    // The database refuses the second name of the group.
    runSql(file, {QStringLiteral("CREATE TRIGGER refuseTape BEFORE INSERT ON rxT WHEN NEW.NameE = 'Edge refused' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END")});
    TDM tdm(QStringLiteral("f5"));
    QVERIFY(tdm.open(file));
    const QStringList before = *tdm.nameList(NameTable::Tapes);
    QVERIFY(!before.isEmpty());
    QString error;
    QVERIFY(!tdm.addNames(NameTable::Tapes, {QStringLiteral("Edge new 1"), QStringLiteral("Edge refused")}, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(*tdm.nameList(NameTable::Tapes), before);
    QVERIFY(tdm.addNames(NameTable::Tapes, {QStringLiteral("Edge new 1"), QStringLiteral("Edge new 2")}));
    QCOMPARE(tdm.nameList(NameTable::Tapes)->size(), before.size() + 2);
}

QTEST_MAIN(TestDatabaseFailures)
#include "test_database_failures.moc"
