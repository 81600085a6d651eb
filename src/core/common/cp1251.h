#pragma once
// Code page 1251 exists only at file boundaries; everything inside is UTF-8.

#include <string>
#include <string_view>

namespace kalvex {

// Every byte has a character (0x98, unassigned in the code page, maps to U+0098).
std::string cp1251ToUtf8(std::string_view cp1251);
// A character without a code, or a malformed UTF-8 sequence, becomes '?'.
std::string utf8ToCp1251(std::string_view utf8);

// The distinct characters of `utf8` that utf8ToCp1251 would turn into '?',
// in order of appearance (UTF-8); empty when the text survives the files.
std::string charactersLostInCp1251(std::string_view utf8);

// Decodes one UTF-8 sequence at text[pos]; returns the code point and advances
// pos, or returns -1 (and advances one byte) for a malformed sequence.
long decodeUtf8(std::string_view text, std::size_t& pos);
void appendUtf8(std::string& out, char32_t cp);

}  // namespace kalvex
