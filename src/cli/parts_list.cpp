// import FILE.csv|FILE.xlsx: a parts list saved as a specification file;
// export-parts JOB.spc: the tables of a job saved as a parts list.

#include <sstream>

#include "cli/catalogue_db.h"
#include "cli/cli.h"
#include "cli/file_args.h"
#include "cli/job_setup.h"
#include "core/common/file_io.h"
#include "core/common/json.h"
#include "core/files/parts_columns.h"
#include "core/files/parts_export.h"
#include "core/files/parts_grid.h"
#include "core/files/parts_import.h"
#include "core/files/spec_file.h"

namespace kalvex::cli {
namespace {


// Moves parts lists between CSV/XLSX files and specification files. runImport validates the flags
// and output names, reads the file into a grid and recognises its columns, helped by --columns. It
// then converts the rows against the catalogue and the edge tapes and saves them as a
// specification, with an optional JSON report built by writeReport. runExport reads a job file and
// writes its tables as a parts list, with column headers in the language chosen by --language.
// Both commands check their output names before reading the input, and both register at start-up
// through static RegisterCommand objects.
const std::string kImportUsage =
    "import FILE.csv|FILE.xlsx --db DB --out JOB.spc [--sheet NAME] [--columns field=Header,...] "
    "[--delimiter C] [--decimal C] [--encoding utf-8|cp1251] [--units mm|cm|m|in] [--decimals N] "
    "[--skip-bad] [--json OUT|-]";
const std::string kExportUsage = "export-parts JOB.spc --db DB --out FILE.csv|FILE.xlsx [--decimals N] [--language en|ru|pl]";

// A literal tab, the word tab or the two characters backslash-t all mean a tab. Any other value
// leaves out untouched and returns false.
bool parseDelimiter(const std::string& v, char& out) {
    if (v == "," || v == ";") out = v[0];
    else if (v == "\t" || v == "tab" || v == "\\t") out = '\t';
    else return false;
    return true;
}

// "length=Length (mm),name=Part" -> pairs; false with `error` set.
bool parseColumns(const std::string& text, ExplicitColumns& out, std::string& error) {
    // Splits on every comma, and each item on its first '=', so a header may hold further '='
    // signs but no comma. Example: "length=Length (mm),name=Part" gives (length, "Length (mm)")
    // and (name, "Part"). An empty text or a trailing comma yields an empty item, which has no '='
    // and is refused.
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const auto eq = item.find('=');
        if (eq == std::string::npos) {
            error = "--columns: '" + item + "' is not field=Header";
            return false;
        }
        // A key that is unknown, or that maps to PartsField::None, is refused.
        const auto field = partsFieldFromKey(item.substr(0, eq));
        if (!field || *field == PartsField::None) {
            error = "--columns: unknown field '" + item.substr(0, eq) +
                    "' (name, length, width, quantity, material, rotation, grain, edge_left, edge_top, edge_right, "
                    "edge_bottom, edges, order, note, kind, trim_left, trim_top, trim_right, trim_bottom)";
            return false;
        }
        // Pairs are appended to out without clearing it first, so a field given twice stays twice.
        out.emplace_back(*field, item.substr(eq + 1));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

// A tab is written as the word tab so the report shows a readable value.
std::string delimiterName(char d) { return d == '\t' ? "tab" : std::string(1, d); }

void writeReport(JsonWriter& j, const std::string& file, const PartsGrid& grid, const PartsColumns& columns,
                 const PartsConversion& c) {
    j.beginObject();
    j.key("file").string(file);
    // A zero delimiter leaves both the delimiter and the encoding keys out of the report.
    if (grid.delimiter) {
        j.key("delimiter").string(delimiterName(grid.delimiter));
        j.key("encoding").string(grid.encoding == TextEncoding::Cp1251 ? "cp1251" : "utf-8");
    }
    j.key("header_line").integer(columns.headerLine);
    // The loop below indexes headers by the same i as columns.fields and columnLetters.
    const std::vector<std::string> headers = headerTexts(grid, columns);
    j.key("columns").beginArray();
    for (std::size_t i = 0; i < columns.fields.size(); ++i) {
        j.beginObject();
        j.key("column").string(columnLetters(i));
        j.key("header").string(headers[i]);
        j.key("field").string(partsFieldKey(columns.fields[i]));
        j.endObject();
    }
    j.endArray();
    j.key("ignored").beginArray();
    for (const std::string& h : columns.ignored) j.string(h);
    j.endArray();
    j.key("refused").boolean(c.refused);
    j.key("rows").beginArray();
    // A refused conversion gives an empty rows array but still lists its skipped cells and unknown
    // materials.
    if (!c.refused) {
        // Numbered as they are added to empty tables.
        for (std::size_t i = 0; i < c.sheets.size(); ++i) {
            const SheetRow& r = c.sheets[i];
            j.beginObject();
            j.key("line").integer(c.sheetLines[i]);
            j.key("kind").string("sheet");
            j.key("row").beginObject();
            // NC is i + 1, so the first sheet is 1; the detail rows below start again at 1.
            j.key("NC").integer(std::int64_t(i + 1));
            j.key("Num").integer(r.Num);
            j.key("Name").string(r.Name);
            // X and Y are dereferenced unchecked, so each converted sheet row must carry both
            // sizes.
            j.key("X").number(*r.X);
            j.key("Y").number(*r.Y);
            j.key("Q").integer(r.Q);
            j.key("Note").string(r.Note);
            j.key("KW").number(r.KW);
            j.key("Ind").integer(r.Ind);
            j.endObject();
            j.endObject();
        }
        for (std::size_t i = 0; i < c.details.size(); ++i) {
            // The row is a copy, so setting NC leaves the conversion itself unchanged.
            DetailRow r = c.details[i];
            r.NC = std::int32_t(i + 1);
            j.beginObject();
            j.key("line").integer(c.detailLines[i]);
            j.key("kind").string("detail");
            j.key("row");
            writeDetailRow(j, r);
            j.endObject();
        }
    }
    j.endArray();
    j.key("skipped").beginArray();
    // Each skipped cell is reported with its source line, column letters, field, the rejected
    // value and the reason.
    for (const PartsCellProblem& p : c.problems) {
        j.beginObject();
        j.key("line").integer(p.line);
        j.key("column").string(columnLetters(p.column));
        j.key("field").string(partsFieldKey(p.field));
        j.key("value").string(p.value);
        j.key("reason").string(p.text);
        j.endObject();
    }
    j.endArray();
    j.key("unknown_materials").beginArray();
    for (const UnknownMaterialLines& u : c.unknownMaterials) {
        j.beginObject();
        j.key("name").string(u.name);
        j.key("lines").beginArray();
        for (int l : u.lines) j.integer(l);
        j.endArray();
        j.endObject();
    }
    j.endArray();
    j.endObject();
}

int runImport(Context& ctx) {
    std::map<std::string, std::string> opts;
    std::vector<std::string> files;
    std::string error;
    // usage adds the usage line to the message and returns fail's exit code.
    auto usage = [&](const std::string& why) { return fail(ctx, "import: " + why + "\nusage: kalvex3-cli " + kImportUsage); };
    // skip-bad is the only option that takes no value.
    if (!parseOptions(ctx.args, {"skip-bad"}, opts, files, error)) return usage(error);
    if (files.size() != 1) return usage("give one parts list");
    const std::vector<std::string> known = {"out",   "sheet",    "columns", "delimiter", "decimal",
                                            "encoding", "units", "skip-bad", "json"};
    for (const auto& [name, value] : opts) {
        (void)value;
        // An option is accepted when it is one of this command's own or one of kJobSetupOptions,
        // which readJobSetup reads.
        if (std::find(known.begin(), known.end(), name) == known.end() &&
            std::find(kJobSetupOptions.begin(), kJobSetupOptions.end(), name) == kJobSetupOptions.end())
            return usage("unknown option --" + name);
    }
    if (!opts.count("out")) return usage("--out is required");
    const std::string outName = opts["out"];
    if (auto bad = outputNameProblem(outName, "out")) return fail(ctx, "import: " + *bad);
    // The name is first checked as given; then the main file name derived from it for saving is
    // checked as a file to write.
    const SpecFileNames names = specFileNamesForSave(outName);
    if (auto bad = outputFileProblem(names.main, "out")) return fail(ctx, "import: " + *bad);
    const bool jsonToFile = opts.count("json") && opts["json"] != "-";
    if (jsonToFile)
        if (auto bad = outputFileProblem(opts["json"], "json")) return fail(ctx, "import: " + *bad);
    // The output checks come before this input check, so a bad --out is reported before the list
    // is looked at.
    if (auto bad = inputFileProblem(files[0], "parts list")) return fail(ctx, "import: " + *bad);
    const PartsFileKind kind = partsFileKind(files[0]);
    if (kind == PartsFileKind::Unknown) return usage("the parts list must be a .csv or .xlsx file");

    CsvReadSettings csv;
    PartsImportSettings settings;
    ExplicitColumns given;
    // A flag that is not given leaves the default in csv or settings; the help text calls the
    // delimiter, decimal sign and encoding guessed by default.
    if (opts.count("delimiter") && !parseDelimiter(opts["delimiter"], csv.delimiter))
        return usage("--delimiter: give , ; or tab");
    if (opts.count("decimal")) {
        const std::string& d = opts["decimal"];
        if (d != "." && d != ",") return usage("--decimal: give . or ,");
        settings.decimalSign = d[0];
    }
    if (opts.count("encoding")) {
        // Encoding names are lowered first, so UTF-8 and Windows-1251 are accepted as well.
        const std::string e = lowerAscii(opts["encoding"]);
        if (e == "utf-8" || e == "utf8") csv.encoding = TextEncoding::Utf8;
        else if (e == "cp1251" || e == "windows-1251") csv.encoding = TextEncoding::Cp1251;
        else return usage("--encoding: give utf-8 or cp1251");
    }
    if (opts.count("units")) {
        const auto u = lengthUnitFromKey(opts["units"]);
        if (!u) return usage("--units: give mm, cm, m or in");
        settings.units = *u;
    }
    if (opts.count("columns") && !parseColumns(opts["columns"], given, error)) return usage(error);
    // Flags meant for the other format are refused only after their values have been checked, so a
    // bad value is reported first.
    if (kind == PartsFileKind::Xlsx && (opts.count("delimiter") || opts.count("encoding")))
        return usage("--delimiter and --encoding are for CSV files");
    if (kind == PartsFileKind::Csv && opts.count("sheet")) return usage("--sheet is for XLSX files");
    settings.skipBadRows = opts.count("skip-bad") > 0;

    JobReadSetup setup;
    if (!readJobSetup(opts, ctx.programFolder, setup, error)) return fail(ctx, "import: " + error);
    settings.decimals = setup.options.Decimals;
    // The edge tapes come from the same --db file as the catalogue.
    const auto tapes = readEdgeTapes(opts["db"], error);
    if (!tapes) return fail(ctx, "import: " + error);

    const PartsGridResult grid =
        kind == PartsFileKind::Csv ? readCsvFile(files[0], csv) : readXlsxFile(files[0], opts["sheet"]);
    if (!grid.ok) return fail(ctx, "import: cannot read " + files[0] + ": " + grid.problem);
    const PartsColumnsResult columns = recogniseColumns(grid.grid, given);
    if (!columns.ok) return fail(ctx, "import: " + columns.problem);

    MessageTable table;
    table.setLanguage(LangEnglish);
    const PartsConversion c = convertPartsList(grid.grid, columns.columns, settings, setup.catalogue, *tapes,
                                               setup.options, setup.pickers, setup.editState, table);
    // The report is built before the refusal checks so that a refused list can still print it.
    std::ostringstream report;
    if (opts.count("json")) {
        JsonWriter j(report);
        writeReport(j, files[0], grid.grid, columns.columns, c);
        report << "\n";
    }
    // The report file is written only after the specification is saved, so a refused or failed
    // import leaves no report file.
    auto emitReport = [&]() -> bool {
        if (!opts.count("json")) return true;
        if (!jsonToFile) {
            ctx.out << report.str();
            return true;
        }
        if (writeFileAtomically(opts["json"], report.str(), &error)) return true;
        // fail prints the message; its return value is not used, and the caller returns kExitError
        // instead.
        fail(ctx, "import: cannot write " + opts["json"] + ": " + error);
        return false;
    };
    if (c.refused) {
        ctx.err << "kalvex3-cli: import: the parts list is refused:\n" << c.refusalText(table) << "\n";
        // The report goes to the standard output only: a refused list writes no file.
        if (opts.count("json") && !jsonToFile) ctx.out << report.str();
        return kExitRefused;
    }
    // A list that is not refused but yields no rows is refused here as well, with the same exit
    // code.
    if (c.sheets.empty() && c.details.empty()) {
        ctx.err << "kalvex3-cli: import: the parts list is refused: it holds no rows\n";
        if (opts.count("json") && !jsonToFile) ctx.out << report.str();
        return kExitRefused;
    }
    // Each cell problem in the conversion is printed on standard error, one line each.
    for (const PartsCellProblem& p : c.problems) ctx.err << "kalvex3-cli: import: skipped " << p.text << "\n";

    JobTables tables;
    // A copy of the edit state, so appendPartsList continues from the setup's state without
    // changing setup itself.
    JobEditState state = setup.editState;
    appendPartsList(tables, c, state);
    const SpecSaveResult saved = SaveSpecification(names, tables, {}, setup.options.Decimals, table);
    if (!saved.saved) return fail(ctx, "import: cannot write " + names.main + ": " + saved.error);
    if (!emitReport()) return kExitError;
    // The count line is printed only when the standard output is not carrying the JSON, so "--json
    // -" gives JSON alone. Example: 2 sheets and 5 details with 1 skipped line print the
    // rows-added text, 7, then the rows-skipped text and 1.
    if (!opts.count("json") || jsonToFile)
        ctx.out << table.text(kMsgRowsAdded) << tables.rxM.size() + tables.rxD.size() << ", " << table.text(kMsgRowsSkipped)
                << c.skippedLines.size() << "\n";
    return kExitOk;
}

int runExport(Context& ctx) {
    std::map<std::string, std::string> opts;
    std::vector<std::string> files;
    std::string error;
    auto usage = [&](const std::string& why) {
        return fail(ctx, "export-parts: " + why + "\nusage: kalvex3-cli " + kExportUsage);
    };
    // This command takes no value-less flags.
    if (!parseOptions(ctx.args, {}, opts, files, error)) return usage(error);
    if (files.size() != 1) return usage("give one job file");
    for (const auto& [name, value] : opts) {
        (void)value;
        if (name != "out" && name != "language" &&
            std::find(kJobSetupOptions.begin(), kJobSetupOptions.end(), name) == kJobSetupOptions.end())
            return usage("unknown option --" + name);
    }
    if (!opts.count("out")) return usage("--out is required");
    const std::string out = opts["out"];
    // The format check comes first, so a name ending in neither .csv nor .xlsx gets the usage
    // line.
    if (partsFileKind(out) == PartsFileKind::Unknown) return usage("--out must name a .csv or .xlsx file");
    if (auto bad = outputNameProblem(out, "out")) return fail(ctx, "export-parts: " + *bad);
    if (auto bad = outputFileProblem(out, "out")) return fail(ctx, "export-parts: " + *bad);
    if (auto bad = inputFileProblem(files[0], "job")) return fail(ctx, "export-parts: " + *bad);

    MessageTable table;
    table.setLanguage(LangEnglish);
    // The language chosen here sets only the headers' table; for Polish, the terms are loaded from
    // TermsP.txt in the program folder before the switch.
    if (opts.count("language")) {
        const std::string l = lowerAscii(opts["language"]);
        if (l == "ru") table.setLanguage(LangRussian);
        else if (l == "pl") {
            LoadPolishTerms(table, ctx.programFolder + "TermsP.txt");
            table.setLanguage(LangPolish);
        } else if (l != "en") {
            return usage("--language: give en, ru or pl");
        }
    }
    JobReadSetup setup;
    if (!readJobSetup(opts, ctx.programFolder, setup, error)) return fail(ctx, "export-parts: " + error);
    // A separate English table is used to read the job and print the summary, so those messages
    // stay English whatever --language says.
    MessageTable english;
    english.setLanguage(LangEnglish);
    const LoadedJob job = readJobFile(files[0], setup, english);
    if (!job.ok) return fail(ctx, "export-parts: " + withProblem(job.status.text, job.problem));
    if (!writePartsFile(out, job.tables, table, &error)) return fail(ctx, "export-parts: cannot write " + out + ": " + error);
    // Example: a job with 3 sheets and 12 details prints the tables-saved text, then "3 + 12 -> "
    // and the output name.
    ctx.out << english.text(kMsgTablesSaved) << job.tables.rxM.size() << " + " << job.tables.rxD.size() << " -> " << out << "\n";
    return kExitOk;
}

const RegisterCommand regImport{
    {"import", kImportUsage, "save a CSV or XLSX parts list as a specification file (exit 1 when it is refused)",
     &runImport,
     {{"FILE.csv|FILE.xlsx", "the parts list"},
      {"--db DB", "the catalogue the materials are looked up in"},
      {"--out JOB.spc", "the specification file written (with its .spca)"},
      {"--sheet NAME", "XLSX: the worksheet read (default the first)"},
      {"--columns field=Header,...", "fields of columns whose header is not recognised"},
      {"--delimiter C", "CSV: the separator, one of , ; tab (default: guessed)"},
      {"--decimal C", "the decimal sign, . or , (default: guessed)"},
      {"--encoding utf-8|cp1251", "CSV: the text encoding (default: guessed)"},
      {"--units mm|cm|m|in", "units of the sizes in the list (default mm)"},
      {"--decimals N", "decimals of the sizes (default: the options')"},
      {"--skip-bad", "leave out bad rows instead of refusing the whole list"},
      {"--json OUT|-", "write the import report as JSON to a file or the standard output"}},
     "Rows whose kind is \"sheet\" go to the sheet table, the rest to the "
     "detail table. A list with a bad row is refused (exit 1) and no file "
     "is written, unless --skip-bad is given."}};
const RegisterCommand regExport{{"export-parts", kExportUsage, "save a job's tables as a CSV or XLSX parts list",
                                 &runExport,
                                 {{"JOB.spc", "the job, a specification file"},
                                  {"--db DB", "the catalogue for the material names"},
                                  {"--out FILE.csv|FILE.xlsx", "the parts list written; its ending picks the format"},
                                  {"--decimals N", "decimals of the sizes"},
                                  {"--language en|ru|pl", "language of the column headers"}}}};

}  // namespace
}  // namespace kalvex::cli
