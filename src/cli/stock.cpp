// stock list|add|take: the stock table of the program's database, for
// scripts and checks. Each change runs in one transaction; a refused input
// changes nothing and exits 1.

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <sstream>

#include "cli/cli.h"
#include "cli/job_setup.h"
#include "core/common/file_io.h"
#include "core/common/json.h"
#include "core/common/text.h"
#include "core/stock/stock.h"

namespace kalvex::cli {
namespace {

// The forms in full, for error messages; --help lists the short line.
const std::string kUsage =
    "stock list --db DB [--material NUM] [--json OUT|-]\n"
    "       kalvex3-cli stock add --db DB --material NUM --x X --y Y --q Q [--note TEXT] [--json OUT|-]\n"
    "       kalvex3-cli stock take --db DB --row ID --q Q [--json OUT|-]";
const std::string kShortUsage = "stock list|add|take --db DB ... [--json OUT|-]";

constexpr int kExitRefused = 1;

int refuse(Context& ctx, const std::string& message) {
    ctx.err << "kalvex3-cli: stock: " << message << '\n';
    return kExitRefused;
}

// One connection to the database file, closed on every path out.
class Database {
public:
    Database(const std::string& path, bool writable) {
        const int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
        if (!fileExists(path)) {
            error_ = "database not found: " + path;
            return;
        }
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            error_ = "cannot open database " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
            sqlite3_close(db_);
            db_ = nullptr;
            return;
        }
        // The window may hold the file for a moment; wait a little, not forever.
        sqlite3_busy_timeout(db_, 2000);
    }
    ~Database() {
        if (db_) sqlite3_close(db_);
    }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool ok() const { return db_ != nullptr; }
    const std::string& error() const { return error_; }

    bool exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        error_ = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return false;
    }

    // A prepared statement with its values bound in order.
    class Statement {
    public:
        Statement(Database& owner, const char* sql) : owner_(owner) {
            if (sqlite3_prepare_v2(owner.db_, sql, -1, &st_, nullptr) != SQLITE_OK) {
                owner.error_ = sqlite3_errmsg(owner.db_);
                st_ = nullptr;
            }
        }
        ~Statement() { sqlite3_finalize(st_); }
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        bool ok() const { return st_ != nullptr; }
        Statement& bind(std::int64_t v) { return check(sqlite3_bind_int64(st_, ++index_, v)); }
        Statement& bind(const std::optional<double>& v) {
            return check(v ? sqlite3_bind_double(st_, ++index_, *v) : sqlite3_bind_null(st_, ++index_));
        }
        Statement& bind(const std::optional<std::int32_t>& v) {
            return check(v ? sqlite3_bind_int(st_, ++index_, *v) : sqlite3_bind_null(st_, ++index_));
        }
        Statement& bind(const std::string& v) {
            return check(sqlite3_bind_text(st_, ++index_, v.data(), int(v.size()), SQLITE_TRANSIENT));
        }
        // SQLITE_ROW, SQLITE_DONE or an error (kept in the owner).
        int step() {
            if (!st_ || !bound_) return SQLITE_ERROR;
            const int rc = sqlite3_step(st_);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) owner_.error_ = sqlite3_errmsg(owner_.db_);
            return rc;
        }
        StockItem row() const {
            StockItem r;
            r.id = sqlite3_column_int64(st_, 0);
            r.Num = sqlite3_column_int(st_, 1);
            if (sqlite3_column_type(st_, 2) != SQLITE_NULL) r.X = sqlite3_column_double(st_, 2);
            if (sqlite3_column_type(st_, 3) != SQLITE_NULL) r.Y = sqlite3_column_double(st_, 3);
            if (sqlite3_column_type(st_, 4) != SQLITE_NULL) r.Q = sqlite3_column_int(st_, 4);
            if (sqlite3_column_type(st_, 5) != SQLITE_NULL) r.QM = sqlite3_column_int(st_, 5);
            const unsigned char* n = sqlite3_column_text(st_, 6);
            if (n) r.N = reinterpret_cast<const char*>(n);
            return r;
        }

    private:
        Statement& check(int rc) {
            if (rc != SQLITE_OK) {
                bound_ = false;
                owner_.error_ = sqlite3_errmsg(owner_.db_);
            }
            return *this;
        }
        Database& owner_;
        sqlite3_stmt* st_ = nullptr;
        int index_ = 0;
        bool bound_ = true;
    };

    std::int64_t lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

