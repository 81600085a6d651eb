#pragma once
// Typed little-endian access to fixed-size records held in byte buffers.
// Offsets come from the record layouts; an access past the buffer throws
// std::out_of_range instead of touching memory it does not own.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kalvex {

using Bytes = std::span<std::uint8_t>;
using ConstBytes = std::span<const std::uint8_t>;

std::uint8_t getU8(ConstBytes b, std::size_t off);
std::uint16_t getU16(ConstBytes b, std::size_t off);
std::int16_t getI16(ConstBytes b, std::size_t off);
std::uint32_t getU32(ConstBytes b, std::size_t off);
std::int32_t getI32(ConstBytes b, std::size_t off);
float getF32(ConstBytes b, std::size_t off);
double getF64(ConstBytes b, std::size_t off);

void putU8(Bytes b, std::size_t off, std::uint8_t v);
void putU16(Bytes b, std::size_t off, std::uint16_t v);
void putI16(Bytes b, std::size_t off, std::int16_t v);
void putU32(Bytes b, std::size_t off, std::uint32_t v);
void putI32(Bytes b, std::size_t off, std::int32_t v);
void putF32(Bytes b, std::size_t off, float v);
void putF64(Bytes b, std::size_t off, double v);

// A length-prefixed string of fixed capacity in code page 1251: one length
// byte, then `capacity` bytes of text. The slot occupies capacity + 1 bytes.
// Reading clamps a stored length above the capacity; the result is UTF-8.
std::string getShortString(ConstBytes b, std::size_t off, std::size_t capacity);
// Writes the length byte and the text bytes only, so the bytes behind the
// text keep what the buffer held. Text longer than the capacity is cut.
void putShortString(Bytes b, std::size_t off, std::size_t capacity, std::string_view utf8);

}  // namespace kalvex
