#pragma once
// The options shared by the commands that read jobs: the catalogue database
// and the program options that shape the rows read.

#include <string>

#include "cli/cli.h"
#include "core/files/batch.h"

namespace kalvex {
class JsonWriter;
}

namespace kalvex::cli {

// Names of the options readJobSetup takes, for show handlers.
extern const std::vector<std::string> kJobSetupOptions;

// Fills `setup` from --db (required), --decimals, --saw-width, --order-column,
// --sheet-material and --detail-material; false with `error` set otherwise.
// Options not given take their defaults.
bool readJobSetup(const std::map<std::string, std::string>& options, const std::string& programFolder,
                  JobReadSetup& setup, std::string& error);

// A job file's rows whose material number the catalogue does not hold get
// the first material when the window reads the file; a script must not get
// a layout of the wrong board, so the tool refuses the job (exit 1) naming
// them, and `show` warns.
inline constexpr const char* kRemappedWords = "material numbers not in the catalogue: ";
int refuseRemapped(Context& ctx, const std::string& command, const std::vector<RemappedRow>& rows);

// An option's value as a whole number or a finite number within [lo, hi].
bool parseInt(const std::string& text, long long lo, long long hi, long long& out);
bool parseNumber(const std::string& text, double lo, double hi, double& out);

// Splits "--name value" pairs; a name in `flags` takes no value.
bool parseOptions(const std::vector<std::string>& args, const std::vector<std::string>& flags,
                  std::map<std::string, std::string>& options, std::vector<std::string>& positional,
                  std::string& error);

// The rows and outline records of a job as JSON arrays under "sheets",
// "details" and "shapes" of the object being written.
void writeJobRows(JsonWriter& json, const JobTables& tables, const ShapeStore& shapes);
void writeShapeRecord(JsonWriter& json, const ShapeRecord& r);
// One detail row under the field names of the "details" array.
void writeDetailRow(JsonWriter& json, const DetailRow& r);

}  // namespace kalvex::cli
