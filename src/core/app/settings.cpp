/*
 * Translates between the stored options and the settings page's control values.
 * SettingsValuesFromOptions fills every control and has LoadResultsSection fill the results
 * section, which can also be reloaded by itself. ApplySettingsValues copies the controls back in a
 * fixed order and checks each scale, digit and decimals text with wholeNumber. At the first text
 * that fails it returns a SettingsFailure whose message notWholeNumber builds. The language
 * group's item index and the language constant are mapped by LanguageFromGblItem and
 * GblItemFromLanguage.
 */
#include "core/app/settings.h"

#include <charconv>

#include "core/app/messages.h"
#include "core/common/text.h"

namespace kalvex {

namespace {

// A control's name, used as SettingsFailure::field, and its inclusive range of whole numbers.
struct IntField {
    const char* name;
    int low, high;
};

// Kept in the same order as SettingsValues::scales and the pointer arrays in ApplySettingsValues,
// because index i links all three.
constexpr IntField kScaleFields[4] = {
    {"ESD", 1, 1000000}, {"ESDA", 1, 1000000}, {"ESL", 1, 1000000}, {"ESLA", 1, 1000000}};
constexpr IntField kDigitFields[4] = {{"DRL", 0, 6}, {"DRA", 0, 6}, {"SRL", 0, 6}, {"SRA", 0, 6}};
constexpr IntField kDecimalsField = {"EditSep", 0, 3};

// The message follows messages().language(), the current table's language, and not the options'
// Language: that is only changed at step 4, after every check has passed. For example, "abc" in
// DRL gives "\"abc\" is not a whole number from 0 to 6".
std::string notWholeNumber(const std::string& text, const IntField& field) {
    const std::string low = std::to_string(field.low), high = std::to_string(field.high);
    switch (messages().language()) {
    case LangRussian:
        return "\"" + text + "\" - не целое число от " + low + " до " + high;
    case LangPolish:
        return "\"" + text + "\" nie jest liczba calkowita od " + low + " do " + high;
    default:
        return "\"" + text + "\" is not a whole number from " + low + " to " + high;
    }
}

// The text as a whole number within the field's range.
std::optional<int> wholeNumber(const std::string& typed, const IntField& field) {
    // The whole text returned by trimSpaces must parse and lie in range: "12x" leaves ptr short of
    // end, "+5" is rejected by from_chars, and "7" in a digit field is above 6. An empty text is
    // rejected explicitly.
    const std::string text = trimSpaces(typed);
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < field.low || value > field.high)
        return std::nullopt;
    return value;
}

std::string firstChars(const std::string& s, std::size_t n) { return firstCharacters(s, n); }

}  // namespace

SettingsValues SettingsValuesFromOptions(const Options& o) {
    SettingsValues v;
    v.unitName = o.UnitName;
    v.decimals = std::to_string(o.Decimals);
    v.sawWidth = o.SawWidth;
    v.gap = o.Gap;
    v.minRest = o.MinRest;
    v.frameTwo = o.FrameTwo;
    v.frameThree = o.FrameThree;
    v.calcLevelItem = o.CalcLevel;
    v.initialCutsItem = o.InitialCuts;
    v.edgeTape = o.EdgeTape == 1;
    // SignRests 1 shows item 0 ("sign"), and any other value shows item 1. Step 1 maps it back.
    v.signRestsItem = o.SignRests == 1 ? 0 : 1;
    v.orderColumn = o.OrderColumn == 1;
    v.labelBarcodes = o.LabelBarcodes;
    v.programFolder = o.ProgramFolder;
    // Any language other than Russian or Polish shows item 0, English.
    v.languageItem = GblItemFromLanguage(o.Language);
    LoadResultsSection(o, v);
    return v;
}

void LoadResultsSection(const Options& o, SettingsValues& v) {
    v.scales = {std::to_string(o.DetailLenScale), std::to_string(o.DetailAreaScale), std::to_string(o.SheetLenScale),
                std::to_string(o.SheetAreaScale)};
    v.digits = {std::to_string(o.DetailLenDigits), std::to_string(o.DetailAreaDigits),
                std::to_string(o.SheetLenDigits), std::to_string(o.SheetAreaDigits)};
    v.unitNames = {o.DetailLenUnit, o.DetailAreaUnit, o.SheetLenUnit, o.SheetAreaUnit};
    v.placementItem = o.PlaceBottomUp ? 1 : 0;
}

