/*
 * Turns one slot of the layout store into pixel plans and info text for the diagram page.
 * PlanDiagrams scales every shown sheet by PixelScale, places sheets in two columns row by row,
 * and puts each sheet's placed details and marked rests on it. PlanUnplacedBox lines up unplaced
 * details in the strip, and StripScale picks that strip's scale. The zoom helpers map zoom to the
 * track bar and the wheel geometrically. Planning returns nothing while store.slotBusy reports the
 * slot, and the info-line functions build their lines through the message table.
 */
#include "core/diagrams/diagram_view.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/common/rounding.h"
#include "core/diagrams/text_helpers.h"

namespace kalvex {

namespace {

enum : int {
    kMsgMaterial = 1,
    kMsgNotes = 53,
    kMsgSheetNo = 59,
    kMsgSize = 60,
    kMsgDetailCount = 61,
    kMsgCopies = 62,
    kMsgWaste = 63,
    kMsgMarkedRests = 64,
    kMsgDetailNo = 65,
    kMsgRotated = 66,
    kMsgNotRotated = 67,
    kMsgCutLength = 183,
};

// Towards zero, so fractional pixels drop: 12.9 gives 12 and -0.5 gives 0.
int trunc(double v) { return static_cast<int>(truncate(v)); }

// A pixel length of the strip: bounded, so that no size overflows a pixel
// coordinate or hides its tile.
int stripPixels(double v) {
    if (!(v >= kStripTileMin)) return kStripTileMin;  // also NaN
    if (v >= kStripTileMax) return kStripTileMax;
    return trunc(v);
}

// A material is shown only when it is marked computed and has a sheet list, which keeps the later
// s.Sheets[m] index in range.
bool shownMaterial(const LayoutStore::Slot& s, std::size_t m) {
    return m < s.Computed.size() && s.Computed[m] && m < s.Sheets.size();
}

std::string detailLength(double v, const Options& o) { return formatScaled(v, o.DetailLenScale, o.DetailLenDigits); }
std::string sheetLength(double v, const Options& o) { return formatScaled(v, o.SheetLenScale, o.SheetLenDigits); }
std::string sheetArea(double v, const Options& o) { return formatScaled(v, o.SheetAreaScale, o.SheetAreaDigits); }

// A zero whole gives 0% instead of a division by zero.
double percentOf(float part, float whole) { return whole != 0 ? double(part) * 100.0 / double(whole) : 0.0; }

}  // namespace

// Only a lower bound: values under 25 become 25, and larger ones pass through.
int ClampZoomValue(int value) { return value <= 25 ? 25 : value; }

int ZoomFromTrack(int position) {
    const double t = std::clamp(position, 0, kZoomTrackSteps) / double(kZoomTrackSteps);
    // Geometric between the bounds: position 0 gives kZoomMin, kZoomTrackSteps gives kZoomMax, and
    // halfway gives their geometric mean, so each step scales zoom by the same factor.
    return int(std::lround(kZoomMin * std::pow(double(kZoomMax) / kZoomMin, t)));
}

int TrackFromZoom(int zoom) {
    const double z = std::clamp(zoom, kZoomMin, kZoomMax);
    // The inverse of ZoomFromTrack, rounded to the nearest step; zooms outside the range are first
    // moved to its ends.
    return int(std::lround(kZoomTrackSteps * std::log(z / kZoomMin) / std::log(double(kZoomMax) / kZoomMin)));
}

int ZoomAfterWheel(int zoom, int angleDelta) {
    const double notches = angleDelta / 120.0;
    // Each 120-unit notch scales by 1.1, and partial deltas scale by a fractional power: zoom 100
    // one notch up gives 110 when inside the range.
    const double z = std::clamp(double(zoom), double(kZoomMin), double(kZoomMax)) * std::pow(1.1, notches);
    int next = int(std::lround(std::clamp(z, double(kZoomMin), double(kZoomMax))));
    // Small zooms still move by at least one point a notch.
    if (next == zoom && angleDelta != 0) next = std::clamp(zoom + (angleDelta > 0 ? 1 : -1), kZoomMin, kZoomMax);
    return next;
}

float WidestShownSheet(const LayoutStore& store, int slot) {
    const LayoutStore::Slot& s = store.slot(slot);
    float widest = 0;
    for (std::size_t m = 0; m < s.Sheets.size(); ++m) {
        if (!shownMaterial(s, m)) continue;
        // Only used sheets holding details count. The result 0 means nothing is drawn:
        // PlanDiagrams returns on it and PixelScale maps it to scale 0.
        for (const List& sheet : s.Sheets[m])
            if (sheet.Used == 1 && sheet.DetailCount != 0) widest = std::max(widest, sheet.X);
    }
    return widest;
}

float PixelScale(float zoom, int clientWidth, float widest) {
    if (widest == 0) return 0;
    // At zoom 1 the widest sheet spans half of the client width minus 40 px. Example: zoom 1,
    // width 840 and widest 2800 give 800 / 5600 ≈ 0.143 px per mm.
    return static_cast<float>(double(zoom) * double(clientWidth - 40) / (2.0 * double(widest)));
}

// The right column starts 20 px beyond the widest sheet as drawn; the left one starts at 10.
int RightColumnX(float pixelScale, float widest) { return trunc(double(pixelScale) * double(widest)) + 20; }

DiagramPlan PlanDiagrams(const LayoutStore& store, int slot, float zoom, int clientWidth) {
    DiagramPlan plan;
    if (store.slotBusy(slot)) return plan;  // the worker is writing it
    const LayoutStore::Slot& s = store.slot(slot);
    plan.widest = WidestShownSheet(store, slot);
    if (plan.widest == 0) return plan;
    const float scale = PixelScale(zoom, clientWidth, plan.widest);
    plan.pixelScale = scale;
    const double k = scale;

    const std::array<int, 2> columnX = {10, RightColumnX(scale, plan.widest)};
    std::array<int, 2> heights = {0, 0};
    int column = 0;
    int y = 10;
    // The placed details of each sheet in array order, found in one pass:
    // a scan of all details per sheet took seconds at 4,000 sheets.
    std::vector<std::size_t> first, order;
    for (std::size_t m = 0; m < s.Sheets.size(); ++m) {
        if (!shownMaterial(s, m)) continue;
        const auto& sheets = s.Sheets[m];
        first.assign(sheets.size() + 1, 0);
        order.clear();
        if (m < s.Details.size()) {
            const auto& details = s.Details[m];
            auto onSheet = [&](const Detail& d) {
                return d.Placed == 1 && d.SheetIndex >= 0 && std::size_t(d.SheetIndex) < sheets.size();
            };
            // A counting sort by SheetIndex: after the prefix sums, order[first[i] .. first[i+1])
            // holds sheet i's details in array order. Example: details on sheets 1, 0, 1 with two
            // sheets give first = 0, 1, 3 and order = 1, 0, 2.
            for (const Detail& d : details)
                if (onSheet(d)) ++first[std::size_t(d.SheetIndex) + 1];
            for (std::size_t i = 0; i < sheets.size(); ++i) first[i + 1] += first[i];
            order.resize(first.back());
            std::vector<std::size_t> next(first.begin(), first.end() - 1);
            for (std::size_t d = 0; d < details.size(); ++d)
                if (onSheet(details[d])) order[next[std::size_t(details[d].SheetIndex)]++] = d;
        }
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            const List& sheet = sheets[i];
            // Unused sheets, sheets without details and sheets with no copies get no diagram.
            if (sheet.Used != 1 || sheet.DetailCount == 0 || sheet.Copies <= 0) continue;
            SheetDiagramPlan diagram;
            diagram.material = int(m);
            diagram.sheetIndex = int(i);
            diagram.rect = {columnX[std::size_t(column)], y, trunc(sheet.X * k), trunc(sheet.Y * k)};
            if (m < s.Details.size()) {
                const auto& details = s.Details[m];
                for (std::size_t at = first[i]; at < first[i + 1]; ++at) {
                    const std::size_t d = order[at];
                    const Detail& det = details[d];
                    DetailTilePlan tile;
                    tile.material = int(m);
                    tile.detailIndex = int(d);
                    tile.rotated = det.Rotated == 1;
                    int w = trunc(det.X * k), h = trunc(det.Y * k);
                    // Turned details swap pixel width and height; the position stays the same
                    // top-left corner.
                    if (tile.rotated) std::swap(w, h);
                    tile.rect = {trunc(det.PosX * k), trunc(det.PosY * k), w, h};
                    tile.sheetIndex = int(i);
                    diagram.details.push_back(tile);
                }
            }
            // Sheets fill left then right; after a right one, the row advances by the taller of
            // the pair plus 10 px.
            heights[std::size_t(column)] = diagram.rect.h;
            if (column == 1) {
                y += std::max(heights[0], heights[1]) + 10;
                column = 0;
            } else {
                column = 1;
            }
            plan.sheets.push_back(std::move(diagram));
        }
    }

