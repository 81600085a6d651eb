#pragma once
// The grids over the job tables: which field each column shows, its title,
// whether it is typed into, the text a cell shows and how a typed text is
// stored; and where the border panels open over the page.

#include <cstddef>
#include <string>
#include <vector>

#include "core/app/options.h"
#include "core/job/rows.h"
#include "core/job/tables.h"

namespace kalvex {

// How a column's cell is shown and typed into.
enum class CellKind {
    RowNumber,   // NC, shown, never typed
    Material,    // material name with its picture, set through the picker
    Length,      // X, Y: a comma is taken as the point
    Integer,     // Q, PRT
    Float,       // KW, shown only
    Rotation,    // the rule's icon and name; digits 0 to 2
    TrimSquare,  // PT: trimmed sides, opened through its cell button
    TapeSquare,  // NameE: taped sides, opened through its cell button
    Text,        // free text of at most `maxChars` characters
    NoteText,    // detail notes, with the notes pick list
    Flag,        // SetZ
    Date,        // DateO, edit mask "!99/99/00;1;_"
};

struct GridColumn {
    int field = 0;            // field number of the table (SheetField / DetailField)
    CellKind kind = CellKind::Text;
    bool editable = false;
    int titleRow = 0;         // message row of the title, 0 for a fixed title
    const char* fixedTitle = "";
    std::size_t maxChars = 0; // for text cells
};

// Columns of GM (9) and GD (13), in grid order.
const std::vector<GridColumn>& SheetGridColumns();
const std::vector<GridColumn>& DetailGridColumns();

// Grid column numbers the commands and the painting refer to.
enum SheetColumn : int { SC_NC = 0, SC_Name, SC_X, SC_Y, SC_Q, SC_PRT, SC_KW, SC_PT, SC_Note };
enum DetailColumn : int {
    DC_NC = 0, DC_Name, DC_X, DC_Y, DC_Q, DC_Rotation, DC_NameE, DC_Zakaz, DC_DateO, DC_SetZ, DC_Note,
    DC_NoteG, DC_Dist1
};

// Column title in the current language.
std::string GridColumnTitle(const GridColumn& column);

// Whether a detail grid column is shown under the options: NameE while
// EdgeTape is on, Zakaz while OrderColumn is on, SetZ while the gap counts;
// DateO, NoteG and Dist1 never.
bool DetailColumnShown(int column, const Options& options);

// A cell's text as the grid shows and edits it: numbers with the point, an
// empty length as an empty text. The square and flag cells give "".
std::string SheetCellText(const SheetRow& row, int column);
std::string DetailCellText(const DetailRow& row, int column);

// The longest cell text of a column over all rows (the first of equal
// length), empty for an empty table: the grid widens narrow number columns
// to it so that 4- and 5-digit values are not cut.
std::string LongestSheetCellText(const SheetTable& table, int column);
std::string LongestDetailCellText(const DetailTable& table, int column);

// A detail's X and Y take no key when its outline is imported: such cells are
// not opened for typing at all.
bool DetailCellEditable(const DetailRow& row, int column);

// Storing a typed text into a cell. A text that does not convert leaves the
// row unchanged and gives the conversion message; the cell stays in edit.
// Text cells are cut to their field's size. A detail is posted (PostDetail)
// after every stored cell, so leaving its row never loses what was typed.
// Flag cells take "True" or "False" in any letter case.
struct CellStore {
    bool ok = false;
    std::string message;
};
CellStore StoreSheetCell(SheetRow& row, int column, const std::string& text);
CellStore StoreDetailCell(DetailRow& row, int column, const std::string& text, const Options& options,
                          JobEditState& state);

// Whether a typed character is taken by a cell; the grid's key filters by
// column. Non-editable cells take none.
bool SheetCellKeyAccepted(int column, char32_t ch);
bool DetailCellKeyAccepted(const DetailRow& row, int column, char32_t ch);

// Where a border panel opens, in the page's coordinates (top-left corner).
struct PanelPoint {
    int x = 0, y = 0;
    bool operator==(const PanelPoint&) const = default;
};
// Centred over a grid whose rectangle is (gridX, gridY, gridW, gridH),
// moved `dx` right and `dy` down.
PanelPoint PanelCentredOver(int gridX, int gridY, int gridW, int gridH, int panelW, int panelH, int dx, int dy);
// At the pointer: the left edge `leftOfPointer` pixels left of it; the top
// at the pointer when the panel fits below it within `areaHeight` with 20
// pixels to spare, else the panel's bottom at the pointer.
PanelPoint PanelAtPointer(int pointerX, int pointerY, int panelH, int areaHeight, int leftOfPointer);
// A panel kept inside the page (child panels are clipped at its edges).
PanelPoint KeepPanelInside(PanelPoint p, int panelW, int panelH, int areaW, int areaH);

}  // namespace kalvex
