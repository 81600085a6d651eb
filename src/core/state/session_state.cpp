/*
 * Saves and restores the working session: job tables, shapes, optionally the shown layout with its
 * kerf file, and a short note file that ties them together. takeSessionSnapshot encodes everything
 * to bytes, either directly or from a SessionCopy made by copySession. writeSessionSnapshot passes
 * all files to replaceFiles as one group, with the note last. loadSession recovers that group,
 * checks the note against the tables file size, loads the job, and gathers any damage into one
 * status message, keeping copies of damaged files. layoutStateToRestore then says whether a layout
 * file should be read.
 */
#include "core/state/session_state.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/common/file_io.h"
#include "core/diagrams/layout_file.h"
#include "core/files/read_support.h"
#include "core/files/spec_file.h"
#include "core/files/spec_records.h"

namespace kalvex {

namespace {

// A note whose first line differs from this is rejected.
constexpr const char* kNoteFirstLine = "Kalvex3 session 1";
// Notes larger than this are refused both by readWholeFile and by decodeSessionNote.
constexpr std::uint64_t kMaxNoteBytes = 64 * 1024;
// How many record numbers a message lists before it stops.
constexpr std::size_t kListedRows = 10;

constexpr int kMsgCopyKept = 366;
constexpr int kMsgRowsNotRestored = 367;
constexpr int kMsgCopyNotKept = 371;

// An empty folder gives the bare name, so the path is relative to the current directory.
std::string inFolder(const std::string& folder, const char* name) {
    if (folder.empty()) return name;
    return (std::filesystem::path(folder) / name).string();
}

// Joins texts with ". " and turns the message into a 20-second error. Empty texts change nothing,
// so a message that gets none keeps its defaults.
void append(StatusMessage& m, const std::string& text) {
    if (text.empty()) return;
    m.text += m.text.empty() ? text : ". " + text;
    m.icon = IconError;
    m.seconds = 20;
}

std::string fileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

SessionFiles sessionFilesIn(const std::string& folder) {
    return {inFolder(folder, kJobStateTablesFile), inFolder(folder, kJobStateShapesFile),
            inFolder(folder, kLayoutStateFile), inFolder(folder, kLayoutStateKerfFile),
            inFolder(folder, kStateNoteFile)};
}

// Line breaks in the history entry become spaces, so the entry stays on its one line. For 1234
// table bytes with a layout, the lines are the first line, "tables 1234", "layout 1", then "entry"
// and the text.
std::string encodeSessionNote(const SessionNote& note) {
    std::string entry;
    for (char c : note.historyEntry) entry += (c == '\n' || c == '\r') ? ' ' : c;
    return std::string(kNoteFirstLine) + "\ntables " + std::to_string(note.tablesBytes) + "\nlayout " +
           (note.hasLayout ? "1" : "0") + "\nentry " + entry + "\n";
}

// Keys may come in any order, unknown keys are ignored, and a repeated key overwrites the earlier
// one. "tables" and "layout" are both required; a missing "entry" leaves the entry empty.
std::optional<SessionNote> decodeSessionNote(std::string_view text) {
    if (text.size() > kMaxNoteBytes) return std::nullopt;
    std::istringstream in{std::string(text)};
    std::string line;
    if (!std::getline(in, line) || line != kNoteFirstLine) return std::nullopt;
    SessionNote note;
    bool tables = false, layout = false;
    while (std::getline(in, line)) {
        const std::size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        if (key == "tables") {
            // At most 19 digits keeps stoull within 64 bits; a 20-digit value could exceed the
            // range and throw.
            if (value.empty() || value.size() > 19 || value.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            note.tablesBytes = std::stoull(value);
            tables = true;
        } else if (key == "layout") {
            if (value != "0" && value != "1") return std::nullopt;
            note.hasLayout = value == "1";
            layout = true;
        } else if (key == "entry") {
            note.historyEntry = value;
        }
    }
    if (!tables || !layout) return std::nullopt;
    return note;
}

// Returns false with the problem text, leaving out untouched, when jobSaveProblem objects. The
// layout is added only when its slot is not busy and its record count is within kMaxLayoutRecords;
// otherwise hasLayout stays false.
bool takeSessionSnapshot(const JobTables& tables, const ShapeStore& shapes, int decimals,
                         const std::optional<ShownLayout>& layout, const Catalogue& catalogue,
                         SessionSnapshot& out, std::string* error) {
    if (const std::string problem = jobSaveProblem(tables, shapes); !problem.empty()) {
        if (error) *error = problem;
        return false;
    }
    out = {};
    out.tables = encodeJobRecords(tables, decimals);
    out.shapes = encodeShapeRecords(shapes);
    // The encoded tables size is stored so loadSession can match it against the tables file on
    // disk.
    out.note.tablesBytes = out.tables.size();
    if (layout && layout->store && !layout->store->slotBusy(layout->slot) &&
        LayoutRecordCount(*layout->store, layout->slot, catalogue) <= kMaxLayoutRecords) {
        out.layout = EncodeLayoutRecords(*layout->store, layout->slot, catalogue, layout->header);
        out.layoutKerf = EncodeKerfFile(catalogue, layout->store, layout->slot);
        out.note.hasLayout = true;
        out.note.historyEntry = layout->historyEntry;
    }
    return true;
}

// Copies the job and catalogue, and only the shown slot plus the store-wide counters and kerf
// data, into a new LayoutStore. The copy's ShownLayout points at that new store, so a later
// snapshot reads only the copy.
std::shared_ptr<SessionCopy> copySession(const JobTables& tables, const ShapeStore& shapes, int decimals,
                                         const std::optional<ShownLayout>& layout, const Catalogue& catalogue) {
    auto copy = std::make_shared<SessionCopy>();
    copy->tables = tables;
    copy->shapes = shapes;
    copy->decimals = decimals;
    copy->catalogue = catalogue;
    if (layout && layout->store && !layout->store->slotBusy(layout->slot)) {
        const LayoutStore& from = *layout->store;
        copy->store = std::make_shared<LayoutStore>();
        LayoutStore& to = *copy->store;
        to.slot(layout->slot) = from.slot(layout->slot);
        to.SheetCount = from.SheetCount;
        to.DetailCount = from.DetailCount;
        to.MaterialKerf = from.MaterialKerf;
        to.MaterialNum = from.MaterialNum;
        to.LayoutSawWidth = from.LayoutSawWidth;
        to.ShownSlot = from.ShownSlot;
        to.NextSlot = from.NextSlot;
        copy->layout = ShownLayout{&to, layout->slot, layout->header, layout->historyEntry};
    }
    return copy;
}

bool takeSessionSnapshot(const SessionCopy& copy, SessionSnapshot& out, std::string* error) {
    return takeSessionSnapshot(copy.tables, copy.shapes, copy.decimals, copy.layout, copy.catalogue, out, error);
}

bool writeSessionSnapshot(const SessionFiles& files, const SessionSnapshot& snapshot, std::string* error) {
    const std::string note = encodeSessionNote(snapshot.note);
    const std::span<const std::uint8_t> noteBytes(reinterpret_cast<const std::uint8_t*>(note.data()), note.size());
    std::vector<FileReplacement> replacements = {{files.tables, wholeBytes(snapshot.tables)},
                                                 {files.shapes, wholeBytes(snapshot.shapes)}};
    // Without a layout, the layout files are not rewritten; any older ones on disk are ignored on
    // load, because the note says there is no layout.
    if (snapshot.note.hasLayout) {
        replacements.push_back({files.layout, wholeBytes(snapshot.layout)});
        replacements.push_back({files.layoutKerf, wholeBytes(snapshot.layoutKerf)});
    }
    replacements.push_back({files.note, wholeBytes(noteBytes)});
    return replaceFiles(replacements, error);
}

// Streams the file in 64 KiB pieces into path plus kDamagedSuffix through replaceFiles. The stream
// is shared with the producer so it lives as long as the producer runs. A read error is recorded
// and still fails the call after the write.
bool keepDamagedCopy(const std::string& path, std::string* error) {
    auto in = std::make_shared<std::ifstream>(path, std::ios::binary);
    if (!*in) {
        if (error) *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    bool readFailed = false;
    // A damaged file may be large: it is copied a piece at a time.
    ByteProducer copy = [in, &readFailed](std::vector<std::uint8_t>& piece) {
        piece.resize(1 << 16);
        in->read(reinterpret_cast<char*>(piece.data()), std::streamsize(piece.size()));
        piece.resize(std::size_t(in->gcount()));
        if (in->bad()) readFailed = true;
        // The producer returns false at end of file or after an error, ending the copy; the last
        // partial piece is still handed over.
        return !in->eof() && !in->bad();
    };
    if (!replaceFiles({{path + kDamagedSuffix, copy}}, error)) return false;
    if (readFailed) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    return true;
}

SessionLoadResult loadSession(const std::string& folder, JobTables& tables, ShapeStore& shapes,
                              const Catalogue& catalogue, const Options& options, const MessageTable& table) {
    SessionLoadResult result;
    const SessionFiles files = sessionFilesIn(folder);
    // The whole group, so that the job and its layout come back from the same save.
    recoverFileGroup(files.all());

    if (auto bytes = readWholeFile(files.note, kMaxNoteBytes)) {
        result.note = decodeSessionNote(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        // A note of another job state (the files were replaced by hand) says nothing about this one.
        const auto size = regularFileSize(files.tables);
        // A tables file larger than the note recorded makes the note count as absent. An equal or
        // smaller file keeps the note, and its size is passed on as expected.
        if (result.note && size && *size > result.note->tablesBytes) result.note.reset();
    }
    std::optional<std::uint64_t> expected;
    if (result.note) expected = result.note->tablesBytes;
    result.job = LoadJobState(folder, tables, shapes, catalogue, options, table, expected);

    const JobStateLoadResult& job = result.job;
    if (job.tablesDamaged) append(result.problem, job.tablesStatus.text);
    if (!job.rowsNotRestored.empty()) {
        std::string list;
        // At most ten numbers are listed: with 12 rows, the first ten are followed by ", ...
        // (12)".
        for (std::size_t i = 0; i < job.rowsNotRestored.size() && i < kListedRows; ++i)
            list += (i ? ", " : "") + std::to_string(job.rowsNotRestored[i]);
        if (job.rowsNotRestored.size() > kListedRows)
            list += ", ... (" + std::to_string(job.rowsNotRestored.size()) + ")";
        append(result.problem, table.text(kMsgRowsNotRestored) + " " + list);
    }
    if (job.shapesDamaged) append(result.problem, job.shapesStatus.text);

    auto keep = [&](const std::string& path) {
        std::string error;
        if (keepDamagedCopy(path, &error)) {
            result.keptCopies.push_back(path + kDamagedSuffix);
            append(result.problem, table.text(kMsgCopyKept) + " \"" + fileNameOf(path) + kDamagedSuffix + "\"");
        } else {
            result.keepFailed = true;
            append(result.problem, table.text(kMsgCopyNotKept) + " \"" + fileNameOf(path) + "\": " + error);
        }
    };
    // The tables file is kept when incomplete and the shapes file when damaged. Each attempt,
    // successful or not, adds to the same problem message.
    if (job.tablesIncomplete()) keep(files.tables);
    if (job.shapesDamaged) keep(files.shapes);
    return result;
}

// A layout is offered only when a note was decoded, it says a layout was saved, and the layout
// file exists.
std::optional<std::string> layoutStateToRestore(const SessionFiles& files, const std::optional<SessionNote>& note) {
    if (!note || !note->hasLayout || !fileExists(files.layout)) return std::nullopt;
    return files.layout;
}

}  // namespace kalvex
