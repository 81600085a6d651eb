// optimize: a specification calculated on the calling thread, with its cut
// lines, written as JSON and/or as a saved layout file.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

#include "cli/catalogue_db.h"
#include "cli/cli.h"
#include "cli/job_setup.h"
#include "cli/layout_json.h"
#include "core/common/file_io.h"
#include "core/diagrams/layout_file.h"
#include "core/engine/calculate.h"

namespace kalvex::cli {
namespace {

const std::string kUsage =
    "optimize --db CATALOGUE.db --spec JOB.spc [--level 0|1|2|3] [--time-limit SECONDS] [--initial-cuts 0|1|2] [--saw-width W] [--gap G] "
    "[--min-rest R] [--decimals N] [--bottom-up] [--seed N] [--header TEXT] [--layout OUT.sl3] [--json OUT|-]";

constexpr int kExitRefused = 1;

int runOptimize(Context& ctx) {
    std::map<std::string, std::string> opts;
    std::vector<std::string> positional;
    std::string error;
    if (!parseOptions(ctx.args, {"bottom-up"}, opts, positional, error)) return fail(ctx, "optimize: " + error);
    if (!positional.empty()) return fail(ctx, "optimize: unexpected argument " + positional[0] + "\nusage: kalvex3-cli " + kUsage);
    static const std::vector<std::string> known = {"db",       "spec",     "level", "initial-cuts", "saw-width",
                                                   "gap",      "min-rest", "decimals", "bottom-up", "seed",
                                                   "header",   "layout",   "json", "time-limit"};
    for (const auto& [name, value] : opts) {
        (void)value;
        if (std::find(known.begin(), known.end(), name) == known.end())
            return fail(ctx, "optimize: unknown option --" + name + "\nusage: kalvex3-cli " + kUsage);
    }
    if (!opts.count("db") || !opts.count("spec"))
        return fail(ctx, "optimize: --db and --spec are required\nusage: kalvex3-cli " + kUsage);

    // The job is read as "add project" reads it into empty tables, with the
    // options in force; the catalogue gives the material indexes and kerfs.
    JobReadSetup setup;
    std::map<std::string, std::string> readOpts;
    for (const char* name : {"db", "decimals", "saw-width"})
        if (opts.count(name)) readOpts[name] = opts[name];
    if (!readJobSetup(readOpts, ctx.programFolder, setup, error)) return fail(ctx, "optimize: " + error);
    Options options = setup.options;

    long long n = 0;
    double w = 0;
    if (opts.count("level")) {
        if (!parseInt(opts["level"], 0, 3, n)) return fail(ctx, "optimize: --level takes 0, 1, 2 or 3");
        options.CalcLevel = std::int32_t(n);
    }
    if (opts.count("initial-cuts")) {
        if (!parseInt(opts["initial-cuts"], 0, 2, n)) return fail(ctx, "optimize: --initial-cuts takes 0, 1 or 2");
        options.InitialCuts = std::int32_t(n);
    }
    if (opts.count("gap")) {
        if (!parseNumber(opts["gap"], 0, 1000, w)) return fail(ctx, "optimize: --gap takes a length from 0 to 1000");
        options.Gap = float(w);
    }
    if (opts.count("min-rest")) {
        if (!parseNumber(opts["min-rest"], 0, 1000, w)) return fail(ctx, "optimize: --min-rest takes a length from 0 to 1000");
        options.MinRest = float(w);
    }
    options.PlaceBottomUp = opts.count("bottom-up") ? 1 : 0;
    std::uint32_t seed = 1;
    if (opts.count("seed")) {
        if (!parseInt(opts["seed"], 0, 0xFFFFFFFFll, n)) return fail(ctx, "optimize: --seed takes 0 to 4294967295");
        seed = std::uint32_t(n);
    }

    MessageTable table;
    table.setLanguage(LangEnglish);
    LoadedJob job = readSpecificationFile(opts["spec"], setup, table);
    if (!job.ok) return fail(ctx, "optimize: " + job.status.text);

    double timeLimit = 0;
    if (opts.count("time-limit") && !parseNumber(opts["time-limit"], 0.001, 1e6, timeLimit))
        return fail(ctx, "optimize: --time-limit takes a number of seconds");
    // The time limit is the stop button: level 3 keeps the best layout found.
    std::atomic<bool> stop{false};
    std::mutex timerMutex;
    std::condition_variable timerWake;
    bool done = false;
    std::thread timer;
    if (timeLimit > 0)
        timer = std::thread([&] {
            std::unique_lock<std::mutex> lock(timerMutex);
            if (!timerWake.wait_for(lock, std::chrono::duration<double>(timeLimit), [&] { return done; }))
                stop.store(true);
        });
    LayoutStore store;
    const CalculationResult result =
        CalculateJob(job.tables, setup.catalogue, options, store, seed, &stop, job.shapes);
    if (timer.joinable()) {
        {
            std::lock_guard<std::mutex> lock(timerMutex);
            done = true;
        }
        timerWake.notify_all();
        timer.join();
    }
    if (!result.prepared.ok) {
        ctx.err << result.prepared.status.text << "\n";
        return kExitRefused;
    }

    if (opts.count("layout")) {
        const SaveLayoutResult saved =
            SaveLayoutFile(store, result.slot, opts.count("header") ? opts["header"] : std::string(),
                           setup.catalogue, opts["layout"], table);
        if (!saved.ok) return fail(ctx, "optimize: cannot write the layout " + saved.fileName + ": " + saved.error);
    }
    if (opts.count("json")) {
        std::ostringstream text;
        JsonWriter j(text);
        j.beginObject();
        writeLayoutMaterials(j, store, result.slot, setup.catalogue);
        j.endObject();
        text << "\n";
        const std::string& out = opts["json"];
        if (out == "-") {
            ctx.out << text.str();
        } else if (!writeFileAtomically(out, text.str(), &error)) {
            return fail(ctx, "optimize: cannot write " + out + ": " + error);
        }
    }
    return kExitOk;
}

const RegisterCommand reg{{"optimize", kUsage, "calculate a specification's layout (exit 1 when the job is refused)",
                           &runOptimize}};

}  // namespace
}  // namespace kalvex::cli
