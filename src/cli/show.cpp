// show FILE [--json OUT]: a file's contents as JSON, by the handler of its
// extension.

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "cli/cli.h"
#include "cli/file_args.h"
#include "core/common/json.h"
#include "core/common/file_io.h"

namespace kalvex::cli {
namespace {

// The one usage line, repeated in every argument error here and given to the command registration
// below.
const std::string kUsage = "show FILE [--OPTION VALUE ...] [--json OUT]";

// Parses the arguments, picks the handler by the file's extension, lets it build the whole JSON in
// memory, and only then copies the text to standard output or to OUT. Every --NAME other than
// --json takes the next argument as its value and goes into ctx.options, so a switch such as
// --bottom-up must be given as --bottom-up 1. A lone "-" is taken as the file name, because only
// dashed words longer than one character count as options.
int runShow(Context& ctx) {
    std::string file, output = "-";
    bool haveFile = false;
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        if (a == "--json") {
            if (i + 1 >= ctx.args.size()) return fail(ctx, "--json needs an output: a file name or - for standard output");
            output = ctx.args[++i];
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            if (i + 1 >= ctx.args.size()) return fail(ctx, "show: " + a + " needs a value");
            ctx.options[a.substr(2)] = ctx.args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            return fail(ctx, "show: unknown option " + a + "\nusage: kalvex3-cli " + kUsage);
        } else if (haveFile) {
            return fail(ctx, "show: one file at a time\nusage: kalvex3-cli " + kUsage);
        } else {
            file = a;
            haveFile = true;
        }
    }
    if (!haveFile) return fail(ctx, "show: no file given\nusage: kalvex3-cli " + kUsage);
    // Input problems are reported before the extension is looked at. The output is checked only
    // when it is a file, and before the handler reads anything.
    if (auto folder = inputFileProblem(file, "input")) return fail(ctx, "show: " + *folder);
    if (output != "-")
        if (auto bad = outputFileProblem(output, "json")) return fail(ctx, "show: " + *bad);

    const std::string ext = std::filesystem::path(file).extension().string();
    const ShowHandler* handler = findShowHandler(ext);
    if (!handler) {
        std::string known;
        // Builds the list for the message, for example ".spc, .tc3": the separator is added only
        // once known is non-empty, so the list never starts with a comma.
        for (const ShowHandler& h : allShowHandlers()) known += (known.empty() ? "" : ", ") + h.extension;
        return fail(ctx, "show: no handler for files ending in '" + ext + "' (known: " + known + ")");
    }

    // Options are checked against the chosen handler's own list before it runs, so --db is
    // accepted for a .sl3 but refused for a .opt.
    for (const auto& [name, value] : ctx.options) {
        (void)value;
        if (std::find(handler->options.begin(), handler->options.end(), name) == handler->options.end())
            return fail(ctx, "show: option --" + name + " does not apply to " + ext + " files");
    }

    std::ostringstream text;
    JsonWriter json(text);
    const int code = handler->show(file, json, ctx);
    // A handler that left its JSON unfinished has nothing worth printing, so its own code is
    // returned as is, and one that claimed success anyway becomes a failure. A handler that
    // finished its JSON and then returned an error still has that JSON written below, and its code
    // becomes the exit status.
    if (!json.done()) return code == kExitOk ? fail(ctx, "show: the handler wrote no complete JSON") : code;

    if (output == "-") {
        ctx.out << text.str();
    } else {
        std::string error;
        if (!writeFileAtomically(output, text.str(), &error))
            return fail(ctx, "cannot write " + output + (error.empty() ? "" : ": " + error));
    }
    // The handler's code, not kExitOk, so a handler that wrote complete JSON but reported a
    // problem still fails the command.
    return code;
}

// Registered during static initialisation. The option lines here are help text only: which options
// a kind accepts comes from each handler's registered list.
const RegisterCommand reg{{"show", kUsage, "print a file's contents as JSON (OUT - is standard output, the default)",
                           &runShow,
    {{"FILE", "a file of a kind listed below; its ending picks the kind"},
     {"--json OUT", "write the JSON to this file (default -, the standard output)"},
     {"--db DB", "jobs and layouts: the catalogue for the material names"},
     {"--decimals N", "jobs: decimals of the sizes"},
     {"--saw-width W", "jobs: kerf of the materials the job brings"},
     {"--bottom-up", "layouts: details placed from the bottom of the sheet up"},
     {"--order-column 0|1", "jobs: the detail table's order-number column off or on"},
     {"--sheet-material I", "jobs: sheet table's material picker, from 0"},
     {"--detail-material I", "jobs and drawings: detail table's material picker, from 0"}},
    "Each kind of file takes only the options named for it; 'kalvex3-cli "
    "--help' lists the kinds."}};

}  // namespace
}  // namespace kalvex::cli
