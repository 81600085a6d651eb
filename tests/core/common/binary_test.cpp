/*
 * Checks the little-endian field helpers for byte buffers and the CP1251 short strings built on
 * them. A short string is a length byte followed by up to a given capacity of CP1251 bytes. Every
 * read or write past the buffer throws std::out_of_range. Also checks that every CP1251 byte
 * survives a trip through UTF-8, and that text with no CP1251 form becomes '?'.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/common/binary.h"
#include "core/common/cp1251.h"

namespace kalvex {
namespace {

TEST(Binary, LittleEndianFieldsAtOffsets) {
    std::vector<std::uint8_t> buf(16, 0);
    // -2 is stored as two's complement, lowest byte first, which gives FE FF FF FF.
    putI32(buf, 0, -2);
    putU16(buf, 4, 0x1234);
    putF32(buf, 6, 1.5f);
    putF64(buf, 8, -0.25);
    const std::vector<std::uint8_t> expected = {0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0x00, 0x00,
                                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0xBF};
    // 1.5f is 0x3FC00000: its high bytes land at 8 and 9 before the double overwrites them.
    std::vector<std::uint8_t> floatOnly(4);
    putF32(floatOnly, 0, 1.5f);
    EXPECT_EQ(floatOnly, (std::vector<std::uint8_t>{0x00, 0x00, 0xC0, 0x3F}));
    EXPECT_EQ(buf, expected);
    EXPECT_EQ(getI32(buf, 0), -2);
    EXPECT_EQ(getU16(buf, 4), 0x1234);
    EXPECT_EQ(getF64(buf, 8), -0.25);
}

TEST(Binary, AccessPastTheEndThrows) {
    std::vector<std::uint8_t> buf(4);
    EXPECT_THROW(getI32(buf, 1), std::out_of_range);
    EXPECT_THROW(putU8(buf, 4, 0), std::out_of_range);
    // A short string of capacity 4 needs 5 bytes, the length byte plus 4, so a 4-byte buffer
    // throws even at offset 0.
    EXPECT_THROW(getShortString(buf, 0, 4), std::out_of_range);
    // The offset is the largest size_t, so the bounds check must hold even when offset plus field
    // width would wrap around.
    EXPECT_THROW(getU16(buf, std::size_t(-1)), std::out_of_range);
}

TEST(ShortString, WritesCp1251AndCutsAtCapacity) {
    std::vector<std::uint8_t> buf(8, 0xAA);
    // Six characters do not fit a capacity of 5: five are written, the length byte says 5, and the
    // bytes past the capacity keep their old value.
    putShortString(buf, 0, 5, "Дуб-Ёж");
    EXPECT_EQ(buf, (std::vector<std::uint8_t>{5, 0xC4, 0xF3, 0xE1, 0x2D, 0xA8, 0xAA, 0xAA}));
    EXPECT_EQ(getShortString(buf, 0, 5), "Дуб-Ё");
}

TEST(ShortString, ShortTextLeavesTailAndStoredLengthIsClamped) {
    std::vector<std::uint8_t> buf = {1, ' ', 0, 0};
    // An empty text writes only the length byte 0; the old bytes after it are left as they were.
    putShortString(buf, 0, 3, "");
    EXPECT_EQ(buf, (std::vector<std::uint8_t>{0, ' ', 0, 0}));
    // A stored length of 200 is clamped to the capacity of 3, so reading stays inside the field.
    buf = {200, 'a', 'b', 'c'};
    EXPECT_EQ(getShortString(buf, 0, 3), "abc");
}

TEST(Cp1251, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += char(b);
    // All 256 bytes must map to distinct UTF-8 sequences and back, so nothing read from a CP1251
    // file is lost on being written again.
    EXPECT_EQ(utf8ToCp1251(cp1251ToUtf8(all)), all);
}

TEST(Cp1251, KnownCharactersAndReplacement) {
    struct Case { const char* utf8; std::string cp; };
    const Case cases[] = {
        {"•", "\x95"}, {"№", "\xB9"}, {"€", "\x88"}, {"ё", "\xB8"}, {"Я", "\xDF"},
        {"ä", "?"},    {"😀", "?"},   {"\xC3", "?"}, {"\xE2\x82", "??"}, {"a\xFFz", "a?z"},
    };
    // Characters with no CP1251 form and broken UTF-8 become '?': a lone lead byte gives one '?',
    // the cut three-byte sequence gives two, and a stray 0xFF byte gives one.
    for (const auto& c : cases) EXPECT_EQ(utf8ToCp1251(c.utf8), c.cp) << c.utf8;
}

}  // namespace
}  // namespace kalvex
