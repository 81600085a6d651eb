#pragma once
// The program options and their file "Kalvex3.opt" (676-byte records tagged 'G').

#include <array>
#include <cstdint>
#include <string>

#include "core/common/status.h"

namespace kalvex {

class MessageTable;

inline constexpr std::size_t kOptionsRecordSize = 676;
inline constexpr const char* kOptionsFileName = "Kalvex3.opt";

struct Options {
    std::string UnitName;
    float SawWidth = 0;
    float Gap = 0;
    float MinRest = 0;
    std::int32_t CalcLevel = 0;
    std::int32_t InitialCuts = 0;
    std::uint8_t EdgeTape = 0;
    std::uint8_t Decimals = 0;
    std::uint8_t LastMaterial = 0;
    std::int32_t Language = 2;
    std::int32_t PrintStyle = 0;
    std::uint8_t PlaceBottomUp = 0;
    std::uint8_t SignRests = 0;
    std::uint8_t OrderColumn = 0;
    // Code 128 barcodes on labels. The options file has no field for it: it
    // lives in the registry beside the grid widths (value "LabelBarcodes").
    bool LabelBarcodes = false;
    std::uint8_t GenG09 = 0;
    std::uint8_t GenM02 = 0;
    float FrameTwo = 0;
    float FrameThree = 0;
    std::int32_t DetailLenScale = 0, DetailAreaScale = 0, SheetLenScale = 0, SheetAreaScale = 0;
    std::int32_t DetailLenDigits = 0, DetailAreaDigits = 0, SheetLenDigits = 0, SheetAreaDigits = 0;
    std::string DetailLenUnit, DetailAreaUnit, SheetLenUnit, SheetAreaUnit;
    std::string OrgName;
    std::string PrintFont;
    std::string ProgramFolder;
    std::string NormDoc;
    std::string DbPath;
    std::uint8_t DbPathSet = 0;
    std::int32_t PageWidth = 0, PageHeight = 0;
    std::int32_t MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
    std::int32_t SectionListWidth = 0;
    std::int32_t SheetBoxWidth = 0;
    std::int32_t StockBoxWidth = 0;

    // Check state of the detail-table sort command "Заказчику" at close:
    // written, never read back.
    std::uint8_t SortByCustomerChecked = 0;

    // Reserved fields are carried through unchanged.
    std::string ReservedText;
    std::int32_t Reserved44 = 0, Reserved48 = 0;
    std::array<std::uint8_t, 3> ReservedFlags{};
    std::uint8_t Reserved669 = 0, Reserved671 = 0, Reserved675 = 0;

    bool operator==(const Options&) const = default;
};

// The options as they stand at process start: zero-filled, language English.
Options processStartOptions();
// SetDefaultOptions: every option at its documented default. `programFolder`
// is the executable's folder (the default ProgramFolder).
Options defaultOptions(const std::string& programFolder);

enum class OptionsOutcome { Loaded, Missing, Empty, Damaged, NoGRecord };

struct LoadOptionsResult {
    Options options;
    OptionsOutcome outcome = OptionsOutcome::Loaded;
    StatusMessage status;  // empty when no message is shown
};

// Reads "Kalvex3.opt" from `programFolder` with every loading rule. Messages
// are taken from `table` in its current language.
// Missing: defaults and message 78/79. Empty: defaults, no message. Damaged
// (unreadable, or a length that is not a whole number of records): defaults
// and message 80/79. No 'G' record: processStartOptions(), no message.
LoadOptionsResult LoadOptions(const std::string& programFolder, const MessageTable& table);
// The same rules for an options file at any path; messages name the file by
// its file name. `programFolder` still supplies the defaults.
LoadOptionsResult LoadOptionsFile(const std::string& filePath, const std::string& programFolder,
                                  const MessageTable& table);

// Applies one 676-byte record onto `options` (the applying pass of loading).
void applyOptionsRecord(const std::uint8_t* record, Options& options, const std::string& programFolder);

// Saving is two explicit steps, because the settings page's OK action runs
// between them: the fields before offset 76 are taken from the options as
// they stood before it, the rest from the options after it. At close:
//   1. before.SectionListWidth / SheetBoxWidth = current panel widths;
//      rec = beginOptionsRecord(before);
//   2. MinRest from its edit box, then the settings page's OK action;
//   3. after.StockBoxWidth = current stock box width, the page setup's size and
//      margins, FrameTwo/FrameThree from E2R/E3R, SortByCustomerChecked from the
//      "Заказчику" command; finishOptionsRecord(rec, after); writeOptionsFile.
// OrgName, ProgramFolder, NormDoc and DbPath are written trimmed; every string
// slot from offset 156 on first holds a one-character blank.
using OptionsRecord = std::array<std::uint8_t, kOptionsRecordSize>;
OptionsRecord beginOptionsRecord(const Options& before);
void finishOptionsRecord(OptionsRecord& record, const Options& after);
// Writes the one record atomically; false with `error` filled on failure.
bool writeOptionsFile(const std::string& programFolder, const OptionsRecord& record,
                      std::string* error = nullptr);

// The detail grid's gap column is shown only while the gap, rounded to two
// decimals, exceeds 0.01.
bool gapColumnVisible(const Options& o);
// The stock box is shown 250 pixels wide while its stored width is 0.
inline std::int32_t shownStockBoxWidth(const Options& o) { return o.StockBoxWidth == 0 ? 250 : o.StockBoxWidth; }

// Both steps with the same options: the record the options would be saved as
// when nothing changes between the steps.
OptionsRecord makeOptionsRecord(const Options& options);

}  // namespace kalvex
