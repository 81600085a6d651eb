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

// Characters (code points) of a UTF-8 text: its width on a terminal.
std::size_t characterCount(const std::string& utf8);
// `utf8` broken at spaces into lines of at most `width` characters. The
// first line starts at `column` (something is printed before it), every
// other line with `indent` spaces. Line breaks in the text are kept; a word
// longer than the room left stays whole on a line of its own.
std::string wrapText(const std::string& utf8, std::size_t width, std::size_t column, std::size_t indent);

// Lower case of Latin, Latin-1, Latin Extended-A (Polish) and Cyrillic
// letters; other characters are kept.
char32_t lowerCodePoint(char32_t c);
std::string lowerCaseText(const std::string& utf8);
// Only A-Z lowered: file names and keywords, which Windows compares so.
std::string lowerAscii(std::string_view s);

// Files and the command line write and read numbers with a decimal point,
// whatever the desktop's locale. Qt's application object sets the C
// library's locale from the environment (a Russian or Polish desktop would
// give "2800,000" in a DXF file), so this runs right after one is made.
void UsePointInNumbers();

}  // namespace kalvex
