// nc: the NC programs of a saved layout, or of a specification calculated
// first, written as the window's hidden NC command writes them.

#include <algorithm>

#include "cli/cli.h"
#include "cli/layout_source.h"
#include "core/nc/nc_program.h"

namespace kalvex::cli {
namespace {

// Writes the NC programs of a layout. runNc parses the command line through readLayoutCommand and
// checks that the output prefix's folder exists. It then loads the layout, either restored or
// calculated, with loadLayout, and hands the store to WriteNcPrograms with settings taken from the
// flags and the options. The folder is checked before the layout is loaded, so a bad prefix is
// reported before any calculation. The command registers itself at start-up through a static
// RegisterCommand.
const std::string kUsage =
    "nc (LAYOUT.sl3 | --spec JOB.spc [optimize flags]) --db CATALOGUE.db --out PREFIX [--g09] [--m02] [--gap G] "
    "[--bottom-up] [--language ru|en|pl] [--options Kalvex3.opt]";

// The message box uses CR LF; a terminal wants plain line ends.
std::string withPlainLineEnds(std::string text) {
    std::string out;
    // Each CR directly followed by LF is dropped, and any other CR is kept; for example "a\r\nb\r"
    // becomes "a\nb\r".
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

int runNc(Context& ctx) {
    std::vector<std::string> known = kLayoutSourceOptions;
    known.insert(known.end(), kCalculationFlags.begin(), kCalculationFlags.end());
    known.insert(known.end(), {"out", "g09", "m02"});
    std::map<std::string, std::string> opts;
    std::string layoutFile;
    LayoutSource source;
    // A nonzero code means readLayoutCommand has already printed the problem, so it is returned as
    // it is.
    if (const int code =
            readLayoutCommand(ctx, "nc", kUsage, known, {"bottom-up", "g09", "m02"}, opts, layoutFile, source))
        return code;
    const std::string& prefix = opts["out"];
    if (const std::string missing = missingOutputFolder(prefix); !missing.empty()) return fail(ctx, "nc: " + missing);
    if (const int code = loadLayout(ctx, "nc", opts, layoutFile, source)) return code;

    NcSettings settings;
    // Either the flag or the options file turns G09 on, and M02 likewise; without the flag the
    // options' setting holds, so a flag cannot turn it off.
    settings.g09 = opts.count("g09") || source.options.GenG09;
    settings.m02 = opts.count("m02") || source.options.GenM02;
    settings.gap = source.options.Gap;
    const NcWriteResult r =
        WriteNcPrograms(*source.store, prefix, settings, source.options.PlaceBottomUp != 0, source.options.Language);
    if (!r.ok) {
        // Each file written before the failure is listed before the error itself.
        for (const std::string& f : r.files) ctx.err << "kalvex3-cli: nc: written before the failure: " << f << "\n";
        return fail(ctx, "nc: " + r.error);
    }
    ctx.out << withPlainLineEnds(r.boxText) << "\n";
    return kExitOk;
}

const RegisterCommand reg{{"nc", kUsage, "write the NC programs (.iso) of a layout for the cutter table", &runNc,
    joinFlags(layoutSourceFlagHelp(),
              {{"--out PREFIX", "the programs are PREFIX followed by the sheet's number and .iso"},
               {"--g09", "end each cut with G09 (exact stop)"},
               {"--m02", "end each program with M02"}}),
    "The summary the window shows goes to the standard output."}};

}  // namespace
}  // namespace kalvex::cli
