/*
 * Saves a job as a pair of files and adds a saved pair to the open job. The main file holds sheet
 * ('M') and detail ('D') records, and its companion holds outline records under the main name with
 * "a" appended. A save checks row counts, outline counts and value ranges before both files are
 * replaced together. An add first recovers an interrupted save and refuses non-regular paths. It
 * then reads the whole companion, reads the main file record by record into rows, gives each
 * outlined detail a fresh shape identifier, and only after all that appends the rows to the
 * tables. Rows whose stored material number is not in the catalogue are reported through the
 * remapped list.
 */
#include "core/files/spec_file.h"

#include "core/job/text_loss.h"

#include <array>
#include <set>

#include "core/common/cp1251.h"
#include "core/common/file_io.h"
#include "core/common/rounding.h"
#include "core/job/value_limits.h"

namespace kalvex {

namespace {

// A blank or all-space stored tape name becomes "-"; any other name is kept exactly as stored,
// untrimmed.
std::string tapeName(const std::string& stored) { return trimText(stored).empty() ? "-" : stored; }

// A zero byte means no kind and gives an empty text; any other byte is a single cp1251 character
// converted to UTF-8.
std::string kindText(std::uint8_t c) { return c == 0 ? std::string() : cp1251ToUtf8(std::string(1, char(c))); }

double rounded(float v, int decimals) { return roundTo(double(v), decimals); }

// Marks cleared, then the last row current and marked.
template <class Row>
void markLastRow(JobTable<Row>& t) {
    // For an empty table the marks are still cleared, but current is left as it was.
    t.marked.clear();
    if (t.rows.empty()) return;
    t.current = int(t.rows.size()) - 1;
    t.marked.insert(t.rows.size() - 1);
}

}  // namespace

SpecFileNames specFileNamesForSave(const std::string& chosen) {
    SpecFileNames names;
    // The suffix test is case-sensitive: "job.SPC" does not match, so it becomes "job.SPC.spc".
    const bool hasSuffix = chosen.size() >= 4 && chosen.compare(chosen.size() - 4, 4, ".spc") == 0;
    names.main = hasSuffix ? chosen : chosen + ".spc";
    names.companion = specCompanionName(names.main);
    return names;
}

// "job.spc" gives "job.spca" before the lookup that matches an existing file's letter case.
std::string specCompanionName(const std::string& mainName) { return existingNameIgnoringCase(mainName + "a"); }

// Only the main file's existence asks for confirmation; an existing companion alone does not.
bool specSaveNeedsConfirmation(const SpecFileNames& names) { return fileExists(names.main); }

std::string specOverwriteQuestion(const MessageTable& table) { return table.text(85); }

SpecSaveResult SaveSpecification(const SpecFileNames& names, const JobTables& tables, const ShapeStore& shapes,
                                 int decimals, const MessageTable& table) {
    SpecSaveResult result;
    // Empty tables return an unsaved result with no error and no status, so nothing is written.
    if (tables.rxM.empty() && tables.rxD.empty()) return result;
    result.error = jobSaveProblem(tables, shapes);
    if (!result.error.empty()) return result;
    // Every check has passed before this point, so a refused job leaves both files on disk
    // untouched; on failure replaceFiles fills result.error and saved stays false.
    if (!replaceFiles({{names.main, jobRecordProducer(tables, decimals)}, {names.companion, shapeRecordProducer(shapes)}},
                      &result.error))
        return result;
    result.saved = true;
    result.status = {table.text(86) + " \"" + names.main + "\" " + table.text(87), IconInfo, 20};
    // Saved, but not every character: say which and where, with the error picture.
    if (const auto losses = TextLosses(tables); !losses.empty()) {
        result.status.text += ". " + SavedTextLossesNote(losses, table);
        result.status.icon = IconError;
    }
    return result;
}

// The checks run in order: total rows, then outline records, then value ranges. The first problem
// found is returned, and an empty text means the job may be saved.
std::string jobSaveProblem(const JobTables& tables, const ShapeStore& shapes, std::uint64_t maxRows,
                           std::uint64_t maxShapes) {
    const std::uint64_t rows = tables.rxM.size() + tables.rxD.size();
    if (rows > maxRows) return tooManyRecordsText("the job", rows, maxRows);
    if (shapes.size() > maxShapes) return tooManyRecordsText("the outline store", shapes.size(), maxShapes);
    if (auto bad = firstValueOutOfRange(tables, true)) return "cannot save " + *bad;
    return {};
}

// Records other than 'M' and 'D' are never checked. The index is shown 1-based, so the fifth
// record, a detail with a bad X, is named "record 5 (detail)".
std::optional<std::string> recordOutOfRange(const SpecRecord& r, std::uint64_t index) {
    if (r.Tag != 'M' && r.Tag != 'D') return std::nullopt;
    const std::string what = "record " + std::to_string(index + 1) + (r.Tag == 'M' ? " (sheet)" : " (detail)");
    std::pair<const char*, float> fields[] = {{"X", r.X}, {"Y", r.Y}, {"TL", r.TL}, {"TT", r.TT}, {"TR", r.TR}, {"TB", r.TB}};
    // A detail record's trim places carry no meaning.
    const std::size_t used = r.Tag == 'M' ? 6 : 2;
    // Only the first `used` fields are tested: X and Y for a detail, all six for a sheet.
    for (std::size_t i = 0; i < used; ++i)
        if (!lengthInRange(fields[i].second)) return valueOutOfRangeText(what, fields[i].first, fields[i].second);
    return std::nullopt;
}

// `nc` is the row number the caller assigns. Sizes and trims are widened from float and rounded to
// Options::Decimals.
SheetRow sheetRowFromRecord(const SpecRecord& r, const Catalogue& catalogue, const Options& options,
                            std::int32_t nc) {
    const int decimals = options.Decimals;
    SheetRow row;
    row.NC = nc;
    row.X = rounded(r.X, decimals);
    row.Y = rounded(r.Y, decimals);
    row.TL = rounded(r.TL, decimals);
    row.TT = rounded(r.TT, decimals);
    row.TR = rounded(r.TR, decimals);
    row.TB = rounded(r.TB, decimals);
    row.Q = r.Q;
    row.PT = r.PT;
    row.PRT = r.PRT;
    // The material is settled before the kerf is looked up, because the kerf comes from the
    // settled name, not from the stored one.
    settleMaterial(row, catalogue, r.Num, r.Name);
    // The kerf of the settled material: the one the calculation will use
    // (a material renamed since the file was saved keeps its kerf).
    row.KW = SheetKerfWidth(options, catalogue, row.Name);
    row.Note = r.Note;
    return row;
}

DetailRow detailRowFromRecord(const SpecRecord& r, const Catalogue& catalogue, const Options& options,
                              std::int32_t nc) {
    const int decimals = options.Decimals;
    DetailRow row;
    row.NC = nc;
    row.X = rounded(r.X, decimals);
    row.Y = rounded(r.Y, decimals);
    row.Q = r.Q;
    settleMaterial(row, catalogue, r.Num, r.Name);
    row.Note = r.Note;
    row.Rotation = r.Rotation;
    row.NameE = r.NameE;
    row.NF = r.NF;
    row.Fold = r.Fold;
    row.EL = r.EL;
    row.ET = r.ET;
    row.ER = r.ER;
    row.EB = r.EB;
    row.NameEL = tapeName(r.NameEL);
    row.NameET = tapeName(r.NameET);
    row.NameER = tapeName(r.NameER);
    row.NameEB = tapeName(r.NameEB);
    row.PD = kindText(r.PD);
    row.SetZ = r.SetZ;
    row.Zakaz = r.Zakaz;
    // A longer note is cut to its first 30 characters when read.
    row.NoteG = firstCharacters(r.NoteG, 30);  // the table's field holds 30 characters
    row.Dist1 = r.Dist1;
    return row;
}

// A path that is missing or not a regular file is Missing. An empty file is Ok only when
// emptyAllowed is set. Otherwise the size must be a whole number of records and no more than
// maxRecords: with records of 100 bytes, 250 bytes is Damaged.
RecordFileCheck checkRecordFile(const std::string& path, std::size_t recordSize, std::uint64_t maxRecords,
                                bool emptyAllowed) {
    const auto size = regularFileSize(path);
    if (!size) return RecordFileCheck::Missing;
    if (*size == 0) return emptyAllowed ? RecordFileCheck::Ok : RecordFileCheck::Damaged;
    if (*size % recordSize != 0 || *size / recordSize > maxRecords) return RecordFileCheck::Damaged;
    return RecordFileCheck::Ok;
}

std::optional<ShapeStore> readShapeFile(const std::string& path, bool emptyAllowed) {
    if (checkRecordFile(path, kShapeFileRecordSize, kMaxShapeFileRecords, emptyAllowed) != RecordFileCheck::Ok)
        return std::nullopt;
    // The record count comes from the size that was just checked. Any short read fails the whole
    // file, so a partial store is never returned.
    const std::uint64_t count = *regularFileSize(path) / kShapeFileRecordSize;
    RecordReader reader(path, kShapeFileRecordSize);
    if (!reader.isOpen()) return std::nullopt;
    ShapeStore out;
    out.reserve(std::size_t(count));
    std::array<std::uint8_t, kShapeFileRecordSize> buf{};
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!reader.next(buf.data())) return std::nullopt;
        out.push_back(decodeShapeRecord(buf));
    }
    return out;
}

