#pragma once
// Labels: one framed box per placed detail and per piece of each marked
// rest, 3 across and 12 down on portrait pages.

#include <string>
#include <vector>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/engine/store.h"
#include "core/reports/barcode.h"
#include "core/reports/report_page.h"

namespace kalvex::report {

inline constexpr double kLabelWidth = 211.65;
inline constexpr double kLabelHeight = 75;
inline constexpr double kLabelLeft = 60;
inline constexpr int kLabelColumns = 3;
inline constexpr int kLabelRows = 12;

// Narrowest bar a label barcode gets: 0.25 mm, which an ordinary laser
// printer keeps and a hand scanner reads at 100 %. Wider when it fits.
inline constexpr double kMinModuleMm = 0.25;
inline constexpr double kMaxModuleMm = 0.5;

struct LabelsInput {
    const LayoutStore* store = nullptr;
    int slot = 0;
    const Options* options = nullptr;       // OrderColumn is the order-number option (cOrd)
    std::vector<std::string> materialNames;  // by material index
    const BarcodeEncoder* barcodes = nullptr;  // null: labels without barcodes
};

// The texts a label's barcode carries: the detail's row number and label
// number, or the rest's name.
std::string DetailBarcodeText(int nc, int labelNumber);

// BuildLabels: always portrait.
Report BuildLabels(const LabelsInput& in, const MessageTable& table, const TextMeasurer& measurer,
                   PrintSettings settings);

}  // namespace kalvex::report
