#pragma once
// File access shared by every reader and writer.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kalvex {

// Writes a temporary file in the same folder, flushes it and renames it over
// `path`, so a failure never leaves a half-written file or destroys the old one.
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);
bool writeFileAtomically(const std::string& path, const std::string& text,
                         std::string* error = nullptr);

bool fileExists(const std::string& path);

// Whole file, or nothing when it cannot be read or is larger than maxBytes
// (a hostile file must not make us allocate gigabytes).
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path,
                                                       std::uint64_t maxBytes);

}  // namespace kalvex
