#pragma once
// The settings page's values and the OK action's rules: what the controls
// show for the options, how their values become options, and where the OK
// action stops when a field does not convert.

#include <array>
#include <optional>
#include <string>

#include "core/app/options.h"

namespace kalvex {

// What the controls of the basic, exterior and results sections hold.
// Scales, digits and decimals are texts, as typed.
struct SettingsValues {
    std::string unitName;                  // EEI
    std::string decimals;                  // EditSep
    double sawWidth = 0, gap = 0, minRest = 0;   // EditH, EditZ, EditMR
    double frameTwo = 0, frameThree = 0;   // E2R, E3R
    int calcLevelItem = 1;                 // GRBL
    int initialCutsItem = 0;               // bsSkinRadioGroup2
    bool edgeTape = true;                  // CheckTrim
    int signRestsItem = 1;                 // RGR: 0 sign, 1 do not
    bool orderColumn = false;              // cOrd
    bool labelBarcodes = false;            // cBarcode
    std::string programFolder;             // Ecat
    int languageItem = 0;                  // GBL
    std::array<std::string, 4> scales;     // ESD, ESDA, ESL, ESLA
    std::array<std::string, 4> digits;     // DRL, DRA, SRL, SRA
    std::array<std::string, 4> unitNames;  // NSD, NSDA, NSL, NSLA
    int placementItem = 0;                 // bsRGXY
};

// ShowOptions: the controls' values for the options.
SettingsValues SettingsValuesFromOptions(const Options& options);

// The results section alone, reloaded each time it is chosen.
void LoadResultsSection(const Options& options, SettingsValues& values);

// The field that stopped the OK action and why.
struct SettingsFailure {
    std::string field;    // the control's name: "ESD", "EditSep", ...
    std::string message;  // for the user, in the current language
};

// Steps 1 to 4 of the OK action: copies the values into the options in the
// documented order. A scale, digit or decimals text that is not a whole
// number in its range stops there: the options set before it keep their new
// values, the later ones are untouched.
std::optional<SettingsFailure> ApplySettingsValues(const SettingsValues& values, Options& options);

// Language group `GBL`: items English, Russian, Polish.
int LanguageFromGblItem(int item);
int GblItemFromLanguage(int language);
// Caption and the three items, fixed per language.
std::array<std::string, 4> GblTexts(int language);

// Caption of the gap edit, which the message table lacks.
std::string GapCaption(int language);
// Caption of the label barcode check box, which the message table lacks.
std::string LabelBarcodesCaption(int language);

// `LSD` and `LSL`: "Линейный размер (mm.)" with the unit name of `EEI`.
std::string LineDimensionLabel(const std::string& unitName);

}  // namespace kalvex
