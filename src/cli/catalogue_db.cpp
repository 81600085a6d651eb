/*
 * Reads the materials catalogue, the edge tape names and the stock rows of one material for the
 * batch tool. A text starting with a postgres scheme goes through the TDM data module when built
 * with server support; anything else is a SQLite file opened read-only. Each reader returns
 * nothing, with `error` set, on failure. The SQLite readers share openReadOnly, which waits up to
 * kBusyTimeoutMs for another program's lock, and busyCode and busyText turn a lock that outlasts
 * that wait into one message. Both catalogue paths sort their result with sortCatalogue.
 */
#include "cli/catalogue_db.h"

#include <cmath>

#include <sqlite3.h>

#include "cli/file_args.h"
#include "core/common/file_io.h"
#include "core/job/catalogue_order.h"

#if KALVEX_CLI_SERVER
#include <QCoreApplication>

#include "core/common/text.h"
#include "platform/database/server_uri.h"
#include "platform/database/tdm.h"
#include "platform/database/tdm_stock.h"
#endif

namespace kalvex::cli {

bool isServerText(const std::string& text) {
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    for (const char* scheme : {"postgresql://", "postgres://"})
        if (text.compare(start, std::string(scheme).size(), scheme) == 0) return true;
    return false;
}

#if KALVEX_CLI_SERVER
bool openDataModule(TDM& tdm, const std::string& dbPath, std::string& error) {
    // Qt finds its SQL driver plugins only with an application object.
    static int argc = 1;
    // Static because QCoreApplication keeps references to argc and argv for as long as it lives.
    static char name[] = "kalvex3-cli";
    static char* argv[] = {name, nullptr};
    // Never destroyed: it must outlive Qt's own statics at exit.
    if (!QCoreApplication::instance()) {
        new QCoreApplication(argc, argv);
        UsePointInNumbers();
    }
    // Only a file path is checked here, so a missing file is reported before it can reach
    // tdm.open; a server text goes straight to open.
    if (!isServerText(dbPath)) {
        if (auto problem = inputFileProblem(dbPath, "database")) {
            error = *problem;
            return false;
        }
        if (!fileExists(dbPath)) {
            error = "database not found: " + dbPath;
            return false;
        }
    }
    QString why;
    if (tdm.open(QString::fromStdString(dbPath).trimmed(), &why)) return true;
    error = "cannot open database " + dbPath + ": " + why.toStdString();
    // The hint is added only when the data module says a password was wanted.
    if (tdm.passwordRequired()) error += " (put the password in ~/.pgpass or PGPASSWORD)";
    return false;
}
#endif

namespace {

#if KALVEX_CLI_SERVER
// The password comes from ~/.pgpass (PGPASSFILE) or PGPASSWORD: a batch run
// has nobody to ask.
std::optional<Catalogue> readServerCatalogue(const std::string& text, std::string& error) {
    TDM tdm(QStringLiteral("kalvex-cli"));
    QString why;
    std::optional<std::vector<MaterialRow>> rows;
    if (!openDataModule(tdm, text, error)) {
        // openDataModule's own message is kept, behind the catalogue prefix.
        error = "cannot read the catalogue of " + text + ": " + error;
        return std::nullopt;
    }
    rows = tdm.materials(&why);
    if (!rows) {
        error = "cannot read the catalogue of " + text + ": " + why.toStdString();
        return std::nullopt;
    }
    Catalogue catalogue;
    for (const MaterialRow& r : *rows) {
        CatalogueMaterial m;
        m.Num = r.Num;
        m.Mat = r.Mat.toStdString();
        // A material without KW gets 0.0.
        m.KW = r.KW.value_or(0.0);
        catalogue.push_back(std::move(m));
    }
    sortCatalogue(catalogue);
    return catalogue;
}
#endif

}  // namespace

namespace {

// Only the low byte is compared, so extended codes built on SQLITE_BUSY or SQLITE_LOCKED count as
// busy too.
bool busyCode(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }

std::string busyText(const std::string& path) {
    // Integer division: 5000 ms gives "5 seconds".
    return "database " + path + " stayed locked by another program for " + std::to_string(kBusyTimeoutMs / 1000) +
           " seconds; try again when it has finished writing";
}

// Read-only: the batch tool never changes the database it reads. Nothing,
// with `error` set, when the file is missing or cannot be opened.
sqlite3* openReadOnly(const std::string& dbPath, std::string& error) {
    if (!fileExists(dbPath)) {
        error = "database not found: " + dbPath;
        return nullptr;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can leave a handle even when it fails, so it is closed here; a null
        // handle means allocation failed.
        error = "cannot open database " + dbPath + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // The desktop program may be writing: wait for its lock as its own
    // driver does, rather than failing at once.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return db;
}

}  // namespace

std::optional<Catalogue> readCatalogue(const std::string& dbPath, std::string& error) {
    if (isServerText(dbPath)) {
#if KALVEX_CLI_SERVER
        return readServerCatalogue(dbPath, error);
#else
        error = "this kalvex3-cli was built without Qt and cannot reach a database server: " + dbPath;
        return std::nullopt;
#endif
    }
    if (auto folder = inputFileProblem(dbPath, "database")) {
        error = *folder;
        return std::nullopt;
    }
    // Only readCatalogue runs inputFileProblem before opening.
    sqlite3* db = openReadOnly(dbPath, error);
    if (!db) return std::nullopt;
    sqlite3_stmt* st = nullptr;
    if (const int rc = sqlite3_prepare_v2(db, "SELECT Num, Mat, KW FROM rxOM", -1, &st, nullptr); rc != SQLITE_OK) {
        // A missing rxOM table makes prepare fail with "not a catalogue", unless the failure was a
        // lock.
        error = busyCode(rc) ? busyText(dbPath) : "not a catalogue database " + dbPath + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return std::nullopt;
    }
    Catalogue catalogue;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        CatalogueMaterial m;
        m.Num = sqlite3_column_int(st, 0);
        const unsigned char* name = sqlite3_column_text(st, 1);
        // A NULL name becomes an empty string.
        m.Mat = name ? reinterpret_cast<const char*>(name) : "";
        m.KW = sqlite3_column_double(st, 2);
        catalogue.push_back(std::move(m));
    }
    // The loop stops at the first code that is not a row; anything but SQLITE_DONE is an error,
    // and the rows read so far are dropped at the return below.
    if (rc != SQLITE_DONE)
        error = busyCode(rc) ? busyText(dbPath) : "cannot read the catalogue of " + dbPath + ": " + sqlite3_errmsg(db);
    // Statement and connection are freed on both the error and the success path before returning.
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (rc != SQLITE_DONE) return std::nullopt;
    sortCatalogue(catalogue);
    return catalogue;
}

std::optional<std::vector<std::string>> readEdgeTapes(const std::string& dbPath, std::string& error) {
    if (isServerText(dbPath)) {
#if KALVEX_CLI_SERVER
        TDM tdm(QStringLiteral("kalvex-cli-tapes"));
        if (!openDataModule(tdm, dbPath, error)) return std::nullopt;
        QString why;
        const auto rows = tdm.names(NameTable::Tapes, &why);
        if (!rows) {
            error = "cannot read the edge tapes of " + dbPath + ": " + why.toStdString();
            return std::nullopt;
        }
        std::vector<std::string> tapes;
        for (const NameRow& r : *rows) tapes.push_back(r.name.toStdString());
        return tapes;
#else
        error = "this kalvex3-cli was built without Qt and cannot reach a database server: " + dbPath;
        return std::nullopt;
#endif
    }
    sqlite3* db = openReadOnly(dbPath, error);
    if (!db) return std::nullopt;
    sqlite3_stmt* st = nullptr;
    // A catalogue without a tape table has no tapes: edge cells then name none.
    if (sqlite3_prepare_v2(db, "SELECT NameE FROM rxT ORDER BY NameE", -1, &st, nullptr) != SQLITE_OK) {
        // Every prepare failure lands here, a lock included, and gives an empty list with `error`
        // left unset.
        sqlite3_close(db);
        return std::vector<std::string>{};
    }
    std::vector<std::string> tapes;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(st, 0);
        // NULL names are skipped, so the list can be shorter than the table.
        if (name) tapes.emplace_back(reinterpret_cast<const char*>(name));
    }
    if (rc != SQLITE_DONE)
        error = busyCode(rc) ? busyText(dbPath) : "cannot read the edge tapes of " + dbPath + ": " + sqlite3_errmsg(db);
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (rc != SQLITE_DONE) return std::nullopt;
    return tapes;
}

