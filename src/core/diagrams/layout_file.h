#pragma once
// The saved layout file ".sl3" (564-byte records, and the older 360-byte
// records when reading) and its ".kw3" companion with the saw widths.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app/messages.h"
#include "core/common/binary.h"
#include "core/common/status.h"
#include "core/diagrams/history.h"
#include "core/engine/store.h"
#include "core/files/record_limits.h"
#include "core/job/catalogue.h"

namespace kalvex {

inline constexpr std::size_t kLayoutRecordSize = 564;
inline constexpr std::size_t kOldLayoutRecordSize = 360;
inline constexpr std::size_t kLayoutTagOffset = 109;
// A layout file larger than this is not read; the save refuses it first.
inline constexpr std::uint64_t kMaxLayoutFileBytes = kMaxLayoutRecords * kLayoutRecordSize;
inline constexpr std::uint64_t kMaxKerfFileBytes = 4ull << 20;
// The question before a save overwrites a file: "Такой файл существует. Перезаписать".
inline constexpr int kMsgLayoutFileExists = 85;

// The name a layout is saved under: ".sl3" is appended unless the name
// already ends with it (compared case-sensitively, so "A.SL3" gets
// "A.SL3.sl3").
std::string LayoutFileName(const std::string& chosen);
// The companion: the name without its last four characters, plus ".kw3", or
// the file that differs from that only in letter case.
std::string LayoutKerfFileName(const std::string& layoutFile);

// The records of one save of `slot`: per catalogue material a "1" record and
// its "M" records, then per material a "2" record and its "D" records, then
// "R" and "A" records. One buffer serves every record and is never cleared,
// so bytes a kind does not write repeat those of earlier records.
// `header` is RHeader's text.
std::vector<std::uint8_t> EncodeLayoutRecords(const LayoutStore& store, int slot, const Catalogue& catalogue,
                                              const std::string& header);
// How many records a save of `slot` writes.
std::uint64_t LayoutRecordCount(const LayoutStore& store, int slot, const Catalogue& catalogue);
// One float per catalogue row: its KW.
// With a store, the materials of `slot` keep the kerfs they were calculated with.
std::vector<std::uint8_t> EncodeKerfFile(const Catalogue& catalogue, const LayoutStore* store = nullptr, int slot = 0);

struct SaveLayoutResult {
    bool ok = false;
    std::string fileName;   // the name written (".sl3" appended when needed)
    StatusMessage status;   // "Layout "<name>" saved"; empty when the save failed (it fails silently)
    std::string error;      // why it failed, for the batch tool
};

// Writes the ".sl3" and ".kw3" files of `slot` (the window passes ShownSlot).
// The question before overwriting an existing file belongs to the caller:
// ask message 85 when fileExists(LayoutFileName(chosen)). Changes nothing in
// memory. Both files are replaced together (replaceFiles): a failure leaves
// the old pair as it was. A layout beyond kMaxLayoutRecords is refused
// before anything is written.
SaveLayoutResult SaveLayoutFile(const LayoutStore& store, int slot, const std::string& header,
                                const Catalogue& catalogue, const std::string& chosenName,
                                const MessageTable& table = messages());

// What a layout file holds, decoded onto a copy of the slot it restores into.
struct DecodedLayout {
    LayoutStore::Slot slot;
    std::vector<std::int32_t> SheetCount;   // [material]
    std::vector<std::int32_t> DetailCount;  // [material]
    std::optional<float> LayoutSawWidth;    // from the last "1" record
    std::optional<std::string> header;      // RHeader's new text (564-byte files with a "1" record)
    bool olderFormat = false;               // 360-byte records
};

// Which record size a file of `length` bytes uses: 564 when it is a whole
// number of such records and the last one carries a known tag, else 360 on
// the same test, else 0 (damaged).
std::size_t LayoutRecordSizeOf(ConstBytes file);

// Decodes a whole ".sl3" file for a catalogue of `catalogue.size()`
// materials. `previous` is the slot being restored into: fields the file
// does not carry keep its values. Nothing when the file is damaged or
// refused (a material index outside the catalogue, a negative or too large
// count, a record addressing a position outside its array).
std::optional<DecodedLayout> DecodeLayoutFile(ConstBytes file, const Catalogue& catalogue,
                                              const LayoutStore::Slot& previous);

// The saw widths from a ".kw3" file: one per float, in file order. Nothing
// when the file is missing or cannot be read whole.
std::optional<std::vector<float>> ReadKerfFile(const std::string& path);

struct RestoreLayoutResult {
    bool ok = false;
    int slot = -1;                       // the slot filled and now shown
    StatusMessage status;                // restored (information) or damaged (error)
    std::optional<std::string> header;   // put into RHeader when set
};

// Restores a ".sl3" file (and its ".kw3") into NextSlot: on success the slot,
// the per-material counts, LayoutSawWidth, MaterialKerf and MaterialNum are
// replaced, ShownSlot becomes the filled slot and NextSlot advances (slot 100
// is reused once reached). A damaged or refused file changes nothing in the
// store. The caller then rebuilds the diagrams and adds the history entry
// for `slot` (LoadLayoutFile does both store steps and the entry).
RestoreLayoutResult RestoreLayoutFile(LayoutStore& store, const Catalogue& catalogue, const std::string& fileName,
                                      const MessageTable& table = messages());

// RestoreLayoutFile, then on success AddHistoryEntry(history, slot,
// timeText + " R"). `timeText` is the current time in the long time format.
RestoreLayoutResult LoadLayoutFile(LayoutStore& store, LayoutHistory& history, const Catalogue& catalogue,
                                   const std::string& fileName, const std::string& timeText,
                                   const MessageTable& table = messages());

// The status texts of the layout file.
StatusMessage LayoutSavedMessage(const std::string& fileName, const MessageTable& table = messages());
StatusMessage LayoutRestoredMessage(const std::string& fileName, const MessageTable& table = messages());
// A layout may not be restored or saved from a slot while a calculation
// fills it: "Please, wait. Calculation is Running".
StatusMessage CalculationRunningMessage(const MessageTable& table = messages());
StatusMessage LayoutDamagedMessage(const std::string& fileName, const MessageTable& table = messages());

}  // namespace kalvex
