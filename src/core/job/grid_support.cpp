/*
 * Maps grid columns to table fields and converts between a row's fields and a cell's text. The two
 * column tables give each column's field, kind, editability and title. The cell text functions
 * read fields by column number. The store functions convert a typed text and write it only when
 * the conversion succeeds. Detail rows are changed on a copy and posted afterwards. Editability
 * and the key filters look a column up by its position in the table, so the table's order must
 * match the SC_ and DC_ numbers. The panel functions only compute top-left corners.
 */
#include "core/job/grid_support.h"

#include "core/job/value_limits.h"

#include <algorithm>

#include "core/app/messages.h"
#include "core/common/text.h"
#include "core/job/cell_rules.h"

namespace kalvex {

namespace {

// Cut length of the order text Zakaz, also used as its column's maxChars.
constexpr std::size_t kZakazSize = 50;

// An unset length shows as an empty text rather than 0.
std::string lengthText(const std::optional<double>& v) { return v ? FormatTableNumber(*v) : std::string(); }

// Only ASCII letters of `a` are lowered, so `b` must already be lowercase.
bool equalsNoCase(const std::string& a, const char* b) { return lowerAscii(a) == b; }

// Lengths and whole numbers: the conversion's outcome, or its message.
CellStore storeLength(std::optional<double>& field, const char* name, const std::string& text) {
    FloatCell cell = ConvertLengthCell(text);
    if (!cell.ok) return {false, cell.message};
    // Refused when typed, not at close: a value the files cannot carry would
    // stop the job from being saved.
    if (auto problem = typedLengthProblem(name, cell.value)) return {false, *problem};
    // The field is written only after both checks pass, so a refused text leaves it as it was.
    field = cell.value;
    return {true, {}};
}

CellStore storeInteger(std::int32_t& field, const std::string& text) {
    IntegerCell cell = ConvertIntegerText(text);
    if (!cell.ok) return {false, cell.message};
    // An emptied number cell reads as 0.
    field = cell.value.value_or(0);
    return {true, {}};
}

CellStore storeText(std::string& field, const std::string& text, std::size_t maxChars) {
    // Never refuses: an over-long text is cut, not rejected.
    field = firstCharacters(text, maxChars);
    return {true, {}};
}

const GridColumn& columnAt(const std::vector<GridColumn>& columns, int column) {
    // An out-of-range column gets a default column, which is not editable, so callers refuse it
    // without a bounds check of their own.
    static const GridColumn none;
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size()) return none;
    return columns[static_cast<std::size_t>(column)];
}

}  // namespace

const std::vector<GridColumn>& SheetGridColumns() {
    // One entry per grid column in SC_ order. A nonzero titleRow picks a message row, otherwise
    // fixedTitle is used. maxChars is nonzero only for the text cell.
    static const std::vector<GridColumn> columns = {
        {SF_NC, CellKind::RowNumber, false, 0, "No", 0},
        {SF_Name, CellKind::Material, false, 1, "", 0},
        {SF_X, CellKind::Length, true, 0, "X", 0},
        {SF_Y, CellKind::Length, true, 0, "Y", 0},
        {SF_Q, CellKind::Integer, true, 52, "", 0},
        {SF_PRT, CellKind::Integer, true, 317, "", 0},
        {SF_KW, CellKind::Float, false, 237, "", 0},
        {SF_PT, CellKind::TrimSquare, false, 167, "", 0},
        {SF_Note, CellKind::Text, true, 53, "", kNoteSize},
    };
    return columns;
}

