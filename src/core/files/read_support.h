#pragma once
// What the readers of job files share: the settings that shape the rows they
// append, the material lookups, the new-row values and the status texts.

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "core/app/messages.h"
#include "core/common/status.h"
#include "core/job/catalogue.h"
#include "core/job/tables.h"

namespace kalvex {

// The options a reader needs.
struct TableReadSettings {
    int decimals = 0;       // `Decimals`: sizes are rounded to it
    double sawWidth = 0;    // `SawWidth`: replaces the material kerf when it rounds to non-zero
};

// The state a new row takes its values from (the pickers' selections, the
// remembered rotation and order number).
struct NewRowDefaults {
    int sheetPicker = 0;            // selected entry of `CBMaterialM`
    int detailPicker = 0;           // selected entry of `CBMaterialD`
    std::int32_t rotation = 0;      // default rotation of a new detail
    bool orderColumn = false;       // option `OrderColumn`
    std::string lastOrderNumber;    // copied into `Zakaz` when orderColumn is on
};

// Random shape identifiers, 1 to 777999111.
using ShapeIdSource = std::function<std::int32_t()>;
inline constexpr std::int32_t kMaxShapeId = 777999111;
ShapeIdSource defaultShapeIdSource();

// Material lookups in picker order; -1 when absent.
int findMaterialByNum(const Catalogue& catalogue, std::int32_t num);
int findMaterialByName(const Catalogue& catalogue, const std::string& name);
// Kerf width rule of a sheet whose material is named `name`.
double sheetKerf(const Catalogue& catalogue, const std::string& name, double sawWidth);

// Settles Name, Num and Ind of a row read from a file: the material found by
// `num`, else the first picker entry. An empty catalogue leaves the stored
// name and number and gives Ind -1.
template <class Row>
void settleMaterial(Row& row, const Catalogue& catalogue, std::int32_t num, const std::string& storedName) {
    int at = findMaterialByNum(catalogue, num);
    if (at < 0 && !catalogue.empty()) at = 0;
    if (at < 0) {
        row.Num = num;
        row.Name = storedName;
        row.Ind = -1;
        return;
    }
    row.Num = catalogue[std::size_t(at)].Num;
    row.Name = catalogue[std::size_t(at)].Mat;
    row.Ind = findMaterialByName(catalogue, row.Name);
}

// New-row values, with NC the position the row gets when appended.
SheetRow newSheetRow(const SheetTable& table, const Catalogue& catalogue, const NewRowDefaults& defaults,
                     double sawWidth);
DetailRow newDetailRow(const DetailTable& table, const Catalogue& catalogue, const NewRowDefaults& defaults);

// Posting a detail stores a rotation above 2 as 2.
inline std::int32_t postedRotation(std::int32_t r) { return r > 2 ? 2 : r; }

// First text, a blank, the name in double quotes, a full stop, a blank, the second text.
std::string fileProblemText(const std::string& first, const std::string& fileName, const std::string& second);
StatusMessage damagedFileMessage(const std::string& fileName, const MessageTable& table);
StatusMessage missingFileMessage(const std::string& fileName, const MessageTable& table);
// "Project is Added", a blank, the name in double quotes, a blank and a full stop.
StatusMessage projectAddedMessage(const std::string& fileName, const MessageTable& table);

// Up to `n` characters of a UTF-8 text (the tables' text fields have a size).
std::string firstCharacters(const std::string& utf8, std::size_t n);
// Text without leading and trailing blanks (and control characters).
std::string trimBlanks(const std::string& s);

// The size of a regular file, or nothing when it is missing or not a file.
std::optional<std::uint64_t> regularFileSize(const std::string& path);

// Reads a file of fixed-size records one at a time, so a huge file is never
// held in memory whole.
class RecordReader {
public:
    RecordReader(const std::string& path, std::size_t recordSize);
    bool isOpen() const { return in_.is_open(); }
    // False at the end or on a short or failed read.
    bool next(std::uint8_t* record);

private:
    std::ifstream in_;
    std::size_t size_;
};

}  // namespace kalvex