SpecAddResult AddSpecification(const std::string& fileName, JobTables& tables, ShapeStore& shapes,
                               const Catalogue& catalogue, const Options& options, JobEditState& editState,
                               const ShapeIdSource& newShapeId, const MessageTable& table) {
    // Nothing reaches the tables or the store until every check and read below has passed. Each
    // early return leaves the status set and added false.
    SpecAddResult result;

    // Outline pass: a companion that is there must be whole.
    const std::string companion = specCompanionName(fileName);
    // A save of this pair that was cut short is undone first.
    recoverFileGroup({fileName, companion});
    // A pipe or a device in the place of either file is refused before it is
    // opened; a missing companion only means a job without outlines.
    if (auto why = unreadableFileMessage(fileName, table)) {
        result.status = *why;
        return result;
    }
    // A missing companion is allowed. A non-regular one is refused, and a regular one must read
    // whole, or the add stops before the main file is opened.
    const PathKind companionKind = pathKind(companion);
    if (isNotRegular(companionKind)) {
        result.status = notRegularFileMessage(companion, table);
        return result;
    }
    ShapeStore pending;
    if (companionKind == PathKind::Regular) {
        auto read = readShapeFile(companion, true);
        if (!read) {
            result.status = damagedFileMessage(companion, table);
            return result;
        }
        pending = std::move(*read);
    }

    // Unlike the companion, an empty main file counts as damaged.
    switch (checkRecordFile(fileName, kSpecRecordSize, kMaxSpecRecords, false)) {
        case RecordFileCheck::Missing:
            result.status = missingFileMessage(fileName, table);
            return result;
        case RecordFileCheck::Damaged:
            result.status = damagedFileMessage(fileName, table);
            return result;
        case RecordFileCheck::Ok:
            break;
    }
    RecordReader reader(fileName, kSpecRecordSize);
    if (!reader.isOpen()) {
        result.status = damagedFileMessage(fileName, table);
        return result;
    }

    // Records are collected first; a read error after the checks keeps those
    // read so far and shows nothing, as the program always did.
    std::vector<SheetRow> sheets;
    std::vector<DetailRow> details;
    std::array<std::uint8_t, kSpecRecordSize> buf{};
    bool readToEnd = true;
    // The loop count is taken from the checked size. A failed read stops the loop and keeps the
    // rows collected so far.
    const std::uint64_t count = *regularFileSize(fileName) / kSpecRecordSize;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!reader.next(buf.data())) {
            readToEnd = false;
            break;
        }
        const SpecRecord r = decodeSpecRecord(buf);
        // A size no sheet can have is damage, not a job: nothing is added.
        if (auto bad = recordOutOfRange(r, i)) {
            result.status = damagedFileMessage(fileName, table);
            result.problem = *bad;
            return result;
        }
        // Row numbers continue after the existing rows and those already collected: with 3 sheets
        // in the table, the file's first sheet gets NC 4.
        if (r.Tag == 'M') {
            sheets.push_back(sheetRowFromRecord(r, catalogue, options,
                                                std::int32_t(tables.rxM.size() + sheets.size() + 1)));
        } else if (r.Tag == 'D') {
            details.push_back(detailRowFromRecord(r, catalogue, options,
                                                  std::int32_t(tables.rxD.size() + details.size() + 1)));
        }
        // A row is listed here when its stored material number is missing from the catalogue. Its
        // 1-based table position is the one it will have once appended (with 10 details in the
        // table, the file's third detail is 13). The stored number and trimmed name are kept for
        // the message.
        if ((r.Tag == 'M' || r.Tag == 'D') && FindMaterialByNum(catalogue, r.Num) < 0)
            result.remapped.push_back({r.Tag == 'M', r.Tag == 'M' ? tables.rxM.size() + sheets.size()
                                                                  : tables.rxD.size() + details.size(),
                                       r.Num, trimText(r.Name)});
    }

    // A file of whole records none of which is a sheet or a detail (garbage,
    // a text file of the right length) adds nothing and must not say it did.
    if (sheets.empty() && details.empty()) {
        result.status = damagedFileMessage(fileName, table);
        return result;
    }

    // Fresh identifiers for the outlines; an identifier already in use is
    // drawn again so that two details never share one outline.
    std::set<std::int32_t> taken;
    // Identifiers already in the store are taken. Each new identifier is added as well, so later
    // details from the same file avoid it. After 100 redraws the last draw is used as it is.
    for (const ShapeRecord& s : shapes) taken.insert(s.id);
    ShapeStore claimed;
    std::vector<bool> moved(pending.size(), false);
    // Only details whose kind is "A" get an outline; every other detail keeps its stored Fold.
    for (DetailRow& d : details) {
        if (d.PD != "A") continue;
        std::int32_t id = newShapeId();
        for (int tries = 0; taken.count(id) && tries < 100; ++tries) id = newShapeId();
        taken.insert(id);
        bool matched = false;
        // Every pending record carrying the detail's stored Fold is copied under the new
        // identifier, so an outline of several records moves whole. `moved` stops a record from
        // being claimed again by a later detail that stored the same Fold.
        for (std::size_t i = 0; i < pending.size(); ++i) {
            if (moved[i] || pending[i].id != d.Fold) continue;
            ShapeRecord s = pending[i];
            s.id = id;
            claimed.push_back(s);
            moved[i] = true;
            matched = true;
        }
        // A detail whose outline was not found in the companion gets Fold 0.
        d.Fold = matched ? id : 0;
    }

    // Details are posted in file order before they are appended, so editState ends as it stands
    // after the file's last detail.
    for (DetailRow& d : details) PostDetail(d, options, editState);

    // Marks are cleared even when the read stopped early. Reserving first means each table grows
    // at most once for the whole append.
    tables.rxM.marked.clear();
    tables.rxD.marked.clear();
    tables.rxM.rows.reserve(tables.rxM.size() + sheets.size());
    tables.rxD.rows.reserve(tables.rxD.size() + details.size());
    for (SheetRow& s : sheets) tables.rxM.append(std::move(s));
    for (DetailRow& d : details) tables.rxD.append(std::move(d));
    shapes.insert(shapes.end(), claimed.begin(), claimed.end());
    result.sheetsAdded = sheets.size();
    result.detailsAdded = details.size();
    result.shapeRecordsAdded = claimed.size();
    result.added = true;
    // After a read cut short, the rows read so far are kept, but the status stays empty and no row
    // is marked.
    if (!readToEnd) return result;
    markLastRow(tables.rxM);
    markLastRow(tables.rxD);
    result.status = projectAddedMessage(fileName, table);
    return result;
}

// Rows are grouped by stored material number, in first-seen order, by a linear search over the
// numbers seen so far. The label comes from the first row with that number. For example, a sheet
// row 4 and a detail row 2, both stored as "Oak" No 7, become one entry "Oak, No 7" listing sheet
// 4 and detail 2.
std::string RemappedRowsText(const std::vector<RemappedRow>& rows) {
    std::vector<GoneMaterial> byMaterial;
    std::vector<std::int32_t> nums;
    for (const RemappedRow& r : rows) {
        std::size_t at = 0;
        while (at < nums.size() && nums[at] != r.storedNum) ++at;
        if (at == nums.size()) {
            nums.push_back(r.storedNum);
            // An empty stored name leaves only "No N" as the label.
            byMaterial.push_back({r.storedName + (r.storedName.empty() ? "" : ", ") + "No " + std::to_string(r.storedNum),
                                  {}, {}});
        }
        (r.sheet ? byMaterial[at].sheetRows : byMaterial[at].detailRows).push_back(int(r.row));
    }
    return GoneMaterialsText(byMaterial);
}

}  // namespace kalvex
