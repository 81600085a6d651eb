/*
 * Checks the round trip between Options and the SettingsValues shown for editing.
 * SettingsValuesFromOptions fills the values, and ApplySettingsValues writes them back one field
 * after another. It returns no failure when all fields are good, or the first field that is not a
 * whole number. Fields before that one are already stored. Also checks the language group's
 * mapping and that LoadResultsSection reloads stored values over edited ones.
 */
#include "core/app/settings.h"

#include <gtest/gtest.h>

#include "core/app/messages.h"

namespace kalvex {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    // Fixing the message language to English lets the tests match failure texts such as "is not a
    // whole number" and built labels.
    void SetUp() override { messages().setLanguage(LangEnglish); }
    Options options = defaultOptions("/prog/");
};

TEST_F(SettingsTest, ShowingAndApplyingUnchangedValuesChangesNothing) {
    options.Language = LangPolish;
    options.SignRests = 1;
    options.PlaceBottomUp = 1;
    options.SawWidth = 4.4f;
    options.Decimals = 2;
    const Options before = options;
    // A second show-and-apply round must also change nothing, so applying leaves no drift that
    // would build up each time the dialog is confirmed.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(ApplySettingsValues(SettingsValuesFromOptions(options), options));
        EXPECT_EQ(options, before);
    }
}

TEST_F(SettingsTest, LanguageGroupMapsBothWays) {
    struct Case {
        int item, language;
    } cases[] = {{0, LangEnglish}, {1, LangRussian}, {2, LangPolish}};
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageFromGblItem(c.item), c.language);
        EXPECT_EQ(GblItemFromLanguage(c.language), c.item);
    }
    // Items outside the group fall back to English rather than failing.
    EXPECT_EQ(LanguageFromGblItem(-1), LangEnglish);
    EXPECT_EQ(LanguageFromGblItem(7), LangEnglish);
    EXPECT_EQ(GblItemFromLanguage(0), 0);
    EXPECT_EQ(GblTexts(LangRussian)[2], "Русский");
    EXPECT_EQ(GblTexts(LangPolish)[0], "Jezyk");
}

TEST_F(SettingsTest, ValuesReachTheirOptions) {
    SettingsValues v = SettingsValuesFromOptions(options);
    v.unitName = "millimetres";  // cut to 10 characters
    v.sawWidth = 3.2;
    v.gap = 1.5;
    v.minRest = 50;
    v.calcLevelItem = 2;
    v.initialCutsItem = 1;
    v.edgeTape = false;
    v.signRestsItem = 0;
    v.orderColumn = true;
    // The second scale has spaces around it and is still read, as DetailAreaScale 20 shows.
    v.scales = {"10", " 20 ", "30", "40"};
    v.digits = {"0", "1", "2", "6"};
    // A unit name longer than 50 characters is stored cut to 50.
    v.unitNames = {"cm", "sq.cm", "m", std::string(60, 'u')};
    v.placementItem = 1;
    v.decimals = "3";
    v.languageItem = 1;
    ASSERT_FALSE(ApplySettingsValues(v, options));
    EXPECT_EQ(options.UnitName, "millimetre");
    EXPECT_FLOAT_EQ(options.SawWidth, 3.2f);
    EXPECT_FLOAT_EQ(options.Gap, 1.5f);
    EXPECT_EQ(options.CalcLevel, 2);
    EXPECT_EQ(options.InitialCuts, 1);
    EXPECT_EQ(options.EdgeTape, 0);
    // The item number is not the stored value: sign-rests item 0 is expected as SignRests 1.
    EXPECT_EQ(options.SignRests, 1);
    EXPECT_EQ(options.OrderColumn, 1);
    EXPECT_EQ(options.DetailAreaScale, 20);
    EXPECT_EQ(options.SheetAreaDigits, 6);
    EXPECT_EQ(options.SheetAreaUnit, std::string(50, 'u'));
    EXPECT_EQ(options.PlaceBottomUp, 1);
    EXPECT_EQ(options.Decimals, 3);
    EXPECT_EQ(options.Language, LangRussian);
}

// The cases show the order of ApplySettingsValues: saw width, scales, digits, unit names,
// decimals, then language. A bad scale 3 stops after scale 2 (SheetLenScale) was stored, while a
// bad scale 0 stops before it. A bad decimals value stops after the unit names but before the
// language. A zero divisor and a decimals value of 4 get the same message as a fraction.
TEST_F(SettingsTest, AFieldThatIsNotAWholeNumberStopsTheOkActionThere) {
    struct Case {
        const char* what;
        void (*spoil)(SettingsValues&);
        const char* field;
        bool sheetLenScaleSet, unitsSet, languageSet;
    } cases[] = {
        {"empty scale", [](SettingsValues& v) { v.scales[2] = ""; }, "ESL", false, false, false},
        {"letters", [](SettingsValues& v) { v.scales[0] = "1k"; }, "ESD", false, false, false},
        {"zero divisor", [](SettingsValues& v) { v.scales[3] = "0"; }, "ESLA", true, false, false},
        {"digits too many", [](SettingsValues& v) { v.digits[1] = "7"; }, "DRA", true, false, false},
        {"fraction", [](SettingsValues& v) { v.digits[0] = "1.5"; }, "DRL", true, false, false},
        {"decimals", [](SettingsValues& v) { v.decimals = "4"; }, "EditSep", true, true, false},
        {"decimals empty", [](SettingsValues& v) { v.decimals = " "; }, "EditSep", true, true, false},
    };
    for (const Case& c : cases) {
        Options o = options;
        SettingsValues v = SettingsValuesFromOptions(o);
        // Each of these four values is a marker for one step: whether it reached the options shows
        // whether that step ran before the failure.
        v.sawWidth = 7;
        v.scales[2] = "500";
        v.unitNames[0] = "cm";
        v.languageItem = 1;
        c.spoil(v);
        const auto failure = ApplySettingsValues(v, o);
        ASSERT_TRUE(failure) << c.what;
        EXPECT_EQ(failure->field, c.field) << c.what;
        EXPECT_NE(failure->message.find("is not a whole number"), std::string::npos) << c.what;
        EXPECT_FLOAT_EQ(o.SawWidth, 7.f) << c.what;  // set before the failure
        EXPECT_EQ(o.SheetLenScale == 500, c.sheetLenScaleSet) << c.what;
        EXPECT_EQ(o.DetailLenUnit == "cm", c.unitsSet) << c.what;
        EXPECT_EQ(o.Language == LangRussian, c.languageSet) << c.what;
    }
}

TEST_F(SettingsTest, ResultsSectionReloadsTheStoredValues) {
    SettingsValues v = SettingsValuesFromOptions(options);
    v.scales[0] = "999";
    v.unitNames[2] = "km";
    v.placementItem = 1;
    // The edits to scales, unit names and placement are thrown away, and the values are reloaded
    // from options; here these are the defaults.
    LoadResultsSection(options, v);
    EXPECT_EQ(v.scales[0], "1");
    EXPECT_EQ(v.unitNames[2], "m.");
    EXPECT_EQ(v.placementItem, 0);
    // The unit is trimmed of spaces and put in parentheses after the label.
    EXPECT_EQ(LineDimensionLabel(" mm. "), "Line Dimension (mm.)");
}

}  // namespace
}  // namespace kalvex
