/*
 * Turns the sheet and detail tables into the records of the store's next slot. PrepareJob runs in
 * a fixed order: it checks the tables, which may delete blank rows, then checks sizes and trims
 * against the length range, renumbers the rows and applies the instance limit. It then makes one
 * List per sheet copy and one Detail per detail copy, grouped by catalogue material. A material is
 * computed only when it has both sheets and details, and the kerf of every computed material must
 * pass before the kerfs are recorded. Each refusal returns a failure kind, a status and a reason,
 * with the grid cursors left on a row to show.
 */
#include "core/engine/preparation.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/app/messages.h"
#include "core/engine/slot_materials.h"
#include "core/files/record_limits.h"
#include "core/job/catalogue_edits.h"
#include "core/job/rows.h"
#include "core/job/value_limits.h"

namespace kalvex {
namespace {

constexpr int kMsgNoSheets = 94;
constexpr int kMsgBadSheetRow = 263;
constexpr int kMsgNoDetails = 95;
constexpr int kMsgBadDetailRow = 96;
constexpr int kMsgMaterials = 81;
constexpr int kMsgRunning = 82;
constexpr int kMsgGoneMaterialRows = 375;
constexpr int kMsgCompleted = 70;
constexpr int kMsgInterrupted = 71;

// Builds an error message from a message row, with the error icon, shown for 20 seconds.
StatusMessage error(int row) { return StatusMessage{Text(row), IconError, 20}; }

// Exact-name linear search: the first match wins, and -1 means no such material.
int materialIndex(const Catalogue& catalogue, const std::string& name) {
    for (std::size_t i = 0; i < catalogue.size(); ++i)
        if (catalogue[i].Mat == name) return static_cast<int>(i);
    return -1;
}

// Deleting a row keeps the table's marks on their rows.
template <class Row>
void eraseRow(JobTable<Row>& table, std::size_t pos) {
    table.rows.erase(table.rows.begin() + static_cast<std::ptrdiff_t>(pos));
    std::set<std::size_t> marks;
    // A mark on the deleted row itself is dropped, and marks above it shift down by one.
    for (std::size_t m : table.marked)
        if (m < pos) marks.insert(m);
        else if (m > pos) marks.insert(m - 1);
    table.marked = std::move(marks);
}

template <class Row>
void moveToFirst(JobTable<Row>& table) {
    // An empty table gets -1, because there is no row for the cursor.
    table.current = table.rows.empty() ? -1 : 0;
}

template <class Row>
StatusMessage checkTable(JobTable<Row>& table, const Catalogue& catalogue, int emptyMessage, int badRowMessage) {
    if (table.rows.empty()) return error(emptyMessage);
    std::size_t i = 0;
    while (i < table.rows.size()) {
        const Row& row = table.rows[i];
        if (!row.X && !row.Y) {
            // Here i is not advanced, because the next row has moved into position i.
            eraseRow(table, i);
            continue;
        }
        // Both sizes 0 are deleted like both blank. With X 100 and Y 0 the row is kept, fails *Y >
        // 0 below, and is refused.
        if (row.X && row.Y && *row.X == 0 && *row.Y == 0) {
            eraseRow(table, i);
            continue;
        }
        // Named together at the end, so one message lists them all.
        if (MaterialGone(row, catalogue)) {
            ++i;
            continue;
        }
        const bool passes = row.X && row.Y && *row.X > 0 && *row.Y > 0 && row.Q >= 0 &&
                            materialIndex(catalogue, row.Name) >= 0;
        // The first failing row ends the check, so later rows are neither deleted nor checked, and
        // gone-material rows met so far are not named.
        if (!passes) return error(badRowMessage);
        ++i;
    }
    if (const auto gone = GoneMaterialRows(table, catalogue); !gone.empty())
        return StatusMessage{Text(kMsgGoneMaterialRows) + GoneMaterialsText(gone), IconError, 20};
    return {};
}

// The first row with a size or trim out of range: its position and the words.
template <class Row>
std::optional<std::pair<int, std::string>> rangeProblem(const JobTable<Row>& table, const char* what, bool trims) {
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const Row& r = table.rows[i];
        // A blank size is read as 0.
        std::vector<std::pair<const char*, double>> fields = {{"X", r.X.value_or(0)}, {"Y", r.Y.value_or(0)}};
        if constexpr (std::is_same_v<Row, SheetRow>)
            if (trims) fields.insert(fields.end(), {{"TL", r.TL}, {"TT", r.TT}, {"TR", r.TR}, {"TB", r.TB}});
        for (const auto& [name, v] : fields)
            if (!lengthInRange(v) || !lengthInRange(double(static_cast<float>(v))))
                return std::pair<int, std::string>(
                    static_cast<int>(i), valueOutOfRangeText(std::string(what) + " row " + std::to_string(i + 1), name, v));
    }
    return std::nullopt;
}

// Records hold 32-bit floats, so every size and trim passes through here.
float narrow(double v) { return static_cast<float>(v); }
char firstChar(const std::string& s) { return s.empty() ? '\0' : s[0]; }

}  // namespace

