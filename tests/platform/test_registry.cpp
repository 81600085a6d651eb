// The program's registry values: where they live, the grid width rules, the
// skin name and the first-run language key. Runs against a scratch
// configuration folder, never the user's own settings.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include "platform/registry.h"

using namespace kalvex;

// Lets std::vector<int> serve as a QTest data column for loadGridWidths.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Set in main to the scratch folder, so initTestCase can confirm that the settings file resolves
// inside it.
QTemporaryDir* g_config = nullptr;

// Returns count consecutive integers from first, e.g. sequence(10, 3) gives 10, 11, 12; a count of
// 0 gives an empty vector.
std::vector<int> sequence(int first, int count) {
    std::vector<int> v(count);
    for (int i = 0; i < count; ++i) v[i] = first + i;
    return v;
}

// Stored values: "GMW<i>" = 100 + i, "GDW<i>" = 200 + i.
QVariantMap stored(int sheetFrom, int sheetTo, int detailFrom, int detailTo) {
    QVariantMap m;
    for (int i = sheetFrom; i <= sheetTo; ++i) m.insert(QString("GMW%1").arg(i), 100 + i);
    for (int i = detailFrom; i <= detailTo; ++i) m.insert(QString("GDW%1").arg(i), 200 + i);
    return m;
}

// Takes the map by value, so removing names never touches the caller's map; names that are not
// present are ignored.
QVariantMap without(QVariantMap m, std::initializer_list<const char*> names) {
    for (const char* n : names) m.remove(n);
    return m;
}

// Current widths 10.. and 20.. with the first `n` replaced by stored values.
std::vector<int> sheetAfter(int n, int columns = kSheetGridWidthCount) {
    // Stored values replace only a leading run, clipped to the column count, e.g. sheetAfter(3, 3)
    // gives 100, 101, 102.
    std::vector<int> v = sequence(10, columns);
    for (int i = 0; i < n && i < columns; ++i) v[i] = 100 + i;
    return v;
}
std::vector<int> detailAfter(int n, int columns = kDetailGridWidthCount) {
    // Same rule for the detail grid: detailAfter(4) gives 200 to 203, then 24 onward.
    std::vector<int> v = sequence(20, columns);
    for (int i = 0; i < n && i < columns; ++i) v[i] = 200 + i;
    return v;
}

}  // namespace

class RegistryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Guard: everything below writes into the scratch folder only.
        const auto key = openOptionsKey();
        QVERIFY2(key->fileName().startsWith(g_config->path()), qPrintable(key->fileName()));
    }

    // Clearing and syncing before each test means no value written by an earlier test can be read
    // back.
    void init() {
        const auto key = openOptionsKey();
        key->clear();
        key->sync();
    }

    void keyIsKalvex3Options() {
        const auto key = openOptionsKey();
#ifdef Q_OS_WIN
        // On Windows the key is a native registry path; elsewhere it is a .conf file under the
        // configuration folder.
        QCOMPARE(key->fileName(), QString("\\HKEY_CURRENT_USER\\Software\\Kalvex3\\Options"));
#else
        QVERIFY2(key->fileName().endsWith("/Kalvex3/Options.conf"), qPrintable(key->fileName()));
#endif
    }

    // Current widths start at 10 and 20, so any column the load leaves alone stays visibly
    // different from the stored 100 and 200 values.
    void loadGridWidths_data() {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<int>("sheetColumns");
        QTest::addColumn<int>("detailColumns");
        QTest::addColumn<std::vector<int>>("sheet");
        QTest::addColumn<std::vector<int>>("detail");

        const QVariantMap all = stored(0, 7, 0, 11);
        const int S = kSheetGridWidthCount, D = kDetailGridWidthCount;

        QTest::newRow("key absent") << QVariantMap() << S << D << sheetAfter(0) << detailAfter(0);
        QTest::newRow("key holds only the Lang subkey")
            << QVariantMap{{"Lang/Lang", "Yes"}} << S << D << sheetAfter(0) << detailAfter(0);
        QTest::newRow("all twenty") << all << S << D << sheetAfter(8) << detailAfter(12);
        // The sheet values stop at the missing GMW4, and then no detail width is read at all.
        QTest::newRow("only GMW0-GMW3") << stored(0, 3, 0, -1) << S << D << sheetAfter(4) << detailAfter(0);
        {
            std::vector<int> sheet = sheetAfter(8);
            sheet[7] = 17;
            // GMW7 is the only sheet value whose absence does not stop the load: column 7 keeps
            // its current 17 and the details are still read.
            QTest::newRow("missing GMW7 alone is passed over")
                << without(all, {"GMW7"}) << S << D << sheet << detailAfter(12);
            // The detail values stop at their first gap, here GDW4, so only four are taken.
            QTest::newRow("missing GMW7 and GDW4")
                << without(all, {"GMW7", "GDW4"}) << S << D << sheet << detailAfter(4);
        }
        // A gap before GMW7 ends the whole load, so six sheet widths change and the detail widths
        // keep their current values.
        QTest::newRow("missing GMW6 ends the reading")
            << without(all, {"GMW6"}) << S << D << sheetAfter(6) << detailAfter(0);
        QTest::newRow("missing GMW0 ends the reading")
            << without(all, {"GMW0"}) << S << D << sheetAfter(0) << detailAfter(0);
        QTest::newRow("missing GDW0 keeps the sheet widths")
            << without(all, {"GDW0"}) << S << D << sheetAfter(8) << detailAfter(0);
        QTest::newRow("missing GDW11 only") << without(all, {"GDW11"}) << S << D << sheetAfter(8) << detailAfter(11);
        {
            QVariantMap bad = all;
            bad["GMW2"] = "wide";
            // GMW2 fails to convert, so the load stops there as if it were absent: two sheet
            // widths change, no detail widths.
            QTest::newRow("a value that is not a number counts as missing")
                << bad << S << D << sheetAfter(2) << detailAfter(0);
        }
        // Stored values beyond the column count are ignored; only as many widths as each vector
        // holds are replaced.
        QTest::newRow("grids with fewer columns than values")
            << all << 3 << 5 << sheetAfter(3, 3) << detailAfter(5, 5);
        QTest::newRow("grids without columns") << all << 0 << 0 << std::vector<int>() << std::vector<int>();
    }

    void loadGridWidths() {
        QFETCH(QVariantMap, values);
        QFETCH(int, sheetColumns);
        QFETCH(int, detailColumns);
        QFETCH(std::vector<int>, sheet);
        QFETCH(std::vector<int>, detail);

        // Values are written and synced through one key and read through a newly opened one, so
        // the load sees what reached the settings file.
        const auto key = openOptionsKey();
        for (auto it = values.cbegin(); it != values.cend(); ++it) key->setValue(it.key(), it.value());
        key->sync();

        const auto reopened = openOptionsKey();
        std::vector<int> sheetWidths = sequence(10, sheetColumns);
        std::vector<int> detailWidths = sequence(20, detailColumns);
        LoadGridWidths(*reopened, sheetWidths, detailWidths);
        QCOMPARE(sheetWidths, sheet);
        QCOMPARE(detailWidths, detail);
    }

    // Twenty names, eight GMW and twelve GDW, each hold their column's width: GMW7 is 50 + 7 = 57
    // and GDW11 is 70 + 11 = 81.
    void saveWritesTwentyValuesThatLoadBack() {
        {
            const auto key = openOptionsKey();
            SaveGridWidths(*key, sequence(50, 8), sequence(70, 12));
        }
        const auto key = openOptionsKey();
        QStringList names = key->allKeys();
        names.sort();
        QStringList expected;
        for (int i = 0; i < 12; ++i) expected << QString("GDW%1").arg(i);
        for (int i = 0; i < 8; ++i) expected << QString("GMW%1").arg(i);
        expected.sort();
        QCOMPARE(names, expected);
        QCOMPARE(key->value("GMW7").toInt(), 57);
        QCOMPARE(key->value("GDW11").toInt(), 81);

        std::vector<int> sheet(8, 0), detail(12, 0);
        LoadGridWidths(*key, sheet, detail);
        QCOMPARE(sheet, sequence(50, 8));
        QCOMPARE(detail, sequence(70, 12));
    }

    // A save writes one value per column passed in, so two sheet widths and an empty detail list
    // give only GMW0 and GMW1.
    void saveWritesOnlyExistingColumns() {
        {
            const auto key = openOptionsKey();
            SaveGridWidths(*key, sequence(50, 2), {});
        }
        const auto key = openOptionsKey();
        QStringList names = key->allKeys();
        names.sort();
        QCOMPARE(names, (QStringList{"GMW0", "GMW1"}));
    }

    void skinName() {
        const auto key = openOptionsKey();
        // An unset skin reads back as an empty string.
        QCOMPARE(readSkinName(*key), QString());
        writeSkinName(*key, "/opt/skins/dark.qss");
        QCOMPARE(readSkinName(*openOptionsKey()), QString("/opt/skins/dark.qss"));
    }

    void languageKey() {
        QVERIFY(!languageKeyExists(*openOptionsKey()));
        // Grid widths and the skin live beside it, not in it.
        {
            const auto key = openOptionsKey();
            writeSkinName(*key, "x.qss");
            SaveGridWidths(*key, sequence(1, 8), sequence(1, 12));
        }
        QVERIFY(!languageKeyExists(*openOptionsKey()));

        // After the write the key exists and holds Yes under Lang/Lang, read through a fresh key.
        writeLanguageKey(*openOptionsKey());
        const auto key = openOptionsKey();
        QVERIFY(languageKeyExists(*key));
        QCOMPARE(key->value("Lang/Lang").toString(), QString("Yes"));
    }
};

// XDG_CONFIG_HOME is pointed at the scratch folder before the application object exists, so
// settings paths resolve inside it; the folder lives until main returns and is removed then.
int main(int argc, char** argv) {
    QTemporaryDir config;
    g_config = &config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QCoreApplication app(argc, argv);
    RegistryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_registry.moc"
