/*
 * Builds small layouts record by record for the diagram tests and gives byte-level helpers for
 * files. sheet, placed and unplaced each fill one List or Detail with the fields the diagram code
 * reads. emptyStore must run first: it sizes a slot's per-material vectors and counters, which
 * setMaterial then indexes to fill one material, stamping MatIndex and Num = 100 + m and setting
 * Computed. ScratchFolder owns a temporary directory for the life of the object. The raw and set
 * helpers read and write little-endian numbers and length-prefixed strings at given offsets.
 */
#pragma once
// Small layouts for the diagram tests, built record by record.

#include <cstdint>
#include <cstring>
#include <iterator>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine/store.h"
#include "core/job/catalogue.h"

namespace kalvex::test {

inline Catalogue catalogueOf(int materials) {
    Catalogue c;
    for (int i = 0; i < materials; ++i)
        c.push_back({100 + i, "Material " + std::to_string(i < 10 ? 0 : i / 10) + std::to_string(i % 10), 3.0 + i});
    return c;
}

inline List sheet(std::uint16_t nc, float x, float y, std::uint16_t detailCount, std::int32_t copies,
                  std::int32_t repeatOf = -1) {
    List s;
    s.X = x;
    s.Y = y;
    // The usable size equals the full size, and WasteArea starts as the whole Area.
    s.UX = x;
    s.UY = y;
    s.NC = nc;
    s.Used = 1;
    s.DetailCount = detailCount;
    s.Copies = copies;
    // RepeatOf -1 makes the sheet a master; the diagram tests pass 0 to mark a copy of sheet 0.
    s.RepeatOf = repeatOf;
    s.Area = x * y;
    s.WasteArea = s.Area;
    s.Pr = 'L';
    return s;
}

inline Detail placed(std::int32_t id, std::uint16_t nc, int sheetIndex, float x, float y, float posX, float posY) {
    Detail d;
    d.Id = id;
    d.NC = nc;
    d.X = x;
    d.Y = y;
    d.PosX = posX;
    d.PosY = posY;
    d.SheetIndex = sheetIndex;
    // Only Placed = 1 and SheetIndex tie the detail to a diagram; rotation is left at its default.
    d.Placed = 1;
    d.Area = x * y;
    return d;
}

inline Detail unplaced(std::int32_t id, std::uint16_t nc, float x, float y) {
    Detail d;
    d.Id = id;
    d.NC = nc;
    d.X = x;
    d.Y = y;
    // Placed and SheetIndex keep their defaults, so the detail shows only in the unplaced strip.
    d.Area = x * y;
    return d;
}

// A store whose slot `slot` holds `materials` materials, all empty and not calculated.
inline LayoutStore emptyStore(int materials, int slot = 0) {
    LayoutStore store;
    auto& s = store.slot(slot);
    // Sheets, Details, Computed and both counters all take one entry per material, because
    // setMaterial indexes every one of them by m.
    s.Sheets.assign(std::size_t(materials), {});
    s.Details.assign(std::size_t(materials), {});
    s.Computed.assign(std::size_t(materials), 0);
    store.SheetCount.assign(std::size_t(materials), 0);
    store.DetailCount.assign(std::size_t(materials), 0);
    // Both slot fields point at the filled slot.
    store.ShownSlot = slot;
    store.NextSlot = slot;
    return store;
}

// Sets material `m` of `slot` and marks it calculated when it has both.
inline void setMaterial(LayoutStore& store, int m, std::vector<List> sheets, std::vector<Detail> details,
                        int slot = 0) {
    auto& s = store.slot(slot);
    // The comma operator sets both fields on each record, giving material m the Num 100 + m that
    // rests use to find it.
    for (auto& x : sheets) x.MatIndex = m, x.Num = 100 + m;
    for (auto& d : details) d.MatIndex = m, d.Num = 100 + m;
    s.Sheets[std::size_t(m)] = std::move(sheets);
    s.Details[std::size_t(m)] = std::move(details);
    // A material counts as calculated only with at least one sheet and at least one detail, so a
    // sheets-only material is never drawn.
    s.Computed[std::size_t(m)] = !s.Sheets[std::size_t(m)].empty() && !s.Details[std::size_t(m)].empty();
    store.SheetCount[std::size_t(m)] = std::int32_t(s.Sheets[std::size_t(m)].size());
    store.DetailCount[std::size_t(m)] = std::int32_t(s.Details[std::size_t(m)].size());
}

// A scratch folder removed with the fixture.
class ScratchFolder {
public:
    ScratchFolder() {
        // The process id and a per-process counter keep folders apart between tests and between
        // test processes running at once.
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("kalvex_diagrams_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        // The error_code overload of remove_all reports a failure instead of throwing from the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // trunc drops any earlier contents, so the file holds exactly these bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads to end of file; a file that cannot be opened yields an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Raw little-endian access written out here, independent of the program's
// own record helpers, so a wrong offset or byte order there shows.
inline std::int32_t rawI32(const std::vector<std::uint8_t>& b, std::size_t off) {
    // Lowest byte first: bytes 01 00 00 80 give 0x80000001, which becomes negative once cast to
    // int32_t.
    return std::int32_t(std::uint32_t(b.at(off)) | std::uint32_t(b.at(off + 1)) << 8 |
                        std::uint32_t(b.at(off + 2)) << 16 | std::uint32_t(b.at(off + 3)) << 24);
}
inline std::uint16_t rawU16(const std::vector<std::uint8_t>& b, std::size_t off) {
    // Both bytes are promoted to int before the shift, so the high byte is not lost.
    return std::uint16_t(b.at(off) | b.at(off + 1) << 8);
}
inline float rawF32(const std::vector<std::uint8_t>& b, std::size_t off) {
    // memcpy reinterprets the 32 bits as a float without any numeric conversion.
    const std::uint32_t u = std::uint32_t(rawI32(b, off));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline std::string rawString(const std::vector<std::uint8_t>& b, std::size_t off) {
    // The byte at off is the length and the text starts right after it; only that length byte goes
    // through at().
    return std::string(reinterpret_cast<const char*>(b.data() + off + 1), b.at(off));
}

inline void setI32(std::vector<std::uint8_t>& b, std::size_t off, std::int32_t v) {
    const std::uint32_t u = std::uint32_t(v);
    // Writes the lowest byte first, mirroring rawI32.
    for (int i = 0; i < 4; ++i) b.at(off + std::size_t(i)) = std::uint8_t(u >> (8 * i));
}
inline void setU16(std::vector<std::uint8_t>& b, std::size_t off, std::uint16_t v) {
    b.at(off) = std::uint8_t(v);
    b.at(off + 1) = std::uint8_t(v >> 8);
}
inline void setF32(std::vector<std::uint8_t>& b, std::size_t off, float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    // Writes the float's bit pattern through setI32, so rawF32 reads back the same bits.
    setI32(b, off, std::int32_t(u));
}
// A length byte and the text's bytes (ASCII or code page 1251 bytes).
inline void setString(std::vector<std::uint8_t>& b, std::size_t off, const std::string& raw) {
    // The length is cast to one byte.
    b.at(off) = std::uint8_t(raw.size());
    std::memcpy(b.data() + off + 1, raw.data(), raw.size());
}

}  // namespace kalvex::test
