// show handler for the options file (".opt").

#include <filesystem>

#include "cli/cli.h"
#include "core/common/json.h"
#include "core/app/messages.h"
#include "core/app/options.h"

namespace kalvex::cli {
namespace {

// The JSON names of the load outcomes. A value outside the enum gives an empty name.
const char* outcomeName(OptionsOutcome o) {
    switch (o) {
    case OptionsOutcome::Loaded: return "loaded";
    case OptionsOutcome::Missing: return "missing";
    case OptionsOutcome::Empty: return "empty";
    case OptionsOutcome::Damaged: return "damaged";
    case OptionsOutcome::NoGRecord: return "no-g-record";
    }
    return "";
}

// Loads the file the way the program does and writes every field of the resulting options whatever
// the outcome, so a missing or damaged file still yields JSON with the fallback values and the
// outcome name. Only Missing and Damaged end in an error exit after that. Empty and NoGRecord exit
// with kExitOk, because those loads still give a set of options.
int showOptions(const std::string& path, JsonWriter& j, Context& ctx) {
    // The program reads its options while its language is still English.
    MessageTable table;
    table.setLanguage(LangEnglish);
    const LoadOptionsResult res = LoadOptionsFile(path, ctx.programFolder, table);
    const Options& o = res.options;

    j.beginObject();
    j.key("UnitName").string(o.UnitName);
    // Single-precision fields go through number32; counts, sizes and flags go through integer.
    j.key("SawWidth").number32(o.SawWidth);
    j.key("Gap").number32(o.Gap);
    j.key("MinRest").number32(o.MinRest);
    j.key("CalcLevel").integer(o.CalcLevel);
    j.key("InitialCuts").integer(o.InitialCuts);
    j.key("EdgeTape").integer(o.EdgeTape);
    j.key("Decimals").integer(o.Decimals);
    j.key("LastMaterial").integer(o.LastMaterial);
    j.key("Language").integer(o.Language);
    j.key("PrintStyle").integer(o.PrintStyle);
    j.key("PlaceBottomUp").integer(o.PlaceBottomUp);
    j.key("SignRests").integer(o.SignRests);
    j.key("OrderColumn").integer(o.OrderColumn);
    j.key("GenG09").integer(o.GenG09);
    j.key("GenM02").integer(o.GenM02);
    j.key("FrameTwo").number32(o.FrameTwo);
    j.key("FrameThree").number32(o.FrameThree);
    j.key("DetailLenScale").integer(o.DetailLenScale);
    j.key("DetailAreaScale").integer(o.DetailAreaScale);
    j.key("SheetLenScale").integer(o.SheetLenScale);
    j.key("SheetAreaScale").integer(o.SheetAreaScale);
    j.key("DetailLenDigits").integer(o.DetailLenDigits);
    j.key("DetailAreaDigits").integer(o.DetailAreaDigits);
    j.key("SheetLenDigits").integer(o.SheetLenDigits);
    j.key("SheetAreaDigits").integer(o.SheetAreaDigits);
    j.key("DetailLenUnit").string(o.DetailLenUnit);
    j.key("DetailAreaUnit").string(o.DetailAreaUnit);
    j.key("SheetLenUnit").string(o.SheetLenUnit);
    j.key("SheetAreaUnit").string(o.SheetAreaUnit);
    j.key("OrgName").string(o.OrgName);
    j.key("PrintFont").string(o.PrintFont);
    j.key("ProgramFolder").string(o.ProgramFolder);
    j.key("NormDoc").string(o.NormDoc);
    j.key("DbPath").string(o.DbPath);
    j.key("DbPathSet").integer(o.DbPathSet);
    j.key("PageWidth").integer(o.PageWidth);
    j.key("PageHeight").integer(o.PageHeight);
    j.key("MarginLeft").integer(o.MarginLeft);
    j.key("MarginTop").integer(o.MarginTop);
    j.key("MarginRight").integer(o.MarginRight);
    j.key("MarginBottom").integer(o.MarginBottom);
    j.key("SectionListWidth").integer(o.SectionListWidth);
    j.key("SheetBoxWidth").integer(o.SheetBoxWidth);
    j.key("StockBoxWidth").integer(o.StockBoxWidth);
    // The outcome and status come after the fields, and they tell a script whether the values
    // above were loaded or fallen back to.
    j.key("outcome").string(outcomeName(res.outcome));
    j.key("status").string(res.status.text);
    j.endObject();

    // The JSON is already complete here, so show writes it and the command still exits with the
    // failure code. These messages are the tool's own, not the table rows in status.
    if (res.outcome == OptionsOutcome::Missing) return fail(ctx, path + ": file not found");
    if (res.outcome == OptionsOutcome::Damaged)
        return fail(ctx, path + ": damaged (unreadable, or not a whole number of 676-byte records)");
    return kExitOk;
}

// Registered with no option list, so show refuses every --option for .opt files.
const RegisterShowHandler reg{{".opt", "program options (Kalvex3.opt)", &showOptions}};

}  // namespace
}  // namespace kalvex::cli
