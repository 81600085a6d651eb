#pragma once
// Turns a fuzz input into files on disk, since the readers take file names.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/app/options.h"
#include "core/job/catalogue.h"

namespace kalvex::fuzz {

inline std::string scratchFolder() {
    static const std::string dir = [] {
        auto p = std::filesystem::temp_directory_path() / ("kalvex_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p.string();
    }();
    return dir;
}

inline std::string scratchFile(const std::string& name) { return scratchFolder() + "/" + name; }

inline void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// The first two bytes say how many of the following bytes form the first
// file; the rest is the second file. An odd bit decides whether the first
// file exists at all.
struct TwoFiles {
    const std::uint8_t* first = nullptr;
    std::size_t firstSize = 0;
    bool firstExists = true;
    const std::uint8_t* second = nullptr;
    std::size_t secondSize = 0;
};

inline TwoFiles splitInput(const std::uint8_t* data, std::size_t size) {
    TwoFiles f;
    if (size < 2) {
        f.firstExists = false;
        f.second = data;
        f.secondSize = size;
        return f;
    }
    const std::size_t want = (std::size_t(data[0]) | (std::size_t(data[1] & 0x7F) << 8));
    f.firstExists = (data[1] & 0x80) == 0;
    data += 2;
    size -= 2;
    f.firstSize = want < size ? want : size;
    f.first = data;
    f.second = data + f.firstSize;
    f.secondSize = size - f.firstSize;
    return f;
}

inline Catalogue fuzzCatalogue() {
    return {{1, "Chipboard 16 mm oak", 4.4}, {2, "Chipboard 16 mm white", 4.4}, {3, "MDF 19 mm", 4}};
}

inline Options fuzzOptions(int decimals, float sawWidth) {
    Options o = processStartOptions();
    o.Decimals = std::uint8_t(decimals);
    o.SawWidth = sawWidth;
    o.OrderColumn = 1;
    return o;
}

}  // namespace kalvex::fuzz
