/*
 * Saves the job between runs and restores it at start. SaveJobState checks the tables with
 * jobSaveProblem, then hands a tables producer and a shapes producer to replaceFiles in one call.
 * LoadJobState passes both files to recoverFileGroup, then reads the tables file record by record
 * into local vectors. It appends those rows only when every record was read and was in range, then
 * reads the shapes file on its own. Each file's outcome goes into its own status and damaged flag,
 * so one failing file does not stop the other.
 */
#include "core/files/job_state.h"

#include <array>
#include <filesystem>

#include "core/common/file_io.h"
#include "core/files/spec_file.h"
#include "core/files/read_support.h"
#include "core/files/spec_records.h"

namespace kalvex {

namespace {

// An empty folder gives the bare name, which is then resolved against the working directory.
std::string inFolder(const std::string& folder, const char* name) {
    if (folder.empty()) return name;
    return (std::filesystem::path(folder) / name).string();
}

// Every state-file message has the same shape: table row `first` and row 79 around the file name,
// shown with the error icon.
StatusMessage stateFileMessage(int first, const char* name, const MessageTable& table) {
    return {fileProblemText(table.text(first), name, table.text(79)), IconError, 20};
}

}  // namespace

bool SaveJobState(const std::string& programFolder, const JobTables& tables, const ShapeStore& shapes,
                  int decimals, std::string* error) {
    // Checked before writing: a state the next start would refuse must not
    // replace the one it can read.
    if (const std::string problem = jobSaveProblem(tables, shapes); !problem.empty()) {
        if (error) *error = problem;
        return false;
    }
    // Both producers go to replaceFiles together, so the tables and shapes files are replaced as
    // one pair; `decimals` affects only the tables records.
    return replaceFiles({{inFolder(programFolder, kJobStateTablesFile), jobRecordProducer(tables, decimals)},
                         {inFolder(programFolder, kJobStateShapesFile), shapeRecordProducer(shapes)}},
                        error);
}

JobStateLoadResult LoadJobState(const std::string& programFolder, JobTables& tables, ShapeStore& shapes,
                                const Catalogue& catalogue, const Options& options,
                                const MessageTable& table, std::optional<std::uint64_t> expectedTablesBytes) {
    JobStateLoadResult result;

    const std::string dat = inFolder(programFolder, kJobStateTablesFile);
    // Both state files pass through recoverFileGroup before either is examined, so the checks
    // below see whatever it leaves.
    recoverFileGroup({dat, inFolder(programFolder, kJobStateShapesFile)});
    // A pipe or device in a state file's place is said as such; the close
    // then refuses to write over it and asks.
    if (isNotRegular(pathKind(dat))) result.tablesStatus = stateFileMessage(kMsgNotRegularFile, kJobStateTablesFile, table);
    else switch (checkRecordFile(dat, kSpecRecordSize, kMaxSpecRecords, false)) {
        case RecordFileCheck::Missing:
            result.tablesStatus = stateFileMessage(78, kJobStateTablesFile, table);
            break;
        case RecordFileCheck::Damaged:
            result.tablesStatus = stateFileMessage(80, kJobStateTablesFile, table);
            // An empty file is what closing with empty tables writes.
            result.tablesDamaged = regularFileSize(dat).value_or(0) > 0;
            break;
        case RecordFileCheck::Ok: {
            // Integer division gives the number of whole records.
            const std::uint64_t count = *regularFileSize(dat) / kSpecRecordSize;
            RecordReader reader(dat, kSpecRecordSize);
            std::vector<SheetRow> sheets;
            std::vector<DetailRow> details;
            std::optional<int> last;
            std::array<std::uint8_t, kSpecRecordSize> buf{};
            // A reader that failed to open counts as an incomplete read, so the file is reported
            // damaged without any record being read.
            bool whole = reader.isOpen();
            for (std::uint64_t i = 0; whole && i < count; ++i) {
                if (!reader.next(buf.data())) {
                    whole = false;
                    break;
                }
                const SpecRecord r = decodeSpecRecord(buf);
                // An out-of-range record stops the read at once; its text goes to `problem`, and
                // rows collected so far are discarded at the check below.
                if (auto bad = recordOutOfRange(r, i)) {
                    result.problem = *bad;
                    whole = false;
                    break;
                }
                // Records with other tags are still decoded and range-checked, but they add no
                // row.
                if (r.Tag != 'M' && r.Tag != 'D') continue;
                // The name lookup is kept for `last`; the number lookup only decides whether the
                // row can be restored.
                const int byName = FindMaterialByName(catalogue, r.Name);
                if (byName < 0 && FindMaterialByNum(catalogue, r.Num) < 0) {
                    // The listed position counts every record in the file, skipped tags included,
                    // starting from 1.
                    result.rowsNotRestored.push_back(i + 1);
                    continue;
                }
                if (r.Tag == 'M') {
                    // The number passed is the row's place after appending: with 4 rows already in
                    // rxM and 2 collected, the new sheet gets 7.
                    sheets.push_back(sheetRowFromRecord(r, catalogue, options,
                                                        std::int32_t(tables.rxM.size() + sheets.size() + 1)));
                    // `last` holds the name match's picker position, or the Ind that the
                    // conversion gave when only the number matched.
                    last = byName >= 0 ? byName : sheets.back().Ind;
                } else {
                    DetailRow d = detailRowFromRecord(r, catalogue, options,
                                                      std::int32_t(tables.rxD.size() + details.size() + 1));
                    // PostDetail runs with a throwaway edit state, so restoring leaves no editing
                    // state behind; LoadJobState takes none from the caller.
                    d.NameE.clear();
                    JobEditState unused;
                    PostDetail(d, options, unused);
                    last = byName >= 0 ? byName : d.Ind;
                    details.push_back(std::move(d));
                }
            }
            // Nothing collected is appended here, so a damaged file leaves the tables exactly as
            // they were.
            if (!whole) {
                result.tablesStatus = stateFileMessage(80, kJobStateTablesFile, table);
                result.tablesDamaged = true;
                break;
            }
            // Whole records, but fewer than were written: the rest was cut off.
            if (expectedTablesBytes && count * kSpecRecordSize < *expectedTablesBytes) {
                result.tablesStatus = stateFileMessage(80, kJobStateTablesFile, table);
                result.tablesDamaged = true;
                result.problem = "the file holds " + std::to_string(count) + " records of the " +
                                 std::to_string(*expectedTablesBytes / kSpecRecordSize) + " written";
            }
            for (SheetRow& s : sheets) tables.rxM.append(std::move(s));
            for (DetailRow& d : details) tables.rxD.append(std::move(d));
            result.sheetsLoaded = sheets.size();
            result.detailsLoaded = details.size();
            // `last` stays unset when no M or D row was restored.
            result.lastMaterial = last;
            break;
        }
    }

    // The shapes file is checked whatever happened to the tables file.
    const std::string dac = inFolder(programFolder, kJobStateShapesFile);
    if (isNotRegular(pathKind(dac))) result.shapesStatus = stateFileMessage(kMsgNotRegularFile, kJobStateShapesFile, table);
    else switch (checkRecordFile(dac, kShapeFileRecordSize, kMaxShapeFileRecords, false)) {
        case RecordFileCheck::Missing:
            result.shapesStatus = stateFileMessage(78, kJobStateShapesFile, table);
            break;
        case RecordFileCheck::Damaged:
            result.shapesStatus = stateFileMessage(80, kJobStateShapesFile, table);
            // A job without outlines writes an empty file.
            result.shapesDamaged = regularFileSize(dac).value_or(0) > 0;
            break;
        case RecordFileCheck::Ok:
            // The store is replaced only by a successful read; a failed read leaves the caller's
            // shapes untouched.
            if (auto read = readShapeFile(dac, false)) {
                shapes = std::move(*read);
            } else {
                result.shapesStatus = stateFileMessage(80, kJobStateShapesFile, table);
                result.shapesDamaged = true;
            }
            break;
    }
    return result;
}

}  // namespace kalvex
