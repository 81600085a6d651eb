// Label barcodes: libzint's Code 128 drawn as vector bars, written to PDF,
// rasterised by pdftoppm at printer resolution and read back by zbarimg.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <set>

#include "core/app/options.h"
#include "core/reports/labels_report.h"
#include "platform/reports/report_render.h"
#include "platform/reports/zint_barcode.h"

using namespace kalvex;
using namespace kalvex::report;

namespace {

// Runs a program to completion, waiting up to two minutes, and returns its standard output; code
// receives the exit code, or -1 when the process did not exit normally.
QString run(const QString& program, const QStringList& args, int* code = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class TestLabelBarcodes : public QObject {
    Q_OBJECT
private slots:
    void zintGivesCode128Modules();
    void printedLabelsDecodeBack();
};

void TestLabelBarcodes::zintGivesCode128Modules() {
    const ZintBarcodeEncoder zint;
    const auto s = zint.encode("12-345");
    QVERIFY(s.has_value());
    // Start, data and check symbols are 11 modules, the stop 13.
    QCOMPARE(std::fmod(s->width - 13, 11.0), 0.0);
    QVERIFY(!s->bars.empty());
    // The first bar starts at 0 and the last ends at width, so width counts only the symbol's
    // modules and the 11-plus-13 check above holds exactly.
    QCOMPARE(s->bars.front().x, 0.0);
    QCOMPARE(s->bars.back().x + s->bars.back().w, s->width);
    // Code 128 bars are one to four modules wide, which shows w is measured in modules.
    for (const BarcodeBar& b : s->bars) QVERIFY(b.w >= 1 && b.w <= 4);
    // Cyrillic has no Code 128 form; an empty text gives nothing either.
    QVERIFY(!zint.encode("Остаток").has_value());
    QVERIFY(!zint.encode("").has_value());
}

// Builds one sheet with five placed details and one rest, prints the labels to PDF, rasterises the
// pages and checks that zbarimg reads back exactly the expected Code 128 texts.
void TestLabelBarcodes::printedLabelsDecodeBack() {
    LayoutStore store;
    auto& s = store.slot(0);
    s.Computed = {1};
    List sheet;
    sheet.X = 2800;
    sheet.Y = 2070;
    sheet.Used = 1;
    sheet.DetailCount = 5;
    s.Sheets = {{sheet}};
    s.Details.resize(1);
    for (int i = 0; i < 5; ++i) {
        Detail d;
        d.NC = std::uint16_t(i == 4 ? 1234 : i + 1);
        d.X = 600;
        d.Y = 400;
        d.Placed = 1;
        d.Note = "Фасад";
        s.Details[0].push_back(d);
    }
    RestM r;
    r.Name = "R7";
    r.W = 500;
    r.H = 300;
    r.Pieces = 2;
    s.Rests = {r};
    Options o;
    MessageTable table;
    table.setLanguage(LangEnglish);
    const QtTextMeasurer measurer;
    const ZintBarcodeEncoder zint;
    LabelsInput in;
    in.store = &store;
    in.options = &o;
    in.materialNames = {"ДСП Белый 16"};
    in.barcodes = &zint;
    // Two pages are expected for these labels; the decoding below reads every page, so the check
    // does not depend on which label lands on which page.
    const Report report = BuildLabels(in, table, measurer, PrintSettings{});
    QCOMPARE(report.pages.size(), std::size_t(2));

    QTemporaryDir dir;
    const QString pdf = dir.filePath("labels.pdf");
    QString error;
    QVERIFY2(WritePdf(report, pdf, {}, &error), qPrintable(error));
    int code = -1;
    // pdftoppm writes one page*.png per PDF page at 300 dpi, a printer resolution, so the vector
    // bars are tested as a printer would render them.
    run("pdftoppm", {"-r", "300", "-png", pdf, dir.filePath("page")}, &code);
    QCOMPARE(code, 0);
    std::set<QString> decoded;
    for (const QString& png : QDir(dir.path()).entryList({"page*.png"}, QDir::Files, QDir::Name)) {
        // Only Code 128 is enabled, so the Cyrillic note and other marks cannot add stray decodes;
        // --raw prints one bare text per line.
        const QString out = run("zbarimg", {"--quiet", "--raw", "-Sdisable", "-Scode128.enable", dir.filePath(png)}, &code);
        QCOMPARE(code, 0);
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) decoded.insert(line.trimmed());
    }
    // Each detail gives its NC and its 1-based place, so NC 1234 as the fifth detail reads 1234-5;
    // the rest reads by its name, and the set ignores order and repeated reads.
    const std::set<QString> expected = {"1-1", "2-2", "3-3", "4-4", "1234-5", "R7"};
    QCOMPARE(decoded, expected);
}

QTEST_MAIN(TestLabelBarcodes)
#include "test_label_barcodes.moc"
