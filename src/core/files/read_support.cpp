/*
 * Helpers that the job-file readers share. Shape identifiers come from one seeded engine that
 * every copy of the returned function draws from. Status messages are assembled from message-table
 * texts around a quoted file name. File sizes are read without exceptions, and a stream is read
 * one fixed-size record at a time.
 */
#include "core/files/read_support.h"

#include <filesystem>
#include <random>

#include "core/common/cp1251.h"
#include "core/common/file_io.h"

namespace kalvex {

// The engine is seeded once from random_device and held by a shared_ptr, so copies of the returned
// function continue one sequence instead of repeating it; each call draws uniformly from 1 to
// kMaxShapeId inclusive.
ShapeIdSource defaultShapeIdSource() {
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine]() {
        std::uniform_int_distribution<std::int32_t> pick(1, kMaxShapeId);
        return pick(*engine);
    };
}

std::string fileProblemText(const std::string& first, const std::string& fileName, const std::string& second) {
    return first + " \"" + fileName + "\". " + second;
}

StatusMessage damagedFileMessage(const std::string& fileName, const MessageTable& table) {
    return {fileProblemText(table.text(80), fileName, table.text(79)), IconError, 20};
}

StatusMessage missingFileMessage(const std::string& fileName, const MessageTable& table) {
    return {fileProblemText(table.text(78), fileName, table.text(79)), IconError, 20};
}

StatusMessage notRegularFileMessage(const std::string& fileName, const MessageTable& table) {
    return {fileProblemText(table.text(kMsgNotRegularFile), fileName, table.text(79)), IconError, 20};
}

// A missing path is tested before a non-regular one; a regular file, and any kind that is neither,
// yields nothing, so the caller goes on to open it.
std::optional<StatusMessage> unreadableFileMessage(const std::string& fileName, const MessageTable& table) {
    const PathKind kind = pathKind(fileName);
    if (kind == PathKind::Missing) return missingFileMessage(fileName, table);
    if (isNotRegular(kind)) return notRegularFileMessage(fileName, table);
    return std::nullopt;
}

StatusMessage projectAddedMessage(const std::string& fileName, const MessageTable& table) {
    return {table.text(84) + " \"" + fileName + "\" .", IconInfo, 20};
}

// The error_code overloads keep a missing path or a failed stat from throwing; is_regular_file
// follows symbolic links, so a link to a regular file has a size.
std::optional<std::uint64_t> regularFileSize(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    return size;
}

RecordReader::RecordReader(const std::string& path, std::size_t recordSize)
    : in_(path, std::ios::binary), size_(recordSize) {}

// A read that ends partway through a record fails the stream, and the gcount comparison also
// rejects such a partial record, so only whole records are returned.
bool RecordReader::next(std::uint8_t* record) {
    if (!in_.read(reinterpret_cast<char*>(record), std::streamsize(size_))) return false;
    return std::size_t(in_.gcount()) == size_;
}

}  // namespace kalvex
