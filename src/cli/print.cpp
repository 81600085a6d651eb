// print: a report of a saved layout, or of a specification calculated here,
// written as PDF, PNG pages, RTF, HTML, SpreadsheetML, XLSX or a prepared
// report file (".fr3"), chosen by the output's extension.

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

#include "core/common/text.h"
#include "cli/catalogue_db.h"
#include "cli/cli.h"
#include "cli/file_args.h"
#include "cli/layout_source.h"
#include "cli/job_setup.h"
#include "core/app/options.h"
#include "core/diagrams/layout_file.h"
#include "core/engine/calculate.h"
#include "core/engine/cut_lines.h"
#include "core/reports/cut_report.h"
#include "core/reports/labels_report.h"
#include "core/reports/page_range.h"
#include "core/reports/report_file.h"
#include "core/reports/stock_print.h"
#include "core/reports/summary_report.h"
#include "platform/reports/report_export.h"
#include "platform/reports/report_render.h"
#include "platform/reports/zint_barcode.h"

namespace kalvex::cli {
namespace {

// Runs the print command: it checks the options, builds one report, and hands it to writeReport,
// which keeps the listed pages and writes the format that the output's extension picks. A stock
// report reads one material's rows straight from the catalogue database. Cut, summary and labels
// reports first fill a LayoutStore slot, either by restoring a saved layout or by calculating a
// specification as optimize does, and are then built from that slot. The message table stays
// English while inputs are read and switches to the chosen language only for the report.
// ensureGuiApplication is called before any report is built.
const std::string kUsage =
    "print (LAYOUT.sl3 | --spec JOB.spc [optimize options]) --db CATALOGUE.db --report cut|summary|labels "
    "[--style 1|2|3] [--cut-lines] [--barcodes] [--order-numbers] [--options Kalvex3.opt] [--language ru|en|pl] "
    "[--pages LIST] --out FILE\n"
    "       kalvex3-cli print --db DB --report stock --material NUM [--language ru|en|pl] [--pages LIST] --out FILE";
// What the short usage leaves out.
const std::string kDetails =
    "  optimize options: --level, --initial-cuts, --saw-width, --gap, --min-rest, --decimals, --bottom-up, --seed\n"
    "  also: --header TEXT, --orientation portrait|landscape (cut report), --dpi N (PNG)\n"
    "  labels: --barcodes adds a Code 128 barcode to every label, --order-numbers prints the order number\n"
    "  FILE: .pdf, .png (FILE-1.png, FILE-2.png ...), .rtf, .html, .xml (SpreadsheetML), .xlsx or .fr3";

// Exit code for a refusal rather than an error: no such material, a specification the calculation
// cannot prepare, or a layout with no sheet to print. Usage and file problems go through fail
// instead.
constexpr int kExitNothing = 1;

// Qt's text measurement and painting need an application object; the batch
// tool runs without a display.
void ensureGuiApplication() {
    // One application is enough, so later calls return here, as does a host that already made one.
    if (QGuiApplication::instance()) return;
    // Qt's own warnings (a missing runtime folder and the like) are not the
    // tool's messages.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    // A platform the user set in the environment is kept; otherwise the offscreen plugin lets the
    // tool run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to argc and argv, so they are static and outlive the application, and
    // the static unique_ptr keeps the application alive until the program exits.
    static int argc = 1;
    static char name[] = "kalvex3-cli";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app(new QGuiApplication(argc, argv));
    UsePointInNumbers();
}

// Only the text after the last dot counts, lower-cased: "Report.PDF" gives "pdf", "a.b.xlsx" gives
// "xlsx", and a name with no dot gives an empty string, which runPrint's format check turns away.
std::string lowerExtension(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).suffix().toLower().toStdString();
}

// Keeps the listed pages and writes the report in the format of `out`.
int writeReport(Context& ctx, report::Report& report, std::map<std::string, std::string>& opts, int dpi) {
    const std::string out = opts["out"];
    const std::string ext = lowerExtension(out);
    std::string error;
    // A list that does not parse only warns; the print goes on with whatever PagesToPrint makes of
    // it.
    if (opts.count("pages")) {
        if (!report::ParsePageList(opts["pages"]))
            ctx.err << "kalvex3-cli: print: the page list \"" << opts["pages"] << "\" cannot be used; printing every page\n";
        const std::vector<int> pages = report::PagesToPrint(opts["pages"], int(report.pages.size()));
        // Nothing left to print here goes through fail, so it is an error exit, not the exit 1 of
        // an empty layout.
        if (pages.empty()) return fail(ctx, "print: the report has " + std::to_string(report.pages.size()) + " pages; none of them is listed");
        std::vector<report::Page> kept;
        // Page numbers are 1-based: if PagesToPrint gives 1, 3, 4 for a six-page report, kept
        // holds the pages at indexes 0, 2 and 3, in that order, and the moved-from originals are
        // dropped on the next line.
        for (int p : pages) kept.push_back(std::move(report.pages[std::size_t(p - 1)]));
        report.pages = std::move(kept);
    }

    const QString path = QString::fromStdString(out);
    QString qerror;
    bool ok = false;
    // The .fr3 writer reports errors as std::string and the Qt writers as QString; both end up in
    // qerror for the single message below.
    if (ext == "fr3") {
        ok = report::SaveReportFile(report, out, &error);
        qerror = QString::fromStdString(error);
    } else if (ext == "png") {
        QStringList written;
        // One file per page; each name written is printed on standard output so the caller learns
        // the numbered names.
        ok = report::WritePngPages(report, path, dpi, {}, &written, &qerror);
        for (const QString& w : written) ctx.out << w.toStdString() << "\n";
    } else {
        // .html and .htm both fall to the last branch. runPrint has already checked the extension
        // against its list, so no other extension reaches it.
        const report::ExportFormat format = ext == "pdf"    ? report::ExportFormat::Pdf
                                            : ext == "rtf"  ? report::ExportFormat::Rtf
                                            : ext == "xml"  ? report::ExportFormat::SpreadsheetXml
                                            : ext == "xlsx" ? report::ExportFormat::Xlsx
                                                            : report::ExportFormat::Html;
        ok = report::ExportReport(report, format, path, &qerror);
    }
    if (!ok) return fail(ctx, "print: cannot write " + out + ": " + qerror.toStdString());
    // The count is taken after the page filter, so it is the number of pages actually written. It
    // goes to standard error, which leaves standard output for the PNG file names.
    ctx.err << report.pages.size() << " page(s) written\n";
    return kExitOk;
}

// Dates in the report's language, not the desktop's.
std::string nowText(const MessageTable& table) { return report::ReportDateTime(table.language()); }

// The stock of one material, from the database alone.
int printStock(Context& ctx, std::map<std::string, std::string>& opts, const MessageTable& table, int dpi) {
    // The material passes three checks in turn: the number must parse as a 32-bit integer, the
    // catalogue must hold a material with that Num, and only then are its stock rows read. A
    // number that parses but is absent is a refusal (exit 1), not an error.
    if (!opts.count("material")) return fail(ctx, "print: --report stock needs --material NUM");
    long long n = 0;
    if (!parseInt(opts["material"], INT32_MIN, INT32_MAX, n)) return fail(ctx, "print: --material takes a material number (Num of the catalogue)");
    std::string error;
    const auto catalogue = readCatalogue(opts["db"], error);
    if (!catalogue) return fail(ctx, "print: " + error);
    const auto material = std::find_if(catalogue->begin(), catalogue->end(),
                                       [&](const CatalogueMaterial& m) { return m.Num == n; });
    if (material == catalogue->end()) {
        ctx.err << "kalvex3-cli: print: no material " << n << " in the catalogue\n";
        return kExitNothing;
    }
    auto rows = readStockRows(opts["db"], std::int32_t(n), error);
    if (!rows) return fail(ctx, "print: " + error);
    // Qt is started only after the data is read, so bad input fails without creating the
    // application.
    ensureGuiApplication();
    report::StockPrintInput in;
    in.rows = std::move(*rows);
    in.materialName = material->Mat;
    in.dateTime = nowText(table);
    report::Report report = report::BuildStockPrint(in, table);
    return writeReport(ctx, report, opts, dpi);
}

int runPrint(Context& ctx) {
    std::map<std::string, std::string> opts;
    std::vector<std::string> positional;
    std::string error;
    // The four names given here are the options the usage shows without a value.
    if (!parseOptions(ctx.args, {"bottom-up", "cut-lines", "barcodes", "order-numbers"}, opts, positional, error))
        return fail(ctx, "print: " + error);
    static const std::vector<std::string> known = {
        "db",      "spec",     "level",    "initial-cuts", "saw-width", "gap",   "min-rest", "decimals",
        "bottom-up", "seed",   "report",   "style",        "cut-lines", "options", "language", "pages",
        "header",  "orientation", "dpi",   "out",          "barcodes",  "order-numbers", "material"};
    // Every option name outside this list stops the run with the full usage, so a misspelt option
    // cannot pass unnoticed.
    for (const auto& [name, value] : opts) {
        (void)value;
        if (std::find(known.begin(), known.end(), name) == known.end())
            return fail(ctx, "print: unknown option --" + name + "\nusage: kalvex3-cli " + kUsage + "\n" + kDetails);
    }
    const bool fromSpec = opts.count("spec") != 0;
    const std::string kind = opts.count("report") ? opts["report"] : "";
    // The stock report takes neither a layout nor --spec. Every other kind needs exactly one
    // source: a single positional layout, or --spec with no positional.
    if (kind == "stock" && (fromSpec || !positional.empty()))
        return fail(ctx, "print: --report stock prints from the database alone\nusage: kalvex3-cli " + kUsage + "\n" + kDetails);
    if (kind != "stock" && (positional.size() > 1 || (fromSpec && !positional.empty()) || (!fromSpec && positional.empty())))
        return fail(ctx, "print: give either a layout file or --spec\nusage: kalvex3-cli " + kUsage + "\n" + kDetails);
    if (!opts.count("db") || !opts.count("out") || !opts.count("report"))
        return fail(ctx, "print: --db, --report and --out are required\nusage: kalvex3-cli " + kUsage + "\n" + kDetails);
    if (kind != "cut" && kind != "summary" && kind != "labels" && kind != "stock")
        return fail(ctx, "print: --report takes cut, summary, labels or stock");
    const std::string out = opts["out"];
    const std::string ext = lowerExtension(out);
    // "htm" is accepted here although the messages list only .html; writeReport writes it as HTML.
    static const std::vector<std::string> formats = {"pdf", "png", "rtf", "html", "htm", "xml", "xlsx", "fr3"};
    if (std::find(formats.begin(), formats.end(), ext) == formats.end())
        return fail(ctx, "print: the extension of --out picks the format: .pdf, .png, .rtf, .html, .xml, .xlsx or .fr3");
    // PNG pages get names of their own, which the writer checks.
    if (ext != "png")
        if (auto bad = outputFileProblem(out, "out")) return fail(ctx, "print: " + *bad);
    for (const std::string& input : positional)
        if (auto bad = inputFileProblem(input, "layout")) return fail(ctx, "print: " + *bad);
    if (fromSpec)
        if (auto bad = inputFileProblem(opts["spec"], "--spec")) return fail(ctx, "print: " + *bad);

    MessageTable table;
    // English unless --language names another; an unknown code stops the run before anything is
    // loaded.
    int language = LangEnglish;
    if (opts.count("language")) {
        const std::string& l = opts["language"];
        if (l == "ru") language = LangRussian;
        else if (l == "en") language = LangEnglish;
        else if (l == "pl") language = LangPolish;
        else return fail(ctx, "print: --language takes ru, en or pl");
    }
    // The table is switched to the chosen language only after the options, specification and
    // layout are read, so messages from loading are English while the report uses the chosen
    // language.
    table.setLanguage(LangEnglish);

    Options options = defaultOptions(ctx.programFolder);
    if (opts.count("options")) {
        const LoadOptionsResult loaded = LoadOptionsFile(opts["options"], ctx.programFolder, table);
        if (loaded.outcome == OptionsOutcome::Missing || loaded.outcome == OptionsOutcome::Damaged)
            return fail(ctx, "print: " + loaded.status.text);
        options = loaded.options;
    }
    if (language == LangPolish) LoadPolishTerms(table, ctx.programFolder + "TermsP.txt");
    long long n = 0;
    if (opts.count("style")) {
        // --style overrides the print style from the defaults or the options file; values outside
        // 1 to 3 are rejected.
        if (!parseInt(opts["style"], 1, 3, n)) return fail(ctx, "print: --style takes 1, 2 or 3");
        options.PrintStyle = std::int32_t(n);
    }
    report::Orientation orientation = report::Orientation::Portrait;
    if (opts.count("orientation")) {
        if (opts["orientation"] == "landscape") orientation = report::Orientation::Landscape;
        else if (opts["orientation"] != "portrait") return fail(ctx, "print: --orientation takes portrait or landscape");
    }
    // 150 dots per inch unless --dpi gives 24 to 600; only the PNG writer receives it.
    int dpi = 150;
    if (opts.count("dpi")) {
        if (!parseInt(opts["dpi"], 24, 600, n)) return fail(ctx, "print: --dpi takes 24 to 600");
        dpi = int(n);
    }
    // The stock report needs none of the layout work below, so it leaves here with the language
    // already switched.
    if (kind == "stock") {
        table.setLanguage(language);
        return printStock(ctx, opts, table, dpi);
    }
    // This is set after the stock branch, so it only affects the layout reports.
    if (opts.count("order-numbers")) options.OrderColumn = 1;

    const auto catalogue = readCatalogue(opts["db"], error);
    if (!catalogue) return fail(ctx, "print: " + error);

    LayoutStore store;
    int slot = -1;
    std::string header;
    int detailRows = -1;
    if (fromSpec) {
        JobReadSetup setup;
        std::map<std::string, std::string> readOpts;
        // Only these three options feed readJobSetup; applyCalculationFlags applies the rest of
        // the calculation flags to calc afterwards.
        for (const char* name : {"db", "decimals", "saw-width"})
            if (opts.count(name)) readOpts[name] = opts[name];
        if (!readJobSetup(readOpts, ctx.programFolder, setup, error)) return fail(ctx, "print: " + error);
        // calc starts from the print options, including an options file, but takes its decimals
        // and kerf from the job setup.
        Options calc = options;
        calc.Decimals = setup.options.Decimals;
        calc.SawWidth = setup.options.SawWidth;
        // Seed 1 unless applyCalculationFlags sets another from --seed.
        std::uint32_t seed = 1;
        if (!applyCalculationFlags(opts, calc, seed, error)) return fail(ctx, "print: " + error);
        LoadedJob job = readSpecificationFile(opts["spec"], setup, table);
        if (!job.ok) return fail(ctx, "print: " + job.status.text);
        if (!job.remapped.empty()) return refuseRemapped(ctx, "print", job.remapped);
        // Only a calculated specification knows its detail row count; a restored layout leaves -1.
        detailRows = int(job.tables.rxD.size());
        const CalculationResult result = CalculateJob(job.tables, setup.catalogue, calc, store, seed, nullptr, job.shapes);
        // A job the calculation cannot prepare is a refusal, exit 1, reported with the
        // calculation's own status text.
        if (!result.prepared.ok) {
            ctx.err << "kalvex3-cli: print: " << result.prepared.status.text << "\n";
            return kExitNothing;
        }
        slot = result.slot;
        // The report is built from options, not calc, so the placement direction and gap the
        // calculation used are copied back.
        options.PlaceBottomUp = calc.PlaceBottomUp;
        options.Gap = calc.Gap;
    } else {
        // For a saved layout, --bottom-up sets the direction in which the cut lines below are
        // derived.
        if (opts.count("bottom-up")) options.PlaceBottomUp = 1;
        const RestoreLayoutResult r = RestoreLayoutFile(store, *catalogue, positional[0], table);
        if (!r.ok) return fail(ctx, "print: " + r.status.text);
        slot = r.slot;
        // A layout saved without a header gives an empty one; --header can still replace it.
        header = r.header.value_or("");
        // Cut lines are not saved: they are derived before every use.
        DeriveCutLines(store, slot, options.PlaceBottomUp == 1);
    }
    if (opts.count("header")) header = opts["header"];
    table.setLanguage(language);

    ensureGuiApplication();
    report::CutReportInput in;
    in.store = &store;
    in.slot = slot;
    in.options = &options;
    // Material names are kept in catalogue order and shared by every report kind below.
    for (const CatalogueMaterial& m : *catalogue) in.materialNames.push_back(m.Mat);
    in.showCutLines = opts.count("cut-lines") != 0;
    report::ClearReportMarks(store, slot);
    in.legend = report::BuildTapeLegend(store, slot);
    in.detailRowCount = detailRows;
    report::PrintSettings settings;
    settings.orientation = orientation;
    settings.header = header;
    settings.dateTime = nowText(table);
    const report::QtTextMeasurer measurer;
    report::Report report;
    if (kind == "summary") {
        // The summary report prints in style 1, after the cut lines of the layout.
        DeriveCutLines(store, slot, options.PlaceBottomUp == 1);
        // The style 1 override goes on a copy, so options keeps the chosen style.
        Options summary = options;
        summary.PrintStyle = 1;
        report::SummaryReportInput sin;
        sin.store = &store;
        sin.slot = slot;
        sin.options = &summary;
        sin.materialNames = in.materialNames;
        report = report::BuildSheetsReport(sin, table, measurer, settings);
    } else if (kind == "labels") {
        // The encoder lives to the end of this branch, past BuildLabels. Without --barcodes, no
        // encoder is passed to the labels.
        const report::ZintBarcodeEncoder zint;
        report::LabelsInput lin;
        lin.store = &store;
        lin.slot = slot;
        lin.options = &options;
        lin.materialNames = in.materialNames;
        if (opts.count("barcodes")) lin.barcodes = &zint;
        report = report::BuildLabels(lin, table, measurer, settings);
    } else {
        report = report::BuildCutReport(in, table, measurer, settings);
    }
    // An empty report is a refusal, exit 1, and nothing is written.
    if (report.pages.empty()) {
        ctx.err << "kalvex3-cli: print: the layout holds no sheet with details; nothing to print\n";
        return kExitNothing;
    }

    return writeReport(ctx, report, opts, dpi);
}

// A namespace-scope object, so the command is registered during static initialisation. commandHelp
// prints the flag list below under Options and the last text as the command's notes.
const RegisterCommand reg{{"print", kUsage, "print a report of a layout to PDF, PNG, RTF, HTML, XML, XLSX or FR3",
                           &runPrint,
                           {{"LAYOUT.sl3", "a saved layout (with its .kw3)"},
                            {"--spec JOB.spc", "calculate this specification instead, as optimize does"},
                            {"--db CATALOGUE.db", "the SQLite catalogue of materials, edge tapes and stock"},
                            {"--report KIND", "cut (the cut report), summary, labels, or stock"},
                            {"--style 1|2|3", "style of the cut report"},
                            {"--cut-lines", "cut report: draw and number the cut lines"},
                            {"--barcodes", "labels: a Code 128 barcode on every label"},
                            {"--order-numbers", "labels: print the order number"},
                            {"--material NUM", "stock report: the material, by its number (Num)"},
                            {"--options Kalvex3.opt", "take the options from this file instead of the defaults"},
                            {"--language ru|en|pl", "language of the report"},
                            {"--pages LIST", "only these pages: 1,3-5"},
                            {"--header TEXT", "the report's header"},
                            {"--orientation portrait|landscape", "cut report: the page orientation"},
                            {"--dpi N", "PNG: resolution, 24 to 600"},
                            {"--out FILE", "the report written; its ending picks the format: .pdf, .png "
                                           "(FILE-1.png, FILE-2.png ...), .rtf, .html, .xml (SpreadsheetML), "
                                           ".xlsx or .fr3"},
                            {"--level 0|1|2|3", "with --spec: how hard the calculation searches"},
                            {"--initial-cuts 0|1|2", "with --spec: the first cuts, either way, along X, along Y"},
                            {"--saw-width W", "with --spec: kerf"},
                            {"--gap G", "with --spec: gap kept between details"},
                            {"--min-rest R", "with --spec: smallest offcut kept as a rest"},
                            {"--decimals N", "with --spec: decimals of the sizes"},
                            {"--bottom-up", "with --spec: place details from the bottom of the sheet up"},
                            {"--seed N", "with --spec: seed of the search's random orders"}},
                           "Exit 1 when there is nothing to print: the job is refused, the "
                           "layout holds no sheet with details, or the material is not in the "
                           "catalogue."}};

}  // namespace
}  // namespace kalvex::cli
