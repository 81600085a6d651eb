// draw: the sheet layouts of a saved layout, or of a specification
// calculated first, as DXF or SVG drawings, one file per sheet layout.

#include "cli/cli.h"
#include "cli/file_args.h"
#include "cli/layout_source.h"
#include "core/drawings/drawing_files.h"
#include "core/engine/slot_materials.h"

namespace kalvex::cli {
namespace {

const std::string kUsage =
    "draw (LAYOUT.sl3 | --spec JOB.spc [optimize flags]) --db CATALOGUE.db --out PREFIX.dxf|PREFIX.svg "
    "[--sheets LIST] [--cut-numbers] [--language ru|en|pl] [--options Kalvex3.opt]";

// "1,3-5": 1-based positions among the drawings, in any order, each once.
bool parseSheetList(const std::string& text, int count, std::vector<bool>& chosen) {
    // Gives each drawing one flag and reads the items from left to right; "1,3-5" with count 5
    // ends as true, false, true, true, true, while an empty text, a trailing comma, "0", "6" or
    // "4-2" all return false.
    chosen.assign(std::size_t(count), false);
    std::size_t i = 0;
    // Reads digits from i. Accumulation stops once n passes 1000000, so n cannot overflow, and no
    // digits or a value outside 1..count fails.
    auto number = [&](int& v) {
        const std::size_t start = i;
        long long n = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && n <= 1000000) n = n * 10 + (text[i++] - '0');
        v = int(n);
        return i > start && n >= 1 && n <= count;
    };
    while (true) {
        int a = 0, b = 0;
        if (!number(a)) return false;
        b = a;
        // A dash makes a range, and without one the single number is a range of one.
        if (i < text.size() && text[i] == '-') {
            ++i;
            if (!number(b) || b < a) return false;
        }
        for (int k = a; k <= b; ++k) chosen[std::size_t(k - 1)] = true;
        if (i == text.size()) return true;
        // After each item only a comma may follow, so a space or any other character rejects the
        // list.
        if (text[i++] != ',') return false;
    }
}

int runDraw(Context& ctx) {
    // The known names are the layout source options, the calculation flags and the options of draw
    // itself. Only bottom-up and cut-numbers are passed as flags that take no value.
    std::vector<std::string> known = kLayoutSourceOptions;
    known.insert(known.end(), kCalculationFlags.begin(), kCalculationFlags.end());
    known.insert(known.end(), {"out", "sheets", "cut-numbers"});
    std::map<std::string, std::string> opts;
    std::string layoutFile;
    LayoutSource source;
    if (const int code =
            readLayoutCommand(ctx, "draw", kUsage, known, {"bottom-up", "cut-numbers"}, opts, layoutFile, source))
        return code;
    const std::string& out = opts["out"];
    DrawingFormat format;
    if (!DrawingFormatOf(out, format)) return fail(ctx, "draw: --out takes a name ending in .dxf or .svg");
    // The name is checked without its four-character extension, so "--out .svg" is refused as an
    // empty prefix.
    if (auto bad = outputNameProblem(out.substr(0, out.size() - 4), "out")) return fail(ctx, "draw: " + *bad);
    if (const std::string missing = missingOutputFolder(out); !missing.empty()) return fail(ctx, "draw: " + missing);
    // The layout is read or calculated only after every check on the output name, so a bad name
    // costs no calculation.
    if (const int code = loadLayout(ctx, "draw", opts, layoutFile, source)) return code;

    const LayoutStore& store = *source.store;
    const int slot = store.ShownSlot;
    std::vector<std::string> names;
    // Each material index of the shown slot gets one name, and DescribeLayout uses these names
    // together with the gap.
    for (int m = 0; m < int(store.slot(slot).Sheets.size()); ++m)
        names.push_back(SlotMaterialName(store, slot, m, source.catalogue));
    std::vector<SheetDrawing> sheets = DescribeLayout(store, slot, source.options.Gap, names);
    if (sheets.empty()) return fail(ctx, "draw: the layout has no sheet with parts");
    // The chosen drawings keep their order in the layout, so "3,1" gives the first drawing and
    // then the third.
    if (opts.count("sheets")) {
        std::vector<bool> chosen;
        if (!parseSheetList(opts["sheets"], int(sheets.size()), chosen))
            return fail(ctx, "draw: --sheets takes numbers 1 to " + std::to_string(sheets.size()) +
                                 " and ranges, as 1,3-4");
        std::vector<SheetDrawing> kept;
        for (std::size_t k = 0; k < sheets.size(); ++k)
            if (chosen[k]) kept.push_back(std::move(sheets[k]));
        sheets = std::move(kept);
    }
    // Every target is checked before the first file is written.
    for (std::size_t k = 0; k < sheets.size(); ++k)
        if (auto bad = outputFileProblem(NumberedDrawingName(out, sheets[k].layoutNumber), "out")) return fail(ctx, "draw: " + *bad);

    DrawingSettings settings;
    settings.cutNumbers = opts.count("cut-numbers") != 0;
    settings.language = source.options.Language;
    const DrawingWriteResult r = WriteDrawings(sheets, out, settings);
    // The files written are listed before ok is checked, so a write that stops partway still
    // reports the files it made.
    for (const std::string& f : r.files) ctx.out << f << "\n";
    if (!r.ok) return fail(ctx, "draw: cannot write: " + r.error);
    // A sheet whose cut sequence has a fault is only warned about on the error stream; the
    // drawings stay and the exit is still kExitOk.
    for (const SheetDrawing& s : sheets)
        if (!s.sequence.ok())
            ctx.err << "kalvex3-cli: draw: " << DrawingTitle(s, settings.language) << ": "
                    << CutSequenceFaultText(s.sequence, settings.language) << "\n";
    return kExitOk;
}

const RegisterCommand reg{{"draw", kUsage, "write the sheet layouts as DXF or SVG drawings", &runDraw,
    joinFlags(layoutSourceFlagHelp(),
              {{"--out PREFIX.dxf|PREFIX.svg", "one drawing per sheet: PREFIX-1.dxf, PREFIX-2.dxf ..."},
               {"--sheets LIST", "only these sheets, by position: 1,3-5"},
               {"--cut-numbers", "number the saw cuts in the order they are made"}}),
    "The names of the files written go to the standard output, one a line."}};

}  // namespace
}  // namespace kalvex::cli
