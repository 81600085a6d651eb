#include "cli/catalogue_db.h"

#include <sqlite3.h>

#include "cli/file_args.h"
#include "core/common/file_io.h"
#include "core/job/catalogue_order.h"

namespace kalvex::cli {

namespace {

bool busyCode(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }

std::string busyText(const std::string& path) {
    return "database " + path + " stayed locked by another program for " + std::to_string(kBusyTimeoutMs / 1000) +
           " seconds; try again when it has finished writing";
}

}  // namespace

std::optional<Catalogue> readCatalogue(const std::string& dbPath, std::string& error) {
    if (auto folder = inputFileProblem(dbPath, "database")) {
        error = *folder;
        return std::nullopt;
    }
    if (!fileExists(dbPath)) {
        error = "database not found: " + dbPath;
        return std::nullopt;
    }
    sqlite3* db = nullptr;
    // Read-only: the batch tool never changes the catalogue.
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = "cannot open database " + dbPath + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return std::nullopt;
    }
    // The desktop program may be writing: wait for its lock as its own
    // driver does, rather than failing at once.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_stmt* st = nullptr;
    if (const int rc = sqlite3_prepare_v2(db, "SELECT Num, Mat, KW FROM rxOM", -1, &st, nullptr); rc != SQLITE_OK) {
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
        m.Mat = name ? reinterpret_cast<const char*>(name) : "";
        m.KW = sqlite3_column_double(st, 2);
        catalogue.push_back(std::move(m));
    }
    if (rc != SQLITE_DONE)
        error = busyCode(rc) ? busyText(dbPath) : "cannot read the catalogue of " + dbPath + ": " + sqlite3_errmsg(db);
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (rc != SQLITE_DONE) return std::nullopt;
    sortCatalogue(catalogue);
    return catalogue;
}

}  // namespace kalvex::cli
