// convert IN --db DB --out OUT.spc: a text or previous-generation job saved
// as a specification file.

#include "cli/cli.h"
#include "cli/file_args.h"
#include "cli/job_setup.h"

namespace kalvex::cli {
namespace {

// This line is added to the errors about the shape of the arguments, and it is registered as the
// command's usage.
const std::string kUsage = "convert IN.tc3|IN.kvx2 --db DB --out OUT.spc [--decimals N] [--saw-width W]";

int runConvert(Context& ctx) {
    std::map<std::string, std::string> options;
    std::vector<std::string> files;
    std::string error;
    // No flags are passed, so every "--name" takes the next argument as its value, and a final
    // "--decimals" with nothing after it is refused here.
    if (!parseOptions(ctx.args, {}, options, files, error)) return fail(ctx, "convert: " + error);
    if (files.size() != 1) return fail(ctx, "convert: give one input file\nusage: kalvex3-cli " + kUsage);
    const auto out = options.find("out");
    if (out == options.end()) return fail(ctx, "convert: --out is required\nusage: kalvex3-cli " + kUsage);
    const std::string outName = out->second;
    // --out is removed so the loop below sees only the names readJobSetup knows, and any other
    // name, such as --level, is refused as unknown.
    options.erase(out);
    if (auto bad = outputNameProblem(outName, "out")) return fail(ctx, "convert: " + *bad);
    // Only the input's kind is checked here; a missing input is reported later by the reader with
    // its own message.
    if (auto folder = inputFileProblem(files[0], "input")) return fail(ctx, "convert: " + *folder);
    for (const auto& [name, value] : options) {
        (void)value;
        if (std::find(kJobSetupOptions.begin(), kJobSetupOptions.end(), name) == kJobSetupOptions.end())
            return fail(ctx, "convert: unknown option --" + name);
    }
    const JobFileKind kind = jobFileKind(files[0]);
    if (kind != JobFileKind::TextSpecification && kind != JobFileKind::PreviousGeneration)
        return fail(ctx, "convert: the input must be a .tc3 or .kvx2 file");

    JobReadSetup setup;
    // readJobSetup is what requires --db, so a missing catalogue is reported here and not earlier.
    if (!readJobSetup(options, ctx.programFolder, setup, error)) return fail(ctx, "convert: " + error);
    MessageTable table;
    table.setLanguage(LangEnglish);
    const ConvertResult r = convertToSpecification(files[0], outName, setup, table);
    // The reader's status and its row or record detail are joined as "status (detail)".
    if (!r.ok) return fail(ctx, "convert: " + withProblem(r.status.text, r.error));
    ctx.out << r.status.text << "\n";
    return kExitOk;
}

const RegisterCommand reg{{"convert", kUsage, "save a .tc3 or .kvx2 job as a specification file", &runConvert,
    {{"IN.tc3|IN.kvx2", "a text job or a previous-generation job"},
     {"--db DB", "the catalogue that gives the material indexes"},
     {"--out OUT.spc", "the specification file written (with its .spca)"},
     {"--decimals N", "decimals of the sizes (default: the options')"},
     {"--saw-width W", "kerf given to the materials the job brings"},
     {"--order-column 0|1", "the detail table's order-number column off or on"},
     {"--sheet-material I", "material picker of the sheet table, by position from 0"},
     {"--detail-material I", "material picker of the detail table, by position from 0"}}}};

}  // namespace
}  // namespace kalvex::cli
