#pragma once
// The specification file ".spc" and its outline companion ".spca": saving
// the job tables and the shape store, and adding a saved job to them.

#include <cstddef>
#include <string>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/common/shape_record.h"
#include "core/common/status.h"
#include "core/files/read_support.h"
#include "core/files/record_limits.h"
#include "core/files/spec_records.h"
#include "core/job/catalogue.h"
#include "core/job/tables.h"

namespace kalvex {

// The limits the writers check and the readers apply (record_limits.h).
inline constexpr std::uint64_t kMaxSpecRecords = kMaxJobRows;
inline constexpr std::uint64_t kMaxShapeFileRecords = kMaxShapeRecords;

struct SpecFileNames {
    std::string main;       // ends in ".spc"
    std::string companion;  // main + "a"
};

// The names a save writes for the name the dialog gave: ".spc" is appended
// unless the name already ends in exactly ".spc" (case-sensitive).
SpecFileNames specFileNamesForSave(const std::string& chosen);
// The companion of a main file: its name followed by "a", or the file that
// differs from that only in letter case.
std::string specCompanionName(const std::string& mainName);
// True when saving must first ask the overwrite question.
bool specSaveNeedsConfirmation(const SpecFileNames& names);
// "Такой файл существует. Перезаписать" / "Such File Exists. To Rewrite" (Yes/No).
std::string specOverwriteQuestion(const MessageTable& table = messages());

struct SpecSaveResult {
    bool saved = false;     // both files written
    StatusMessage status;   // success message; empty when nothing was saved
    std::string error;      // why a write failed (not shown by the program)
};

// Replaces both files together (replaceFiles). With both tables empty
// nothing happens. A job beyond the record limits, or with a size or trim a
// file cannot carry, is refused before anything is written. A failed save
// shows no message (`error` says why) and leaves both old files as they were.
SpecSaveResult SaveSpecification(const SpecFileNames& names, const JobTables& tables, const ShapeStore& shapes,
                                 int decimals, const MessageTable& table = messages());

// The checks a save makes before writing: the error text, or empty.
std::string jobSaveProblem(const JobTables& tables, const ShapeStore& shapes, std::uint64_t maxRows = kMaxJobRows,
                           std::uint64_t maxShapes = kMaxShapeRecords);

// A sheet or detail record whose sizes or trims are out of range, named by
// its position (`index` from 0); nothing for a sound record or another tag.
std::optional<std::string> recordOutOfRange(const SpecRecord& r, std::uint64_t index);

// A row whose stored material number the catalogue does not hold: it was
// given the picker's first material, as the window reads files.
struct RemappedRow {
    bool sheet = false;
    std::size_t row = 0;      // 1-based among the file's rows of its kind
    std::int32_t storedNum = 0;
    std::string storedName;
};

// The rows by stored material: "\"Oak 22, No 99\" (sheet rows 2, detail rows 1, 3)".
std::string RemappedRowsText(const std::vector<RemappedRow>& rows);

struct SpecAddResult {
    bool added = false;
    StatusMessage status;
    std::string problem;    // what made the file count as damaged, when known
    std::size_t sheetsAdded = 0, detailsAdded = 0, shapeRecordsAdded = 0;
    std::vector<RemappedRow> remapped;
};

// AddSpecification: appends the saved job to the tables and its claimed
// outlines to the shape store. On any of the failures nothing changes; a
// pipe, device or folder in the place of the file or of its ".spca" is one
// ("Not a regular file"), while a missing ".spca" only means no outlines.
// Every "A" detail gets a fresh shape identifier from `newShapeId`.
// Every detail is posted (PostDetail), so `editState` follows the last one.
SpecAddResult AddSpecification(const std::string& fileName, JobTables& tables, ShapeStore& shapes,
                               const Catalogue& catalogue, const Options& options, JobEditState& editState,
                               const ShapeIdSource& newShapeId, const MessageTable& table = messages());

// Rows as a specification (and the job state) restore them from a record,
// sizes rounded to the option Decimals. `nc` is the row number the appended
// row receives. A detail row is not yet posted.
SheetRow sheetRowFromRecord(const SpecRecord& r, const Catalogue& catalogue, const Options& options,
                            std::int32_t nc);
DetailRow detailRowFromRecord(const SpecRecord& r, const Catalogue& catalogue, const Options& options,
                              std::int32_t nc);

enum class RecordFileCheck { Ok, Missing, Damaged };
// Whether a file of fixed-size records may be read: it exists, is not empty
// (unless `emptyAllowed`), holds whole records and at most maxRecords of them.
RecordFileCheck checkRecordFile(const std::string& path, std::size_t recordSize, std::uint64_t maxRecords,
                                bool emptyAllowed);

// Reads a whole outline file; nothing when it is missing, damaged or too large.
std::optional<ShapeStore> readShapeFile(const std::string& path, bool emptyAllowed);

}  // namespace kalvex
