#pragma once
// The message table: 600 rows of Russian, English and Polish texts, and the
// process-wide language index that picks the column.

#include <array>
#include <string>
#include <vector>

namespace kalvex {

enum Language : int { LangRussian = 1, LangEnglish = 2, LangPolish = 3 };

class MessageTable {
public:
    static constexpr int kRows = 600;

    // Russian and English filled from the built-in pairs; Polish empty.
    MessageTable();

    // Row n in the current language; empty for rows out of range.
    const std::string& text(int row) const;
    const std::string& text(int row, int language) const;

    int language() const { return language_; }
    // Any value other than 1, 2 or 3 is taken as English.
    void setLanguage(int language);

    void setPolish(int row, std::string text);

private:
    int language_ = LangEnglish;
    std::vector<std::array<std::string, 3>> rows_;
};

// The process-wide table used by Text().
MessageTable& messages();
// Row n of the process-wide table in its current language.
const std::string& Text(int n);

struct PolishTermsResult {
    int rowsFilled = 0;
    // Lines that gave no row because they hold no bullet.
    int linesWithoutSeparator = 0;
    // True when the box "Error Terms file " is to be shown (once, however many
    // lines lacked the separator, or when the file could not be read).
    bool reportError = false;
};

// Fills the Polish column from "TermsP.txt" (UTF-8 lines, the part after the
// first bullet, '#' standing for CR LF). Lines without a bullet are skipped,
// so later lines move up a row. A UTF-8 byte-order mark and CR LF line ends
// are accepted. The text stays UTF-8: code page 1251 has no Polish letters.
// Rows beyond the file keep what they held.
PolishTermsResult LoadPolishTerms(MessageTable& table, const std::string& termsPath);

// The text of the box shown when "TermsP.txt" cannot be used.
inline constexpr const char* kErrorTermsFile = "Error Terms file ";

}  // namespace kalvex
