/*
 * Reads and writes the options file, which is a run of fixed-size binary records. LoadOptionsFile
 * checks the file's size, reads every record, keeps the last one tagged 'G' and decodes it over
 * processStartOptions() through applyOptionsRecord. A missing, empty or damaged file gives
 * defaultOptions() instead. Writing builds one record in two steps, beginOptionsRecord for bytes 0
 * to 75 and finishOptionsRecord for the rest, which makeOptionsRecord runs in that order.
 * writeOptionsFile then stores that record under the program folder. Reader and writer take their
 * offsets from the same constants.
 */
#include "core/app/options.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <span>

#include "core/app/messages.h"
#include "core/common/binary.h"
#include "core/common/file_io.h"
#include "core/common/rounding.h"
#include "core/common/text.h"

namespace kalvex {
namespace {

namespace fs = std::filesystem;

// Record layout.
constexpr std::size_t kTag = 0;
// Short strings are a length byte at the offset followed by up to the cap in characters, so
// ReservedText spans bytes 1 to 21 and UnitName spans 22 to 32.
constexpr std::size_t kReservedText = 1, kReservedTextCap = 20;
constexpr std::size_t kUnitName = 22, kUnitNameCap = 10;
constexpr std::size_t kSawWidth = 36, kGap = 40, kReserved44 = 44, kReserved48 = 48;
constexpr std::size_t kCalcLevel = 52, kInitialCuts = 56, kSectionListWidth = 60, kSheetBoxWidth = 64;
constexpr std::size_t kEdgeTape = 68, kReservedFlags = 69, kDecimals = 72, kLastMaterial = 73;
// The blocks lie end to end: ten Int32 at 76..115, ten Singles at 116..155, ten 51-byte string
// slots at 156..665 and ten flag bytes at 666..675.
constexpr std::size_t kInts = 76;     // Int32 x 10
constexpr std::size_t kFloats = 116;  // Single x 10
constexpr std::size_t kStrings = 156, kStringSlot = 51, kStringCap = 50, kStringSlots = 10;
constexpr std::size_t kFlags = 666;  // Byte x 10
// finishOptionsRecord zeroes everything from here on. The bytes before it come from
// beginOptionsRecord.
constexpr std::size_t kSecondStepStart = kInts;

// Only records whose first byte is this tag are decoded; records with any other first byte are
// passed over.
constexpr std::uint8_t kRecordTag = 'G';

// Defaults for the four unit texts in unitSlot order: detail length, detail area, sheet length,
// sheet area.
constexpr const char* kUnitDefaults[4] = {"mm.", "sq.m.", "m.", "sq.m."};

// Rounds half to even and clamps to the Int32 range: 2.5 gives 2, 3.5 gives 4, and 1e10 gives
// 2147483647.
std::int32_t roundToInt32(float v) {
    const std::int64_t r = roundHalfEven(double(v));  // NaN gives 0
    return std::int32_t(std::clamp<std::int64_t>(r, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// Slot i starts at 156 + 51 × i; for example slot 4 (OrgName) starts at 360.
std::size_t stringSlot(std::size_t i) { return kStrings + i * kStringSlot; }

// The slot tables serve both reading (Options&) and writing (const Options&).
template <typename O>
auto intSlot(O& o, std::size_t i) {
    // A member's place in each array is its slot in the record: int slot 1 is Language at offset
    // 80, and flag slot 2 is PlaceBottomUp at 668. The decltype of a member's address carries O's
    // constness, so one table gives writable pointers for reading and read-only ones for writing.
    decltype(&o.Language) slots[10] = {&o.StockBoxWidth,  &o.Language,        &o.DetailLenScale,
                                       &o.DetailAreaScale, &o.SheetLenScale,   &o.SheetAreaScale,
                                       &o.DetailLenDigits, &o.DetailAreaDigits, &o.SheetLenDigits,
                                       &o.SheetAreaDigits};
    return slots[i];
}

template <typename O>
auto unitSlot(O& o, std::size_t i) {
    decltype(&o.UnitName) slots[4] = {&o.DetailLenUnit, &o.DetailAreaUnit, &o.SheetLenUnit, &o.SheetAreaUnit};
    return slots[i];
}

template <typename O>
auto flagSlot(O& o, std::size_t i) {
    decltype(&o.GenG09) slots[10] = {&o.GenG09,      &o.GenM02,    &o.PlaceBottomUp,
                                     &o.Reserved669, &o.SortByCustomerChecked, &o.Reserved671,
                                     &o.OrderColumn, &o.SignRests, &o.DbPathSet,
                                     &o.Reserved675};
    return slots[i];
}

// For example, Kalvex3.opt becomes a space, the quoted name, a full stop and a space, placed
// between two message rows.
std::string fileNamePiece(const std::string& fileName) { return " \"" + fileName + "\". "; }

// Defaults with the given outcome and no status. Callers that report a problem set the status
// afterwards.
LoadOptionsResult fallBackToDefaults(OptionsOutcome outcome, const std::string& programFolder) {
    LoadOptionsResult result;
    result.options = defaultOptions(programFolder);
    result.outcome = outcome;
    return result;
}

}  // namespace

// The options before any file is read. A 'G' record is decoded over these, not over
// defaultOptions().
Options processStartOptions() { return Options{}; }

// Used when the file is missing, empty or damaged. Language 2 is English.
Options defaultOptions(const std::string& programFolder) {
    Options o;
    o.UnitName = "mm.";
    o.CalcLevel = 1;
    o.InitialCuts = 0;
    o.EdgeTape = 1;
    o.Language = 2;
    o.PrintStyle = 1;
    o.DetailLenScale = 1;
    o.DetailAreaScale = 1000000;
    o.SheetLenScale = 1000;
    o.SheetAreaScale = 1000000;
    o.DetailLenDigits = 0;
    o.DetailAreaDigits = 3;
    o.SheetLenDigits = 3;
    o.SheetAreaDigits = 3;
    for (std::size_t i = 0; i < 4; ++i) *unitSlot(o, i) = kUnitDefaults[i];
    o.PrintFont = "Arial";
    o.ProgramFolder = programFolder;
    o.PageWidth = 21000;
    o.PageHeight = 29700;
    o.MarginLeft = o.MarginTop = o.MarginRight = o.MarginBottom = 1000;
    o.SectionListWidth = 250;
    o.SheetBoxWidth = 400;
    o.StockBoxWidth = 250;
    o.ReservedText = "vista";
    o.ReservedFlags = {1, 1, 1};
    return o;
}

// Decodes one record over o, so the record must hold kOptionsRecordSize readable bytes. Fields
// that are not read from the record, such as SortByCustomerChecked, keep what o held.
void applyOptionsRecord(const std::uint8_t* record, Options& o, const std::string& programFolder) {
    const ConstBytes r(record, kOptionsRecordSize);

    o.ReservedText = getShortString(r, kReservedText, kReservedTextCap);
    o.UnitName = getShortString(r, kUnitName, kUnitNameCap);
    o.SawWidth = getF32(r, kSawWidth);
    o.Gap = getF32(r, kGap);
    o.Reserved44 = getI32(r, kReserved44);
    o.Reserved48 = getI32(r, kReserved48);
    o.CalcLevel = getI32(r, kCalcLevel);
    o.InitialCuts = getI32(r, kInitialCuts);
    o.SectionListWidth = getI32(r, kSectionListWidth);
    o.SheetBoxWidth = getI32(r, kSheetBoxWidth);
    o.EdgeTape = getU8(r, kEdgeTape);
    for (std::size_t i = 0; i < 3; ++i) o.ReservedFlags[i] = getU8(r, kReservedFlags + i);
    o.Decimals = getU8(r, kDecimals);
    o.LastMaterial = getU8(r, kLastMaterial);

    // Ten Int32 values in intSlot order.
    for (std::size_t i = 0; i < 10; ++i) *intSlot(o, i) = getI32(r, kInts + 4 * i);

    auto f = [&](std::size_t i) { return getF32(r, kFloats + 4 * i); };
    o.MinRest = f(0);
    // PrintStyle, the page size and the margins are stored as Singles and rounded to whole
    // numbers.
    o.PrintStyle = roundToInt32(f(1));
    // A stored width of 1000 or less, for example zero, replaces both the width and the height
    // with 21000 by 29700.
    if (roundToInt32(f(2)) > 1000) {
        o.PageWidth = roundToInt32(f(2));
        o.PageHeight = roundToInt32(f(3));
    } else {
        o.PageWidth = 21000;
        o.PageHeight = 29700;
    }
    o.MarginLeft = roundToInt32(f(4));
    o.MarginTop = roundToInt32(f(5));
    o.MarginRight = roundToInt32(f(6));
    o.MarginBottom = roundToInt32(f(7));
    o.FrameTwo = f(8);
    o.FrameThree = f(9);

    // A unit text whose length byte is at least 4 and whose fourth character is '=' is replaced by
    // its slot's default. Otherwise the stored text is used as it is.
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t off = stringSlot(i);
        // The fourth stored character is checked on the code-page bytes, where
        // every character is one byte.
        const bool marked = getU8(r, off) >= 4 && getU8(r, off + 4) == '=';
        *unitSlot(o, i) = marked ? kUnitDefaults[i] : getShortString(r, off, kStringCap);
    }
    o.OrgName = getShortString(r, stringSlot(4), kStringCap);
    o.PrintFont = getShortString(r, stringSlot(5), kStringCap);
    // A blank font falls back to Arial and a blank program folder to the caller's folder. The
    // other texts are kept even when blank.
    if (trimText(o.PrintFont).empty()) o.PrintFont = "Arial";
    o.ProgramFolder = getShortString(r, stringSlot(6), kStringCap);
    if (trimText(o.ProgramFolder).empty()) o.ProgramFolder = programFolder;
    o.NormDoc = getShortString(r, stringSlot(7), kStringCap);
    o.DbPath = getShortString(r, stringSlot(8), kStringCap);

    // The sort check state at 670 is written at close but never read back.
    for (std::size_t i = 0; i < 10; ++i) {
        // So SortByCustomerChecked keeps whatever the options held before decoding.
        if (i == 4) continue;
        *flagSlot(o, i) = getU8(r, kFlags + i);
    }
}

// Always returns a set of options and never fails outright. The size checks come before any read,
// then every record is read and only the last 'G' record is decoded.
LoadOptionsResult LoadOptionsFile(const std::string& filePath, const std::string& programFolder,
                                  const MessageTable& table) {
    // Only the file name, not its folder, goes into the messages.
    const std::string name = fs::path(filePath).filename().string();
    auto withMessage = [&](OptionsOutcome outcome, int firstRow) {
        LoadOptionsResult result = fallBackToDefaults(outcome, programFolder);
        // The status is row firstRow, then the quoted file name, then row 79. Row 78 is used for a
        // missing file and row 80 for a damaged one.
        result.status = {table.text(firstRow) + fileNamePiece(name) + table.text(79), IconError, 20};
        return result;
    };

    std::error_code ec;
    const fs::file_status st = fs::status(filePath, ec);
    // An error while reading the file's status counts as missing.
    if (ec || !fs::exists(st)) return withMessage(OptionsOutcome::Missing, 78);
    // A folder or any other non-regular file counts as damaged.
    if (!fs::is_regular_file(st)) return withMessage(OptionsOutcome::Damaged, 80);
    const std::uintmax_t size = fs::file_size(filePath, ec);
    if (ec) return withMessage(OptionsOutcome::Damaged, 80);
    // An empty file falls back to the defaults with no status message.
    if (size == 0) return fallBackToDefaults(OptionsOutcome::Empty, programFolder);
    // The size must be a whole number of records, so two records plus one byte counts as damaged.
    if (size % kOptionsRecordSize != 0) return withMessage(OptionsOutcome::Damaged, 80);

    std::ifstream in(filePath, std::ios::binary);
    if (!in) return withMessage(OptionsOutcome::Damaged, 80);

    // Every 'G' record is applied in full, so only the last one decides.
    OptionsRecord record{}, lastG{};
    bool haveG = false;
    for (std::uintmax_t i = 0; i < size / kOptionsRecordSize; ++i) {
        // A short read after the size check still counts as damaged.
        if (!in.read(reinterpret_cast<char*>(record.data()), std::streamsize(record.size())))
            return withMessage(OptionsOutcome::Damaged, 80);
        if (record[kTag] == kRecordTag) {
            lastG = record;
            haveG = true;
        }
    }

    LoadOptionsResult result;
    result.options = processStartOptions();
    // A file with no 'G' record gives processStartOptions() unchanged, not the defaults, and no
    // status.
    if (!haveG) {
        result.outcome = OptionsOutcome::NoGRecord;
        return result;
    }
    applyOptionsRecord(lastG.data(), result.options, programFolder);
    result.outcome = OptionsOutcome::Loaded;
    return result;
}

LoadOptionsResult LoadOptions(const std::string& programFolder, const MessageTable& table) {
    // The options file in the program folder, with the folder also passed on as the fallback.
    return LoadOptionsFile((fs::path(programFolder) / kOptionsFileName).string(), programFolder, table);
}

// First step of writing: a zeroed record with the 'G' tag and the fields before offset 76.
// finishOptionsRecord must follow before the record is complete.
OptionsRecord beginOptionsRecord(const Options& o) {
    OptionsRecord rec{};
    const Bytes r(rec);
    putU8(r, kTag, kRecordTag);
    putShortString(r, kReservedText, kReservedTextCap, o.ReservedText);
    putShortString(r, kUnitName, kUnitNameCap, o.UnitName);
    putF32(r, kSawWidth, o.SawWidth);
    putF32(r, kGap, o.Gap);
    putI32(r, kReserved44, o.Reserved44);
    putI32(r, kReserved48, o.Reserved48);
    putI32(r, kCalcLevel, o.CalcLevel);
    putI32(r, kInitialCuts, o.InitialCuts);
    putI32(r, kSectionListWidth, o.SectionListWidth);
    putI32(r, kSheetBoxWidth, o.SheetBoxWidth);
    putU8(r, kEdgeTape, o.EdgeTape);
    for (std::size_t i = 0; i < 3; ++i) putU8(r, kReservedFlags + i, o.ReservedFlags[i]);
    putU8(r, kDecimals, o.Decimals);
    putU8(r, kLastMaterial, o.LastMaterial);
    return rec;
}

void finishOptionsRecord(OptionsRecord& rec, const Options& o) {
    const Bytes r(rec);
    // Clearing bytes 76 onward first means the step can be run again on the same record without
    // leftovers.
    std::fill(rec.begin() + kSecondStepStart, rec.end(), std::uint8_t(0));

    for (std::size_t i = 0; i < 10; ++i) putI32(r, kInts + 4 * i, *intSlot(o, i));

    // The Int32 page and margin fields are written as Singles; for example, PageWidth 21000
    // becomes 21000.0f, which the reader rounds back.
    const float floats[10] = {o.MinRest,           float(o.PrintStyle),  float(o.PageWidth),
                              float(o.PageHeight), float(o.MarginLeft),  float(o.MarginTop),
                              float(o.MarginRight), float(o.MarginBottom), o.FrameTwo,
                              o.FrameThree};
    for (std::size_t i = 0; i < 10; ++i) putF32(r, kFloats + 4 * i, floats[i]);

    // Every slot starts as a one-character blank; an empty text keeps the
    // blank behind its zero length, as files of the earlier program do.
    for (std::size_t i = 0; i < kStringSlots; ++i) putShortString(r, stringSlot(i), kStringCap, " ");
    // Unit texts go into slots 0 to 3, and slot 9 keeps only the blank.
    for (std::size_t i = 0; i < 4; ++i) putShortString(r, stringSlot(i), kStringCap, *unitSlot(o, i));
    // The organisation, program folder, norm document and database path are trimmed; the font is
    // stored as given.
    putShortString(r, stringSlot(4), kStringCap, trimText(o.OrgName));
    putShortString(r, stringSlot(5), kStringCap, o.PrintFont);
    putShortString(r, stringSlot(6), kStringCap, trimText(o.ProgramFolder));
    putShortString(r, stringSlot(7), kStringCap, trimText(o.NormDoc));
    putShortString(r, stringSlot(8), kStringCap, trimText(o.DbPath));

    // All ten flags are written, slot 4 included, although the reader skips that slot.
    for (std::size_t i = 0; i < 10; ++i) putU8(r, kFlags + i, *flagSlot(o, i));
}

// The gap column shows only when Gap, rounded to two decimals, is above 0.01: 0.01 hides it and
// 0.02 shows it.
bool gapColumnVisible(const Options& o) { return roundTo(double(o.Gap), 2) > 0.01; }

// Runs both steps in the order they need.
OptionsRecord makeOptionsRecord(const Options& options) {
    OptionsRecord rec = beginOptionsRecord(options);
    finishOptionsRecord(rec, options);
    return rec;
}

// The file's content becomes this one record, stored at the program folder's options file name.
bool writeOptionsFile(const std::string& programFolder, const OptionsRecord& record, std::string* error) {
    const std::string path = (fs::path(programFolder) / kOptionsFileName).string();
    return writeFileAtomically(path, std::span<const std::uint8_t>(record), error);
}

}  // namespace kalvex