std::optional<SettingsFailure> ApplySettingsValues(const SettingsValues& v, Options& o) {
    // Step 1.
    o.UnitName = firstChars(v.unitName, 10);
    // The edit values are doubles and are narrowed to the options' floats.
    o.SawWidth = float(v.sawWidth);
    o.Gap = float(v.gap);
    o.MinRest = float(v.minRest);
    o.FrameTwo = float(v.frameTwo);
    o.FrameThree = float(v.frameThree);
    o.SignRests = v.signRestsItem == 0 ? 1 : 0;
    o.CalcLevel = v.calcLevelItem;
    o.InitialCuts = v.initialCutsItem;
    // Step 2.
    o.EdgeTape = v.edgeTape ? 1 : 0;
    // Step 3, field by field: a failure keeps what came before it.
    std::int32_t* const scales[4] = {&o.DetailLenScale, &o.DetailAreaScale, &o.SheetLenScale, &o.SheetAreaScale};
    std::int32_t* const digits[4] = {&o.DetailLenDigits, &o.DetailAreaDigits, &o.SheetLenDigits, &o.SheetAreaDigits};
    for (int i = 0; i < 4; ++i) {
        const auto value = wholeNumber(v.scales[i], kScaleFields[i]);
        // The first bad scale returns at once. Earlier scales keep their new values, while the
        // digits, placement, unit names, flags, decimals and language keep their old ones. For
        // example, ESD "10" and ESDA "0" store DetailLenScale 10 and then fail, because scales
        // start at 1.
        if (!value) return SettingsFailure{kScaleFields[i].name, notWholeNumber(v.scales[i], kScaleFields[i])};
        *scales[i] = *value;
    }
    for (int i = 0; i < 4; ++i) {
        const auto value = wholeNumber(v.digits[i], kDigitFields[i]);
        if (!value) return SettingsFailure{kDigitFields[i].name, notWholeNumber(v.digits[i], kDigitFields[i])};
        *digits[i] = *value;
    }
    // Reached only when all eight scale and digit texts are valid.
    o.PlaceBottomUp = v.placementItem != 0 ? 1 : 0;
    std::string* const units[4] = {&o.DetailLenUnit, &o.DetailAreaUnit, &o.SheetLenUnit, &o.SheetAreaUnit};
    for (int i = 0; i < 4; ++i) *units[i] = firstChars(v.unitNames[i], 50);
    o.OrderColumn = v.orderColumn ? 1 : 0;
    o.LabelBarcodes = v.labelBarcodes;
    // Decimals is checked after OrderColumn and LabelBarcodes have already been set, so a failure
    // here leaves only Decimals and Language unchanged.
    const auto decimals = wholeNumber(v.decimals, kDecimalsField);
    if (!decimals) return SettingsFailure{kDecimalsField.name, notWholeNumber(v.decimals, kDecimalsField)};
    // The range of 0 to 3 always fits the uint8 field.
    o.Decimals = std::uint8_t(*decimals);
    // Step 4.
    o.Language = LanguageFromGblItem(v.languageItem);
    return std::nullopt;
}

// Item 1 gives Russian and 2 gives Polish. Item 0 and any out-of-range item give English.
int LanguageFromGblItem(int item) {
    switch (item) {
    case 1:
        return LangRussian;
    case 2:
        return LangPolish;
    default:
        return LangEnglish;
    }
}

int GblItemFromLanguage(int language) {
    switch (language) {
    case LangRussian:
        return 1;
    case LangPolish:
        return 2;
    default:
        return 0;
    }
}

// Element 0 is the group caption, and elements 1 to 3 are the item texts in item order.
std::array<std::string, 4> GblTexts(int language) {
    switch (language) {
    case LangRussian:
        return {"Язык", "Английский", "Русский", "Польский"};
    case LangPolish:
        return {"Jezyk", "English", "Russian", "Polski"};
    default:
        return {"Language", "English", "Russian", "Polish"};
    }
}

std::string LabelBarcodesCaption(int language) {
    switch (language) {
    case LangRussian:
        return "Штрихкоды на ярлыках";
    case LangPolish:
        return "Kody kreskowe na etykietach";
    default:
        return "Barcodes on labels";
    }
}

std::string GapCaption(int language) {
    switch (language) {
    case LangRussian:
        return "Величина зазора";
    case LangPolish:
        return "Szczelina";
    default:
        return "Gap";
    }
}

// The unit name is trimmed and put in parentheses after message 169.
std::string LineDimensionLabel(const std::string& unitName) { return Text(169) + " (" + trimText(unitName) + ")"; }

}  // namespace kalvex
