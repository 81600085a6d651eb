#pragma once
// A message for the status panel, returned by core operations instead of
// being shown by them: the window passes it to ShowStatus.

#include <string>

namespace kalvex {

enum StatusIcon : int { IconNone = 0, IconError = 1, IconInfo = 2, IconWarning = 3 };

struct StatusMessage {
    std::string text;
    int icon = IconNone;
    int seconds = 0;

    bool empty() const { return text.empty(); }
    bool operator==(const StatusMessage&) const = default;
};

}  // namespace kalvex
