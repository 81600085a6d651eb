// Where the window keeps the user's files: beside itself when run from its
// own writable folder, in the user's data folder when installed or when its
// folder cannot be written. Writability is given, not probed, so the test
// means the same when run as root.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "platform/database/tdm.h"
#include "platform/program_location.h"
#include "ui/job_files_controller.h"
#include "window_fixture.h"

using namespace kalvex;

class TestProgramLocation : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    QString userData_;

    // A prefix as `cmake --install` lays it out: bin/ and the read-only
    // files where the executable looks for them.
    static QString makeInstall(const QTemporaryDir& root) {
        const QString bin = root.filePath("usr/bin");
        const QString files = QDir::cleanPath(bin + "/" + installedFilesFromExecutable());
        QDir().mkpath(bin);
        QDir().mkpath(files + "/Skins");
        QFile::copy(QStringLiteral(KALVEX_SOURCE_DIR "/resources/Skins/vista.qss"), files + "/Skins/vista.qss");
        QFile::copy(QStringLiteral(KALVEX_SOURCE_DIR "/resources/TermsP.txt"), files + "/TermsP.txt");
        return bin;
    }

private slots:
    void initTestCase() {
        // A scratch HOME: the user's data folder is found through it.
        qputenv("HOME", home_.path().toUtf8());
        qunsetenv("XDG_DATA_HOME");
        QCoreApplication::setOrganizationName("Kalvex");
        QCoreApplication::setApplicationName("Kalvex3Net");
        userData_ = home_.filePath(".local/share/Kalvex/Kalvex3Net");
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), userData_);
    }

    void foldersByLayoutAndWritability_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("userData");
        QTest::newRow("installed, folder read-only") << true << false << true;
        QTest::newRow("installed, folder writable (root)") << true << true << true;
        QTest::newRow("own folder, writable") << false << true << false;
        QTest::newRow("own folder, read-only") << false << false << true;
    }

    void foldersByLayoutAndWritability() {
        QFETCH(bool, installed);
        QFETCH(bool, writable);
        QFETCH(bool, userData);
        QTemporaryDir root;
        QString bin;
        QString files;
        if (installed) {
            bin = makeInstall(root);
            files = QDir::cleanPath(bin + "/" + installedFilesFromExecutable());
        } else {
            bin = root.filePath("portable");
            QDir().mkpath(bin + "/Skins");
            files = bin;
        }
        const ProgramFolders f = LocateProgramFolders(bin, writable);
        QCOMPARE(QString::fromStdString(f.files), files);
        QCOMPARE(QString::fromStdString(f.data), userData ? userData_ : bin);
        if (userData) QVERIFY(QFileInfo(userData_).isDir());
    }

    // The installed window, its folder not writable: the options it writes
    // and the database it offers are in the user's data folder, its skin
    // comes from the install.
    void installedWindowWritesIntoUserData() {
        QTemporaryDir root;
        const QString bin = makeInstall(root);
        const ProgramFolders f = LocateProgramFolders(bin, false);
        QVERIFY(f.installed());
        {
            // A first start: "Connect" creates the database it offers.
            TfrmMain window(QString::fromStdString(f.data), QString::fromStdString(f.files));
            kalvex::testing::answerConnectionDialog(window);
            window.show();
            QVERIFY(QTest::qWaitFor([&window] { return window.database()->databaseReady(); }, 10000));
            QCOMPARE(window.filesFolder(), QDir::cleanPath(bin + "/" + installedFilesFromExecutable()));
            QVERIFY(window.close());  // the options are written at close
            window.jobFiles()->waitForBackgroundWrite();
        }
        QVERIFY(QFileInfo::exists(userData_ + "/Kalvex3.db"));
        QVERIFY(QFileInfo::exists(userData_ + "/Kalvex3.opt"));
        QCOMPARE(defaultDatabasePath(QString::fromStdString(f.data)), userData_ + "/Kalvex3.db");
        // Nothing of the user's beside the program or among its files.
        QCOMPARE(QDir(bin).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        const QString files = QString::fromStdString(f.files);
        QCOMPARE(QDir(files).entryList(QDir::Files), QStringList{"TermsP.txt"});
    }
};

int main(int argc, char** argv) { return kalvex::testing::runWithOwnRegistry<TestProgramLocation>(argc, argv); }

#include "test_program_location.moc"
