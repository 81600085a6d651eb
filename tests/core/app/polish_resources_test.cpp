// The Polish texts we ship: resources/TermsP.txt and resources/MesP.txt.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/app/messages.h"

namespace kalvex {
namespace {

// KALVEX_SOURCE_DIR must be defined as a string when these tests are compiled, so the shipped
// files are read from the source tree.
const std::string kResources = std::string(KALVEX_SOURCE_DIR) + "/resources/";
constexpr const char* kBullet = "\xE2\x80\xA2";

// Reads in binary and strips one trailing CR per line, so CRLF and LF files give the same lines; a
// last line without a break is still returned.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The Russian half of a terms line with '#' made back into a line break; rows
// 250 and 251 break with CR alone in the table, so breaks are compared as '\n'.
std::string normaliseBreaks(std::string s) {
    // A CR directly followed by LF counts as a single break, so "a\r\nb" and "a#b" both give
    // "a\nb".
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '#' || s[i] == '\r') {
            out += '\n';
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Returns the blanks before the first non-blank; an empty or all-blank text gives an empty result.
std::string leadingBlanks(const std::string& s) { return s.substr(0, s.find_first_not_of(' ') == std::string::npos ? 0 : s.find_first_not_of(' ')); }
// Returns the blanks after the last non-blank, so " z " gives " " and an all-blank text gives an
// empty result.
std::string trailingBlanks(const std::string& s) {
    const auto last = s.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : s.substr(last + 1);
}

// The shipped file must fill all kRows rows with no line lacking a bullet, leave Polish empty
// exactly where the Russian text is empty, and keep each filled row's leading and trailing blanks.
TEST(ShippedTermsFile, FillsEveryRowWithoutErrors) {
    MessageTable table;
    const PolishTermsResult r = LoadPolishTerms(table, kResources + "TermsP.txt");
    EXPECT_FALSE(r.reportError);
    EXPECT_EQ(r.linesWithoutSeparator, 0);
    EXPECT_EQ(r.rowsFilled, MessageTable::kRows);
    for (int row = 0; row < MessageTable::kRows; ++row) {
        const std::string& russian = table.text(row, LangRussian);
        const std::string& polish = table.text(row, LangPolish);
        if (russian.empty()) {
            EXPECT_EQ(polish, "") << "row " << row << " is empty in the program";
            continue;
        }
        EXPECT_FALSE(polish.empty()) << "row " << row;
        // Texts joined to others ("Projekt", " z ", "Nr ") keep their blanks.
        EXPECT_EQ(leadingBlanks(polish), leadingBlanks(russian)) << "row " << row;
        EXPECT_EQ(trailingBlanks(polish), trailingBlanks(russian)) << "row " << row;
    }
}

// A missing or doubled line would shift every later row; the Russian half of
// each line names the row it belongs to.
TEST(ShippedTermsFile, EveryLineSitsOnItsRow) {
    const MessageTable table;
    const std::vector<std::string> lines = readLines(kResources + "TermsP.txt");
    // One line per row is required first, so that indexing lines by row below stays in range.
    ASSERT_EQ(lines.size(), std::size_t(MessageTable::kRows));
    for (int row = 0; row < MessageTable::kRows; ++row) {
        std::string line = lines[std::size_t(row)];
        // Only the first line may carry the UTF-8 byte-order mark, and it is removed before the
        // Russian half is compared.
        if (row == 0 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        const auto bullet = line.find(kBullet);
        ASSERT_NE(bullet, std::string::npos) << "line " << row + 1;
        EXPECT_EQ(normaliseBreaks(line.substr(0, bullet)), normaliseBreaks(table.text(row, LangRussian)))
            << "line " << row + 1;
    }
}

// Row 234 keeps the CRLF that '#' turns into, and row 250 gets CRLF as well, although its Russian
// text breaks with a lone CR.
TEST(ShippedTermsFile, KnownRowsReadRight) {
    MessageTable table;
    LoadPolishTerms(table, kResources + "TermsP.txt");
    const std::map<int, std::string> expected = {
        {0, "Og\u00f3lne"},
        {4, "Przygotowanie danych"},
        {5, "Schematy rozkroju"},
        {21, "Wykonaj obliczenia (F9)"},
        {63, "Odpad"},
        {70, "Obliczenia zako\u0144czone. \u0141\u0105czny czas oblicze\u0144 - "},
        {131, "Wzd\u0142u\u017c boku \"X\""},
        {210, " z "},
        {234, "Wpisz numery stron i/lub zakresy stron,\r\noddzielone przecinkami. Na przyk\u0142ad 1,3,5-12"},
        {237, "Szeroko\u015b\u0107 rzazu"},
        {250, "S resztek /\r\nS rozmieszcz. formatek"},
        {336, "Po\u0142\u0105cz"},
    };
    for (const auto& [row, text] : expected) EXPECT_EQ(table.text(row, LangPolish), text) << "row " << row;
}

// Each line is split at its first '=' into key and text, keys must not repeat, every byte must be
// printable ASCII, and the keys and texts must equal the eleven button entries below.
TEST(ShippedMessagesFile, HasEveryButtonKeyInPlainAscii) {
    const std::vector<std::string> lines = readLines(kResources + "MesP.txt");
    std::map<std::string, std::string> texts;
    for (const std::string& line : lines) {
        const auto eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        EXPECT_TRUE(texts.emplace(line.substr(0, eq), line.substr(eq + 1)).second) << "doubled " << line;
        // Code page 1251 has no Polish letters: the file must stay ASCII.
        for (unsigned char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
    }
    const std::map<std::string, std::string> expected = {
        {"MSG_BTN_YES", "Tak"},           {"MSG_BTN_NO", "Nie"},         {"MSG_BTN_OK", "OK"},
        {"MSG_BTN_CANCEL", "Anuluj"},     {"MSG_BTN_ABORT", "Przerwij"}, {"MSG_BTN_RETRY", "Ponow"},
        {"MSG_BTN_IGNORE", "Ignoruj"},    {"MSG_BTN_CLOSE", "Zamknij"},  {"MSG_BTN_HELP", "Pomoc"},
        {"MSG_BTN_YESTOALL", "Tak dla wszystkich"}, {"MSG_BTN_NOTOALL", "Nie dla wszystkich"},
    };
    EXPECT_EQ(texts, expected);
}

}  // namespace
}  // namespace kalvex
