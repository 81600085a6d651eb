// stock list|add|take: the stock table of the program's database (a file or
// a shop server), for scripts and checks. Changes go through the same data
// module steps as the window's stock page, each one transaction; a refused
// input, or a row another program changed first, changes nothing and exits 1.

#include <algorithm>
#include <climits>
#include <filesystem>
#include <optional>
#include <sstream>

#include <unistd.h>

#include "cli/catalogue_db.h"
#include "cli/cli.h"
#include "cli/job_setup.h"
#include "core/common/file_io.h"
#include "core/common/json.h"
#include "core/common/text.h"
#include "core/stock/stock.h"
#include "platform/database/stock_changes.h"
#include "platform/database/tdm.h"
#include "platform/database/tdm_stock.h"

namespace kalvex::cli {
namespace {

// The forms in full, for error messages and --help.
const std::string kUsage =
    "stock list --db DB [--material NUM] [--json OUT|-]\n"
    "       kalvex3-cli stock add --db DB --material NUM --x X --y Y --q Q [--note TEXT] [--json OUT|-]\n"
    "       kalvex3-cli stock take --db DB --row ID --q Q [--json OUT|-]";


// JSON names of the stock fields, by StockField.
const char* const kDamagedNames[] = {"Num", "X", "Y", "Q", "QM", "N"};

// Prints a stock message and returns kExitRefused, the exit 1 the help text gives for input the
// stock cannot take. Usage errors and read or write problems use fail instead.
int refuse(Context& ctx, const std::string& message) {
    ctx.err << "kalvex3-cli: stock: " << message << '\n';
    return kExitRefused;
}

// Writes {"rows": [...]}, one object per row with id, Num, X, Y, Q, QM and N. An absent X, Y, Q or
// QM is written as null.
void writeRows(JsonWriter& j, const std::vector<StockItem>& rows) {
    j.beginObject().key("rows").beginArray();
    for (const StockItem& r : rows) {
        j.beginObject().key("id").integer(r.id).key("Num").integer(r.Num);
        j.key("X");
        r.X ? j.number(*r.X) : j.null();
        j.key("Y");
        r.Y ? j.number(*r.Y) : j.null();
        j.key("Q");
        r.Q ? j.integer(*r.Q) : j.null();
        j.key("QM");
        r.QM ? j.integer(*r.QM) : j.null();
        j.key("N").string(r.N);
        // A stored value that is no value of its kind is listed as null and named here.
        if (r.damaged) {
            j.key("damaged").beginArray();
            // Only the four numeric fields are checked. Their StockField values index
            // kDamagedNames, so the enum order and the name array must stay in step.
            for (int f : {STF_X, STF_Y, STF_Q, STF_QM})
                if (r.isDamaged(f)) j.string(kDamagedNames[f]);
            j.endArray();
        }
        j.endObject();
    }
    j.endArray().endObject();
}

// Exit status of add and take when the stock was changed but the rows could
// not be written out: a script must not repeat the change.
constexpr int kExitChangedOutputFailed = 3;

// Why `--json` cannot be written, told before the database is touched.
std::string outputProblem(const std::map<std::string, std::string>& opts) {
    // Standard output (no --json, or "-") needs no check. A file target must not be anything other
    // than a regular file, and its folder must exist and be writable. For example "out.json" with
    // no folder checks ".".
    const auto out = opts.find("json");
    if (out == opts.end() || out->second == "-") return {};
    if (std::string problem = notRegularFileProblem(out->second); !problem.empty()) return problem;
    std::filesystem::path folder = std::filesystem::path(out->second).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return "the folder " + folder.string() + " does not exist";
    if (::access(folder.c_str(), W_OK) != 0) return "the folder " + folder.string() + " cannot be written";
    return {};
}

// `changed`: what add or take did, for the message when the output fails.
int printRows(Context& ctx, const std::map<std::string, std::string>& opts, const std::vector<StockItem>& rows,
              const std::string& changed = {}) {
    // Builds the whole JSON first, ending it with a newline, then sends it to standard output or
    // to the --json file.
    std::ostringstream text;
    JsonWriter j(text);
    writeRows(j, rows);
    text << "\n";
    const auto out = opts.find("json");
    std::string error;
    bool written = true;
    if (out == opts.end() || out->second == "-") {
        ctx.out << text.str() << std::flush;
        // The stream state after the flush tells whether standard output took the text. The
        // message set next is read only when it did not.
        written = bool(ctx.out);
        error = "standard output cannot be written";
    } else {
        written = writeFileAtomically(out->second, text.str(), &error);
        error = "cannot write " + out->second + ": " + error;
    }
    // Without a change, a write failure is an ordinary failure. After add or take it gets exit 3
    // and names what was done, so that a script does not repeat the change.
    if (written) return kExitOk;
    if (changed.empty()) return fail(ctx, "stock: " + error);
    ctx.err << "kalvex3-cli: stock: " << changed << "; the rows could not be written out: " << error << "\n";
    return kExitChangedOutputFailed;
}

// Parses --material as a 32-bit number and, on a bad value, puts the failure's exit code in
// exitCode. opts.at needs the option to be present: runList tests for it first, and add lists it
// as required.
bool readMaterial(Context& ctx, const std::map<std::string, std::string>& opts, std::int32_t& num, int& exitCode) {
    long long n = 0;
    if (!parseInt(opts.at("material"), INT32_MIN, INT32_MAX, n)) {
        exitCode = fail(ctx, "stock: --material takes a material number (Num of the catalogue)");
        return false;
    }
    num = std::int32_t(n);
    return true;
}

// Converts a database message to std::string for the console.
std::string text(const QString& s) { return s.toStdString(); }

// Lists the stock: of one material when --material is given, otherwise of all materials.
int runList(Context& ctx, std::map<std::string, std::string>& opts, TDM& tdm) {
    std::optional<std::int32_t> num;
    if (opts.count("material")) {
        std::int32_t n = 0;
        int code = 0;
        if (!readMaterial(ctx, opts, n, code)) return code;
        QString error;
        const auto material = tdm.material(n, &error);
        // A lookup that failed while the connection is gone is a read failure. With the connection
        // up, it means the material is not in the catalogue, and that is refused.
        if (!material) {
            if (!tdm.connectionAlive()) return fail(ctx, "stock: cannot read the catalogue: " + text(error));
            return refuse(ctx, "no material " + std::to_string(n) + " in the catalogue");
        }
        num = n;
    }
    QString error;
    const auto rows = ReadStock(tdm, num, &error);
    if (!rows) return fail(ctx, "stock: cannot read the stock: " + text(error));
    // Damaged rows only get a warning. They are still listed, and the exit stays kExitOk when the
    // rows are written.
    for (const StockItem& r : *rows)
        if (r.damaged)
            ctx.err << "kalvex3-cli: stock: row " << r.id
                    << " is damaged: a stored value is no number of its kind (listed as null, see \"damaged\")\n";
    return printRows(ctx, opts, *rows);
}

// Adds one row of Q pieces. It parses and range-checks the input, builds the row, lets the shared
// checks refuse it, and then adds it in one transaction.
int runAdd(Context& ctx, std::map<std::string, std::string>& opts, TDM& tdm) {
    std::int32_t num = 0;
    int code = 0;
    if (!readMaterial(ctx, opts, num, code)) return code;
    double x = 0, y = 0;
    long long q = 0;
    if (!parseNumber(opts["x"], -1e300, 1e300, x)) return fail(ctx, "stock add: --x takes a length");
    if (!parseNumber(opts["y"], -1e300, 1e300, y)) return fail(ctx, "stock add: --y takes a length");
    // Parsed over the full long long range, so 0, negatives and values past INT32_MAX reach the
    // refusals below instead of a parse error. For example, --q 0 is refused with exit 1.
    if (!parseInt(opts["q"], LLONG_MIN, LLONG_MAX, q)) return fail(ctx, "stock add: --q takes a whole number");
    if (q < 1) return refuse(ctx, "the quantity must be at least 1");
    if (q > INT32_MAX) return refuse(ctx, "the quantity is too large");

    StockItem row;
    row.Num = num;
    // x == 0 also holds for -0.0, so a negative zero is stored as 0.0.
    row.X = x == 0 ? 0.0 : x;
    row.Y = y == 0 ? 0.0 : y;
    row.Q = std::int32_t(q);
    // A new row starts with QM equal to Q.
    row.QM = std::int32_t(q);
    // The note is trimmed, then cut to kStockNoteSize characters. Without --note it is empty.
    row.N = opts.count("note") ? firstCharacters(trimText(opts["note"]), kStockNoteSize) : std::string();
    // CheckNewStockItem runs before StockBeforePost, and the database is not touched until both
    // are done.
    if (const std::string why = CheckNewStockItem(row); !why.empty()) return refuse(ctx, why);
    StockBeforePost(row);

    // The same step as the stock page's: the material is checked (and held
    // on a server) in the transaction that adds the row.
    const StockResult added = addStockRows(tdm, {row});
    // The material can vanish between the checks and the transaction. That case is refused, like a
    // material that was never there.
    if (added.outcome == StockOutcome::MaterialGone)
        return refuse(ctx, "no material " + std::to_string(num) + " in the catalogue");
    if (!added.ok()) return fail(ctx, "stock add: nothing was changed: " + text(added.fullText()));
    // The new id comes from the add result, so the printed row carries the id that take's --row
    // expects.
    row.id = added.ids.front();
    return printRows(ctx, opts, {row}, "row " + std::to_string(row.id) + " was added");
}

// Takes Q pieces from one row. It reads the row, runs the take on a copy to catch the plain
// refusals, then does the conditional take in the database.
int runTake(Context& ctx, std::map<std::string, std::string>& opts, TDM& tdm) {
    long long id = 0, q = 0;
    if (!parseInt(opts["row"], LLONG_MIN, LLONG_MAX, id)) return fail(ctx, "stock take: --row takes a row id");
    if (!parseInt(opts["q"], LLONG_MIN, LLONG_MAX, q)) return fail(ctx, "stock take: --q takes a whole number");
    // Zero or a negative count is refused, and 2147483648 or more is refused as out of range. That
    // keeps the later conversions to std::int32_t and int within INT32_MAX.
    if (q < 1) return refuse(ctx, "the quantity to take must be at least 1");
    if (q > INT32_MAX) return refuse(ctx, "the quantity to take is beyond the range of a stock quantity (at most " +
                                              std::to_string(INT32_MAX) + ")");

    // What the row holds decides the plain refusals; the take itself is the
    // conditional one, so a change by another program meanwhile is reported,
    // never overwritten.
    QString error;
    std::optional<StockItem> row = ReadStockRow(tdm, id, &error);
    if (!row) {
        // The same split as in runList: a lost connection is a read failure, while a live
        // connection with no row is a refusal.
        if (!tdm.connectionAlive()) return fail(ctx, "stock: cannot read the stock: " + text(error));
        return refuse(ctx, "no stock row " + std::to_string(id));
    }
    // The copy takes TakeFromStock's changes and only the refusal text is used from it; the stored
    // row is changed only by takeFromStock below.
    StockItem checked = *row;
    const std::string why = TakeFromStock(checked, std::int32_t(q));
    if (!why.empty()) return refuse(ctx, why);

    const StockResult taken = takeFromStock(tdm, id, int(q));
    // Done prints the row as the database now holds it. A conflict, or a row or material that has
    // gone, is refused with the database's message. Only Failed falls through to the failure
    // below.
    switch (taken.outcome) {
        case StockOutcome::Done:
            // An absent Q shows as 0 in the message.
            return printRows(ctx, opts, {*taken.row},
                             "the pieces were taken: row " + std::to_string(id) + " now holds " +
                                 std::to_string(taken.row->Q.value_or(0)));
        case StockOutcome::Conflict:
        case StockOutcome::RowGone:
        case StockOutcome::MaterialGone: return refuse(ctx, text(taken.message));
        case StockOutcome::Failed: break;
    }
    return fail(ctx, "stock take: nothing was changed: " + text(taken.fullText()));
}

// The first argument picks the action and the rest are options. The checks run in order: known
// options, --db, the action's required options, then the --json target. The database is opened
// only after all of them pass, so every failure before that point has changed nothing.
int runStock(Context& ctx) {
    if (ctx.args.empty()) return fail(ctx, "stock: which one: list, add or take?\nusage: kalvex3-cli " + kUsage);
    const std::string action = ctx.args.front();
    std::map<std::string, std::string> opts;
    std::vector<std::string> positional;
    std::string error;
    // Parses every argument after the action. Any positional word left over is an error.
    if (!parseOptions({ctx.args.begin() + 1, ctx.args.end()}, {}, opts, positional, error))
        return fail(ctx, "stock: " + error);
    if (!positional.empty()) return fail(ctx, "stock: unexpected argument " + positional[0] + "\nusage: kalvex3-cli " + kUsage);
    std::vector<std::string> known;
    // Each action accepts only its own options; for example, --note is refused for take.
    if (action == "list") known = {"db", "material", "json"};
    else if (action == "add") known = {"db", "material", "x", "y", "q", "note", "json"};
    else if (action == "take") known = {"db", "row", "q", "json"};
    else return fail(ctx, "stock: unknown action '" + action + "'\nusage: kalvex3-cli " + kUsage);
    for (const auto& [name, value] : opts) {
        (void)value;
        if (std::find(known.begin(), known.end(), name) == known.end())
            return fail(ctx, "stock " + action + ": unknown option --" + name + "\nusage: kalvex3-cli " + kUsage);
    }
    if (!opts.count("db")) return fail(ctx, "stock: --db DATABASE is required");
    std::vector<const char*> required;
    if (action == "add") required = {"material", "x", "y", "q"};
    else if (action == "take") required = {"row", "q"};
    // The required options make the later opts["x"] and opts.at("material") lookups find values
    // that were given.
    for (const char* name : required)
        if (!opts.count(name))
            return fail(ctx, "stock " + action + ": --" + name + " is required\nusage: kalvex3-cli " + kUsage);

    // Checked before anything changes, so that a failure means nothing was done.
    if (const std::string problem = outputProblem(opts); !problem.empty())
        return fail(ctx, "stock " + action + ": nothing was changed: --json " + problem);
    TDM tdm(QStringLiteral("kalvex-cli-stock"));
    // A database that cannot be opened ends the command before any action runs.
    if (!openDataModule(tdm, opts["db"], error)) return fail(ctx, "stock: " + error);
    if (action == "list") return runList(ctx, opts, tdm);
    if (action == "add") return runAdd(ctx, opts, tdm);
    // Only take is left here, because unknown actions were refused above.
    return runTake(ctx, opts, tdm);
}

// Registered during static initialisation. The closing text gives the exit codes that refuse, fail
// and printRows produce: 1, 2 and 3.
const RegisterCommand reg{{"stock", kUsage,
                           "list the stock, add a piece, take pieces (exit 1 when refused; no action for the forms)",
                           &runStock,
                           {{"list", "the stock as JSON, of one material or of all"},
                            {"add", "add Q pieces of X by Y of a material"},
                            {"take", "take Q pieces from the stock row ID"},
                            {"--db DB", "the catalogue holding the stock (a file or a server address)"},
                            {"--material NUM", "the material, by its number (Num) in the catalogue"},
                            {"--x X", "length of the pieces added"},
                            {"--y Y", "height of the pieces added"},
                            {"--q Q", "how many pieces"},
                            {"--note TEXT", "a note kept with the pieces"},
                            {"--row ID", "the stock row, as 'stock list' gives it"},
                            {"--json OUT|-", "write the result as JSON to a file or the standard output"}},
                           "A change the stock cannot take (a row or a material that is not "
                           "there, a quantity out of range) is refused (exit 1) and changes "
                           "nothing.\nThe --json target is checked before the stock changes (exit 2, "
                           "nothing changed). When the rows cannot be written after a change (a full "
                           "or closed standard output), add and take say what they changed and exit "
                           "3: do not repeat the action."}};

}  // namespace
}  // namespace kalvex::cli
