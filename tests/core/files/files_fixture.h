/*
 * Tests build one ByteRecord per record with chained setters at fixed offsets, join them with
 * concat and write them into a ScratchDir folder. sampleCatalogue, testOptions and englishMessages
 * supply the reader's other inputs, and CountingIds hands out outline ids in a predictable order.
 */
#pragma once
// Shared pieces of the file tests: a scratch folder, the sample catalogue and
// little-endian byte builders that follow the record layouts by hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/job/catalogue.h"

namespace kalvex::testing {

namespace fs = std::filesystem;

// The sample database's materials in picker order (by name).
inline Catalogue sampleCatalogue() {
    // The numbers differ from databaseSampleCatalogue in examples_test: here oak is 1 and white is
    // 2, though the order by name is the same.
    return {
        {1, "Chipboard 16 mm oak", 4.4}, {2, "Chipboard 16 mm white", 4.4}, {6, "Float glass 4 mm", 0},
        {7, "Float glass 6 mm", 0},      {5, "HDF 3 mm", 3},                {3, "MDF 19 mm", 4},
        {8, "Mirror 4 mm", 0},           {4, "Plywood 18 mm birch", 3.2},
    };
}

inline Options testOptions(int decimals, float sawWidth = 0) {
    // Starts from processStartOptions and overrides only Decimals and SawWidth; decimals is
    // narrowed to 8 bits.
    Options o = processStartOptions();
    o.Decimals = std::uint8_t(decimals);
    o.SawWidth = sawWidth;
    return o;
}

inline MessageTable englishMessages() {
    MessageTable t;
    t.setLanguage(LangEnglish);
    return t;
}

class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random_device draws make up the folder name, so separate runs are unlikely to share
        // a folder.
        dir_ = fs::temp_directory_path() / ("kalvex_files_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void writeText(const std::string& name, const std::string& text) const {
        std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::vector<std::uint8_t> read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        // Reads the whole file as bytes; binary mode keeps CR LF pairs as they are.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path dir_;
};

// Hand-made little-endian record bytes.
struct ByteRecord {
    std::vector<std::uint8_t> b;
    explicit ByteRecord(std::size_t n) : b(n, 0) {}
    // Every setter writes through at(), so an offset past the record's size throws
    // std::out_of_range instead of growing the buffer. Setters return *this so calls can be
    // chained.
    ByteRecord& u8(std::size_t off, std::uint8_t v) {
        b.at(off) = v;
        return *this;
    }
    ByteRecord& i32(std::size_t off, std::int32_t v) {
        const auto u = std::uint32_t(v);
        // Low byte first: i32(0, 0x01020304) stores 04 03 02 01.
        for (int i = 0; i < 4; ++i) b.at(off + std::size_t(i)) = std::uint8_t(u >> (8 * i));
        return *this;
    }
    ByteRecord& u16(std::size_t off, std::uint16_t v) {
        b.at(off) = std::uint8_t(v);
        b.at(off + 1) = std::uint8_t(v >> 8);
        return *this;
    }
    ByteRecord& f32(std::size_t off, float v) {
        std::uint32_t u;
        // Copies the float's bit pattern instead of converting its value.
        std::memcpy(&u, &v, 4);
        return i32(off, std::int32_t(u));
    }
    // Length byte then the (single-byte) characters.
    ByteRecord& text(std::size_t off, const std::string& raw) {
        b.at(off) = std::uint8_t(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) b.at(off + 1 + i) = std::uint8_t(raw[i]);
        return *this;
    }
};

inline std::vector<std::uint8_t> concat(const std::vector<ByteRecord>& records) {
    std::vector<std::uint8_t> out;
    for (const ByteRecord& r : records) out.insert(out.end(), r.b.begin(), r.b.end());
    return out;
}

// A hand-made 44-byte outline record.
inline ByteRecord outlineBytes(char kind, std::int32_t id, float w = -1, float h = -1, float x1 = -1, float y1 = -1,
                               float x2 = -1, float y2 = -1, float cx = -1, float cy = -1, float r = -1) {
    // Nine floats sit at offsets 0 to 32, the kind byte at 36, zeros in bytes 37 to 39 and the id
    // at 40. Unused fields default to -1, as in kitchenShapes.
    ByteRecord rec(44);
    rec.f32(0, w).f32(4, h).f32(8, x1).f32(12, y1).f32(16, x2).f32(20, y2).f32(24, cx).f32(28, cy).f32(32, r);
    rec.u8(36, std::uint8_t(kind)).i32(40, id);
    return rec;
}

// Identifiers handed out in order, so tests know which outline got which.
struct CountingIds {
    // Starts at 1000, so the first outline read gets 1000 and the next 1001.
    std::int32_t next = 1000;
    std::int32_t operator()() { return next++; }
};

}  // namespace kalvex::testing
