#pragma once
// The geometry of what the diagram controls draw: the pixel lines of the cut
// segments and where the labels of a tile go, given the sizes of their texts.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/engine/records.h"

namespace kalvex {

struct PixelLine {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const PixelLine&) const = default;
};

// The lines one cut segment draws, one per set flag in the order left, top,
// right, bottom. A line lies in the middle of the kerf: half a kerf before
// the cut position, or after it for horizontal cuts of a bottom-up layout.
std::vector<PixelLine> CutSegmentPixelLines(const CutSegment& segment, float kerf, float pixelScale,
                                            bool placeBottomUp);

// Width and height of a text in pixels.
struct TextExtent {
    int w = 0, h = 0;
};

// Where the labels of a tile go. Positions are the top-left corners of the
// texts as drawn; a turned text starts at its point and runs upward.
struct TileLabels {
    bool number = false;      // the number fits and is written
    bool numberTurned = false;
    int numberX = 0, numberY = 0;
    bool sizes = false;       // both sizes fit and are written
    int aX = 0, aY = 0;       // the horizontal size, written along the top
    int bX = 0, bY = 0;       // the vertical size, turned, along the left
};

// The fit rules of a detail tile (`center` is the number) and of a rest tile
// (`center` is its letter, written whatever its size: `alwaysCenter`).
TileLabels PlaceTileLabels(int tileW, int tileH, TextExtent center, TextExtent a, TextExtent b, bool turned,
                           bool alwaysCenter = false);

// The inset of the gap frame in pixels; -1 when no gap frame is drawn.
int GapFrameInset(double gap, bool setZ, char pd, float tileScale);

// Material indexes whose tiles use black lines and texts (the dark scheme).
bool DarkTileScheme(int matIndex);

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// The mean relative luminance (0 black .. 1 white, linear light) of
// 0xAARRGGBB pixels; transparent pixels do not count. Nothing when no pixel
// counts.
std::optional<double> MeanLuminance(const std::vector<std::uint32_t>& argb);

// The colours a sheet of one texture is drawn with.
struct TileColours {
    Rgba lines;       // frame of a detail tile
    Rgba text;        // number and sizes
    Rgba gapLines;    // the inner gap frame
    Rgba wasteShade;  // laid over the bare sheet, so waste differs from details
    Rgba wasteHatch;  // hatch lines over the waste
    Rgba cutUnder;    // solid line under the dotted cut lines
    Rgba cutDots;     // the dots themselves
};

// Labels take whichever of black and white contrasts more with the texture's
// mean luminance; the dark scheme's indexes keep black lines and texts.
TileColours ChooseTileColours(int matIndex, double meanLuminance);

}  // namespace kalvex
