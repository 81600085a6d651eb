/*
 * Reads and writes little-endian fixed-width values and length-prefixed short strings at byte
 * offsets in a record. Every access first checks that the whole field lies inside the span and
 * throws std::out_of_range otherwise. Short strings are stored as a length byte followed by a slot
 * of `capacity` bytes in code page 1251, and are converted from and to UTF-8 at this boundary.
 */
#include "core/common/binary.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "core/common/cp1251.h"

namespace kalvex {
namespace {

// Written as `n > size - off` rather than `off + n > size` so the sum cannot overflow. Testing
// `off > size` first keeps the subtraction from wrapping.
void check(std::size_t size, std::size_t off, std::size_t n) {
    if (off > size || n > size - off) throw std::out_of_range("record access past its end");
}

template <typename T>
T getLE(ConstBytes b, std::size_t off) {
    check(b.size(), off, sizeof(T));
    // Byte i goes to bits 8*i, so bytes 01 02 give 0x0201. bit_cast then keeps the bit pattern,
    // which lets floats and signed types come back unchanged.
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint64_t(b[off + i]) << (8 * i);
    if constexpr (sizeof(T) == 8) return std::bit_cast<T>(v);
    else if constexpr (sizeof(T) == 4) return std::bit_cast<T>(std::uint32_t(v));
    else if constexpr (sizeof(T) == 2) return std::bit_cast<T>(std::uint16_t(v));
    else return std::bit_cast<T>(std::uint8_t(v));
}

template <typename T>
void putLE(Bytes b, std::size_t off, T value) {
    check(b.size(), off, sizeof(T));
    std::uint64_t v;
    if constexpr (sizeof(T) == 8) v = std::bit_cast<std::uint64_t>(value);
    else if constexpr (sizeof(T) == 4) v = std::bit_cast<std::uint32_t>(value);
    else if constexpr (sizeof(T) == 2) v = std::bit_cast<std::uint16_t>(value);
    else v = std::bit_cast<std::uint8_t>(value);
    // Lowest byte first, the mirror of getLE.
    for (std::size_t i = 0; i < sizeof(T); ++i) b[off + i] = std::uint8_t(v >> (8 * i));
}

}  // namespace

std::uint8_t getU8(ConstBytes b, std::size_t off) { return getLE<std::uint8_t>(b, off); }
std::uint16_t getU16(ConstBytes b, std::size_t off) { return getLE<std::uint16_t>(b, off); }
std::int16_t getI16(ConstBytes b, std::size_t off) { return getLE<std::int16_t>(b, off); }
std::uint32_t getU32(ConstBytes b, std::size_t off) { return getLE<std::uint32_t>(b, off); }
std::int32_t getI32(ConstBytes b, std::size_t off) { return getLE<std::int32_t>(b, off); }
float getF32(ConstBytes b, std::size_t off) { return getLE<float>(b, off); }
double getF64(ConstBytes b, std::size_t off) { return getLE<double>(b, off); }

void putU8(Bytes b, std::size_t off, std::uint8_t v) { putLE(b, off, v); }
void putU16(Bytes b, std::size_t off, std::uint16_t v) { putLE(b, off, v); }
void putI16(Bytes b, std::size_t off, std::int16_t v) { putLE(b, off, v); }
void putU32(Bytes b, std::size_t off, std::uint32_t v) { putLE(b, off, v); }
void putI32(Bytes b, std::size_t off, std::int32_t v) { putLE(b, off, v); }
void putF32(Bytes b, std::size_t off, float v) { putLE(b, off, v); }
void putF64(Bytes b, std::size_t off, double v) { putLE(b, off, v); }

std::string getShortString(ConstBytes b, std::size_t off, std::size_t capacity) {
    // The whole slot, the length byte plus `capacity` bytes, must fit even when the stored length
    // is shorter. A length byte above capacity is clamped, so with capacity 10 a byte of 200 reads
    // 10 bytes.
    check(b.size(), off, capacity + 1);
    std::size_t len = b[off];
    if (len > capacity) len = capacity;
    std::string raw(reinterpret_cast<const char*>(b.data() + off + 1), len);
    return cp1251ToUtf8(raw);
}

void putShortString(Bytes b, std::size_t off, std::size_t capacity, std::string_view utf8) {
    check(b.size(), off, capacity + 1);
    // The cut counts code page 1251 bytes after conversion. Only raw.size() bytes are copied, so
    // slot bytes past the new length keep whatever they held.
    std::string raw = utf8ToCp1251(utf8);
    if (raw.size() > capacity) raw.resize(capacity);
    b[off] = std::uint8_t(raw.size());
    std::memcpy(b.data() + off + 1, raw.data(), raw.size());
}

}  // namespace kalvex
