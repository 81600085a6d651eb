#pragma once
// The job's two tables: the sheets `rxM` and the details `rxD`. Rows are plain
// records whose fields keep the table's field order; the table adds the
// current row and the marked rows that the commands act on.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kalvex {

// One sheet of stock material (`rxM`).
struct SheetRow {
    std::int32_t Num = 0;         // catalogue number of the material
    std::int32_t NC = 0;          // row number: 1-based position after renumbering
    std::string Name;             // material name (catalogue `Mat`), up to 50 characters
    std::optional<double> X;      // length; empty until typed
    std::optional<double> Y;      // height; empty until typed
    std::int32_t Q = 1;           // number of such sheets
    std::int32_t PRT = 0;         // priority, carried into layouts and files only
    std::string Note;             // up to 50 characters
    std::int32_t PT = 0;          // trimmed sides: bit 0 left, 1 top, 2 right, 3 bottom
    double TL = 0;                // trims
    double TT = 0;
    double TR = 0;
    double TB = 0;
    double KW = 0;                // kerf width for this sheet
    std::string Pr = "L";         // "L" typed, loaded or imported; "R" from the stock
    std::int32_t Ind = 0;         // position of the material in the pickers

    bool operator==(const SheetRow&) const = default;
};

// One kind of detail (`rxD`).
struct DetailRow {
    std::int32_t NC = 0;          // row number: 1-based position after renumbering
    std::int32_t Q = 1;           // number of such details
    std::optional<double> X;      // length; empty until typed
    std::optional<double> Y;      // height; empty until typed
    std::int32_t Num = 0;         // catalogue number of the material
    std::int32_t Rotation = 0;    // 0 do not rotate, 1 rotate, 2 joint rotation
    std::string NameE;            // tape name of the detail as a whole
    bool EL = false;              // a tape is applied on that side
    bool ET = false;
    bool ER = false;
    bool EB = false;
    std::string Name;             // material name
    std::string PD = "D";         // "D" rectangle, "A" outline imported from a drawing
    std::string Note;
    std::int32_t Fold = 0;        // for "A": shape identifier of its outline records
    std::string NF;               // for "A": the drawing file the outline came from
    bool SetZ = false;            // the option Gap applies to this detail
    std::string Zakaz;            // order number, up to 50 characters
    std::string DateO;            // shipping date as typed ("dd/mm/yy"), empty when unset
    std::int32_t Q1 = 0;          // working copy of Q written by job preparation
    std::string NoteG;            // letter mark, up to 30 characters
    std::string NameEL;           // side tape names; "-" means no tape
    std::string NameET;
    std::string NameER;
    std::string NameEB;
    std::string Dist1;            // spacer name, up to 100 characters
    std::string Dist2;            // second spacer name, never stored in files
    std::int32_t Ind = 0;         // position of the material in the pickers

    bool operator==(const DetailRow&) const = default;
};

// A table: its rows in table order, the current row and the marked rows.
// Marks are row positions; commands that reorder rows carry them along.
template <class Row>
struct JobTable {
    std::vector<Row> rows;
    int current = -1;                 // position of the current row, -1 when empty
    std::set<std::size_t> marked;     // positions of the marked rows

    bool empty() const { return rows.empty(); }
    std::size_t size() const { return rows.size(); }

    Row* currentRow() { return validCurrent() ? &rows[static_cast<std::size_t>(current)] : nullptr; }
    const Row* currentRow() const {
        return validCurrent() ? &rows[static_cast<std::size_t>(current)] : nullptr;
    }
    bool validCurrent() const { return current >= 0 && static_cast<std::size_t>(current) < rows.size(); }

    // The rows a command acts on: the marked rows, or the current row when
    // none is marked (none at all in an empty table). Ascending positions.
    std::vector<std::size_t> targetRows() const {
        std::vector<std::size_t> out;
        for (std::size_t m : marked)
            if (m < rows.size()) out.push_back(m);
        if (out.empty() && validCurrent()) out.push_back(static_cast<std::size_t>(current));
        return out;
    }

    // Empties the table with its marks and current row.
    void clear() {
        rows.clear();
        marked.clear();
        current = -1;
    }

    // Appends a row as it is and makes it current (the readers' way in).
    Row& append(Row row) {
        rows.push_back(std::move(row));
        current = static_cast<int>(rows.size()) - 1;
        return rows.back();
    }
};

using SheetTable = JobTable<SheetRow>;
using DetailTable = JobTable<DetailRow>;

// The job as the main window owns it.
struct JobTables {
    SheetTable rxM;
    DetailTable rxD;
};

// Sets NC of every row to its 1-based position.
template <class Row>
void RenumberRows(JobTable<Row>& table) {
    std::int32_t n = 1;
    for (Row& row : table.rows) row.NC = n++;
}

}  // namespace kalvex
