/*
 * Lets draw and export take either a saved layout or a specification to calculate, and shares
 * their flag help and flag parsing. readLayoutCommand runs first. It checks the arguments and
 * loads the catalogue, then builds the options from the defaults, an options file, the calculation
 * flags and the language, in that order. The caller checks its outputs and then calls loadLayout,
 * which restores the layout into the source's store or reads and calculates the specification into
 * it. The catalogue, options and seed of the source carry over between the two calls.
 */
#include "cli/layout_source.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/file_args.h"
#include "cli/job_setup.h"
#include "core/app/messages.h"
#include "core/diagrams/layout_file.h"
#include "core/engine/calculate.h"
#include "core/files/batch.h"

namespace kalvex::cli {

const std::vector<Flag>& calculationFlagHelp() {
    // The list is built on the first call and returned by reference, so callers may keep the
    // reference.
    static const std::vector<Flag> flags = {
    {"--level 0|1|2|3", "how hard the calculation searches (default: the options' level)"},
    {"--initial-cuts 0|1|2", "the first cuts: 0 either way, 1 along X, 2 along Y"},
    {"--saw-width W", "kerf, in the job's units"},
    {"--gap G", "gap kept between details"},
    {"--min-rest R", "smallest offcut kept as a rest"},
    {"--decimals N", "decimals of the sizes"},
    {"--bottom-up", "place details from the bottom of the sheet up"},
    {"--seed N", "seed of the search's random orders, 0 to 4294967295 (default 1)"}};
    return flags;
}

const std::vector<Flag>& layoutSourceFlagHelp() {
    // The layout source entries come first and the calculation flags after them, in the order help
    // shows.
    static const std::vector<Flag> flags =
        joinFlags({{"LAYOUT.sl3", "a saved layout (with its .kw3)"},
                   {"--spec JOB.spc", "calculate this specification instead, as optimize does"},
                   {"--db CATALOGUE.db", "the SQLite catalogue of materials, edge tapes and stock"},
                   {"--options Kalvex3.opt", "take the options from this file instead of the defaults"},
                   {"--language ru|en|pl", "language of the texts written"}},
                  calculationFlagHelp());
    return flags;
}

std::vector<Flag> joinFlags(const std::vector<Flag>& first, std::vector<Flag> then) {
    // first is copied and then is moved from, so the entries of first stay ahead of those of then.
    std::vector<Flag> all = first;
    all.insert(all.end(), std::make_move_iterator(then.begin()), std::make_move_iterator(then.end()));
    return all;
}

namespace {


// Restore and read messages in the chosen language; there are no Polish
// terms without "TermsP.txt", so Polish falls back to English.
MessageTable tableFor(int language) {
    MessageTable table;
    // Any value other than Russian gets the English table, not just Polish.
    table.setLanguage(language == LangRussian ? LangRussian : LangEnglish);
    return table;
}

}  // namespace

bool applyCalculationFlags(const std::map<std::string, std::string>& opts, Options& options, std::uint32_t& seed,
                           std::string& error) {
    long long n = 0;
    double w = 0;
    auto given = [&](const char* name) { return opts.find(name) != opts.end(); };
    auto value = [&](const char* name) -> const std::string& { return opts.at(name); };
    if (given("level")) {
        // The comma expression sets error and returns false. A bad flag stops the checks, and
        // flags applied before it stay in options.
        if (!parseInt(value("level"), 0, 3, n)) return error = "--level takes 0, 1, 2 or 3", false;
        options.CalcLevel = std::int32_t(n);
    }
    if (given("initial-cuts")) {
        if (!parseInt(value("initial-cuts"), 0, 2, n)) return error = "--initial-cuts takes 0, 1 or 2", false;
        options.InitialCuts = std::int32_t(n);
    }
    if (given("saw-width")) {
        if (!parseNumber(value("saw-width"), 0, 1000, w)) return error = "--saw-width takes a length from 0 to 1000", false;
        options.SawWidth = float(w);
    }
    if (given("gap")) {
        if (!parseNumber(value("gap"), 0, 1000, w)) return error = "--gap takes a length from 0 to 1000", false;
        options.Gap = float(w);
    }
    if (given("min-rest")) {
        if (!parseNumber(value("min-rest"), 0, 1000, w)) return error = "--min-rest takes a length from 0 to 1000", false;
        options.MinRest = float(w);
    }
    if (given("decimals")) {
        if (!parseInt(value("decimals"), 0, 3, n)) return error = "--decimals takes 0 to 3", false;
        options.Decimals = std::uint8_t(n);
    }
    // This is a flag, so its value is never looked at.
    if (given("bottom-up")) options.PlaceBottomUp = 1;
    if (given("seed")) {
        // The range covers every uint32 value, so the cast cannot wrap.
        if (!parseInt(value("seed"), 0, 0xFFFFFFFFll, n)) return error = "--seed takes 0 to 4294967295", false;
        seed = std::uint32_t(n);
    }
    return true;
}

std::string missingOutputFolder(const std::string& outputName) {
    namespace fs = std::filesystem;
    // "drawing.svg" has an empty parent and passes; "out/drawing.svg" passes only when out is a
    // folder.
    const fs::path folder = fs::path(outputName).parent_path();
    std::error_code ec;
    // The error_code overload does not throw, and a path that cannot be checked counts as not a
    // folder and gets the message.
    if (folder.empty() || fs::is_directory(folder, ec)) return {};
    return "the output folder " + folder.string() + " does not exist";
}

int readLayoutCommand(Context& ctx, const std::string& command, const std::string& usage,
                      const std::vector<std::string>& known, const std::vector<std::string>& flags,
                      std::map<std::string, std::string>& opts, std::string& layoutFile, LayoutSource& source) {
    const std::string usageLine = "\nusage: kalvex3-cli " + usage;
    std::vector<std::string> positional;
    std::string error;
    // Parsing stops at the first option that lacks a value, and unknown names are checked only
    // after every argument is parsed.
    if (!parseOptions(ctx.args, flags, opts, positional, error)) return fail(ctx, command + ": " + error + usageLine);
    for (const auto& [name, value] : opts) {
        (void)value;
        if (std::find(known.begin(), known.end(), name) == known.end())
            return fail(ctx, command + ": unknown option --" + name + usageLine);
    }
    if (positional.size() > 1) return fail(ctx, command + ": one layout file at a time" + usageLine);
    layoutFile = positional.empty() ? std::string() : positional[0];
    // Both sides are true when neither input is given and both are false when both are, so exactly
    // one input passes.
    if (layoutFile.empty() == !opts.count("spec"))
        return fail(ctx, command + ": give either a layout file or --spec JOB.spc" + usageLine);
    if (!opts.count("db") || !opts.count("out"))
        return fail(ctx, command + ": --db and --out are required" + usageLine);
    const std::string input = layoutFile.empty() ? opts["spec"] : layoutFile;
    if (auto bad = inputFileProblem(input, layoutFile.empty() ? "--spec" : "layout"))
        return fail(ctx, command + ": " + *bad);

    // The catalogue gives material names, indexes and kerfs.
    JobReadSetup setup;
    // Only --db is passed, so just the catalogue is read here; the number options are applied
    // below from the options file and flags.
    if (!readJobSetup({{"db", opts["db"]}}, ctx.programFolder, setup, error)) return fail(ctx, command + ": " + error);
    source.catalogue = std::move(setup.catalogue);

    source.options = defaultOptions(ctx.programFolder);
    if (opts.count("options")) {
        // Messages from reading the options file are in English, because --language has not been
        // read yet.
        const LoadOptionsResult loaded = LoadOptionsFile(opts["options"], ctx.programFolder, tableFor(LangEnglish));
        if (loaded.outcome != OptionsOutcome::Loaded)
            return fail(ctx, command + ": cannot use the options file " + opts["options"] +
                                 (loaded.status.text.empty() ? ": it holds no options record"
                                                             : ": " + loaded.status.text));
        source.options = loaded.options;
    }
    // The flags come after the options file, so they override it.
    if (!applyCalculationFlags(opts, source.options, source.seed, error)) return fail(ctx, command + ": " + error);
    if (opts.count("language")) {
        const std::string& l = opts["language"];
        // Polish is stored in the options, but tableFor still gives English messages for it.
        if (l == "ru") source.options.Language = LangRussian;
        else if (l == "en") source.options.Language = LangEnglish;
        else if (l == "pl") source.options.Language = LangPolish;
        else return fail(ctx, command + ": --language takes ru, en or pl");
    }
    return kExitOk;
}

int loadLayout(Context& ctx, const std::string& command, const std::map<std::string, std::string>& opts,
               const std::string& layoutFile, LayoutSource& source) {
    const MessageTable table = tableFor(source.options.Language);
    // source.store must point to a store, which is filled in place for the caller to use
    // afterwards.
    LayoutStore& store = *source.store;
    if (!layoutFile.empty()) {
        const RestoreLayoutResult r = RestoreLayoutFile(store, source.catalogue, layoutFile, table);
        if (!r.ok) return fail(ctx, command + ": " + r.status.text);
        return kExitOk;
    }

    JobReadSetup setup;
    // The catalogue is copied, not moved, because CalculateJob below still needs source.catalogue.
    setup.catalogue = source.catalogue;
    // The options with the flags applied shape the rows read, for example their decimals.
    setup.options = source.options;
    LoadedJob job = readSpecificationFile(opts.at("spec"), setup, table);
    if (!job.ok) return fail(ctx, command + ": " + job.status.text);
    // Rows remapped to the first material refuse the whole job before any calculation.
    if (!job.remapped.empty()) return refuseRemapped(ctx, command, job.remapped);
    const CalculationResult result =
        CalculateJob(job.tables, source.catalogue, source.options, store, source.seed, nullptr, job.shapes);
    // A job the calculation refuses prints its reason to the error stream and returns
    // kExitRefused.
    if (!result.prepared.ok) {
        ctx.err << result.prepared.status.text << "\n";
        return kExitRefused;
    }
    return kExitOk;
}

}  // namespace kalvex::cli
