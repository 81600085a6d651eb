// export: the export file (".cex") of a saved layout, or of a specification
// calculated first.

#include "cli/cli.h"
#include "cli/file_args.h"
#include "cli/job_setup.h"
#include "cli/layout_source.h"
#include "core/files/export_file.h"

namespace kalvex::cli {
namespace {

const std::string kUsage =
    "export (LAYOUT.sl3 | --spec JOB.spc [optimize flags]) --db CATALOGUE.db --out FILE.cex "
    "[--detail-len-scale S] [--detail-len-digits D] [--language ru|en|pl] [--options Kalvex3.opt]";

int runExport(Context& ctx) {
    std::vector<std::string> known = kLayoutSourceOptions;
    known.insert(known.end(), kCalculationFlags.begin(), kCalculationFlags.end());
    known.insert(known.end(), {"out", "detail-len-scale", "detail-len-digits"});
    std::map<std::string, std::string> opts;
    std::string layoutFile;
    LayoutSource source;
    if (const int code = readLayoutCommand(ctx, "export", kUsage, known, {"bottom-up"}, opts, layoutFile, source))
        return code;

    // The scale and digits start from the options, the defaults or the --options file, and the
    // flags below replace them.
    ExportFormat format{source.options.DetailLenScale, source.options.DetailLenDigits};
    long long n = 0;
    if (opts.count("detail-len-scale")) {
        // parseInt refuses a plus sign, spaces and fractions, so "2.5" fails, and the value is
        // checked against its range before it is narrowed to 32 bits.
        if (!parseInt(opts["detail-len-scale"], 1, 1000000, n))
            return fail(ctx, "export: --detail-len-scale takes 1 to 1000000");
        format.detailLenScale = std::int32_t(n);
    }
    if (opts.count("detail-len-digits")) {
        if (!parseInt(opts["detail-len-digits"], 0, 6, n)) return fail(ctx, "export: --detail-len-digits takes 0 to 6");
        format.detailLenDigits = std::int32_t(n);
    }
    // readLayoutCommand has already required --out, so this lookup finds a value.
    const std::string& out = opts["out"];
    // The folder and file checks run before loadLayout, so a specification is not calculated for
    // an output that cannot be written.
    if (const std::string missing = missingOutputFolder(out); !missing.empty()) return fail(ctx, "export: " + missing);
    if (auto bad = outputFileProblem(out, "out")) return fail(ctx, "export: " + *bad);
    if (const int code = loadLayout(ctx, "export", opts, layoutFile, source)) return code;

    const ExportResult r = WriteExportFile(out, *source.store, source.catalogue, format, source.options.Language);
    if (!r.written) return fail(ctx, "export: cannot write " + out + ": " + r.error);
    // Only a successful write prints the summary to standard output; a failure prints nothing
    // there.
    ctx.out << r.boxText << "\n";
    return kExitOk;
}

const RegisterCommand reg{{"export", kUsage, "write the export file (.cex) of a layout", &runExport,
    joinFlags(layoutSourceFlagHelp(),
              {{"--out FILE.cex", "the export file written"},
               {"--detail-len-scale S", "detail lengths are written times S, 1 to 1000000"},
               {"--detail-len-digits D", "digits after the point of the lengths, 0 to 6"}}),
    "The summary the window shows goes to the standard output."}};

}  // namespace
}  // namespace kalvex::cli
