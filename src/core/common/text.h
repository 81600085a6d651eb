#pragma once
// Small routines on UTF-8 text used across the program.

#include <cstddef>
#include <string>
#include <string_view>

namespace kalvex {

// Without leading and trailing blanks and control characters: the program's
// trimming of names, notes and file fields.
std::string trimText(const std::string& s);
// Without leading and trailing spaces and tabs: text typed into a cell.
std::string trimSpaces(const std::string& s);
// The first `n` characters of a UTF-8 text (fields have a size in characters).
std::string firstCharacters(const std::string& utf8, std::size_t n);

// Lower case of Latin, Latin-1, Latin Extended-A (Polish) and Cyrillic
// letters; other characters are kept.
char32_t lowerCodePoint(char32_t c);
std::string lowerCaseText(const std::string& utf8);
// Only A-Z lowered: file names and keywords, which Windows compares so.
std::string lowerAscii(std::string_view s);

}  // namespace kalvex
