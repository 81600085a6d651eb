// The main window fits a 1280 x 800 screen in every language: every command
// stays reachable without a window wider or taller than the screen.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QAbstractScrollArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "platform/registry.h"
#include "ui/database/connection_dialog.h"
#include "ui/database/database_controller.h"
#include "ui/main_window.h"
#include "window_fixture.h"

using namespace kalvex;

namespace {

// Names the widgets that need most of the width, widest first, so that a
// failure says where to look.
QString widestWidgets(const QWidget& window) {
    QList<QPair<int, QString>> found;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window)) continue;
        const int width = w->minimumSizeHint().expandedTo(w->minimumSize()).width();
        if (width > 500)
            found.append({width, QString("%1 %2 %3").arg(width).arg(w->metaObject()->className(), w->objectName())});
    }
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first > b.first; });
    QStringList names;
    for (int i = 0; i < found.size() && i < 12; ++i) names << found[i].second;
    return names.join("; ");
}

// Buttons cut off by the window's edge: a command the user cannot reach.
// Those inside scrolled areas are reached by scrolling.
QStringList buttonsOutside(const QWidget& window, const QWidget& page) {
    QStringList outside;
    for (const QAbstractButton* b : page.findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(&window)) continue;
        bool scrolled = false;
        for (const QWidget* p = b->parentWidget(); p && p != &page; p = p->parentWidget())
            scrolled = scrolled || qobject_cast<const QAbstractScrollArea*>(p);
        if (scrolled) continue;
        const QRect r(b->mapTo(&window, QPoint(0, 0)), b->size());
        if (!window.rect().contains(r)) outside << b->objectName();
    }
    return outside;
}

// Texts cut short: a label or button narrower than its text needs.
QStringList clippedTexts(const QWidget& window, const QWidget& page) {
    QStringList clipped;
    for (const QWidget* w : page.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window)) continue;
        const auto* label = qobject_cast<const QLabel*>(w);
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        if (!(label && !label->wordWrap() && !label->text().isEmpty()) && !(button && !button->text().isEmpty()))
            continue;
        if (w->width() < w->minimumSizeHint().width())
            clipped << QString("%1 \"%2\" (%3 < %4)")
                           .arg(w->objectName(), label ? label->text() : button->text())
                           .arg(w->width())
                           .arg(w->minimumSizeHint().width());
    }
    return clipped;
}

void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& f : QDir(from).entryList(QDir::Files)) QFile::copy(from + "/" + f, to + "/" + f);
}

}  // namespace

class WindowFitsScreenTest : public QObject {
    Q_OBJECT

private slots:
    void fitsInEveryLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("skin");
        const std::pair<const char*, int> languages[] = {
            {"Russian", LangRussian}, {"English", LangEnglish}, {"Polish", LangPolish}};
        for (const auto& [name, language] : languages)
            for (const char* skin : {"vista.qss", "graphite.qss"})
                QTest::addRow("%s, %s", name, skin) << language << QString(skin);
    }

    void fitsInEveryLanguage() {
        QFETCH(int, language);
        QFETCH(QString, skin);
        QTemporaryDir folder;
        const QString dir = folder.path();
        Options o = defaultOptions(dir.toStdString() + "/");
        o.Language = language;
        OptionsRecord record = beginOptionsRecord(o);
        finishOptionsRecord(record, o);
        QVERIFY(writeOptionsFile(dir.toStdString() + "/", record));
        for (const char* f : {"TermsP.txt", "MesP.txt"})
            QVERIFY(QFile::copy(QStringLiteral(KALVEX_SOURCE_DIR "/resources/") + f, dir + "/" + f));
        // The skins' padding and fonts widen the controls as much as the texts do.
        copyFolder(QStringLiteral(KALVEX_SOURCE_DIR "/resources/Skins"), dir + "/Skins");
        writeSkinName(*openOptionsKey(), dir + "/Skins/" + skin);
        TfrmMain w(dir);
        w.database()->execDialog = [](TfrmCDB& dialog) {
            dialog.findChild<QPushButton*>("bO")->click();
            return int(QDialog::Accepted);
        };
        w.show();
        QTRY_VERIFY(w.database()->databaseReady());
        QCOMPARE(w.options().Language, language);
        QVERIFY(qApp->styleSheet().contains("QPushButton"));  // the skin is on
        // Window decorations take a few pixels of the screen as well.
        for (int page = 0; page < 4; ++page) {
            w.pages()->setCurrentIndex(page);
            QCoreApplication::processEvents();
            const QSize needed = w.minimumSizeHint().expandedTo(w.minimumSize());
            const QString where = QString("page %1: %2").arg(page).arg(widestWidgets(w));
            QVERIFY2(needed.width() <= 1270, qPrintable(QString("needs %1 px, %2").arg(needed.width()).arg(where)));
            QVERIFY2(needed.height() <= 760, qPrintable(QString("needs %1 px high, %2").arg(needed.height()).arg(where)));
            QVERIFY2(w.width() <= 1270, qPrintable(QString("is %1 px wide, %2").arg(w.width()).arg(where)));
        }
        // On a 1280 x 800 screen every command of every page can be clicked.
        w.resize(1270, 760);
        for (int page = 0; page < 4; ++page) {
            w.pages()->setCurrentIndex(page);
            QCoreApplication::processEvents();
            const QStringList outside = buttonsOutside(w, *w.pages()->currentWidget());
            QVERIFY2(outside.isEmpty(), qPrintable(QString("page %1 cuts off %2").arg(page).arg(outside.join(", "))));
            const QStringList clipped = clippedTexts(w, *w.pages()->currentWidget());
            QVERIFY2(clipped.isEmpty(), qPrintable(QString("page %1 clips %2").arg(page).arg(clipped.join(", "))));
        }
    }
};

int main(int argc, char** argv) { return kalvex::testing::runWithOwnRegistry<WindowFitsScreenTest>(argc, argv); }

#include "test_window_fits_screen.moc"
