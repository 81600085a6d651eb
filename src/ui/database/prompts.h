#pragma once
// The message boxes of the database windows, kept behind functions so that a
// test can answer them without a modal loop.

#include <QString>
#include <functional>
#include <optional>

#include "ui/ui_text.h"

class QWidget;

namespace kalvex {

struct Prompts {
    // Yes/No question; true for Yes.
    std::function<bool(QWidget* parent, const QString& text)> askYesNo;
    // Information box with OK.
    std::function<void(QWidget* parent, const QString& text)> information;
    // Warning box with OK.
    std::function<void(QWidget* parent, const QString& text)> warning;
    // Error box with OK; the warning box stands in when unset.
    std::function<void(QWidget* parent, const QString& text)> error;

    // The password of a server database, typed hidden; nothing when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& text)> password;

    // Plain Qt message boxes.
    static Prompts standard();
};


}  // namespace kalvex
