// A second start knocks on the running copy's socket: the running copy hears
// it, and a knock with nobody listening says so.

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/instance_activation.h"

using namespace kalvex;

// Checks the single-instance handshake: requestActivation on a socket path reports whether some
// listener answered, and each answered request raises activationRequested once on the listening
// InstanceActivation. The second case shows that listen still succeeds on a path left behind by a
// listener that went away, or by an ordinary file created there.
class InstanceActivationTest : public QObject {
    Q_OBJECT

private slots:
    void secondStartReachesTheRunningCopy() {
        QTemporaryDir dir;
        const QString name = dir.filePath("k.socket");
        // With no listener on the path yet, the request with the short timeout argument must
        // report failure.
        QVERIFY(!InstanceActivation::requestActivation(name, 200));  // nobody runs

        InstanceActivation running(name);
        QVERIFY(running.listen());
        QSignalSpy heard(&running, &InstanceActivation::activationRequested);
        QVERIFY(InstanceActivation::requestActivation(name));
        QTRY_COMPARE(heard.count(), 1);
        // A second request on the same listener must be heard again, so one activation does not
        // use up the listener.
        QVERIFY(InstanceActivation::requestActivation(name));
        QTRY_COMPARE(heard.count(), 2);
    }

    void socketLeftByACrashIsTakenOver() {
        QTemporaryDir dir;
        const QString name = dir.filePath("k.socket");
        {
            InstanceActivation crashed(name);
            QVERIFY(crashed.listen());
        }
        QFile stale(name);
        if (!stale.exists()) {
            // An empty file is created only when the destroyed listener removed its socket, so
            // listen is tested against a leftover path in both cases.
            QVERIFY(stale.open(QIODevice::WriteOnly));  // as a killed process leaves it
            stale.close();
        }
        InstanceActivation running(name);
        QVERIFY(running.listen());
        QSignalSpy heard(&running, &InstanceActivation::activationRequested);
        QVERIFY(InstanceActivation::requestActivation(name));
        QTRY_COMPARE(heard.count(), 1);
    }
};

QTEST_GUILESS_MAIN(InstanceActivationTest)
#include "test_instance_activation.moc"