    for (std::size_t r = 0; r < s.Rests.size(); ++r) {
        const RestM& rest = s.Rests[r];
        for (SheetDiagramPlan& diagram : plan.sheets) {
            const List& sheet = s.Sheets[std::size_t(diagram.material)][std::size_t(diagram.sheetIndex)];
            // A rest goes to the first planned sheet with its SheetIndex and Num; rests with no
            // such sheet are left out.
            if (diagram.sheetIndex != rest.SheetIndex || sheet.Num != rest.Num) continue;
            // Rests round half to even, while sheets and tiles truncate.
            auto round = [&](float v) { return static_cast<int>(roundHalfEven(v * k)); };
            diagram.rests.push_back({int(r), {round(rest.X), round(rest.Y), round(rest.W), round(rest.H)}});
            break;
        }
    }
    return plan;
}

std::vector<DetailTilePlan> PlanUnplacedBox(const LayoutStore& store, int slot, float scale) {
    std::vector<DetailTilePlan> tiles;
    if (store.slotBusy(slot)) return tiles;
    const LayoutStore::Slot& s = store.slot(slot);
    const double k = scale;
    auto widthMeasure = [&](const Detail& d) {
        const int w = stripPixels(d.X * k);
        // A detail with non-zero Rotation reserves the larger of its pixel sides, since such a
        // tile may be drawn with its sides swapped.
        return d.Rotation != 0 ? std::max(w, stripPixels(d.Y * k)) : w;
    };

    const Detail* first = nullptr;
    for (const auto& details : s.Details) {
        for (const Detail& d : details)
            if (d.Placed == 0) {
                first = &d;
                break;
            }
        if (first) break;
    }
    if (!first) return tiles;

    // Counts unplaced details per NC over all materials; at the end each tile gets its NC's total.
    std::vector<int> counts(65536, 0);
    int columnWidth = widthMeasure(*first);
    int x = 5, y = 2;
    int previous = first->NC;
    // Tiles flow in columns: each change of NC opens a column 5 px right of the last column's
    // width, and details with the same NC cascade 3 px lower.
    for (std::size_t m = 0; m < s.Details.size(); ++m) {
        const auto& details = s.Details[m];
        if (details.empty()) continue;
        std::uint8_t joint = 0;
        // The Rotated flag of the material's first placed detail with Rotation 2 decides whether
        // its unplaced Rotation 2 details are drawn turned.
        for (const Detail& d : details)
            if (d.Placed == 1 && d.Rotation == 2) {
                joint = d.Rotated;
                break;
            }
        for (std::size_t i = 0; i < details.size(); ++i) {
            const Detail& d = details[i];
            if (d.Placed != 0) continue;
            if (d.NC == previous) {
                y += 3;
            } else {
                previous = d.NC;
                x += columnWidth + 5;
                y = 5;
                columnWidth = widthMeasure(d);
            }
            ++counts[d.NC];
            DetailTilePlan tile;
            tile.material = int(m);
            tile.detailIndex = int(i);
            tile.rotated = d.Rotation == 2 && joint == 1;
            int w = stripPixels(d.X * k), h = stripPixels(d.Y * k);
            if (tile.rotated) std::swap(w, h);
            tile.rect = {x, y, w, h};
            tiles.push_back(tile);
        }
    }
    for (DetailTilePlan& tile : tiles)
        tile.unplacedCount = counts[s.Details[std::size_t(tile.material)][std::size_t(tile.detailIndex)].NC];
    return tiles;
}

