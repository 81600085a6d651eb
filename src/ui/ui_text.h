#pragma once
// Texts of the message table for the widgets.

#include <QString>

#include "core/app/messages.h"

namespace kalvex {

// Row n of the message table in the current language.
inline QString uiText(int n) { return QString::fromStdString(Text(n)); }

}  // namespace kalvex
