// The main window fits a 1280 x 800 screen in every language: every command
// stays reachable without a window wider or taller than the screen.

#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "ui/database/connection_dialog.h"
#include "ui/database/database_controller.h"
#include "ui/main_window.h"

using namespace kalvex;

class WindowFitsScreenTest : public QObject {
    Q_OBJECT

private slots:
    void fitsInEveryLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("Russian") << int(LangRussian);
        QTest::newRow("English") << int(LangEnglish);
        QTest::newRow("Polish") << int(LangPolish);
    }

    void fitsInEveryLanguage() {
        QFETCH(int, language);
        QTemporaryDir folder;
        const QString dir = folder.path();
        Options o = defaultOptions(dir.toStdString() + "/");
        o.Language = language;
        OptionsRecord record = beginOptionsRecord(o);
        finishOptionsRecord(record, o);
        QVERIFY(writeOptionsFile(dir.toStdString() + "/", record));
        for (const char* f : {"TermsP.txt", "MesP.txt"})
            QVERIFY(QFile::copy(QStringLiteral(KALVEX_SOURCE_DIR "/resources/") + f, dir + "/" + f));
        TfrmMain w(dir);
        w.database()->execDialog = [](TfrmCDB& dialog) {
            dialog.findChild<QPushButton*>("bO")->click();
            return int(QDialog::Accepted);
        };
        w.show();
        QTRY_VERIFY(w.database()->databaseReady());
        QCOMPARE(w.options().Language, language);
        // Window decorations take a few pixels of the screen as well.
        for (int page = 0; page < 4; ++page) {
            w.pages()->setCurrentIndex(page);
            const QSize needed = w.minimumSizeHint().expandedTo(w.minimumSize());
            QVERIFY2(needed.width() <= 1270, qPrintable(QString("page %1 needs %2 px").arg(page).arg(needed.width())));
            QVERIFY2(needed.height() <= 760, qPrintable(QString("page %1 needs %2 px high").arg(page).arg(needed.height())));
        }
    }
};

QTEST_MAIN(WindowFitsScreenTest)
#include "test_window_fits_screen.moc"