float StripScale(const LayoutStore& store, int slot, float zoom, int clientWidth) {
    if (store.slotBusy(slot)) return 0;
    const float shown = WidestShownSheet(store, slot);
    // When no sheet is shown, the fallbacks are the widest finite sheet, then the widest finite
    // unplaced detail, then a fixed 0.1.
    if (shown != 0) return PixelScale(zoom, clientWidth, shown);
    float widest = 0;
    const LayoutStore::Slot& s = store.slot(slot);
    for (const auto& sheets : s.Sheets)
        for (const List& sheet : sheets)
            if (std::isfinite(sheet.X)) widest = std::max(widest, sheet.X);
    if (widest == 0)
        for (const auto& details : s.Details)
            for (const Detail& d : details)
                if (d.Placed == 0 && std::isfinite(d.X)) widest = std::max(widest, d.X);
    if (!(widest > 0) || !std::isfinite(widest)) return 0.1f;
    return PixelScale(zoom, clientWidth, widest);
}

std::vector<std::string> SheetBlockLines(const List& sheet, const std::string& materialName, const Options& o,
                                         const MessageTable& t, int position) {
    // A position above 0 is appended in brackets after the sheet number; RestInfoLines passes
    // none.
    return {
        t.text(kMsgSheetNo) + " " + std::to_string(sheet.NC) +
            (position > 0 ? " (" + std::to_string(position) + ")" : std::string()),
        t.text(kMsgSize) + ": " + sheetLength(sheet.X, o) + " x " + sheetLength(sheet.Y, o) + " " + o.SheetLenUnit,
        t.text(kMsgMaterial) + ": " + materialName,
        t.text(kMsgDetailCount) + std::to_string(sheet.DetailCount),
        t.text(kMsgCopies) + ": " + std::to_string(sheet.Copies),
        t.text(kMsgWaste) + ": " + sheetArea(sheet.WasteArea, o) + " (" +
            formatFixed(percentOf(sheet.WasteArea, sheet.Area), 1) + "%)",
        t.text(kMsgMarkedRests) + sheetArea(sheet.RestArea, o) + " (" +
            formatFixed(percentOf(sheet.RestArea, sheet.Area), 1) + "%)",
        t.text(kMsgCutLength) + ": " + sheetLength(sheet.CutLength, o) + " " + o.SheetLenUnit,
        t.text(kMsgNotes) + ": " + sheet.Note,
    };
}

