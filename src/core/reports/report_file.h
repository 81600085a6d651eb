#pragma once
// Prepared reports on disk (".fr3", our own format): a signature, a format
// version, then the pages and their objects field by field, little-endian.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/reports/report_model.h"

namespace kalvex::report {

inline constexpr std::uint32_t kReportFileVersion = 1;
inline constexpr std::uint64_t kMaxReportFileBytes = 512ull << 20;
inline constexpr std::uint32_t kMaxReportString = 1u << 20;

std::vector<std::uint8_t> EncodeReport(const Report& report);

struct DecodedReport {
    std::optional<Report> report;  // nothing when the bytes are not a report we can read
    std::string error;             // why, in English, for logs and the batch tool
};
// Every count, length, enumeration and number is checked; a foreign, cut or
// damaged file gives nothing, never a crash or a huge allocation.
DecodedReport DecodeReport(const std::vector<std::uint8_t>& bytes);

// Writes through a temporary file and a rename.
bool SaveReportFile(const Report& report, const std::string& path, std::string* error = nullptr);
DecodedReport LoadReportFile(const std::string& path);

}  // namespace kalvex::report
