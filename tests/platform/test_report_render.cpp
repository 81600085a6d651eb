// The report renderer and the exports, read back by readers that are not
// ours: pdftotext, python3-openpyxl, Python's HTML parser, Qt's XML reader.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <functional>

#include "core/app/options.h"
#include "core/common/file_io.h"
#include "core/reports/cut_report.h"
#include "core/reports/report_file.h"
#include "platform/reports/report_export.h"
#include "platform/reports/report_render.h"

using namespace kalvex;
using namespace kalvex::report;

namespace {

// Uses the absolute /usr/bin/python3 when it exists, and otherwise leaves the bare name for
// QProcess to look up on PATH.
QString python() { return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"); }

// Runs a program for up to 60 seconds and returns its standard output followed by its standard
// error, so a failing reader's message shows up in test diagnostics. When `code` is given, it
// receives the exit code, or -1 if the process did not exit normally.
QString run(const QString& program, const QStringList& args, int* code = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// Builds one material with three identical 2800 x 2070 sheets, each holding two 720 x 560 details.
// The second detail sits at PosX 724, which is 720 plus the kerf of 4. Waste is a third of the
// sheet area: 5,796,000 / 3 = 1,932,000. Only the second detail on each sheet gets a note, and it
// mixes Cyrillic with Polish diacritics so every writer must carry non-Latin text.
LayoutStore kitchenLikeLayout() {
    LayoutStore store;
    auto& s = store.slot(0);
    s.Sheets.resize(1);
    s.Details.resize(1);
    s.Computed = {1};
    store.MaterialKerf = {4};
    for (int i = 0; i < 3; ++i) {
        List l;
        l.X = 2800;
        l.Y = 2070;
        l.NC = 1;
        l.Used = 1;
        l.DetailCount = 2;
        l.Copies = 1;
        l.Area = l.X * l.Y;
        l.WasteArea = l.Area / 3;
        s.Sheets[0].push_back(l);
        for (int k = 0; k < 2; ++k) {
            Detail d;
            // Gives ids 0 to 5 across the three sheets, so no two details share an id.
            d.Id = i * 2 + k;
            d.NC = std::uint16_t(k + 1);
            d.X = 720;
            d.Y = 560;
            d.PosX = float(k * 724);
            d.PosY = 0;
            d.SheetIndex = i;
            d.Placed = 1;
            d.Note = k ? "Фасад żółć" : "";
            d.EL = 1;
            d.NameEL = "ПВХ 2 мм";
            s.Details[0].push_back(d);
        }
    }
    return store;
}

// The layout is static because `in.store` keeps a pointer to it, and this builds it only once for
// all tests. The options, table and measurer live only until BuildCutReport returns, which is
// where the report is produced. The header string set here is what the PDF and HTML checks later
// look for.
Report cutReport(int style, int language) {
    static LayoutStore store = kitchenLikeLayout();
    Options o = defaultOptions("");
    o.PrintStyle = style;
    MessageTable table;
    table.setLanguage(language);
    CutReportInput in;
    in.store = &store;
    in.options = &o;
    in.materialNames = {"ДСП Белый 16 мм"};
    in.legend = BuildTapeLegend(store, 0);
    QtTextMeasurer m;
    PrintSettings settings;
    settings.dateTime = "13.12.2026";
    settings.header = "Кухня — заказ 17";
    return BuildCutReport(in, table, m, settings);
}

}  // namespace

// Each private slot runs as a separate test case; all but the measurer test write their output
// into a QTemporaryDir of their own.
class TestReportRender : public QObject {
    Q_OBJECT
private slots:
    void pdfKeepsTextAsText();
    void pngPagesArePictures();
    void xlsxReadsBackWithOpenpyxl();
    void numbersAreNumbersInBothSpreadsheets();
    void htmlAndXmlParse();
    void rtfIsBalancedAndEscaped();
    void failedWritesLeaveNothing();
    void aFullDiskIsSaidForEveryFormat();
    void measurerUsesRealFonts();
};

void TestReportRender::pdfKeepsTextAsText() {
    QTemporaryDir dir;
    const Report r = cutReport(1, LangRussian);
    // Three pages are expected for the three sheets of the layout; the "1 (3)" sheet line and
    // "Стр. 3" below rely on this.
    QCOMPARE(int(r.pages.size()), 3);
    const QString pdf = dir.filePath("cut.pdf");
    QString error;
    // An empty page list writes every page, as the later pdfinfo check for 3 pages confirms.
    QVERIFY2(WritePdf(r, pdf, {}, &error), qPrintable(error));
    int code = 0;
    // The "-" argument makes pdftotext print to standard output, which `run` captures. The text is
    // only found if the renderer wrote real glyph text rather than drawn outlines.
    const QString text = run("pdftotext", {"-layout", pdf, "-"}, &code);
    QCOMPARE(code, 0);
    QVERIFY2(text.contains(QString::fromUtf8("Результаты раскроя")), qPrintable(text.left(400)));
    QVERIFY(text.contains(QString::fromUtf8("Кухня — заказ 17")));
    // pdftotext joins runs of blanks.
    QVERIFY(text.contains(QRegularExpression(QString::fromUtf8("Лист №:\\s+1 \\(3\\)"))));
    QVERIFY(text.contains(QString::fromUtf8("Фасад żółć")));
    QVERIFY(text.contains(QRegularExpression(QString::fromUtf8("Стр\\.\\s+3"))));
    const QString info = run("pdfinfo", {pdf});
    QVERIFY(info.contains(QRegularExpression("Pages:\\s+3")));
    QVERIFY(info.contains("595.") || info.contains("595 x 842"));  // A4 portrait in points

    // A page list prints only those pages; style 3 pages are landscape.
    QVERIFY(WritePdf(cutReport(3, LangEnglish), pdf, {2}, &error));
    const QString info3 = run("pdfinfo", {pdf});
    QVERIFY(info3.contains(QRegularExpression("Pages:\\s+1")));
    // Accepts 841 or 842 by 594 or 595 points, with optional decimals, so rounding of the
    // landscape A4 size does not fail the match.
    QVERIFY2(info3.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 59[45]")), qPrintable(info3));
    QVERIFY(run("pdftotext", {pdf, "-"}).contains(QRegularExpression("Page No\\s+2")));
}

void TestReportRender::pngPagesArePictures() {
    QTemporaryDir dir;
    QStringList written;
    QString error;
    QVERIFY2(WritePngPages(cutReport(2, LangEnglish), dir.filePath("cut.png"), 48, {}, &written, &error),
             qPrintable(error));
    // The base name cut.png becomes one file per page, numbered from 1 and inserted before the
    // extension.
    QCOMPARE(written, QStringList({dir.filePath("cut-1.png"), dir.filePath("cut-2.png"), dir.filePath("cut-3.png")}));
    QImage first(written[0]);
    // The expected width is the A4 width of 210 mm in report units, halved, and rounded up to
    // whole pixels.
    QCOMPARE(first.width(), int(std::ceil(210 * kUnitsPerMm * 0.5)));
    // The diagram's grey background is there.
    int grey = 0;
    // Counts only pixels of exactly (238, 238, 238), so antialiased edges of the diagram do not
    // count toward the 1000-pixel threshold.
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            if (first.pixelColor(x, y) == QColor(238, 238, 238)) ++grey;
    QVERIFY(grey > 1000);
}

void TestReportRender::xlsxReadsBackWithOpenpyxl() {
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.xlsx");
    QString error;
    QVERIFY2(ExportReport(cutReport(2, LangRussian), ExportFormat::Xlsx, path, &error), qPrintable(error));
    int code = 0;
    const QString out = run(python(),
                            {"-c",
                             "import openpyxl,sys\n"
                             "wb=openpyxl.load_workbook(sys.argv[1])\n"
                             "print(len(wb.sheetnames))\n"
                             "for ws in wb:\n"
                             "  for row in ws.iter_rows(values_only=True):\n"
                             "    for v in row:\n"
                             "      if v: print(v)\n",
                             path},
                            &code);
    QVERIFY2(code == 0, qPrintable(out));
    // The script prints the sheet count first, and the export makes one worksheet per report page,
    // hence "3".
    QVERIFY(out.startsWith("3\n"));
    QVERIFY(out.contains(QString::fromUtf8("№ в таблице")));
    QVERIFY(out.contains(QString::fromUtf8("ДСП Белый 16 мм")));
    QVERIFY(out.contains(QString::fromUtf8("720 x 560")));
    QVERIFY(out.contains(QString::fromUtf8("Фасад żółć")));
}

// A cell showing one number is a numeric cell with the decimals shown; a
// share is a percentage; sizes and order numbers stay texts.
void TestReportRender::numbersAreNumbersInBothSpreadsheets() {
    Report r;
    Page page;
    page.width = 1123;
    page.height = 794;
    // Each text tests one rule. "5.796" becomes a float with three decimals shown, and "67.6%"
    // becomes 0.676 shown as a percentage. "3,210" is read with the comma as decimal point, giving
    // 3.21 with format 0.000. "12" becomes an integer with format 0. "0012" keeps its leading
    // zeros as text, and "720 x 560" stays text.
    const char* texts[] = {"Birch", "5.796", "67.6%", "0012", "720 x 560", "3,210", "12"};
    double x = 0;
    for (const char* t : texts) {
        Memo m;
        m.x = x;
        m.y = 10;
        m.w = 90;
        m.h = 20;
        m.text = t;
        m.frame.sides = SideAll;
        page.objects.emplace_back(m);
        x += 100;
    }
    r.pages.push_back(page);
    QTemporaryDir dir;
    const QString path = dir.filePath("numbers.xlsx");
    QString error;
    QVERIFY2(ExportReport(r, ExportFormat::Xlsx, path, &error), qPrintable(error));
    int code = 0;
    const QString out = run(python(),
                            {"-c",
                             "import openpyxl,sys\n"
                             "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                             "for row in ws.iter_rows():\n"
                             "  for c in row:\n"
                             "    if c.value is not None: print('%s|%r|%s' % (type(c.value).__name__, c.value, c.number_format))\n",
                             path},
                            &code);
    QVERIFY2(code == 0, qPrintable(out));
    // openpyxl yields cells row by row, left to right, so the lines follow the order of the memos.
    const QStringList lines = out.trimmed().split('\n');
    QCOMPARE(lines, (QStringList{"str|'Birch'|General", "float|5.796|0.000", "float|0.676|0.0%",
                                 "str|'0012'|General", "str|'720 x 560'|General", "float|3.21|0.000", "int|12|0"}));

    const QString xml = dir.filePath("numbers.xml");
    QVERIFY(ExportReport(r, ExportFormat::SpreadsheetXml, xml));
    QFile f(xml);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&f);
    QStringList cells;
    // Records each style's NumberFormat under its ss:ID. A Cell then switches `style` to its
    // ss:StyleID, so each Data element is paired with the format of its own cell. Cells whose
    // style has no NumberFormat get an empty format.
    QMap<QString, QString> formats;  // style id -> number format
    QString style;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) continue;
        if (reader.name() == QLatin1String("Style")) style = reader.attributes().value("ss:ID").toString();
        if (reader.name() == QLatin1String("NumberFormat")) formats[style] = reader.attributes().value("ss:Format").toString();
        if (reader.name() == QLatin1String("Cell")) style = reader.attributes().value("ss:StyleID").toString();
        if (reader.name() == QLatin1String("Data")) {
            const QString type = reader.attributes().value("ss:Type").toString();
            cells << type + "|" + reader.readElementText() + "|" + formats.value(style);
        }
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    // The XML export must make the same choices as the XLSX one, with Number or String in ss:Type.
    QCOMPARE(cells, (QStringList{"String|Birch|", "Number|5.796|0.000", "Number|0.676|0.0%",
                                 "String|0012|", "String|720 x 560|", "Number|3.21|0.000", "Number|12|0"}));
}

void TestReportRender::htmlAndXmlParse() {
    QTemporaryDir dir;
    const Report r = cutReport(2, LangRussian);
    const QString html = dir.filePath("cut.html");
    QVERIFY(ExportReport(r, ExportFormat::Html, html));
    int code = 0;
    // The parser counts every table tag. Because `td` is only ever incremented, it prints all
    // non-blank text after the first cell.
    const QString cells = run(python(),
                              {"-c",
                               "import sys\nfrom html.parser import HTMLParser\n"
                               "class P(HTMLParser):\n"
                               "  def __init__(s):\n"
                               "    super().__init__(); s.td=0; s.tables=0\n"
                               "  def handle_starttag(s,t,a):\n"
                               "    if t=='td': s.td+=1\n"
                               "    if t=='table': s.tables+=1\n"
                               "  def handle_data(s,d):\n"
                               "    if s.td and d.strip(): print('cell:'+d.strip())\n"
                               "p=P(); p.feed(open(sys.argv[1],encoding='utf-8').read()); print('tables:%d'%p.tables)\n",
                               html},
                              &code);
    QVERIFY2(code == 0, qPrintable(cells));
    // One HTML table per report page, matching the three pages.
    QVERIFY(cells.contains("tables:3"));
    QVERIFY(cells.contains(QString::fromUtf8("cell:Кухня — заказ 17")));
    QVERIFY(cells.contains(QString::fromUtf8("cell:Фасад żółć")));

    const QString xml = dir.filePath("cut.xml");
    QVERIFY(ExportReport(r, ExportFormat::SpreadsheetXml, xml));
    QFile f(xml);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&f);
    int worksheets = 0;
    QStringList data;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Worksheet")) ++worksheets;
        if (reader.isStartElement() && reader.name() == QLatin1String("Data")) data << reader.readElementText();
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    // One Worksheet per page, as in the XLSX export.
    QCOMPARE(worksheets, 3);
    QVERIFY(data.contains(QString::fromUtf8("720 x 560")));
    QVERIFY(data.contains(QString::fromUtf8("ДСП Белый 16 мм")));
}

