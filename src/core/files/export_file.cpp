/*
 * Turns the layout slot currently shown into export text and writes it to disk. `buildExportText`
 * walks each computed material of that slot; for each used sheet it groups the placed details by
 * their detail-table row and writes one line per row with its count, then one line per rest on
 * that sheet and material. `exportLength` formats every length. `WriteExportFile` refuses a zero
 * scale, converts the text to code page 1251, writes it atomically and then builds the information
 * box text.
 */
#include "core/files/export_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "core/common/cp1251.h"
#include "core/common/file_io.h"
#include "core/files/read_support.h"

namespace kalvex {

std::string exportLength(float value, std::int32_t scale, std::int32_t digits) {
    // Places are limited to 0..18. Example: value 25, scale 2, digits 0 gives 12.5, which rounds
    // to 13 and is written "13".
    digits = std::clamp(digits, 0, 18);
    double v = double(value) / double(scale);
    // Above 12 places, or when the quotient is not finite, the value goes to snprintf unrounded
    // and only snprintf's own rounding applies.
    if (std::isfinite(v) && digits <= 12) {
        const double p = std::pow(10.0, digits);
        const double r = std::round(v * p) / p;
        if (std::isfinite(r)) v = r;
    }
    char buf[512];
    const int n = std::snprintf(buf, sizeof buf, "%.*f", int(digits), v);
    // An empty field comes back when formatting fails or the text would fill the buffer.
    if (n <= 0 || std::size_t(n) >= sizeof buf) return {};
    std::string s(buf, std::size_t(n));
    // No negative zero in the file.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

namespace {

std::string pickerName(const Catalogue& catalogue, std::int32_t index) {
    // An index outside the catalogue gives an empty material name, and the line is still written.
    if (index < 0 || std::size_t(index) >= catalogue.size()) return {};
    return catalogue[std::size_t(index)].Mat;
}

// Fields are joined by tabs, and every line ends in CR LF.
void line(std::string& out, const std::initializer_list<std::string>& fields) {
    bool first = true;
    for (const std::string& f : fields) {
        if (!first) out += '\t';
        out += f;
        first = false;
    }
    out += "\r\n";
}

}  // namespace

std::string buildExportText(const LayoutStore& store, const Catalogue& catalogue, const ExportFormat& format) {
    std::string out;
    if (store.ShownSlot < 0 || store.ShownSlot >= LayoutStore::kSlots) return out;
    const LayoutStore::Slot& slot = store.slot(store.ShownSlot);
    // Only materials present in both Sheets and Details are visited, and materials not marked
    // Computed are skipped.
    const std::size_t materials = std::min(slot.Sheets.size(), slot.Details.size());
    for (std::size_t m = 0; m < materials; ++m) {
        if (m >= slot.Computed.size() || !slot.Computed[m]) continue;
        const std::vector<List>& sheets = slot.Sheets[m];
        const std::vector<Detail>& details = slot.Details[m];
        if (sheets.empty() || details.empty()) continue;
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            const List& sheet = sheets[i];
            // Only sheets with Used 1, at least one detail and at least one copy give lines. The
            // sheet's NC is the first field.
            if (sheet.Used != 1 || sheet.DetailCount == 0 || sheet.Copies < 1) continue;
            const std::string sheetNo = std::to_string(sheet.NC);

            // Details of this sheet grouped by their detail-table row.
            std::map<std::uint16_t, std::pair<const Detail*, int>> rows;
            for (const Detail& d : details) {
                if (d.Placed != 1 || d.SheetIndex != std::int32_t(i)) continue;
                // The map is keyed by the detail row's NC, so lines come out in ascending row
                // order. Example: three placed details with NC 7 on this sheet give one line with
                // quantity 3, using the first one's material, note and sizes.
                auto& entry = rows[d.NC];
                if (!entry.first) entry.first = &d;
                ++entry.second;
            }
            for (const auto& [nc, entry] : rows) {
                const Detail& d = *entry.first;
                line(out, {sheetNo, trimText(pickerName(catalogue, d.MatIndex)), std::to_string(nc),
                           trimText(d.Note), std::to_string(entry.second), "Part",
                           exportLength(d.X, format.detailLenScale, format.detailLenDigits),
                           exportLength(d.Y, format.detailLenScale, format.detailLenDigits)});
            }
            for (const RestM& r : slot.Rests) {
                if (r.SheetIndex != std::int32_t(i) || r.MatIndex != std::int32_t(m)) continue;
                const std::string name = trimText(r.Name);
                // A rest takes its material from the sheet, not from the rest record. Its name
                // fills both the row and note fields, and its quantity is always 1.
                line(out, {sheetNo, trimText(pickerName(catalogue, sheet.MatIndex)), name, name, "1", "Rest",
                           exportLength(r.W, format.detailLenScale, format.detailLenDigits),
                           exportLength(r.H, format.detailLenScale, format.detailLenDigits)});
            }
        }
    }
    return out;
}

ExportResult WriteExportFile(const std::string& fileName, const LayoutStore& store, const Catalogue& catalogue,
                             const ExportFormat& format, int language) {
    ExportResult result;
    // Every length is divided by this scale, so a zero scale is refused before anything is
    // written.
    if (format.detailLenScale == 0) {
        result.error = "the detail length scale is 0";
        return result;
    }
    // On failure `writeFileAtomically` fills `error`, and `written` stays false.
    if (!writeFileAtomically(fileName, utf8ToCp1251(buildExportText(store, catalogue, format)), &result.error))
        return result;
    result.written = true;
    // Any language other than 1 gets the English text.
    result.boxText = language == 1 ? "Файл экспорта\n" + fileName + "\nуспешно сформирован"
                                   : "Export File\n" + fileName + "\nis successfully create";
    return result;
}

}  // namespace kalvex
