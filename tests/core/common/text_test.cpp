#include <gtest/gtest.h>

#include "core/common/text.h"

namespace kalvex {
namespace {

TEST(FirstCharacters, CountsCharacters) {
    EXPECT_EQ(firstCharacters("abcdef", 3), "abc");
    EXPECT_EQ(firstCharacters("ЖЖЖЖ", 2), "ЖЖ");
    EXPECT_EQ(firstCharacters("ab", 5), "ab");
    EXPECT_EQ(firstCharacters("Жab", 0), "");
}

TEST(TrimRules, TextTrimsControlCharactersCellsOnlySpacesAndTabs) {
    EXPECT_EQ(trimText(" \t\r\nOak 16\r\n"), "Oak 16");
    EXPECT_EQ(trimSpaces(" \t12.5\t "), "12.5");
    EXPECT_EQ(trimSpaces("12.5\r"), "12.5\r");
    EXPECT_EQ(trimText(""), "");
}

TEST(WrapText, BreaksAtSpacesCountingCharactersNotBytes) {
    struct Case {
        const char* text;
        std::size_t width, column, indent;
        const char* wrapped;
    };
    const Case cases[] = {
        {"one two three", 80, 0, 0, "one two three"},
        {"one two three", 7, 0, 0, "one two\nthree"},
        {"one two three", 8, 0, 2, "one two\n  three"},
        // The first line starts after what is printed before it.
        {"one two", 8, 4, 4, "one\n    two"},
        // Seven Cyrillic letters are 14 bytes but fit a line of 7.
        {"ЖЖЖ ЖЖЖ Ж", 7, 0, 0, "ЖЖЖ ЖЖЖ\nЖ"},
        // A word longer than the line is not cut.
        {"a abcdefghij b", 5, 0, 1, "a\n abcdefghij\n b"},
        // Line breaks are kept and indented; runs of spaces collapse.
        {"one\ntwo  three", 80, 0, 3, "one\n   two three"},
        {"", 10, 0, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wrapText(c.text, c.width, c.column, c.indent), c.wrapped);
    }
}

TEST(WrapText, NoLineIsWiderThanAsked) {
    const std::string text = "Łódź żółć gęślą jaźń — the quick brown fox jumps over the lazy dog, "
                             "съешь же ещё этих мягких французских булок";
    for (std::size_t width : {15u, 20u, 33u}) {  // the longest word fits after the indent
        std::size_t start = 0;
        const std::string wrapped = wrapText(text, width, 0, 4);
        while (start < wrapped.size()) {
            std::size_t end = wrapped.find('\n', start);
            if (end == std::string::npos) end = wrapped.size();
            EXPECT_LE(characterCount(wrapped.substr(start, end - start)), width) << wrapped;
            start = end + 1;
        }
    }
    EXPECT_EQ(characterCount("gęślą"), 5u);
}

}  // namespace
}  // namespace kalvex