void TestReportRender::rtfIsBalancedAndEscaped() {
    const std::string rtf = ReportToRtf(cutReport(2, LangRussian));
    QVERIFY(rtf.rfind("{\\rtf1", 0) == 0);
    // Tracks brace depth, skipping the character after each backslash so that escaped braces do
    // not count.
    int depth = 0, minDepth = 1;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        if (rtf[i] == '{') ++depth;
        if (rtf[i] == '}') {
            --depth;
            // Closings within the last two characters are left out of the minimum, so only the
            // final brace may bring the depth back to 0. Every other group must stay inside the
            // outer {\rtf1 group.
            if (i + 2 < rtf.size()) minDepth = std::min(minDepth, depth);
        }
    }
    QCOMPARE(depth, 0);
    QVERIFY(minDepth >= 1);
    for (unsigned char c : rtf) QVERIFY(c < 0x80);
    // "Д" is U+0414 = 1044.
    QVERIFY(rtf.find("\\u1044?") != std::string::npos);
    // Checks that the RTF has at least one line break.
    QCOMPARE(int(std::count(rtf.begin(), rtf.end(), '\n') > 0), 1);
    // Page breaks between report pages come out as \page.
    QVERIFY(rtf.find("\\page") != std::string::npos);
}

void TestReportRender::failedWritesLeaveNothing() {
    QTemporaryDir dir;
    const Report r = cutReport(1, LangEnglish);
    // The target is a folder: every writer fails and leaves no temporary file.
    QDir(dir.path()).mkdir("taken.pdf");
    // All three formats aim at the same folder name; each one must fail and report an error text.
    for (auto [format, name] : {std::pair{ExportFormat::Pdf, "taken.pdf"}, std::pair{ExportFormat::Xlsx, "taken.pdf"},
                                std::pair{ExportFormat::Html, "taken.pdf"}}) {
        QString error;
        QVERIFY(!ExportReport(r, format, dir.filePath(name), &error));
        QVERIFY(!error.isEmpty());
    }
    // Hidden files are listed too, so a leftover temporary file from any writer would fail this
    // count.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    QString error;
    // A path whose parent folder does not exist must fail.
    QVERIFY(!WritePdf(r, dir.filePath("missing/x.pdf"), {}, &error));
    // A report with no pages must fail without creating the file.
    QVERIFY(!WritePdf(Report{}, dir.filePath("empty.pdf"), {}, &error));
    QVERIFY(!QFile::exists(dir.filePath("empty.pdf")));
    // An old file stays as it was when the new one cannot be made.
    QFile old(dir.filePath("old.pdf"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Page 99 does not exist in the three-page report, so the write fails. The existing old.pdf
    // must still hold its three bytes.
    QVERIFY(!WritePdf(r, dir.filePath("old.pdf"), {99}, &error));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
}

void TestReportRender::aFullDiskIsSaidForEveryFormat() {
    QTemporaryDir dir;
    const Report r = cutReport(1, LangEnglish);
    // Makes only the temporary-file write report a full disk; every other replace step proceeds.
    setReplaceHookForTests([](ReplaceStep step, const std::string&) {
        return step == ReplaceStep::WriteTemporary ? ReplaceHookAction::FailNoSpace
                                                           : ReplaceHookAction::Proceed;
    });
    struct Case {
        const char* name;
        std::function<bool(const QString& path, QString* error)> write;
    };
    // For PNG, "old-1.png" is the file the first page of base old.png would replace. The error
    // must therefore name that page file, not the base name.
    const Case cases[] = {
        {"old.pdf", [&](const QString& p, QString* e) { return WritePdf(r, p, {}, e); }},
        {"old-1.png",
         [&](const QString&, QString* e) { return WritePngPages(r, dir.filePath("old.png"), 48, {}, nullptr, e); }},
        {"old.xlsx", [&](const QString& p, QString* e) { return ExportReport(r, ExportFormat::Xlsx, p, e); }},
        {"old.html", [&](const QString& p, QString* e) { return ExportReport(r, ExportFormat::Html, p, e); }},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QString error;
        QVERIFY2(!c.write(path, &error), c.name);
        // The message must state the full disk and the exact path that could not be written.
        QVERIFY2(error.contains("the disk is full") && error.contains(path), qPrintable(error));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        old.close();
    }
    // Clears the hook so later tests write normally.
    setReplaceHookForTests({});
    // Exactly the four pre-made "old" files remain, so no temporary file was left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);  // no temporary left
}

void TestReportRender::measurerUsesRealFonts() {
    QtTextMeasurer m;
    const TextSize narrow = m.measure("iiii", {"Arial", 10});
    const TextSize wide = m.measure("WWWW", {"Arial", 10});
    // In a proportional font, "WWWW" must measure more than 1.5 times "iiii", which fixed-width or
    // guessed metrics would not give.
    QVERIFY(wide.w > narrow.w * 1.5);
    const TextSize big = m.measure("WWWW", {"Arial", 20});
    // Doubling the point size must roughly double the width, within 20% of the 10-point width.
    QVERIFY(std::abs(big.w - 2 * wide.w) < wide.w * 0.2);
    // Two lines must measure taller than 1.8 single lines, so the line break is honoured.
    QVERIFY(m.measure("a\nb", {"Arial", 10}).h > 1.8 * m.measure("a", {"Arial", 10}).h);
    // A font that does not exist still measures.
    QVERIFY(m.measure("Text", {"No Such Font 123", 10}).w > 5);
}

QTEST_MAIN(TestReportRender)
#include "test_report_render.moc"
