#pragma once
// Texts the job and layout files cannot keep. The files stay in code page
// 1251 (other programs read them), so a character outside it (Polish "ł",
// German "ü", every Polish letter with a diacritic) becomes "?" on
// saving; the user is told instead of finding out later.

#include <optional>
#include <string>
#include <vector>

#include "core/app/messages.h"
#include "core/common/status.h"
#include "core/job/tables.h"

namespace kalvex {

struct TextLoss {
    bool sheet = false;      // a sheet row, else a detail row
    std::int32_t row = 0;    // its row number NC
    int column = -1;         // grid column (SheetColumn / DetailColumn)
    std::string characters;  // the characters lost
};

// The first text of the tables, in table order (sheets, then details; in a
// row, in column order), that loses characters in the files.
std::optional<TextLoss> FirstTextLoss(const JobTables& tables);
// Every such text, in the same order.
std::vector<TextLoss> TextLosses(const JobTables& tables);

// Shown when a typed text holds such characters: message 345 and them.
StatusMessage TypedTextLossMessage(const std::string& characters, const MessageTable& table = messages());

// Added to a save message: message 346, the characters, and where: the row
// number and the column title, e.g. ` (3, Notes)`.
std::string SavedTextLossNote(const TextLoss& loss, const MessageTable& table = messages());
// The same for every loss, each naming its table, row and column:
// `Characters lost in the file: ł (Sheet 1, Material), ü (<detail> 3, Notes)`.
// After kListedTextLosses places the rest are counted, not listed.
inline constexpr std::size_t kListedTextLosses = 20;
std::string SavedTextLossesNote(const std::vector<TextLoss>& losses, const MessageTable& table = messages());

}  // namespace kalvex
