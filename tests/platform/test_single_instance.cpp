// The one-copy guard: a second guard on the same lock is refused, a lock left
// by a dead process does not block a new start, and the real program started
// twice keeps only the first copy. Every lock, option and settings file lives
// in scratch folders; the user's own lock is never touched.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

#include "core/app/options.h"
#include "platform/single_instance.h"
#include "../ui/sample_database.h"

using namespace kalvex;

namespace {

// A pid that belonged to a process which has ended and been reaped.
qint64 pidOfEndedProcess() {
    QProcess p;
    p.start("true", {});
    if (!p.waitForStarted(5000)) return -1;
    const qint64 pid = p.processId();
    if (!p.waitForFinished(5000)) return -1;
    return pid;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True once the process has its own SIGTERM handler, i.e. it passed the guard
// and a polite stop now closes its window instead of killing it outright.
bool catchesSigterm(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:")) continue;
        bool ok = false;
        const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask & (1ULL << (SIGTERM - 1))) != 0;
    }
    return false;
}

// A copy of the program in its own folder (it writes its options next to
// itself) with home, settings and runtime folders of its own.
struct ProgramSandbox {
    QTemporaryDir root;
    QString program;
    QString runtimeDir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    QString error;

    bool prepare() {
        const QString source = QStringLiteral(KALVEX_BIN_DIR "/Kalvex3Net");
        const QDir dir(root.path());
        for (const char* sub : {"app", "home", "config", "data", "cache", "runtime", "tmp"}) {
            if (!dir.mkpath(sub)) return fail(QString("cannot make %1").arg(sub));
        }
        runtimeDir = dir.filePath("runtime");
        // The runtime folder must be private, or Qt refuses to use it.
        QFile::setPermissions(runtimeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        program = dir.filePath("app/Kalvex3Net");
        if (!QFile::copy(source, program)) return fail("cannot copy " + source);
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        if (!seedOptions()) return false;

        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", dir.filePath("home"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
        env.insert("XDG_RUNTIME_DIR", runtimeDir);
        env.insert("TMPDIR", dir.filePath("tmp"));
        return true;
    }

    std::unique_ptr<QProcess> start() const {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(program, {});
        return p;
    }

    QString lockPath() const { return QDir(runtimeDir).filePath("Kalvex3Net.lock"); }
    QString optionsPath() const { return QDir(root.path()).filePath("app/Kalvex3.opt"); }

    qint64 optionsSize() const { return QFileInfo(optionsPath()).size(); }

    // Options that name a database, so the program opens (creating) it and
    // comes up to its main window instead of the first-start connection
    // dialog. The file holds the record twice, which loads the same; a file
    // of one record afterwards shows the program wrote its options again.
    static constexpr qint64 kSeededOptionsSize = 2 * qint64(kOptionsRecordSize);

private:
    bool seedOptions() {
        const QString folder = QFileInfo(program).absolutePath();
        Options o = defaultOptions(QDir::toNativeSeparators(folder + "/").toStdString());
        o.DbPath = "Kalvex3.db";
        o.DbPathSet = 1;
        if (!QFileInfo::exists(folder + "/Kalvex3.db")) kalvex::testing::createSampleDatabase(folder + "/Kalvex3.db");
        const OptionsRecord record = makeOptionsRecord(o);
        QFile f(optionsPath());
        if (!f.open(QIODevice::WriteOnly)) return fail("cannot write " + optionsPath());
        for (int i = 0; i < 2; ++i) {
            if (f.write(reinterpret_cast<const char*>(record.data()), qint64(record.size())) !=
                qint64(record.size()))
                return fail("cannot write " + optionsPath());
        }
        return true;
    }

    bool fail(const QString& why) {
        error = why;
        return false;
    }
};

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(scratch_.isValid()); }

    void secondGuardOnTheSameLockIsRefused() {
        const QString path = scratch_.filePath("refused.lock");
        {
            SingleInstance first(path);
            QVERIFY(first.acquire());
            SingleInstance second(path);
            QVERIFY(!second.acquire());
            // Asking again does not lose what the first copy holds.
            QVERIFY(first.acquire());
            QVERIFY(!second.acquire());
        }
        // The lock goes with its owner, so the next start runs.
        QVERIFY(!QFile::exists(path));
        SingleInstance next(path);
        QVERIFY(next.acquire());
    }

    void defaultLockLivesInTheRuntimeFolder() {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        const bool hadSaved = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const QString path = SingleInstance::defaultLockPath();
        if (hadSaved)
            qputenv("XDG_RUNTIME_DIR", saved);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(QFileInfo(path).absoluteFilePath(), QDir(runtime.path()).filePath("Kalvex3Net.lock"));
    }

    void unreadableLockFiles_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("taken");
        QTest::newRow("empty, old") << QByteArray() << 3600 << true;
        QTest::newRow("garbage, old") << QByteArray("garbage\n") << 3600 << true;
        // A copy that is starting may not have written its id yet.
        QTest::newRow("empty, fresh") << QByteArray() << 0 << false;
    }

    void unreadableLockFiles() {
        QFETCH(QByteArray, contents);
        QFETCH(int, ageSeconds);
        QFETCH(bool, taken);
        const QString path = scratch_.filePath(QString("unreadable-%1.lock").arg(QTest::currentDataTag()));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contents);
            f.close();
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                  QFileDevice::FileModificationTime));
        }
        {
            SingleInstance guard(path);
            QCOMPARE(guard.acquire(), taken);
        }
        QFile::remove(path);
    }

    void lockOfADeadProcessIsTakenOver() {
        const QString path = scratch_.filePath("stale.lock");

        // The lock file exactly as this Qt writes it, but naming an ended process.
        QByteArray contents;
        {
            QLockFile model(path);
            QVERIFY(model.tryLock(0));
            contents = readAll(path);
        }
        QVERIFY(!QFile::exists(path));
        const qint64 deadPid = pidOfEndedProcess();
        QVERIFY(deadPid > 0);
        const int endOfPid = contents.indexOf('\n');
        QVERIFY2(endOfPid > 0, contents.constData());
        QCOMPARE(contents.left(endOfPid), QByteArray::number(QCoreApplication::applicationPid()));
        contents.replace(0, endOfPid, QByteArray::number(deadPid));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(contents), qint64(contents.size()));
        }

        SingleInstance guard(path);
        QVERIFY(guard.acquire());
        // Taken over, not merely ignored: the file now names this process.
        const QByteArray now = readAll(path);
        QCOMPARE(now.left(now.indexOf('\n')), QByteArray::number(QCoreApplication::applicationPid()));
        SingleInstance second(path);
        QVERIFY(!second.acquire());
    }

    void secondStartOfTheProgramEndsAndTheFirstKeepsRunning() {
        ProgramSandbox box;
        if (!prepareProgram(box)) return;

        auto first = box.start();
        QVERIFY2(first->waitForStarted(5000), qPrintable(first->errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(catchesSigterm(first->processId()), 10000);
        QVERIFY(QFile::exists(box.lockPath()));

        auto second = box.start();
        QVERIFY2(second->waitForStarted(5000), qPrintable(second->errorString()));
        QVERIFY2(second->waitForFinished(5000), "the second copy did not end by itself");
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(box.optionsSize(), ProgramSandbox::kSeededOptionsSize);

        QTest::qWait(300);
        QCOMPARE(first->state(), QProcess::Running);

        first->terminate();
        QVERIFY2(first->waitForFinished(10000), "the first copy did not stop on SIGTERM");
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);
        QCOMPARE(box.optionsSize(), qint64(676));
        QVERIFY(!QFile::exists(box.lockPath()));
    }

    void programStartsAfterACopyWasKilled() {
        ProgramSandbox box;
        if (!prepareProgram(box)) return;

        auto killed = box.start();
        QVERIFY2(killed->waitForStarted(5000), qPrintable(killed->errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(catchesSigterm(killed->processId()), 10000);
        killed->kill();
        QVERIFY(killed->waitForFinished(5000));
        QCOMPARE(killed->exitStatus(), QProcess::CrashExit);
        // The killed copy could not clean up: its lock is still there.
        QVERIFY(QFile::exists(box.lockPath()));

        auto next = box.start();
        QVERIFY2(next->waitForStarted(5000), qPrintable(next->errorString()));
        // Its signal handler comes after the guard, so seeing it means it ran on.
        QTRY_VERIFY_WITH_TIMEOUT(catchesSigterm(next->processId()) ||
                                     next->state() != QProcess::Running,
                                 10000);
        QCOMPARE(next->state(), QProcess::Running);

        next->terminate();
        QVERIFY(next->waitForFinished(10000));
        QCOMPARE(next->exitStatus(), QProcess::NormalExit);
        QCOMPARE(next->exitCode(), 0);
        QCOMPARE(box.optionsSize(), qint64(676));
    }

private:
    // False (after a skip or a failure) when the program cannot be run here.
    bool prepareProgram(ProgramSandbox& box) {
#ifndef Q_OS_LINUX
        QTest::qSkip("readiness of the started program is read from /proc", __FILE__, __LINE__);
        return false;
#endif
        if (!QFile::exists(KALVEX_BIN_DIR "/Kalvex3Net")) {
            QTest::qSkip("the program " KALVEX_BIN_DIR "/Kalvex3Net is not built", __FILE__, __LINE__);
            return false;
        }
        const bool ok = box.root.isValid() && box.prepare();
        if (!ok) QTest::qFail(qPrintable("sandbox: " + box.error), __FILE__, __LINE__);
        return ok;
    }

    QTemporaryDir scratch_;
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "test_single_instance.moc"