const std::vector<GridColumn>& DetailGridColumns() {
    // One entry per grid column in DC_ order. DateO's limit of 8 characters fits the two-digit
    // day, month and year of its mask with both slashes.
    static const std::vector<GridColumn> columns = {
        {DF_NC, CellKind::RowNumber, false, 0, "No", 0},
        {DF_Name, CellKind::Material, false, 1, "", 0},
        {DF_X, CellKind::Length, true, 0, "X", 0},
        {DF_Y, CellKind::Length, true, 0, "Y", 0},
        {DF_Q, CellKind::Integer, true, 52, "", 0},
        {DF_Rotation, CellKind::Rotation, true, 54, "", 0},
        {DF_NameE, CellKind::TapeSquare, false, 55, "", 0},
        {DF_Zakaz, CellKind::Text, true, 246, "", kZakazSize},
        {DF_DateO, CellKind::Date, true, 254, "", 8},
        {DF_SetZ, CellKind::Flag, true, 136, "", 0},
        {DF_Note, CellKind::NoteText, true, 53, "", kNoteSize},
        {DF_NoteG, CellKind::Text, true, 53, "", kNoteGSize},
        {DF_Dist1, CellKind::Text, true, 0, "№ маршрута", kDistSize},
    };
    return columns;
}

std::string GridColumnTitle(const GridColumn& column) {
    return column.titleRow ? Text(column.titleRow) : std::string(column.fixedTitle);
}

bool DetailColumnShown(int column, const Options& options) {
    switch (column) {
        case DC_NameE: return TapeColumnShown(options);
        case DC_Zakaz: return OrderColumnShown(options);
        case DC_SetZ: return GapColumnShown(options);
        case DC_DateO:
        case DC_NoteG:
        case DC_Dist1: return false;
        // Any other column is shown as long as it exists in the column table.
        default: return column >= 0 && column < static_cast<int>(DetailGridColumns().size());
    }
}

std::string SheetCellText(const SheetRow& row, int column) {
    switch (column) {
        case SC_NC: return std::to_string(row.NC);
        case SC_Name: return row.Name;
        case SC_X: return lengthText(row.X);
        case SC_Y: return lengthText(row.Y);
        case SC_Q: return std::to_string(row.Q);
        case SC_PRT: return std::to_string(row.PRT);
        case SC_KW: return FormatTableNumber(row.KW);
        case SC_Note: return row.Note;
        default: return {};
    }
}

std::string DetailCellText(const DetailRow& row, int column) {
    switch (column) {
        case DC_NC: return std::to_string(row.NC);
        case DC_Name: return row.Name;
        case DC_X: return lengthText(row.X);
        case DC_Y: return lengthText(row.Y);
        case DC_Q: return std::to_string(row.Q);
        case DC_Rotation: return std::to_string(row.Rotation);
        case DC_Zakaz: return row.Zakaz;
        case DC_DateO: return row.DateO;
        case DC_Note: return row.Note;
        case DC_NoteG: return row.NoteG;
        case DC_Dist1: return row.Dist1;
        default: return {};
    }
}

namespace {
template <class Table, class TextOf>
std::string longestText(const Table& table, int column, TextOf textOf) {
    // Only a strictly longer text replaces the kept one, so the first of equal length wins.
    // Lengths are compared in bytes.
    std::string longest;
    for (const auto& row : table.rows) {
        std::string text = textOf(row, column);
        if (text.size() > longest.size()) longest = std::move(text);
    }
    return longest;
}
}  // namespace

std::string LongestSheetCellText(const SheetTable& table, int column) {
    return longestText(table, column, SheetCellText);
}

std::string LongestDetailCellText(const DetailTable& table, int column) {
    return longestText(table, column, DetailCellText);
}

bool DetailCellEditable(const DetailRow& row, int column) {
    // After the column's own editable flag, the digit '0' is tried against the row's PD. A cell
    // that would refuse even a digit for this row is treated as closed.
    if (!columnAt(DetailGridColumns(), column).editable) return false;
    return DetailKeyAccepted(columnAt(DetailGridColumns(), column).field, U'0', row.PD);
}

CellStore StoreSheetCell(SheetRow& row, int column, const std::string& text) {
    switch (column) {
        case SC_X: return storeLength(row.X, "X", text);
        case SC_Y: return storeLength(row.Y, "Y", text);
        case SC_Q: return storeInteger(row.Q, text);
        case SC_PRT: return storeInteger(row.PRT, text);
        // Columns without a case (NC, Name, KW, PT) refuse with an empty message. Unlike detail
        // cells, sheet cells are not posted here.
        case SC_Note: return storeText(row.Note, text, kNoteSize);
        default: return {false, {}};
    }
}

