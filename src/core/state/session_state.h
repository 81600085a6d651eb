#pragma once
// The last session, kept beside the options: the job tables and outlines
// ("Kalvex3.dat", "Kalvex3.dac"), the layout shown on the diagrams page
// ("Kalvex3Layout.sl3" with its ".kw3", the saved-layout format) and a short
// note of what was written ("Kalvex3.das"). All of them are replaced together
// at close and, shortly after each change, in the background, so a crash
// loses seconds of work. A state file that did not load fully is copied to
// "<name>.damaged" before anything may be written over it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/common/shape_record.h"
#include "core/common/status.h"
#include "core/engine/store.h"
#include "core/files/job_state.h"
#include "core/job/catalogue.h"
#include "core/job/tables.h"

namespace kalvex {

inline constexpr const char* kLayoutStateFile = "Kalvex3Layout.sl3";
inline constexpr const char* kLayoutStateKerfFile = "Kalvex3Layout.kw3";
inline constexpr const char* kStateNoteFile = "Kalvex3.das";
inline constexpr const char* kDamagedSuffix = ".damaged";

// The files of the session in `folder` (full names).
struct SessionFiles {
    std::string tables, shapes, layout, layoutKerf, note;
    // In the order they are replaced: "Kalvex3.dat" first, whose second name
    // marks a replacement under way.
    std::vector<std::string> all() const { return {tables, shapes, layout, layoutKerf, note}; }
};
SessionFiles sessionFilesIn(const std::string& folder);

// What a save wrote, kept in the note file.
struct SessionNote {
    std::uint64_t tablesBytes = 0;  // size of "Kalvex3.dat"
    bool hasLayout = false;         // the layout files belong to this save
    std::string historyEntry;       // the shown layout's entry in the list of previous layouts
    bool operator==(const SessionNote&) const = default;
};
std::string encodeSessionNote(const SessionNote& note);
// Nothing for a text that is not a note (a foreign or damaged file).
std::optional<SessionNote> decodeSessionNote(std::string_view text);

// The shown layout as the layout state keeps it.
struct ShownLayout {
    const LayoutStore* store = nullptr;
    int slot = 0;
    std::string header;        // RHeader's text
    std::string historyEntry;  // its entry in the list of previous layouts
};

// Every byte of one save, taken on the window's thread (cheap: the records
// are encoded into memory) so that writing can go on elsewhere while the
// tables and the layout change again.
struct SessionSnapshot {
    std::vector<std::uint8_t> tables, shapes, layout, layoutKerf;
    SessionNote note;
};

// Encodes the session. False with `error` when the job is beyond what the
// next start can read (the same checks as SaveJobState); nothing is taken
// from a slot a calculation is filling (the layout is then left out).
bool takeSessionSnapshot(const JobTables& tables, const ShapeStore& shapes, int decimals,
                         const std::optional<ShownLayout>& layout, const Catalogue& catalogue,
                         SessionSnapshot& out, std::string* error = nullptr);

// What a save reads, copied: taken on the window's thread (a plain copy is a
// fraction of the encoding), encoded and written on another.
struct SessionCopy {
    JobTables tables;
    ShapeStore shapes;
    int decimals = 0;
    Catalogue catalogue;
    std::shared_ptr<LayoutStore> store;  // the shown slot and the job-wide arrays only
    std::optional<ShownLayout> layout;   // points into `store`
};
// Nothing is copied from a slot a calculation is filling.
std::shared_ptr<SessionCopy> copySession(const JobTables& tables, const ShapeStore& shapes, int decimals,
                                         const std::optional<ShownLayout>& layout, const Catalogue& catalogue);
bool takeSessionSnapshot(const SessionCopy& copy, SessionSnapshot& out, std::string* error = nullptr);

// Replaces the session files together (replaceFiles); without a layout its
// two files are left as they are and the note says they do not count.
// May run on any thread.
bool writeSessionSnapshot(const SessionFiles& files, const SessionSnapshot& snapshot, std::string* error = nullptr);

// Copies `path` to `path` + ".damaged" (replacing an older copy) through the
// atomic writer. False with `error` when the copy could not be made.
bool keepDamagedCopy(const std::string& path, std::string* error = nullptr);

struct SessionLoadResult {
    JobStateLoadResult job;
    // Shown after the welcome text, so that it is read: the damaged file and
    // the copy kept of it, rows that could not be restored. Empty when all
    // went well (a missing or empty job state file is the welcome's to follow).
    StatusMessage problem;
    std::vector<std::string> keptCopies;  // the ".damaged" files made
    std::optional<SessionNote> note;      // what the last save wrote, when its note was read
    // A file that did not load fully could not be copied: nothing may be
    // written over it in this run.
    bool keepFailed = false;
};

// Reads the job state (LoadJobState) after undoing a replacement of the
// session files that was cut short, and keeps a copy of every state file
// that did not load fully.
SessionLoadResult loadSession(const std::string& folder, JobTables& tables, ShapeStore& shapes,
                              const Catalogue& catalogue, const Options& options,
                              const MessageTable& table = messages());

// The layout state file to restore, when the last save kept one.
std::optional<std::string> layoutStateToRestore(const SessionFiles& files, const std::optional<SessionNote>& note);

}  // namespace kalvex
