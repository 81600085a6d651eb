/*
 * Builds the message for a save that is refused because it holds too many records.
 */
#include "core/files/record_limits.h"

namespace kalvex {

std::string tooManyRecordsText(const std::string& what, std::uint64_t count, std::uint64_t limit) {
    return what + " holds " + std::to_string(count) + " records; at most " + std::to_string(limit) +
           " can be saved";
}

}  // namespace kalvex
