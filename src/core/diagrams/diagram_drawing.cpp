/*
 * Turns layout records into what the diagram controls draw. Cut segments become pixel lines offset
 * by half a kerf and rounded half to even. Tile labels are placed by fit tests on the sizes of
 * their texts, and a texture's mean luminance picks a light or dark colour set. The functions keep
 * no state.
 */
#include "core/diagrams/diagram_drawing.h"

#include <algorithm>
#include <cmath>

#include "core/common/rounding.h"

namespace kalvex {

namespace {
int px(double v) { return static_cast<int>(roundHalfEven(v)); }
}  // namespace

std::vector<PixelLine> CutSegmentPixelLines(const CutSegment& c, float kerf, float pixelScale, bool placeBottomUp) {
    std::vector<PixelLine> lines;
    const double k = kerf, s = pixelScale;
    const double x = c.x, y = c.y, w = c.w, h = c.h;
    // Both horizontal flags draw at this y. Example: y 100, kerf 4 and scale 0.5 give px(98 × 0.5)
    // = 49 top-down and px(102 × 0.5) = 51 bottom-up.
    const int horizontalY = placeBottomUp ? px((y + k / 2) * s) : px((y - k / 2) * s);
    if (c.CutLeft) {
        const int lx = px((x - k / 2) * s);
        lines.push_back({lx, px(y * s), lx, px((y + h) * s)});
    }
    if (c.CutTop) lines.push_back({px(x * s), horizontalY, px((x + w) * s), horizontalY});
    if (c.CutRight) {
        const int lx = px((x + w - k / 2) * s);
        lines.push_back({lx, px(y * s), lx, px((y + h) * s)});
    }
    if (c.CutBottom) lines.push_back({px(x * s), horizontalY, px((x + w) * s), horizontalY});
    return lines;
}

TileLabels PlaceTileLabels(int tileW, int tileH, TextExtent center, TextExtent a, TextExtent b, bool turned,
                           bool alwaysCenter) {
    TileLabels labels;
    const bool centerFits = center.w < tileW && center.h < tileH;
    if (!alwaysCenter && !centerFits) return labels;
    // The turned left text swaps axes: its height is tested against the tile's width and its width
    // against the tile's height. The top text must also fit beside it, with room for three heights
    // of each.
    if (3 * a.h + 5 < tileH && a.w + b.h + 10 < tileW && 3 * b.h + 5 < tileW && b.w + 5 < tileH) {
        labels.sizes = true;
        labels.aX = tileW - a.w - 3;
        labels.aY = 2;
        labels.bX = 2;
        labels.bY = tileH - 3;
    }
    labels.number = true;
    labels.numberTurned = turned;
    labels.numberX = tileW / 2 - center.w / 2;
    // A turned number moves 10 px down, since turned text runs upward from its point.
    labels.numberY = tileH / 2 - center.h / 2 + (turned ? 10 : 0);
    return labels;
}

int GapFrameInset(double gap, bool setZ, char pd, float tileScale) {
    // Example: gap 0.004 rounds to 0.00 and draws no frame, while gap 0.006 rounds to 0.01 and
    // does.
    if (!setZ || pd == 'A' || roundTo(gap, 2) == 0) return -1;
    return px(gap * double(tileScale));
}

bool DarkTileScheme(int matIndex) { return matIndex == 7 || matIndex == 23; }

namespace {
double linear(std::uint32_t channel) {
    // Only the low byte counts, so callers shift the pixel to pick a channel; the sRGB curve turns
    // it into linear light.
    const double c = double(channel & 0xFFu) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
}  // namespace

std::optional<double> MeanLuminance(const std::vector<std::uint32_t>& argb) {
    double sum = 0;
    std::size_t n = 0;
    for (const std::uint32_t p : argb) {
        if ((p >> 24) == 0) continue;
        sum += 0.2126 * linear(p >> 16) + 0.7152 * linear(p >> 8) + 0.0722 * linear(p);
        ++n;
    }
    if (n == 0) return std::nullopt;
    return sum / double(n);
}

TileColours ChooseTileColours(int matIndex, double meanLuminance) {
    // Contrast ratios as for text on a background: (L1 + 0.05) / (L2 + 0.05).
    const double l = std::clamp(meanLuminance, 0.0, 1.0);
    // Black text contrasts (l + 0.05) / 0.05 and white 1.05 / (l + 0.05); the two meet near l =
    // 0.179. Example: l = 0.2 gives 5.0 against 4.2, so the texture counts as light.
    const bool light = (l + 0.05) / 0.05 >= 1.05 / (l + 0.05);
    const Rgba black{0, 0, 0}, white{255, 255, 255};
    TileColours c;
    // The dark scheme fixes only lines and text; waste and cut colours still follow the luminance.
    if (DarkTileScheme(matIndex)) {
        c.lines = c.text = black;
        c.gapLines = {128, 128, 128};
    } else if (light) {
        c.lines = {40, 40, 40};
        c.text = black;
        c.gapLines = {110, 110, 110};
    } else {
        c.lines = c.text = white;
        c.gapLines = {192, 192, 192};
    }
    if (light) {
        c.wasteShade = {0, 0, 0, 56};
        c.wasteHatch = {0, 0, 0, 110};
        c.cutUnder = {0, 0, 110};
    } else {
        c.wasteShade = {255, 255, 255, 48};
        c.wasteHatch = {255, 255, 255, 120};
        c.cutUnder = white;
    }
    c.cutDots = {166, 202, 240};
    return c;
}

}  // namespace kalvex
