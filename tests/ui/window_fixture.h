#pragma once
// What the main-window tests share: a program folder as a user has it after
// the first start, the connection dialog answered as a user would, and a
// main() that keeps the window's registry out of the user's own.

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include "core/app/options.h"
#include "ui/database/connection_dialog.h"
#include "ui/database/database_controller.h"
#include "ui/main_window.h"
#include "sample_database.h"

namespace kalvex::testing {

// The options file as the window writes it at close.
inline void writeOptions(const QString& folder, const Options& o) {
    OptionsRecord record = beginOptionsRecord(o);
    finishOptionsRecord(record, o);
    QVERIFY(writeOptionsFile(folder.toStdString(), record));
}

// An example job (its base name in examples/) as the last job.
inline void copyLastJob(const QString& folder, const QString& job) {
    const QString examples = QStringLiteral(KALVEX_SOURCE_DIR "/examples/");
    QVERIFY(QFile::copy(examples + job + ".spc", folder + "/Kalvex3.dat"));
    QVERIFY(QFile::copy(examples + job + ".spca", folder + "/Kalvex3.dac"));
}

// Options naming "Kalvex3.db" beside them and the calculation level, that
// database with the sample catalogue, and `job` as the last job.
inline void prepareProgramFolder(const QString& folder, int calcLevel, const QString& job = QStringLiteral("kitchen")) {
    Options o = defaultOptions(folder.toStdString() + "/");
    o.DbPath = "Kalvex3.db";
    o.DbPathSet = 1;
    o.CalcLevel = calcLevel;
    writeOptions(folder + "/", o);
    QVERIFY(createSampleDatabase(folder + "/Kalvex3.db"));
    copyLastJob(folder, job);
}

// "Соединиться" in the connection dialog of a first start (it creates the
// database), then close.
inline void answerConnectionDialog(TfrmMain& w) {
    w.database()->execDialog = [](TfrmCDB& dialog) {
        dialog.findChild<QPushButton*>("bO")->click();
        return int(QDialog::Accepted);
    };
}

// main() of a window test: the window keeps its geometry and choices in a
// registry folder of the test's own (XDG_CONFIG_HOME); offscreen unless the
// caller chose a platform.
template <typename Test>
int runWithOwnRegistry(int argc, char** argv) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace kalvex::testing
