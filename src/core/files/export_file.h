#pragma once
// The export file ".cex": the shown layout as tab-separated text lines, one
// per detail-table row on each distinct cut sheet and one per rest.

#include <string>

#include "core/engine/store.h"
#include "core/job/catalogue.h"

namespace kalvex {

struct ExportFormat {
    std::int32_t detailLenScale = 1;   // option `DetailLenScale`
    std::int32_t detailLenDigits = 0;  // option `DetailLenDigits`
};

// The lines of slot `ShownSlot`, UTF-8, each ending in CR LF. Material
// names are the picker entries (catalogue order) at the records' material
// index.
std::string buildExportText(const LayoutStore& store, const Catalogue& catalogue, const ExportFormat& format);

struct ExportResult {
    bool written = false;
    std::string boxText;  // the information box shown after writing
    std::string error;    // why nothing was written
};

// Writes the export file in code page 1251 (through a temporary file and a
// rename). `language` 1 gives the Russian box text, 2 and 3 the English one.
ExportResult WriteExportFile(const std::string& fileName, const LayoutStore& store, const Catalogue& catalogue,
                             const ExportFormat& format, int language);

// A length divided by the scale and written with `digits` places, halves away
// from zero, the point as separator.
std::string exportLength(float value, std::int32_t scale, std::int32_t digits);

}  // namespace kalvex
