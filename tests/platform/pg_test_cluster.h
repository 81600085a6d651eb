/*
 * Drives a throwaway PostgreSQL cluster through pg_cluster.sh, in a temporary folder that lives as
 * long as the object. start must come first: it points PGPASSFILE at a pgpass file in that folder,
 * runs the script's start command, whose standard output is the port, and creates the test
 * database through a short-lived admin connection. Failures are left in skip or error for the
 * tests to report; restart, halt and stop rerun the script on the same folder.
 */
#pragma once
// The throwaway PostgreSQL cluster of the database tests (pg_cluster.sh),
// with its superuser's password file set as PGPASSFILE.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

class PgTestCluster {
public:
    // Starts the cluster and creates the database `database` on it.
    void start(const QString& database) {
        // PGPASSWORD is cleared so that only the pgpass file in the temporary folder supplies the
        // password.
        qunsetenv("PGPASSWORD");
        qputenv("PGPASSFILE", QFile::encodeName(dir_.filePath(QStringLiteral("pgpass"))));
        QString out;
        if (!run(QStringLiteral("start"), &out)) {
            // A skip already set by run, on exit code 77, is left alone, so a missing PostgreSQL
            // skips the tests rather than failing them.
            if (skip.isEmpty()) error = QStringLiteral("the PostgreSQL test cluster did not start: ") + out;
            return;
        }
        base = QStringLiteral("postgresql://kalvex@127.0.0.1:%1/").arg(out);
        port = out;
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
            error = QStringLiteral("Qt's QPSQL driver is missing: install libqt6sql6-psql");
            return;
        }
        bool made = false;
        {
            // The connection lives in its own scope so that no handle to it is still alive when
            // removeDatabase drops the named connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cluster-admin"));
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(port.toInt());
            db.setUserName(QStringLiteral("kalvex"));
            db.setDatabaseName(QStringLiteral("postgres"));
            made = db.open() && QSqlQuery(db).exec(QStringLiteral("CREATE DATABASE ") + database);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cluster-admin"));
        if (!made) error = QStringLiteral("cannot create the test database");
    }
    void stop() {
        if (!base.isEmpty()) run(QStringLiteral("stop"));
    }
    // restart succeeds only if the cluster comes back on the same port, so base and every URL
    // built from it stay valid.
    bool restart(QString* out) { return run(QStringLiteral("start"), out) && *out == port; }
    bool halt() { return run(QStringLiteral("stop")); }
    QString folder() const { return dir_.path(); }

    QString skip;   // PostgreSQL is not installed: the server tests are skipped
    QString error;  // installed, but not usable: the server tests fail
    QString base;   // "postgresql://kalvex@127.0.0.1:PORT/"
    QString port;

private:
    bool run(const QString& command, QString* output = nullptr) {
        QProcess p;
        QStringList args{QStringLiteral(KALVEX_SOURCE_DIR "/tests/platform/pg_cluster.sh"), command, dir_.path()};
        // The script's watcher stops the server when this process ends, however it ends.
        if (command == QLatin1String("start")) args << QString::number(QCoreApplication::applicationPid());
        p.start(QStringLiteral("bash"), args);
        if (!p.waitForFinished(90000)) {
            p.kill();
            if (output) *output = QStringLiteral("pg_cluster.sh timed out");
            return false;
        }
        if (p.exitCode() == 77) {
            skip = QStringLiteral("PostgreSQL is not installed (no initdb/pg_ctl): install the package postgresql");
            return false;
        }
        // On success the output is the trimmed standard output, the port for start; on a non-zero
        // exit it is standard error, which start puts into error.
        if (output)
            *output = QString::fromLocal8Bit(p.exitCode() == 0 ? p.readAllStandardOutput() : p.readAllStandardError())
                          .trimmed();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir dir_;
};
