#pragma once
// What the readers of job files share: shape identifiers, the material of a
// row read from a file, the status texts and record-by-record reading.

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "core/app/messages.h"
#include "core/common/status.h"
#include "core/common/text.h"
#include "core/job/catalogue.h"
#include "core/job/rows.h"
#include "core/job/tables.h"

namespace kalvex {

// Random shape identifiers, 1 to 777999111.
using ShapeIdSource = std::function<std::int32_t()>;
inline constexpr std::int32_t kMaxShapeId = 777999111;
ShapeIdSource defaultShapeIdSource();

// Settles Name, Num and Ind of a row read from a file: the material found by
// `num`, else the first picker entry. An empty catalogue leaves the stored
// name and number and gives Ind -1.
template <class Row>
void settleMaterial(Row& row, const Catalogue& catalogue, std::int32_t num, const std::string& storedName) {
    int at = FindMaterialByNum(catalogue, num);
    if (at < 0 && !catalogue.empty()) at = 0;
    if (at < 0) {
        row.Num = num;
        row.Name = storedName;
        row.Ind = -1;
        return;
    }
    row.Num = catalogue[std::size_t(at)].Num;
    row.Name = catalogue[std::size_t(at)].Mat;
    row.Ind = FindMaterialByName(catalogue, row.Name);
}

// First text, a blank, the name in double quotes, a full stop, a blank, the second text.
std::string fileProblemText(const std::string& first, const std::string& fileName, const std::string& second);
StatusMessage damagedFileMessage(const std::string& fileName, const MessageTable& table);
StatusMessage missingFileMessage(const std::string& fileName, const MessageTable& table);
inline constexpr int kMsgNotRegularFile = 351;  // "Not a regular file"
StatusMessage notRegularFileMessage(const std::string& fileName, const MessageTable& table);
// What a reader says before it opens `fileName`: "File not Found" when nothing
// is there, "Not a regular file" for a pipe, socket, device, folder or loop of
// links (opening a FIFO would wait for ever); nothing for a regular file.
std::optional<StatusMessage> unreadableFileMessage(const std::string& fileName, const MessageTable& table);
// "Project is Added", a blank, the name in double quotes, a blank and a full stop.
StatusMessage projectAddedMessage(const std::string& fileName, const MessageTable& table);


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
