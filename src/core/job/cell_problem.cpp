/*
 * Builds the sentence shown for a rejected cell from message rows, falling back to English row by
 * row and naming columns by spreadsheet letters.
 */
#include "core/job/cell_problem.h"

#include "core/common/text.h"

namespace kalvex {

namespace {

// Zero-based column to letters: 0 gives "A", 25 "Z", and 26 "AA" (27, then 26 yields 'A' and 1,
// then 0 yields 'A').
std::string letters(long column) {
    std::string s;
    ++column;
    while (column > 0) {
        --column;
        s.insert(s.begin(), char('A' + column % 26));
        column /= 26;
    }
    return s;
}

}  // namespace

const std::string& textOrEnglish(int row, const MessageTable& table) {
    const std::string& t = table.text(row);
    // An empty text in the current language counts as a missing row.
    return t.empty() ? table.text(row, LangEnglish) : t;
}

std::string fieldWord(int titleRow, const MessageTable& table) { return lowerCaseText(textOrEnglish(titleRow, table)); }

std::string cellProblemText(int line, long column, const std::string& field, const std::string& value,
                            const std::string& reason, const MessageTable& table) {
    std::string s = textOrEnglish(kMsgPartsLine, table) + " " + std::to_string(line) + ", ";
    if (column >= 0)
        s += textOrEnglish(kMsgColumn, table) + " " + letters(column) + " (" + field + ")";
    else
        s += field;
    return s + ": '" + value + "' " + reason;
}

}  // namespace kalvex
