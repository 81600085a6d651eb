#include "core/diagrams/diagram_drawing.h"

#include "core/common/rounding.h"

namespace kalvex {

namespace {
int px(double v) { return static_cast<int>(roundHalfEven(v)); }
}  // namespace

std::vector<PixelLine> CutSegmentPixelLines(const CutSegment& c, float kerf, float pixelScale, bool placeBottomUp) {
    std::vector<PixelLine> lines;
    const double k = kerf, s = pixelScale;
    const double x = c.x, y = c.y, w = c.w, h = c.h;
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
    labels.numberY = tileH / 2 - center.h / 2 + (turned ? 10 : 0);
    return labels;
}

int GapFrameInset(double gap, bool setZ, char pd, float tileScale) {
    if (!setZ || pd == 'A' || roundTo(gap, 2) == 0) return -1;
    return px(gap * double(tileScale));
}

bool DarkTileScheme(int matIndex) { return matIndex == 7 || matIndex == 23; }

}  // namespace kalvex
