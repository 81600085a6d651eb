#pragma once
// Barcodes as the report model draws them: bars measured in modules, made by
// an encoder the platform supplies (libzint), so that the core stays free of
// the library and its tests can use a stand-in.

#include <optional>
#include <string>
#include <vector>

namespace kalvex::report {

struct BarcodeBar {
    double x = 0, w = 0;  // modules from the symbol's left edge (quiet zone not included)
    bool operator==(const BarcodeBar&) const = default;
};

struct BarcodeSymbol {
    std::vector<BarcodeBar> bars;
    double width = 0;  // modules, without the quiet zones
};

class BarcodeEncoder {
public:
    virtual ~BarcodeEncoder() = default;
    // Code 128 of `text`; nothing when the text cannot be encoded.
    virtual std::optional<BarcodeSymbol> encode(const std::string& text) const = 0;
};

// Code 128 needs ten modules of white on either side to be found by a scanner.
inline constexpr double kQuietZoneModules = 10;

}  // namespace kalvex::report