std::string CutSequenceInfoLine(const SheetCutSequence& seq, const Options& o, const MessageTable& t) {
    constexpr int kMsgCuts = 452, kMsgCutsLength = 453;
    // A failed sequence shows its fault text in place of the count and length.
    if (!seq.ok()) return CutSequenceFaultText(seq, t.language());
    return t.text(kMsgCuts) + std::to_string(seq.count()) + t.text(kMsgCutsLength) +
           sheetLength(seq.totalLength, o) + " " + o.SheetLenUnit;
}

std::vector<std::string> SheetInfoLines(const List& sheet, const std::string& materialName, const Options& o,
                                        const MessageTable& t, int position) {
    std::vector<std::string> lines = {" "};
    const auto block = SheetBlockLines(sheet, materialName, o, t, position);
    lines.insert(lines.end(), block.begin(), block.end());
    return lines;
}

std::vector<std::string> DetailInfoLines(const Detail& d, bool rotated, const std::string& materialName,
                                         const List* sheet, const std::string& sheetMaterialName, int unplacedCount,
                                         const Options& o, const MessageTable& t, int sheetPosition) {
    std::vector<std::string> lines = {" "};
    // Details with PD 'A' get no space before the number and an AutoCad suffix.
    if (d.PD == 'A')
        lines.push_back(t.text(kMsgDetailNo) + std::to_string(d.NC) + " (AutoCad)");
    else
        lines.push_back(t.text(kMsgDetailNo) + " " + std::to_string(d.NC));
    lines.push_back(t.text(kMsgSize) + ": " + detailLength(d.X, o) + " x " + detailLength(d.Y, o) + " " +
                    o.DetailLenUnit);
    lines.push_back(t.text(rotated ? kMsgRotated : kMsgNotRotated));
    // An unplaced detail (no sheet) shows its material and the unplaced count; a placed one shows
    // the sheet's block after two blank lines.
    if (!sheet) {
        lines.push_back(t.text(kMsgMaterial) + ": " + materialName);
        lines.push_back(t.text(kMsgDetailCount) + std::to_string(unplacedCount));
    }
    lines.push_back(t.text(kMsgNotes) + ": " + d.Note);
    if (sheet) {
        lines.push_back(" ");
        lines.push_back(" ");
        const auto block = SheetBlockLines(*sheet, sheetMaterialName, o, t, sheetPosition);
        lines.insert(lines.end(), block.begin(), block.end());
    }
    return lines;
}

std::vector<std::string> RestInfoLines(const RestM& rest, const List& sheet, const std::string& sheetMaterialName,
                                       const Options& o, const MessageTable& t) {
    std::vector<std::string> lines = {" "};
    // Rest sizes use the detail length scale and unit, not the sheet's.
    lines.push_back(t.text(kMsgSize) + ": " + detailLength(rest.W, o) + " x " + detailLength(rest.H, o) + " " +
                    o.DetailLenUnit);
    lines.push_back(rest.Name);
    lines.push_back(" ");
    lines.push_back(" ");
    const auto block = SheetBlockLines(sheet, sheetMaterialName, o, t);
    lines.insert(lines.end(), block.begin(), block.end());
    return lines;
}

}  // namespace kalvex