private:
    sqlite3* db_ = nullptr;
    std::string error_;
};

constexpr const char* kSelectRow = "SELECT rowid, Num, X, Y, Q, QM, N FROM rxMat";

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
        j.endObject();
    }
    j.endArray().endObject();
}

int printRows(Context& ctx, const std::map<std::string, std::string>& opts, const std::vector<StockItem>& rows) {
    std::ostringstream text;
    JsonWriter j(text);
    writeRows(j, rows);
    text << "\n";
    const auto out = opts.find("json");
    if (out == opts.end() || out->second == "-") {
        ctx.out << text.str();
        return kExitOk;
    }
    std::string error;
    if (!writeFileAtomically(out->second, text.str(), &error))
        return fail(ctx, "stock: cannot write " + out->second + ": " + error);
    return kExitOk;
}

// Whether the catalogue holds material `num`; nothing on a database error.
std::optional<bool> materialExists(Database& db, std::int32_t num) {
    Database::Statement st(db, "SELECT 1 FROM rxOM WHERE Num = ?");
    st.bind(std::int64_t(num));
    const int rc = st.step();
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return std::nullopt;
}

bool readMaterial(Context& ctx, const std::map<std::string, std::string>& opts, std::int32_t& num, int& exitCode) {
    long long n = 0;
    if (!parseInt(opts.at("material"), INT32_MIN, INT32_MAX, n)) {
        exitCode = fail(ctx, "stock: --material takes a material number (Num of the catalogue)");
        return false;
    }
    num = std::int32_t(n);
    return true;
}

int runList(Context& ctx, std::map<std::string, std::string>& opts) {
    Database db(opts["db"], false);
    if (!db.ok()) return fail(ctx, "stock: " + db.error());
    std::optional<std::int32_t> num;
    if (opts.count("material")) {
        std::int32_t n = 0;
        int code = 0;
        if (!readMaterial(ctx, opts, n, code)) return code;
        const auto known = materialExists(db, n);
        if (!known) return fail(ctx, "stock: cannot read the catalogue: " + db.error());
        if (!*known) return refuse(ctx, "no material " + std::to_string(n) + " in the catalogue");
        num = n;
    }
    const std::string sql = std::string(kSelectRow) + (num ? " WHERE Num = ?" : "") + " ORDER BY rowid";
    Database::Statement st(db, sql.c_str());
    if (num) st.bind(std::int64_t(*num));
    std::vector<StockItem> rows;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) rows.push_back(st.row());
    if (rc != SQLITE_DONE) return fail(ctx, "stock: cannot read the stock: " + db.error());
    return printRows(ctx, opts, rows);
}

// Runs `work` in one write transaction. `work` returns the exit code it
// wants; anything but success rolls back.
template <class Work>
int inTransaction(Context& ctx, Database& db, Work work) {
    if (!db.exec("BEGIN IMMEDIATE")) return fail(ctx, "stock: the database is busy or read-only: " + db.error());
    const int code = work();
    if (code != kExitOk) {
        db.exec("ROLLBACK");
        return code;
    }
    if (!db.exec("COMMIT")) {
        const std::string error = db.error();
        db.exec("ROLLBACK");
        return fail(ctx, "stock: nothing was changed: " + error);
    }
    return kExitOk;
}