// The search keeps its own view of every instance beside the record: about
// 950 bytes in all per instance were measured (200 000 instances, 191 MB).
constexpr std::uint64_t kSearchBytesPerInstance = 512;

std::int64_t MaxJobInstances() {
    // Divides the memory budget by the bytes of one Detail record plus the search's share per
    // instance, then caps the result at the most records a layout holds.
    const std::uint64_t byMemory = kRecordMemoryBudget / (sizeof(Detail) + kSearchBytesPerInstance);
    return static_cast<std::int64_t>(std::min<std::uint64_t>(byMemory, kMaxLayoutRecords));
}

StatusMessage CheckSheetTable(SheetTable& rxM, const Catalogue& catalogue) {
    return checkTable(rxM, catalogue, kMsgNoSheets, kMsgBadSheetRow);
}

StatusMessage CheckDetailTable(DetailTable& rxD, const Catalogue& catalogue) {
    return checkTable(rxD, catalogue, kMsgNoDetails, kMsgBadDetailRow);
}

PreparedJob PrepareJob(JobTables& tables, const Catalogue& catalogue, const Options& options, LayoutStore& store,
                       RandomSource& random) {
    PreparedJob job;
    SheetTable& rxM = tables.rxM;
    DetailTable& rxD = tables.rxD;
    moveToFirst(rxM);
    moveToFirst(rxD);
    try {
        if (StatusMessage m = CheckSheetTable(rxM, catalogue); !m.empty()) {
            job.failure = PreparationFailure::SheetTable;
            job.status = m;
            job.reason = m.text;
            // The cursor is reset after the check: if it deleted every row, the cursor would
            // otherwise stay 0 on an empty table.
            moveToFirst(rxM);
            return job;
        }
        if (StatusMessage m = CheckDetailTable(rxD, catalogue); !m.empty()) {
            job.failure = PreparationFailure::DetailTable;
            job.status = m;
            job.reason = m.text;
            moveToFirst(rxM);
            moveToFirst(rxD);
            return job;
        }
        // Sizes and trims beyond any sheet would place nothing and still pass
        // for a finished calculation.
        if (auto bad = rangeProblem(rxM, "sheet", true)) {
            job.failure = PreparationFailure::SheetTable;
            job.status = error(kMsgBadSheetRow);
            job.reason = bad->second;
            // The cursor goes to the offending row so the window can show it.
            rxM.current = bad->first;
            return job;
        }
        if (auto bad = rangeProblem(rxD, "detail", false)) {
            job.failure = PreparationFailure::DetailTable;
            job.status = error(kMsgBadDetailRow);
            job.reason = bad->second;
            moveToFirst(rxM);
            rxD.current = bad->first;
            return job;
        }
        // Nothing in the store changes before this point, so a refused table leaves the previous
        // layout's store untouched.
        store.LayoutSawWidth = options.SawWidth;
        RenumberRows(rxM);
        RenumberRows(rxD);

        const std::size_t materials = catalogue.size();
        const int slotIndex = store.NextSlot;
        LayoutStore::Slot& slot = store.slot(slotIndex);
        // These are store-wide totals per material, rebuilt for this job and indexed like the
        // catalogue.
        store.SheetCount.assign(materials, 0);
        store.DetailCount.assign(materials, 0);
        slot.Computed.assign(materials, 0);

        // Instance counts are checked before any record is made: beyond what
        // a layout can hold the job is refused, with the reason.
        std::vector<int> sheetMaterial, detailMaterial;
        // Material indices are looked up once per row and reused below. A passed check means each
        // of them was found.
        std::int64_t sheetTotal = 0, detailTotal = 0;
        for (const SheetRow& row : rxM.rows) {
            sheetMaterial.push_back(materialIndex(catalogue, row.Name));
            sheetTotal += row.Q;
        }
        for (DetailRow& row : rxD.rows) {
            detailMaterial.push_back(materialIndex(catalogue, row.Name));
            detailTotal += row.Q;
        }
        // The sums are 64-bit and Q is non-negative after the check. For example, 150 000 sheets
        // plus 60 000 details are compared as 210 000 against the limit.
        if (sheetTotal + detailTotal > MaxJobInstances()) {
            moveToFirst(rxM);
            moveToFirst(rxD);
            job = PreparedJob{};
            job.failure = PreparationFailure::Unexpected;
            job.reason = "the job asks for " + std::to_string(sheetTotal) + " sheets and " +
                         std::to_string(detailTotal) + " details; one calculation lays out at most " +
                         std::to_string(MaxJobInstances()) + " pieces in all";
            return job;
        }
        for (std::size_t r = 0; r < rxM.rows.size(); ++r)
            store.SheetCount[static_cast<std::size_t>(sheetMaterial[r])] += rxM.rows[r].Q;
        for (std::size_t r = 0; r < rxD.rows.size(); ++r) {
            DetailRow& row = rxD.rows[r];
            // Instances are made from Q1, a copy of Q taken here.
            row.Q1 = row.Q;
            store.DetailCount[static_cast<std::size_t>(detailMaterial[r])] += row.Q1;
        }

        // The slot's previous records are replaced, its rests are dropped and it is no longer
        // released.
        slot.Sheets.assign(materials, {});
        slot.Details.assign(materials, {});
        slot.Rests.clear();
        slot.Released = false;
        for (std::size_t m = 0; m < materials; ++m) {
            // Reserving the per-material totals, already held under the limit, avoids regrowth
            // while records are pushed.
            slot.Sheets[m].reserve(static_cast<std::size_t>(store.SheetCount[m]));
            slot.Details[m].reserve(static_cast<std::size_t>(store.DetailCount[m]));
        }

        std::int32_t sheetId = 0;
        for (std::size_t r = 0; r < rxM.rows.size(); ++r) {
            const SheetRow& row = rxM.rows[r];
            const int m = sheetMaterial[r];
            const double X = *row.X, Y = *row.Y;
            for (std::int32_t q = 0; q < row.Q; ++q) {
                List s;
                s.X = narrow(X);
                s.Y = narrow(Y);
                s.TL = narrow(row.TL);
                s.TT = narrow(row.TT);
                s.TR = narrow(row.TR);
                s.TB = narrow(row.TB);
                // The usable extent is the sheet less its trims on both sides: X 2800 with TL 10
                // and TR 15 gives UX 2775.
                s.UX = narrow(X - row.TL - row.TR);
                s.UY = narrow(Y - row.TT - row.TB);
                s.NC = static_cast<std::uint16_t>(row.NC);
                s.Num = row.Num;
                s.PRT = row.PRT;
                s.Note = row.Note;
                s.MatIndex = m;
                s.Pr = firstChar(row.Pr);
                s.Area = narrow(X * Y);
                s.WasteArea = s.Area;
                // SheetId counts across all materials in row order, so its final value is the
                // number of sheet instances.
                s.SheetId = sheetId++;
                slot.Sheets[static_cast<std::size_t>(m)].push_back(std::move(s));
            }
        }
        job.progressMaximum = sheetId;

        // One draw, 0 or 1, serves the whole job. With b 0 every joint-rotation detail starts
        // rotated, and with b 1 none does, so they turn together.
        const std::int32_t b = random.Random(2);
        const double gap = options.Gap;
        std::int32_t detailId = 0;
        for (std::size_t r = 0; r < rxD.rows.size(); ++r) {
            const DetailRow& row = rxD.rows[r];
            const int m = detailMaterial[r];
            const double X = *row.X, Y = *row.Y;
            for (std::int32_t q = 0; q < row.Q1; ++q) {
                Detail d;
                // A SetZ detail grows by the gap on every side for placing, while Area stays
                // nominal: X 500 with gap 2 gives a working X of 504.
                d.X = narrow(row.SetZ ? X + 2 * gap : X);
                d.Y = narrow(row.SetZ ? Y + 2 * gap : Y);
                d.Area = narrow(X * Y);
                d.NC = static_cast<std::uint16_t>(row.NC);
                d.Num = row.Num;
                d.NameE = row.NameE;
                d.EL = row.EL;
                d.ET = row.ET;
                d.ER = row.ER;
                d.EB = row.EB;
                d.NameEL = row.NameEL;
                d.NameET = row.NameET;
                d.NameER = row.NameER;
                d.NameEB = row.NameEB;
                d.SetZ = row.SetZ;
                d.Note = row.Note;
                d.Fold = row.Fold;
                d.NoteG = row.NoteG;
                d.Zakaz = row.Zakaz;
                d.Dist1 = row.Dist1;
                d.PD = firstChar(row.PD);
                d.MatIndex = m;
                d.Placed = 0;
                // No position, no sheet and Placed 0 mark the instance as unplaced.
                d.PosX = d.PosY = -1;
                d.SheetIndex = -1;
                d.Aux3 = -1;
                d.Rotation = static_cast<std::uint8_t>(row.Rotation);
                d.Rotated = row.Rotation == 2 ? static_cast<std::uint8_t>(1 - b) : 0;
                d.Id = detailId++;
                slot.Details[static_cast<std::size_t>(m)].push_back(std::move(d));
            }
        }

        bool any = false;
        for (std::size_t m = 0; m < materials; ++m) {
            // A material with only sheets or only details stays out of the calculation and out of
            // detailMaximum.
            slot.Computed[m] = store.DetailCount[m] != 0 && store.SheetCount[m] != 0;
            any = any || slot.Computed[m];
            if (slot.Computed[m]) job.detailMaximum += store.DetailCount[m];
        }
        // The reset comes before the Materials test, so both that refusal and success leave the
        // cursors on the first row.
        moveToFirst(rxM);
        moveToFirst(rxD);
        if (!any) {
            job.failure = PreparationFailure::Materials;
            job.status = error(kMsgMaterials);
            job.reason = job.status.text;
            return job;
        }
        // A kerf stored by another program or an older version is checked
        // here too: the catalogue editor refuses it, the calculation must not
        // cut with it.
        for (std::size_t m = 0; m < materials; ++m) {
            // Only the kerfs of computed materials are checked, and the first bad one refuses the
            // job, naming its material.
            if (!slot.Computed[m] || KerfAcceptable(catalogue[m].KW)) continue;
            job = PreparedJob{};
            job.failure = PreparationFailure::Materials;
            job.status = KerfRefusedMessage(messages());
            job.status.text += ": " + catalogue[m].Mat;
            job.status.seconds = 20;
            job.reason = job.status.text;
            return job;
        }
        // Kerf and Num are stored for every material, computed or not.
        store.MaterialKerf.assign(materials, 0);
        store.MaterialNum.assign(materials, 0);
        for (std::size_t m = 0; m < materials; ++m) {
            store.MaterialKerf[m] = narrow(catalogue[m].KW);
            store.MaterialNum[m] = catalogue[m].Num;
        }
        RecordSlotMaterials(store, slotIndex, catalogue, store.MaterialKerf);

        job.ok = true;
        job.slot = slotIndex;
        job.status = StatusMessage{Text(kMsgRunning), IconNone, 0};
        job.settings.CalcLevel = options.CalcLevel;
        job.settings.InitialCuts = options.InitialCuts;
        job.settings.MinRest = options.MinRest;
        // This counts detail rows left after blank ones were deleted, not detail instances.
        job.settings.DetailKinds = static_cast<std::int32_t>(rxD.rows.size());
        return job;
    } catch (const std::bad_alloc&) {
        moveToFirst(rxM);
        moveToFirst(rxD);
        job = PreparedJob{};
        job.failure = PreparationFailure::Unexpected;
        job.reason = "not enough memory for the records of the job";
        return job;
    } catch (const std::exception& e) {
        moveToFirst(rxM);
        moveToFirst(rxD);
        job = PreparedJob{};
        job.failure = PreparationFailure::Unexpected;
        job.reason = std::string("the job could not be prepared: ") + e.what();
        return job;
    }
}

StatusMessage CompletionMessage(bool stopped, const std::string& elapsed, std::int64_t unplaced) {
    StatusMessage m{Text(stopped ? kMsgInterrupted : kMsgCompleted) + (elapsed.empty() ? "0:00" : elapsed), IconInfo,
                    20};
    // A count of zero or less leaves the information message unchanged.
    if (unplaced > 0) {
        m.text += ". " + Text(kMsgUnplacedCount) + std::to_string(unplaced);
        m.icon = IconWarning;
    }
    return m;
}

}  // namespace kalvex