std::optional<std::vector<StockItem>> readStockRows(const std::string& dbPath, std::int32_t num, std::string& error) {
    if (isServerText(dbPath)) {
#if KALVEX_CLI_SERVER
        TDM tdm(QStringLiteral("kalvex-cli-stock"));
        if (!openDataModule(tdm, dbPath, error)) return std::nullopt;
        QString why;
        auto rows = ReadStock(tdm, num, &why);
        // The rows from ReadStock are returned as they are; only their absence sets `error`.
        if (!rows) error = "cannot read the stock of " + dbPath + ": " + why.toStdString();
        return rows;
#else
        error = "this kalvex3-cli was built without Qt and cannot reach a database server: " + dbPath;
        return std::nullopt;
#endif
    }
    sqlite3* db = openReadOnly(dbPath, error);
    if (!db) return std::nullopt;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rowid, Num, X, Y, Q, QM, N FROM rxMat WHERE Num = ? ORDER BY rowid", -1, &st,
                           nullptr) != SQLITE_OK) {
        error = "no stock table in " + dbPath + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return std::nullopt;
    }
    // Binds `num` to the single '?' in the query.
    sqlite3_bind_int(st, 1, num);
    std::vector<StockItem> rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        StockItem r;
        r.id = sqlite3_column_int64(st, 0);
        r.Num = sqlite3_column_int(st, 1);
        // The window's reading rules: a value that is no value of its kind
        // (a Q beyond 32 bits, a text) is empty and marked damaged, never cut off.
        for (const int field : {STF_X, STF_Y}) {
            // Column field + 1: column 0 of the query is rowid. NULL leaves the value unset
            // without marking it.
            const int type = sqlite3_column_type(st, field + 1);
            if (type == SQLITE_NULL) continue;
            std::optional<double>& v = field == STF_X ? r.X : r.Y;
            // An integer or a float goes through StoredStockLength as a double; a text or blob is
            // marked damaged.
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
                v = StoredStockLength(r, field, sqlite3_column_double(st, field + 1));
            else
                MarkStockDamaged(r, field);
        }
        for (const int field : {STF_Q, STF_QM}) {
            const int type = sqlite3_column_type(st, field + 1);
            if (type == SQLITE_NULL) continue;
            std::optional<std::int32_t>& v = field == STF_Q ? r.Q : r.QM;
            const double d = sqlite3_column_double(st, field + 1);
            if (type == SQLITE_INTEGER)
                v = StoredStockInteger(r, field, sqlite3_column_int64(st, field + 1));
            else if (type == SQLITE_FLOAT && d == std::trunc(d) && std::fabs(d) < 9.2e18)
                v = StoredStockInteger(r, field, static_cast<std::int64_t>(d));
            else
                MarkStockDamaged(r, field);
        }
        const unsigned char* n = sqlite3_column_text(st, 6);
        // A NULL N becomes an empty string.
        r.N = n ? reinterpret_cast<const char*>(n) : "";
        rows.push_back(std::move(r));
    }
    // Unlike the other readers, a lock here gets the plain message, not busyText.
    if (rc != SQLITE_DONE) error = "cannot read the stock of " + dbPath + ": " + sqlite3_errmsg(db);
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (rc != SQLITE_DONE) return std::nullopt;
    return rows;
}

}  // namespace kalvex::cli
