#pragma once
// The drawings of sheet layouts as files: DXF (release 12, ASCII, the
// layers CAD and CAM programs expect) and SVG (1 user unit = 1 mm), one file
// per sheet layout, each written through the atomic writer.

#include <string>
#include <vector>

#include "core/drawings/sheet_drawing.h"

namespace kalvex {

enum class DrawingFormat { Dxf, Svg };

struct DrawingSettings {
    bool cutNumbers = false;  // the sequence's numbers in circles (DXF: layer CUTNUMBERS)
    int language = 2;         // of the title text: 1 Russian, 2 English, 3 Polish
};

// The title of a sheet's drawing: material, sheet number, size and, for a
// group of identical sheets, the number of copies.
std::string DrawingTitle(const SheetDrawing& sheet, int language);

// The whole DXF file of one sheet: millimetres, the sheet's bottom-left
// corner at (0, 0), y upward.
std::string DxfDrawing(const SheetDrawing& sheet, const DrawingSettings& settings);
// The whole SVG file of one sheet: the sheet's top-left corner at (0, 0).
std::string SvgDrawing(const SheetDrawing& sheet, const DrawingSettings& settings);

// The format an output name asks for by its extension (.dxf or .svg, any
// case); false when it is neither.
bool DrawingFormatOf(const std::string& outputName, DrawingFormat& format);

// "dir/name.dxf" and the 1-based position k give "dir/name-0k.dxf" (two
// digits at least).
std::string NumberedDrawingName(const std::string& outputName, int k);

struct DrawingWriteResult {
    bool ok = true;
    std::vector<std::string> files;  // written, in order
    std::string error;               // the first failure; later sheets are not written
};

// Writes each of `sheets` as PREFIX-NN.ext, NN its layoutNumber, in the
// format of `outputName`'s extension.
DrawingWriteResult WriteDrawings(const std::vector<SheetDrawing>& sheets, const std::string& outputName,
                                 const DrawingSettings& settings);

}  // namespace kalvex
