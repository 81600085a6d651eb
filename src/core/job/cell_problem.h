#pragma once
// How a cell that cannot be taken is named to the user, by the parts-list
// import and the clipboard alike: "line 3, width: 'abc' is not a number".

#include <string>

#include "core/app/messages.h"

namespace kalvex {

// Message rows of the wording.
inline constexpr int kMsgPartsLine = 530;           // "line"
inline constexpr int kMsgColumn = 549;              // "column"
inline constexpr int kMsgNotANumber = 531;
inline constexpr int kMsgNotPositive = 532;
inline constexpr int kMsgOutOfRange = 533;
inline constexpr int kMsgNotWholeAtLeastOne = 534;
inline constexpr int kMsgEmptyCell = 535;
inline constexpr int kMsgNoSuchTape = 536;
inline constexpr int kMsgNoRotationRule = 537;
inline constexpr int kMsgNoKind = 538;
inline constexpr int kMsgNotInCatalogue = 540;
// Titles that name the fields.
inline constexpr int kMsgFieldLength = 510;
inline constexpr int kMsgFieldWidth = 511;
inline constexpr int kMsgFieldQuantity = 512;
inline constexpr int kMsgFieldMaterial = 513;
inline constexpr int kMsgFieldRotation = 514;

// "line 3, column C (width): 'abc' is not a number"; without the column
// when `column` < 0: "line 3, width: ...".
std::string cellProblemText(int line, long column, const std::string& field, const std::string& value,
                            const std::string& reason, const MessageTable& table = messages());

// Row `row` of the table, or its English text when the language has none
// (a terms file without the row).
const std::string& textOrEnglish(int row, const MessageTable& table = messages());
// A field title as it stands inside a sentence: lower case.
std::string fieldWord(int titleRow, const MessageTable& table = messages());

}  // namespace kalvex
