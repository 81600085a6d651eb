#pragma once
// What the diagram page computes without a widget: the scale, where every
// sheet diagram, detail tile and rest tile goes, the strip of unplaced
// details, and the lines of the information panel.

#include <cstdint>
#include <string>
#include <vector>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/cutting/cut_sequence.h"
#include "core/engine/store.h"

namespace kalvex {

// The view state of the page.
struct DiagramViewState {
    float Zoom = 1.0f;         // the value of `bS` / 100
    float PixelScale = 0.0f;   // set by every rebuild
    bool ShowCutLines = false;
    std::string RHeader;       // report header text, saved with layouts
};

// The zoom box: a value of 25 or less is raised to 25 (the box shows it).
int ClampZoomValue(int value);

// The zoom slider runs over kZoomTrackSteps positions on a logarithmic scale
// from 25 % to 1000 %, so that each step changes the zoom by the same ratio
// (about 4 %) instead of 9 % points a pixel.
inline constexpr int kZoomTrackSteps = 100;
inline constexpr int kZoomMin = 25, kZoomMax = 1000;
int ZoomFromTrack(int position);
int TrackFromZoom(int zoom);
// Ctrl + wheel: each notch (120 units of angle) zooms by a tenth, within
// 25..1000 %; a zoom that cannot move further stays.
int ZoomAfterWheel(int zoom, int angleDelta);
// A plain wheel notch scrolls the diagrams by this many pixels.
inline constexpr int kWheelScrollPixels = 60;

// The widest sheet that the page shows: the largest X of the used sheets
// with details of calculated materials; 0 when there is none.
float WidestShownSheet(const LayoutStore& store, int slot);
// Pixels per millimetre: at zoom 1 two of the widest sheets fit side by side.
float PixelScale(float zoom, int clientWidth, float widest);
// The x of the right column of diagrams (the left one is at 10).
int RightColumnX(float pixelScale, float widest);

struct TileRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const TileRect&) const = default;
};

struct DetailTilePlan {
    int material = 0;
    int detailIndex = 0;   // position in the material's detail array
    TileRect rect;
    bool rotated = false;
    int sheetIndex = -1;   // -1 for a tile of the unplaced strip
    int unplacedCount = 0; // strip tiles: unplaced details with the same NC
};

struct RestTilePlan {
    int restIndex = 0;  // position in the slot's rests
    TileRect rect;
};

struct SheetDiagramPlan {
    int material = 0;
    int sheetIndex = 0;  // the diagram's Tag
    TileRect rect;       // in the scroll box
    std::vector<DetailTilePlan> details;
    std::vector<RestTilePlan> rests;
};

struct DiagramPlan {
    float widest = 0;      // 0: nothing is shown, the scroll box stays hidden
    float pixelScale = 0;  // unchanged (0) when nothing is shown
    std::vector<SheetDiagramPlan> sheets;
};

// RebuildDiagrams without the controls: the diagrams of `slot` in two
// columns, their detail tiles and the rest tiles (CreateRestTiles).
DiagramPlan PlanDiagrams(const LayoutStore& store, int slot, float zoom, int clientWidth);

// RebuildUnplacedBox without the controls: the strip tiles at `scale`.
// Every unplaced detail gets a tile; one of absurd size (or one too small to
// see) is drawn kStripTileMin..kStripTileMax pixels a side, its record
// keeps the true size for the hover text.
inline constexpr int kStripTileMin = 3;
inline constexpr int kStripTileMax = 600;
std::vector<DetailTilePlan> PlanUnplacedBox(const LayoutStore& store, int slot, float scale);

// The strip's scale: the diagrams' when a sheet is shown, otherwise the one
// the widest sheet of the slot (or, without sheets, the widest unplaced
// detail) would have been drawn at, so that the strip is never left stale
// or empty when no sheet got a layout.
float StripScale(const LayoutStore& store, int slot, float zoom, int clientWidth);

// Lines of the information panel `sLD`. `materialName` is the item
// MatIndex of the material list; the sheet's CutLength is the one its
// diagram holds. `position`, the sheet's place among its material's sheets
// (1-based), follows the number as the reports print it, so that two
// sheets cut from one table row are told apart; 0 leaves it out.
std::vector<std::string> SheetBlockLines(const List& sheet, const std::string& materialName, const Options& options,
                                         const MessageTable& table = messages(), int position = 0);
// Over a diagram: caption message 106 ("Лист").
std::vector<std::string> SheetInfoLines(const List& sheet, const std::string& materialName, const Options& options,
                                        const MessageTable& table = messages(), int position = 0);
// Over a detail tile: caption message 69 ("Деталь"). A tile on a sheet
// passes its diagram's sheet; a strip tile passes null and its count.
std::vector<std::string> DetailInfoLines(const Detail& detail, bool rotated, const std::string& materialName,
                                         const List* sheet, const std::string& sheetMaterialName,
                                         int unplacedCount, const Options& options,
                                         const MessageTable& table = messages(), int sheetPosition = 0);
// Over a rest tile: caption message 179 ("Остаток").
std::vector<std::string> RestInfoLines(const RestM& rest, const List& sheet, const std::string& sheetMaterialName,
                                       const Options& options, const MessageTable& table = messages());

// The sheet's saw sequence for the information panel: "Cuts: n, cut
// length: L unit", or why the sheet has none.
std::string CutSequenceInfoLine(const SheetCutSequence& sequence, const Options& options,
                                const MessageTable& table = messages());

// Captions of the information panel `PSD`.
inline constexpr int kMsgCaptionSheet = 106;
inline constexpr int kMsgCaptionDetail = 69;
inline constexpr int kMsgCaptionRest = 179;
inline constexpr int kMsgCaptionIdle = 198;

}  // namespace kalvex
