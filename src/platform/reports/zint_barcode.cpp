/*
 * Encodes text as a Code 128 symbol with libzint and returns it as bars measured in modules. The
 * symbol is rendered to libzint's vector form with no human-readable text, whitespace or border.
 * Each kept rectangle is divided by the vector units per module, and the bars are sorted left to
 * right. Empty text, an encoding error or a result with no bars gives nothing.
 */
#include "platform/reports/zint_barcode.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace kalvex::report {

std::optional<BarcodeSymbol> ZintBarcodeEncoder::encode(const std::string& text) const {
    if (text.empty()) return std::nullopt;
    // The deleter frees the symbol on every return path.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) return std::nullopt;
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    symbol->scale = 1;
    const int rc = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char*>(text.data()),
                                                     int(text.size()), 0);
    if (rc >= ZINT_ERROR || !symbol->vector || symbol->width <= 0 || symbol->vector->width <= 0) return std::nullopt;
    // The vector is drawn at some units per module; bars are kept in modules.
    const double perModule = double(symbol->vector->width) / symbol->width;
    BarcodeSymbol out;
    out.width = symbol->width;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7) out.bars.push_back({r->x / perModule, r->width / perModule});
    // Bars are ordered by x, because the rectangle list is not assumed to be sorted.
    std::sort(out.bars.begin(), out.bars.end(), [](const BarcodeBar& a, const BarcodeBar& b) { return a.x < b.x; });
    if (out.bars.empty()) return std::nullopt;
    return out;
}

}  // namespace kalvex::report
