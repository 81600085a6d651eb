#pragma once
// Clipboard texts of the job tables: tab-separated fields, one row per line
// ending in CR LF. Copying takes the marked rows only; adding appends rows
// field by field and stops at the first bad line.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/app/options.h"
#include "core/common/shape_record.h"
#include "core/common/status.h"
#include "core/job/catalogue.h"
#include "core/job/rows.h"
#include "core/job/tables.h"

namespace kalvex {

// Outline records of the "A" details of the last full detail copy, each
// record's `id` holding the detail's ordinal among the copied "A" details.
// Lives for the run of the program.
using CopiedOutlines = ShapeStore;

// Draws a new shape identifier from 1 to kMaxRandomFold.
using FoldSource = std::function<std::int32_t()>;
inline constexpr std::int32_t kMaxRandomFold = 777999111;
// A source seeded from the system's random device.
FoldSource DefaultFoldSource();

// Copying: the marked rows in ascending order; an empty text when no row is
// marked.
std::string CopySheetRows(const SheetTable& rxM);
// Full detail rows (18 fields, 14 for "A" details); refills `copied` with the
// outlines of the copied "A" details.
std::string CopyDetailRows(const DetailTable& rxD, const ShapeStore& shapes, CopiedOutlines& copied);
// Short detail rows: Name, X, Y, Q, Note.
std::string CopyDetailRowsLite(const DetailTable& rxD);

// Adding. `catalogue` is the table's picker list. Rows are appended with the
// new-row values (picker entry `picker`), not renumbered; the last appended
// row becomes current. A bad line discards its row and stops with "Не
// правильный формат буфера обмена" (error icon, 20 seconds); rows before it
// stay. `rowsAdded` counts the rows kept.
struct PasteResult {
    int rowsAdded = 0;
    StatusMessage status;  // empty when every line was added
};
PasteResult PasteSheetRows(SheetTable& rxM, const std::string& text, const Catalogue& catalogue, int picker,
                           const Options& options);
// "A" lines get a new shape identifier from `newFold`, and the copied outline
// records of their ordinal in this paste are appended to `shapes` under it.
PasteResult PasteDetailRows(DetailTable& rxD, const std::string& text, const Catalogue& catalogue, int picker,
                            const Options& options, JobEditState& state, ShapeStore& shapes,
                            const CopiedOutlines& copied, const FoldSource& newFold);
PasteResult PasteDetailRowsLite(DetailTable& rxD, const std::string& text, const Catalogue& catalogue, int picker,
                                const Options& options, JobEditState& state);

inline constexpr int kMsgBadClipboard = 93;

// The clipboard reading every table shares: runs of two or more blanks become
// one, lines end at CR, LF or CR LF (a line end after the last line adds no
// line), and fields are separated by TAB.
std::vector<std::string> ClipboardTextLines(const std::string& text);
std::vector<std::string> ClipboardLineFields(const std::string& line);

}  // namespace kalvex
