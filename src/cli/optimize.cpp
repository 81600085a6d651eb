// optimize: a specification calculated on the calling thread, with its cut
// lines, written as JSON and/or as a saved layout file.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "cli/catalogue_db.h"
#include "cli/cli.h"
#include "cli/file_args.h"
#include "cli/job_setup.h"
#include "cli/layout_json.h"
#include "cli/layout_source.h"
#include "core/common/file_io.h"
#include "core/diagrams/layout_file.h"
#include "core/engine/calculate.h"
#include "core/engine/placed_details.h"
#include "core/engine/random.h"
#include "core/files/batch.h"

namespace kalvex::cli {
namespace {

// Calculates a specification's layout on the calling thread. runOptimize validates the flags and
// file names, reads the job with the catalogue and options, and applies the calculation flags. It
// then runs PrepareJob, RunSearch and FinishCalculation on a local LayoutStore, and writes the
// shown slot as a layout file and/or JSON. Deadline and ProgressLine wrap the search: Deadline
// raises the shared stop flag when --time-limit runs out, and ProgressLine redraws a percentage on
// standard error from the search's progress callback. Every output name is checked before the job
// is read.
const std::string kUsage =
    "optimize --db CATALOGUE.db --spec JOB.spc [--level 0|1|2|3] [--initial-cuts 0|1|2] [--saw-width W] [--gap G] "
    "[--min-rest R] [--decimals N] [--bottom-up] [--seed N] [--time-limit SECONDS] [--header TEXT] [--layout OUT.sl3] "
    "[--json OUT|-]";


// Raises the stop flag, as the window's stop button does, once the time is
// up; ends early when the calculation does.
class Deadline {
public:
    // Without a limit no thread starts and the flag is never raised. wait_for with a predicate
    // returns false only when the time ran out with finished_ still false, so a calculation that
    // ends first never sets stop.
    Deadline(std::atomic<bool>& stop, std::optional<double> seconds) {
        if (!seconds) return;
        thread_ = std::thread([this, &stop, seconds] {
            std::unique_lock lock(mutex_);
            const auto limit = std::chrono::duration<double>(*seconds);
            if (!wake_.wait_for(lock, limit, [this] { return finished_; })) stop.store(true);
        });
    }
    // Setting finished_ under the lock before notifying means the waiter cannot miss the wake-up.
    // Joining here means the thread never outlives this object or the stop flag, both of which its
    // lambda references.
    ~Deadline() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_; it becomes true only in the destructor.
    bool finished_ = false;
    std::thread thread_;
};

// The window's gauge as a percentage on standard error, when a person is
// watching it.
class ProgressLine {
public:
    // The line is drawn only when standard error is a terminal, so redirected output gets no
    // carriage returns.
    ProgressLine(std::ostream& err, int maximum) : err_(err), maximum_(maximum), shown_(::isatty(STDERR_FILENO) == 1) {}
    void update(int sheets) {
        if (!shown_) return;
        // Sheets above the maximum count as 100%, and a maximum of 0 or less shows 100% at once.
        // The product is formed in 64 bits so that large counts cannot overflow int. Example: 3 of
        // 8 sheets gives 300 / 8 = 37%.
        const int percent = maximum_ > 0 ? int(std::int64_t(std::min(sheets, maximum_)) * 100 / maximum_) : 100;
        // The line is redrawn only when the whole percentage changes.
        if (percent == last_) return;
        last_ = percent;
        err_ << "\rcalculating: " << percent << "%" << std::flush;
    }
    void finish() {
        // The line is blanked with spaces and the cursor returned, but only if something was
        // drawn.
        if (shown_ && last_ >= 0) err_ << "\r                    \r" << std::flush;
    }

private:
    std::ostream& err_;
    int maximum_;
    bool shown_;
    int last_ = -1;
};

int runOptimize(Context& ctx) {
    std::map<std::string, std::string> opts;
    std::vector<std::string> positional;
    std::string error;
    // bottom-up is passed as a flag that takes no value.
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
    if (auto folder = inputFileProblem(opts["spec"], "--spec")) return fail(ctx, "optimize: " + *folder);
    if (jobFileKind(opts["spec"]) != JobFileKind::Specification)
        return fail(ctx, "optimize: --spec takes a specification file ending in .spc (a .tc3 or .kvx2 job is "
                         "converted first: kalvex3-cli convert)");
    if (opts.count("layout"))
        if (auto bad = outputNameProblem(opts["layout"], "layout")) return fail(ctx, "optimize: " + *bad);
    if (opts.count("json") && opts["json"] != "-")
        if (auto bad = outputFileProblem(opts["json"], "json")) return fail(ctx, "optimize: " + *bad);
    std::optional<double> timeLimit;

    // The job is read as "add project" reads it into empty tables, with the
    // options in force; the catalogue gives the material indexes and kerfs.
    JobReadSetup setup;
    std::map<std::string, std::string> readOpts;
    // Only these three options reach the job reading; the other calculation flags are applied
    // afterwards, on a copy of the options.
    for (const char* name : {"db", "decimals", "saw-width"})
        if (opts.count(name)) readOpts[name] = opts[name];
    if (!readJobSetup(readOpts, ctx.programFolder, setup, error)) return fail(ctx, "optimize: " + error);
    Options options = setup.options;

    std::uint32_t seed = 1;
    if (!applyCalculationFlags(opts, options, seed, error)) return fail(ctx, "optimize: " + error);

    double w = 0;
    if (opts.count("time-limit")) {
        // The limit must lie between 0.001 and 1e7 seconds.
        if (!parseNumber(opts["time-limit"], 0.001, 1e7, w))
            return fail(ctx, "optimize: --time-limit takes a number of seconds above 0");
        timeLimit = w;
    }

    MessageTable table;
    table.setLanguage(LangEnglish);
    LoadedJob job = readSpecificationFile(opts["spec"], setup, table);
    if (!job.ok) return fail(ctx, "optimize: " + withProblem(job.status.text, job.problem));
    if (!job.remapped.empty()) return refuseRemapped(ctx, "optimize", job.remapped);

    // CalculateJob's steps, with the stop flag and the progress of the
    // window's calculation thread.
    LayoutStore store;
    CalculationResult result;
    // PrepareJob and the search draw from this one generator, which starts at --seed.
    LcgRandom random(seed);
    result.prepared = PrepareJob(job.tables, setup.catalogue, options, store, random);
    if (!result.prepared.ok) {
        // The reason falls back to the status text and then to a fixed sentence, so the printed
        // message is never empty.
        const std::string& reason =
            result.prepared.reason.empty() ? result.prepared.status.text : result.prepared.reason;
        ctx.err << "kalvex3-cli: optimize: the job is refused: "
                << (reason.empty() ? std::string("the job could not be prepared") : reason) << "\n";
        // The help text names this exit code, 1, for a refused job; it keeps a refusal apart from
        // the usage and file errors returned through fail.
        return kExitRefused;
    }
    std::atomic<bool> stop{false};
    ProgressLine progress(ctx.err, result.prepared.progressMaximum);
    {
        Deadline deadline(stop, timeLimit);
        SearchControl control;
        control.stop = &stop;
        control.random = &random;
        control.progress = [&progress](int sheets) { progress.update(sheets); };
        result.outcome = RunSearch(store, result.prepared.slot, result.prepared.settings, control);
    }
    progress.finish();
    // A search ended by the stop flag still goes on to FinishCalculation and the writing below,
    // with the best layout found.
    if (result.outcome.terminated)
        ctx.err << "kalvex3-cli: optimize: stopped at the time limit; the best layout found so far is written\n";
    FinishCalculation(store, options.PlaceBottomUp != 0, job.shapes);
    result.slot = store.ShownSlot;
    // Details left unplaced are only reported; the run still returns kExitOk.
    if (const std::int64_t unplaced = UnplacedDetailCount(store, result.slot); unplaced > 0)
        ctx.err << "kalvex3-cli: optimize: " << table.text(kMsgUnplacedCount) << unplaced << "\n";

    if (opts.count("layout")) {
        const SaveLayoutResult saved =
            SaveLayoutFile(store, result.slot, opts.count("header") ? opts["header"] : std::string(),
                           setup.catalogue, opts["layout"], table);
        if (!saved.ok) return fail(ctx, "optimize: cannot write the layout " + saved.fileName + ": " + saved.error);
    }
    if (opts.count("json")) {
        // The JSON is built in memory first, so a file is written whole by writeFileAtomically and
        // the standard output gets it in one piece.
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
                           &runOptimize,
    joinFlags(joinFlags({{"--db CATALOGUE.db", "the SQLite catalogue of materials, edge tapes and stock"},
                         {"--spec JOB.spc", "the job: a specification file (convert a .tc3 or .kvx2 first)"}},
                        calculationFlagHelp()),
              {{"--time-limit SECONDS", "stop the search after this long and keep the best layout found"},
               {"--header TEXT", "the header saved in the layout file"},
               {"--layout OUT.sl3", "save the layout (with its .kw3) as the window saves it"},
               {"--json OUT|-", "write the layout as JSON to a file, or - for the standard output"}}),
    "Progress goes to the standard error. Details that fit no sheet are "
    "counted there too; the run still succeeds."}};

}  // namespace
}  // namespace kalvex::cli
