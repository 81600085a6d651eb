#pragma once
// The cut report: one cell per sheet that carries a layout, with its scaled
// diagram, the sheet's data and the lists of what lies on it, in the three
// print styles (1 one sheet per page, 2 two per page, 3 the Kalvex 1 style).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/engine/store.h"
#include "core/reports/report_page.h"

namespace kalvex::report {

// Six tape names, each slot's index being the frame style of its marks.
struct TapeLegend {
    static constexpr int kSlots = 6;
    std::array<std::string, kSlots> names;    // empty when free
    std::array<std::string, kSlots> numbers;  // "1" … "6"
    bool empty() const;
    // The 0-based slot holding `name`; 0 when none does.
    int TapeNumber(const std::string& name) const;
};

// The legend of the placed details of the computed materials of `slot`:
// each side's tape name (left, top, right, bottom) that is not "-" takes the
// first free slot; names beyond the sixth are left out.
TapeLegend BuildTapeLegend(const LayoutStore& store, int slot);
// The frame style of legend slot `index` (0 solid … 5 double).
LineStyle TapeLineStyle(int index);
// The colour of legend slot `index`'s marks: six colours a sawyer tells
// apart at a glance, none of them the red of the cut lines or the greys of
// the drawing.
Color TapeColor(int index);
// How thick a tape mark is drawn, in report units: thick enough to be seen
// on paper beside the thin detail frame.
inline constexpr double kTapeMarkWidth = 2.2;

// Clears ReportMark of every detail of the computed materials of `slot`.
void ClearReportMarks(LayoutStore& store, int slot);

// The scale of a sheet's diagram in a room: the sheet keeps its proportions;
// X ≥ Y starts from the width and is capped by the height, otherwise the
// other way round. Style 3 scales a sheet with Y > X by the height alone.
double DiagramScale(double X, double Y, double roomW, double roomH, bool style3);

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

// Where the sheet at `position` (0 or 1) of a page goes.
struct CutCell {
    Rect frame;          // light grey frame
    Rect room;           // room for the diagram (its top-left is the diagram's corner)
    bool hasList = false;
    Rect list;           // the per-sheet lists (style 1) or the detail-type list (style 3)
    bool listSplit = false;  // portrait style 1: two columns and a dotted line at W/2
};
CutCell CutReportCell(const PageGeometry& g, int style, int position);

// TMut: one entry per detail number of a sheet (style 3).
struct TMut {
    std::int32_t number = 9999;  // 9999: empty
    float X = 0, Y = 0;
    std::int32_t count = 0;
    std::string note;
};
inline constexpr std::size_t kMutEntries = 5001;
// Recursive quicksort on the number, the middle element as pivot.
void SortMut(std::vector<TMut>& table, int lo, int hi);

// Dinfo: one entry per detail-table row.
struct Dinfo {
    std::string material, note;
    int count = 0, placed = 0;
    std::string length, height;
};

struct CutReportInput {
    const LayoutStore* store = nullptr;
    int slot = 0;
    const Options* options = nullptr;
    std::vector<std::string> materialNames;  // by material index (the detail-table picker)
    bool showCutLines = false;               // bVR is down
    TapeLegend legend;
    int detailRowCount = -1;                 // rows of the detail table; -1: the largest NC of the slot
};

// Dinfo of every detail-table row number 1 … rows (index 0 unused).
std::vector<Dinfo> BuildDinfo(const CutReportInput& in, int rows);

// BuildCutReport: the style is the option PrintStyle (anything but 2 or 3
// prints as 1). Style 3 sets `settings.orientation` to landscape, as it
// sets the printer.
Report BuildCutReport(const CutReportInput& in, const MessageTable& table, const TextMeasurer& measurer,
                      PrintSettings settings);

// The fitting rules of the detail labels, exposed for their tests.
struct DetailLabelFit {
    enum Kind { Full, Inline, NumberOnly } kind = NumberOnly;
    double size = 4;  // points
};
DetailLabelFit FitDetailLabels(double boxW, double boxH, const std::string& number, const std::string& a,
                               const std::string& b, const std::string& fontName, const TextMeasurer& m);

// Where the outline of a shaped ("A") detail is drawn, under its box. Until
// the drawing of DXF outlines lands this draws the detail's rectangle in grey.
void DrawShapedDetailOutline(std::vector<Shape>& out, const ShapeStore& shapes, const Detail& detail, const Rect& box);

}  // namespace kalvex::report