int runAdd(Context& ctx, std::map<std::string, std::string>& opts) {
    for (const char* name : {"material", "x", "y", "q"})
        if (!opts.count(name)) return fail(ctx, std::string("stock add: --") + name + " is required\nusage: kalvex3-cli " + kUsage);
    std::int32_t num = 0;
    int code = 0;
    if (!readMaterial(ctx, opts, num, code)) return code;
    double x = 0, y = 0;
    long long q = 0;
    if (!parseNumber(opts["x"], -1e300, 1e300, x)) return fail(ctx, "stock add: --x takes a length");
    if (!parseNumber(opts["y"], -1e300, 1e300, y)) return fail(ctx, "stock add: --y takes a length");
    if (!parseInt(opts["q"], LLONG_MIN, LLONG_MAX, q)) return fail(ctx, "stock add: --q takes a whole number");
    if (q < 1) return refuse(ctx, "the quantity must be at least 1");
    if (q > INT32_MAX) return refuse(ctx, "the quantity is too large");

    StockItem row;
    row.Num = num;
    row.X = x == 0 ? 0.0 : x;
    row.Y = y == 0 ? 0.0 : y;
    row.Q = std::int32_t(q);
    row.QM = std::int32_t(q);
    row.N = opts.count("note") ? firstCharacters(trimText(opts["note"]), kStockNoteSize) : std::string();
    if (const std::string why = CheckNewStockItem(row); !why.empty()) return refuse(ctx, why);

    Database db(opts["db"], true);
    if (!db.ok()) return fail(ctx, "stock: " + db.error());
    code = inTransaction(ctx, db, [&] {
        const auto known = materialExists(db, num);
        if (!known) return fail(ctx, "stock: cannot read the catalogue: " + db.error());
        if (!*known) return refuse(ctx, "no material " + std::to_string(num) + " in the catalogue");
        StockBeforePost(row);
        Database::Statement st(db, "INSERT INTO rxMat (Num, X, Y, Q, QM, N) VALUES (?, ?, ?, ?, ?, ?)");
        st.bind(std::int64_t(row.Num)).bind(row.X).bind(row.Y).bind(row.Q).bind(row.QM).bind(row.N);
        if (st.step() != SQLITE_DONE) return fail(ctx, "stock add: nothing was changed: " + db.error());
        row.id = db.lastInsertId();
        return kExitOk;
    });
    if (code != kExitOk) return code;
    return printRows(ctx, opts, {row});
}

int runTake(Context& ctx, std::map<std::string, std::string>& opts) {
    for (const char* name : {"row", "q"})
        if (!opts.count(name)) return fail(ctx, std::string("stock take: --") + name + " is required\nusage: kalvex3-cli " + kUsage);
    long long id = 0, q = 0;
    if (!parseInt(opts["row"], LLONG_MIN, LLONG_MAX, id)) return fail(ctx, "stock take: --row takes a row id");
    if (!parseInt(opts["q"], LLONG_MIN, LLONG_MAX, q)) return fail(ctx, "stock take: --q takes a whole number");
    if (q < 1) return refuse(ctx, "the quantity to take must be at least 1");

    Database db(opts["db"], true);
    if (!db.ok()) return fail(ctx, "stock: " + db.error());
    StockItem row;
    const int code = inTransaction(ctx, db, [&] {
        {
            const std::string sql = std::string(kSelectRow) + " WHERE rowid = ?";
            Database::Statement st(db, sql.c_str());
            st.bind(std::int64_t(id));
            const int rc = st.step();
            if (rc == SQLITE_DONE) return refuse(ctx, "no stock row " + std::to_string(id));
            if (rc != SQLITE_ROW) return fail(ctx, "stock: cannot read the stock: " + db.error());
            row = st.row();
        }
        const std::string why = TakeFromStock(row, std::int32_t(std::min<long long>(q, INT32_MAX)));
        if (!why.empty()) return refuse(ctx, why);
        if (*row.Q == 0) {
            Database::Statement st(db, "DELETE FROM rxMat WHERE rowid = ?");
            st.bind(std::int64_t(id));
            if (st.step() != SQLITE_DONE) return fail(ctx, "stock take: nothing was changed: " + db.error());
        } else {
            Database::Statement st(db, "UPDATE rxMat SET Q = ?, QM = ? WHERE rowid = ?");
            st.bind(row.Q).bind(row.QM).bind(std::int64_t(id));
            if (st.step() != SQLITE_DONE) return fail(ctx, "stock take: nothing was changed: " + db.error());
        }
        return kExitOk;
    });
    if (code != kExitOk) return code;
    return printRows(ctx, opts, {row});
}

int runStock(Context& ctx) {
    if (ctx.args.empty()) return fail(ctx, "stock: which one: list, add or take?\nusage: kalvex3-cli " + kUsage);
    const std::string action = ctx.args.front();
    std::map<std::string, std::string> opts;
    std::vector<std::string> positional;
    std::string error;
    if (!parseOptions({ctx.args.begin() + 1, ctx.args.end()}, {}, opts, positional, error))
        return fail(ctx, "stock: " + error);
    if (!positional.empty()) return fail(ctx, "stock: unexpected argument " + positional[0] + "\nusage: kalvex3-cli " + kUsage);
    std::vector<std::string> known;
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
    if (action == "list") return runList(ctx, opts);
    if (action == "add") return runAdd(ctx, opts);
    return runTake(ctx, opts);
}

const RegisterCommand reg{{"stock", kShortUsage,
                           "list the stock, add a piece, take pieces (exit 1 when refused; no action for the forms)",
                           &runStock}};

}  // namespace
}  // namespace kalvex::cli
