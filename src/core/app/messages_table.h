#pragma once
// The built-in Russian and English texts of the message table, one entry per
// row that has text (rows absent here are empty).

#include <cstddef>

namespace kalvex {

struct BuiltInMessage {
    int row;
    const char* russian;
    const char* english;
};

extern const BuiltInMessage kBuiltInMessages[];
extern const std::size_t kBuiltInMessageCount;

}  // namespace kalvex
