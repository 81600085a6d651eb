#pragma once
// Code 128 through libzint, as bars of the report model.

#include "core/reports/barcode.h"

namespace kalvex::report {

class ZintBarcodeEncoder : public BarcodeEncoder {
public:
    // Texts outside Latin-1 have no Code 128 form: nothing is returned.
    std::optional<BarcodeSymbol> encode(const std::string& text) const override;
};

}  // namespace kalvex::report