CellStore StoreDetailCell(DetailRow& row, int column, const std::string& text, const Options& options,
                          JobEditState& state) {
    // A closed cell is refused with no message, and nothing is stored or posted.
    if (!DetailCellEditable(row, column)) return {false, {}};
    // Works on a copy so that a failed conversion leaves `row` untouched; the copy replaces it
    // only on success.
    DetailRow changed = row;
    CellStore result;
    switch (column) {
        case DC_X: result = storeLength(changed.X, "X", text); break;
        case DC_Y: result = storeLength(changed.Y, "Y", text); break;
        case DC_Q: result = storeInteger(changed.Q, text); break;
        case DC_Rotation: result = storeInteger(changed.Rotation, text); break;
        case DC_Zakaz: result = storeText(changed.Zakaz, text, kZakazSize); break;
        case DC_DateO: {
            // An untouched mask ("  /  /  ") is no date.
            bool anyDigit = std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
            // Example: "  /  /  " has no digit and stores ""; " 12/05/24" is trimmed and cut to 8
            // characters.
            result = storeText(changed.DateO, anyDigit ? trimSpaces(text) : std::string(), 8);
            break;
        }
        case DC_SetZ: {
            // Example: " TRUE " is trimmed and lowered and sets true; "yes" is refused, and the
            // message quotes the untrimmed text.
            std::string t = trimSpaces(text);
            if (equalsNoCase(t, "true"))
                changed.SetZ = true;
            else if (equalsNoCase(t, "false"))
                changed.SetZ = false;
            else
                return {false, "'" + text + "' is not a valid boolean value"};
            result = {true, {}};
            break;
        }
        case DC_Note: result = storeText(changed.Note, text, kNoteSize); break;
        case DC_NoteG: result = storeText(changed.NoteG, text, kNoteGSize); break;
        case DC_Dist1: result = storeText(changed.Dist1, text, kDistSize); break;
        default: return {false, {}};
    }
    if (!result.ok) return result;
    row = std::move(changed);
    // PostDetail runs only after a successful store, and on the row that now holds the change.
    PostDetail(row, options, state);
    return result;
}

bool SheetCellKeyAccepted(int column, char32_t ch) {
    const GridColumn& c = columnAt(SheetGridColumns(), column);
    // The key rule is chosen by the column table's field, not by the column number.
    return c.editable && SheetKeyAccepted(c.field, ch);
}

bool DetailCellKeyAccepted(const DetailRow& row, int column, char32_t ch) {
    const GridColumn& c = columnAt(DetailGridColumns(), column);
    return c.editable && DetailKeyAccepted(c.field, ch, row.PD);
}

PanelPoint PanelCentredOver(int gridX, int gridY, int gridW, int gridH, int panelW, int panelH, int dx, int dy) {
    // Example: grid x 100, width 400, panel width 200 gives x = 100 + 100 + dx. Integer division
    // drops the half pixel of an odd difference.
    return {gridX + (gridW - panelW) / 2 + dx, gridY + (gridH - panelH) / 2 + dy};
}

PanelPoint PanelAtPointer(int pointerX, int pointerY, int panelH, int areaHeight, int leftOfPointer) {
    PanelPoint p;
    p.x = pointerX - leftOfPointer;
    // Example: pointerY 300, panelH 200, areaHeight 500 gives 520 > 500, so the panel opens above
    // with its top at 100.
    p.y = pointerY + panelH + 20 <= areaHeight ? pointerY : pointerY - panelH;
    return p;
}

PanelPoint KeepPanelInside(PanelPoint p, int panelW, int panelH, int areaW, int areaH) {
    // Clamps to the far edge first and then to 0, so a panel larger than the page sits at 0 on
    // that axis.
    p.x = std::max(0, std::min(p.x, areaW - panelW));
    p.y = std::max(0, std::min(p.y, areaH - panelH));
    return p;
}

}  // namespace kalvex
